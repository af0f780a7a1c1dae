// Native dialogs under the headless back end: the modal loop and its script, the controls'
// state, timers, the fall-backs when no answer is scripted; and other programs' windows.
#include "platform/dialog_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message_fixture.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace {

using plat::DialogAction;

constexpr int kList = 100;
constexpr int kCheck = 101;
constexpr int kRadioA = 102;
constexpr int kRadioB = 103;
constexpr int kRadioC = 104;
constexpr int kDefault = 105;

// Radio A carries WS_GROUP and B does not, so they share a group, while C carries WS_GROUP again
// and starts its own; Go is the default push button, IDOK is disabled, and the EDIT item uses a
// class the headless manager does not create.
plat::DialogTemplate Template(int id = 7) {
    using plat::DialogItem;
    plat::DialogTemplate t;
    t.id = id;
    t.title = "Test dialog";
    t.cx = 200;
    t.cy = 100;
    const plat::DWORD child = plat::WS_CHILD | plat::WS_VISIBLE;
    t.items = {
        DialogItem{plat::kStaticClass, "Some text", 65535, child, 0, 0, 50, 10},
        DialogItem{plat::kListBoxClass, "", kList, child | plat::LBS_NOTIFY, 0, 10, 50, 40},
        DialogItem{plat::kButtonClass, "Check", kCheck, child | plat::BS_AUTOCHECKBOX, 0, 0, 9, 9},
        DialogItem{plat::kButtonClass, "A", kRadioA,
                   child | plat::BS_AUTORADIOBUTTON | plat::WS_GROUP, 0, 0, 9, 9},
        DialogItem{plat::kButtonClass, "B", kRadioB, child | plat::BS_AUTORADIOBUTTON, 0, 0, 9, 9},
        DialogItem{plat::kButtonClass, "C", kRadioC,
                   child | plat::BS_AUTORADIOBUTTON | plat::WS_GROUP, 0, 0, 9, 9},
        DialogItem{plat::kButtonClass, "Go", kDefault,
                   child | plat::BS_DEFPUSHBUTTON | plat::WS_GROUP, 0, 0, 9, 9},
        DialogItem{plat::kButtonClass, "Off", plat::IDOK, child | plat::WS_DISABLED, 0, 0, 9, 9},
        DialogItem{"EDIT", "", 200, child, 0, 0, 9, 9},
    };
    return t;
}

// What the procedure saw: (message, low word of wParam, high word).
struct Seen {
    plat::UINT message;
    int id;
    int code;
    bool operator==(const Seen&) const = default;
};
// Shared between Proc and the tests because the procedure is a plain function; SetUp resets all
// four before each test.
std::vector<Seen> gSeen;
int gEndOn = -1;          // a command id that ends the dialog with its id
bool gEndAtInit = false;  // ends in WM_INITDIALOG
int gTimerTicks = 0;

// On WM_INITDIALOG it fills the list with three strings whose item data is 10 plus the index
// returned by LB_ADDSTRING (10, 11, 12) and starts timer 1 every 500 ms; each WM_COMMAND is
// recorded and ends the dialog with its id when that id equals gEndOn; FALSE leaves other
// messages, WM_USER among them, to the default handling.
plat::INT_PTR Proc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM) {
    switch (message) {
        case plat::WM_INITDIALOG:
            gSeen.push_back({message, 0, 0});
            for (const char* s : {"one", "two", "three"}) {
                const auto i = plat::SendDlgItemMessage(dialog, kList, plat::LB_ADDSTRING, 0,
                                                        reinterpret_cast<plat::LPARAM>(s));
                plat::SendDlgItemMessage(dialog, kList, plat::LB_SETITEMDATA,
                                         static_cast<plat::WPARAM>(i), 10 + i);
            }
            plat::SetTimer(dialog, 1, 500, nullptr);
            if (gEndAtInit) plat::EndDialog(dialog, 42);
            return plat::TRUE;
        case plat::WM_COMMAND: {
            const int id = static_cast<int>(plat::LOWORD(wParam));
            gSeen.push_back({message, id, static_cast<int>(plat::HIWORD(wParam))});
            if (id == gEndOn) plat::EndDialog(dialog, id);
            return plat::TRUE;
        }
        case plat::WM_TIMER:
            ++gTimerTicks;
            return plat::TRUE;
        case plat::WM_HELP:
            gSeen.push_back({message, 0, 0});
            return plat::TRUE;
        default:
            return plat::FALSE;
    }
}

