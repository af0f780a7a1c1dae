// The start-up's cost of the settings against the size of the settings file: GameSettings::Read
// (flag 1, every key) of a file that holds the game's keys followed by user lines up to the
// size, against one plain read of the file's bytes (as far as the size limit, which is all the
// reader ever takes). "ratio" is the plain read's time over Read's: Read reads and parses the
// file once for all its keys, so it stays a small multiple of one read at every size. Files
// above the limit (16 MB, and 8 GB as a sparse file) are refused before a byte is read. Each
// file is first checked to be read as its size says: its keys at and below the limit, the
// defaults above it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "alternate.h"
#include "core/file_faults.h"
#include "core/game_settings.h"
#include "platform/atomic_file.h"
#include "testkit/temp_drive.h"

namespace {

// The keys a player's settings file holds, as the game writes them.
constexpr const char* kSettings =
    "[DIGI]\r\nVolume=40\r\nMute=No\r\nReverseStereo=No\r\nStreamVolume=80\r\n"
    "MovieVolume=100\r\nRSXDeviceType=\r\n\r\n"
    "[MIDI]\r\nVolume=75\r\nMute=No\r\nDriverName=\r\n\r\n"
    "[SYSTEM]\r\nLastPlayer=Ann Lee\r\nPass=0\r\nVideoMode=6\r\nMasterVolume=80\r\nMute=No\r\n"
    "VideoAPI=0\r\nLockVideo=0\r\nVideoDevice=\r\n\r\n"
    "[PREF]\r\nCaptioning=On\r\nHints=On\r\n\r\n"
    "[ROOM3D]\r\nSize=0\r\nWalkingSpeed=Med\r\nLoRes=No\r\nFPSDisplay=0\r\nRasterMode=3\r\n"
    "Bilinear=0\r\nTrilinear=0\r\nMipMap=0\r\n3DSound=3\r\nEnvironSound=1\r\n"
    "Texture Detail=100\r\nRastSWMode=0\r\nAnimTextures=1\r\n\r\n"
    "[CD_MAP]\r\nDisk1=D\r\n\r\n"
    "[VIDEO]\r\nVIDTYPE=1\r\nSMKPLAY=0\r\nMCIDISPLAY=0x0\r\nMCIMPEG2=dvdvideo\r\n"
    "MCIDEFAULT=-2\r\nMCIAREA=0 0 0 0\r\n";

// The settings, then a section of distinct keys (the parser's most work per byte) up to 'size';
// beyond the limit the file goes on sparse.
void MakeFile(const testkit::TempDrive& drive, uint64_t size) {
    std::string text = std::string(kSettings) + "\r\n[NOTES]\r\n";
    const uint64_t written = std::min<uint64_t>(size, plat::kMaxSmallFileBytes + 1);
    for (int n = 0; text.size() < written; ++n)
        text += "Note" + std::to_string(n) + "=a line the player left here\r\n";
    drive.Put("Dak.ini", text);
    std::filesystem::resize_file(drive.Host("Dak.ini"), size);
}

// One plain read of the file's bytes, as far as the limit.
size_t ReadBytes(const std::string& path, std::vector<char>& buffer) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    size_t total = 0;
    while (total < buffer.size()) {
        const ssize_t n = ::read(fd, buffer.data() + total, buffer.size() - total);
        if (n <= 0) break;
        total += static_cast<size_t>(n);
    }
    ::close(fd);
    return total;
}

void BM_SettingsRead(benchmark::State& state) {
    const uint64_t size = static_cast<uint64_t>(state.range(0));
    testkit::TempDrive drive;
    const std::string previousDir = gszCurrentDir;
    gszCurrentDir = "C:";
    const std::string path = drive.Host("Dak.ini");
    MakeFile(drive, size);

    GameSettings check("Dak.ini");
    check.Read(1);
    const bool refused = size > plat::kMaxSmallFileBytes;
    if (check.FileUnreadable() != refused || check.soundVolume != (refused ? 100 : 40)) {
        state.SkipWithError("the settings file was not read as its size says");
        gszCurrentDir = previousDir;
        return;
    }
    std::vector<char> buffer(plat::kMaxSmallFileBytes);
    benchalt::Alternate(
        state,
        [&] {
            GameSettings settings("Dak.ini");
            settings.Read(1);
            benchmark::DoNotOptimize(settings.soundVolume);
        },
        [&] { benchmark::DoNotOptimize(ReadBytes(path, buffer)); }, 4, "read_settings",
        "read_bytes");
    state.counters["bytes"] = static_cast<double>(size);
    ResetFileFaults();
    gszCurrentDir = previousDir;
}
BENCHMARK(BM_SettingsRead)
    ->Arg(1 << 10)
    ->Arg(16 << 10)
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Arg(16 << 20)
    ->Arg(int64_t{8} << 30)
    ->ArgName("size")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
