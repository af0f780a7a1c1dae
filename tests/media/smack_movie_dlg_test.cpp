// Smacker movies in the dialog: frames decoded into the primary surface at their place, the
// end, the keys, the pause and its text, the caption clock, the volume, focus loss and return,
// a lost surface, an unusable surface, and a whole run through the play loop with its sound.
#include "media/smack_movie_dlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "caption_fixture.h"
#include "core/program_resources.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "game/speaker_colors.h"
#include "media/movie_host.h"
#include "platform/display_surfaces.h"
#include "platform/headless_backend.h"
#include "platform/input_state.h"
#include "platform/resource_module.h"
#include "platform/virtual_keys.h"
#include "platform/wave_out.h"
#include "testkit/scoped_install.h"
#include "testkit/smacker_writer.h"
#include "windows/dd_video.h"
#include "windows/resource32.h"

#ifdef WARDHALL_HAVE_FFMPEG

namespace {

using captiontest::OneRecordEntry;
using captiontest::Record;
using testkit::SmackerColor;

// The screen's surface with a lock that can be lost and a restore that can fail.
class LosableSurface final : public plat::IDirectDrawSurface {
public:
    // The wrapped surface is held by reference and must outlive this wrapper. The fixture's
    // primary_ wraps surface_, which comes from a base class and so is built before primary_.
    explicit LosableSurface(plat::MemorySurface& inner) : inner_(inner) {}
    plat::HRESULT GetSurfaceDesc(plat::DDSURFACEDESC* desc) override {
        return inner_.GetSurfaceDesc(desc);
    }
    // While lost is set, Lock fails before reaching the inner surface, so nothing can be written
    // into the pixels. The lost-surface test checks that the frame's place stays black.
    plat::HRESULT Lock(plat::DDSURFACEDESC* desc, uint32_t flags) override {
        if (lost) return plat::DDERR_SURFACELOST;
        return inner_.Lock(desc, flags);
    }
    plat::HRESULT Unlock(void* pointer) override { return inner_.Unlock(pointer); }
    // Every call is counted, failed ones too. A failed restore leaves lost set, so the next Lock
    // fails again. This lets a test make one frame fail and let the next one succeed.
    plat::HRESULT Restore() override {
        ++restores;
        if (restoreFails) return plat::DDERR_GENERIC;
        lost = false;
        return plat::DD_OK;
    }

