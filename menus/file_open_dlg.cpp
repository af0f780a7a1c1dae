/*
 * Runs a modal file chooser in the game's window system whose shared state is the process's
 * current directory. Init moves to the remembered directory, and every drive or directory change
 * switches it and refills both lists and the directory label through FillLists. OK or a
 * double-clicked file goes through MakePath, which builds a full path from the trimmed name entry.
 * Choose then copies that path into the caller's buffer, stores the directory in gszLastFileDir
 * and restores original_ before ending. Cancel restores original_ too, and the free functions
 * validate typed names and shorten the directory label.
 */
#include "menus/file_open_dlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/debug_log.h"
#include "game/game_host.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/virtual_keys.h"
#include "windows/button.h"
#include "windows/combo_box.h"
#include "windows/entry.h"
#include "windows/list_box.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

char gszLastFileDir[kFilePathSize] = {};
int gFileDialogFirstUse = 1;

namespace {

// Cursor numbers handed to SetCursor around the slower directory and drive scans.
constexpr int kWaitPointer = 6;
constexpr int kArrowPointer = 5;
constexpr int kMessageOk = 2;
// ShortenDirectory keeps this many leading characters and aims for a tail of at most kShortTail
// characters.
constexpr size_t kShortHead = 3;
constexpr size_t kShortTail = 15;
constexpr int kMessageBytes = 512;

// The only characters ValidateFileName accepts; anything outside ASCII letters, digits and these
// five signs and the blank fails.
bool Allowed(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == ' ' || c == '.' || c == '~';
}

// Strips spaces only, not tabs: "  a b  " gives "a b", and an all-space string gives an empty one.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A drive root of three characters, "C:\", takes no further backslash.
bool IsDriveRoot(const std::string& directory) {
    return directory.size() == 3 && directory[1] == ':' && directory[2] == '\\';
}

// "C:" of a directory "C:\...".
std::string DriveOf(const std::string& directory) {
    return directory.size() >= 2 && directory[1] == ':' ? directory.substr(0, 2) : std::string();
}

// The extension a bare name gets: the first pattern's, from its last point, when that holds no
// wildcard; none otherwise.
std::string PatternExtension(const std::string& pattern) {
    // "*.sav" gives ".sav"; "save.*" and "*" give nothing.
    const size_t dot = pattern.rfind('.');
    if (dot == std::string::npos) return {};
    const std::string extension = pattern.substr(dot);
    return extension.find_first_of("*?") == std::string::npos ? extension : std::string();
}

// Copies as much as fits and always writes a terminating zero unless the span is empty.
void CopyBounded(std::span<char> to, const std::string& from) {
    if (to.empty()) return;
    const size_t n = std::min(from.size(), to.size() - 1);
    std::memcpy(to.data(), from.data(), n);
    to[n] = '\0';
}

}  // namespace

int ValidateFileName(char* name) {
    if (name == nullptr) return 0;
    const std::string trimmed = Trimmed(name);
    // The trimmed text is written back before any check, so the caller's buffer holds the trimmed
    // name even when it is rejected. The trimmed text is never longer than the original, so it
    // fits.
    std::memmove(name, trimmed.c_str(), trimmed.size() + 1);
    if (trimmed.empty()) return 0;
    if (!std::all_of(trimmed.begin(), trimmed.end(),
                     [](char c) { return Allowed(static_cast<unsigned char>(c)); }))
        return 0;
    // Rejects names made only of points, such as "." or "..".
    return trimmed.find_first_not_of('.') != std::string::npos ? 1 : 0;
}

