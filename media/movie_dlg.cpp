/*
 * Plays an MCI movie (DVD/MPEG or AVI) in an invisible modal dialog whose 80 ms timer drives
 * everything. Start picks the screen rectangle, loads the captions, and opens and starts the
 * device. The modal loop then runs Tick on each timer event: it keeps a caption clock from
 * timeGetTime scaled by factor_ and resynchronised to the device position, draws the pause notice,
 * detects the end and reads keys. busy_ holds ticks off while the dialog is starting, finishing,
 * already in a tick or without focus; OnCancel sets stopped_ and ends the modal run, after which
 * Finish closes or keeps the device. Losing the application focus closes the device, and regaining
 * it reopens the device and replays from the start after a countdown.
 */
#include "media/movie_dlg.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/debug_log.h"
#include "core/game_settings.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "media/mci_media.h"
#include "media/movie_host.h"
#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/direct_draw.h"
#include "platform/keyboard.h"
#include "platform/virtual_keys.h"
#include "platform/windows_api.h"
#include "windows/dd_video.h"
#include "windows/mouse_man.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

namespace {

// Added to the key-bindings offset; the byte there is the pause key's code, and a 0 there is
// treated as no pause key.
constexpr int kPauseKeyBinding = 16;  // the "Pause" entry of the key bindings
constexpr plat::DWORD kCooperativeNormal = 8;
constexpr plat::DWORD kCooperativeExclusive = 0x11;

// Without user settings every display bit reads as off, so the default paths are taken everywhere.
int32_t MciDisplay() {
    return pgUserSettings != nullptr ? pgUserSettings->mciDisplay : 0;
}

// GetAsyncKeyState sets the sign bit while the key is held, so a negative result means held at
// this moment, not a queued press.
bool KeyDown(int vk) {
    return plat::GetAsyncKeyState(vk) < 0;
}

int PauseKey() {
    return gGameState.Byte(kKeyBindingsOffset + kPauseKeyBinding);
}

// Lower-case ASCII letters are raised so that a typed character can be compared with the pause
// binding, e.g. 'p' becomes 'P'.
int UpperCase(int key) {
    return key >= 'a' && key <= 'z' ? key - ('a' - 'A') : key;
}

// Failures are not returned to the caller; only the six named errors reach the debugger, and any
// other failing result is dropped silently.
void SetCooperation(plat::DWORD flags) {
    if (pgDDVideo == nullptr) return;
    const plat::HRESULT result = pgDDVideo->SetCooperativeLevel(flags);
    if (result >= 0) return;
    // Only written to the debugger, by name.
    const char* name = nullptr;
    switch (result) {
        case plat::DDERR_EXCLUSIVEMODEALREADYSET:
            name = "DDERR_EXCLUSIVEMODEALREADYSET\n";
            break;
        case plat::DDERR_HWNDALREADYSET:
            name = "DDERR_HWNDALREADYSET\n";
            break;
        case plat::DDERR_HWNDSUBCLASSED:
            name = "DDERR_HWNDSUBCLASSED\n";
            break;
        case plat::DDERR_INVALIDOBJECT:
            name = "DDERR_INVALIDOBJECT\n";
            break;
        case plat::DDERR_INVALIDPARAMS:
            name = "DDERR_INVALIDPARAMS\n";
            break;
        case plat::DDERR_OUTOFMEMORY:
            name = "DDERR_OUTOFMEMORY\n";
            break;
        default:
            break;
    }
    if (name != nullptr) plat::OutputDebugString(name);
}

// Null when there is no video object or the query fails.
plat::IDirectDrawSurface* PrimarySurface() {
    plat::IDirectDrawSurface* surface = nullptr;
    if (pgDDVideo == nullptr || pgDDVideo->GetPrimarySurface(&surface) < 0) return nullptr;
    return surface;
}

// abs(to - from) + 1 in the 32-bit arithmetic the area has always been computed in: the
// difference wraps, and the lowest value stays negative.
int32_t WrapSpan(int32_t from, int32_t to) {
    // Example: from 10 to 5 makes d wrap to 0xFFFFFFFB, which reads as -5 signed, so the magnitude
    // is 5 and the result 6, the same as from 5 to 10.
    const uint32_t d = static_cast<uint32_t>(to) - static_cast<uint32_t>(from);
    const uint32_t magnitude = static_cast<int32_t>(d) < 0 ? 0u - d : d;
    return static_cast<int32_t>(magnitude + 1u);
}

}  // namespace

