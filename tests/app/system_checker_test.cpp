// The system checker with scripted dialogs: other programs' windows put in place, the screen
// saver's registry values, the system agent that closes late or never, tolvan.ini read and
// written, and Shift held.
#include "app/system_checker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/debug_log.h"
#include "core/program_resources.h"
#include "platform/dialog_box.h"
#include "platform/gdi.h"
#include "platform/headless_backend.h"
#include "platform/input_state.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/resource_module.h"
#include "platform/virtual_keys.h"
#include "platform/windows_api.h"
#include "testkit/scoped_temp_dir.h"
#include "testkit/temp_drive.h"

namespace {

using plat::DialogAction;

class SystemCheckerTest : public testing::Test {
protected:
    // Each test starts from a fresh message system and an empty dialog script. The registry is
    // pointed at a file in the temporary directory, and the previous registry file and debug level
    // are kept for the destructor. The visible window "main" is the one Run hands to the checker
    // as the game's window, so it is never listed as a program.
    SystemCheckerTest() {
        plat::ResetMessageSystem();
        plat::HeadlessDialogs().Clear();
        EXPECT_TRUE(InstallProgramResources());
        previousRegistry_ = plat::GetRegistryFile();
        plat::SetRegistryFile(temp_.File("registry.txt"));
        previousDebugLevel_ = gnDebugLevel;
        main_ = plat::AddForeignWindow({"main", "main", true, 0});
    }
    // Undoes the constructor. Shift is released first because ShiftPutsEveryCheckBackOn leaves it
    // held, and a held Shift would reset every saved level in later tests. The body runs before
    // the members are destroyed, so the headless backend is still installed here.
    ~SystemCheckerTest() override {
        plat::detail::NoteAsyncKey(plat::VK_SHIFT, false);
        plat::HeadlessDialogs().Clear();
        plat::ResetMessageSystem();
        plat::SetRegistryFile(previousRegistry_);
        gnDebugLevel = previousDebugLevel_;
    }

    // Every call rewrites tolvan.ini from the section header down. An empty text leaves a section
    // with no keys, so every setting reads its default.
    void Ini(const std::string& text) { drive_.Put("tolvan.ini", "[Tolvan]\n" + text); }
    // -99 is the fallback the tests use to mean "key absent", as in AgentLevelsAndChoices after
    // Cancel.
    int Setting(const char* key) {
        return plat::GetPrivateProfileInt("Tolvan", key, -99, TolvanIniPath().c_str());
    }
    // The "(none)" fallback tells a key that was never written apart from one written as "0", for
    // example RestoreSAGE when the run ends before the agent is looked at.
    std::string Text(const char* key) {
        char value[64];
        plat::GetPrivateProfileString("Tolvan", key, "(none)", value, sizeof value,
                                      TolvanIniPath().c_str());
        return value;
    }
    // The last field is the close delay in milliseconds, the same field Agent fills. -1 gives a
    // window that never closes, as Stubborn shows.
    plat::HWND Program(const char* title, bool visible = true, const char* cls = "app") {
        return plat::AddForeignWindow({cls, title, visible, 0});
    }
    // The agent window is invisible and is told apart only by kAgentClass, the class FindWindow
    // looks it up by. closeDelayMs decides how long it lingers after being asked to close, and -1
    // means never.
    plat::HWND Agent(int closeDelayMs) {
        return plat::AddForeignWindow({kAgentClass, "System Agent", false, closeDelayMs});
    }
    // A null argument leaves that value unset, so cases can test a missing ScreenSaveActive or
    // ScreenSaveTimeOut. Both values are stored as strings.
    void ScreenSaver(const char* active, const char* timeout) {
        if (active)
            plat::RegistrySetString(plat::HKEY_CURRENT_USER, "Control Panel\\desktop",
                                    "ScreenSaveActive", active);
        if (timeout)
            plat::RegistrySetString(plat::HKEY_CURRENT_USER, "Control Panel\\desktop",
                                    "ScreenSaveTimeOut", timeout);
    }
    // Queues the scripted actions under the dialog id for the checker's next opening of that
    // dialog.
    void Script(int dialog, const std::vector<DialogAction>& actions) {
        plat::HeadlessDialogs().Queue(dialog, actions);
    }
    // The dialogs the player saw, by id, in order.
    std::vector<int> Seen() {
        // Dialogs that ended before they were shown stay in History without the seen flag, so they
        // are left out here. NothingRunningGoesOnWithoutADialogAndWritesTheLevels relies on this.
        std::vector<int> ids;
        for (const auto& shown : plat::HeadlessDialogs().History())
            if (shown.seen) ids.push_back(shown.opened.id);
        return ids;
    }
    plat::DialogScript::Shown Last(int id) {
        // Later matches overwrite earlier ones, so after several runs this is the newest opening,
        // seen or not. With no match it is a default-constructed Shown.
        plat::DialogScript::Shown found;
        for (const auto& shown : plat::HeadlessDialogs().History())
            if (shown.opened.id == id) found = shown;
        return found;
    }
    std::vector<plat::MessageBoxLog::Shown> Boxes() { return backend_.MessageBoxes().History(); }
    // The tests expect 1 when the game may go on and 2 after Exit in a dialog, Cancel in the agent
    // dialog or No in the message box.
    int Run() { return RunSystemChecker(main_); }

