// The dialog that plays a DVD/MPEG (kind 6) or AVI (kind 2) movie through the global media
// object while the game waits. It is never seen: it only takes keys, the application-focus
// events and an 80 ms timer that keeps the caption clock, draws the pause notice, notices the
// movie's end and reads the keys that end or pause it. The device draws the picture; the dialog
// draws the captions and the notice onto the screen.
#pragma once

#include <cstdint>

#include "media/movie_captions.h"
#include "windows/dialog.h"

// A movie's place on the screen: x, y, width, height.
struct MovieRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const MovieRect&) const = default;
};

// MCIDISPLAY bits the dialog reads.
inline constexpr int32_t kMovieOwnWindow = 0x1;
inline constexpr int32_t kMovieNoResync = 0x2;
inline constexpr int32_t kMovieSkipEnds = 0x4;
inline constexpr int32_t kMovieSkipByFrame = 0x8;
inline constexpr int32_t kMovieSkipByPlayFrom = 0x10;
inline constexpr int32_t kMovieForceOpenOption = 0x20;
inline constexpr int32_t kMovieCloseOwnWindow = 0x80;
inline constexpr int32_t kMovieWideOwnWindow = 0x100;
inline constexpr int32_t kMoviePutDestination = 0x400;
inline constexpr int32_t kMoviePutWindow = 0x800;
inline constexpr int32_t kMovieNormalCooperation = 0x1000;
inline constexpr int32_t kMovieSurfaceExtension = 0x8000;

// The rectangle for a screen width, the full-frame request, MCIDISPLAY and MCIAREA (left, top,
// right, bottom).
MovieRect ChooseMovieRect(int screenWidth, int fullFrame, int32_t mciDisplay,
                          const int32_t area[4]);
// 0-1000: 0 when muted, else MovieVolume x MasterVolume / 10, then x the interpreter's next
// volume / 100 (which takes a one-shot percentage).
int ComputeMciMovieVolume();
// True when the path's file name with extension is the intro movie that Space skips into.
bool IsIntroMovie(const char* path);
// The pause notice ("Game is PAUSED. ...") as the movie dialogs show it.
const char* PauseNoticeText(char* buffer, int size);

inline constexpr int kMovieFileNameSize = 128;

class MovieDlg : public Dialog {
public:
    static constexpr int kTemplateId = 1018;
    static constexpr int kTimerId = 512;
    static constexpr int kTimerMs = 80;
    static constexpr int kRestartTicks = 30;
    static constexpr int kNoticeTicks = 3;
    // The pause key held at a tick arrives as this character.
    static constexpr int kPauseKeyChar = -5;
    // Results.
    enum : int { kNone = 0, kEnded = 1, kSkipped = 2, kEnter = 3 };
    // The intro's skip.
    static constexpr int32_t kSkipToMs = 42520;
    static constexpr int32_t kSkipToFrame = 1271;
    static constexpr int32_t kSkipFrameLimit = 1217;
    static constexpr int32_t kSkipClock = 130360;

    MovieDlg();
    ~MovieDlg() override;

    // Loads the captions, opens and plays the movie and runs the dialog; the outcome is Result().
    void Play(int kind, const char* file, int captionsOn, int openOption, float factor,
              int fullFrame, int frameDuration);
    // Play in two halves around the modal run: Start loads the captions, opens the movie (a
    // failure shows the driver error box and gives 0) and starts it; Finish closes or keeps the
    // device and puts the display's cooperation back.
    int Start(int kind, const char* file, int captionsOn, int openOption, float factor,
              int fullFrame, int frameDuration);
    void Finish();

    void OnCancel() override;
    void OnChar(int key) override;
    void OnLoseAppFocus() override;
    void OnAcquireAppFocus() override;
    void OnTimer(int id) override;
    void Paint() override {}

    int Result() const { return result_; }
    int Elapsed() const { return elapsed_; }
    int NoticeTicks() const { return noticeTicks_; }
    int RestartCountdown() const { return startCountdown_; }
    int Stopped() const { return stopped_; }
    MovieRect Rect() const { return rect_; }

    MovieCaptions captions;

protected:
    void Init() override;

private:
    void Tick();
    void ReadKeys();
    // The intro's Space: 1 when the movie jumped ahead, 0 when Space ends it.
    int SkipIntro();
    void JumpAhead();
    void DrawNotice();
    void ClearNotice();
    int NoticeWidth() const;
    void BlackScreen();

    int kind_ = 0;
    char fileName_[kMovieFileNameSize] = {};
    int stopped_ = 0;
    int busy_ = 1;
    int smallScreen_ = 0;
    int32_t elapsed_ = 0;
    uint32_t lastTime_ = 0;
    int startCountdown_ = 0;
    float factor_ = 0;
    int frameDuration_ = 0;  // kept as given; nothing reads it
    int noticeTicks_ = 0;
    int skipUsed_ = 0;
    MovieRect rect_;
    int result_ = kNone;
};

// Plays the movie in a dialog; 1 when it ended with Enter (result 3), else 0.
int RunMovieDlg(const char* file, int kind, int captionsOn, int openOption, float factor,
                int fullFrame, int frameDuration);
// Closes an MCI device kept open after a movie (own-window display without the close bit);
// with redraw, the game screen is repainted after. 1 when a device was closed.
int CloseKeptMciDevice(int redraw);
