/*
 * Binds a MIDI library at run time, opens one of its drivers and plays the game's themes, which
 * are songs read from the music.ls archive with a permission table for each from musictbl.ls. The
 * library, driver and song state live in one module record, gMusic, while the request and trigger
 * flags are globals shared with the rest of the game. The calls must come in order:
 * OpenMusicDriver loads and binds the library, then PlayMusicTheme loads a song and StartMusic
 * starts it, and CloseMusicDriver ends it all. While a song plays, the library's trigger callback
 * only raises flags. BranchToRequestedSegment and NextMusicSegment then act on those flags, either
 * jumping to a requested segment or drawing a random permitted segment from the current section.
 */
#include "media/music.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "core/debug_log.h"
#include "core/file_manager.h"
#include "core/game_settings.h"
#include "core/memory_manager.h"
#include "core/runtime_random.h"
#include "core/song_buffer.h"
#include "platform/code_library.h"
#include "platform/dialog_box.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/midi_library.h"
#include "platform/timers.h"
#include "windows/msg_box.h"

// Ten segment ids make up one section here: NextMusicSegment picks the next segment as section *
// 10 + g, where g runs from 1 to 7.
uint8_t gMusicSection = 0;
// The id of the segment now playing. When its last digit is 8 or 9, the music stops at the next
// segment end instead of going on.
uint8_t gMusicPosition = 0;
// The segment id that BranchToRequestedSegment, or a pending end request, jumps to.
uint8_t gMusicRequestedId = 0;
// Read and cleared by NextMusicSegment, which then jumps to gMusicRequestedId instead of drawing a
// random segment.
uint8_t gMusicEndRequest = 0;
// These four flags are raised by MusicTriggerCallback and cleared by the branch and segment
// functions. They are atomic because the callback side and the game side both touch them.
std::atomic<uint8_t> gMusicBranchRequested{0};
std::atomic<uint8_t> gMusicSectionChangeRequested{0};
std::atomic<uint8_t> gMusicBranchPending{0};
std::atomic<uint8_t> gMusicSegmentEnded{0};
// Set to 1 only after PlayMusicTheme succeeds. Stopping, un-initialising, releasing or closing the
// driver sets it back to 0, and the branch functions do nothing while it is 0.
uint8_t gMusicSongLoaded = 0;

MusicState gMusicState{gMusicSection,         gMusicPosition,      gMusicRequestedId,
                       gMusicBranchRequested, gMusicEndRequest,    gMusicSectionChangeRequested,
                       gMusicSongLoaded,      gMusicBranchPending, gMusicSegmentEnded};

