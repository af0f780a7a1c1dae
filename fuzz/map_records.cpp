// Room and character map records: the input is stored as the map record of room 1 and of
// character 1 and each is entered, with programs for script numbers 0-3 in room.ls and char.ls.
// The room's world is taken as loaded; everything else runs as in the game.
#include <cstdint>
#include <string>

#include "app/character_scene.h"
#include "app/room.h"
#include "app/room_services.h"
#include "core/file_manager.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "platform/backend.h"
#include "platform/headless_backend.h"
#include "testkit/library_writer.h"
#include "testkit/script_assembler.h"
#include "testkit/temp_drive.h"

namespace {

class QuietPlaces : public RoomServices {
public:
    void CloseMciDevice(int) override {}
    void PlaceCaptionBox(int, int, int, int, int) override {}
    void StopCaptions() override {}
    int LoadWorld(const char*, int, int) override { return 0; }
    int ShowMessage(const char*, const char*, int) override { return 1; }
    void ShutdownAndExit(int) override {}
};

std::string Program() {
    const ScriptAssembly a = AssembleScript("entry 0\nSETB 10 1\nSTOP\nentry 1\nSTOP\n");
    return std::string(a.program.begin(), a.program.end());
}

struct Harness {
    Harness() {
        std::vector<testkit::LibraryMember> rooms, scenes;
        for (int n = 0; n < 4; ++n) {
            const std::string digits = "0" + std::to_string(n);
            rooms.emplace_back("r" + digits + ".dat", Program());
            scenes.emplace_back("c" + digits + ".dat", Program());
        }
        testkit::WriteLibraryFile(drive.Host("ROOM.LS"), rooms);
        testkit::WriteLibraryFile(drive.Host("CHAR.LS"), scenes);
        pgFileManager = &files;
        pgScriptVM = &vm;
        SetRoomServices(&places);
    }

    plat::ScopedBackend backend{std::make_unique<plat::HeadlessBackend>()};
    testkit::TempDrive drive;
    FileManager files{16};
    ScriptVM vm;
    QuietPlaces places;
    Room room;
    CharacterScene scene;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* h = new Harness;
    gGameState.ResetGame();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    testkit::WriteLibraryFile(h->drive.Host("RMAP.LS"), {{"r01.dat", bytes}});
    testkit::WriteLibraryFile(h->drive.Host("CMAP.LS"), {{"c01.dat", bytes}});
    const int viewpoint = size > 0 ? data[0] % 8 : 1;
    (void)h->room.Load(1, viewpoint);
    h->room.Step();
    (void)h->scene.Enter(1, viewpoint);
    h->scene.Step();
    h->files.CloseAll();
    return 0;
}