MovieRect ChooseMovieRect(int screenWidth, int fullFrame, int32_t mciDisplay,
                          const int32_t area[4]) {
    // On a 640-wide screen a usable MCIAREA wins: area {100, 50, 300, 250} gives w = h = 201 and
    // the rectangle {100, 50, 201, 201}. An area whose corners are equal gives 1 by 1 and falls
    // through to the fixed rectangles, with wide own-window checked before plain own-window.
    if (screenWidth == 640) {
        const int w = WrapSpan(area[0], area[2]);
        const int h = WrapSpan(area[1], area[3]);
        if (w > 1 && h > 1) return {area[0], area[1], w, h};
        if (fullFrame) return {0, 0, 640, 480};
        if ((mciDisplay & kMovieOwnWindow) && (mciDisplay & kMovieWideOwnWindow))
            return {0, 48, 640, 356};
        if (mciDisplay & kMovieOwnWindow) return {50, 48, 540, 360};
        return {0, 60, 640, 345};
    }
    // Every other width gets an 800x600 layout at x 40, width 720; MCIAREA is not consulted there.
    if (fullFrame) return {40, 60, 720, 480};
    if (mciDisplay & kMovieOwnWindow) return {40, 60, 720, 400};
    return {40, 140, 720, 320};
}

// Example: movie 80 and master 50 give 400, and a next volume of 50 then makes it 200; integer
// division truncates at each step.
int ComputeMciMovieVolume() {
    if (pgUserSettings == nullptr) return 0;
    const GameSettings& s = *pgUserSettings;
    if (s.systemMute || s.soundMute) return 0;
    int volume = s.movieVolume * s.masterVolume / 10;
    if (pgScriptVM != nullptr) volume = volume * pgScriptVM->NextVolume() / 100;
    return volume;
}

