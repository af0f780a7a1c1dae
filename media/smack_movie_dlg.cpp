/*
 * Plays Smacker movies by decoding frames straight into the DirectDraw primary surface inside a
 * modal dialog. SmackPlayer holds the library handle, the surface and its type, and advances one
 * frame per DrawFrame call until it marks itself ended. SmackMovieDlg::Play runs Start (player,
 * captions, volume, black screen), then DoModal and Finish. Init's loop pumps messages and draws
 * frames, OnTimer polls the pause key and moves the captions on an elapsed-time clock, and OnChar
 * ends or skips the movie. Losing focus closes the handle; regaining it reopens the movie from its
 * first frame or ends the dialog.
 */
#include "media/smack_movie_dlg.h"

#include <algorithm>
#include <cstring>

#include "core/debug_log.h"
#include "core/file_faults.h"
#include "core/game_settings.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "media/movie_dlg.h"
#include "media/movie_host.h"
#include "platform/clock.h"
#include "platform/direct_draw_surface.h"
#include "platform/display_surfaces.h"
#include "platform/keyboard.h"
#include "platform/messages.h"
#include "platform/virtual_keys.h"
#include "windows/dd_video.h"
#include "windows/win_man.h"

namespace {

// An offset into the key bindings of the game state; the byte stored there is used as a
// virtual-key code.
constexpr int kPauseKeyBinding = 16;  // the "Pause" entry of the key bindings
// Shared by every player and rewritten by each constructor; 0 means the library cannot draw to the
// primary surface, and Open and DrawFrame then refuse to work.
uint32_t gSmackSurfaceType = 0;

int PauseKey() {
    return gGameState.Byte(kKeyBindingsOffset + kPauseKeyBinding);
}

// Truncates to kSmackNameSize - 1 characters and always terminates; a null source leaves an empty
// name.
void CopyName(char* to, const char* from) {
    to[0] = 0;
    if (from == nullptr) return;
    std::strncpy(to, from, kSmackNameSize - 1);
    to[kSmackNameSize - 1] = 0;
}

}  // namespace

// ---- player ------------------------------------------------------------------------------------

SmackPlayer::SmackPlayer(uint32_t openFlags) : openFlags_(openFlags) {
    // A failed GetPrimarySurface leaves the pointer null, so the library is asked about no surface
    // and the player keeps none. On an 800-wide screen the frame is drawn at 80,120; other widths
    // keep the members' initial position.
    plat::IDirectDrawSurface* surface = nullptr;
    if (pgDDVideo != nullptr && pgDDVideo->GetPrimarySurface(&surface) < 0) surface = nullptr;
    gSmackSurfaceType = plat::SmackDDSurfaceType(surface);
    surface_ = gSmackSurfaceType != 0 ? surface : nullptr;
    if (ScreenWidth() == 800) {
        drawX_ = 80;
        drawY_ = 120;
    }
}

SmackPlayer::~SmackPlayer() {
    Close();
}

uint32_t SmackPlayer::SurfaceType() {
    return gSmackSurfaceType;
}

// Any handle already open is closed first. name_ is kept so that Reopen can open the same file
// again; 1 on success, 0 otherwise.
int SmackPlayer::Open(const char* path) {
    if (path == nullptr || surface_ == nullptr || gSmackSurfaceType == 0) return 0;
    Close();
    CopyName(name_, path);
    plat::SmackSoundUseDirectSound(nullptr);
    handle_ = plat::SmackOpen(name_, openFlags_ | kSmackOpenFlagsAdded, -1);
    if (handle_ == nullptr) {
        // A movie that is there but does not play is told; one not there is the disc's matter.
        const FaultReason why = ReadFaultOf(name_);
        if (why != FaultReason::kMissing && why != FaultReason::kFolderMissing) {
            ReportFailure("SmackPlayer: %s cannot be played\n", name_);
            NoteFileFault(FileFault::kNotRead, name_, why);
        }
        return 0;
    }
    state_ = kOpen;
    return 1;
}

// Opens the stored name_ again and reports nothing on failure; the new handle starts at the file's
// first frame.
int SmackPlayer::Reopen() {
    Close();
    plat::SmackSoundUseDirectSound(nullptr);
    handle_ = plat::SmackOpen(name_, openFlags_ | kSmackOpenFlagsAdded, -1);
    if (handle_ == nullptr) return 0;
    state_ = kOpen;
    return 1;
}

// Only sets the state; frames are advanced by DrawFrame from the dialog's loop.
int SmackPlayer::Play() {
    if (handle_ == nullptr) return 0;
    state_ = kPlaying;
    return 1;
}

void SmackPlayer::Close() {
    if (handle_ != nullptr) plat::SmackClose(handle_);
    handle_ = nullptr;
}

