#include "media/movie_host.h"

#include "core/not_built.h"

namespace {

MovieHost gIdleMovieHost;
MovieHost* gMovieHost = &gIdleMovieHost;

}  // namespace

void MovieHost::PrepareDisplay() {
    NotBuiltYet("movie display preparation");
}

MovieHost& GetMovieHost() {
    return *gMovieHost;
}

void SetMovieHost(MovieHost* host) {
    gMovieHost = host != nullptr ? host : &gIdleMovieHost;
}
