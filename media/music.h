// The music player, as the interpreter uses it so far: the flags the driver's callback raises
// on another thread and the two calls that answer them. Themes, songs and the driver join later.
#pragma once

#include <atomic>
#include <cstdint>

struct MusicState {
    uint8_t section = 0;
    uint8_t currentSegment = 0;
    uint8_t requestedSegment = 0;
    uint8_t branchAtMarker0 = 0;
    uint8_t branchAtEnd = 0;
    uint8_t branchAtMarker2 = 0;
    uint8_t themeLoaded = 0;
    // Raised by the driver's callback thread, cleared by the interface thread.
    std::atomic<uint8_t> pendingBranch{0};
    std::atomic<uint8_t> segmentEnd{0};
};

extern MusicState gMusicState;

// Branches to the requested segment when a theme is loaded; clears the marker requests and
// the pending-branch flag.
void BranchToRequestedSegment();
// Answers a segment end; clears the marker-0 request and the segment-end flag.
void NextMusicSegment();
