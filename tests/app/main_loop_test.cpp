// The main window's procedure, the message pumps and waits, the main loop, the end of a game and
// the quit, over the headless message queue and a window manager with recording windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../windows/window_fixture.h"
#include "app/character_scene.h"
#include "app/main_loop.h"
#include "app/main_wnd_proc.h"
#include "app/message_pumps.h"
#include "app/room.h"
#include "core/app_active.h"
#include "core/debug_log.h"
#include "core/program_resources.h"
#include "core/run_flags.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "graphics/screen_canvas.h"
#include "interface/held_item_cursor.h"
#include "interface/inventory_panel.h"
#include "interface/response_menu.h"
#include "interface/travel_panel.h"
#include "media/music.h"
#include "platform/display_surfaces.h"
#include "platform/process.h"
#include "platform/virtual_keys.h"
#include "platform/windows_api.h"
#include "testkit/panel_probe.h"
#include "testkit/recording_panels.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"
#include "windows/dd_video.h"
#include "windows/mouse_man.h"
#include "windows/msg_box.h"
#include "windows/resource32.h"

namespace {

using namespace plat;

// Bit 29 of a keyboard message's lParam is the context code that marks Alt as held, which makes
// WM_SYSKEYUP with VK_F4 the Alt+F4 combination.
constexpr LPARAM kAltHeld = 1 << 29;

// Packs a mouse position as mouse messages do, with y in the high 16 bits and x in the low: XY(10,
// 10) is 0x000A000A.
LPARAM XY(int x, int y) {
    return static_cast<LPARAM>((static_cast<uint32_t>(y) << 16) | static_cast<uint32_t>(x));
}

// The game screen's calls, in order, with the software pointer at the time of each.
class RecordingScreen : public testkit::RecordingGameScreen {
public:
    // Each recorded call also stores the pointer number at that moment, which lets the end-of-game
    // test check which pointer showed during each step.
    void EnterMenuMode() override { Note("EnterMenuMode"); }
    void ShowTitlePicture(int n) override { Note("ShowTitlePicture " + std::to_string(n)); }
    void EndMouseLook(int reenable) override { Note("EndMouseLook " + std::to_string(reenable)); }
    void OnRefresh(int all) override { Note("OnRefresh " + std::to_string(all)); }
    std::vector<std::string> calls;
    std::vector<int> pointers;

private:
    void Note(const std::string& what) {
        calls.push_back(what);
        pointers.push_back(pgWinMan->GetMouseMan()->CursorNumber());
    }
};

// A room or scene that counts its steps and ends the loop after 'stepsToQuit' of them.
class CountingRoom : public Room {
public:
    void Step() override {
        // Setting gQuitGame on the stepsToQuit-th step is what ends MainLoop, so steps counts the
        // loop's passes through the room.
        if (++steps >= stepsToQuit) gQuitGame = 1;
    }
    int steps = 0;
    int stepsToQuit = 1;
};

class CountingScene : public CharacterScene {
public:
    // Stores the interpreter's runRequest at the moment of the step (-1 without an interpreter)
    // and ends the loop after this one step.
    void Step() override {
        ++steps;
        runRequestSeen = pgScriptVM != nullptr ? pgScriptVM->runRequest : -1;
        gQuitGame = 1;
    }
    int steps = 0;
    int runRequestSeen = -1;
};

class MainLoopTest : public WindowFixture {
protected:
    // The window class uses MainWndProc, so posted messages reach the procedure under test. The
    // recording window a_ takes the focus so that dispatched input shows up in Take().
    MainLoopTest() {
        WNDCLASS wc;
        wc.lpfnWndProc = MainWndProc;
        wc.lpszClassName = "WardhallMainTest";
        RegisterClass(&wc);
        window_ = CreateWindow("WardhallMainTest", "Wardhall", WS_POPUP | WS_VISIBLE, 0, 0, 640,
                               480, nullptr, nullptr, nullptr, nullptr);
        a_ = Make("a", 0, 0, 100, 100, nullptr, kStyleTabStop);
        a_->Show();
        a_->SetFocus();
        // The application starts active, so input is dispatched unless a test deactivates it
        // first.
        gWindowActive.store(1);
        gQuitGame = 0;
        gKeepResumeSave = 0;
        gnDebugLevel = 0;
        gLogMaximize = 0;
        gLogResumeSuspend = 0;
        gGameState.NewPlayer("Ann", 0);
        gGameState.ResetGame();
        gGameState.gameActive = 0;
        // The resume save, SAVEGAME.000, is written into this directory on deactivation.
        std::filesystem::create_directories(drive_.Host("games"));
        // Drain and Take discard the messages and calls that set-up produced, so each test sees
        // only its own.
        Drain();
        Take();
    }
    ~MainLoopTest() override {
        gWindowActive.store(0);
        gQuitGame = 0;
        gKeepResumeSave = 0;
        gnDebugLevel = 0;
        gGameState.gameActive = 0;
        gGameState.SetByte(kSceneActiveOffset, 0);
        HeldItemCursor::Drop();
        // The deactivation and reactivation tests change the process priority, so it is put back
        // for the tests that follow.
        SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
    }

    void Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        ASSERT_TRUE(PostMessage(window_, message, wParam, lParam));
    }
    // Takes every waiting message, dispatching it as the main loop would.
    void Drain() { PumpPendingMessages(-1); }
    // Messages still queued, taken.
    std::vector<UINT> Left() {
        // Paint messages are left out of the list, so it compares only the messages a test posted.
        std::vector<UINT> left;
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            if (msg.message != WM_PAINT) left.push_back(msg.message);
        return left;
    }
    // The headless backend's virtual clock, which the waits read. SetStepPerRead makes each read
    // advance it, so a timed wait ends without real time passing.
    VirtualClock& Clock() { return static_cast<HeadlessBackend&>(scoped_.Get()).Time(); }
    bool ResumeSaveExists() const { return drive_.Exists("games/SAVEGAME.000"); }

