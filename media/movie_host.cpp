/*
 * Keeps the installed movie host behind a pointer that falls back to a static do-nothing host, so
 * GetMovieHost never yields null.
 */
#include "media/movie_host.h"

#include "media/movie_player.h"

namespace {

MovieHost gIdleMovieHost;
MovieHost* gMovieHost = &gIdleMovieHost;

}  // namespace

void MovieHost::PrepareDisplay() {
    if (pgMoviePlayer != nullptr) (void)pgMoviePlayer->PrepareDisplay();
}

MovieHost& GetMovieHost() {
    return *gMovieHost;
}

void SetMovieHost(MovieHost* host) {
    gMovieHost = host != nullptr ? host : &gIdleMovieHost;
}