    // lost and restoreFails are set directly by tests. restores counts Restore calls, and the
    // lost-surface test reads it after each frame.
    bool lost = false;
    bool restoreFails = false;
    int restores = 0;

private:
    plat::MemorySurface& inner_;
};

// The host records what the dialog asks of it. NotebookOpen returns whatever the test put in
// notebook, and titleCleared counts requests, so the focus test can expect exactly one.
class RecordingHost : public MovieHost {
public:
    int NotebookOpen() override { return notebook; }
    void ClearTitlePictureRequest() override { ++titleCleared; }
    int notebook = 0;
    int titleCleared = 0;
};

// There is one palette colour per frame: Put writes a movie with one frame for each entry, and
// frame f is filled with kColours[f]. The components are in the movie's own range and are turned
// into screen values through SmackerComponent.
const std::vector<SmackerColor> kColours = {{63, 0, 0}, {0, 63, 0}, {0, 0, 63}, {10, 20, 30}};

class SmackMovieDlgTest : public testing::Test, public captiontest::CaptionFixture {
protected:
    // The order matters: the log and key state are cleared first, then resources are installed
    // before the scoped install that points pgRes at them. With movie volume 100 and master volume
    // 50, the dialog's Volume() comes to 50 in VolumeLevels.
    void SetUp() override {
        plat::ClearSmackCallLog();
        plat::detail::ResetKeyState();
        ASSERT_TRUE(InstallProgramResources());
        resources_ = std::make_unique<Resource32>(plat::GetModuleHandle(nullptr));
        installRes_.emplace(pgRes, resources_.get());
        video_.primarySurface = &primary_;
        settings_.movieVolume = 100;
        settings_.masterVolume = 50;
        settings_.systemMute = 0;
        settings_.soundMute = 0;
        settings_.lockVideo = 0;
        // The pause key binding and the scene flag are global game state, so they are saved here
        // and put back in TearDown. Without that, one test's 'P' binding or scene value would
        // carry into the next test.
        savedPauseKey_ = gGameState.Byte(kKeyBindingsOffset + 16);
        savedScene_ = gGameState.Byte(kSceneActiveOffset);
        gGameState.SetByte(kKeyBindingsOffset + 16, 'P');
        gGameState.SetByte(kSceneActiveOffset, 0);
        Put("MOVIE.SMK", kColours, 100);
    }
    // The dialog is destroyed first, while the resources and game state are still in place. The
    // resource install is undone last, after the saved bytes are written back.
    void TearDown() override {
        dlg.reset();
        gGameState.SetByte(kKeyBindingsOffset + 16, savedPauseKey_);
        gGameState.SetByte(kSceneActiveOffset, savedScene_);
        plat::detail::ResetKeyState();
        installRes_.reset();
    }
    // The movie is 16 by 8 pixels with one frame per colour and ms milliseconds per frame. It is
    // stored on the fixture's drive under name, so "C:\\name" opens it.
    void Put(const std::string& name, const std::vector<SmackerColor>& colours, int ms) {
        const std::vector<uint8_t> movie = testkit::WriteSmackerFile(16, 8, ms, colours);
        drive_.Put(name, std::string(movie.begin(), movie.end()));
    }
    // The fixture's backend is the headless one. Its clock moves only when a test advances it,
    // which makes every timing below exact.
    plat::VirtualClock& Clock() {
        return static_cast<plat::HeadlessBackend&>(scoped_.Get()).Time();
    }
    // The dialog is replaced each time, so a test can call Start again to begin fresh. The helper
    // takes fullFrame before factor, but SmackMovieDlg::Start takes them the other way round.
    int Start(const char* name = "C:\\MOVIE.SMK", int captionsOn = 1, int fullFrame = 0,
              float factor = 1.0f, float msPerFrame = 0) {
        dlg = std::make_unique<SmackMovieDlg>();
        return dlg->Start(name, captionsOn, 0x100000, factor, fullFrame, msPerFrame);
    }
    // The dialog does its periodic work only when its timer message arrives. Tick moves the clock
    // first, so the dialog sees the new time when it runs.
    void Tick(uint32_t ms = 80) {
        Clock().Advance(ms);
        dlg->OnTimer(SmackMovieDlg::kTimerId);
    }
    // Builds the pixel that frame f should leave on screen. Each component is scaled and packed as
    // 0xRRGGBB, then converted through PixelOf to the surface's format.
    uint32_t Colour(int frame) {
        const SmackerColor c = kColours[static_cast<size_t>(frame)];
        return PixelOf(static_cast<uint32_t>(testkit::SmackerComponent(c.red)) << 16 |
                       static_cast<uint32_t>(testkit::SmackerComponent(c.green)) << 8 |
                       testkit::SmackerComponent(c.blue));
    }
    // A line counts only if it matches a whole log entry exactly; a prefix does not count.
    static bool Logged(const std::string& line) {
        for (const std::string& l : plat::SmackCallLog())
            if (l == line) return true;
        return false;
    }
    // Sets the asynchronous key state that the dialog polls. Keys held here are seen on the next
    // Tick or character, not at once.
    static void Key(int vk, bool down) { plat::detail::NoteAsyncKey(vk, down); }

