/*
 * Forwards each sound request from the puzzle screens to pgSound3D. When pgSound3D is null, each
 * request gives an empty answer instead: -1 for no channel, kChannelFree for a state, or no
 * action. PuzzleSound() returns the port installed by the innermost ScopedPuzzleSound, else the
 * program's own port. Scopes nest, and each one puts back the port it found.
 */
#include "puzzles/puzzle_sound.h"

#include "core/file_manager.h"
#include "game/data_files.h"
#include "media/sound_3d.h"

namespace {

PuzzleSoundPort gProgramPort;
PuzzleSoundPort* gInstalled = nullptr;

}  // namespace

bool PuzzleSoundPort::Ready() {
    return pgSound3D != nullptr && pgSound3D->Ready();
}

int PuzzleSoundPort::LoadSound(const SoundSource& source) {
    return pgSound3D != nullptr ? pgSound3D->LoadSound(source, 1, -1) : -1;
}

int PuzzleSoundPort::OpenNarration(int d, int k, std::string* captionFile) {
    if (pgSound3D == nullptr) return -1;
    FileEntry* file = OpenDataFile(d, k);
    if (file == nullptr) return -1;
    // The caption path is filled only after the data file has opened, and its result is ignored.
    if (captionFile != nullptr) (void)DataFilePath(d, k, *captionFile);
    return pgSound3D->LoadStream(file);
}

void PuzzleSoundPort::Play(int channel) {
    if (pgSound3D != nullptr) pgSound3D->Play(channel);
}

int PuzzleSoundPort::GetState(int channel) {
    return pgSound3D != nullptr ? pgSound3D->GetState(channel) : kChannelFree;
}

void PuzzleSoundPort::Free(int channel) {
    if (pgSound3D != nullptr) pgSound3D->Free(channel);
}

void PuzzleSoundPort::FreeAll() {
    if (pgSound3D != nullptr) pgSound3D->FreeAll();
}

PuzzleSoundPort& PuzzleSound() {
    return gInstalled != nullptr ? *gInstalled : gProgramPort;
}

ScopedPuzzleSound::ScopedPuzzleSound(PuzzleSoundPort* port) : saved_(gInstalled) {
    gInstalled = port;
}

ScopedPuzzleSound::~ScopedPuzzleSound() {
    gInstalled = saved_;
}
