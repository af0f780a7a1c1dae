/*
 * Loads a room and keeps it running. Load calls ReadRoomMap to read the room's record from
 * rmap.ls, then ParseRoomSection on the section that the record's head points to, then
 * SetViewpoint. ParseRoomSection loads the program, the sound, speech, movie, collision, texture
 * and object tables, and the world into the script interpreter and the 3-D view. Step renders each
 * frame and runs the script's per-frame entry, and PickHotspot turns a screen point into a script
 * object. The methods share pgScriptVM, gGameState and the installed Places() services, so a
 * test's own services see every step of a load.
 */
#include "app/room.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/map_records.h"
#include "app/room_services.h"
#include "core/byte_reader.h"
#include "core/debug_log.h"
#include "core/file_faults.h"
#include "core/file_manager.h"
#include "game/camera_state.h"
#include "game/data_files.h"
#include "game/game_state.h"
#include "game/player_files.h"
#include "game/script_vm.h"
#include "platform/files.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"

Room* pgRoom = nullptr;

namespace {

// The record's head holds the section's offset at byte 4. Viewpoints, each kCameraStateSize bytes,
// run from byte 8 up to that offset.
constexpr int kSectionOffsetField = 4;
constexpr int kViewpointsOffset = 8;
constexpr int kCaptionsOnWorldVar = 353;
constexpr int kEnteredAtPresentPlaceVar = 471;
// The type handed to ShowMessage when the world cannot load.
constexpr int kMessageBoxOk = 2;
constexpr const char* kRoomMap = "rmap.ls";

}  // namespace

// The buffer starts zeroed at full capacity with recordSize_ at 0, so Record() is empty until a
// member has been read.
Room::Room() : record_(new uint8_t[kRecordCapacity]()) {}

Room::~Room() = default;

int Room::ReadRoomMap(const char* library, const char* member) {
    // Without a file manager, the library is treated as one that cannot be opened.
    FileEntry* file = pgFileManager ? pgFileManager->Open(library, plat::OF_READ) : nullptr;
    if (!file) {
        ReportFailure("Room: library %s cannot be opened\n", library ? library : "(null)");
        if (library) NoteFileFault(FileFault::kNotRead, library, ReadFaultOf(library));
        return 0;
    }
    // Read aside, so that a member that fails leaves the record as it was.
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kRecordCapacity]());
    // A negative size covers both a read failure and a member larger than kRecordCapacity.
    const int32_t size = pgFileManager->ReadMemberInto(file, member, buffer.get(), kRecordCapacity);
    pgFileManager->Close(file);
    if (size < 0) {
        ReportFailure("Room: %s of %s cannot be read or exceeds %d bytes\n", member, library,
                      kRecordCapacity);
        NoteFileFault(FileFault::kNotRead, library, FaultReason::kDamaged);
        return 0;
    }
    // The memcpy below writes kCameraStateSize bytes at byte 8, so viewpoint 0 must fit whole. For
    // example, a 10-byte member is refused whatever the camera size.
    if (size < kViewpointsOffset + kCameraStateSize) {
        ReportFailure("Room: %s of %s is too short (%d bytes) for its first viewpoint\n", member,
                      library, size);
        NoteFileFault(FileFault::kNotRead, library, FaultReason::kDamaged);
        return 0;
    }
    // The stored camera state overwrites viewpoint 0, so entering at viewpoint 0 puts the viewer
    // back where the saved game left them.
    std::memcpy(buffer.get() + kViewpointsOffset, gGameState.Record() + kCameraOffset,
                kCameraStateSize);
    // Only now is the old record replaced and freed.
    record_ = std::move(buffer);
    recordSize_ = static_cast<size_t>(size);
    return 1;
}

// The end is whichever comes first, the record's size or the section offset. With camera size C,
// viewpoint 2 starts at 8 + 2·C and is applied only if 8 + 3·C ≤ end. Negative n is refused.
void Room::SetViewpoint(int n) {
    // The viewpoints lie between the head and the section.
    const size_t end = std::min<size_t>(recordSize_, LeU32At(Record(), kSectionOffsetField));
    const size_t at = kViewpointsOffset + static_cast<size_t>(kCameraStateSize) * n;
    if (n < 0 || at + kCameraStateSize > end) {
        DebugPrint(1, "Room: viewpoint %d lies outside the room's record\n", n);
        return;
    }
    Places().SetCameraState(ReadCameraState(record_.get() + at));
}

