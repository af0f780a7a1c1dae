// The file dialog over a memory screen with the program's own template and strings, on a
// temporary tree mapped to drive C: with a second drive D: and an empty drive E:. Steps run
// inside the modal loop and act on the dialog as its controls would: the name check, the path
// it makes, directories and drives, the remembered directories, and the extra buttons.
#include "menus/file_open_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/program_resources.h"
#include "menu_fixture.h"
#include "platform/paths.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"
#include "windows/button.h"
#include "windows/combo_box.h"
#include "windows/entry.h"
#include "windows/list_box.h"
#include "windows/resource32.h"

namespace {

struct NameCase {
    const char* typed;
    int valid;
    const char* trimmed;
};

// Leading and trailing spaces are removed in place even when the name is then refused, as " .. "
// leaving ".." shows. The accepted names use letters, digits, spaces, '.', '~', '-' and '_'. Names
// with '*', ':', '\\', '/', '?' or bytes above 127 are refused, and so are an empty result, "."
// and "..", while "..x" passes.
TEST(ValidateFileNameTest, TrimsAndAcceptsOnlyTheAllowedCharacters) {
    const NameCase cases[] = {
        {"  save one.sav  ", 1, "save one.sav"},
        {"~Back-up_2.v1", 1, "~Back-up_2.v1"},
        {"a*b", 0, "a*b"},
        {"c:x", 0, "c:x"},
        {"dir\\x", 0, "dir\\x"},
        {"dir/x", 0, "dir/x"},
        {"what?", 0, "what?"},
        {"\xE9t\xE9", 0, "\xE9t\xE9"},
        {"", 0, ""},
        {"    ", 0, ""},
        {" .. ", 0, ".."},
        {".", 0, "."},
        {"..x", 1, "..x"},
    };
    for (const NameCase& c : cases) {
        char name[64];
        // The name is copied into a writable buffer because the check trims it in place.
        std::snprintf(name, sizeof name, "%s", c.typed);
        EXPECT_EQ(ValidateFileName(name), c.valid) << '"' << c.typed << '"';
        EXPECT_STREQ(name, c.trimmed) << '"' << c.typed << '"';
    }
    EXPECT_EQ(ValidateFileName(nullptr), 0);
}

// Paths of up to 18 characters, such as C:\\GAMES\\WARDHALL1, stay whole. The 27-character
// C:\\GAMES\\WARDHALL\\SAVES\\OLD keeps its root, then "...", then the whole trailing components
// \\SAVES\\OLD. A last component longer than that stays whole when earlier ones can be dropped,
// but a lone 22-character one is cut to its last twelve characters, so "..." and the tail make
// fifteen.
TEST(ShortenDirectoryTest, KeepsTheRootAndATailOfAtMostFifteen) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\GAMES", "C:\\GAMES"},
        {"C:\\GAMES\\WARDHALL1", "C:\\GAMES\\WARDHALL1"},  // 18: whole
        {"C:\\GAMES\\WARDHALL\\SAVES\\OLD", "C:\\...\\SAVES\\OLD"},
        {"C:\\A\\B\\C\\DDDDDDDDDDDDDDDDDDDD", "C:\\...\\DDDDDDDDDDDDDDDDDDDD"},
        {"C:\\AVERYLONGDIRECTORYNAME", "C:\\...IRECTORYNAME"},
    };
    for (const auto& [full, shown] : cases)
        EXPECT_EQ(ShortenDirectory(full), shown) << full;
}

// Notes what the dialog tells its parent.
class ParentWindow : public Window {
public:
    ParentWindow() : Window(0, 0, 10, 10, nullptr, 77, 0) {}
    // Only notices from a window whose id is the dialog template's are recorded; commands from
    // other senders are ignored.
    void OnCommand(Window* sender, int code) override {
        if (sender != nullptr && sender->GetID() == kFileDialogTemplate) codes.push_back(code);
    }
    std::vector<int> codes;
};

// Paths handed to the options record's action callback, cleared in SetUp so that each test sees
// only its own.
std::vector<std::string> gActionPaths;
void RecordAction(char* path) {
    gActionPaths.emplace_back(path);
}

