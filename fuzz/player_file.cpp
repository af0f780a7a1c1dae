// libFuzzer entry point for the player-file reader: the input is written as a player file, read
// into a record and listed with the other players, each name put to the new game dialog's rule.
// Build with -fsanitize=fuzzer,address over the game library.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/file_manager.h"
#include "fuzz/fuzz_support.h"
#include "game/game_state.h"
#include "game/player_files.h"
#include "menus/new_game_dlg.h"
#include "platform/drives.h"
#include "platform/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir = [] {
        const std::filesystem::path path = fuzz::Temp().Path();
        std::filesystem::create_directories(path / "players");
        plat::ClearDrives();
        plat::MapDrive({'C', path.string(), plat::DRIVE_FIXED, "FUZZ"});
        // Player files are found below the current directory, which clearing the drives unset.
        if (!plat::SetCurrentDirectory("C:\\")) std::abort();
        return path;
    }();
    {
        std::ofstream out(dir / "players" / "FUZZ.PLR", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    FileManager files(16);
    pgFileManager = &files;
    std::array<uint8_t, kPlayerRecordSize> record{};
    if (gGameState.ReadPlayerFile("fuzz.plr", record, kInDirectory) == 0) {
        const char* name = reinterpret_cast<const char*>(record.data() + kNameOffset);
        (void)IsSafePlayerName(name);
        (void)IsPlayerNameText(name);
    }
    gGameState.ListPlayers([](const char* name) {
        (void)IsSafePlayerName(name);
        (void)IsPlayerNameText(name);
    });
    files.CloseAll();
    pgFileManager = nullptr;
    return 0;
}
