// The room manager, as the interpreter and the main loop use it so far: the started/stepped
// flags that a run outside character scenes updates, and the step of each pass of the main
// loop. Loading rooms, rendering and picking join this class later.
#pragma once

#include <cstdint>

class Room {
public:
    virtual ~Room() = default;

    static constexpr int32_t kLoaded = 1;   // loaded, not yet started
    static constexpr int32_t kStarted = 2;  // the script has run since loading
    static constexpr int32_t kStepped = 4;  // a frame has been stepped since loading

    int IsStarted() const { return (flags & kStarted) != 0; }
    int HasStepped() const { return (flags & kStepped) != 0; }
    // A loaded room becomes started; loaded and stepped are cleared.
    void MarkStarted() {
        if (flags & kLoaded) flags = kStarted;
    }

    // One pass of the main loop in a room: one frame of the 3-D view and the per-frame entry.
    virtual void Step();

    int32_t currentRoom = -1;
    int32_t flags = 0;
};

extern Room* pgRoom;