bool IsIntroMovie(const char* path) {
    if (path == nullptr) return false;
    const char* name = path;
    // name ends just past the last backslash, slash or colon, so a drive letter and folders are
    // ignored; the comparison is case sensitive.
    for (const char* p = path; *p != 0; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    return std::strcmp(name, "C01.022") == 0;
}

const char* PauseNoticeText(char* buffer, int size) {
    // A bad buffer yields a literal empty string and nothing is written. The buffer is cleared
    // first so that it reads empty when there are no resources.
    if (buffer == nullptr || size <= 0) return "";
    buffer[0] = 0;
    if (pgRes != nullptr) pgRes->GetString(kStrPauseNotice, buffer, size);
    return buffer;
}

MovieDlg::MovieDlg() : Dialog(kTemplateId, nullptr, nullptr) {}

// Kills the timer in case the dialog is destroyed without OnCancel having done it.
MovieDlg::~MovieDlg() {
    if (pgWinMan != nullptr) pgWinMan->KillTimer(this, kTimerId);
}

void MovieDlg::Play(int kind, const char* file, int captionsOn, int openOption, float factor,
                    int fullFrame, int frameDuration) {
    // A failed Start skips the modal run and Finish, but the captions already loaded are still
    // freed below.
    if (Start(kind, file, captionsOn, openOption, factor, fullFrame, frameDuration)) {
        DoModal();
        Finish();
    }
    captions.Free();
}

int MovieDlg::Start(int kind, const char* file, int captionsOn, int openOption, float factor,
                    int fullFrame, int frameDuration) {
    const int32_t display = MciDisplay();
    // With the force bit set, the caller's open option becomes 1.
    if (display & kMovieForceOpenOption) openOption = 1;
    smallScreen_ = ScreenWidth() == 640 ? 1 : 0;
    fileName_[0] = 0;
    if (file != nullptr) {
        // strncpy leaves a name of 127 or more characters unterminated, hence the explicit
        // terminator; longer names are cut.
        std::strncpy(fileName_, file, kMovieFileNameSize - 1);
        fileName_[kMovieFileNameSize - 1] = 0;
    }
    kind_ = kind;
    factor_ = factor;
    frameDuration_ = frameDuration;
    if (captionsOn) {
        AAFont* font = pgWinMan != nullptr ? pgWinMan->GetDlgFont() : nullptr;
        // No list box and no accumulation, so captions draw on the screen. Lines are two pixels
        // taller than the dialog font (2 with no font), and trackMinusOne 0 selects the first
        // track.
        captions.Load(fileName_, kind, nullptr, 0, font, (font ? font->LineHeight() : 0) + 2, 0);
    }
    // Normal cooperation is set before the device opens; Finish puts the exclusive level back.
    if (display & kMovieNormalCooperation) SetCooperation(kCooperativeNormal);
    const int32_t zeroArea[4] = {0, 0, 0, 0};
    rect_ = ChooseMovieRect(ScreenWidth(), fullFrame, display,
                            pgUserSettings != nullptr ? pgUserSettings->mciArea : zeroArea);
    MovieHost& host = GetMovieHost();
    if (!gMciMedia.Open(kind, fileName_, host.MainWindow(), rect_.x, rect_.y, rect_.width,
                        rect_.height, openOption)) {
        // A device half opened by the failed open is not left behind.
        gMciMedia.Close();
        char text[256] = {};
        char caption[128] = {};
        if (pgRes != nullptr) {
            pgRes->GetString(kStrCheckVideoCard, text, sizeof text);
            pgRes->GetString(kStrMpegDriverError, caption, sizeof caption);
        }
        MouseMan* mouse = Mouse();
        if (mouse != nullptr) mouse->ShowMouse();
        // The mouse is shown only while the error box is up. Returning 0 makes Play skip the modal
        // run.
        Message_Box(text, caption, 2);
        if (mouse != nullptr) mouse->HideMouse(1);
        return 0;
    }
    // The setup result is ignored, and a null surface is passed when the primary surface cannot be
    // had.
    if (display & kMovieSurfaceExtension) (void)SetupMCISurface(PrimarySurface(), 0);
    gMciMedia.CentreCrop();
    if (display & (kMovieOwnWindow | kMoviePutWindow))
        gMciMedia.PutWindow(rect_.x, rect_.y, rect_.width, rect_.height);
    if (display & kMoviePutDestination)
        gMciMedia.PutDestination(rect_.x, rect_.y, rect_.width, rect_.height);
    gMciMedia.SetAudioVolume(ComputeMciMovieVolume());
    BlackScreen();
    if (host.MainWindow() != nullptr) plat::SetFocus(host.MainWindow());
    // busy_ starts at 1 and is cleared only after the clock is set, so no tick runs before
    // playback has started.
    gMciMedia.Play(nullptr);
    elapsed_ = 0;
    lastTime_ = plat::timeGetTime();
    busy_ = 0;
    return 1;
}

void MovieDlg::Finish() {
    // Blocks any further tick from touching the device while it is being closed.
    busy_ = 1;
    const int32_t display = MciDisplay();
    // An own-window display keeps its device for CloseKeptMciDevice unless told to close it.
    if (!((display & kMovieOwnWindow) && !(display & kMovieCloseOwnWindow))) gMciMedia.Close();
    if (display & kMovieNormalCooperation) SetCooperation(kCooperativeExclusive);
}

void MovieDlg::Init() {
    stopped_ = 0;
    // Showing time 0 puts the caption due at the start on display before the first tick.
    captions.Show(0);
    Move(-1, -1);
    Size(0, 0, 1);
    if (pgWinMan != nullptr) pgWinMan->SetTimer(kTimerMs, kTimerId, this);
    Hide(0);
    // Stays kNone until a key, the end or a focus event sets it.
    result_ = kNone;
}

void MovieDlg::OnTimer(int id) {
    // Ticks that arrive during a tick, or while start, finish or focus loss has set busy_, are
    // dropped rather than queued.
    if (id != kTimerId || busy_) return;
    busy_ = 1;
    Tick();
    busy_ = 0;
}

void MovieDlg::Tick() {
    // While the restart countdown runs nothing else happens. It counts only on ticks when no world
    // is loading, so 30 ticks take at least 2.4 s.
    if (startCountdown_ > 0) {
        if (!GetMovieHost().WorldLoading() && --startCountdown_ == 0) {
            // The deferred restart after the focus came back: from the beginning.
            GetMovieHost().PrepareDisplay();
            BlackScreen();
            gMciMedia.Place(nullptr);
            gMciMedia.Rewind(nullptr);
            gMciMedia.Play(nullptr);
            elapsed_ = 0;
            lastTime_ = plat::timeGetTime();
        }
        return;
    }
    // For kNoticeTicks ticks after a pause, the notice is redrawn on each tick and the end check
    // and keys are skipped.
    if (noticeTicks_ > 0) {
        DrawNotice();
        --noticeTicks_;
        return;
    }
    if (stopped_) return;
    const int state = gMciMedia.State();
    // Any other device state skips the whole tick, keys included.
    if (state != kMciPlaying && state != kMciStopped) return;
    if (state == kMciPlaying) {
        const uint32_t now = plat::timeGetTime();
        // The unsigned subtraction keeps the difference right across a timeGetTime wrap.
        elapsed_ += static_cast<int32_t>(now - lastTime_);
        lastTime_ = now;
        // Example: elapsed 1000 ms with factor 1.3 gives t = 1300.
        int32_t t = static_cast<int32_t>(static_cast<float>(elapsed_) * factor_);
        if (!(MciDisplay() & kMovieNoResync)) {
            const int32_t position = gMciMedia.GetTimePosition(nullptr);
            // Caption times count the dialog's clock (elapsed ms x factor) and the device reports
            // milliseconds, so the position is put in those units. A failed query (-1) is skipped.
            if (position >= 0) {
                const auto p = static_cast<int32_t>(static_cast<float>(position) * factor_);
                // Resync happens only past a 250 tolerance: with t = 1300 and a position of 1500
                // ms, p = 1950 is 650 away, so 1950 is shown. elapsed_ itself is not corrected, so
                // the next tick compares again. A zero position is ignored.
                if (p != 0 && (t + 250 < p || t - 250 > p)) t = p;
            }
        }
        // While paused (the stopped state) captions are not refreshed, but the end check and keys
        // below still run.
        captions.Show(t);
    }
    if (gMciMedia.IsStopped()) {
        // result_ is set before OnCancel, so OnCancel sees kEnded and leaves an own-window device
        // unfrozen.
        result_ = kEnded;
        OnCancel();
        return;
    }
    ReadKeys();
}

void MovieDlg::ReadKeys() {
    // Holding Ctrl suppresses every key, Escape included. Keys are polled only once per tick.
    if (KeyDown(plat::VK_CONTROL)) return;
    if (KeyDown(plat::VK_ESCAPE)) {
        OnCancel();
        // Set after OnCancel, which therefore still saw the earlier result and froze and paused
        // the device.
        result_ = kSkipped;
    } else if (KeyDown(plat::VK_SPACE)) {
        // Only the first Space in the intro tries to jump. skipUsed_ makes any later Space end the
        // movie, as does a jump that SkipIntro refuses.
        if (IsIntroMovie(fileName_) && !skipUsed_) {
            skipUsed_ = 1;
            if (SkipIntro()) return;
        }
        OnCancel();
        result_ = kSkipped;
    } else if (KeyDown(plat::VK_RETURN)) {
        OnCancel();
        result_ = kEnter;
    } else if (PauseKey() != 0 && KeyDown(PauseKey())) {
        // The held pause key goes through OnChar as kPauseKeyChar, the one value OnChar pauses on.
        OnChar(kPauseKeyChar);
    }
}

int MovieDlg::SkipIntro() {
    const int32_t display = MciDisplay();
    // Play-from always jumps. By-frame jumps only before frame kSkipFrameLimit. Otherwise
    // skip-ends lets Space end the movie, and the frame seek is used only before kSkipToMs.
    if (display & kMovieSkipByPlayFrom) {
        JumpAhead();
        return 1;
    }
    if (display & kMovieSkipByFrame) {
        if (gMciMedia.GetFramePosition(nullptr) >= kSkipFrameLimit) return 0;
        JumpAhead();
        return 1;
    }
    if (display & kMovieSkipEnds) return 0;
    if (gMciMedia.GetTimePosition(nullptr) >= kSkipToMs) return 0;
    gMciMedia.SeekToFrame(kSkipToFrame, nullptr);
    gMciMedia.Play(nullptr);
    // The short sleep comes before the clock is re-based; elapsed_ is set to kSkipClock rather
    // than continued, so captions follow the jump.
    plat::Sleep(100);
    lastTime_ = plat::timeGetTime();
    elapsed_ = kSkipClock;
    return 1;
}

void MovieDlg::JumpAhead() {
    // The device is stopped first, then PlayFrom and Play; the clock is re-based as on the
    // frame-seek path.
    gMciMedia.Stop(nullptr);
    gMciMedia.PlayFrom(kSkipToMs, nullptr);
    gMciMedia.Play(nullptr);
    plat::Sleep(100);
    lastTime_ = plat::timeGetTime();
    elapsed_ = kSkipClock;
}

void MovieDlg::OnChar(int key) {
    // A paused movie reports the stopped state, so a character in that state means resume.
    const bool paused = gMciMedia.State() == kMciStopped;
    if (paused) {
        // Characters do nothing while the notice is still being drawn, and the pause key itself
        // (compared upper-cased) does not resume.
        if (noticeTicks_ > 0) return;
        if (UpperCase(key) == PauseKey()) return;
        // The notice is blacked out and the device resumed; resetting lastTime_ keeps the paused
        // time out of elapsed_.
        ClearNotice();
        gMciMedia.Unfreeze();
        gMciMedia.Play(nullptr);
        lastTime_ = plat::timeGetTime();
    } else if (key == kPauseKeyChar) {
        gMciMedia.Freeze();
        gMciMedia.Pause(nullptr);
        // elapsed_ is brought up to the pause moment, so the clock resumes from there.
        noticeTicks_ = kNoticeTicks;
        const uint32_t now = plat::timeGetTime();
        elapsed_ += static_cast<int32_t>(now - lastTime_);
        lastTime_ = now;
    }
}

int MovieDlg::NoticeWidth() const {
    char text[256];
    AAFont* font = pgWinMan != nullptr ? pgWinMan->GetDlgFont() : nullptr;
    // 0 without a dialog font; the text is fetched again on each call.
    return font != nullptr ? font->TextWidth(PauseNoticeText(text, sizeof text)) : 0;
}

void MovieDlg::DrawNotice() {
    if (pgWinMan == nullptr || pgWinMan->GetDlgFont() == nullptr) return;
    char text[256];
    PauseNoticeText(text, sizeof text);
    // Any width other than 800 uses the 640 layout.
    const int width = ScreenWidth() == 800 ? 800 : 640;
    const int y = width == 800 ? 160 : 100;
    // Example: on 800 a 300-pixel notice gives x = 250 and y = 160.
    const int x = (width - NoticeWidth()) / 2;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr) {
        screen->aaFont = pgWinMan->GetDlgFont();
        screen->color = gBlackPixel;
        // A black copy one pixel right and down, then the yellow text on top, gives a shadow.
        screen->penX = x + 1;
        screen->penY = y + 1;
        screen->DrawText(text, 0);
        screen->color = gYellowPixel;
        screen->penX = x;
        screen->penY = y;
        screen->DrawText(text, 0);
    }
    pgWinMan->EndPaint();
}

