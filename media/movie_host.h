// What the movie dialogs need of the layers above the media: the main window, the 3-D view's
// loading flag, the movie player's display preparation and the game screen (its notebook panel,
// its title picture and its repaint). The program entry installs the one that reaches them
// (app/app_movie_host.h); until then, and in tests of the media alone, every call answers as if
// none of those existed, but the display is still prepared by the movie player when there is one.
#pragma once

#include "platform/win_types.h"

class MovieHost {
public:
    virtual ~MovieHost() = default;

    // The game's main window, which MCI video is parented to; null when there is none.
    virtual plat::HWND MainWindow() { return nullptr; }
    // 1 while the 3-D view is loading a world.
    virtual int WorldLoading() { return 0; }
    // Blacks the screen and readies the display for a movie: the movie player's step, when
    // there is a movie player.
    virtual void PrepareDisplay();
    // 1 when the game screen's notebook panel is open or locked open (states 5 and 6).
    virtual int NotebookOpen() { return 0; }
    // Drops the game screen's pending title-picture redraw.
    virtual void ClearTitlePictureRequest() {}
    // After a kept MCI device closed: the game screen's title picture off and a full repaint.
    virtual void RedrawGameScreen() {}
};

// The installed host; never null.
MovieHost& GetMovieHost();
// Installs a host the caller keeps alive; null puts back the one that does nothing.
void SetMovieHost(MovieHost* host);

class ScopedMovieHost {
public:
    explicit ScopedMovieHost(MovieHost& host) : previous_(&GetMovieHost()) { SetMovieHost(&host); }
    ~ScopedMovieHost() { SetMovieHost(previous_); }
    ScopedMovieHost(const ScopedMovieHost&) = delete;
    ScopedMovieHost& operator=(const ScopedMovieHost&) = delete;

private:
    MovieHost* previous_;
};