    testkit::TempDrive drive_;
    HWND window_ = nullptr;
    RecordingWindow* a_ = nullptr;
};

std::vector<Call> Calls(std::initializer_list<Call> calls) {
    return calls;
}

// ---- the window procedure ----------------------------------------------------------------------

TEST_F(MainLoopTest, ActiveInputReachesTheWindowManager) {
    // While active, every input message goes to the focused window in the order posted.
    Post(WM_KEYDOWN, 'A');
    Post(WM_LBUTTONDOWN, MK_LBUTTON, XY(10, 10));
    Post(WM_LBUTTONUP, 0, XY(10, 10));
    Post(WM_MOUSEMOVE, 0, XY(20, 30));
    Drain();
    EXPECT_EQ(Take(), Calls({{"a", "OnKeyDown 65"},
                             {"a", "OnLBDown 10,10"},
                             {"a", "OnLBUp 10,10"},
                             {"a", "OnMouseMove 20,30"}}));
}

TEST_F(MainLoopTest, InactiveApplicationConsumesInputButTheSystemMenuKeyPasses) {
    // While inactive, keys, buttons, moves, timers and even Alt+F4 are removed without reaching
    // any window, and the user-exit flag stays clear.
    gWindowActive.store(0);
    Post(WM_KEYDOWN, 'A');
    Post(WM_SYSKEYUP, VK_F4, kAltHeld);  // would set the user-exit flag if it got through
    Post(WM_LBUTTONDOWN, MK_LBUTTON, XY(10, 10));
    Post(WM_MOUSEMOVE, 0, XY(20, 30));
    Post(WM_TIMER, 7, 0);
    Drain();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(winMan_->UserExitKey(), 0);
    EXPECT_TRUE(Left().empty());  // consumed, not left waiting
    // The system-menu key is taken by the procedure itself (no menu opens), active or not.
    EXPECT_EQ(MainWndProc(window_, WM_SYSCOMMAND, SC_KEYMENU, 0), 0);
    EXPECT_EQ(gWindowActive.load(), 0);
}

TEST_F(MainLoopTest, MiddleButtonsAreNeverDispatched) {
    // Down, up and double-click of the middle button all go unanswered by any window.
    Post(WM_MBUTTONDOWN, MK_MBUTTON, XY(10, 10));
    Post(WM_MBUTTONUP, 0, XY(10, 10));
    Post(WM_MBUTTONDBLCLK, 0, XY(10, 10));
    Drain();
    EXPECT_TRUE(Take().empty());
}

// None of these messages changes the active state. The query-suspend and any unknown power event
// answer 1, WM_ERASEBKGND and WM_SETCURSOR answer 1, and the rest answer 0.
TEST_F(MainLoopTest, ResultsOfTheSimpleMessages) {
    struct Case {
        UINT message;
        WPARAM wParam;
        LRESULT result;
    } cases[] = {
        {WM_CREATE, 0, 0},          {WM_ERASEBKGND, 0, 1},
        {WM_SETCURSOR, 0, 1},       {WM_PALETTECHANGED, 0, 0},
        {WM_PAINT, 0, 0},           {WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 1},
        {WM_POWERBROADCAST, 6, 1},  {WM_POWERBROADCAST, 7, 1},
        {WM_POWERBROADCAST, 99, 1}, {WM_SYSCOMMAND, SC_MAXIMIZE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(MainWndProc(window_, c.message, c.wParam, 0), c.result);
    }
    EXPECT_EQ(gWindowActive.load(), 1);
}

TEST_F(MainLoopTest, DestroyAsksTheLoopToEnd) {
    // WM_DESTROY posts a quit request with code 0, which PumpOneMessage returns; a later quit
    // request returns its own code, 5.
    EXPECT_EQ(MainWndProc(window_, WM_DESTROY, 0, 0), 0);
    EXPECT_EQ(PumpOneMessage(), 0);  // the quit request's code
    PostQuitMessage(5);
    EXPECT_EQ(PumpOneMessage(), 5);
}

// How the focus goes away; each deactivates only an active application.
struct Deactivation {
    const char* name;
    UINT message;
    WPARAM wParam;
    LRESULT result;
};

class DeactivationTest : public MainLoopTest, public testing::WithParamInterface<Deactivation> {};

TEST_P(DeactivationTest, LetsGoAndSavesOnlyARunningGame) {
    const Deactivation& d = GetParam();
    // Starting from high priority shows that every kind of deactivation drops it to normal.
    SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
    EXPECT_EQ(MainWndProc(window_, d.message, d.wParam, 0), d.result);
    EXPECT_EQ(gWindowActive.load(), 0);
    EXPECT_EQ(gAppActive.load(), 0);
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), NORMAL_PRIORITY_CLASS);
    EXPECT_EQ(Take(), Calls({{"a", "OnLoseAppFocus"}}));
    EXPECT_FALSE(ResumeSaveExists());  // no game ran

    // The application is made active again, because a deactivation acts only on an active one;
    // with a game running, this time the resume save is written.
    gWindowActive.store(1);
    gGameState.gameActive = 1;
    MainWndProc(window_, d.message, d.wParam, 0);
    EXPECT_TRUE(ResumeSaveExists());
}