// "C:\GAMES\SAVES\SLOT1" has 20 characters and keeps the head "C:\...". Its second backslash is at
// 8 and 20 - 8 = 12 fits kShortTail, so the result is "C:\...\SAVES\SLOT1".
std::string ShortenDirectory(const std::string& directory) {
    if (directory.size() <= kFileDirectoryShown) return directory;
    const std::string head = directory.substr(0, kShortHead) + "...";
    const size_t first = directory.find('\\');
    size_t tail = first == std::string::npos ? std::string::npos : directory.find('\\', first + 1);
    // No second backslash: the end of the one long name.
    if (tail == std::string::npos)
        return head + directory.substr(directory.size() - (kFileDirectoryShown - head.size()));
    // Moves the cut to later backslashes until what follows it is at most kShortTail characters or
    // no later backslash remains.
    while (directory.size() - tail > kShortTail) {
        const size_t next = directory.find('\\', tail + 1);
        if (next == std::string::npos) break;
        tail = next;
    }
    return head + directory.substr(tail);
}

// ---- construction and set-up -------------------------------------------------------------------

FileOpenDlg::FileOpenDlg(Window* parent, const char* caption, const char* prompt,
                         std::span<char> result, const char* patterns,
                         const FileDialogOptions* options, int notify, int helpTopic,
                         int patternCount)
    : Dialog(kFileDialogTemplate, nullptr, parent),
      caption_(caption != nullptr ? caption : ""),
      prompt_(prompt != nullptr ? prompt : ""),
      result_(result),
      patterns_(patterns != nullptr ? patterns : "*.*"),
      options_(options),
      notify_(notify),
      helpTopic_(helpTopic),
      patternCount_(patternCount) {
    SetRestore();
}

int FileOpenDlg::Run(Window* parent, const char* caption, const char* prompt,
                     std::span<char> result, const char* patterns, const FileDialogOptions* options,
                     int notify, int helpTopic, int patternCount) {
    // MakePath compares paths against result_.size(), so a buffer below kFilePathSize is refused
    // before any dialog appears.
    if (result.size() < static_cast<size_t>(kFilePathSize)) {
        DebugPrint(1, "FileOpenDlg: a result buffer of %zu bytes is too small\n", result.size());
        return 0;
    }
    FileOpenDlg dialog(parent, caption, prompt, result, patterns, options, notify, helpTopic,
                       patternCount);
    // Any end other than OK, Cancel included, gives 0.
    return dialog.DoModal() == kIdOK ? 1 : 0;
}

ListBox* FileOpenDlg::List(int id) {
    return Item<ListBox>(id);
}

ComboBox* FileOpenDlg::Drives() {
    return Item<ComboBox>(kFileDrivesId);
}

Entry* FileOpenDlg::NameEntry() {
    return Item<Entry>(kFileNameId);
}

void FileOpenDlg::Init() {
    if (pgWinMan != nullptr) pgWinMan->SetCursor(kWaitPointer);
    // The first opening of a run clears the remembered directory, so only choices made during this
    // run are reused.
    if (gFileDialogFirstUse) {
        gFileDialogFirstUse = 0;
        gszLastFileDir[0] = '\0';
    }
    // A negative help topic means no help: the button is hidden, and F1 and Help do nothing.
    if (helpTopic_ < 0)
        if (Window* help = GetDlgItem(kIdHelp)) help->MakeHidden();
    for (int n = 0; n < 3; ++n) {
        Window* button = GetDlgItem(kFileExtraFirstId + n);
        if (button == nullptr) continue;
        const char* field = options_ != nullptr ? options_->captions[n] : nullptr;
        // A caption with no zero in its field ends at the field's end.
        const std::string text =
            field != nullptr ? std::string(field, strnlen(field, kFileButtonCaptionSize)) : "";
        // The first button keeps its own label when the record gives none.
        if (!text.empty())
            button->SetText(text.c_str(), 0);
        else if (options_ == nullptr || n > 0)
            button->MakeHidden();
    }
    if (Window* w = GetDlgItem(kFilePromptId)) w->SetText(prompt_.c_str(), 0);
    SetText(caption_.c_str(), 0);
    // original_ is the directory Cancel and Choose return to.
    original_ = plat::CurrentDirectory();
    // Entering the remembered directory before FillLists makes the first listing show it; if
    // entering fails, the listing is of the original directory.
    if (gszLastFileDir[0] != '\0') (void)plat::SetCurrentDirectory(gszLastFileDir);
    FillLists();
    FillDrives();
    const std::string start = gszLastFileDir[0] != '\0' ? gszLastFileDir : original_;
    // A remembered directory that cannot be entered falls back to original_ for both the drive
    // selection and the current directory. SelectDrive here overrides the selection FillDrives
    // made for original_.
    if (plat::SetCurrentDirectory(start.c_str())) {
        SelectDrive(start);
    } else {
        SelectDrive(original_);
        (void)plat::SetCurrentDirectory(original_.c_str());
    }
    if (pgWinMan != nullptr) pgWinMan->SetCursor(kArrowPointer);
}