class DialogBoxTest : public msgtest::MessageTest {
protected:
    // Clearing the headless script and history means a test sees only its own queued actions and
    // Last() returns its own dialog.
    void SetUp() override {
        MessageTest::SetUp();
        plat::HeadlessDialogs().Clear();
        gSeen.clear();
        gEndOn = -1;
        gEndAtInit = false;
        gTimerTicks = 0;
    }
    void TearDown() override {
        plat::HeadlessDialogs().Clear();
        MessageTest::TearDown();
    }
    plat::INT_PTR Run() {
        return plat::DialogBoxIndirectParam(nullptr, Template(), nullptr, Proc, 0);
    }
    // The most recently recorded dialog; call it only after one has run.
    plat::DialogScript::Shown Last() { return plat::HeadlessDialogs().History().back(); }
};

TEST_F(DialogBoxTest, ScriptedActionsReachTheProcedureAndTheControls) {
    gEndOn = kDefault;
    plat::HeadlessDialogs().Queue(
        7, {DialogAction::Click(kCheck), DialogAction::Click(kRadioB), DialogAction::Click(kRadioA),
            DialogAction::Click(kRadioC), DialogAction::Select(kList, 1),
            DialogAction::DoubleClick(kList, 2), DialogAction::Help(),
            DialogAction::Click(plat::IDOK), DialogAction::Enter()});
    EXPECT_EQ(Run(), kDefault);
    // Click(IDOK) adds no command because that button is disabled; the double click changes the
    // selection before it notifies; Help arrives as WM_HELP; Enter clicks Go, which ends the
    // dialog since gEndOn is kDefault.
    EXPECT_EQ(gSeen, (std::vector<Seen>{{plat::WM_INITDIALOG, 0, 0},
                                        {plat::WM_COMMAND, kCheck, plat::BN_CLICKED},
                                        {plat::WM_COMMAND, kRadioB, plat::BN_CLICKED},
                                        {plat::WM_COMMAND, kRadioA, plat::BN_CLICKED},
                                        {plat::WM_COMMAND, kRadioC, plat::BN_CLICKED},
                                        {plat::WM_COMMAND, kList, plat::LBN_SELCHANGE},
                                        {plat::WM_COMMAND, kList, plat::LBN_SELCHANGE},
                                        {plat::WM_COMMAND, kList, plat::LBN_DBLCLK},
                                        {plat::WM_HELP, 0, 0},
                                        {plat::WM_COMMAND, kDefault, plat::BN_CLICKED}}));
    const plat::DialogView& v = Last().closing;
    EXPECT_TRUE(Last().seen);
    EXPECT_EQ(v.title, "Test dialog");
    EXPECT_TRUE(v.Find(kCheck)->checked);
    // A and B share a group; C starts its own, so choosing it leaves A alone.
    EXPECT_TRUE(v.Find(kRadioA)->checked);
    EXPECT_FALSE(v.Find(kRadioB)->checked);
    EXPECT_TRUE(v.Find(kRadioC)->checked);
    EXPECT_EQ(v.Find(kList)->items, (std::vector<std::string>{"one", "two", "three"}));
    // The double click left item 2 selected.
    EXPECT_EQ(v.Find(kList)->selection, 2);
    EXPECT_FALSE(v.Find(plat::IDOK)->enabled);
    EXPECT_EQ(v.Find(200), nullptr);  // a class the manager does not make
    EXPECT_EQ(v.Find(kDefault)->kind, "default");
}

// With nothing scripted the manager presses Enter, then Escape if the dialog is still open, then
// closes it with IDCANCEL: ending on Go gives one command, ending on IDCANCEL or not at all gives
// two.
TEST_F(DialogBoxTest, WithoutAScriptEnterThenEscapeThenTheDialogCloses) {
    struct Case {
        int endOn;
        plat::INT_PTR result;
        size_t commands;
    } cases[] = {
        {kDefault, kDefault, 1}, {plat::IDCANCEL, plat::IDCANCEL, 2}, {-1, plat::IDCANCEL, 2}};
    for (const Case& c : cases) {
        gSeen.clear();
        gEndOn = c.endOn;
        EXPECT_EQ(Run(), c.result);
        EXPECT_EQ(gSeen.size(), 1 + c.commands);
        EXPECT_EQ(gSeen[1], (Seen{plat::WM_COMMAND, kDefault, plat::BN_CLICKED}));
    }
}

// EndDialog inside WM_INITDIALOG returns 42 before the dialog is shown, yet the history still
// records dialog 7.
TEST_F(DialogBoxTest, EndedInInitDialogIsNeverSeen) {
    gEndAtInit = true;
    EXPECT_EQ(Run(), 42);
    EXPECT_FALSE(Last().seen);
    EXPECT_EQ(Last().closing.id, 7);
}

