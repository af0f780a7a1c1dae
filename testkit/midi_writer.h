// Writes standard MIDI files: "MThd" (format, track count, division) and one "MTrk" chunk per
// track, events with variable-length delta times. Written from the file format's description.
#pragma once

#include <cstdint>
#include <vector>

namespace testkit {

// One track's events, each after its delta time in ticks.
class MidiTrackWriter {
public:
    MidiTrackWriter& Note(uint32_t delta, int channel, int key, int velocity);
    MidiTrackWriter& Controller(uint32_t delta, int channel, int controller, int value);
    // The song-structure controllers the MIDI library reads.
    MidiTrackWriter& Trigger(uint32_t delta, int id) { return Controller(delta, 0, 119, id); }
    MidiTrackWriter& BranchPoint(uint32_t delta, int id) { return Controller(delta, 0, 103, id); }
    MidiTrackWriter& Tempo(uint32_t delta, uint32_t microsPerQuarter);
    MidiTrackWriter& Meta(uint32_t delta, int type, const std::vector<uint8_t>& data);
    // Bytes as they stand after the delta (running status, broken events).
    MidiTrackWriter& Raw(uint32_t delta, const std::vector<uint8_t>& bytes);
    MidiTrackWriter& End(uint32_t delta);
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

void AppendVlq(std::vector<uint8_t>& out, uint32_t value);

std::vector<uint8_t> WriteMidiFile(int format, uint16_t division,
                                   const std::vector<MidiTrackWriter>& tracks);

}  // namespace testkit