namespace {

// Indexed by theme number. Theme n is read as "<name>.hmi" from music.ls and as "<name>.tbl" from
// musictbl.ls.
constexpr const char* kThemeNames[kMusicThemeCount] = {
    "PITheme1", "PITheme2", "LabSrch", "LawOrder", "Oskrin", "Anasazi", "Alcatraz", "Baksrch"};

// Every entry point the library is bound by, in the table's order.
constexpr const char* kSosNames[] = {"sosDIGIStreamGetSampleHandle",
                                     "sosDIGIInitSystem",
                                     "sosDIGIUnInitSystem",
                                     "sosDIGIInitDriver",
                                     "sosDIGIUnInitDriver",
                                     "sosTIMERInitSystem",
                                     "sosTIMERUnInitSystem",
                                     "sosTIMERRegisterEvent",
                                     "sosTIMERAlterEventRate",
                                     "sosTIMERRemoveEvent",
                                     "sosTIMERGetEventRate",
                                     "sosTIMERResumeEvent",
                                     "sosTIMERPauseEvent",
                                     "sosDIGIUserService",
                                     "sosDIGISetBufferSkip",
                                     "sosDIGIPauseOutput",
                                     "sosDIGIResumeOutput",
                                     "sosDIGISetActiveWindow",
                                     "sosGetErrorString",
                                     "sosDIGIDetectInit",
                                     "sosDIGIDetectUnInit",
                                     "sosDIGIDetectFindFirst",
                                     "sosDIGIDetectFindNext",
                                     "sosDIGIAcquireDriver",
                                     "sosDIGIReleaseDriver",
                                     "sosDIGIStreamAcquire",
                                     "sosDIGIStreamRelease",
                                     "sosDIGIStreamPrepareBuffer",
                                     "sosDIGIStreamUnPrepareBuffer",
                                     "sosDIGIStreamAddBuffer",
                                     "sosDIGIStreamStart",
                                     "sosDIGIStreamStop",
                                     "sosDIGIStreamPause",
                                     "sosDIGIStreamResume",
                                     "sosDIGIGetDMAPosition",
                                     "sosDIGISetSampleVolume",
                                     "sosDIGIGetSampleVolume",
                                     "sosDIGIGetBytesProcessed",
                                     "sosDIGIGetLoopCount",
                                     "sosDIGISetLoopCount",
                                     "sosDIGISetPanLocation",
                                     "sosDIGIGetPanLocation",
                                     "sosDIGISetSampleRate",
                                     "sosDIGIGetSampleRate",
                                     "sosDIGIGetPanSpeed",
                                     "sosDIGIGetSampleID",
                                     "sosDIGIGetSampleHandle",
                                     "sosDIGISamplesPlaying",
                                     "sosDIGISampleDone",
                                     "sosDIGIStartSample",
                                     "sosDIGIStopSample",
                                     "sosDIGIStopAllSamples",
                                     "sosMIDIBranchToSongID",
                                     "sosMIDIBranchToTrackID",
                                     "sosMIDIRegisterLoopFunction",
                                     "sosMIDIRegisterBranchFunction",
                                     "sosMIDIRegisterTriggerFunction",
                                     "sosMIDISetDriverVolume",
                                     "sosMIDIProcessEvent",
                                     "sosMIDIMuteSong",
                                     "sosMIDIUnMuteSong",
                                     "sosMIDIPauseSong",
                                     "sosMIDIResumeSong",
                                     "sosMIDIStartSong",
                                     "sosMIDIStopSong",
                                     "sosMIDIStopAllSongs",
                                     "sosMIDISongDone",
                                     "sosMIDISendMIDIData",
                                     "sosMIDIInitSong",
                                     "sosMIDIUnInitSong",
                                     "sosMIDIResetSong",
                                     "sosMIDISongAlterTempo",
                                     "sosMIDISetSongVolume",
                                     "sosMIDIGetSongVolume",
                                     "sosMIDIFadeSong",
                                     "sosMIDISetMasterVolume",
                                     "sosMIDISetInsData",
                                     "sosMIDISendMIDIEvent",
                                     "sosMIDIInitSystem",
                                     "sosMIDIUnInitSystem",
                                     "sosMIDIInitDriver",
                                     "sosMIDIUnInitDriver",
                                     "sosMIDIResetDriver",
                                     "sosMIDISetActiveWindow",
                                     "sosMIDIDetectInit",
                                     "sosMIDIDetectUnInit",
                                     "sosMIDIDetectFindFirst",
                                     "sosMIDIDetectFindNext",
                                     "sosMIDIGetSongNotesOn",
                                     "sosMIDIGetSongLocation",
                                     "sosMIDIGetTrackLocation",
                                     "sosMIDICalculateLocation",
                                     "sosDIGIGetSamplePointer",
                                     "sosDIGIGetDriverPointer",
                                     "sosMIDIReleaseDrivers",
                                     "sosMIDIAcquireDrivers",
                                     "sosMIDISetDigitalPatchFile",
                                     "sosMIDIReleaseDigitalPatchFile",
                                     "sosMIDIFlushDigitalPatches"};
// The count is pinned to 99, so any edit to the name list must keep procs and every SosRow index
// in step with it.
constexpr int kSosCount = sizeof(kSosNames) / sizeof(kSosNames[0]);
static_assert(kSosCount == 99);

// Being consteval, each lookup runs at compile time. A misspelled name reaches the throw, which
// cannot be part of a constant expression, so the build fails instead of reading the wrong slot.
consteval int SosRow(std::string_view name) {
    for (int i = 0; i < kSosCount; ++i)
        if (name == kSosNames[i]) return i;
    throw "not an entry point of the table";
}

// The entry points the music calls; a library without any of them is not bound, since a
// missing one would be called through a null pointer.
constexpr int kUsedRows[] = {
    SosRow("sosMIDIDetectInit"),      SosRow("sosMIDIDetectUnInit"),
    SosRow("sosMIDIDetectFindFirst"), SosRow("sosMIDIDetectFindNext"),
    SosRow("sosTIMERInitSystem"),     SosRow("sosTIMERUnInitSystem"),
    SosRow("sosMIDIInitSystem"),      SosRow("sosMIDIUnInitSystem"),
    SosRow("sosMIDIInitDriver"),      SosRow("sosMIDIUnInitDriver"),
    SosRow("sosMIDIResetDriver"),     SosRow("sosMIDISetActiveWindow"),
    SosRow("sosMIDIStopAllSongs"),    SosRow("sosMIDIInitSong"),
    SosRow("sosMIDIUnInitSong"),      SosRow("sosMIDIResetSong"),
    SosRow("sosMIDIStartSong"),       SosRow("sosMIDIStopSong"),
    SosRow("sosMIDIPauseSong"),       SosRow("sosMIDIResumeSong"),
    SosRow("sosMIDISongDone"),        SosRow("sosMIDIRegisterTriggerFunction"),
    SosRow("sosMIDIBranchToSongID"),  SosRow("sosMIDISetMasterVolume"),
    SosRow("sosMIDIReleaseDrivers"),  SosRow("sosMIDIAcquireDrivers"),
    SosRow("sosGetErrorString"),
};

// All state of the one bound library, its open driver and the loaded song. There is a single
// instance, gMusic.
struct MusicModule {
    plat::HLIBRARY library = nullptr;
    // Each LoadMusicLibrary that succeeds or nests adds one, and each FreeMusicLibrary takes one
    // away. The library is freed when the count reaches 0.
    uint16_t useCount = 0;
    // Slot i holds the address of kSosNames[i]. A slot can stay null if its entry point is not one
    // the music uses.
    plat::FARPROC procs[kSosCount] = {};
    // Nearly every entry point checks this flag first, so calling them while it is 0 is harmless
    // and returns a neutral value.
    uint16_t driverOpen = 0;
    // Set by ReleaseMusicDriver and cleared by ReacquireMusicDriver, which keeps releases and
    // reacquires paired.
    uint8_t driversReleased = 0;
    // Records that a song was still playing when the drivers were released, so that reacquiring
    // reloads and restarts it.
    uint8_t songInterrupted = 0;
    // The status of the most recent checked library call. ShowMusicError turns it into text.
    uint32_t lastError = 0;
    uint16_t driverHandle = 0;
    uint16_t songHandle = 0;
    // The theme last asked of PlayMusicTheme, even if loading it failed. Reloading and reacquiring
    // both use it.
    int32_t currentTheme = 0;
    // Owns the song bytes that songRecord.song points at, so it must outlive the song's use of the
    // record.
    std::unique_ptr<uint8_t[]> songBuffer;
    plat::SosSongRecord songRecord;
    plat::SosDriverDescription driver;
    // Names of the detected drivers. The list ends at the first empty entry.
    char driverNames[kMusicDriverNameCount][kMusicDriverNameSize] = {};
    // Bytes of the theme's .tbl member. Byte 4 + id equal to 1 permits segment id.
    uint8_t segmentTable[kMusicSegmentTableSize] = {};
};

MusicModule gMusic;

// The bound entry point of that name, with its own type.
#define SOS(name) reinterpret_cast<decltype(&plat::name)>(gMusic.procs[SosRow(#name)])

// Clears the record together with the buffer, so the record does not keep a pointer to freed
// bytes.
void FreeSongBuffer() {
    gMusic.songBuffer.reset();
    gMusic.songRecord = {};
}

// The whole member, in a buffer that belongs to the caller; null when it cannot be read.
std::unique_ptr<uint8_t[]> ReadLibraryMember(const char* library, const char* member,
                                             int32_t& size) {
    // Null is also returned when no file manager exists yet; size is left untouched in that case.
    if (!pgFileManager) return nullptr;
    FileEntry* entry = pgFileManager->Open(library, plat::OF_READ);
    if (!entry) {
        DebugPrint(2, "Music: cannot open %s\n", library);
        return nullptr;
    }
    uint8_t* raw = nullptr;
    size = pgFileManager->ReadMember(entry, member, &raw);
    // The buffer is wrapped before the size check, so bytes handed back by a failed read are still
    // freed.
    std::unique_ptr<uint8_t[]> buffer(raw);
    pgFileManager->Close(entry);
    // A negative size from ReadMember means failure, and the caller then gets null.
    if (size < 0) {
        DebugPrint(2, "Music: cannot read %s from %s\n", member, library);
        return nullptr;
    }
    return buffer;
}

}  // namespace

