// Smacker movies: SmackPlayer keeps one open movie of the Smacker library and decodes its frames
// straight into the locked primary surface at a fixed place; SmackMovieDlg is the invisible
// modal dialog that drives the frames from its own message loop, keeps the caption clock,
// handles the pause key, Enter, Esc and Space, and closes and reopens the movie when the
// application loses and regains the focus.
#pragma once

#include <cstdint>
#include <memory>

#include "media/movie_captions.h"
#include "platform/smacker.h"
#include "windows/dialog.h"

namespace plat {
class IDirectDrawSurface;
}

class Canvas;

// Bits every open adds to the player's own flags.
inline constexpr uint32_t kSmackOpenFlagsAdded = 0xFE040;
inline constexpr uint32_t kSmackAllTracks = 0xFE000;
inline constexpr uint32_t kSmackFullVolume = 0xBFFF;
inline constexpr uint32_t kSmackCentrePan = 0x8000;
inline constexpr int kSmackNameSize = 128;

class SmackPlayer {
public:
    enum : int { kNone = 0, kOpen = 1, kPlaying = 2, kPaused = 3, kEnded = 4 };

    // Takes the primary surface; the process-wide surface type comes from it (0 drops it).
    explicit SmackPlayer(uint32_t openFlags);
    ~SmackPlayer();
    SmackPlayer(const SmackPlayer&) = delete;
    SmackPlayer& operator=(const SmackPlayer&) = delete;

    // 1 when the movie opened; 0 without a path, a usable surface or a movie.
    int Open(const char* path);
    // Opens the kept name again (from its first frame); 1 when it opened.
    int Reopen();
    // 1 and playing with a movie open, else 0.
    int Play();
    void Close();
    // 0-100 (anything else is 100), as a level of 0-0xBFFF.
    void SetVolume(int volume);
    // Decodes the current frame into the primary surface and moves on; the state becomes 4
    // after the last frame.
    void DrawFrame();
    // Handle calls that do nothing without an open movie.
    void SoundOnOff(int on);
    void Goto(uint32_t frame);

    int State() const { return state_; }
    void SetState(int state) { state_ = state; }
    plat::Smack* Handle() const { return handle_; }
    uint32_t CurrentFrame() const { return handle_ != nullptr ? handle_->frameNum : 0; }
    int DrawX() const { return drawX_; }
    int DrawY() const { return drawY_; }
    const char* Name() const { return name_; }
    // The type the last player found for the primary surface (0: unusable).
    static uint32_t SurfaceType();

private:
    char name_[kSmackNameSize] = {};
    int drawX_ = 0;
    int drawY_ = 60;
    uint32_t openFlags_ = 0;
    int state_ = kNone;
    plat::IDirectDrawSurface* surface_ = nullptr;  // not owned
    plat::Smack* handle_ = nullptr;
};

class SmackMovieDlg : public Dialog {
public:
    static constexpr int kTemplateId = 1018;
    static constexpr int kTimerId = 512;
    static constexpr int kTimerMs = 80;
    static constexpr int kMessagesPerPass = 5;
    // End codes.
    enum : int { kNone = 0, kEnded = 1, kSkipped = 2, kEnter = 3 };
    // The intro's Space: on to this frame with the caption clock here.
    static constexpr uint32_t kSkipFrame = 2001;
    static constexpr uint32_t kSkipClock = 130810;

    SmackMovieDlg();
    ~SmackMovieDlg() override;

    void Play(const char* path, int captionsOn, uint32_t openFlags, float factor, int fullFrame,
              float msPerFrame);
    // Play in halves around the modal run: Start makes the player, loads the captions, opens
    // (0 when that fails: nothing is shown), sets the volume, plays and blacks the screen;
    // Finish closes the movie and frees the captions.
    int Start(const char* path, int captionsOn, uint32_t openFlags, float factor, int fullFrame,
              float msPerFrame);
    void Finish();
    void Pause(int on);

    void OnCancel() override;
    void OnChar(int code) override;
    void OnRefresh(int repaint) override;
    void OnLoseAppFocus() override;
    void OnAcquireAppFocus() override;
    void OnTimer(int id) override;
    void Paint() override {}

    int EndCode() const { return endCode_; }
    uint32_t Elapsed() const { return elapsed_; }
    int Volume() const { return volume_; }
    int PauseTextCount() const { return pauseTextCount_; }
    bool HasSavedArea() const { return savedArea_ != nullptr; }
    SmackPlayer* Player() const { return player_.get(); }

    MovieCaptions captions;

protected:
    // The play loop.
    void Init() override;

private:
    void DrawPauseText();
    void BlackScreen();

    std::unique_ptr<SmackPlayer> player_;
    char name_[kSmackNameSize] = {};
    int stop_ = 0;
    int intro_ = 0;
    int timerGuard_ = 0;
    uint32_t elapsed_ = 0;
    uint32_t lastTime_ = 0;
    float factor_ = 0.99f;
    float msPerFrame_ = 0;
    int pauseTextCount_ = 0;
    Rect pauseRect_;
    std::unique_ptr<Canvas> savedArea_;
    int volume_ = 0;
    int endCode_ = kNone;
};

// The Smacker volume: 0 when muted, else MovieVolume x MasterVolume / 100, then x the
// interpreter's next volume / 100.
int ComputeSmackMovieVolume();
// Plays the movie; 1 when Enter ended it (end code 3), else 0.
int RunSmackMovieDlg(const char* path, int captionsOn, uint32_t openFlags, float factor,
                     int fullFrame, float msPerFrame);
