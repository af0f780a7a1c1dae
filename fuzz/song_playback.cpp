// Songs as the music driver plays them, with their segment tables: the input is a bundle
// (testkit/file_bundle.h) of a theme's segment table, its song and a list of requests. The song
// and table are stored as the theme's members of music.ls and musictbl.ls; the theme is loaded
// and started through the MIDI library on the virtual clock, and every branch point, segment end
// and section change it reports is answered as the main loop answers it, with the requests
// choosing the segments a script asks for. Every segment id is asked whether it may play.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/file_manager.h"
#include "core/game_settings.h"
#include "core/runtime_random.h"
#include "fuzz/fuzz_support.h"
#include "media/music.h"
#include "platform/backend.h"
#include "platform/drives.h"
#include "platform/headless_backend.h"
#include "platform/midi_library.h"
#include "platform/paths.h"
#include "platform/timers.h"
#include "testkit/file_bundle.h"
#include "testkit/library_writer.h"

namespace {

constexpr int kSteps = 300;
constexpr uint32_t kStepMs = 20;

struct Setup {
    Setup() {
        plat::ClearDrives();
        plat::MapDrive({'C', fuzz::Temp().Path().string(), plat::DRIVE_FIXED, "FUZZ"});
        if (!plat::SetCurrentDirectory("C:\\")) std::abort();
        settings.midiDriverName[0] = '\0';
        pgUserSettings = &settings;
        pgFileManager = &files;
    }
    plat::ScopedBackend backend{std::make_unique<plat::HeadlessBackend>()};
    plat::HeadlessBackend& headless = static_cast<plat::HeadlessBackend&>(backend.Get());
    FileManager files{16};
    GameSettings settings{"wardhall.ini"};
};

void ResetFlags() {
    gMusicSection = gMusicPosition = gMusicRequestedId = gMusicEndRequest = 0;
    gMusicBranchRequested = gMusicSectionChangeRequested = 0;
    gMusicBranchPending = gMusicSegmentEnded = 0;
    gMusicSongLoaded = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup* setup = new Setup;
    const std::vector<std::vector<uint8_t>> parts = testkit::UnpackFileBundle(data, size, 3);
    const std::string table(parts[0].begin(), parts[0].end());
    const std::string song(parts[1].begin(), parts[1].end());
    const std::vector<uint8_t>& requests = parts[2];
    setup->files.CloseAll();
    if (!testkit::WriteLibraryFile((fuzz::Temp().Path() / "MUSIC.LS").string(),
                                   {{"PITheme1.hmi", song}}) ||
        !testkit::WriteLibraryFile((fuzz::Temp().Path() / "MUSICTBL.LS").string(),
                                   {{"PITheme1.tbl", table}}))
        std::abort();
    SeedRuntimeRand(1);
    setup->headless.Time().Set(1000);
    if (OpenMusicDriver() == 0 && PlayMusicTheme(0) == 0) {
        for (int id = 0; id < 100; ++id)
            (void)MusicSegmentPermitted(id);
        StartMusic();
        size_t next = 0;
        for (int step = 0; step < kSteps && !IsMusicDone(); ++step) {
            if (next < requests.size()) {
                const uint8_t r = requests[next++];
                gMusicRequestedId = static_cast<uint8_t>((r & 0x7F) % 100);
                gMusicSection = static_cast<uint8_t>(gMusicRequestedId / 10);
                gMusicEndRequest = (r & 0x80) ? 1 : 0;
                gMusicBranchRequested = (r & 0x01) ? 1 : 0;
                gMusicSectionChangeRequested = (r & 0x02) ? 1 : 0;
            }
            setup->headless.Time().Advance(kStepMs);
            plat::RunMultimediaTimers();
            if (gMusicBranchPending) BranchToRequestedSegment();
            if (gMusicSegmentEnded) NextMusicSegment();
        }
        StopMusic();
    }
    CloseMusicDriver();
    ResetFlags();
    return 0;
}