// A volume outside 0-100 becomes full volume rather than being clamped, so -5 plays as loud as
// 100; 50 gives half of kSmackFullVolume.
void SmackPlayer::SetVolume(int volume) {
    if (volume < 0 || volume > 100) volume = 100;
    const uint32_t level = std::min<uint32_t>(
        static_cast<uint32_t>(volume) * kSmackFullVolume / 100, kSmackFullVolume);
    if (handle_ != nullptr) plat::SmackVolumePan(handle_, kSmackAllTracks, level, kSmackCentrePan);
}

void SmackPlayer::SoundOnOff(int on) {
    if (handle_ != nullptr) plat::SmackSoundOnOff(handle_, on ? 1 : 0);
}

void SmackPlayer::Goto(uint32_t frame) {
    if (handle_ != nullptr) plat::SmackGoto(handle_, frame);
}

void SmackPlayer::DrawFrame() {
    if (gSmackSurfaceType == 0 || surface_ == nullptr || handle_ == nullptr) return;
    plat::DDSURFACEDESC desc;
    plat::HRESULT locked = surface_->Lock(&desc, plat::DDLOCK_WAIT);
    if (locked == plat::DDERR_SURFACELOST && surface_->Restore() == plat::DD_OK)
        locked = surface_->Lock(&desc, plat::DDLOCK_WAIT);
    if (locked == plat::DD_OK) {
        // The surface's own height, not the movie's: the library cuts the frame to it (and to
        // the columns the pitch holds), so a large movie is never written past the surface.
        plat::SmackToBuffer(handle_, static_cast<uint32_t>(drawX_), static_cast<uint32_t>(drawY_),
                            static_cast<uint32_t>(desc.pitch), desc.height, desc.surface,
                            gSmackSurfaceType);
        // With the lockVideo setting the frame is finished while the surface is still locked;
        // otherwise the surface is unlocked first.
        const bool lockVideo = pgUserSettings != nullptr && pgUserSettings->lockVideo != 0;
        if (lockVideo) {
            plat::SmackDoFrame(handle_);
            surface_->Unlock(nullptr);
        } else {
            surface_->Unlock(nullptr);
            plat::SmackDoFrame(handle_);
        }
        // The frame went straight into the primary surface; this loop pumps its own messages,
        // so it shows the screen itself.
        plat::PresentDisplay();
    }
    // A frame that could not be drawn still passes.
    (void)plat::SmackToBufferRect(handle_, 2);
    // With 100 frames, last is 99: at frame 98 the player advances; at 99 it advances once more
    // and ends; past 99 it ends without advancing.
    const uint32_t last = handle_->frames > 0 ? handle_->frames - 1 : 0;
    if (handle_->frameNum < last) {
        plat::SmackNextFrame(handle_);
    } else {
        if (handle_->frameNum == last) plat::SmackNextFrame(handle_);
        state_ = kEnded;
    }
}

// ---- dialog ------------------------------------------------------------------------------------

int ComputeSmackMovieVolume() {
    // For movie volume 80 and master 50 the result is 40; a one-shot script volume of 50 then
    // makes it 20. NextVolume is consumed even when the result is 0 only if nothing is muted.
    if (pgUserSettings == nullptr) return 0;
    const GameSettings& s = *pgUserSettings;
    if (s.systemMute || s.soundMute) return 0;
    int volume = s.movieVolume * s.masterVolume / 100;
    if (pgScriptVM != nullptr) volume = pgScriptVM->NextVolume() * volume / 100;
    return volume;
}

SmackMovieDlg::SmackMovieDlg() : Dialog(kTemplateId, nullptr, nullptr) {}

SmackMovieDlg::~SmackMovieDlg() {
    if (pgWinMan != nullptr) pgWinMan->KillTimer(this, kTimerId);
}

void SmackMovieDlg::Play(const char* path, int captionsOn, uint32_t openFlags, float factor,
                         int fullFrame, float msPerFrame) {
    // When Start fails the dialog never runs, but captions Start may already have loaded are still
    // freed.
    if (Start(path, captionsOn, openFlags, factor, fullFrame, msPerFrame)) {
        DoModal();
        Finish();
    }
    captions.Free();
}

int SmackMovieDlg::Start(const char* path, int captionsOn, uint32_t openFlags, float factor,
                         int fullFrame, float msPerFrame) {
    CopyName(name_, path);
    // Only an intro movie lets Space jump to kSkipFrame instead of ending.
    intro_ = IsIntroMovie(name_) ? 1 : 0;
    factor_ = factor;
    msPerFrame_ = msPerFrame;
    player_ = std::make_unique<SmackPlayer>(openFlags);
    // Captions are loaded only for a movie that is not full-frame and only with captioning on.
    if (fullFrame == 0 && captionsOn != 0) {
        AAFont* font = pgWinMan != nullptr ? pgWinMan->GetDlgFont() : nullptr;
        captions.Load(name_, kCaptionKindSmacker, nullptr, 0, font,
                      (font != nullptr ? font->LineHeight() : 0) + 2, 0);
    }
    if (!player_->Open(name_)) return 0;
    volume_ = ComputeSmackMovieVolume();
    player_->SetVolume(volume_);
    // The baseline of the caption clock; OnTimer adds the time since this moment to elapsed_.
    lastTime_ = plat::timeGetTime();
    player_->Play();
    BlackScreen();
    return 1;
}

