// The MCI movie dialog: its timer ticks on the virtual clock with the key state set by the test
// (ends, pause and its notice, the caption clock and its resynchronisation, the intro's skip,
// focus loss and return), the rectangle table and the volume, the open failure, and whole runs
// through the modal loop.
#include "media/movie_dlg.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "caption_fixture.h"
#include "core/program_resources.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "media/mci_media.h"
#include "media/movie_host.h"
#include "platform/input_state.h"
#include "platform/mci.h"
#include "platform/resource_module.h"
#include "platform/virtual_keys.h"
#include "platform/windows_api.h"
#include "windows/resource32.h"
#include "windows/timer_table.h"
#include "windows/win_man.h"

namespace {

using captiontest::Record;

// Each query returns the field the test sets and each action bumps a counter, so tests can mimic
// world loading or an open notebook and count display preparations, title-picture clears and
// game-screen redraws.
class RecordingMovieHost : public MovieHost {
public:
    plat::HWND MainWindow() override { return mainWindow; }
    int WorldLoading() override { return loading; }
    void PrepareDisplay() override { ++prepared; }
    int NotebookOpen() override { return notebook; }
    void ClearTitlePictureRequest() override { ++titleCleared; }
    void RedrawGameScreen() override { ++redrawn; }

    plat::HWND mainWindow = nullptr;
    int loading = 0;
    int prepared = 0;
    int notebook = 0;
    int titleCleared = 0;
    int redrawn = 0;
};

// Runs the movie dialog on the headless backend. MCI state, key state and the two game-state bytes
// the dialog reads are set in SetUp and put back in TearDown, and dlg holds the dialog under test.
class MovieDlgTest : public testing::Test, public captiontest::CaptionFixture {
protected:
    void SetUp() override {
        plat::ResetMci();
        plat::detail::ResetKeyState();
        ASSERT_TRUE(InstallProgramResources());
        resources_ = std::make_unique<Resource32>(plat::GetModuleHandle(nullptr));
        installRes_.emplace(pgRes, resources_.get());
        // Movie volume 100 and master 50 with no mute give the 500 that the volume test starts
        // from.
        settings_.mciDisplay = 0;
        settings_.movieVolume = 100;
        settings_.masterVolume = 50;
        settings_.systemMute = 0;
        settings_.soundMute = 0;
        // Byte 16 of the key bindings is set to 'P', the key the pause test presses, and the scene
        // byte starts at 0, meaning no scene. Both live in the global game state, so the previous
        // values are saved for TearDown.
        savedPauseKey_ = gGameState.Byte(kKeyBindingsOffset + 16);
        savedScene_ = gGameState.Byte(kSceneActiveOffset);
        gGameState.SetByte(kKeyBindingsOffset + 16, 'P');
        gGameState.SetByte(kSceneActiveOffset, 0);
        // A 60-second MOVIE.VOB is the movie Start opens by default.
        Declare("MOVIE.VOB", 60000);
    }
    void TearDown() override {
        WinMan::SetPumpFunctions(nullptr, nullptr);
        Turn() = nullptr;
        dlg.reset();
        gGameState.SetByte(kKeyBindingsOffset + 16, savedPauseKey_);
        gGameState.SetByte(kSceneActiveOffset, savedScene_);
        plat::detail::ResetKeyState();
        plat::ResetMci();
        installRes_.reset();
    }
    plat::HeadlessBackend& Backend() { return static_cast<plat::HeadlessBackend&>(scoped_.Get()); }
    plat::VirtualClock& Clock() { return Backend().Time(); }
    // A movie file with a caption block, declared to the media commands.
    void Declare(const std::string& name, uint32_t lengthMs) {
        PutCaptions(name, 11, {Record(0, "caption")});
        plat::MciMediaInfo info;
        info.lengthMs = lengthMs;
        info.framesPerSecond = 25;
        // At 25 frames per second a frame lasts 40 ms, so frames is the length over 40: 60000 ms
        // gives 1500 frames. The seek cases below rely on this, with frame 500 falling at 20000
        // ms.
        info.frames = static_cast<int32_t>(lengthMs / 40);
        info.width = 640;
        info.height = 360;
        plat::RegisterMciMedia("C:\\" + name, info);
    }
    // Each call builds a new dialog, destroying the previous one, and starts it as kind 6 with the
    // given factor; tests expect 1 when the device opens and plays.
    int Start(const char* name = "C:\\MOVIE.VOB", float factor = 1.0f) {
        dlg = std::make_unique<MovieDlg>();
        return dlg->Start(6, name, 1, 0, factor, 0, 40);
    }
    // Moves the virtual clock first and then calls the timer handler directly, so each tick sees
    // exactly ms more elapsed; 80 ms is the default step.
    void Tick(uint32_t ms = 80) {
        Clock().Advance(ms);
        dlg->OnTimer(MovieDlg::kTimerId);
    }
    // Sets the asynchronous key state the dialog reads on its timer ticks; a key stays down until
    // it is released here or reset in TearDown.
    static void Key(int vk, bool down) { plat::detail::NoteAsyncKey(vk, down); }
    // The modal loops' pump: one turn per pass, and a loop still running after many turns is
    // ended.
    static std::function<void()>& Turn() {
        static std::function<void()> turn;
        return turn;
    }
    // Runs one turn per pump pass. After 20000 passes it asks the window manager for a user exit
    // and restarts its count, so a modal loop that never ends cannot hang the test.
    static int PumpOne() {
        static int turns = 0;
        if (Turn()) Turn()();
        if (++turns > 20000 && pgWinMan != nullptr) {
            turns = 0;
            pgWinMan->UserExit();
        }
        return 0;
    }
    // Installs PumpOne as the window manager's pump, so the modal loop inside RunMovieDlg runs the
    // given turn on every pass.
    void UsePump(std::function<void()> turn) {
        Turn() = std::move(turn);
        WinMan::SetPumpFunctions(PumpOne, nullptr);
    }