void FileOpenDlg::FillDrives() {
    ComboBox* drives = Drives();
    if (drives == nullptr) return;
    drives->Reset();
    // The first call only asks for the size needed; if the second call returns as much or more,
    // the list did not fit and the combo box stays empty.
    const uint32_t size = plat::GetLogicalDriveStrings(0, nullptr);
    // The extra zeroed byte guarantees the final terminator that ends the list of zero-separated
    // roots.
    std::vector<char> roots(size + 1, '\0');
    if (plat::GetLogicalDriveStrings(static_cast<uint32_t>(roots.size()), roots.data()) >= size)
        return;
    for (const char* root = roots.data(); *root != '\0'; root += std::strlen(root) + 1) {
        // "c:\" becomes "C:", the same form DriveOf and SelectDrive look up.
        std::string name = plat::AsciiUpper(root);
        if (!name.empty() && name.back() == '\\') name.pop_back();
        drives->AddItem(name.c_str(), 0);
    }
    SelectDrive(original_);
}

void FileOpenDlg::SelectDrive(const std::string& directory) {
    ComboBox* drives = Drives();
    if (drives == nullptr) return;
    // A directory without "X:" at its start, or a drive that is not listed, leaves the selection
    // unchanged.
    const int index = drives->FindItem(plat::AsciiUpper(DriveOf(directory)).c_str());
    if (index >= 0) (void)drives->SetCurSel(index);
}