    std::unique_ptr<Resource32> resources_;
    std::optional<testkit::ScopedInstall<Resource32>> installRes_;
    LosableSurface primary_{surface_};
    DDVideo video_;
    // pgDDVideo points at video_ for the whole test, and video_ presents primary_ as the screen. A
    // test can install another display over it for its own scope.
    testkit::ScopedInstall<DDVideo> installVideo_{pgDDVideo, &video_};
    RecordingHost host_;
    ScopedMovieHost installHost_{host_};
    uint8_t savedPauseKey_ = 0;
    uint8_t savedScene_ = 0;
    std::unique_ptr<SmackMovieDlg> dlg;
};

// A 16 by 8 frame at (0, 60) covers x 0 to 15 and y 60 to 67. The checks at x 16 and at y 59 and
// 68 are the pixels just outside that area, which must stay black. The fourth DrawFrame (f equal
// to 3) sets kEnded, and the Tick that follows turns this into the end code.
TEST_F(SmackMovieDlgTest, FramesLandAtTheirPlaceOneByOneAndTheLastEndsTheMovie) {
    ASSERT_EQ(Start(), 1);
    SmackPlayer* player = dlg->Player();
    EXPECT_EQ(player->DrawX(), 0);
    EXPECT_EQ(player->DrawY(), 60);
    EXPECT_EQ(player->State(), SmackPlayer::kPlaying);
    EXPECT_TRUE(Logged("SmackOpen C:\\MOVIE.SMK 0x1FE040 -1"));
    for (int f = 0; f < 4; ++f) {
        player->DrawFrame();
        EXPECT_EQ(Pixel(0, 60), Colour(f)) << f;
        EXPECT_EQ(Pixel(15, 67), Colour(f)) << f;
        EXPECT_EQ(Pixel(16, 60), gBlackPixel);
        EXPECT_EQ(Pixel(0, 59), gBlackPixel);
        EXPECT_EQ(Pixel(0, 68), gBlackPixel);
        EXPECT_EQ(player->State(), f < 3 ? SmackPlayer::kPlaying : SmackPlayer::kEnded);
    }
    Tick();
    EXPECT_EQ(dlg->EndCode(), SmackMovieDlg::kEnded);
}

// Frames and captions together: each frame in its place while the caption band below shows the
// caption that is due by the caption clock.
// The dialog pumps its own messages, so nothing else shows what it writes into the primary
// surface: each frame drawn is presented.
TEST_F(SmackMovieDlgTest, EachFrameDrawnIntoTheScreenIsShown) {
    // A full display in exclusive full-screen mode at 640 by 480 by 16 is set up so that the
    // headless backend counts presents. The window handle only needs to be a nonzero value.
    plat::ScopedDisplayDrivers drivers({plat::DisplayDriverConfig{}});
    DDVideo display;
    const auto window = reinterpret_cast<plat::HWND>(static_cast<uintptr_t>(0x1234));
    ASSERT_EQ(display.Init(window, nullptr, 0, plat::DDSCL_FULLSCREEN | plat::DDSCL_EXCLUSIVE, 3),
              plat::DD_OK);
    ASSERT_EQ(display.SetDisplayMode(640, 480, 16, 0, 0), plat::DD_OK);
    ASSERT_EQ(display.CreatePrimarySurface(nullptr, 0x11), plat::DD_OK);
    testkit::ScopedInstall<DDVideo> installDisplay(pgDDVideo, &display);
    auto& backend = static_cast<plat::HeadlessBackend&>(scoped_.Get());
    ASSERT_EQ(Start(), 1);
    // Counting starts after Start, so anything Start presents is not counted. Each DrawFrame must
    // then add exactly one present.
    const int before = backend.PresentCount();
    for (int f = 1; f <= 3; ++f) {
        dlg->Player()->DrawFrame();
        EXPECT_EQ(backend.PresentCount(), before + f) << f;
    }
}

// The caption block has "first" for speaker 1 at time 0 and "second" for speaker 0 at time 250.
// After Tick(80) the clock is 80, so only speaker 1's colour appears in the band from y 420 to
// 479. After two more frames and Tick(220), the clock is 300, which is at least 250, so only
// speaker 0's colour appears.
TEST_F(SmackMovieDlgTest, FramesPlayWithTheirCaptions) {
    const std::vector<uint8_t> movie = testkit::WriteSmackerFile(16, 8, 100, kColours);
    testkit::FooterBlockSpec block;
    testkit::CaptionEntrySpec entry;
    entry.records = {Record(0, "first", 1), Record(250, "second", 0)};
    block.data = testkit::WriteCaptionBlock(11, {entry});
    const std::vector<uint8_t> file = testkit::WriteFooterFile(movie, {block});
    drive_.Put("CAP.SMK", std::string(file.begin(), file.end()));
    ASSERT_EQ(Start("C:\\CAP.SMK", 1, 0, 1.0f, 0), 1);
    const uint32_t blue = PixelOf(SpeakerColorRgb(1));
    const uint32_t green = PixelOf(SpeakerColorRgb(0));
    dlg->Player()->DrawFrame();
    Tick(80);
    EXPECT_EQ(Pixel(0, 60), Colour(0));
    EXPECT_GT(CountOf(blue, 0, 420, 639, 479), 0);
    EXPECT_EQ(CountOf(green, 0, 420, 639, 479), 0);
    dlg->Player()->DrawFrame();
    dlg->Player()->DrawFrame();
    Tick(220);
    EXPECT_EQ(Pixel(0, 60), Colour(2));
    EXPECT_EQ(Pixel(15, 67), Colour(2));
    EXPECT_GT(CountOf(green, 0, 420, 639, 479), 0);
    EXPECT_EQ(CountOf(blue, 0, 420, 639, 479), 0);
    dlg->Player()->DrawFrame();
    EXPECT_EQ(Pixel(0, 60), Colour(3));
    EXPECT_EQ(dlg->Player()->State(), SmackPlayer::kEnded);
}

// Each Start makes a fresh dialog, so each key is tried on a movie that has not ended. With Ctrl
// held, Esc (27) does nothing. Esc alone gives kSkipped, Enter (13) gives kEnter, space (32) on
// this movie gives kSkipped, and an ordinary letter changes nothing.
TEST_F(SmackMovieDlgTest, EscEndsUnlessCtrlIsHeldEnterEndsWithThree) {
    ASSERT_EQ(Start(), 1);
    Key(plat::VK_CONTROL, true);
    dlg->OnChar(27);
    EXPECT_EQ(dlg->EndCode(), SmackMovieDlg::kNone);
    EXPECT_FALSE(dlg->IsEnded());
    Key(plat::VK_CONTROL, false);
    dlg->OnChar(27);
    EXPECT_EQ(dlg->EndCode(), SmackMovieDlg::kSkipped);
    ASSERT_EQ(Start(), 1);
    dlg->OnChar(13);
    EXPECT_EQ(dlg->EndCode(), SmackMovieDlg::kEnter);
    ASSERT_EQ(Start(), 1);
    dlg->OnChar(32);  // not the intro
    EXPECT_EQ(dlg->EndCode(), SmackMovieDlg::kSkipped);
    ASSERT_EQ(Start(), 1);
    dlg->OnChar('a');
    EXPECT_EQ(dlg->EndCode(), SmackMovieDlg::kNone);
}

// The movie named C01.022, with 2003 frames of 40 ms, is the case in which space jumps rather than
// ends. The first space seeks to kSkipFrame and sets the dialog's clock to kSkipClock, and the
// Smacker log records the seek. A second space then skips the movie.
TEST_F(SmackMovieDlgTest, SpaceInTheIntroJumpsToFrame2001OnceThere) {
    Put("C01.022", std::vector<SmackerColor>(2003, SmackerColor{1, 2, 3}), 40);
    ASSERT_EQ(Start("C:\\C01.022"), 1);
    Tick(5000);
    dlg->OnChar(32);
    EXPECT_EQ(dlg->EndCode(), SmackMovieDlg::kNone);
    EXPECT_EQ(dlg->Player()->CurrentFrame(), SmackMovieDlg::kSkipFrame);
    EXPECT_EQ(dlg->Elapsed(), SmackMovieDlg::kSkipClock);
    EXPECT_TRUE(Logged("SmackGoto 2001"));
    dlg->OnChar(32);
    EXPECT_EQ(dlg->EndCode(), SmackMovieDlg::kSkipped);
}

// Pattern fills the screen so that the area under the pause text is not plain black, and the area
// is copied before the pause. The pause is taken on the Tick while 'P' is held, and the sound is
// switched off. The next Tick draws the yellow text between y 100 and 120 and keeps the area
// beneath it. Enter while paused only resumes: the code stays kNone, the saved area is written
// back pixel for pixel, and the sound is switched on again.
TEST_F(SmackMovieDlgTest, WhilePausedAnyCharacterOnlyResumesAndThePauseTextComesAndGoes) {
    ASSERT_EQ(Start(), 1);
    Pattern();
    const std::vector<uint32_t> under = Area(0, 95, 639, 125);
    Key('P', true);
    Tick();
    Key('P', false);
    EXPECT_EQ(dlg->Player()->State(), SmackPlayer::kPaused);
    EXPECT_TRUE(Logged("SmackSoundOnOff 0"));
    const uint32_t yellow = PixelOf(0xFFFF00);
    Tick();
    EXPECT_EQ(dlg->PauseTextCount(), 0);
    EXPECT_TRUE(dlg->HasSavedArea());
    EXPECT_GT(CountOf(yellow, 0, 100, 639, 120), 0);
    dlg->OnChar(13);
    EXPECT_EQ(dlg->EndCode(), SmackMovieDlg::kNone);
    EXPECT_EQ(dlg->Player()->State(), SmackPlayer::kPlaying);
    EXPECT_FALSE(dlg->HasSavedArea());
    EXPECT_EQ(CountOf(yellow, 0, 95, 639, 125), 0);
    EXPECT_TRUE(Logged("SmackSoundOnOff 1"));
    // The saved area went back over the black box.
    EXPECT_EQ(Area(0, 95, 639, 125), under);
}

// Two Ticks with 'P' held make the dialog save the area under the pause text. The dialog is then
// cancelled and destroyed with that copy still held.
TEST_F(SmackMovieDlgTest, TheSavedPauseAreaGoesWithTheDialog) {
    ASSERT_EQ(Start(), 1);
    Key('P', true);
    Tick();
    Tick();
    ASSERT_TRUE(dlg->HasSavedArea());
    dlg->OnCancel();
    dlg.reset();  // a leak would show under the sanitizer
}

// The footer block holds caption format 11. Captions are read only when captionsOn is 1 and
// fullFrame is 0. A full-frame start or captions off both leave the format at 0.
TEST_F(SmackMovieDlgTest, FullFrameShowsNoCaptions) {
    // The captions go behind the movie's own bytes.
    const std::vector<uint8_t> movie = testkit::WriteSmackerFile(16, 8, 100, kColours);
    testkit::FooterBlockSpec block;
    block.data = testkit::WriteCaptionBlock(11, {OneRecordEntry(Record(0, "c"))});
    const std::vector<uint8_t> file = testkit::WriteFooterFile(movie, {block});
    drive_.Put("CAP.SMK", std::string(file.begin(), file.end()));
    ASSERT_EQ(Start("C:\\CAP.SMK", 1, 0), 1);
    EXPECT_EQ(dlg->captions.format, 11);
    ASSERT_EQ(Start("C:\\CAP.SMK", 1, 1), 1);
    EXPECT_EQ(dlg->captions.format, 0);
    ASSERT_EQ(Start("C:\\CAP.SMK", 0, 0), 1);
    EXPECT_EQ(dlg->captions.format, 0);
}

// The log is cleared after Start, so it then holds exactly one line per SetVolume call. The calls
// with -5 and 101 log the same level, and 0 logs a level of 0x0. With soundMute set, a new Start
// gives Volume() 0 even though the volume settings are unchanged.
TEST_F(SmackMovieDlgTest, VolumeLevels) {
    ScriptVM vm;
    testkit::ScopedInstall<ScriptVM> install(pgScriptVM, &vm);
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(dlg->Volume(), 50);
    EXPECT_TRUE(Logged("SmackVolumePan 0xFE000 0x5FFF 0x8000"));
    plat::ClearSmackCallLog();
    dlg->Player()->SetVolume(-5);
    EXPECT_TRUE(Logged("SmackVolumePan 0xFE000 0xBFFF 0x8000"));
    dlg->Player()->SetVolume(101);
    dlg->Player()->SetVolume(0);
    const std::vector<std::string> log = plat::SmackCallLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1], "SmackVolumePan 0xFE000 0xBFFF 0x8000");
    EXPECT_EQ(log[2], "SmackVolumePan 0xFE000 0x0 0x8000");
    settings_.soundMute = 1;
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(dlg->Volume(), 0);
}