    // Allocated with new because the unique_ptr on the next line takes ownership. Members are
    // initialised in declaration order, so backend_ must stay declared before installBackend_.
    plat::HeadlessBackend& backend_ = *new plat::HeadlessBackend;
    plat::ScopedBackend installBackend_{std::unique_ptr<plat::Backend>(&backend_)};
    // tolvan.ini lives on this temporary drive, where TolvanIniPath finds it. temp_ holds the
    // registry files.
    testkit::TempDrive drive_{'C'};
    testkit::ScopedTempDir temp_;
    std::string previousRegistry_;
    int previousDebugLevel_ = 0;
    plat::HWND main_ = nullptr;
};

TEST_F(SystemCheckerTest, NothingRunningGoesOnWithoutADialogAndWritesTheLevels) {
    EXPECT_EQ(Run(), 1);
    EXPECT_TRUE(Seen().empty());
    ASSERT_EQ(plat::HeadlessDialogs().History().size(), 1u);  // 1040 ended before it showed
    EXPECT_EQ(Setting("CheckerLevel"), 0);
    EXPECT_EQ(Setting("ScreenSaverCheck"), 0);
    EXPECT_EQ(Text("RestoreSAGE"), "0");
    // With no agent running, AgentLevel is not created at all, while RestoreSAGE is still written
    // as 0.
    EXPECT_EQ(Text("AgentLevel"), "(none)");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SystemCheckerTest, CheckerLevelOneShowsTheListOnlyForAlertPrograms) {
    Ini("CheckerLevel=1\nAlertProgram1=Defrag\n");
    Program("Notepad");
    EXPECT_EQ(Run(), 1);
    EXPECT_TRUE(Seen().empty());
    // Only the dialog history is cleared. Notepad's window stays, so the second run lists it
    // beside the alert program.
    plat::HeadlessDialogs().Clear();
    Program("Disk Defragmenter - C:");
    EXPECT_EQ(Run(), 1);
    ASSERT_EQ(Seen(), (std::vector<int>{kProgramListDialog}));
    const plat::DialogView& view = Last(kProgramListDialog).opened;
    EXPECT_EQ(view.title, "Dak Corvax: Wardhall System Checker");
    ASSERT_NE(view.Find(kProgramList), nullptr);
    // Each entry carries a prefix letter: 'b' for titles matching an alert entry and 'o' for the
    // rest, in the order the windows were added.
    EXPECT_EQ(view.Find(kProgramList)->items,
              (std::vector<std::string>{"oNotepad", "bDisk Defragmenter - C:"}));
    // With nothing selected at opening, Close Program starts disabled.
    EXPECT_FALSE(view.Find(kCloseProgram)->enabled);
    EXPECT_EQ(view.Find(kAlertText)->text,
              "It is strongly recommended that you close this program because it may interrupt "
              "the game.");
}

TEST_F(SystemCheckerTest, InvisibleWindowsOnlyAtDebugLevelThreeAlertsAlwaysIgnoreListWins) {
    Ini("AlertProgram1=Scanner\nIgnoreProgram1=Tray\nIgnoreProgram2=Virus Scanner\n");
    Program("Hidden helper", false);
    Program("Quiet Scanner", false);
    Program("Virus Scanner", true);
    Program("Clock Tray", true);
    Program("", true);
    // Level 0 lists an invisible window only when it matches an alert entry (Quiet Scanner). Level
    // 3 also lists Hidden helper. Virus Scanner matches both lists and is dropped, Clock Tray is
    // ignored, and the empty title and the game's window are never listed.
    struct Case {
        int debugLevel;
        std::vector<std::string> listed;
    } cases[] = {{0, {"bQuiet Scanner"}}, {3, {"oHidden helper", "bQuiet Scanner"}}};
    for (const Case& c : cases) {
        plat::HeadlessDialogs().Clear();
        gnDebugLevel = c.debugLevel;
        EXPECT_EQ(Run(), 1);
        std::vector<std::string> listed = Last(kProgramListDialog).opened.Find(kProgramList)->items;
        // The checker's own dialog is an invisible window too, listed at level 3.
        std::erase_if(listed, [](const std::string& s) { return s.find("Checker") != s.npos; });
        EXPECT_EQ(listed, c.listed) << c.debugLevel;
    }
}

TEST_F(SystemCheckerTest, TheCheckersOwnDialogIsNeverListedAndItsCaptionIsFilledIn) {
    Ini("AlertProgram1=Scanner\n");
    Program("Quiet Scanner", false);
    // Run once at level 0 and once at level 3; at both, only the one invisible alert program
    // appears.
    for (int level : {0, 3}) {
        plat::HeadlessDialogs().Clear();
        gnDebugLevel = level;
        EXPECT_EQ(Run(), 1);
        const plat::DialogView& view = Last(kProgramListDialog).opened;
        EXPECT_EQ(view.title, "Dak Corvax: Wardhall System Checker") << level;
        EXPECT_EQ(view.Find(kProgramList)->items, std::vector<std::string>{"bQuiet Scanner"})
            << level;
    }
}

TEST_F(SystemCheckerTest, DontShowAgainIsWrittenEvenWhenTheScreenSaverDialogExits) {
    Program("Notepad");
    ScreenSaver("1", "300");
    Script(kProgramListDialog, {DialogAction::Click(kDontShowAgain), DialogAction::Enter()});
    Script(kScreenSaverDialog, {DialogAction::Escape()});
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(Seen(), (std::vector<int>{kProgramListDialog, kScreenSaverDialog}));
    // Don't show again plus Enter writes CheckerLevel 2, and it stays written although the
    // screen-saver dialog then ends the run with 2.
    EXPECT_EQ(Setting("CheckerLevel"), 2);
    // The agent is not looked at after Exit in the screen-saver dialog.
    EXPECT_EQ(Text("RestoreSAGE"), "(none)");
}

TEST_F(SystemCheckerTest, ScreenSaverTimeOutsInWholeMinutes) {
    // Worked rows: 1199 s is under the default 1200 s (20 minutes), so the dialog shows "19
    // minutes" by integer division, while exactly 1200 s passes. Inactive, missing active or
    // missing timeout values show nothing. ScreenSaverTime=30 raises the bound to 1800 s, so 1799
    // s shows 29 minutes. "1abc" still counts as active.
    struct Case {
        const char* active;
        const char* timeout;
        const char* minimum;  // ScreenSaverTime, or null for the default
        bool shown;
    } cases[] = {
        {"1", "1199", nullptr, true},    {"1", "1200", nullptr, false},
        {"0", "60", nullptr, false},     {"1", nullptr, nullptr, false},
        {nullptr, "60", nullptr, false}, {"1", "1799", "30", true},
        {"1abc", "60", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.active ? c.active : "-") + "/" + (c.timeout ? c.timeout : "-"));
        plat::HeadlessDialogs().Clear();
        // Each case gets its own registry file, named from its values and distinct for every row,
        // so a value set by one case cannot leak into a case that leaves it unset.
        plat::SetRegistryFile(temp_.File(std::string("registry") + (c.timeout ? c.timeout : "") +
                                         (c.active ? c.active : "") + ".txt"));
        ScreenSaver(c.active, c.timeout);
        // An empty ini leaves the 20-minute default in force.
        Ini(c.minimum ? std::string("ScreenSaverTime=") + c.minimum + "\n" : "");
        EXPECT_EQ(Run(), 1);
        EXPECT_EQ(Seen(), c.shown ? std::vector<int>{kScreenSaverDialog} : std::vector<int>{});
        if (!c.shown) continue;
        const plat::DialogView& view = Last(kScreenSaverDialog).opened;
        EXPECT_EQ(view.title, "Dak Corvax: Wardhall Screen Saver Checker");
        // The expected count is whole minutes, rounded down.
        const int minutes = std::atoi(c.timeout) / 60;
        EXPECT_EQ(view.Find(kOtherText)->text,
                  "Your Screen Saver is set at " + std::to_string(minutes) +
                      " minutes.  This short period of time may cause the screen saver to "
                      "activate during the game's longer video sequences.");
        EXPECT_EQ(view.Find(kAlertText)->text,
                  std::string("Please increase your Screen Saver time to\n") +
                      (c.minimum ? c.minimum : "20") + " minutes or greater.");
    }
}