// With patternCount 0 the whole string is one pattern. Otherwise at most patternCount
// comma-separated pieces are taken: "*.sav,*.bak" with count 1 gives only "*.sav", and fewer
// commas than the count give fewer patterns.
std::vector<std::string> FileOpenDlg::Patterns() const {
    std::vector<std::string> patterns;
    if (patternCount_ <= 0) {
        patterns.push_back(Trimmed(patterns_));
        return patterns;
    }
    size_t start = 0;
    for (int n = 0; n < patternCount_ && start <= patterns_.size(); ++n) {
        const size_t comma = patterns_.find(',', start);
        const size_t end = comma == std::string::npos ? patterns_.size() : comma;
        patterns.push_back(Trimmed(patterns_.substr(start, end - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return patterns;
}

void FileOpenDlg::FillLists() {
    const std::string directory = plat::CurrentDirectory();
    if (ListBox* files = List(kFileFilesId)) {
        (void)files->Reset(1);
        // Patterns are searched in order and FindItem skips names already listed, so a file
        // matching two patterns appears once.
        for (const std::string& pattern : Patterns()) {
            if (pattern.empty()) continue;
            plat::FindData found;
            const plat::FileHandle search = plat::FindFirstFile(pattern.c_str(), found);
            if (search == plat::INVALID_HANDLE_VALUE) continue;
            do {
                // Directories are in their own list; "." and ".." are never file names.
                if (!(found.attributes & plat::FILE_ATTRIBUTE_DIRECTORY) &&
                    files->FindItem(found.name.c_str()) < 0)
                    files->AddItem(found.name.c_str(), 0);
            } while (plat::FindNextFile(search, found));
            (void)plat::FindClose(search);
        }
    }
    if (ListBox* directories = List(kFileDirectoriesId)) {
        (void)directories->Reset(1);
        // ".." is offered everywhere except a drive root; the real "." and ".." entries from the
        // search are skipped below.
        if (!IsDriveRoot(directory)) directories->AddItem("..", 0);
        plat::FindData found;
        // Every entry is searched and only directories are kept, whatever the patterns.
        const plat::FileHandle search = plat::FindFirstFile("*", found);
        if (search != plat::INVALID_HANDLE_VALUE) {
            do {
                if ((found.attributes & plat::FILE_ATTRIBUTE_DIRECTORY) && found.name != "." &&
                    found.name != "..")
                    directories->AddItem(found.name.c_str(), 0);
            } while (plat::FindNextFile(search, found));
            (void)plat::FindClose(search);
        }
    }
    if (Window* shown = GetDlgItem(kFileDirectoryTextId))
        shown->SetText(ShortenDirectory(directory).c_str(), 0);
}

// ---- commands ----------------------------------------------------------------------------------

void FileOpenDlg::Message(int id, const char* argument) {
    // A missing string leaves the message empty. The argument fills the resource string's format,
    // and longer text is cut at kMessageBytes - 1 characters.
    char text[kMessageBytes] = {};
    const char* format = pgRes != nullptr ? pgRes->GetString(id) : nullptr;
    if (format != nullptr && argument != nullptr)
        std::snprintf(text, sizeof text, format, argument);
    else if (format != nullptr)
        std::snprintf(text, sizeof text, "%s", format);
    const char* caption = pgRes != nullptr ? pgRes->GetString(kStrError) : nullptr;
    (void)Message_Box(text, caption != nullptr ? caption : "", kMessageOk);
}

int FileOpenDlg::MakePath(int emptyMessage, std::string& path) {
    char name[kFilePathSize] = {};
    if (Entry* entry = NameEntry()) entry->GetEntry(name, sizeof name);
    if (Trimmed(name).empty()) {
        Message(emptyMessage);
        return 0;
    }
    // ValidateFileName also trims the buffer, so the name used from here on has no outer spaces.
    if (!ValidateFileName(name)) {
        Message(kStrIllegalFileName);
        return 0;
    }
    std::string file = name;
    // A name without a point gets the first pattern's fixed extension: "slot1" with "*.sav"
    // becomes "slot1.sav".
    if (file.find('.') == std::string::npos) {
        const std::vector<std::string> patterns = Patterns();
        if (!patterns.empty()) file += PatternExtension(patterns.front());
    }
    const std::string directory = plat::CurrentDirectory();
    // A drive root already ends in a backslash, so "C:\" + "x" needs no separator while "C:\GAMES"
    // + "\" + "x" does.
    path = directory + (IsDriveRoot(directory) ? "" : "\\") + file;
    // A cut path would name another file.
    if (path.size() >= result_.size()) {
        DebugPrint(1, "FileOpenDlg: %zu characters do not fit the caller's path\n", path.size());
        Message(kStrPathTooLong);
        return 0;
    }
    return 1;
}

void FileOpenDlg::Choose() {
    std::string path;
    if (!MakePath(kStrNoFileName, path)) return;
    CopyBounded(result_, path);
    // The directory is remembered before original_ is restored, because restoring changes what
    // CurrentDirectory returns.
    CopyBounded(gszLastFileDir, plat::CurrentDirectory());
    (void)plat::SetCurrentDirectory(original_.c_str());
    EndDialog(kIdOK);
}

void FileOpenDlg::ChangeDrive() {
    ComboBox* drives = Drives();
    if (drives == nullptr) return;
    // original_ becomes the directory before this change, so a failed switch, Cancel and Choose
    // all return there rather than to the directory current at opening.
    original_ = plat::CurrentDirectory();
    char drive[8] = {};
    (void)drives->GetItem(drives->GetCurSel(), drive, sizeof drive);
    if (pgWinMan != nullptr) pgWinMan->SetCursor(kWaitPointer);
    // The combo text, such as "D:", is passed as the directory; an empty selection counts as a
    // failure.
    const bool changed = drive[0] != '\0' && plat::SetCurrentDirectory(drive);
    if (pgWinMan != nullptr) pgWinMan->SetCursor(kArrowPointer);
    if (!changed) {
        Message(kStrDriveError, drive);
        SelectDrive(original_);
        (void)plat::SetCurrentDirectory(original_.c_str());
    }
    // The lists are refilled even after a failure, so they match the restored directory.
    FillLists();
    for (int id : {kFileFilesId, kFileDirectoriesId, kFileDirectoryTextId})
        if (Window* w = GetDlgItem(id)) w->Paint();
}

void FileOpenDlg::EnterDirectory() {
    ListBox* directories = List(kFileDirectoriesId);
    ComboBox* drives = Drives();
    if (directories == nullptr || directories->GetCurSel() < 0) return;
    char drive[8] = {};
    if (drives != nullptr) (void)drives->GetItem(drives->GetCurSel(), drive, sizeof drive);
    // The selected drive is made current first, so the directory name, ".." included, is taken
    // relative to it.
    if (drive[0] != '\0') (void)plat::SetCurrentDirectory(drive);
    const char* name = directories->ItemText(directories->GetCurSel());
    // A name that cannot be entered leaves the directory where the drive switch left it, and the
    // lists are refilled from there.
    if (name != nullptr && !plat::SetCurrentDirectory(name))
        DebugPrint(2, "FileOpenDlg: directory %s not entered\n", name);
    FillLists();
    for (int id : {kFileFilesId, kFileDirectoriesId, kFileDirectoryTextId})
        if (Window* w = GetDlgItem(id)) w->Paint();
}

void FileOpenDlg::FileSelected(int code) {
    ListBox* files = List(kFileFilesId);
    if (files == nullptr || files->GetCurSel() < 0) return;
    const char* name = files->ItemText(files->GetCurSel());
    // The entry mirrors the selected file, so OK and the extra button act on it.
    if (Entry* entry = NameEntry()) entry->SetEntry(name != nullptr ? name : "", 1);
    if (code == kListDoubleClick) {
        Choose();
        return;
    }
    // Only a single selection notifies the parent; a double click ends the dialog instead.
    if (notify_ && parent_ != nullptr) parent_->OnCommand(this, kFileSelectedNotice);
}

void FileOpenDlg::OnCommand(Window* sender, int code) {
    if (sender == nullptr) return;
    switch (sender->GetID()) {
        case kIdOK:
            Choose();
            return;
        case kIdCancel:
            OnCancel();
            return;
        case kIdHelp:
            if (helpTopic_ >= 0) (void)Host().ShowHelpTopic(this, helpTopic_);
            return;
        // Only the first extra button has an action: it fills result_ and calls the caller's
        // action while the dialog stays open. Ids 2062 and 2063 fall to default and do nothing.
        case kFileExtraFirstId: {
            std::string path;
            if (options_ == nullptr || !MakePath(kStrNoFileSelected, path)) return;
            CopyBounded(result_, path);
            if (options_->action != nullptr) options_->action(result_.data());
            return;
        }
        case kFileDrivesId:
            if (code == kComboChosen) ChangeDrive();
            return;
        case kFileDirectoriesId:
            if (code == kListDoubleClick) EnterDirectory();
            return;
        case kFileFilesId:
            if (code == kListSelChanged || code == kListDoubleClick) FileSelected(code);
            return;
        default:
            return;
    }
}

void FileOpenDlg::OnCancel() {
    (void)plat::SetCurrentDirectory(original_.c_str());
    EndDialog(kIdCancel);
}

void FileOpenDlg::OnKeyDown(int key) {
    // F1 opens the same topic as the Help button; with no topic, the key goes to the base dialog.
    if (key == plat::VK_F1 && helpTopic_ >= 0)
        (void)Host().ShowHelpTopic(this, helpTopic_);
    else
        Dialog::OnKeyDown(key);
}