TEST_F(SmackMovieDlgTest, TheCaptionClockAndItsResyncToTheFrame) {
    const std::vector<uint8_t> movie = testkit::WriteSmackerFile(16, 8, 100, kColours);
    testkit::FooterBlockSpec block;
    block.data = testkit::WriteCaptionBlock(11, {OneRecordEntry(Record(0, "c"))});
    const std::vector<uint8_t> file = testkit::WriteFooterFile(movie, {block});
    // This replaces the fixture's plain MOVIE.SMK with the same four frames plus a caption block.
    drive_.Put("MOVIE.SMK", std::string(file.begin(), file.end()));
    // msPerFrame 0: elapsed x factor alone.
    ASSERT_EQ(Start("C:\\MOVIE.SMK", 1, 0, 2.0f, 0), 1);
    Tick(1000);
    EXPECT_EQ(dlg->captions.lastTime, 2000);
    // msPerFrame 100 at frame 0: 2000 is more than 250 from 0, so the clock is the frame's.
    ASSERT_EQ(Start("C:\\MOVIE.SMK", 1, 0, 2.0f, 100), 1);
    Tick(1000);
    EXPECT_EQ(dlg->captions.lastTime, 0);
    // At frame 3 (300): 2 x 1100 is far off, the frame's time again; then within 250 it stays.
    for (int i = 0; i < 3; ++i)
        dlg->Player()->DrawFrame();
    Tick(100);
    EXPECT_EQ(dlg->captions.lastTime, 300);
    // With a factor of 0.5, 400 ms of elapsed time gives 200, and frame 3 is at 300 ms with 100 ms
    // per frame.
    ASSERT_EQ(Start("C:\\MOVIE.SMK", 1, 0, 0.5f, 100), 1);
    for (int i = 0; i < 3; ++i)
        dlg->Player()->DrawFrame();
    Tick(400);
    EXPECT_EQ(dlg->captions.lastTime, 200);  // within 250 of frame 3's 300
}