TEST_F(SystemCheckerTest, ScreenSaverDontShowAgainAndHelp) {
    ScreenSaver("1", "60");
    // The Help button and the Help key each open the help file at the same context, which is why
    // two entries with equal data are recorded.
    Script(kScreenSaverDialog, {DialogAction::Click(kHelpButton), DialogAction::Help(),
                                DialogAction::Click(kDontShowAgain), DialogAction::Enter()});
    EXPECT_EQ(Run(), 1);
    // Don't show again writes ScreenSaverCheck 1, and the second run skips the dialog even though
    // the timeout in the registry is still short.
    EXPECT_EQ(Setting("ScreenSaverCheck"), 1);
    const auto help = plat::HeadlessDialogs().Help();
    ASSERT_EQ(help.size(), 2u);
    EXPECT_EQ(help[0].file, "wardhall.hlp");
    EXPECT_EQ(help[0].command, plat::HELP_CONTEXT);
    EXPECT_EQ(help[0].data, 76u);
    EXPECT_EQ(help[1].data, 76u);
    plat::HeadlessDialogs().Clear();
    EXPECT_EQ(Run(), 1);  // not asked again
    EXPECT_TRUE(Seen().empty());
}

TEST_F(SystemCheckerTest, ExitInTheListStillShowsTheAgentDialog) {
    Program("Notepad");
    ScreenSaver("1", "60");
    Agent(0);
    Script(kProgramListDialog, {DialogAction::Escape()});
    Script(kAgentDialog, {DialogAction::Click(kAgentContinue)});
    // Escape in the program list gives 2 and skips the screen-saver dialog, but the agent check
    // still runs.
    EXPECT_EQ(Run(), 2);
    // No screen-saver dialog after Exit; the agent was closed all the same.
    EXPECT_EQ(Seen(), (std::vector<int>{kProgramListDialog, kAgentDialog}));
    EXPECT_EQ(plat::FindWindow(kAgentClass, nullptr), nullptr);
    EXPECT_EQ(Text("RestoreSAGE"), "1");
    EXPECT_EQ(Setting("AgentLevel"), 0);
    const plat::DialogView& agent = Last(kAgentDialog).opened;
    // The close option starts checked, which is why Continue alone closes the agent. RestoreSAGE 1
    // records that it was closed.
    EXPECT_TRUE(agent.Find(kAgentClose)->checked);
    EXPECT_EQ(agent.Find(kAgentText)->text,
              "The System Agent is currently running on your system.  This program can interupt "
              "Dak Corvax: Wardhall without notice.  It is strongly recommended that this program "
              "is closed before running Dak Corvax: Wardhall.  If you choose to close it, it will "
              "automatically be restarted when you exit Dak Corvax: Wardhall.");
}