    std::unique_ptr<Resource32> resources_;
    std::optional<testkit::ScopedInstall<Resource32>> installRes_;
    RecordingMovieHost host_;
    ScopedMovieHost installHost_{host_};
    uint8_t savedPauseKey_ = 0;
    uint8_t savedScene_ = 0;
    std::unique_ptr<MovieDlg> dlg;
};

// Each case is ChooseMovieRect(width, full, display, area). A given area's inclusive corners
// become position and size: 10..329 by 20..259 gives 320 x 240. A one-column area with full set
// falls back to the whole 640 x 480 frame, and every 800-wide case uses x 40 and width 720.
TEST_F(MovieDlgTest, RectanglesByScreenFullFrameDisplayBitsAndArea) {
    const int32_t none[4] = {0, 0, 0, 0};
    const int32_t area[4] = {10, 20, 329, 259};
    const int32_t thin[4] = {10, 20, 10, 259};
    struct Case {
        int width, full;
        int32_t display;
        const int32_t* area;
        MovieRect rect;
    };
    const Case cases[] = {
        {640, 0, 0, area, {10, 20, 320, 240}},   {640, 1, 0x1, area, {10, 20, 320, 240}},
        {640, 1, 0x1, thin, {0, 0, 640, 480}},   {640, 0, 0x101, none, {0, 48, 640, 356}},
        {640, 0, 0x1, none, {50, 48, 540, 360}}, {640, 0, 0x100, none, {0, 60, 640, 345}},
        {800, 1, 0x1, area, {40, 60, 720, 480}}, {800, 0, 0x101, area, {40, 60, 720, 400}},
        {800, 0, 0, area, {40, 140, 720, 320}},
    };
    for (const Case& c : cases) {
        const MovieRect r = ChooseMovieRect(c.width, c.full, c.display, c.area);
        EXPECT_EQ(r, c.rect) << c.width << " " << c.full << " " << c.display;
    }
}

// A settings file can give any 32-bit area: the sizes wrap as 32-bit values do, never
// overflowing (the sanitizer build stops on an overflow).
TEST_F(MovieDlgTest, AreasAtTheEndsOfTheRangeWrap) {
    // In the third case the right edge minus the left, lowest minus highest, wraps to 1, and the
    // expected width is 2; the height there is 9 - 5 + 1 = 5. The first two cases fall back to the
    // 640 x 345 rectangle at 0, 60.
    const int32_t lowest = INT32_MIN, highest = INT32_MAX;
    struct Case {
        int32_t area[4];
        MovieRect rect;
    };
    const Case cases[] = {
        {{-1, 0, highest, 10}, {0, 60, 640, 345}},      // the width wraps to the lowest value
        {{lowest, 0, 0, 10}, {0, 60, 640, 345}},        // so does its magnitude
        {{highest, 5, lowest, 9}, {highest, 5, 2, 5}},  // a difference of 1 after wrapping
        {{lowest, lowest, highest, highest}, {lowest, lowest, 2, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseMovieRect(640, 0, 0, c.area), c.rect)
            << c.area[0] << " " << c.area[1] << " " << c.area[2] << " " << c.area[3];
}

// With no script VM installed, movie 100 and master 50 give 500, and either mute flag gives 0.
// Installing a VM whose next volume is 40 brings the result to 200.
TEST_F(MovieDlgTest, VolumeIsMutedOrMovieTimesMasterOverTenTimesTheNextVolume) {
    EXPECT_EQ(ComputeMciMovieVolume(), 500);
    settings_.soundMute = 1;
    EXPECT_EQ(ComputeMciMovieVolume(), 0);
    settings_.soundMute = 0;
    settings_.systemMute = 1;
    EXPECT_EQ(ComputeMciMovieVolume(), 0);
    settings_.systemMute = 0;
    ScriptVM vm;
    // The VM stays installed as pgScriptVM only until the end of this test.
    testkit::ScopedInstall<ScriptVM> install(pgScriptVM, &vm);
    vm.SetNextVolume(40);
    EXPECT_EQ(ComputeMciMovieVolume(), 200);
}

// The 1000 ms movie is not over after 80 ms. After a further 1000 ms it has ended, the result is
// kEnded and the dialog reports itself stopped.
TEST_F(MovieDlgTest, TheEndOfTheMovieGivesResultOne) {
    Declare("SHORT.VOB", 1000);
    ASSERT_EQ(Start("C:\\SHORT.VOB"), 1);
    Tick();
    EXPECT_EQ(dlg->Result(), MovieDlg::kNone);
    Tick(1000);
    EXPECT_EQ(dlg->Result(), MovieDlg::kEnded);
    EXPECT_EQ(dlg->Stopped(), 1);
    // Nothing more happens once stopped.
    Key(plat::VK_RETURN, true);
    Tick();
    EXPECT_EQ(dlg->Result(), MovieDlg::kEnded);
}

// For each key, a tick with Ctrl also down changes nothing and the device keeps playing. Once Ctrl
// is released, the next tick stops the device and sets the result: kSkipped for Escape and Space,
// kEnter for Enter.
TEST_F(MovieDlgTest, EscSpaceAndEnterEndTheMovieUnlessCtrlIsHeld) {
    struct Case {
        int key;
        int result;
    };
    for (const Case c :
         {Case{plat::VK_ESCAPE, MovieDlg::kSkipped}, Case{plat::VK_SPACE, MovieDlg::kSkipped},
          Case{plat::VK_RETURN, MovieDlg::kEnter}}) {
        SCOPED_TRACE(c.key);
        ASSERT_EQ(Start(), 1);
        Key(plat::VK_CONTROL, true);
        Key(c.key, true);
        Tick();
        EXPECT_EQ(dlg->Result(), MovieDlg::kNone);
        EXPECT_EQ(gMciMedia.State(), kMciPlaying);
        Key(plat::VK_CONTROL, false);
        Tick();
        EXPECT_EQ(dlg->Result(), c.result);
        EXPECT_EQ(dlg->Stopped(), 1);
        EXPECT_EQ(gMciMedia.State(), kMciStopped);
        // The key is released and the device closed before the next case, so no held key or open
        // device carries over into the next Start.
        Key(c.key, false);
        dlg->Finish();
        EXPECT_EQ(plat::OpenMciDeviceCount(), 0);
    }
}

// Pressing the pause key on a tick stops the device and starts a notice of 3 ticks; characters
// typed while the notice runs do not resume play.
TEST_F(MovieDlgTest, ThePauseKeyPausesWithANoticeThenOnlyOtherKeysOrThePauseKeyResume) {
    ASSERT_EQ(Start(), 1);
    Key('P', true);
    Tick();
    Key('P', false);
    EXPECT_EQ(gMciMedia.State(), kMciStopped);
    EXPECT_EQ(dlg->NoticeTicks(), 3);
    const uint32_t yellow = PixelOf(0xFFFF00);
    for (int i = 0; i < 3; ++i) {
        dlg->OnChar('x');
        EXPECT_EQ(gMciMedia.State(), kMciStopped) << i;
        Tick();
    }
    EXPECT_EQ(dlg->NoticeTicks(), 0);
    // When the notice count reaches 0, a yellow notice is drawn in rows 100 to 120 and nowhere
    // above them.
    EXPECT_GT(CountOf(yellow, 0, 100, 639, 120), 0);
    EXPECT_EQ(CountOf(yellow, 0, 0, 639, 99), 0);
    // A typed lowercase 'p' does not resume; any other character does, and it also removes the
    // notice.
    dlg->OnChar('p');
    EXPECT_EQ(gMciMedia.State(), kMciStopped);
    dlg->OnChar('x');
    EXPECT_EQ(gMciMedia.State(), kMciPlaying);
    EXPECT_EQ(CountOf(yellow, 0, 100, 639, 120), 0);

    // In the second round, once the notice has run out a plain tick keeps the movie paused, and
    // the pause key held down on a tick resumes play without ending the movie.
    Key('P', true);
    Tick();
    Key('P', false);
    ASSERT_EQ(gMciMedia.State(), kMciStopped);
    for (int i = 0; i < 3; ++i)
        Tick();
    Tick();
    EXPECT_EQ(gMciMedia.State(), kMciStopped);
    Key('P', true);
    Tick();
    EXPECT_EQ(gMciMedia.State(), kMciPlaying);
    EXPECT_EQ(dlg->Result(), MovieDlg::kNone);
}

// The caption clock follows the dialog's count times the factor, and jumps to the device's
// position in the same units (milliseconds x factor) when the two are more than 250 apart. The
// device is moved under the dialog by a seek.
TEST_F(MovieDlgTest, TheCaptionClockResynchronisesToTheDevicePositionInCaptionUnits) {
    struct Case {
        float factor;
        uint32_t firstMs;   // played before the seek
        int32_t seekFrame;  // -1: no seek
        uint32_t thenMs;
        int32_t expected;
    };
    // With 40 ms frames, seeking to frame 500 puts the device at 20000 ms, and the following 80 ms
    // tick reads 20080 against a caption clock of 10080. Frame 256 gives 10240 + 80 = 10320, which
    // is 240 ahead and stays within the 250 margin.
    const Case cases[] = {
        {1.0f, 320, -1, 0, 320},        // four times fast read 1280 here
        {0.93f, 10000, -1, 0, 9300},    // in step with the device: no jump
        {1.0f, 10000, 500, 80, 20080},  // the device 10 s ahead: the clock follows it
        {0.5f, 10000, 500, 80, 10040},  // in caption units: 20080 ms x 0.5
        {1.0f, 10000, 256, 80, 10080},  // 240 ahead: within the margin, no jump
        {2.0f, 10000, 500, 80, 40160},  // 20080 ms x 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.factor << " " << c.seekFrame);
        ASSERT_EQ(Start("C:\\MOVIE.VOB", c.factor), 1);
        Tick(c.firstMs);
        if (c.seekFrame >= 0) {
            gMciMedia.SeekToFrame(c.seekFrame, nullptr);
            gMciMedia.Play(nullptr);
            Tick(c.thenMs);
        }
        EXPECT_EQ(dlg->captions.lastTime, c.expected);
        dlg->Finish();
    }
    // With kMovieNoResync in the display bits the same seek is ignored, and the clock just counts
    // 10000 + 80.
    settings_.mciDisplay = kMovieNoResync;
    ASSERT_EQ(Start("C:\\MOVIE.VOB", 1.0f), 1);
    Tick(10000);
    gMciMedia.SeekToFrame(500, nullptr);
    gMciMedia.Play(nullptr);
    Tick(80);
    EXPECT_EQ(dlg->captions.lastTime, 10080);
}

// A position query that fails would have pinned the clock at -4 and frozen the captions.
TEST_F(MovieDlgTest, AFailedPositionQueryLeavesTheCaptionClockAlone) {
    // While MCI_STATUS fails, the clock keeps counting the ticks' own milliseconds: 1000, then
    // 2000.
    ASSERT_EQ(Start("C:\\MOVIE.VOB", 1.0f), 1);
    plat::SetMciCommandFailure(plat::MCI_STATUS, plat::MCIERR_HARDWARE);
    Tick(1000);
    EXPECT_EQ(dlg->captions.lastTime, 1000);
    Tick(1000);
    EXPECT_EQ(dlg->captions.lastTime, 2000);
    plat::SetMciCommandFailure(plat::MCI_STATUS, 0);
}

// Factor 0 brings the caption clock to 0 on every tick, while Elapsed still sums the five 1000 ms
// ticks. Resynchronisation is switched off, so the device position cannot move the clock.
TEST_F(MovieDlgTest, FactorZeroKeepsTheCaptionClockAtZeroWithoutResync) {
    settings_.mciDisplay = kMovieNoResync;
    ASSERT_EQ(Start("C:\\MOVIE.VOB", 0.0f), 1);
    for (int i = 0; i < 5; ++i)
        Tick(1000);
    EXPECT_EQ(dlg->captions.lastTime, 0);
    EXPECT_EQ(dlg->Elapsed(), 5000);
}

// C01.022 is the intro. Space at 10 s, before the skip point, seeks the device to between
// kSkipToFrame and three frames past it, sets the elapsed count to kSkipClock and keeps playing.
// Space is still held on the next tick, which ends the movie with kSkipped.
TEST_F(MovieDlgTest, SpaceInTheIntroSeeksOnceAndASecondSpaceEndsIt) {
    Declare("C01.022", 200000);
    ASSERT_EQ(Start("C:\\C01.022"), 1);
    Tick(10000);
    Key(plat::VK_SPACE, true);
    Tick();
    EXPECT_EQ(dlg->Result(), MovieDlg::kNone);
    EXPECT_EQ(dlg->Stopped(), 0);
    EXPECT_EQ(dlg->Elapsed(), MovieDlg::kSkipClock);
    const int32_t frame = gMciMedia.GetFramePosition(nullptr);
    EXPECT_GE(frame, MovieDlg::kSkipToFrame);
    EXPECT_LE(frame, MovieDlg::kSkipToFrame + 3);
    EXPECT_EQ(gMciMedia.State(), kMciPlaying);
    Tick();
    EXPECT_EQ(dlg->Result(), MovieDlg::kSkipped);
}

// With the display bits that skip by a play from 42520 ms (0x10, and 0x8 before frame 1217) the
// jump returns at once, playing from the skip point; it used to wait for the movie's end.
TEST_F(MovieDlgTest, TheIntroSkipByAPlayFromReturnsPlayingFromTheSkipPoint) {
    Declare("C01.022", 200000);
    for (const int32_t bits : {kMovieSkipByPlayFrom, kMovieSkipByFrame}) {
        SCOPED_TRACE(bits);
        settings_.mciDisplay = bits;
        ASSERT_EQ(Start("C:\\C01.022"), 1);
        Tick(10000);
        const uint32_t before = Clock().Peek();
        Key(plat::VK_SPACE, true);
        Tick();
        Key(plat::VK_SPACE, false);
        EXPECT_LT(Clock().Peek() - before, 1000u) << "the skip waited";
        EXPECT_EQ(dlg->Result(), MovieDlg::kNone);
        EXPECT_EQ(dlg->Elapsed(), MovieDlg::kSkipClock);
        EXPECT_EQ(gMciMedia.State(), kMciPlaying);
        const int32_t position = gMciMedia.GetTimePosition(nullptr);
        EXPECT_GE(position, MovieDlg::kSkipToMs);
        EXPECT_LE(position, MovieDlg::kSkipToMs + 200);
        // Space was released before this tick, so it passes without a result.
        Tick();
        EXPECT_EQ(dlg->Result(), MovieDlg::kNone);
        dlg->Finish();
    }
}

// At 50 s the intro is past the skip point, so Space ends it at once with kSkipped. IsIntroMovie
// accepts a path whose file name is C01.022 and rejects both a longer name and the lowercase
// spelling.
TEST_F(MovieDlgTest, TheIntroSkipEndsTheMovieWhenItIsPastTheSkipPoint) {
    Declare("C01.022", 200000);
    ASSERT_EQ(Start("C:\\C01.022"), 1);
    Tick(50000);
    Key(plat::VK_SPACE, true);
    Tick();
    EXPECT_EQ(dlg->Result(), MovieDlg::kSkipped);
    EXPECT_TRUE(IsIntroMovie("D:\\MOVIES\\C01.022"));
    EXPECT_FALSE(IsIntroMovie("C01.0221"));
    EXPECT_FALSE(IsIntroMovie("c01.022"));
}

// The movie plays with the keyboard at the game's main window, which the device is opened on.
TEST_F(MovieDlgTest, AStartingMovieGivesTheMainWindowTheFocus) {
    plat::WNDCLASS wc;
    wc.lpfnWndProc = plat::DefWindowProc;
    wc.lpszClassName = "MovieMain";
    ASSERT_NE(plat::RegisterClass(&wc), 0);
    plat::HWND main = plat::CreateWindow("MovieMain", "main", plat::WS_POPUP, 0, 0, 640, 480,
                                         nullptr, nullptr, nullptr, nullptr);
    plat::HWND other = plat::CreateWindow("MovieMain", "other", plat::WS_POPUP, 0, 0, 10, 10,
                                          nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(main, nullptr);
    // Another window holds the focus first, so the check after Start shows that the dialog moved
    // the focus to the host's main window.
    plat::SetFocus(other);
    ASSERT_EQ(plat::GetFocus(), other);
    host_.mainWindow = main;
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(plat::GetFocus(), main);
    EXPECT_EQ(gMciMedia.State(), kMciPlaying);
    dlg->Finish();
    host_.mainWindow = nullptr;
    plat::DestroyWindow(other);
    plat::DestroyWindow(main);
}

// The pump answers each message box with Enter after recording its caption and static text. A
// movie that cannot be opened shows exactly one such box, RunMovieDlg returns 0, no device stays
// open and no user exit was requested.
TEST_F(MovieDlgTest, AMovieThatDoesNotOpenShowsTheDriverErrorAndGivesNothing) {
    std::string caption, text;
    int boxes = 0;
    UsePump([&] {
        auto* box = dynamic_cast<Dialog*>(pgWinMan->FocusCapture());
        if (box != nullptr && box->Type() == kTypeMsgBox) {
            ++boxes;
            caption = box->GetText() != nullptr ? box->GetText() : "";
            Window* item = box->GetDlgItem(kIdStatic);
            text = item != nullptr && item->GetText() != nullptr ? item->GetText() : "";
        }
        // The box's OK is its default button: Enter ends it.
        pgWinMan->DispatchMessageA(plat::WM_CHAR, 13, 0);
    });
    EXPECT_EQ(RunMovieDlg("C:\\MISSING.VOB", 6, 1, 0, 1.0f, 0, 40), 0);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(caption, "MPEG2 Driver Error");
    EXPECT_EQ(text, "Please check the video card chosen in the Video Configuration.");
    EXPECT_EQ(plat::OpenMciDeviceCount(), 0);
    EXPECT_FALSE(pgWinMan->UserExitKey());
}

// Losing app focus closes the device, and ticks then give no result. Regaining focus reopens the
// device, clears the title picture request and starts a countdown of kRestartTicks, which does not
// run while the world loads. The countdown's last tick prepares the display and plays from the
// start, with Elapsed back at 0.
TEST_F(MovieDlgTest, FocusLossClosesAndTheReturnRestartsFromTheBeginningThirtyTicksLater) {
    ASSERT_EQ(Start(), 1);
    Tick(5000);
    dlg->OnLoseAppFocus();
    EXPECT_EQ(plat::OpenMciDeviceCount(), 0);
    Tick();
    EXPECT_EQ(dlg->Result(), MovieDlg::kNone);
    dlg->OnAcquireAppFocus();
    EXPECT_EQ(plat::OpenMciDeviceCount(), 1);
    EXPECT_EQ(dlg->RestartCountdown(), MovieDlg::kRestartTicks);
    EXPECT_EQ(host_.titleCleared, 1);
    // While the world loads the countdown waits.
    host_.loading = 1;
    Tick();
    EXPECT_EQ(dlg->RestartCountdown(), MovieDlg::kRestartTicks);
    host_.loading = 0;
    for (int i = 0; i < MovieDlg::kRestartTicks - 1; ++i)
        Tick();
    EXPECT_EQ(host_.prepared, 0);
    EXPECT_NE(gMciMedia.State(), kMciPlaying);
    Tick();
    EXPECT_EQ(host_.prepared, 1);
    EXPECT_EQ(gMciMedia.State(), kMciPlaying);
    EXPECT_EQ(dlg->Elapsed(), 0);
    EXPECT_LT(gMciMedia.GetTimePosition(nullptr), 100);
}

// Focus return ends the movie with kEnter in two ways: the reopen fails, or the notebook is open
// while a scene is active. With the notebook open and no scene, the countdown starts as usual.
TEST_F(MovieDlgTest, AFailedReopenOrTheNotebookOpenInASceneEndsWithThree) {
    ASSERT_EQ(Start(), 1);
    dlg->OnLoseAppFocus();
    plat::SetMciCommandFailure(plat::MCI_OPEN, plat::MCIERR_DEVICE_NOT_READY);
    dlg->OnAcquireAppFocus();
    EXPECT_EQ(dlg->Result(), MovieDlg::kEnter);
    EXPECT_EQ(dlg->Stopped(), 1);
    plat::SetMciCommandFailure(plat::MCI_OPEN, 0);

    ASSERT_EQ(Start(), 1);
    dlg->OnLoseAppFocus();
    host_.notebook = 1;
    dlg->OnAcquireAppFocus();
    EXPECT_EQ(dlg->Result(), MovieDlg::kNone);  // not in a scene: the movie comes back
    EXPECT_EQ(dlg->RestartCountdown(), MovieDlg::kRestartTicks);
    dlg->OnLoseAppFocus();
    gGameState.SetByte(kSceneActiveOffset, 1);
    dlg->OnAcquireAppFocus();
    EXPECT_EQ(dlg->Result(), MovieDlg::kEnter);
}

// Display 0x1 keeps the device open after Finish; CloseKeptMciDevice(1) then closes it, returns 1
// and has the host redraw the game screen once. With 0x0 or 0x81, Finish closes the device itself
// and the call returns 0 without a redraw.
TEST_F(MovieDlgTest, AKeptDeviceIsClosedOnlyForAnOwnWindowWithoutTheCloseBit) {
    for (const int32_t display : {0x0, 0x81, 0x1}) {
        SCOPED_TRACE(display);
        settings_.mciDisplay = display;
        ASSERT_EQ(Start(), 1);
        Key(plat::VK_ESCAPE, true);
        Tick();
        Key(plat::VK_ESCAPE, false);
        dlg->Finish();
        const bool kept = display == 0x1;
        EXPECT_EQ(plat::OpenMciDeviceCount(), kept ? 1 : 0);
        EXPECT_EQ(CloseKeptMciDevice(1), kept ? 1 : 0);
        EXPECT_EQ(plat::OpenMciDeviceCount(), 0);
        EXPECT_EQ(host_.redrawn, kept ? 1 : 0);
        host_.redrawn = 0;
    }
}

// Whole runs: the modal loop's turns move the clock a timer tick at a time.
TEST_F(MovieDlgTest, WholeRunsEndByThemselvesOrByEnter) {
    TimerTable* timers = winMan_->GetTimerTable();
    uint32_t enterAt = 0;
    // Each turn adds 54 ms, presses Enter once the clock reaches enterAt (0 means never) and then
    // fires the timers that are due.
    UsePump([&] {
        Clock().Advance(54);
        if (enterAt != 0 && Clock().Peek() >= enterAt) Key(plat::VK_RETURN, true);
        timers->Tick();
    });
    Declare("SHORT.VOB", 1500);
    const uint32_t start = Clock().Peek();
    // The 1500 ms movie ends by itself within 200 ms of its length, with RunMovieDlg returning 0
    // and its timer gone from the table.
    EXPECT_EQ(RunMovieDlg("C:\\SHORT.VOB", 6, 1, 0, 1.0f, 0, 40), 0);
    EXPECT_GE(Clock().Peek() - start, 1500u);
    EXPECT_LT(Clock().Peek() - start, 1700u);
    EXPECT_EQ(timers->Count(), 0);
    enterAt = Clock().Peek() + 500;
    // Enter pressed 500 ms after this run starts ends it with 1 within 200 ms of that moment,
    // leaving no device open.
    EXPECT_EQ(RunMovieDlg("C:\\MOVIE.VOB", 6, 1, 0, 1.0f, 0, 40), 1);
    EXPECT_LT(Clock().Peek() - enterAt, 200u);
    EXPECT_EQ(plat::OpenMciDeviceCount(), 0);
    EXPECT_FALSE(pgWinMan->UserExitKey());
}

}  // namespace
