// The file dialog (1011): a general file chooser in the game's own window system. A name entry,
// the files of the current directory that match a pattern (or a comma list of patterns), its
// subdirectories, the drives, OK, Cancel, Help and up to three buttons the caller labels. OK
// leaves the full path in the caller's buffer. The directory last chosen from is remembered for
// the run; the current directory is put back however the dialog ends.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "windows/dialog.h"
#include "windows/string_ids.h"

class ComboBox;
class Entry;
class ListBox;

inline constexpr int kFileDialogTemplate = 1011;
inline constexpr int kFileExtraFirstId = 2061;  // extra buttons 2061-2063
inline constexpr int kFileDrivesId = 2065;
inline constexpr int kFileDirectoriesId = 2066;
inline constexpr int kFileFilesId = 2067;
inline constexpr int kFileNameId = 2068;
inline constexpr int kFileDirectoryTextId = 2069;
inline constexpr int kFilePromptId = 2064;
// What a file selection tells the parent when the caller asked for it.
inline constexpr int kFileSelectedNotice = 10000;

inline constexpr int kFilePathSize = 256;          // the result and the directories, with the zero
inline constexpr int kFileButtonCaptionSize = 25;  // one extra button's caption field
inline constexpr int kFileDirectoryShown = 18;     // longer directory texts are shortened

// The caller's record for the extra buttons: the first one calls 'action' with the path made
// from the entry; captions (zero-terminated within their fields) label the three buttons.
struct FileDialogOptions {
    void (*action)(char* path) = nullptr;
    char captions[3][kFileButtonCaptionSize] = {};
};

// The directory of the last file chosen with OK, and the flag that makes the first opening of a
// run forget it.
extern char gszLastFileDir[kFilePathSize];
extern int gFileDialogFirstUse;

// Trims blanks at both ends in place; 1 when the rest is not empty, holds only A-Z, a-z, 0-9,
// '_', '-', ' ', '.' and '~', and is not made of points alone ("." and ".." name directories).
int ValidateFileName(char* name);

// "C:\...\tail" for a directory longer than 18 characters: the tail from the first backslash
// after the root from which it is at most 15 characters long (or the last backslash there is).
std::string ShortenDirectory(const std::string& directory);

class FileOpenDlg : public Dialog {
public:
    // 'result' must hold at least kFilePathSize bytes; patterns is one pattern when
    // patternCount is 0, else a list of patternCount patterns separated by commas.
    FileOpenDlg(Window* parent, const char* caption, const char* prompt, std::span<char> result,
                const char* patterns, const FileDialogOptions* options, int notify, int helpTopic,
                int patternCount);

    // Not called by the game: runs the dialog, 1 when a file was chosen (its full path in
    // 'result'), else 0.
    static int Run(Window* parent, const char* caption, const char* prompt, std::span<char> result,
                   const char* patterns, const FileDialogOptions* options, int notify,
                   int helpTopic, int patternCount);

    // The directory current when the dialog opened (or before the last drive change).
    const std::string& OriginalDirectory() const { return original_; }

    void OnCommand(Window* sender, int code) override;
    // Cancel and Esc: back to the directory that was current, ending with 2.
    void OnCancel() override;
    void OnKeyDown(int key) override;

protected:
    void Init() override;

private:
    ListBox* List(int id);
    ComboBox* Drives();
    Entry* NameEntry();
    void FillLists();
    void FillDrives();
    void SelectDrive(const std::string& directory);
    // The patterns of the pattern string, each trimmed.
    std::vector<std::string> Patterns() const;
    // The path for the entry's name in the current directory: 1, 0 after telling the user why
    // not (an empty entry gives 'emptyMessage').
    int MakePath(int emptyMessage, std::string& path);
    void Choose();
    void ChangeDrive();
    void EnterDirectory();
    void FileSelected(int code);
    void Message(int id, const char* argument = nullptr);

    std::string caption_;
    std::string prompt_;
    std::span<char> result_;
    std::string patterns_;
    const FileDialogOptions* options_;
    int notify_;
    int helpTopic_;
    int patternCount_;
    std::string original_;
};