// Two frames are drawn and 500 ms pass before focus is lost. Losing focus closes the Smacker
// handle, so the open count drops to 0, and leaves the player paused. When focus returns, the file
// is reopened at frame 0 with the elapsed clock at 0, the title request is cleared once, and the
// next frame drawn is frame 0's colour.
TEST_F(SmackMovieDlgTest, FocusLossClosesAndTheReturnStartsAgainFromTheFirstFrame) {
    ASSERT_EQ(Start(), 1);
    dlg->Player()->DrawFrame();
    dlg->Player()->DrawFrame();
    Tick(500);
    EXPECT_EQ(dlg->Elapsed(), 500u);
    dlg->OnLoseAppFocus();
    EXPECT_EQ(plat::OpenSmackCount(), 0);
    EXPECT_EQ(dlg->Player()->State(), SmackPlayer::kPaused);
    // A character before the return finds no movie and does no harm.
    dlg->OnChar('x');
    EXPECT_EQ(dlg->Player()->Handle(), nullptr);
    dlg->OnAcquireAppFocus();
    EXPECT_EQ(plat::OpenSmackCount(), 1);
    EXPECT_EQ(dlg->Player()->CurrentFrame(), 0u);
    EXPECT_EQ(dlg->Player()->State(), SmackPlayer::kPlaying);
    EXPECT_EQ(dlg->Elapsed(), 0u);
    EXPECT_EQ(host_.titleCleared, 1);
    dlg->Player()->DrawFrame();
    EXPECT_EQ(Pixel(0, 60), Colour(0));
    // A reopen that fails, or the notebook over a scene, ends with 3.
    dlg->OnLoseAppFocus();
    // The file is replaced with bytes that are not a movie, so reopening it fails when focus
    // returns.
    drive_.Put("MOVIE.SMK", "gone");
    dlg->OnAcquireAppFocus();
    EXPECT_EQ(dlg->EndCode(), SmackMovieDlg::kEnter);
    Put("MOVIE.SMK", kColours, 100);
    ASSERT_EQ(Start(), 1);
    dlg->OnLoseAppFocus();
    // An open notebook together with an active scene flag makes the return end the movie instead
    // of reopening it.
    host_.notebook = 1;
    gGameState.SetByte(kSceneActiveOffset, 1);
    dlg->OnAcquireAppFocus();
    EXPECT_EQ(dlg->EndCode(), SmackMovieDlg::kEnter);
}