TEST_P(DeactivationTest, NothingHappensWithoutAWindowManager) {
    const Deactivation& d = GetParam();
    gGameState.gameActive = 1;
    {
        // With pgWinMan null, the procedure still returns the same result, but it neither saves
        // nor notifies any window.
        testkit::ScopedInstall<WinMan> noWinMan(pgWinMan, nullptr);
        EXPECT_EQ(MainWndProc(window_, d.message, d.wParam, 0), d.result);
    }
    EXPECT_FALSE(ResumeSaveExists());
    EXPECT_TRUE(Take().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DeactivationTest,
    testing::Values(Deactivation{"ActivateApp", WM_ACTIVATEAPP, 0, 0},
                    Deactivation{"TaskList", WM_SYSCOMMAND, SC_TASKLIST, 0},
                    Deactivation{"ScreenSaver", WM_SYSCOMMAND, SC_SCREENSAVE, 0},
                    Deactivation{"Suspend", WM_POWERBROADCAST, PBT_APMSUSPEND, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainLoopTest, ASuspendWhileInactiveChangesNothing) {
    // A suspend while already inactive still answers 1 but writes no resume save and notifies no
    // window.
    gWindowActive.store(0);
    gGameState.gameActive = 1;
    EXPECT_EQ(MainWndProc(window_, WM_POWERBROADCAST, PBT_APMSUSPEND, 0), 1);
    EXPECT_FALSE(ResumeSaveExists());
    EXPECT_TRUE(Take().empty());
}

TEST_F(MainLoopTest, ASystemCommandWithLowBitsSetIsNotTheTaskList) {
    // The wParam carries low bits beyond SC_TASKLIST, and the application stays active.
    MainWndProc(window_, WM_SYSCOMMAND, SC_TASKLIST | 2, 0);
    EXPECT_EQ(gWindowActive.load(), 1);
    EXPECT_TRUE(Take().empty());
}

TEST_F(MainLoopTest, ReactivationRaisesPriorityAndGivesTheFocusBack) {
    // Deactivates first, so the WM_ACTIVATEAPP with wParam 1 below is a real reactivation.
    MainWndProc(window_, WM_ACTIVATEAPP, 0, 0);
    Take();
    EXPECT_EQ(MainWndProc(window_, WM_ACTIVATEAPP, 1, 0), 0);
    EXPECT_EQ(gWindowActive.load(), 1);
    // Reactivation sets the maximize log flag, restores high priority, and gives the focused
    // window OnAcquireAppFocus before anything else.
    EXPECT_EQ(gLogMaximize, 1);
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), HIGH_PRIORITY_CLASS);
    const std::vector<Call> calls = Take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), (Call{"a", "OnAcquireAppFocus"}));
    EXPECT_EQ(gAppActive.load(), 1);  // the window manager repainted
}

