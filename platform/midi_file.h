// Standard MIDI files, read into one timeline in milliseconds for the MIDI library's sequencer.
// Two controllers carry the song structure the game's music relies on: controller 119 fires
// the trigger of its value (0 branch point, 1 segment end, 2 section-change point), and
// controller 103 marks the branch point whose id (0-99) is its value.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace plat {

constexpr uint8_t kMidiTriggerController = 119;
constexpr uint8_t kMidiBranchController = 103;

enum class MidiEventKind : uint8_t {
    Channel,      // a channel message: status, data1, data2
    Trigger,      // value: trigger id
    BranchPoint,  // value: branch id
};

struct MidiTimedEvent {
    uint32_t timeMs = 0;
    MidiEventKind kind = MidiEventKind::Channel;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    uint8_t value = 0;
};

struct MidiSong {
    std::vector<MidiTimedEvent> events;  // in time order
    uint32_t lengthMs = 0;               // the last track's end
};

// True when the bytes start like a standard MIDI file ("MThd").
bool LooksLikeMidiFile(std::span<const uint8_t> bytes);

// Reads format 0 or 1 (or 2, its tracks laid end to end in time as format 1 would play them
// together) with either kind of time division. False, with the reason in 'error', for anything
// malformed: a chunk or event running past the file, a bad delta time, no tracks.
[[nodiscard]] bool ParseMidiFile(std::span<const uint8_t> bytes, MidiSong& song,
                                 std::string& error);

}  // namespace plat