// Each DrawFrame whose lock fails tries Restore once. Whether or not the restore works, the frame
// counter still moves on, so the failed frame 0 is lost and the screen stays black. Once Restore
// succeeds, the same call draws frame 1.
TEST_F(SmackMovieDlgTest, ALostSurfaceIsRestoredOnceAndAFailedRestoreStillAdvances) {
    ASSERT_EQ(Start(), 1);
    SmackPlayer* player = dlg->Player();
    primary_.lost = true;
    primary_.restoreFails = true;
    player->DrawFrame();
    EXPECT_EQ(primary_.restores, 1);
    EXPECT_EQ(Pixel(0, 60), gBlackPixel);
    EXPECT_EQ(player->CurrentFrame(), 1u);
    primary_.restoreFails = false;
    player->DrawFrame();
    EXPECT_EQ(primary_.restores, 2);
    EXPECT_EQ(Pixel(0, 60), Colour(1));
    EXPECT_EQ(player->CurrentFrame(), 2u);
}

// A 24-bit primary surface is refused before any file is opened. Start returns 0 and SurfaceType
// stays 0. RunSmackMovieDlg also returns 0, both for this surface and when there is no primary
// surface at all.
TEST_F(SmackMovieDlgTest, AnUnusableSurfaceOpensNothingAndShowsNoDialog) {
    plat::MemorySurface deep(640, 480, 24);
    video_.primarySurface = &deep;
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(SmackPlayer::SurfaceType(), 0u);
    EXPECT_EQ(plat::OpenSmackCount(), 0);
    EXPECT_EQ(RunSmackMovieDlg("C:\\MOVIE.SMK", 1, 0x100000, 1.0f, 0, 0), 0);
    video_.primarySurface = nullptr;
    EXPECT_EQ(RunSmackMovieDlg("C:\\MOVIE.SMK", 1, 0x100000, 1.0f, 0, 0), 0);
}

