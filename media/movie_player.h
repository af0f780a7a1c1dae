// The movie dispatcher: plays a movie file full screen through the media control commands,
// pausing the 3D sound and the music around it. One instance, pgMoviePlayer, made by start-up
// and deleted by shutdown.
//
// Playing is not built yet: PlayMovie says so and plays nothing.
#pragma once

class MoviePlayer {
public:
    MoviePlayer() = default;
    virtual ~MoviePlayer() = default;
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // Plays the movie; 1 when the player ended it with Enter, else 0.
    virtual int PlayMovie(const char* file, int captions, int mciOption, int fullFrame);
    // Closes the shared video device when the settings keep it open between movies; with
    // repaint the game screen is repainted when something was closed.
    virtual void CloseMciDevice(int repaint);
};

extern MoviePlayer* pgMoviePlayer;