class FileOpenDlgTest : public menu_test::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // GAMES/odd.sav/inner.txt makes a directory whose name matches *.sav; it must be listed
        // with the directories and not with the files.
        for (const char* file : {"top.sav", "GAMES/a.sav", "GAMES/b.sav", "GAMES/notes.txt",
                                 "GAMES/SUB/deep.sav", "GAMES/odd.sav/inner.txt"})
            drive_.Put(file, "x");
        const std::string d = drive_.AddDrive('D', plat::DRIVE_CDROM, "DISC");
        std::ofstream(d + "/d.sav") << "x";
        // E: is registered with an empty label and false as its last argument; the drive test
        // expects choosing it to fail with a message.
        drive_.AddDrive('E', plat::DRIVE_CDROM, "", false);
        // Setting the first-use flag and clearing the remembered directory make each run start in
        // the current directory. result_ is zeroed so that a refused run can be seen to leave it
        // empty.
        gFileDialogFirstUse = 1;
        gszLastFileDir[0] = '\0';
        gActionPaths.clear();
        std::fill(std::begin(result_), std::end(result_), '\0');
    }

    // A step on the dialog, once it is the window in front.
    static void Step(std::function<void()> step) { StepOn(kFileDialogTemplate, std::move(step)); }
    // The open file dialog.
    static FileOpenDlg& Open() { return *static_cast<FileOpenDlg*>(pgWinMan->FocusCapture()); }
    // Controls are fetched from the window holding the focus capture, so these helpers work only
    // inside a step.
    static ListBox* List(int id) { return static_cast<ListBox*>(Open().GetDlgItem(id)); }
    static std::vector<std::string> Items(int id) {
        std::vector<std::string> items;
        ListBox* list = List(id);
        for (int i = 0; i < list->GetCount(); ++i)
            items.emplace_back(list->ItemText(i));
        return items;
    }
    void Type(const char* name) {
        Step([name] { static_cast<Entry*>(Open().GetDlgItem(kFileNameId))->SetEntry(name, 0); });
    }
    void Press(int id) {
        // A click is imitated by sending the dialog the clicked command with the button as sender.
        Step([id] { Open().OnCommand(Open().GetDlgItem(id), Button::kClicked); });
    }
    // A row of a list chosen as a click (500) or a double click (502) tells the dialog.
    void PickRow(int id, const char* row, int code) {
        Step([id, row, code] {
            ListBox* list = List(id);
            const int index = list->FindItem(row);
            // A failing ASSERT here returns only from the step's lambda, and the failure is still
            // recorded.
            ASSERT_GE(index, 0) << row;
            (void)list->SetCurSel(index);
            Open().OnCommand(list, code);
        });
    }
    void PickDrive(const char* drive) {
        Step([drive] {
            auto* drives = static_cast<ComboBox*>(Open().GetDlgItem(kFileDrivesId));
            const int index = drives->FindItem(drive);
            ASSERT_GE(index, 0) << drive;
            (void)drives->SetCurSel(index);
            Open().OnCommand(drives, kComboChosen);
        });
    }
    // Steps are queued before Run, because Run stays in the dialog's modal loop until a step ends
    // it. In these tests it gives 1 for a chosen path and 0 for a cancel. A help of -1 hides the
    // Help button.
    int Run(const char* patterns, int count = 0, const FileDialogOptions* options = nullptr,
            Window* parent = nullptr, int notify = 0, int help = 70) {
        return FileOpenDlg::Run(parent, "Save", "Choose a file", result_, patterns, options, notify,
                                help, count);
    }
    static std::string Resource(int id) { return pgRes->GetString(id); }

    char result_[kFilePathSize];
};

struct PathCase {
    const char* patterns;
    int count;
    const char* typed;
    const char* path;
};