void SmackMovieDlg::Finish() {
    if (player_ != nullptr) player_->Close();
    captions.Free();
}

void SmackMovieDlg::Init() {
    stop_ = 0;
    endCode_ = kNone;
    (void)plat::GetAsyncKeyState(PauseKey());
    Move(-1, -1);
    Size(0, 0, 1);
    Hide(0);
    captions.Show(0);
    if (pgWinMan != nullptr) pgWinMan->SetTimer(kTimerMs, kTimerId, this);
    // Each pass handles at most kMessagesPerPass messages, then draws one frame when the library
    // says it is time.
    for (;;) {
        for (int i = 0; i < kMessagesPerPass; ++i) {
            plat::MSG msg;
            if (!plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) break;
            if (msg.message == plat::WM_QUIT) {
                // The quit is for the main loop: end the movie and pass it on.
                OnCancel();
                plat::PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            plat::TranslateMessage(&msg);
            plat::DispatchMessage(&msg);
        }
        if (stop_) return;
        if (player_ == nullptr) return;
        if (player_->State() != SmackPlayer::kPlaying) {
            // Paused: only messages; a moment's rest instead of a spin.
            plat::Sleep(1);
            continue;
        }
        // A nonzero SmackWait means the next frame is not due yet, so the loop goes back to the
        // messages.
        if (plat::SmackWait(player_->Handle())) continue;
        player_->DrawFrame();
        if (player_->State() == SmackPlayer::kEnded) {
            OnCancel();
            return;
        }
    }
}

void SmackMovieDlg::OnTimer(int id) {
    // timerGuard_ stops a tick from running inside another and is left set while the application
    // has no focus, so ticks are ignored then.
    if (id != kTimerId || timerGuard_) return;
    timerGuard_ = 1;
    if (player_ == nullptr) {
        timerGuard_ = 0;
        return;
    }
    if (player_->State() == SmackPlayer::kEnded) {
        endCode_ = kEnded;
        timerGuard_ = 0;
        OnCancel();
        return;
    }
    if (player_->State() == SmackPlayer::kPlaying) {
        // The low bit reports a press since the last query, so one press pauses once.
        if (plat::GetAsyncKeyState(PauseKey()) & 1) Pause(1);
    } else if (pauseTextCount_ > 0) {
        DrawPauseText();
        --pauseTextCount_;
    }
    if (player_->State() == SmackPlayer::kPlaying) {
        const uint32_t now = plat::timeGetTime();
        elapsed_ += now - lastTime_;
        lastTime_ = now;
        // The caption time is elapsed milliseconds times factor_. With msPerFrame_ set, a gap over
        // 250 ms from the frame's time snaps to it: frame 100 at 66.6 ms gives 6660, and a clock
        // of 7000 is replaced by 6660.
        int32_t t = static_cast<int32_t>(static_cast<float>(elapsed_) * factor_);
        if (msPerFrame_ != 0) {
            const auto f =
                static_cast<int32_t>(static_cast<float>(player_->CurrentFrame()) * msPerFrame_);
            if (t + 250 < f || t - 250 > f) t = f;
        }
        captions.Show(t);
    }
    timerGuard_ = 0;
}

// The notice is centred, drawn black one pixel down and right and then yellow on top. The screen
// under it is grabbed only once, so Pause(0) can put it back.
void SmackMovieDlg::DrawPauseText() {
    if (pgWinMan == nullptr) return;
    AAFont* font = pgWinMan->GetDlgFont();
    if (font == nullptr) return;
    char text[256];
    PauseNoticeText(text, sizeof text);
    const int width = font->TextWidth(text);
    const bool wide = ScreenWidth() == 800;
    const int x = ((wide ? 800 : 640) - width) / 2;
    const int y = wide ? 160 : 100;
    pauseRect_ = Rect(x, y, x + width + 2, y + 3 + font->LineHeight(), 0);
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr) {
        if (savedArea_ == nullptr)
            savedArea_ =
                screen->Grab(pauseRect_.left, pauseRect_.top, pauseRect_.right, pauseRect_.bottom);
        screen->aaFont = font;
        screen->color = gBlackPixel;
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

// Pausing banks the elapsed time; resuming resets lastTime_, so the time spent paused never
// reaches the captions.
void SmackMovieDlg::Pause(int on) {
    if (player_ == nullptr) return;
    const uint32_t now = plat::timeGetTime();
    if (on) {
        player_->SoundOnOff(0);
        elapsed_ += now - lastTime_;
        lastTime_ = now;
        player_->SetState(SmackPlayer::kPaused);
        pauseTextCount_ = 1;
        return;
    }
    // The notice's rectangle is filled black and then the grabbed screen area is drawn back over
    // it.
    if (pgWinMan != nullptr) {
        Canvas* screen = pgWinMan->BeginPaint(nullptr);
        if (screen != nullptr) {
            screen->SetInk(0, -1);
            screen->fillFlag = 1;
            screen->color = gBlackPixel;
            screen->Rectangle(pauseRect_.left, pauseRect_.top, pauseRect_.right, pauseRect_.bottom);
            if (savedArea_ != nullptr)
                screen->Blit(pauseRect_.left, pauseRect_.top, savedArea_.get());
        }
        pgWinMan->EndPaint();
    }
    savedArea_.reset();
    (void)plat::GetAsyncKeyState(PauseKey());
    lastTime_ = now;
    player_->Play();
    player_->SoundOnOff(1);
}

void SmackMovieDlg::OnChar(int code) {
    // While paused any key only resumes; it does not also end or skip.
    if (player_ != nullptr && player_->State() == SmackPlayer::kPaused) {
        Pause(0);
        return;
    }
    switch (code) {
        case 13:
            OnCancel();
            endCode_ = kEnter;
            break;
        case 27:
            // A negative key state means Ctrl is held, and Escape is then ignored.
            if (plat::GetAsyncKeyState(plat::VK_CONTROL) >= 0) {
                OnCancel();
                endCode_ = kSkipped;
            }
            break;
        case 32:
            if (intro_ && player_ != nullptr && player_->CurrentFrame() < kSkipFrame) {
                player_->SoundOnOff(0);
                player_->Goto(kSkipFrame);
                player_->SoundOnOff(1);
                // The caption clock is set to kSkipClock so the captions follow the jump.
                elapsed_ = kSkipClock;
                lastTime_ = plat::timeGetTime();
            } else {
                OnCancel();
                endCode_ = kSkipped;
            }
            break;
        default:
            break;
    }
}

void SmackMovieDlg::OnCancel() {
    // stop_ makes Init's loop return after its current pass.
    stop_ = 1;
    if (pgWinMan != nullptr) pgWinMan->KillTimer(kTimerId, this);
    EndDialog(0);
}

void SmackMovieDlg::BlackScreen() {
    if (pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr) {
        screen->SetInk(0, -1);
        screen->fillFlag = 1;
        screen->color = gBlackPixel;
        screen->Rectangle(0, 0, 800, 600);
    }
    pgWinMan->EndPaint();
}

void SmackMovieDlg::OnRefresh(int repaint) {
    if (repaint != 0) BlackScreen();
}

void SmackMovieDlg::OnLoseAppFocus() {
    // The guard stays set until focus returns; the handle is closed and the time played so far is
    // banked.
    timerGuard_ = 1;
    if (player_ == nullptr) return;
    player_->SetState(SmackPlayer::kPaused);
    player_->Close();
    const uint32_t now = plat::timeGetTime();
    elapsed_ += now - lastTime_;
    lastTime_ = now;
}

void SmackMovieDlg::OnAcquireAppFocus() {
    // In a scene with the notebook open the movie ends as if Enter had been pressed.
    if (gGameState.Byte(kSceneActiveOffset) != 0 && GetMovieHost().NotebookOpen()) {
        OnCancel();
        endCode_ = kEnter;
    } else if (player_ != nullptr && player_->Reopen()) {
        lastTime_ = plat::timeGetTime();
        // The reopened movie starts from its first frame, so the caption clock restarts at 0 too.
        elapsed_ = 0;
        player_->SetVolume(volume_);
        player_->Play();
        GetMovieHost().ClearTitlePictureRequest();
    } else {
        OnCancel();
        endCode_ = kEnter;
    }
    timerGuard_ = 0;
}

int RunSmackMovieDlg(const char* path, int captionsOn, uint32_t openFlags, float factor,
                     int fullFrame, float msPerFrame) {
    // Pending presses of the pause key and Ctrl are discarded before the movie starts.
    auto dialog = std::make_unique<SmackMovieDlg>();
    (void)plat::GetAsyncKeyState(PauseKey());
    (void)plat::GetAsyncKeyState(plat::VK_CONTROL);
    dialog->Play(path, captionsOn, openFlags, factor, fullFrame, msPerFrame);
    // 1 only for kEnter (the Enter key or the focus-regain endings); a skip, the movie's end or a
    // quit give 0.
    return dialog->EndCode() == SmackMovieDlg::kEnter ? 1 : 0;
}