// Reference counted: a call made while bound only raises the count and returns 0. Only the first
// call loads and binds the library.
uint32_t LoadMusicLibrary() {
    if (gMusic.useCount != 0) {
        ++gMusic.useCount;
        return 0;
    }
    const plat::DWORD version = plat::GetVersion();
    // GetVersion sets its top bit on the non-NT Windows family, and its low byte is the major
    // version. A non-NT system whose low byte is 3 is refused before any load is tried.
    const bool ntFamily = (version & 0x80000000u) == 0;
    if (!ntFamily && (version & 0xFF) < 4) return kMusicLibraryMissing;
    plat::HLIBRARY library = plat::LoadLibraryA("sos9505.dll");
    if (!library) {
        DebugPrint(1, "Music: the MIDI library cannot be loaded\n");
        return kMusicLibraryMissing;
    }
    // Every name is looked up, but only the rows in kUsedRows must resolve.
    for (int i = 0; i < kSosCount; ++i)
        gMusic.procs[i] = plat::GetProcAddress(library, kSosNames[i]);
    for (int row : kUsedRows) {
        if (!gMusic.procs[row]) {
            DebugPrint(1, "Music: the MIDI library lacks %s\n", kSosNames[row]);
            // On a missing entry point the table is wiped and the library is freed. useCount stays
            // 0, so no half-bound state is left behind.
            std::fill(std::begin(gMusic.procs), std::end(gMusic.procs), nullptr);
            plat::FreeLibrary(library);
            return kMusicLibraryMissing;
        }
    }
    gMusic.library = library;
    ++gMusic.useCount;
    return 0;
}

