#include "media/music.h"

#include "core/debug_log.h"

MusicState gMusicState;

void BranchToRequestedSegment() {
    if (gMusicState.themeLoaded) gMusicState.currentSegment = gMusicState.requestedSegment;
    gMusicState.branchAtMarker0 = 0;
    gMusicState.branchAtMarker2 = 0;
    gMusicState.pendingBranch = 0;
}

void NextMusicSegment() {
    DebugPrint(5, "NextMusicSegment: segment choice not built yet\n");
    gMusicState.branchAtMarker0 = 0;
    gMusicState.segmentEnd = 0;
}
