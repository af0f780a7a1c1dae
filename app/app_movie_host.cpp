/*
 * Answers the movie dialogs' host calls from application globals. Each call that goes through the
 * world view, movie player or game screen first checks that global for null, so without it a query
 * gives 0 and a request does nothing.
 */
#include "app/app_movie_host.h"

#include "app/display_startup.h"
#include "engine/world_view.h"
#include "interface/game_screen.h"
#include "media/movie_player.h"

plat::HWND AppMovieHost::MainWindow() {
    return ghMainWnd;
}

int AppMovieHost::WorldLoading() {
    return pgWorldView != nullptr && pgWorldView->Loading() ? 1 : 0;
}

void AppMovieHost::PrepareDisplay() {
    if (pgMoviePlayer != nullptr) (void)pgMoviePlayer->PrepareDisplay();
}

int AppMovieHost::NotebookOpen() {
    return pgGameScreen != nullptr && pgGameScreen->NotebookShown() ? 1 : 0;
}

void AppMovieHost::ClearTitlePictureRequest() {
    if (pgGameScreen != nullptr) pgGameScreen->ClearTitlePending();
}

void AppMovieHost::RedrawGameScreen() {
    if (pgGameScreen != nullptr) pgGameScreen->OnRefresh(1);
}