uint32_t FreeMusicLibrary() {
    // Calls made with the count already at 0 are ignored, and the result is always 0.
    if (gMusic.useCount > 0 && --gMusic.useCount == 0) {
        plat::FreeLibrary(gMusic.library);
        gMusic.library = nullptr;
        std::fill(std::begin(gMusic.procs), std::end(gMusic.procs), nullptr);
    }
    return 0;
}

// Returns 0 when the driver is open (already, or now) and 1 on failure. Failures after the load go
// through fail(), so the binding taken here is handed back.
int OpenMusicDriver() {
    if (gMusic.driverOpen) return 0;
    if (LoadMusicLibrary() != 0) return 1;
    // Failures give the binding back, so that the use count does not creep up.
    auto fail = [] {
        FreeMusicLibrary();
        return 1;
    };
    if ((gMusic.lastError = SOS(sosMIDIDetectInit)(1, 0)) != 0) return fail();
    plat::SosDriverDescription found;
    if ((gMusic.lastError = SOS(sosMIDIDetectFindFirst)(&found)) != 0) {
        SOS(sosMIDIDetectUnInit)();
        return fail();
    }
    const char* wanted = pgUserSettings ? pgUserSettings->midiDriverName : "";
    // The first detected driver is the default. A later driver whose name matches the user setting
    // replaces it, so the last match wins.
    gMusic.driver = found;
    int names = 0;
    for (;;) {
        const std::string name = found.Name();
        if (name == wanted) gMusic.driver = found;
        std::snprintf(gMusic.driverNames[names], kMusicDriverNameSize, "%s", name.c_str());
        // Stops after kMusicDriverNameCount - 1 names, which leaves the final slot free for the
        // empty terminator written below.
        if (++names == kMusicDriverNameCount - 1) break;
        // The end of the list also arrives as an error. It is not a failure, because the next
        // check overwrites lastError.
        if ((gMusic.lastError = SOS(sosMIDIDetectFindNext)(&found)) != 0) break;
    }
    gMusic.driverNames[names][0] = '\0';
    if ((gMusic.lastError = SOS(sosMIDIDetectUnInit)()) != 0) return fail();
    gMusic.lastError = SOS(sosTIMERInitSystem)(0);
    // A timer error whose upper 16 bits equal 1 is accepted as success. For example, 0x00010005
    // passes, while 0x00020005 fails.
    if (gMusic.lastError != 0 && (gMusic.lastError >> 16) != 1) return fail();
    // This result is not checked; the driver init below overwrites it.
    gMusic.lastError = SOS(sosMIDIInitSystem)(0, 0);
    gMusic.driver.bytes[0] = 1;
    gMusic.driver.bytes[1] = 0;
    if ((gMusic.lastError = SOS(sosMIDIInitDriver)(&gMusic.driver, &gMusic.driverHandle)) != 0) {
        SOS(sosTIMERUnInitSystem)();
        SOS(sosMIDIUnInitSystem)();
        return fail();
    }
    // Clears the release flags too, so state left by an earlier session does not carry into this
    // one.
    gMusic.driverOpen = 1;
    gMusic.driversReleased = 0;
    gMusic.songInterrupted = 0;
    return 0;
}

