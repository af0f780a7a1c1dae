#include "media/movie_host.h"

#include "core/not_built.h"
#include "media/movie_player.h"

namespace {

MovieHost gIdleMovieHost;
MovieHost* gMovieHost = &gIdleMovieHost;

}  // namespace

void MovieHost::PrepareDisplay() {
    if (pgMoviePlayer != nullptr) {
        pgMoviePlayer->PrepareDisplay();
        return;
    }
    NotBuiltYet("movie player");
}

MovieHost& GetMovieHost() {
    return *gMovieHost;
}

void SetMovieHost(MovieHost* host) {
    gMovieHost = host != nullptr ? host : &gIdleMovieHost;
}