TEST_F(FileOpenDlgTest, TypedNamesAreTrimmedAndGetTheFirstPatternsExtension) {
    // A name without an extension gets the first pattern's, so save1 becomes save1.sav even with
    // *.sav,*.txt and a count of 2. A typed extension is kept, and *.* adds none.
    const PathCase cases[] = {
        {"*.sav", 0, "  save1  ", "C:\\GAMES\\save1.sav"},
        {"*.sav,*.txt", 2, "save1", "C:\\GAMES\\save1.sav"},
        {"*.sav", 0, "save1.old", "C:\\GAMES\\save1.old"},
        {"*.*", 0, "save1", "C:\\GAMES\\save1"},
    };
    for (const PathCase& c : cases) {
        // Each case starts in C:\\GAMES with the first-use flag set, so the path is built from
        // there; after the run the current directory is back at C:\\GAMES.
        ASSERT_TRUE(plat::SetCurrentDirectory("C:\\GAMES"));
        gFileDialogFirstUse = 1;
        Type(c.typed);
        Press(kIdOK);
        EXPECT_EQ(Run(c.patterns, c.count), 1) << c.typed;
        EXPECT_STREQ(result_, c.path) << c.patterns;
        EXPECT_EQ(plat::CurrentDirectory(), "C:\\GAMES");
    }
}

TEST_F(FileOpenDlgTest, EmptyAndIllegalNamesAreRefusedWithTheirMessages) {
    std::string empty, illegal, caption;
    Type("   ");
    Press(kIdOK);
    // Each refused OK raises a message box; its text, and for the first box its caption, are taken
    // here, and the dialog stays open afterwards.
    AnswerBox(&empty, &caption);
    Type("a*b");
    Press(kIdOK);
    AnswerBox(&illegal);
    Step([] { EXPECT_FALSE(Open().IsEnded()); });
    Press(kIdCancel);
    EXPECT_EQ(Run("*.sav"), 0);
    EXPECT_EQ(empty, Resource(kStrNoFileName));
    EXPECT_EQ(illegal, Resource(kStrIllegalFileName));
    EXPECT_EQ(caption, "Error");
    EXPECT_STREQ(result_, "");
}

TEST_F(FileOpenDlgTest, TheRootHasNoParentEntryAndNoDoubledBackslash) {
    std::vector<std::string> directories, files;
    std::string shown;
    Step([&] {
        directories = Items(kFileDirectoriesId);
        files = Items(kFileFilesId);
        shown = Open().GetDlgItem(kFileDirectoryTextId)->GetText();
    });
    Type("new");
    Press(kIdOK);
    EXPECT_EQ(Run("*.sav"), 1);
    EXPECT_EQ(directories, (std::vector<std::string>{"GAMES"}));
    EXPECT_EQ(files, (std::vector<std::string>{"top.sav"}));
    EXPECT_EQ(shown, "C:\\");
    EXPECT_STREQ(result_, "C:\\new.sav");
}

TEST_F(FileOpenDlgTest, AFileIsChosenThroughDirectoriesAndDrives) {
    std::vector<std::string> games, drives, onD;
    // A double click on a directory row moves into it. The file list keeps only *.sav files, so
    // odd.sav, which is a directory, is not among them.
    PickRow(kFileDirectoriesId, "GAMES", kListDoubleClick);
    Step([&] {
        games = Items(kFileFilesId);
        EXPECT_EQ(Items(kFileDirectoriesId), (std::vector<std::string>{"..", "odd.sav", "SUB"}));
        auto* combo = static_cast<ComboBox*>(Open().GetDlgItem(kFileDrivesId));
        for (int i = 0; i < combo->GetCount(); ++i) {
            char name[8];
            (void)combo->GetItem(i, name, sizeof name);
            drives.emplace_back(name);
        }
    });
    PickDrive("D:");
    Step([&] { onD = Items(kFileFilesId); });
    PickRow(kFileFilesId, "d.sav", kListDoubleClick);
    EXPECT_EQ(Run("*.sav"), 1);
    EXPECT_EQ(games, (std::vector<std::string>{"a.sav", "b.sav"}));  // no directory, no .txt
    // E: is listed although it holds no disc; the failure appears only when it is chosen.
    EXPECT_EQ(drives, (std::vector<std::string>{"C:", "D:", "E:"}));
    EXPECT_EQ(onD, (std::vector<std::string>{"d.sav"}));
    EXPECT_STREQ(result_, "D:\\d.sav");
    EXPECT_STREQ(gszLastFileDir, "D:\\");
    // The directory just before the drive change is the one put back.
    EXPECT_EQ(plat::CurrentDirectory(), "C:\\GAMES");
}

