// What the movie dialogs ask of the layers above the media, answered by the application: the
// main window, the 3-D view's load, the movie player's display preparation and the game
// screen.
#pragma once

#include "media/movie_host.h"

class AppMovieHost : public MovieHost {
public:
    plat::HWND MainWindow() override;
    int WorldLoading() override;
    void PrepareDisplay() override;
    int NotebookOpen() override;
    void ClearTitlePictureRequest() override;
    void RedrawGameScreen() override;
};