int CloseMusicDriver() {
    if (!gMusic.driverOpen) return 0;
    // The flag drops before teardown, so every guarded entry point already treats the driver as
    // closed.
    gMusic.driverOpen = 0;
    gMusicSongLoaded = 0;  // the song goes with the driver
    SOS(sosMIDIStopAllSongs)();
    SOS(sosMIDISetActiveWindow)(gMusic.driverHandle, 0);
    SOS(sosMIDIResetDriver)(gMusic.driverHandle);
    // What the synthesiser behind the driver played, for a developer who hears nothing.
    uint64_t frames = 0;
    int peak = 0;
    if (plat::MidiSynthStats(&frames, &peak))
        DebugPrint(2, "Music: the synthesizer rendered %llu frames, peak %d\n",
                   static_cast<unsigned long long>(frames), peak);
    // If un-initialising the driver fails, the function returns 1 and skips the timer and system
    // teardown and the library release below.
    if ((gMusic.lastError = SOS(sosMIDIUnInitDriver)(gMusic.driverHandle)) != 0) return 1;
    SOS(sosTIMERUnInitSystem)();
    SOS(sosMIDIUnInitSystem)();
    // Gives back the library binding that OpenMusicDriver took.
    FreeMusicLibrary();
    FreeSongBuffer();
    return 0;
}

const char* GetMusicDriverName(int n) {
    // An index within range but past the detected names returns the empty terminator, or an unused
    // all-zero slot.
    if (n < 0 || n >= kMusicDriverNameCount) return "";
    return gMusic.driverNames[n];
}

int ShowMusicError() {
    // The error text is fetched only while the driver is open, since only then is the library
    // bound.
    if (!gMusic.driverOpen) return 0;
    const char* text = SOS(sosGetErrorString)(gMusic.lastError);
    return MsgBox(text ? text : "", "", 2).DoModal();
}

void SetMusicVolume(uint16_t volume) {
    if (!gMusic.driverOpen) return;
    // 1.27 is a single-precision constant multiplied in double: 100 gives 126.
    const int level = static_cast<int>(static_cast<double>(volume) * static_cast<double>(1.27f));
    SOS(sosMIDISetMasterVolume)(static_cast<uint32_t>(level));
}

// Returns 0 once the new song is initialised, its table is read and the callback is registered;
// any failure returns 1. The current song is stopped and un-initialised first, even if a later
// step fails.
int PlayMusicTheme(int theme) {
    if (!gMusic.driverOpen) return 1;
    if (theme < 0 || theme >= kMusicThemeCount) {
        DebugPrint(1, "PlayMusicTheme: no theme %d\n", theme);
        return 1;
    }
    SOS(sosMIDIStopSong)(gMusic.songHandle);
    SOS(sosMIDIUnInitSong)(gMusic.songHandle);
    gMusicSongLoaded = 0;
    gMusic.currentTheme = theme;

    char member[32];
    std::snprintf(member, sizeof(member), "%s.hmi", kThemeNames[theme]);
    // The old buffer is dropped only after the song using it has been un-initialised above.
    FreeSongBuffer();
    // The start-up reserve held this place for the first song.
    MemFree(gSongBuffer);
    gSongBuffer = nullptr;
    int32_t size = 0;
    gMusic.songBuffer = ReadLibraryMember("music.ls", member, size);
    if (!gMusic.songBuffer) return 1;

    // The record is cleared and then pointed at the new bytes, with songSize taken from the
    // member's length.
    gMusic.songRecord = {};
    gMusic.songRecord.song = gMusic.songBuffer.get();
    gMusic.songRecord.songSize = static_cast<uint32_t>(size);
    if ((gMusic.lastError = SOS(sosMIDIInitSong)(&gMusic.songRecord, &gMusic.songHandle)) != 0) {
        ShowMusicError();
        return 1;
    }

    std::snprintf(member, sizeof(member), "%s.tbl", kThemeNames[theme]);
    std::unique_ptr<uint8_t[]> table = ReadLibraryMember("musictbl.ls", member, size);
    if (!table) return 1;
    // A longer member is cut to the table, a shorter one permits nothing beyond its end.
    std::memset(gMusic.segmentTable, 0, sizeof(gMusic.segmentTable));
    std::memcpy(gMusic.segmentTable, table.get(), std::min<size_t>(size, kMusicSegmentTableSize));

    // The callback is registered per song handle, so each newly loaded theme needs it again.
    SOS(sosMIDIRegisterTriggerFunction)(gMusic.songHandle, MusicTriggerCallback);
    gMusicSongLoaded = 1;
    return 0;
}