// The name is 203 characters. The player keeps only the first 127, and with that name Start
// returns 0.
TEST_F(SmackMovieDlgTest, LongNamesAreCutAt127Characters) {
    const std::string name = "C:\\" + std::string(200, 'A');
    ASSERT_EQ(Start(name.c_str()), 0);
    EXPECT_EQ(std::string(dlg->Player()->Name()), name.substr(0, 127));
}

// The play loop draws every frame on time and ends at the last one.
TEST_F(SmackMovieDlgTest, AWholeRunPlaysEveryFrameAndEnds) {
    const uint32_t start = Clock().Peek();
    EXPECT_EQ(RunSmackMovieDlg("C:\\MOVIE.SMK", 1, 0x100000, 1.0f, 0, 0), 0);
    EXPECT_GE(Clock().Peek() - start, 300u);
    EXPECT_EQ(Pixel(0, 60), Colour(3));
    int frames = 0;
    for (const std::string& l : plat::SmackCallLog())
        frames += l.rfind("SmackDoFrame", 0) == 0;
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(plat::OpenSmackCount(), 0);
}

// ---- sound -----------------------------------------------------------------------------------

// 4 frames of 100 ms of 16-bit mono at 22,000 Hz: 2,200 samples a frame, each frame its own
// level so that a frame's sound can be told by its samples.
testkit::SmackerTrack FourFramesOfSound() {
    testkit::SmackerTrack track;
    track.rate = 22000;
    track.packed = true;
    for (int f = 0; f < 4; ++f) {
        std::vector<int16_t> samples(2200);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>(1000 * (f + 1) + static_cast<int>(i % 64) * 9);
        track.frames.push_back(samples);
    }
    return track;
}

// This is the output the sound device is expected to receive. Each mono sample is written twice,
// once for left and once for right, as little-endian 16-bit values, giving 4 bytes per sample and
// 8,800 bytes per frame. For example, 1000 (0x03E8) becomes E8 03 E8 03.
std::vector<uint8_t> StereoBytes(const testkit::SmackerTrack& track) {
    std::vector<uint8_t> out;
    for (const std::vector<int16_t>& frame : track.frames)
        for (int16_t v : frame)
            for (int side = 0; side < 2; ++side) {
                out.push_back(static_cast<uint8_t>(v));
                out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
            }
    return out;
}