TEST_F(SystemCheckerTest, AgentLevelsAndChoices) {
    struct Case {
        const char* ini;
        std::vector<DialogAction> actions;
        int closeDelayMs;
        int result;
        bool dialog;
        bool closed;
        const char* restore;
        // Rows: AgentLevel 2 leaves the agent alone, and 1 closes it without asking. Never warn
        // writes 2 and keeps it, Keep running writes 0, and Always close writes 1 and closes it
        // even with a 300 ms delay. Cancel returns 2 and writes no AgentLevel.
        int agentLevel;  // in the file afterwards; -99 when none
    } cases[] = {
        {"AgentLevel=2\n", {}, 0, 1, false, false, "0", 2},
        {"AgentLevel=1\n", {}, 0, 1, false, true, "1", 1},
        {"",
         {DialogAction::Click(kAgentNeverWarn), DialogAction::Click(kAgentContinue)},
         0,
         1,
         true,
         false,
         "0",
         2},
        {"",
         {DialogAction::Click(kAgentKeepRunning), DialogAction::Click(kAgentContinue)},
         0,
         1,
         true,
         false,
         "0",
         0},
        {"",
         {DialogAction::Click(kAgentAlwaysClose), DialogAction::Click(kAgentContinue)},
         300,
         1,
         true,
         true,
         "1",
         1},
        {"", {DialogAction::Click(plat::IDCANCEL)}, 0, 2, true, false, "0", -99},
        // Gone during the tenth wait: it did close.
        {"AgentLevel=1\n", {}, 1000, 1, false, true, "1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini + std::to_string(c.closeDelayMs));
        // Each case starts with a fresh message system, an empty dialog history and a rewritten
        // tolvan.ini, so no level is carried over from the previous case.
        plat::ResetMessageSystem();
        plat::HeadlessDialogs().Clear();
        drive_.Put("tolvan.ini", "");
        Ini(c.ini);
        plat::HWND agent = Agent(c.closeDelayMs);
        Script(kAgentDialog, c.actions);
        EXPECT_EQ(Run(), c.result);
        EXPECT_EQ(Seen(), c.dialog ? std::vector<int>{kAgentDialog} : std::vector<int>{});
        // IsWindow returns zero once the agent's window is destroyed.
        EXPECT_EQ(plat::IsWindow(agent) == 0, c.closed);
        EXPECT_EQ(Text("RestoreSAGE"), c.restore);
        EXPECT_EQ(Setting("AgentLevel"), c.agentLevel);
        EXPECT_TRUE(Boxes().empty());
    }
}

TEST_F(SystemCheckerTest, AnAgentThatNeverClosesAsksWhetherToGoOn) {
    Ini("AgentLevel=1\n");
    // AgentLevel 1 closes the agent without a dialog. Because the agent never closes, the checker
    // asks with a message box: No ends the run with 2 and Yes goes on with 1. The boxes from both
    // runs accumulate.
    for (int answer : {plat::IDNO, plat::IDYES}) {
        Agent(-1);
        backend_.MessageBoxes().QueueAnswer(answer);
        EXPECT_EQ(Run(), answer == plat::IDNO ? 2 : 1);
    }
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].request.text,
              "Could not force the System Agent to Quit\nDo you wish to continue?");
    EXPECT_EQ(boxes[0].request.caption, "Dak Corvax: Wardhall");
    EXPECT_EQ(boxes[0].request.flags, plat::MB_YESNO | plat::MB_ICONINFORMATION);
}

