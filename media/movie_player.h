// The one way the game plays a full-motion movie: it finds the file (as named, on a CD-ROM drive
// or on the game disc), looks up the movie's caption timing, silences the 3D sound and the
// music, hands the file to the MCI movie dialog (MCI or AVI) or the Smacker dialog, and brings
// sound, music and the pointer back afterwards. It also prepares the display for the movie paths
// and blanks the bands around a letterboxed movie.
#pragma once

#include <cstddef>
#include <cstdint>

// Player kinds.
inline constexpr int kMovieKindDecide = 0;  // the file's first bytes decide, once per run
inline constexpr int kMovieKindMci = 1;
inline constexpr int kMovieKindAvi = 2;  // through the movie dialog
inline constexpr int kMovieKindSmacker = 3;

// The caller's path buffer: it is rewritten when the file is found on another drive.
inline constexpr size_t kMoviePathSize = 128;

// MCIDISPLAY bit that skips MCI movies (the display steps still run).
inline constexpr int32_t kMciDisplaySkipMovies = 0x8000;

// Caption timing of one movie, by the last seven characters of its path.
struct MovieInfo {
    const char* name;
    float factor;      // caption milliseconds per movie millisecond
    float msPerFrame;  // 0: no resynchronisation to the movie's position
};
inline constexpr int kMovieInfoRows = 64;
extern const MovieInfo kMovieInfoTable[kMovieInfoRows];
// The row for the path, or {"", 0.93, 0} when none matches.
MovieInfo FindMovieInfo(const char* path);

// The players a movie is handed to. The defaults are the movie dialog and the Smacker dialog;
// tests put recording doubles in their place.
struct MoviePlayerCalls {
    int (*runMovieDlg)(const char* file, int kind, int captionsOn, int openOption, float factor,
                       int fullFrame, int frameDuration);
    int (*runSmackMovieDlg)(const char* path, int captionsOn, uint32_t openFlags, float factor,
                            int fullFrame, float msPerFrame);
    int (*closeKeptMciDevice)(int redraw);
};
// The calls in use; null puts the defaults back.
const MoviePlayerCalls& GetMoviePlayerCalls();
void SetMoviePlayerCalls(const MoviePlayerCalls* calls);

class MoviePlayer {
public:
    // Smacker when the user settings' VIDTYPE is 1, else MCI.
    MoviePlayer();

    // The player's result: 1 when the viewer ended the movie with Enter, else 0 (also when
    // nothing was played). 'path' is a writable buffer of kMoviePathSize bytes.
    int PlayMovie(char* path, int captions, int mciOpenOption, int fullFrame);
    // Black over the bands outside a letterboxed movie; the sides too on an 800-wide screen.
    void BlankLetterbox(int withSides);
    // Black screen, GDI surface shown, the screen canvas pointed at the visible memory: 1. When
    // the GDI surface cannot be found the game is shut down (0 only where the host returns).
    int PrepareDisplay();
    // Closes an MCI device kept open after a movie (MCI kind only); 1 when one was closed.
    int CloseMciDevice(int redraw);

    int Kind() const { return kind_; }
    // The start-up's logo movie sets kMovieKindDecide.
    void SetKind(int kind) { kind_ = kind; }
    int Busy() const { return busy_; }

private:
    int Dispatch(char* path, int captions, int mciOpenOption, int fullFrame, const MovieInfo& info);
    // The kind the file's first bytes name; -1 when it cannot be read.
    int DecideKind(const char* path);
    void PointCanvasAtFront();

    int kind_ = kMovieKindMci;
    int busy_ = 0;
};

// 1 when the file exists as named, or under a CD-ROM drive's letter (the path, of
// kMoviePathSize bytes, is then rewritten to that drive); else 0.
int FindOnCdDrives(char* path);

// Made at start-up after the rasterizer and deleted at shutdown; null before and after.
extern MoviePlayer* pgMoviePlayer;