TEST_F(DialogBoxTest, TimersTickWhileTheUserWaitsAndListMessagesWork) {
    gEndOn = kDefault;
    plat::HeadlessDialogs().Queue(
        7, {DialogAction::Wait(499), DialogAction::Wait(1), DialogAction::Wait(1500),
            DialogAction::Send(plat::WM_USER, 0), DialogAction::Click(kDefault)});
    EXPECT_EQ(Run(), kDefault);
    // Wait(499) stays short of the period and Wait(1) reaches 500, giving one tick; Wait(1500)
    // spans three periods but adds only one.
    EXPECT_EQ(gTimerTicks, 2);  // the missed periods coalesce
    // Proc returns FALSE for WM_USER, so the sent message's answer is 0.
    EXPECT_EQ(Last().answers, (std::vector<plat::LRESULT>{0}));
}

TEST_F(DialogBoxTest, ListBoxMessages) {
    gEndOn = kDefault;
    struct Probe {
        static plat::INT_PTR Proc(plat::HWND dialog, plat::UINT message, plat::WPARAM w,
                                  plat::LPARAM l) {
            // Calling the shared Proc first fills the list, so the probes below see three items.
            if (message != plat::WM_INITDIALOG) return ::Proc(dialog, message, w, l);
            ::Proc(dialog, message, w, l);
            auto send = [dialog](plat::UINT m, plat::WPARAM wp, plat::LPARAM lp = 0) {
                return plat::SendDlgItemMessage(dialog, kList, m, wp, lp);
            };
            EXPECT_EQ(send(plat::LB_GETCOUNT, 0), 3);
            EXPECT_EQ(send(plat::LB_GETITEMDATA, 1), 11);
            EXPECT_EQ(send(plat::LB_GETTEXTLEN, 2), 5);
            char text[8] = {};
            EXPECT_EQ(send(plat::LB_GETTEXT, 2, reinterpret_cast<plat::LPARAM>(text)), 5);
            EXPECT_STREQ(text, "three");
            EXPECT_EQ(send(plat::LB_SETCURSEL, 2), 2);
            // Deleting item 0 returns the 2 items left, and the selection moves from 2 to 1 with
            // its entry.
            EXPECT_EQ(send(plat::LB_DELETESTRING, 0), 2);
            EXPECT_EQ(send(plat::LB_GETCURSEL, 0), 1);  // follows its entry
            EXPECT_EQ(send(plat::LB_GETITEMDATA, 7), plat::LB_ERR);
            // A WPARAM of -1 clears the selection and still reports LB_ERR, so the next read is
            // -1.
            EXPECT_EQ(send(plat::LB_SETCURSEL, static_cast<plat::WPARAM>(-1)), plat::LB_ERR);
            EXPECT_EQ(send(plat::LB_GETCURSEL, 0), -1);
            plat::CheckDlgButton(dialog, kCheck, plat::BST_CHECKED);
            EXPECT_EQ(plat::IsDlgButtonChecked(dialog, kCheck), plat::BST_CHECKED);
            EXPECT_TRUE(plat::SetDlgItemText(dialog, kCheck, "Changed"));
            char buffer[4];
            // A four-byte buffer holds three characters and the terminator, so the copy is cut to
            // "Cha" and 3 is returned.
            EXPECT_EQ(plat::GetDlgItemText(dialog, kCheck, buffer, sizeof buffer), 3u);
            EXPECT_STREQ(buffer, "Cha");
            EXPECT_EQ(plat::GetDlgCtrlID(plat::GetDlgItem(dialog, kRadioB)), kRadioB);
            EXPECT_EQ(plat::GetDlgItem(dialog, 999), nullptr);
            return plat::TRUE;
        }
    };
    EXPECT_EQ(plat::DialogBoxIndirectParam(nullptr, Template(), nullptr, Probe::Proc, 0), kDefault);
    // The opened view is taken after WM_INITDIALOG, so it holds the text changed there.
    EXPECT_EQ(Last().opened.Find(kCheck)->text, "Changed");
}