TEST_F(SystemCheckerTest, ShiftPutsEveryCheckBackOn) {
    // These saved levels would skip all three dialogs. With Shift held each is reset to 0, and the
    // dialogs appear in the order list, screen saver, agent.
    Ini("CheckerLevel=2\nAgentLevel=2\nScreenSaverCheck=1\n");
    Program("Notepad");
    ScreenSaver("1", "60");
    Agent(0);
    plat::detail::NoteAsyncKey(plat::VK_SHIFT, true);
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Seen(), (std::vector<int>{kProgramListDialog, kScreenSaverDialog, kAgentDialog}));
    EXPECT_EQ(Setting("CheckerLevel"), 0);
    EXPECT_EQ(Setting("ScreenSaverCheck"), 0);
    EXPECT_EQ(Setting("AgentLevel"), 0);
}

TEST_F(SystemCheckerTest, ClosingAProgramFromTheListAndTheTimer) {
    Program("Notepad");
    plat::HWND stubborn = plat::AddForeignWindow({"app", "Stubborn", true, -1});
    // Notepad is selected and closed, a wait lets the timer prune it, and two power broadcasts are
    // sent. Then Stubborn, now at index 0, is double-clicked to close it, and it ignores the
    // request.
    Script(kProgramListDialog,
           {DialogAction::Select(kProgramList, 0), DialogAction::Click(kCloseProgram),
            DialogAction::Wait(500), DialogAction::Send(plat::WM_POWERBROADCAST, 4),
            DialogAction::Send(plat::WM_POWERBROADCAST, 0x12),
            DialogAction::DoubleClick(kProgramList, 0), DialogAction::Wait(500),
            DialogAction::Enter()});
    EXPECT_EQ(Run(), 1);
    const auto shown = Last(kProgramListDialog);
    // Notepad closed and was pruned at the next tick; the stubborn one stays listed.
    EXPECT_EQ(shown.closing.Find(kProgramList)->items, (std::vector<std::string>{"oStubborn"}));
    EXPECT_EQ(shown.closing.Find(kProgramList)->selection, -1);
    EXPECT_FALSE(shown.closing.Find(kCloseProgram)->enabled);
    // The dialog's replies to the two WM_POWERBROADCAST messages, in order.
    EXPECT_EQ(shown.answers, (std::vector<plat::LRESULT>{1, 0}));
    EXPECT_TRUE(plat::IsWindow(stubborn));
}

