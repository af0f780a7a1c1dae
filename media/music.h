// MIDI music: themes played through the MIDI driver library, bound at run time by entry-point
// name. A theme is a song (a ".hmi" member of music.ls) with a segment table (a ".tbl" member
// of musictbl.ls). The song's branch points carry ids section x 10 + segment; at every segment
// end the music moves on to a random permitted piece of the current section, or to a segment a
// script asked for. The library's timer reports these points through MusicTriggerCallback,
// which only raises flags; the main loop and the script interpreter answer them.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/dialog_box.h"
#include "platform/win_types.h"

// The library's result when it cannot be loaded or bound.
constexpr uint32_t kMusicLibraryMissing = 0x390000;
constexpr int kMusicThemeCount = 8;
constexpr int kMusicSegmentTableSize = 104;
constexpr int kMusicDriverNameCount = 10;  // up to 9 names and an empty one
constexpr int kMusicDriverNameSize = 80;

// The segment variables the script interpreter shares.
extern uint8_t gMusicSection;      // the current section, 0-9
extern uint8_t gMusicPosition;     // the id of the segment playing
extern uint8_t gMusicRequestedId;  // the id a script asked for
extern uint8_t gMusicEndRequest;   // jump to the requested id at the next segment end
// Read by the library's timer thread, written by scripts.
extern std::atomic<uint8_t> gMusicBranchRequested;         // ... at the next branch point
extern std::atomic<uint8_t> gMusicSectionChangeRequested;  // ... at the next section change
// Raised by the library's timer thread, cleared by the operations that answer them.
extern std::atomic<uint8_t> gMusicBranchPending;
extern std::atomic<uint8_t> gMusicSegmentEnded;
// A theme's song is loaded.
extern uint8_t gMusicSongLoaded;

// The interpreter's view of the same cells under its own names.
struct MusicState {
    uint8_t& section;
    uint8_t& currentSegment;
    uint8_t& requestedSegment;
    std::atomic<uint8_t>& branchAtMarker0;
    uint8_t& branchAtEnd;
    std::atomic<uint8_t>& branchAtMarker2;
    uint8_t& themeLoaded;
    std::atomic<uint8_t>& pendingBranch;
    std::atomic<uint8_t>& segmentEnd;
};
extern MusicState gMusicState;

// Binds the library (a use count keeps one binding); 0, or kMusicLibraryMissing.
[[nodiscard]] uint32_t LoadMusicLibrary();
uint32_t FreeMusicLibrary();

// 0 when the driver is open (now or already), 1 on failure; the driver-name table lists what
// detection found.
[[nodiscard]] int OpenMusicDriver();
// 0, or 1 when the driver would not close.
int CloseMusicDriver();
// Name n (0-9) of the driver-name table; "" after the last and outside it.
const char* GetMusicDriverName(int n);
// Shows the library's text for the last error in a message box; the box's result.
int ShowMusicError();
// Volume 0-100; the library gets 0-127.
void SetMusicVolume(uint16_t volume);
// Loads theme n (0-7) without starting it; 0, or 1 on failure.
int PlayMusicTheme(int theme);
uint32_t StartMusic();
uint32_t PauseMusic();
uint32_t ResumeMusic();
uint32_t StopMusic();
void ReloadMusicTheme();
// 1 when the driver is open and the song has finished.
int IsMusicDone();
// 1 when the segment table of the theme last loaded lets segment id (section x 10 + segment,
// 0-99) play; 0 for every other id.
int MusicSegmentPermitted(int id);
// Focus loss and shutdown: releases the devices, remembering a song cut short.
void ReleaseMusicDriver();
// Focus regained: takes the devices back and restarts a song cut short from its beginning.
void ReacquireMusicDriver();
// Answers gMusicBranchPending: jumps to the requested segment.
void BranchToRequestedSegment();
// Answers gMusicSegmentEnded: stops after an ending segment, or moves to the requested or a
// random permitted segment of the current section.
void NextMusicSegment();
// The library's trigger function: 0 branch point, 1 segment end, 2 section-change point.
uint32_t MusicTriggerCallback(uint32_t song, uint32_t reserved, uint8_t trigger);

// Not called by the game: the last error, the driver handle, and the song reset to its start
// while the driver is open.
uint32_t GetLastMusicError();
uint16_t GetMusicDriverHandle();
uint32_t ResetMusicSong();
// Not called by the game: a dialog that keeps a 1 ms timer (id 1) running while it is open, so
// that the thread keeps waking; it answers 0 to every message.
plat::INT_PTR MusicTimerDialogProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam,
                                   plat::LPARAM lParam);
// The driver is open.
bool IsMusicDriverOpen();
