#include "media/movie_player.h"

#include "core/not_built.h"

MoviePlayer* pgMoviePlayer = nullptr;

int MoviePlayer::PlayMovie(const char* /*file*/, int /*captions*/, int /*mciOption*/,
                           int /*fullFrame*/) {
    NotBuiltYet("movie player");
    return 0;
}

void MoviePlayer::CloseMciDevice(int /*repaint*/) {
    // Nothing is kept open while movies are not played.
}