TEST_F(FileOpenDlgTest, CancelPutsBackTheDirectoryItOpenedIn) {
    ASSERT_TRUE(plat::SetCurrentDirectory("C:\\GAMES"));
    PickRow(kFileDirectoriesId, "SUB", kListDoubleClick);
    PickRow(kFileDirectoriesId, "..", kListDoubleClick);
    PickRow(kFileDirectoriesId, "..", kListDoubleClick);
    Step([] { EXPECT_EQ(plat::CurrentDirectory(), "C:\\"); });
    Step([] { Open().OnCancel(); });  // Esc
    EXPECT_EQ(Run("*.sav"), 0);
    EXPECT_EQ(plat::CurrentDirectory(), "C:\\GAMES");
}

TEST_F(FileOpenDlgTest, ADriveWithoutADiscIsReportedAndLeft) {
    std::string text, selected;
    std::vector<std::string> files;
    // Choosing the empty E: raises a box naming the drive. The combo goes back to C:, the files
    // stay those of C:\\, and the current directory does not move.
    PickDrive("E:");
    AnswerBox(&text);
    Step([&] {
        auto* combo = static_cast<ComboBox*>(Open().GetDlgItem(kFileDrivesId));
        char name[8] = {};
        (void)combo->GetItem(combo->GetCurSel(), name, sizeof name);
        selected = name;
        files = Items(kFileFilesId);
    });
    Press(kIdCancel);
    EXPECT_EQ(Run("*.sav"), 0);
    EXPECT_EQ(text, "Error reading drive E:.  Please insert disk and try again.");
    EXPECT_EQ(selected, "C:");
    EXPECT_EQ(files, (std::vector<std::string>{"top.sav"}));
    EXPECT_EQ(plat::CurrentDirectory(), "C:\\");
}

TEST_F(FileOpenDlgTest, TheLastDirectoryIsWhereTheNextOpeningStartsButNotTheRunsFirst) {
    PickRow(kFileDirectoriesId, "GAMES", kListDoubleClick);
    PickRow(kFileDirectoriesId, "SUB", kListDoubleClick);
    // A single click on a file puts its name in the name field, so OK then takes deep.sav.
    PickRow(kFileFilesId, "deep.sav", kListSelChanged);
    Press(kIdOK);
    ASSERT_EQ(Run("*.sav"), 1);
    EXPECT_STREQ(gszLastFileDir, "C:\\GAMES\\SUB");
    // Even a successful run puts back the directory it opened in, C:\\, while the one it ended in
    // is kept in gszLastFileDir.
    EXPECT_EQ(plat::CurrentDirectory(), "C:\\");
    std::vector<std::string> files;
    // The first-use flag is not set again here, yet the next run opens in GAMES\\SUB, so the
    // previous run must have cleared it.
    Step([&] { files = Items(kFileFilesId); });
    Press(kIdCancel);
    EXPECT_EQ(Run("*.sav"), 0);
    EXPECT_EQ(files, (std::vector<std::string>{"deep.sav"}));
    // A new run forgets it.
    gFileDialogFirstUse = 1;
    Step([&] { files = Items(kFileFilesId); });
    Press(kIdCancel);
    EXPECT_EQ(Run("*.sav"), 0);
    EXPECT_EQ(files, (std::vector<std::string>{"top.sav"}));
}

