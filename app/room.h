// The room manager, as the interpreter uses it so far: the started/stepped flags that a run
// outside character scenes updates. Loading rooms, stepping and picking join this class later.
#pragma once

#include <cstdint>

class Room {
public:
    static constexpr int32_t kLoaded = 1;   // loaded, not yet started
    static constexpr int32_t kStarted = 2;  // the script has run since loading
    static constexpr int32_t kStepped = 4;  // a frame has been stepped since loading

    int IsStarted() const { return (flags & kStarted) != 0; }
    int HasStepped() const { return (flags & kStepped) != 0; }
    // A loaded room becomes started; loaded and stepped are cleared.
    void MarkStarted() {
        if (flags & kLoaded) flags = kStarted;
    }

    int32_t currentRoom = -1;
    int32_t flags = 0;
};

extern Room* pgRoom;