// The branch request and the position are cleared, so segment bookkeeping starts from segment 0.
// The library's result is returned unchanged.
uint32_t StartMusic() {
    if (!gMusic.driverOpen) return 0;
    const uint32_t result = SOS(sosMIDIStartSong)(gMusic.songHandle);
    gMusicBranchRequested = 0;
    gMusicPosition = 0;
    return result;
}

uint32_t PauseMusic() {
    if (!gMusic.driverOpen) return 0;
    return SOS(sosMIDIPauseSong)(gMusic.songHandle, 1);
}

uint32_t ResumeMusic() {
    if (!gMusic.driverOpen) return 0;
    return SOS(sosMIDIResumeSong)(gMusic.songHandle);
}

// The song is un-initialised as well as stopped, so PlayMusicTheme must load it again before
// StartMusic can play it.
uint32_t StopMusic() {
    if (!gMusic.driverOpen) return 0;
    const uint32_t result = SOS(sosMIDIStopSong)(gMusic.songHandle);
    SOS(sosMIDIUnInitSong)(gMusic.songHandle);
    gMusicSongLoaded = 0;
    return result;
}

// Loads the current theme again without starting it.
void ReloadMusicTheme() {
    if (!gMusic.driverOpen) return;
    PlayMusicTheme(gMusic.currentTheme);
}

// Returns 0 while the driver is closed, so a caller cannot tell a closed driver from a song still
// playing.
int IsMusicDone() {
    if (!gMusic.driverOpen) return 0;
    return SOS(sosMIDISongDone)(gMusic.songHandle) != 0 ? 1 : 0;
}

// Segment ids sit 4 bytes into the table: id 23 reads byte 27. Any id that would index at or past
// the table's end is refused.
int MusicSegmentPermitted(int id) {
    if (id < 0 || id + 4 >= kMusicSegmentTableSize) return 0;
    return gMusic.segmentTable[4 + id] == 1 ? 1 : 0;
}

// Releases the drivers at most once until reacquired. A song still playing is stopped and marked
// interrupted so it can be restored later.
void ReleaseMusicDriver() {
    if (!gMusic.driverOpen || gMusic.driversReleased) return;
    if (SOS(sosMIDISongDone)(gMusic.songHandle) == 0) {
        StopMusic();
        gMusic.songInterrupted = 1;
    }
    SOS(sosMIDIUnInitSong)(gMusic.songHandle);
    gMusicSongLoaded = 0;
    SOS(sosMIDIReleaseDrivers)();
    FreeSongBuffer();
    gMusic.driversReleased = 1;
}

// When acquiring fails the drivers stay marked released, so a later call tries again.
void ReacquireMusicDriver() {
    if (!gMusic.driverOpen || !gMusic.driversReleased) return;
    if (SOS(sosMIDIAcquireDrivers)() != 0) return;
    if (gMusic.songInterrupted) {
        // A theme that no longer loads is not started.
        if (PlayMusicTheme(gMusic.currentTheme) == 0) StartMusic();
        gMusic.songInterrupted = 0;
    }
    gMusic.driversReleased = 0;
}