TEST_F(SystemCheckerTest, TheAutorunWindowIsClosed) {
    // The window's class and title are both kAutorunTitle. The run closes it even though no dialog
    // is shown.
    plat::HWND autorun = plat::AddForeignWindow({kAutorunTitle, kAutorunTitle, true, 0});
    EXPECT_EQ(Run(), 1);
    EXPECT_FALSE(plat::IsWindow(autorun));
}

// The pixels of one of the program's bitmaps.
struct Art {
    // Pixels are stored row by row, so At(x, y) reads index y * width + x.
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
Art LoadArt(int id) {
    // The bitmap is deleted after its pixels are copied, so loading art leaves the GDI object
    // count unchanged. On a failed load, an empty 0 by 0 Art is returned, and the callers' width
    // checks stop the test.
    Art art;
    plat::HBITMAP bitmap = plat::LoadBitmap(plat::GetModuleHandle(nullptr), id);
    EXPECT_NE(bitmap, nullptr) << id;
    if (bitmap == nullptr) return art;
    plat::GetBitmapPixels(bitmap, art.width, art.height, art.pixels);
    plat::DeleteObject(bitmap);
    return art;
}

// Whether the control shows the bitmap whole from (x, y) of the control.
::testing::AssertionResult Shows(const plat::DialogView& view, int control, int x, int y,
                                 const Art& art) {
    // Stops at the first differing pixel and reports it in the bitmap's own coordinates. An empty
    // Art passes trivially.
    for (int row = 0; row < art.height; ++row)
        for (int column = 0; column < art.width; ++column)
            if (view.Pixel(control, x + column, y + row) != art.At(column, row))
                return ::testing::AssertionFailure()
                       << "control " << control << " differs at " << column << "," << row;
    return ::testing::AssertionSuccess();
}

// Whether some pixel of the rectangle (control coordinates) has the colour.
bool Has(const plat::DialogView& view, int control, plat::RECT r, uint32_t colour) {
    // The rectangle is half-open: left and top are included, right and bottom are not.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (view.Pixel(control, x, y) == colour) return true;
    return false;
}

TEST_F(SystemCheckerTest, TheProgramListIsDrawnWithItsIconsPictureAndLegend) {
    // The count is taken before the run and compared at the end, so drawing must release every
    // brush, context and bitmap it makes.
    const int live = plat::LiveGdiObjects();
    Ini("AlertProgram1=Defrag\n");
    Program("Notepad");
    Program("Disk Defragmenter - C:");
    Script(kProgramListDialog, {DialogAction::Select(kProgramList, 1), DialogAction::Enter()});
    EXPECT_EQ(Run(), 1);
    const Art alert = LoadArt(1043), other = LoadArt(1044), picture = LoadArt(1045);
    // The sizes are asserted before any pixel comparison, so a wrong resource stops the test
    // early.
    ASSERT_EQ(alert.width, 12);
    ASSERT_EQ(alert.height, 12);
    ASSERT_EQ(other.width, 12);
    ASSERT_EQ(picture.width, 320);
    ASSERT_EQ(picture.height, 102);
    EXPECT_NE(alert.pixels, other.pixels);

    const plat::DialogScript::Shown shown = Last(kProgramListDialog);
    // The picture, legends and icons must look the same at opening and at closing, after the
    // selection repainted the list.
    for (const plat::DialogView* view : {&shown.opened, &shown.closing}) {
        EXPECT_TRUE(Shows(*view, kPictureButton, 0, 0, picture));
        EXPECT_TRUE(Shows(*view, kLegendAlert, 0, 0, alert));
        EXPECT_TRUE(Shows(*view, kLegendOther, 0, 0, other));
        // Inside the list's border, entries 16 high: the icon 14 left of the fill at 16,
        // centred, by the prefix letter ("oNotepad", then "bDisk ...").
        EXPECT_TRUE(Shows(*view, kProgramList, 1 + 2, 1 + 2, other));
        // The second entry starts at 1 + 16. Its 12-pixel icon is centred in the 16-pixel row, so
        // it sits 2 in: (16 - 12) / 2 = 2.
        EXPECT_TRUE(Shows(*view, kProgramList, 1 + 2, 1 + 16 + 2, alert));
        // The background is the checker's button-face brush.
        EXPECT_EQ(view->Pixel(2, 2), 0xC0C0C0u);
    }
    // Text rectangles start at the fill's left edge. They are one entry high: rows 1 to 16 and 17
    // to 32, bottom excluded.
    const plat::RECT firstText{1 + 16, 1, 200, 1 + 16};
    const plat::RECT secondText{1 + 16, 1 + 16, 200, 1 + 32};
    // Before: nothing selected: the window colour and the window-text colour.
    EXPECT_EQ(shown.opened.Pixel(kProgramList, 1 + 16, 1 + 16), 0xFFFFFFu);
    EXPECT_TRUE(Has(shown.opened, kProgramList, secondText, 0x000000u));
    // After selecting the second: the highlight from the fill's left edge, the title in the
    // highlight-text colour; the icon column keeps the list's own colour.
    EXPECT_EQ(shown.closing.Pixel(kProgramList, 1 + 16, 1 + 16), 0x000080u);
    EXPECT_EQ(shown.closing.Pixel(kProgramList, 1 + 15, 1 + 16), 0xFFFFFFu);
    EXPECT_TRUE(Has(shown.closing, kProgramList, secondText, 0xFFFFFFu));
    EXPECT_FALSE(Has(shown.closing, kProgramList, secondText, 0x000000u));
    EXPECT_TRUE(Has(shown.closing, kProgramList, firstText, 0x000000u));
    // The title is drawn without its prefix letter: "Notepad" starts with the 'N' at 2 past the
    // fill, whose first column is inked on the capitals' top row.
    EXPECT_EQ(shown.opened.Pixel(kProgramList, 1 + 16 + 2, 1 + 1 + 1), 0x000000u);
    // The brush, the contexts and the bitmaps are gone afterwards.
    EXPECT_EQ(plat::LiveGdiObjects(), live);
}

TEST_F(SystemCheckerTest, TheScreenSaverDialogShowsThePicture) {
    // 600 s is 10 minutes, under the default 20, so the dialog shows.
    ScreenSaver("1", "600");
    EXPECT_EQ(Run(), 1);
    ASSERT_EQ(Seen(), (std::vector<int>{kScreenSaverDialog}));
    EXPECT_TRUE(Shows(Last(kScreenSaverDialog).opened, kPictureButton, 0, 0, LoadArt(1045)));
}

TEST_F(SystemCheckerTest, BitmapsThatCannotBeReadLeaveThePicturesBlank) {
    // A program module of the dialogs alone.
    auto module = std::make_unique<plat::ResourceModule>();
    // The three dialog templates are copied from the real module. The only bitmap added is 1045,
    // with three bytes that cannot be read as a bitmap, and the legend and icon bitmaps are
    // absent.
    for (int id : {kProgramListDialog, kAgentDialog, kScreenSaverDialog}) {
        const plat::ResourceEntry* dialog =
            plat::GetModuleHandle(nullptr)->Find(plat::RT_DIALOG, id);
        ASSERT_NE(dialog, nullptr);
        module->Add(plat::RT_DIALOG, id, dialog->data);
    }
    module->Add(plat::RT_BITMAP, 1045, {1, 2, 3});
    auto previous = plat::SetProgramModule(std::move(module));
    Program("Notepad");
    EXPECT_EQ(Run(), 1);
    const plat::DialogView& view = Last(kProgramListDialog).opened;
    // The previous module is put back before the checks; the view stays valid because it lives in
    // the dialog history.
    plat::SetProgramModule(std::move(previous));
    // With nothing drawn, the picture and the legend keep the button face, and the icon spot in
    // the list keeps the window colour.
    EXPECT_EQ(view.Pixel(kPictureButton, 0, 0), 0xC0C0C0u);
    EXPECT_EQ(view.Pixel(kPictureButton, 319, 101), 0xC0C0C0u);
    EXPECT_EQ(view.Pixel(kLegendAlert, 5, 5), 0xC0C0C0u);
    EXPECT_EQ(view.Pixel(kProgramList, 1 + 2 + 5, 1 + 2 + 5), 0xFFFFFFu);
}

TEST_F(SystemCheckerTest, CenterOnWindowKeepsInsideTheWorkArea) {
    plat::WNDCLASS wc;
    wc.lpfnWndProc = plat::DefWindowProc;
    wc.lpszClassName = "CenterTest";
    ASSERT_NE(plat::RegisterClass(&wc), 0);
    const int sw = plat::GetSystemMetrics(plat::SM_CXSCREEN);
    const int sh = plat::GetSystemMetrics(plat::SM_CYSCREEN);
    plat::HWND window = plat::CreateWindow("CenterTest", "w", plat::WS_POPUP, 5, 5, 100, 50,
                                           nullptr, nullptr, nullptr, nullptr);
    // The window hangs off the bottom right corner: it starts 100 by 40 from the screen edges but
    // is 200 by 100 large.
    plat::HWND corner = plat::CreateWindow("CenterTest", "c", plat::WS_POPUP, sw - 100, sh - 40,
                                           200, 100, nullptr, nullptr, nullptr, nullptr);
    plat::RECT r;
    CenterOnWindow(window, nullptr);
    ASSERT_TRUE(plat::GetWindowRect(window, &r));
    EXPECT_EQ(r.left, (sw - 100) / 2);
    EXPECT_EQ(r.top, (sh - 50) / 2);
    EXPECT_EQ(r.right - r.left, 100);
    // Over a window hanging off the corner: pushed back inside.
    CenterOnWindow(window, corner);
    ASSERT_TRUE(plat::GetWindowRect(window, &r));
    EXPECT_EQ(r.left, sw - 100);
    EXPECT_EQ(r.top, sh - 50);
}

// A dialog holding the program list alone: it lists the programs, closes one, starts another
// and refreshes, then keeps the list's texts.
struct RefreshStep {
    static plat::INT_PTR Proc(plat::HWND dialog, plat::UINT message, plat::WPARAM, plat::LPARAM) {
        // Every other message is left to the default handling; all the work happens during
        // WM_INITDIALOG, and the dialog ends before it is shown.
        if (message != plat::WM_INITDIALOG) return plat::FALSE;
        ListRunningPrograms(dialog);
        plat::PostMessage(closed, plat::WM_CLOSE, 0, 0);  // closes at once
        plat::AddForeignWindow({"app", "Calculator", true, 0});
        RefreshProgramList(dialog);
        items.clear();
        const auto count = plat::SendDlgItemMessage(dialog, kProgramList, plat::LB_GETCOUNT, 0, 0);
        for (plat::LRESULT i = 0; i < count; ++i) {
            char text[64] = {};
            plat::SendDlgItemMessage(dialog, kProgramList, plat::LB_GETTEXT,
                                     static_cast<plat::WPARAM>(i),
                                     reinterpret_cast<plat::LPARAM>(text));
            items.push_back(text);
        }
        plat::EndDialog(dialog, plat::IDOK);
        return plat::TRUE;
    }
    // Static, because Proc is a plain function with no object. These carry Notepad's window in and
    // the list's texts out.
    static inline plat::HWND closed = nullptr;
    static inline std::vector<std::string> items;
};

// The list's refresh (every fourth tick of its timer): entries whose window is gone are dropped
// and programs started since are added after the others, while a program already listed is not
// added twice and the game's own window never is.
TEST_F(SystemCheckerTest, TheRefreshDropsClosedProgramsAndAddsNewOnesOnce) {
    ASSERT_EQ(Run(), 1);  // the checker's run names the game's window (main_)
    RefreshStep::closed = Program("Notepad");
    Program("Paint");
    plat::DialogTemplate dialog;
    dialog.id = kProgramListDialog;
    dialog.cx = 200;
    dialog.cy = 120;
    // A single list box with the checker's list id is enough for ListRunningPrograms and
    // RefreshProgramList to work on.
    dialog.items.push_back({plat::kListBoxClass, "", kProgramList, 0, 5, 5, 150, 100});
    EXPECT_EQ(plat::DialogBoxIndirectParam(nullptr, dialog, main_, RefreshStep::Proc, 0),
              plat::IDOK);
    // Notepad is dropped, Paint stays first, Calculator is appended only once, and neither the
    // game's window nor the dialog is listed.
    EXPECT_EQ(RefreshStep::items, (std::vector<std::string>{"oPaint", "oCalculator"}));
}

TEST(TitleMatchesListTest, CaseSensitiveSubstrings) {
    // Each title is searched for every entry as a case-sensitive substring. An empty list matches
    // no title.
    const std::vector<std::string> list = {"Defrag", "Scan"};
    EXPECT_TRUE(TitleMatchesList("Disk Defragmenter", list));
    EXPECT_TRUE(TitleMatchesList("Virus Scanner", list));
    EXPECT_FALSE(TitleMatchesList("disk defragmenter", list));
    EXPECT_FALSE(TitleMatchesList("Notepad", list));
    EXPECT_FALSE(TitleMatchesList("Notepad", {}));
}

}  // namespace