class SmackMovieSoundTest : public SmackMovieDlgTest {
protected:
    // Master volume 100 makes the played bytes equal the recorded samples. The movie with the
    // sound track replaces the fixture's silent one. The wave-out log is cleared last, so only
    // this test's output is counted.
    void SetUp() override {
        SmackMovieDlgTest::SetUp();
        settings_.masterVolume = 100;  // volume 100: the sound as recorded
        const std::vector<uint8_t> movie = testkit::WriteSmackerFile(16, 8, 100, kColours, {track});
        drive_.Put("MOVIE.SMK", std::string(movie.begin(), movie.end()));
        plat::ResetWaveOutLog();
    }
    // The track is built when the fixture is constructed, so it is ready before SetUp writes it
    // into the movie.
    const testkit::SmackerTrack track = FourFramesOfSound();
};

// The play loop's run: every frame's sound reaches the output, the last frame's too, and the
// run lasts as long as the four frames.
TEST_F(SmackMovieSoundTest, AWholeRunPlaysTheSoundWithThePictures) {
    // The run takes exactly 400 ms rather than 300, because the run plays the last frame's 100 ms
    // of sound to the end. Afterwards every frame's bytes have been played and no output device is
    // left open.
    const uint32_t start = Clock().Peek();
    EXPECT_EQ(RunSmackMovieDlg("C:\\MOVIE.SMK", 1, 0x100000, 1.0f, 0, 0), 0);
    EXPECT_EQ(Clock().Peek() - start, 400u);
    EXPECT_EQ(plat::WaveOutPlayed(), StereoBytes(track));
    EXPECT_EQ(plat::OpenWaveOutDevices(), 0);
}

// The pause key stops the sound where it is; any key goes on with it and with the frames.
TEST_F(SmackMovieSoundTest, ThePauseHoldsTheSound) {
    // Sound flows at 22 samples per millisecond and 4 bytes per stereo sample. After 40 ms that is
    // 40 × 88 = 3,520 bytes. The pause is taken on the next Tick, 20 ms later, at 5,280 bytes. Two
    // further seconds while paused add nothing.
    ASSERT_EQ(Start(), 1);
    dlg->Player()->DrawFrame();
    Tick(40);
    EXPECT_EQ(plat::WaveOutPlayedBytes(), 40u * 22 * 4);
    Key('P', true);
    Tick(20);
    Key('P', false);
    ASSERT_EQ(dlg->Player()->State(), SmackPlayer::kPaused);
    const size_t held = plat::WaveOutPlayedBytes();
    EXPECT_EQ(held, 60u * 22 * 4);
    Tick(1000);
    Tick(1000);
    EXPECT_EQ(plat::WaveOutPlayedBytes(), held);
    dlg->OnChar('x');
    EXPECT_EQ(dlg->Player()->State(), SmackPlayer::kPlaying);
    // Frame 1 is due when frame 0's sound has played, 40 ms on.
    Clock().Advance(39);
    EXPECT_NE(plat::SmackWait(dlg->Player()->Handle()), 0u);
    EXPECT_EQ(plat::SmackWait(dlg->Player()->Handle()), 0u);
    // 2,200 × 4 = 8,800 bytes is all of frame 0's sound, the same point at which SmackWait reports
    // frame 1 as due.
    EXPECT_EQ(plat::WaveOutPlayedBytes(), 2200u * 4);
}

// Esc ends the movie and its sound at once.
TEST_F(SmackMovieSoundTest, EscSilencesTheMovieAtOnce) {
    // After 10 ms, 10 × 88 = 880 bytes have played. Esc is followed by Finish. The clock then
    // moves 500 ms and the time is read. The count still being 880 shows that no more output
    // happened after Esc, and no output device remains open.
    ASSERT_EQ(Start(), 1);
    dlg->Player()->DrawFrame();
    Tick(10);
    dlg->OnChar(27);
    dlg->Finish();
    Clock().Advance(500);
    (void)plat::timeGetTime();
    EXPECT_EQ(plat::WaveOutPlayedBytes(), 10u * 22 * 4);
    EXPECT_EQ(plat::OpenWaveOutDevices(), 0);
}

}  // namespace

#endif  // WARDHALL_HAVE_FFMPEG
