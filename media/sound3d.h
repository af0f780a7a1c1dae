// The 3-D sound manager, so far as the main loop's focus handling and quit need it: the ready
// flag and the operations on all channels. Channels, streams and the output join this class
// later; until then it never becomes ready, so every operation does nothing.
#pragma once

class Sound3D {
public:
    Sound3D();
    Sound3D(const Sound3D&) = delete;
    Sound3D& operator=(const Sound3D&) = delete;

    // Channels 0-9.
    void PauseAll();
    void ResumeAll();
    // Channels 0-10.
    void StopAll();
    void FreeAll();
    // Disconnect and reconnect the output; 1 on success.
    int SuspendOutput();
    int ResumeOutput();

    // Set only when every part of the set-up succeeded.
    int ready = 0;
};

// The one sound manager; null before the start-up makes it.
extern Sound3D* pgSound3D;
