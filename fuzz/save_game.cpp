// libFuzzer entry point for the saved-game reader: the input is written as the resume save, once
// as it is and once cut or padded to the 8,192 bytes of a saved game, then listed, read with its
// state and resumed (which reads and writes player files named after the header). Build with
// -fsanitize=fuzzer,address over the game library.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/file_manager.h"
#include "fuzz/fuzz_support.h"
#include "game/game_state.h"
#include "game/player_files.h"
#include "platform/drives.h"
#include "platform/paths.h"

namespace {

void WriteFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir = [] {
        const std::filesystem::path path = fuzz::Temp().Path();
        std::filesystem::create_directories(path / "games");
        std::filesystem::create_directories(path / "players");
        plat::ClearDrives();
        plat::MapDrive({'C', path.string(), plat::DRIVE_FIXED, "FUZZ"});
        // Saves and players are found below the current directory, which clearing the drives
        // unset.
        if (!plat::SetCurrentDirectory("C:\\")) std::abort();
        return path;
    }();
    FileManager files(16);
    pgFileManager = &files;
    std::vector<uint8_t> whole(data, data + size);
    whole.resize(kSaveGameSize, 0);
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0)
            WriteFile(dir / "games" / "SAVEGAME.000", data, size);
        else
            WriteFile(dir / "games" / "SAVEGAME.000", whole.data(), whole.size());
        SaveGameHeader header;
        (void)SaveGameHeader::Parse(std::span<const uint8_t>(data, size), header);
        gGameState.NewPlayer("savegame", 0);  // refused as a name: lists nothing
        gGameState.ListSaveGames([](const SaveGameHeader&, const char*) {});
        (void)gGameState.HasResumeSave();
        (void)gGameState.ReadSaveGame("savegame.000", &header, kInDirectory | kReadState);
        gGameState.NewPlayer("fuzz", 0);
        (void)gGameState.ResumeSavedGame();
        (void)gGameState.NextSaveNumber();
    }
    files.CloseAll();
    pgFileManager = nullptr;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "players"))
        std::filesystem::remove(entry.path());
    return 0;
}