TEST_F(DialogBoxTest, AQuitRequestEndsTheDialogAndIsKept) {
    // A quit posted before the dialog ends it with IDCANCEL, and the WM_QUIT with its code 3 is
    // put back for the caller's own loop.
    plat::PostQuitMessage(3);
    EXPECT_EQ(Run(), plat::IDCANCEL);
    plat::MSG msg;
    ASSERT_TRUE(plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE));
    EXPECT_EQ(msg.message, plat::WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(DialogBoxTest, NoProcedureNoDialogAndHelpIsRefused) {
    // Without a procedure no dialog runs and -1 comes back; WinHelp is refused but still recorded
    // with its data 5.
    EXPECT_EQ(plat::DialogBoxIndirectParam(nullptr, Template(), nullptr, nullptr, 0), -1);
    EXPECT_FALSE(plat::EndDialog(nullptr, 1));
    EXPECT_FALSE(plat::WinHelp(nullptr, "x.hlp", plat::HELP_CONTEXT, 5));
    ASSERT_EQ(plat::HeadlessDialogs().Help().size(), 1u);
    EXPECT_EQ(plat::HeadlessDialogs().Help()[0].data, 5u);
}

class ForeignWindowTest : public msgtest::MessageTest {};

// Returning FALSE once three titles are collected stops EnumWindows, which the test relies on.
plat::BOOL Collect(plat::HWND hwnd, plat::LPARAM param) {
    auto* titles = reinterpret_cast<std::vector<std::string>*>(param);
    char title[64];
    plat::GetWindowText(hwnd, title, sizeof title);
    titles->push_back(title);
    return titles->size() < 3 ? plat::TRUE : plat::FALSE;
}

TEST_F(ForeignWindowTest, ListedFoundAndClosedInTheirOwnTime) {
    plat::HWND own = MakeWindow();
    // The last field is how long a close request takes: 0 closes at once, 250 after that many
    // milliseconds, and -1 never.
    plat::HWND quick = plat::AddForeignWindow({"Editor", "Notes", true, 0});
    plat::HWND slow = plat::AddForeignWindow({"Agent", "Scheduler", false, 250});
    plat::HWND stuck = plat::AddForeignWindow({"Stuck", "Stuck", true, -1});
    std::vector<std::string> titles;
    plat::EnumWindows(Collect, reinterpret_cast<plat::LPARAM>(&titles));
    EXPECT_EQ(titles, (std::vector<std::string>{"Test", "Notes", "Scheduler"}));  // stops at 3
    // The class name matches regardless of case, and the window is found though not visible.
    EXPECT_EQ(plat::FindWindow("agent", nullptr), slow);
    EXPECT_FALSE(plat::IsWindowVisible(slow));
    // Another program's window cannot be destroyed or renamed from here; only a posted WM_CLOSE is
    // accepted.
    EXPECT_FALSE(plat::DestroyWindow(quick));
    EXPECT_FALSE(plat::SetWindowText(quick, "x"));
    EXPECT_TRUE(plat::PostMessage(quick, plat::WM_CLOSE, 0, 0));
    EXPECT_FALSE(plat::IsWindow(quick));
    EXPECT_TRUE(plat::PostMessage(slow, plat::WM_CLOSE, 0, 0));
    // At 249 ms the window is still there; the next millisecond reaches its 250 ms delay and it is
    // gone.
    plat::Sleep(249);
    EXPECT_TRUE(plat::IsWindow(slow));
    plat::Sleep(1);
    EXPECT_EQ(plat::FindWindow("Agent", nullptr), nullptr);
    EXPECT_TRUE(plat::PostMessage(stuck, plat::WM_CLOSE, 0, 0));
    plat::Sleep(100000);
    EXPECT_TRUE(plat::IsWindow(stuck));
    // Only the close request counts; nothing reaches this program's queue.
    plat::MSG msg;
    EXPECT_FALSE(plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE));
    EXPECT_TRUE(plat::IsWindow(own));
    plat::RECT area;
    // The headless work area spans the whole screen width.
    ASSERT_TRUE(plat::SystemParametersInfo(plat::SPI_GETWORKAREA, 0, &area, 0));
    EXPECT_EQ(area.right, plat::GetSystemMetrics(plat::SM_CXSCREEN));
}

TEST_F(ForeignWindowTest, EnableWindowReportsThePreviousState) {
    plat::HWND own = MakeWindow();
    EXPECT_TRUE(plat::IsWindowEnabled(own));
    // EnableWindow returns whether the window was disabled before the call: FALSE on the first
    // change, TRUE on the second.
    EXPECT_FALSE(plat::EnableWindow(own, plat::FALSE));
    EXPECT_FALSE(plat::IsWindowEnabled(own));
    EXPECT_TRUE(plat::EnableWindow(own, plat::TRUE));
    EXPECT_TRUE(plat::IsWindowEnabled(own));
}

}  // namespace