// Consumes a pending branch: it jumps to gMusicRequestedId and clears both request flags. It also
// updates gMusicPosition, so NextMusicSegment's 8-or-9 test sees the new id.
void BranchToRequestedSegment() {
    if (!gMusic.driverOpen || !gMusicSongLoaded) {
        gMusicBranchPending = 0;  // a flag raised for a song that is gone
        return;
    }
    SOS(sosMIDIBranchToSongID)(gMusic.songHandle, gMusicRequestedId);
    gMusicSectionChangeRequested = 0;
    gMusicBranchRequested = 0;
    gMusicPosition = gMusicRequestedId;
    gMusicBranchPending = 0;
    DebugPrint(2, "Music: on to segment %d as asked\n", gMusicPosition);
}

// Runs when a segment has ended. Position 38 or 49 stops the music, and an end request jumps to
// the requested id. Otherwise a random permitted piece of the current section is chosen.
void NextMusicSegment() {
    if (!gMusic.driverOpen || !gMusicSongLoaded) {
        gMusicSegmentEnded = 0;  // a flag raised for a song that is gone
        return;
    }
    // With the song done, the function returns without clearing the flags, so gMusicSegmentEnded
    // stays raised.
    if (SOS(sosMIDISongDone)(gMusic.songHandle) != 0) return;
    if (gMusicPosition % 10 == 8 || gMusicPosition % 10 == 9) {
        StopMusic();
    } else if (gMusicEndRequest) {
        gMusicEndRequest = 0;
        gMusicPosition = gMusicRequestedId;
        SOS(sosMIDIBranchToSongID)(gMusic.songHandle, gMusicPosition);
        DebugPrint(2, "Music: on to segment %d as asked\n", gMusicPosition);
    } else {
        const int section = gMusicSection;
        bool any = false;
        // Only sections 0 to 9 are looked at. Section 2, for example, checks table bytes 25 to 31
        // (4 + 20 + g, for g from 1 to 7).
        for (int g = 1; g <= 7 && section <= 9; ++g)
            any = any || gMusic.segmentTable[4 + 10 * section + g] == 1;
        if (!any) {
            // A section beyond the table, or one that permits no piece: the music ends.
            DebugPrint(1, "NextMusicSegment: section %d permits no segment\n", section);
            StopMusic();
        } else {
            int g;
            // The draw is retried until it lands on a permitted g from 1 to 7. It ends because the
            // check above found at least one such g.
            do {
                g = RuntimeRand() % 10;
            } while (g < 1 || g > 7 || gMusic.segmentTable[4 + 10 * section + g] != 1);
            // For section 2 with g = 5, the new position is 25.
            gMusicPosition = static_cast<uint8_t>(section * 10 + g);
            SOS(sosMIDIBranchToSongID)(gMusic.songHandle, gMusicPosition);
            DebugPrint(2, "Music: on to segment %d\n", gMusicPosition);
        }
    }
    // Both flags are cleared on every path that reaches here, including the stops.
    gMusicBranchRequested = 0;
    gMusicSegmentEnded = 0;
}

// Only raises flags, and always returns 1. Trigger 0 with a branch request, or trigger 2 with a
// section change request, marks a branch as pending. Trigger 1 marks the end of a segment.
uint32_t MusicTriggerCallback(uint32_t, uint32_t, uint8_t trigger) {
    if ((gMusicBranchRequested && trigger == 0) || (gMusicSectionChangeRequested && trigger == 2))
        gMusicBranchPending = 1;
    if (trigger == 1) gMusicSegmentEnded = 1;
    return 1;
}

uint32_t GetLastMusicError() {
    return gMusic.lastError;
}

uint16_t GetMusicDriverHandle() {
    return gMusic.driverHandle;
}

uint32_t ResetMusicSong() {
    if (!gMusic.driverOpen) return 0;
    // Hands the library the record it was initialised with, so the song buffer must still be held.
    return SOS(sosMIDIResetSong)(gMusic.songHandle, &gMusic.songRecord);
}

// Starts timer 1 at a 1 ms interval when the dialog opens and kills it on destroy. It returns 0
// for every message, leaving all other handling to the default dialog processing.
plat::INT_PTR MusicTimerDialogProc(plat::HWND dialog, plat::UINT message, plat::WPARAM,
                                   plat::LPARAM) {
    if (message == plat::WM_INITDIALOG) plat::SetTimer(dialog, 1, 1, nullptr);
    if (message == plat::WM_DESTROY) plat::KillTimer(dialog, 1);
    return 0;
}

bool IsMusicDriverOpen() {
    return gMusic.driverOpen != 0;
}