TEST_F(FileOpenDlgTest, APathTooLongForTheCallersBufferIsRefused) {
    std::string dir = "C:", host;
    for (int n = 0; n < 5; ++n) {
        const std::string name(48, static_cast<char>('A' + n));
        dir += "\\" + name;
        host += (n ? "/" : "") + name;
    }
    std::filesystem::create_directories(drive_.Host(host));
    ASSERT_TRUE(plat::SetCurrentDirectory(dir.c_str()));
    std::string text;
    Type("name");
    Press(kIdOK);
    AnswerBox(&text);
    Press(kIdCancel);
    EXPECT_EQ(Run("*.sav"), 0);
    EXPECT_EQ(text, Resource(kStrPathTooLong));
    EXPECT_STREQ(result_, "");
    char small[16] = {};
    // No step is queued for this run, so it must give 0 for the 16-byte buffer without anything
    // being pressed.
    EXPECT_EQ(FileOpenDlg::Run(nullptr, "", "", small, "*.sav", nullptr, 0, 1, 0), 0);
}

TEST_F(FileOpenDlgTest, TheExtraButtonsFollowTheOptionsRecord) {
    FileDialogOptions options;
    options.action = RecordAction;
    std::snprintf(options.captions[0], kFileButtonCaptionSize, "Preview");
    std::memset(options.captions[2], 'x', kFileButtonCaptionSize);  // no zero in its field
    std::string emptyText;
    std::vector<int> shown;
    std::string first, third;
    Step([&] {
        // int{} makes every element an int, so the braced list deduces a single
        // initializer_list<int>.
        for (int id :
             {int{kFileExtraFirstId}, kFileExtraFirstId + 1, kFileExtraFirstId + 2, int{kIdHelp}})
            shown.push_back(Open().GetDlgItem(id)->IsHidden() ? 0 : 1);
        first = Open().GetDlgItem(kFileExtraFirstId)->GetText();
        third = Open().GetDlgItem(kFileExtraFirstId + 2)->GetText();
    });
    // With no name typed, an extra button raises the kStrNoFileSelected box. With a name it hands
    // the built path, extension added, to the action, and the dialog stays open.
    Press(kFileExtraFirstId);
    AnswerBox(&emptyText);
    Type("look");
    Press(kFileExtraFirstId);
    Press(kIdCancel);
    // Help -1 hides the Help button. captions[0] and captions[2] show their buttons while the
    // second stays hidden, and the third shows all kFileButtonCaptionSize bytes of its
    // unterminated field.
    EXPECT_EQ(Run("*.sav", 0, &options, nullptr, 0, -1), 0);
    EXPECT_EQ(shown, (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(first, "Preview");
    EXPECT_EQ(third, std::string(kFileButtonCaptionSize, 'x'));
    EXPECT_EQ(emptyText, Resource(kStrNoFileSelected));
    EXPECT_EQ(gActionPaths, (std::vector<std::string>{"C:\\look.sav"}));
    // Without a record all three are hidden.
    Step([&] {
        shown.clear();
        for (int id :
             {int{kFileExtraFirstId}, kFileExtraFirstId + 1, kFileExtraFirstId + 2, int{kIdHelp}})
            shown.push_back(Open().GetDlgItem(id)->IsHidden() ? 0 : 1);
    });
    Press(kIdCancel);
    EXPECT_EQ(Run("*.sav"), 0);
    EXPECT_EQ(shown, (std::vector<int>{0, 0, 0, 1}));
}

TEST_F(FileOpenDlgTest, AChosenFileFillsTheEntryAndTellsAParentThatAsked) {
    ParentWindow parent;
    std::string typed;
    // Clicking top.sav copies its name into the name field, and because notify is 1 the parent
    // gets one kFileSelectedNotice.
    PickRow(kFileFilesId, "top.sav", kListSelChanged);
    Step([&] {
        char name[32] = {};
        static_cast<Entry*>(Open().GetDlgItem(kFileNameId))->GetEntry(name, sizeof name);
        typed = name;
    });
    Press(kIdCancel);
    EXPECT_EQ(Run("*.sav", 0, nullptr, &parent, 1), 0);
    EXPECT_EQ(typed, "top.sav");
    EXPECT_EQ(parent.codes, (std::vector<int>{kFileSelectedNotice}));
}

}  // namespace