// Returns 0 only when the record cannot be read. A damaged section still leaves the room marked
// loaded, with its viewpoint applied and its state reset.
int Room::Load(int room, int viewpoint, int /*unused*/) {
    RoomServices& places = Places();
    places.CloseMciDevice(0);
    gLastSpeechLine = -1;
    // Captions stand on the 3-D view: no fill, no border.
    places.PlaceCaptionBox(places.ScreenWidth() == 800 ? 140 : 60, 5, 520, 105, 0);
    gGameState.SetByteVar(kCaptionsOnWorldVar, 0);

    const std::string member = MapMemberName('r', room);
    // An empty name means the number cannot be turned into a member name.
    if (member.empty()) {
        DebugPrint(1, "Room: room %d has no member name\n", room);
        return 0;
    }
    // Failing here leaves the current room's sounds, world and record untouched.
    if (!ReadRoomMap(kRoomMap, member.c_str())) return 0;

    places.FreeAllSounds();
    // Re-entering the same room keeps its world for ParseRoomSection to reset. Room 0 never
    // unloads the world here.
    if (room != currentRoom && room > 0) places.UnloadWorld();
    const uint32_t offset = LeU32At(Record(), kSectionOffsetField);
    std::span<const uint8_t> section;
    // An offset equal to the size gives an empty section. A larger one leaves the section empty
    // too, so the parse that follows has nothing to read.
    if (offset <= recordSize_) {
        section = Record().subspan(offset);
    } else {
        ReportFailure("Room: section of room %d at %u lies outside its record\n", room, offset);
        NoteFileFault(FileFault::kNotRead, kRoomMap, FaultReason::kDamaged);
    }
    if (!ParseRoomSection(room, viewpoint, section))
        DebugPrint(1, "Room: room %d loaded incompletely\n", room);
    // Room 0 loads no world, so no viewpoint is applied to it.
    if (room > 0) SetViewpoint(viewpoint);

    ScriptVM* vm = pgScriptVM;
    if (vm) {
        // Without a program of its own the room runs nothing, rather than the last room's.
        if (vm->ProgramSize() != 0)
            vm->GotoEntry(0, 1);
        else
            DebugPrint(1, "Room: room %d has no program; nothing runs\n", room);
        vm->runRequest = 1;
        vm->pendingPositionFlag = 0;
    }

    // Assigning the flags clears kStarted and kStepped.
    flags = kLoaded;
    gGameState.SetByte(kSceneActiveOffset, 0);
    gGameState.gameActive = 1;
    gGameState.stateChanged = 1;
    // Set to 1 only when entering at viewpoint 0, the stored camera state.
    gGameState.SetByteVar(kEnteredAtPresentPlaceVar, viewpoint == 0 ? 1 : 0);
    gGameState.SetByteVar(kPhoneCallVar, 0);
    places.EnterPlayMode();
    if (vm) {
        vm->SetNextVolume(0);
        // Only an entry at a numbered viewpoint resets the default volume to 100.
        if (viewpoint != 0) vm->SetDefaultVolume(100);
    }
    return 1;
}

