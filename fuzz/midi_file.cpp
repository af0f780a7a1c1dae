// libFuzzer entry point for the MIDI library's standard MIDI file reader: the input is a song
// file's bytes. Build with -fsanitize=fuzzer,address (see docs/music.md).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/midi_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::MidiSong song;
    std::string error;
    (void)plat::ParseMidiFile({data, size}, song, error);
    return 0;
}
