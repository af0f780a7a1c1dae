#include "media/music.h"

#include "core/not_built.h"

MusicState gMusicState;

void BranchToRequestedSegment() {
    if (gMusicState.themeLoaded) gMusicState.currentSegment = gMusicState.requestedSegment;
    gMusicState.branchAtMarker0 = 0;
    gMusicState.branchAtMarker2 = 0;
    gMusicState.pendingBranch = 0;
}

void NextMusicSegment() {
    NotBuiltYet("music segment choice");
    gMusicState.branchAtMarker0 = 0;
    gMusicState.segmentEnd = 0;
}