TEST_F(MainLoopTest, ReactivationPointsTheScreenCanvasAtTheRestoredPrimarySurface) {
    // restoreMovesMemory gives restored surfaces new memory. After the surfaces are lost and the
    // application is reactivated, frontMemory has moved, the screen canvas points at the new
    // memory, and swapKnown is cleared.
    DisplayDriverConfig driver;
    driver.restoreMovesMemory = true;
    ScopedDisplayDrivers drivers({driver});
    DDVideo video;
    ASSERT_EQ(video.Init(window_, nullptr, 0, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE, 3), DD_OK);
    ASSERT_EQ(video.SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
    ASSERT_EQ(video.CreatePrimarySurface(nullptr, 0x11), DD_OK);
    Canvas16 canvas(video.primarySurface);
    testkit::ScopedInstall<DDVideo> installVideo(pgDDVideo, &video);
    testkit::ScopedInstall<Canvas> installCanvas(pgScreenCanvas, &canvas);
    uint8_t* const before = canvas.PixelBytes().data();
    ASSERT_EQ(before, video.frontMemory);
    video.swapKnown = 1;

    AsDisplayDevice(video.directDraw)->LoseSurfaces();
    MainWndProc(window_, WM_ACTIVATEAPP, 1, 0);
    EXPECT_NE(video.frontMemory, before);
    EXPECT_EQ(canvas.PixelBytes().data(), video.frontMemory);
    EXPECT_EQ(video.swapKnown, 0);
}

TEST_F(MainLoopTest, AFailedRestoreLeavesTheCanvasAndStillGivesTheFocusBack) {
    // With no surfaces the restore fails. The canvas and swapKnown are left as they were, and the
    // focused window still gets OnAcquireAppFocus.
    DDVideo video;  // no surfaces: restoring fails
    testkit::ScopedInstall<DDVideo> installVideo(pgDDVideo, &video);
    testkit::ScopedInstall<Canvas> installCanvas(pgScreenCanvas, Screen());
    uint8_t* const before = Screen()->PixelBytes().data();
    video.swapKnown = 1;
    MainWndProc(window_, WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(Screen()->PixelBytes().data(), before);
    EXPECT_EQ(video.swapKnown, 1);
    EXPECT_EQ(Take().front(), (Call{"a", "OnAcquireAppFocus"}));
}

// ---- power log ---------------------------------------------------------------------------------

void SendPowerAndMoves(HWND window) {
    // Sends query-suspend, suspend, the two resume events and an unknown 0x12, then a
    // reactivation. The two moves after it each log one pending flag: the first ResumeSuspend, the
    // second Maximize.
    for (WPARAM event : {0, 4, 6, 7, 0x12}) {
        gWindowActive.store(0);  // the suspend does not deactivate
        MainWndProc(window, WM_POWERBROADCAST, event, 0);
    }
    MainWndProc(window, WM_ACTIVATEAPP, 1, 0);
    MainWndProc(window, WM_MOUSEMOVE, 0, 0);
    MainWndProc(window, WM_MOUSEMOVE, 0, 0);
}

TEST_F(MainLoopTest, PowerLogLinesAtDebugLevelFour) {
    // At level 4 each power event is logged with its wParam in hex and its name, and each logged
    // flag is cleared.
    gnDebugLevel = 4;
    SendPowerAndMoves(window_);
    EXPECT_EQ(drive_.Get("power.log"),
              "WM_POWERBROADCAST:  0x0 -- PBT_APMQUERYSUSPEND\n"
              "WM_POWERBROADCAST:  0x4 -- PBT_APMSUSPEND\n"
              "WM_POWERBROADCAST:  0x6 -- PBT_APMRESUMECRITICAL\n"
              "WM_POWERBROADCAST:  0x7 -- PBT_APMRESUMESUSPEND\n"
              "WM_POWERBROADCAST:  0x12 -- unknown\n"
              "WM_MOUSEMOVE -- ResumeSuspend\n"
              "WM_MOUSEMOVE -- Maximize\n");
    EXPECT_EQ(gLogResumeSuspend, 0);
    EXPECT_EQ(gLogMaximize, 0);
}

TEST_F(MainLoopTest, NoPowerLogBelowDebugLevelFour) {
    gnDebugLevel = 3;
    SendPowerAndMoves(window_);
    EXPECT_FALSE(drive_.Exists("power.log"));
    EXPECT_EQ(gLogMaximize, 1);  // set on reactivation, cleared only when logged
}

// ---- filters and pumps -------------------------------------------------------------------------

TEST_F(MainLoopTest, FilterTables) {
    // Both input filters remove keys, characters and left and right button messages, and pass
    // everything else to dispatch. The skip filter differs in three places: an Esc or space
    // release reports kFilterSkip, another key's release is removed, and a right-button release is
    // dispatched. A null message gives kFilterNoMessage from all three.
    struct Case {
        UINT message;
        WPARAM wParam;
        int input, skip;
    } cases[] = {
        {WM_KEYDOWN, 27, kFilterRemove, kFilterRemove},
        {WM_KEYUP, 'A', kFilterRemove, kFilterRemove},
        {WM_KEYUP, 27, kFilterRemove, kFilterSkip},
        {WM_KEYUP, 32, kFilterRemove, kFilterSkip},
        {WM_CHAR, 32, kFilterRemove, kFilterRemove},
        {WM_DEADCHAR, 0, kFilterDispatch, kFilterDispatch},
        {WM_SYSKEYDOWN, 27, kFilterDispatch, kFilterDispatch},
        {WM_MOUSEMOVE, 0, kFilterRemove, kFilterRemove},
        {WM_LBUTTONDOWN, 0, kFilterRemove, kFilterRemove},
        {WM_LBUTTONUP, 0, kFilterRemove, kFilterRemove},
        {WM_LBUTTONDBLCLK, 0, kFilterRemove, kFilterRemove},
        {WM_RBUTTONDOWN, 0, kFilterRemove, kFilterRemove},
        {WM_RBUTTONUP, 0, kFilterRemove, kFilterDispatch},
        {WM_RBUTTONDBLCLK, 0, kFilterRemove, kFilterRemove},
        {WM_MBUTTONDOWN, 0, kFilterDispatch, kFilterDispatch},
        {WM_TIMER, 0, kFilterDispatch, kFilterDispatch},
        {WM_USER, 0, kFilterDispatch, kFilterDispatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        MSG msg;
        msg.message = c.message;
        msg.wParam = c.wParam;
        EXPECT_EQ(FilterInputMessage(&msg), c.input);
        EXPECT_EQ(FilterInputMessageTrackMouse(&msg), c.input);
        EXPECT_EQ(FilterSkipKeys(&msg), c.skip);
    }
    EXPECT_EQ(FilterInputMessage(nullptr), kFilterNoMessage);
    EXPECT_EQ(FilterInputMessageTrackMouse(nullptr), kFilterNoMessage);
    EXPECT_EQ(FilterSkipKeys(nullptr), kFilterNoMessage);
}

TEST_F(MainLoopTest, TheTrackingFiltersMoveTheSoftwarePointer) {
    // The tracking filter moves the software pointer to a move's position, and FilterSkipKeys does
    // the same.
    MSG msg;
    msg.message = WM_MOUSEMOVE;
    msg.lParam = XY(33, 44);
    FilterInputMessageTrackMouse(&msg);
    EXPECT_EQ(winMan_->GetMouseMan()->Position().x, 33);
    EXPECT_EQ(winMan_->GetMouseMan()->Position().y, 44);
    msg.lParam = XY(55, 66);
    FilterSkipKeys(&msg);
    EXPECT_EQ(winMan_->GetMouseMan()->Position().x, 55);
    FilterInputMessage(&msg);
    EXPECT_EQ(winMan_->GetMouseMan()->Position().x, 55);
}

TEST_F(MainLoopTest, PumpPendingMessagesTakesNPlusOne) {
    // PumpPendingMessages(n) takes n + 1 messages: of six posted, n = 0 leaves five and n = 3
    // leaves two. Left() empties the queue between rounds.
    for (int n : {0, 1, 3}) {
        SCOPED_TRACE(n);
        for (int i = 0; i < 6; ++i)
            Post(WM_USER + i);
        EXPECT_EQ(PumpPendingMessages(n), 0);
        EXPECT_EQ(Left().size(), static_cast<size_t>(6 - (n + 1)));
    }
    Post(WM_USER);
    PostQuitMessage(9);
    // With -1 it takes everything, the quit request included, and returns 0 rather than the quit's
    // code 9.
    EXPECT_EQ(PumpPendingMessages(-1), 0);  // the quit request is not passed on
    EXPECT_TRUE(Left().empty());
}

TEST_F(MainLoopTest, FilteredPumpsDropInputAndReportAQuit) {
    // FilteredPump removes the key, the left press, the move and the right release without
    // dispatching them or moving the pointer.
    Post(WM_KEYDOWN, 'A');
    Post(WM_LBUTTONDOWN, 0, XY(10, 10));
    Post(WM_MOUSEMOVE, 0, XY(70, 80));
    Post(WM_RBUTTONUP, 0, XY(10, 10));
    EXPECT_EQ(FilteredPump(), 0);
    EXPECT_TRUE(Take().empty());
    EXPECT_NE(winMan_->GetMouseMan()->Position().x, 70);
    Post(WM_MOUSEMOVE, 0, XY(70, 80));
    Post(WM_MBUTTONDOWN, 0, XY(10, 10));  // passes the filter, but the procedure drops it
    // The tracking variant moves the pointer to x 70. The middle press passes the filter and is
    // then dropped by the procedure, so nothing is recorded either way.
    EXPECT_EQ(FilteredPumpTrackMouse(), 0);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(winMan_->GetMouseMan()->Position().x, 70);
    PostQuitMessage(4);
    EXPECT_EQ(FilteredPump(), 4);
}

TEST_F(MainLoopTest, PumpUntilSkipEndsOnTheReleaseOfEscOrSpace) {
    // For both Esc (27) and space (32), the press and the 'A' release are removed and WM_USER is
    // dispatched. The pump stops at the key's release and returns -1, leaving WM_USER + 1 queued.
    for (WPARAM key : {WPARAM{27}, WPARAM{32}}) {
        SCOPED_TRACE(key);
        Post(WM_KEYDOWN, key);
        Post(WM_KEYUP, 'A');
        Post(WM_USER);
        Post(WM_KEYUP, key);
        Post(WM_USER + 1);
        EXPECT_EQ(PumpUntilSkip(-1), -1);
        EXPECT_TRUE(Take().empty());  // the press was dropped, not dispatched
        EXPECT_EQ(Left(), std::vector<UINT>{WM_USER + 1});
    }
    // Without a release the Esc press is dropped, the right release is dispatched, and the emptied
    // queue gives 0.
    Post(WM_KEYDOWN, 27);
    Post(WM_RBUTTONUP, 0, XY(10, 10));
    EXPECT_EQ(PumpUntilSkip(-1), 0);
    EXPECT_EQ(Take(), Calls({{"a", "OnRBUp 10,10"}}));
}

TEST_F(MainLoopTest, PumpUntilSkipWithACountTakesAtLeastOne) {
    // With a count of n the pump takes max(n, 1) messages: of four posted, n = 0 and n = 1 both
    // leave three, and n = 2 leaves two.
    for (int n : {0, 1, 2}) {
        SCOPED_TRACE(n);
        for (int i = 0; i < 4; ++i)
            Post(WM_USER + i);
        EXPECT_EQ(PumpUntilSkip(n), 0);
        EXPECT_EQ(Left().size(), static_cast<size_t>(4 - std::max(n, 1)));
    }
    PostQuitMessage(2);
    Post(WM_KEYUP, 27);
    EXPECT_EQ(PumpUntilSkip(-1), -1);  // the quit request comes after the input
    // The second call takes the quit request and returns 0, not its code 2.
    EXPECT_EQ(PumpUntilSkip(-1), 0);
}

TEST_F(MainLoopTest, PumpMessagesKeepClicksLeavesLeftButtonMessagesQueued) {
    // Left-button messages stay queued in their order while the key and the right press are
    // dispatched. With a count of 2, two of five messages are taken, leaving three.
    Post(WM_LBUTTONDOWN, MK_LBUTTON, XY(10, 10));
    Post(WM_KEYDOWN, 'A');
    Post(WM_LBUTTONUP, 0, XY(10, 10));
    Post(WM_LBUTTONDBLCLK, 0, XY(10, 10));
    Post(WM_RBUTTONDOWN, MK_RBUTTON, XY(20, 20));
    EXPECT_EQ(PumpMessagesKeepClicks(-1), 0);
    EXPECT_EQ(Take(), Calls({{"a", "OnKeyDown 65"}, {"a", "OnRBDown 20,20"}}));
    EXPECT_EQ(Left(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}));

    for (int i = 0; i < 5; ++i)
        Post(WM_USER + i);
    EXPECT_EQ(PumpMessagesKeepClicks(2), 0);
    EXPECT_EQ(Left().size(), 3u);
}

TEST_F(MainLoopTest, FlushesRemoveTheirRangeAndKeepAQuitRequest) {
    // The keyboard flush removes the key and system key, and the mouse flush removes the left
    // press and middle release. WM_USER stays queued, and the quit request survives both flushes
    // and is returned with its code 6.
    Post(WM_KEYDOWN, 'A');
    Post(WM_SYSKEYDOWN, 'B', kAltHeld);
    Post(WM_LBUTTONDOWN, 0, XY(1, 1));
    Post(WM_MBUTTONUP, 0, XY(1, 1));
    Post(WM_USER);
    PostQuitMessage(6);
    FlushKeyboardMessages(window_);
    FlushMouseMessages(window_);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    EXPECT_EQ(PumpOneMessage(), 6);
}

TEST_F(MainLoopTest, PumpMessagesYieldsOnAnEmptyQueue) {
    // On an empty queue PumpMessages returns 0 after yielding, which advances the virtual clock;
    // with a message waiting it returns nonzero.
    const uint32_t before = Clock().Peek();
    EXPECT_EQ(PumpMessages(), 0);
    EXPECT_GT(Clock().Peek(), before);
    Post(WM_USER);
    EXPECT_NE(PumpMessages(), 0);
}

// ---- waits -------------------------------------------------------------------------------------

TEST_F(MainLoopTest, WaitWithMessagesListThreeEndsOnALeftRelease) {
    // Each clock read advances 1 ms. kWaitUntilRelease drops the key and the left press,
    // dispatches the left release and stops there, well inside the 1000 ms, leaving WM_USER
    // queued.
    Clock().SetStepPerRead(1);
    Post(WM_KEYDOWN, 'A');
    Post(WM_LBUTTONDOWN, MK_LBUTTON, XY(10, 10));
    Post(WM_LBUTTONUP, 0, XY(10, 10));
    Post(WM_USER);
    const uint32_t start = Clock().Peek();
    const uint32_t end = WaitWithMessages(1000, kWaitUntilRelease);
    EXPECT_LT(end - start, 100u);
    EXPECT_EQ(Take(), Calls({{"a", "OnLBUp 10,10"}}));
    EXPECT_EQ(Left(), std::vector<UINT>{WM_USER});
}

TEST_F(MainLoopTest, WaitWithMessagesListsDropTheirInput) {
    // The other lists run their full 200 ms, dispatch only what they pass, and remove everything
    // else, the quit request included. kWaitDropInput passes nothing, kWaitPassMoves passes moves,
    // and kWaitPassReleases passes moves and both button releases.
    Clock().SetStepPerRead(1);
    struct Case {
        int list;
        std::vector<Call> calls;
    } cases[] = {
        {kWaitDropInput, {}},
        {kWaitPassMoves, {{"a", "OnMouseMove 5,6"}}},
        {kWaitPassReleases,
         {{"a", "OnMouseMove 5,6"}, {"a", "OnLBUp 10,10"}, {"a", "OnRBUp 10,10"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        Post(WM_KEYDOWN, 'A');
        Post(WM_MOUSEMOVE, 0, XY(5, 6));
        Post(WM_LBUTTONDOWN, MK_LBUTTON, XY(10, 10));
        Post(WM_LBUTTONUP, 0, XY(10, 10));
        Post(WM_RBUTTONUP, 0, XY(10, 10));
        PostQuitMessage(1);  // swallowed
        const uint32_t start = Clock().Peek();
        const uint32_t end = WaitWithMessages(200, c.list);
        EXPECT_GE(end - start, 200u);  // only list 3 ends early
        EXPECT_EQ(Take(), c.calls);
        EXPECT_TRUE(Left().empty());
    }
}

TEST_F(MainLoopTest, WaitsSurviveTheWrapOfTheTickCount) {
    // The clock starts 16 ms before the 32-bit tick count wraps. A 50 ms wait must still end
    // between 50 and 60 ms later, past the wrap, and WaitPumping likewise finishes with the clock
    // just past zero.
    Clock().Set(0xFFFFFFF0u);
    Clock().SetStepPerRead(1);
    const uint32_t end = WaitWithMessages(50, kWaitDropInput);
    EXPECT_GE(static_cast<uint32_t>(end - 0xFFFFFFF0u), 50u);
    EXPECT_LT(static_cast<uint32_t>(end - 0xFFFFFFF0u), 60u);
    Clock().Set(0xFFFFFFF0u);
    EXPECT_EQ(WaitPumping(50), 0);
    EXPECT_LT(Clock().Peek(), 0x100u);
}

TEST_F(MainLoopTest, WaitPumpingDropsInputTracksThePointerAndReportsAQuit) {
    // WaitPumping removes the key, moves the pointer to x 90 without dispatching the move, takes
    // WM_USER as well, and returns a quit request's code, here 8.
    Clock().SetStepPerRead(1);
    Post(WM_KEYDOWN, 'A');
    Post(WM_MOUSEMOVE, 0, XY(90, 91));
    Post(WM_USER);
    EXPECT_EQ(WaitPumping(30), 0);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(winMan_->GetMouseMan()->Position().x, 90);
    EXPECT_TRUE(Left().empty());
    PostQuitMessage(8);
    EXPECT_EQ(WaitPumping(30), 8);
}

// ---- music -------------------------------------------------------------------------------------

TEST_F(MainLoopTest, MusicFlagsOfAGoneSongAreAnswered) {
    // With both music flags set and no song playing, one pump answers and clears both.
    gMusicBranchPending = 1;
    gMusicSegmentEnded = 1;
    PumpPendingMessages(-1);
    EXPECT_EQ(gMusicBranchPending.load(), 0);
    EXPECT_EQ(gMusicSegmentEnded.load(), 0);
}

// Every pump and wait answers the flags too, with messages waiting or none: a dialog's, a menu's
// or a wait's loop moves the theme on as the main loop does. (No song here: answering clears.)
TEST_F(MainLoopTest, EveryPumpAndWaitAnswersTheMusicFlags) {
    // Each pump is tried once with an empty queue and once with one message waiting. Drain and
    // Take clear whatever it left before the next try.
    Clock().SetStepPerRead(1);
    const struct {
        const char* name;
        void (*pump)();
    } pumps[] = {
        {"PumpOneMessage", [] { (void)PumpOneMessage(); }},
        {"PumpMessages", [] { (void)PumpMessages(); }},
        {"FilteredPump", [] { (void)FilteredPump(); }},
        {"FilteredPumpTrackMouse", [] { (void)FilteredPumpTrackMouse(); }},
        {"WaitPumping", [] { (void)WaitPumping(20); }},
        {"WaitWithMessages", [] { (void)WaitWithMessages(20, kWaitPassMoves); }},
        {"PumpUntilSkip", [] { (void)PumpUntilSkip(-1); }},
        {"PumpMessagesKeepClicks", [] { (void)PumpMessagesKeepClicks(-1); }},
    };
    for (const auto& c : pumps) {
        for (const bool waiting : {false, true}) {
            if (waiting) Post(WM_USER);
            gMusicBranchPending = 1;
            gMusicSegmentEnded = 1;
            c.pump();
            EXPECT_EQ(gMusicBranchPending.load(), 0) << c.name << (waiting ? ", a message" : "");
            EXPECT_EQ(gMusicSegmentEnded.load(), 0) << c.name << (waiting ? ", a message" : "");
            Drain();
            Take();
        }
    }
}

// ---- the main loop -----------------------------------------------------------------------------

TEST_F(MainLoopTest, AltF4EndsTheLoopKeepingTheResumeSave) {
    RecordingScreen screen;
    // The travel panel is put in modal travel to show that Alt+F4 ends it. The game is not active,
    // so the loop only pumps: Alt+F4 sets the quit, keeps the resume save and marks the window
    // manager as quitting.
    testkit::ScopedInstall<GameScreen> install(pgGameScreen, &screen);
    PanelProbe::SetModalTravel(*screen.GetTravelPanel(), true);
    CountingRoom room;
    testkit::ScopedInstall<Room> installRoom(pgRoom, &room);
    Post(WM_SYSKEYUP, VK_F4, kAltHeld);
    MainLoop();
    EXPECT_EQ(gQuitGame, 1);
    EXPECT_EQ(gKeepResumeSave, 1);
    EXPECT_EQ(winMan_->IsQuitting(), 1);
    EXPECT_FALSE(screen.GetTravelPanel()->InModalTravel());
    EXPECT_EQ(room.steps, 0);  // no game ran: only pumping
}

TEST_F(MainLoopTest, ARunningGameStepsTheRoom) {
    // With a game active and no scene active, the loop steps the room; its third step ends the
    // loop. The scene is never stepped, and the resume save is not kept.
    gGameState.gameActive = 1;
    CountingRoom room;
    room.stepsToQuit = 3;
    CountingScene scene;
    testkit::ScopedInstall<Room> installRoom(pgRoom, &room);
    testkit::ScopedInstall<CharacterScene> installScene(pgCharacterScene, &scene);
    MainLoop();
    EXPECT_EQ(room.steps, 3);
    EXPECT_EQ(scene.steps, 0);
    EXPECT_EQ(gKeepResumeSave, 0);
}

TEST_F(MainLoopTest, AResumedChoiceTakesThePassOfTheSceneStep) {
    gGameState.gameActive = 1;
    gGameState.SetByte(kSceneActiveOffset, 1);
    ScriptVM vm;
    testkit::ScopedInstall<ScriptVM> installVm(pgScriptVM, &vm);
    CountingRoom room;
    CountingScene scene;
    testkit::ScopedInstall<Room> installRoom(pgRoom, &room);
    testkit::ScopedInstall<CharacterScene> installScene(pgCharacterScene, &scene);
    // A pending choice makes the loop's first pass continue that choice instead of stepping.
    // runRequestSeen 0 shows the interpreter's run request was already cleared when the scene
    // stepped.
    vm.choiceMade = 1;
    MainLoop();
    // The first pass continued the choice; the second ran the interpreter, then stepped.
    EXPECT_EQ(scene.steps, 1);
    EXPECT_EQ(scene.runRequestSeen, 0);
    EXPECT_EQ(vm.choiceMade, 0);
    EXPECT_EQ(room.steps, 0);
}

// ---- the end of a game -------------------------------------------------------------------------

TEST_F(MainLoopTest, EndGamePutsEverythingAwayAndDropsInputForTwoSeconds) {
    RecordingScreen screen;
    // The screen, a shown reply, a held item, an active scene and byte variable 9 set to 7 give
    // EndGame everything to put away. The input posted afterwards checks that it is dropped during
    // the two-second wait while the pointer still follows the move.
    testkit::ScopedInstall<GameScreen> install(pgGameScreen, &screen);
    // The screen took the focus; the recording window has it again, so that a key that got
    // through would reach it.
    a_->SetFocus();
    Take();
    ScriptVM vm;
    testkit::ScopedInstall<ScriptVM> installVm(pgScriptVM, &vm);
    vm.runRequest = 1;
    screen.GetResponseMenu()->AddResponse("yes", 0);
    screen.GetResponseMenu()->PlaceAndShow();
    HeldItemCursor::held = 1;
    HeldItemCursor::heldItem = 12;
    gGameState.gameActive = 1;
    gGameState.SetByte(kSceneActiveOffset, 1);
    gGameState.SetByteVar(9, 7);
    // Each clock read advances 1 ms, so EndGame's two-second wait ends by reading the clock rather
    // than by real time.
    Clock().SetStepPerRead(1);
    Post(WM_KEYDOWN, 'A');
    Post(WM_LBUTTONDOWN, MK_LBUTTON, XY(10, 10));
    Post(WM_MOUSEMOVE, 0, XY(61, 62));

    const uint32_t start = Clock().Peek();
    EndGame();
    EXPECT_GE(Clock().Peek() - start, 2000u);
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"EndMouseLook 0", "ShowTitlePicture 0",
                                                      "EnterMenuMode", "OnRefresh 1"}));
    // The fixture has no pointer pictures, so the wait pointer (6) and the arrow (5) fall back to
    // the system's wait (1) and arrow (0).
    EXPECT_EQ(screen.pointers, (std::vector<int>{1, 1, 1, 1}));  // the wait pointer meanwhile
    EXPECT_EQ(winMan_->GetMouseMan()->CursorNumber(), 0);
    EXPECT_EQ(vm.stopFlag, 1);
    EXPECT_EQ(vm.runRequest, 0);
    EXPECT_EQ(screen.GetResponseMenu()->ReplyCount(), 0);
    EXPECT_FALSE(screen.GetResponseMenu()->Visible());
    EXPECT_EQ(HeldItemCursor::held, 0);
    EXPECT_EQ(HeldItemCursor::heldItem, -1);
    EXPECT_TRUE(screen.GetInventoryPanel()->Hidden());
    EXPECT_FALSE(screen.GetTravelPanel()->Enabled());
    EXPECT_EQ(gGameState.gameActive, 0);
    EXPECT_EQ(gGameState.Byte(kSceneActiveOffset), 0);
    EXPECT_EQ(gGameState.GetByteVar(9), 0);               // a new game state
    EXPECT_TRUE(Take().empty());                          // input dropped
    EXPECT_EQ(winMan_->GetMouseMan()->Position().x, 61);  // while the pointer still moved
}

// ---- the quit ----------------------------------------------------------------------------------

using MainLoopDeathTest = MainLoopTest;

TEST_F(MainLoopDeathTest, QuitGameEndsTheProcessWithCodeZeroKeepingTheResumeSave) {
    // A second thread runs in this process: a plain fork could copy a lock it holds and hang.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The resume save put here must still hold "resume" after QuitGame has ended the process with
    // code 0.
    drive_.Put("games/SAVEGAME.000", "resume");
    EXPECT_EXIT(QuitGame(), testing::ExitedWithCode(0), "");
    EXPECT_EQ(drive_.Get("games/SAVEGAME.000"), "resume");
}

// ---- modal loops over the main loop's pump -----------------------------------------------------

class ModalLoopOverMainLoopTest : public MainLoopTest {
protected:
    void SetUp() override {
        // Loads the program's resources for the boxes. The window manager's modal loops are set to
        // pump through PumpOneMessage and FilteredPump and to idle in ModalIdle, as over the real
        // main loop.
        ASSERT_TRUE(InstallProgramResources());
        program_ = std::make_unique<Resource32>(GetModuleHandle(nullptr));
        installRes_ = std::make_unique<testkit::ScopedInstall<Resource32>>(pgRes, program_.get());
        WinMan::SetPumpFunctions(PumpOneMessage, FilteredPump);
        WinMan::SetIdleFunction(ModalIdle);
    }
    void TearDown() override {
        // Clears the pump and idle functions and the user exit, so later tests do not inherit
        // them.
        WinMan::SetPumpFunctions(nullptr, nullptr);
        WinMan::SetIdleFunction(nullptr);
        winMan_->CancelUserExit();
        installRes_.reset();
    }
    HeadlessBackend& Headless() { return static_cast<HeadlessBackend&>(scoped_.Get()); }
    // Injects an Enter key press timed at ms on the virtual clock, which keeps a box waiting until
    // that time.
    void PressEnterAt(uint32_t ms) {
        InputEvent key;
        key.kind = InputKind::KeyDown;
        key.key = VK_RETURN;
        key.timeMs = ms;
        Headless().Inject(key);
    }

    std::unique_ptr<Resource32> program_;
    std::unique_ptr<testkit::ScopedInstall<Resource32>> installRes_;
};

// Closing the window while a box waits ends the box, then the main loop; nothing is shut down
// under the box (the box, a local, was once deleted by the shutdown run from inside its loop).
TEST_F(ModalLoopOverMainLoopTest, ClosingDuringABoxEndsTheBoxThenTheMainLoop) {
    for (UINT message : {WM_CLOSE, WM_QUIT}) {
        // Each round starts with the quit and user-exit state cleared. The box ends with -1, the
        // quit and the resume save are both flagged, and the window manager survives until
        // MainLoop, which returns at once.
        gQuitGame = 0;
        gKeepResumeSave = 0;
        winMan_->CancelUserExit();
        // A quit request is never dispatched by the pumps: it reaches the procedure only when
        // called with it.
        if (message == WM_CLOSE) {
            Post(message);
        } else {
            EXPECT_EQ(MainWndProc(window_, message, 0, 0), 0);
        }
        {
            MsgBox box("Resume the game?", "Resume", 4);
            EXPECT_EQ(box.DoModal(), -1) << message;
        }
        EXPECT_EQ(gQuitGame, 1) << message;
        EXPECT_EQ(gKeepResumeSave, 1) << message;
        EXPECT_EQ(winMan_->UserExitKey(), 1) << message;
        ASSERT_NE(pgWinMan, nullptr);  // still there: the run ends later, from the main loop
        MainLoop();                    // returns at once
    }
}

// A box's modal loop takes its messages through the main loop's pump, which answers the music.
TEST_F(ModalLoopOverMainLoopTest, AWaitingBoxAnswersTheMusicFlags) {
    // Enter at 500 ms closes the box with 1, and its waiting pumped the music flags clear.
    gMusicBranchPending = 1;
    gMusicSegmentEnded = 1;
    PressEnterAt(Clock().Peek() + 500);
    MsgBox box("Text", "Caption", 2);
    EXPECT_EQ(box.DoModal(), 1);
    EXPECT_EQ(gMusicBranchPending.load(), 0);
    EXPECT_EQ(gMusicSegmentEnded.load(), 0);
}

TEST_F(ModalLoopOverMainLoopTest, AWaitingBoxIsPresentedWithoutSpinning) {
    // A real display mode and primary surface give the idle turns something to present. Enter at
    // 2000 ms keeps the box open for two seconds of virtual time.
    DisplayDriverConfig driver;
    ScopedDisplayDrivers drivers({driver});
    DDVideo video;
    ASSERT_EQ(video.Init(window_, nullptr, 0, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE, 3), DD_OK);
    ASSERT_EQ(video.SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
    ASSERT_EQ(video.CreatePrimarySurface(nullptr, 0x11), DD_OK);
    const int before = Headless().PresentCount();
    const uint32_t start = Clock().Peek();
    PressEnterAt(start + 2000);
    MsgBox box("Text", "Caption", 2);
    EXPECT_EQ(box.DoModal(), 1);
    const int presents = Headless().PresentCount() - before;
    // Shown while it waited, yet not on every one of the two hundred idle turns: only when
    // something was drawn. The two seconds passed in waits, not in a spin.
    EXPECT_GE(presents, 1);
    EXPECT_LT(presents, 40);
    EXPECT_GE(Clock().Peek() - start, 2000u);
}

}  // namespace
