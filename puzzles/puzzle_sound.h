// What the puzzle screens ask of the sound manager: single sounds, the narration stream and the
// state of their channels. The program's port forwards to pgSound3D and the numbered data files;
// tests install one whose channels finish when they say.
#pragma once

#include <string>

#include "game/sound_source.h"

// Channel states as the sound manager reports them.
inline constexpr int kChannelStopped = 0;
inline constexpr int kChannelPlaying = 1;
inline constexpr int kChannelPaused = 2;
inline constexpr int kChannelFree = 3;

class PuzzleSoundPort {
public:
    virtual ~PuzzleSoundPort() = default;
    // False while the sound manager cannot play (a wait then ends at once).
    virtual bool Ready();
    // A channel for one play of the sound, or a negative value when none is free.
    virtual int LoadSound(const SoundSource& source);
    // Opens numbered data file k of directory d as the sound stream: its channel, and in
    // captionFile the path its captions are read from; negative when it cannot be opened.
    virtual int OpenNarration(int d, int k, std::string* captionFile);
    virtual void Play(int channel);
    virtual int GetState(int channel);
    virtual void Free(int channel);
    // Every channel of the sound manager, not only the screen's.
    virtual void FreeAll();
};

// The port in force: the installed one, else the program's.
PuzzleSoundPort& PuzzleSound();

// Installs a port for its lifetime.
class ScopedPuzzleSound {
public:
    explicit ScopedPuzzleSound(PuzzleSoundPort* port);
    ~ScopedPuzzleSound();
    ScopedPuzzleSound(const ScopedPuzzleSound&) = delete;
    ScopedPuzzleSound& operator=(const ScopedPuzzleSound&) = delete;

private:
    PuzzleSoundPort* saved_;
};
