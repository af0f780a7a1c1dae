/*
 * Counts nested pauses, so only the outermost pause and the last resume act. gMusicPaused
 * remembers whether that outermost pause stopped a song, so the last resume restarts only a song
 * that was stopped.
 */
#include "media/background_pause.h"

#include "media/music.h"
#include "media/sound_3d.h"

namespace {

int gPauseCount = 0;
// The outermost pause stopped a playing song.
bool gMusicPaused = false;

}  // namespace

void PauseBackground() {
    if (gPauseCount == 0) {
        if (pgSound3D != nullptr) pgSound3D->PauseAll();
        // A song counts as playing when IsMusicDone returns zero.
        gMusicPaused = IsMusicDone() == 0;
        if (gMusicPaused) StopMusic();
    }
    ++gPauseCount;
}

void ResumeBackground() {
    if (gPauseCount <= 0) return;
    if (--gPauseCount != 0) return;
    if (gMusicPaused) {
        ReloadMusicTheme();
        StartMusic();
    }
    if (pgSound3D != nullptr) pgSound3D->ResumeAll();
}

void ClearBackgroundPause() {
    if (gPauseCount <= 0) return;
    if (pgSound3D != nullptr) pgSound3D->FreeAll();
    gPauseCount = 0;
    gMusicPaused = false;
}
