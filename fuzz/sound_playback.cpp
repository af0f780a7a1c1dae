// libFuzzer entry point for sounds as the sound manager plays them: the input is loaded as a
// sound image in memory and, written as a file on a mapped drive, as a stream; both are played
// to their end with the refills answered between renders of the headless output
// (see docs/sound_manager.md).
#include <cstdint>
#include <memory>

#include "core/file_manager.h"
#include "fuzz/fuzz_support.h"
#include "media/sound_3d.h"
#include "platform/drives.h"
#include "platform/headless_backend.h"
#include "platform/sound_runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Sound3D* sound = [] {
        plat::ClearDrives();
        plat::MapDrive({'C', fuzz::Temp().Path().string(), plat::DRIVE_FIXED, "FUZZ"});
        plat::SetBackend(std::make_unique<plat::HeadlessBackend>());
        pgFileManager = new FileManager(16);
        Sound3D::Options options;
        options.startRefillThread = false;
        return new Sound3D(3, options);
    }();
    if (!sound->Ready()) return 0;
    plat::ClearSoundRuntimeRecord();

    SoundSource source;
    source.data = std::span<const uint8_t>(data, size);
    const int n = sound->LoadSound(source, 2, -1);
    sound->Play(n);

    fuzz::Temp().Put("FUZZ.WAV", data, size);
    if (FileEntry* file = pgFileManager->Open("C:\\FUZZ.WAV", 0)) {
        sound->LoadStream(file);
        sound->Play(kStreamChannel);
    }
    // Every render ends at least one buffer of each playing channel, and every fill uses up
    // at least one length word, so this ends well before the bound.
    for (int i = 0; i < 100000; ++i) {
        if ((n < 0 || sound->GetState(n) == kSoundFree) &&
            sound->GetState(kStreamChannel) == kSoundFree)
            break;
        plat::RenderSoundFrames(kSoundHalfBytes / 2);
        sound->ServiceRefillEvents();
    }
    sound->FreeAll();
    pgFileManager->CloseAll();
    return 0;
}