void MovieDlg::ClearNotice() {
    if (pgWinMan == nullptr) return;
    const int width = ScreenWidth() == 800 ? 800 : 640;
    const int y = width == 800 ? 160 : 100;
    const int w = NoticeWidth();
    const int x = (width - w) / 2;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr) {
        screen->fillFlag = 1;
        screen->color = gBlackPixel;
        // Blacks a 20-pixel-high box at the notice position before playback resumes.
        screen->Rectangle(x, y, x + w, y + 20);
    }
    pgWinMan->EndPaint();
}

void MovieDlg::BlackScreen() {
    if (pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr) {
        screen->fillFlag = 1;
        screen->color = gBlackPixel;
        // Always 800 by 600, whatever the screen width.
        screen->Rectangle(0, 0, 800, 600);
    }
    pgWinMan->EndPaint();
}

void MovieDlg::OnLoseAppFocus() {
    // busy_ stays set until the focus returns, so ticks leave the closed device alone.
    busy_ = 1;
    gMciMedia.Pause(nullptr);
    gMciMedia.Close();
}

void MovieDlg::OnAcquireAppFocus() {
    MovieHost& host = GetMovieHost();
    // Both this case and a failed reopen end the dialog as if Enter was pressed, so RunMovieDlg
    // returns 1.
    if (gGameState.Byte(kSceneActiveOffset) != 0 && host.NotebookOpen()) {
        // The notebook is open over a scene: the movie is not resumed.
        OnCancel();
        result_ = kEnter;
        return;
    }
    if (!gMciMedia.Reopen()) {
        OnCancel();
        result_ = kEnter;
        return;
    }
    const int32_t display = MciDisplay();
    gMciMedia.CentreCrop();
    // With the surface extension the window is not placed again.
    if (display & kMovieSurfaceExtension)
        (void)SetupMCISurface(PrimarySurface(), 0);
    else if (display & kMovieOwnWindow)
        gMciMedia.PutWindow(rect_.x, rect_.y, rect_.width, rect_.height);
    gMciMedia.SetAudioVolume(ComputeMciMovieVolume());
    BlackScreen();
    host.ClearTitlePictureRequest();
    // Tick waits kRestartTicks ticks, then plays from the start.
    startCountdown_ = kRestartTicks;
    busy_ = 0;
}