// The room and viewpoint are written first, so they name the requested room even when the parse
// fails. The section holds two word lists, the program number, the world's directory, the six
// tables and the gamma, in that order.
int Room::ParseRoomSection(int room, int viewpoint, std::span<const uint8_t> section) {
    gGameState.SetWord(kRoomOffset, static_cast<uint16_t>(room));
    gGameState.SetByte(kViewpointOffset, static_cast<uint8_t>(viewpoint));
    ScriptVM* vm = pgScriptVM;
    if (!vm) {
        DebugPrint(1, "Room: no interpreter to load room %d into\n", room);
        return 0;
    }

    ByteReader in(section);
    // The second list is skipped only if the first was read.
    const bool listsRead = SkipWordList(in) && SkipWordList(in);
    const int16_t script = in.I16();
    if (!listsRead || in.Failed()) {
        ReportFailure("Room: section of room %d ends before its program number\n", room);
        NoteFileFault(FileFault::kNotRead, kRoomMap, FaultReason::kDamaged);
        (void)vm->LoadProgramBytes(nullptr, 0);
        return 0;
    }
    const std::string program = MapMemberName('r', script);
    // Room 0 always loads test.dat from test.ls, whatever program number the section gives.
    const char* programs = room == 0 ? "test.ls" : "room.ls";
    int loaded = 0;
    if (room == 0)
        loaded = vm->LoadProgram(programs, "test.dat");
    else if (!program.empty())
        loaded = vm->LoadProgram(programs, program.c_str());
    else
        (void)vm->LoadProgramBytes(nullptr, 0);
    if (!loaded) {
        ReportFailure("Room: program %d of room %d is missing\n", script, room);
        // When the number has no member name, the fault lies with rmap.ls, which supplied the
        // number. Otherwise it lies with the program library.
        NoteFileFault(FileFault::kNotRead, room != 0 && program.empty() ? kRoomMap : programs,
                      FaultReason::kDamaged);
        return 0;
    }

    const int16_t world = in.I16();
    // The chain stops at the first table that fails, so later tables are not loaded.
    const bool tablesRead =
        !in.Failed() &&
        ReadTable(in, [vm](const uint8_t* p, size_t n) { return vm->LoadSoundTable(p, n); }) &&
        ReadFilePairs(in, vm->speechFiles, kScriptFileCapacity, "speech") &&
        ReadFilePairs(in, vm->movieFiles, kScriptFileCapacity, "movie") &&
        ReadTable(in,
                  [vm](const uint8_t* p, size_t n) { return vm->LoadCollisionGroupTable(p, n); }) &&
        ReadTable(in,
                  [vm](const uint8_t* p, size_t n) { return vm->LoadAnimTextureTable(p, n); }) &&
        ReadTable(in, [vm](const uint8_t* p, size_t n) { return vm->LoadObjectTable(p, n); });
    // The gamma is read last. Running past the section's end shows up in Failed().
    const int16_t gamma = in.I16();
    if (!tablesRead || in.Failed()) {
        ReportFailure("Room: tables of room %d are damaged\n", room);
        NoteFileFault(FileFault::kNotRead, kRoomMap, FaultReason::kDamaged);
        return 0;
    }

    // Room 0 loads no world.
    if (room > 0) {
        RoomServices& places = Places();
        // Re-entering the current room with its world still loaded only resets the world's state.
        if (room == currentRoom && places.HasWorld()) {
            places.ResetWorldState();
        } else {
            std::string path;
            if (!DataFilePath(world, 0, path)) {
                ReportFailure("Room: no world file for directory %d of room %d\n", world, room);
                return 0;
            }
            // The stem is the path up to its first dot: "w\r12.dat" gives "w\r12". A path with no
            // dot is kept whole.
            const std::string stem = path.substr(0, path.find('.'));
            places.UnloadWorld();
            // LoadWorld returns 0 on success. FailWorldLoad ends the program's run, so the return
            // below matters only under services that come back.
            if (places.LoadWorld(stem.c_str(), room, gamma) != 0) {
                FailWorldLoad();
                return 0;
            }
        }
    }
    // currentRoom changes only on a full load, so a failed load keeps the previous room's number
    // for the next comparison.
    currentRoom = room;
    gGameState.SetWord(kRoomOffset, static_cast<uint16_t>(room));
    gGameState.SetByte(kViewpointOffset, static_cast<uint8_t>(viewpoint));
    return 1;
}

// The game cannot go on without its world: the progress so far is saved, the player told, and
// the program ends.
void Room::FailWorldLoad() {
    // EmergencySave returns 0 when the save was written.
    const bool saved = gGameState.EmergencySave() == 0;
    if (!saved) {
        DebugPrint(1, "Room: the emergency save could not be written\n");
        // This box says so; any other file not saved is still told.
        CountAsTold(FileFault::kNotSaved, std::string(kGamesDirectory) + "\\" + kResumeSaveName);
    }
    Places().ShowMessage(ResourceString(saved ? kStrRoomLoadFatal : kStrRoomLoadNotSaved),
                         ResourceString(kStrRoomLoadError), kMessageBoxOk);
    Places().ShutdownAndExit(-1);
}

// A room word of 0 means there is no world to render. The per-frame entry 1 runs only when the
// program counter is valid and the entry exists. Pending positions are applied whenever an
// interpreter exists.
void Room::Step() {
    if (gGameState.Word(kRoomOffset) != 0) {
        Places().RenderFrame();
        gGameState.StoreCamera();
    }
    flags |= kStepped;
    ScriptVM* vm = pgScriptVM;
    if (!vm) return;
    if (vm->Pc() >= 0 && vm->GotoEntry(1, 1)) vm->Run();
    vm->ApplyPendingPosition();
}

// Both the world id and the object are recorded even when they are -1. An id of -1, or no
// interpreter, gives object -1 without a region lookup.
int Room::PickHotspot(int x, int y) {
    if (!gGameState.gameActive) return -1;
    const int id = Places().PickAtPoint(x, y);
    const int object = id >= 0 && pgScriptVM ? pgScriptVM->FindRegion(id) : -1;
    gLastPickedWorldId = id;
    gLastPickedObject = object;
    return object;
}