void MovieDlg::OnCancel() {
    // The freeze and pause are skipped only for an own-window movie that ended.
    if (!(result_ == kEnded && (MciDisplay() & kMovieOwnWindow))) {
        gMciMedia.Freeze();
        gMciMedia.Pause(nullptr);
    }
    busy_ = 1;
    stopped_ = 1;
    if (pgWinMan != nullptr) pgWinMan->KillTimer(kTimerId, this);
    // EndDialog returns from DoModal in Play, which then calls Finish.
    EndDialog(0);
}

int RunMovieDlg(const char* file, int kind, int captionsOn, int openOption, float factor,
                int fullFrame, int frameDuration) {
    auto dialog = std::make_unique<MovieDlg>();
    dialog->Play(kind, file, captionsOn, openOption, factor, fullFrame, frameDuration);
    // Only kEnter counts; an end, a skip or no result gives 0.
    return dialog->Result() == MovieDlg::kEnter ? 1 : 0;
}

int CloseKeptMciDevice(int redraw) {
    const int32_t display = MciDisplay();
    // Mirrors Finish: there is nothing to close unless the device was kept.
    if (!(display & kMovieOwnWindow) || (display & kMovieCloseOwnWindow)) return 0;
    const int closed = gMciMedia.Close();
    if (pgWinMan != nullptr) pgWinMan->SetFocus(nullptr);
    // The game screen is repainted only when a device actually closed and the caller asked for it.
    if (closed && redraw) GetMovieHost().RedrawGameScreen();
    return closed;
}
