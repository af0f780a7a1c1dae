/*
 * Builds standard MIDI file bytes. Note, Controller, Tempo and End all end in Raw, the meta ones
 * by way of Meta, and each call appends a variable-length delta and the event to the track's
 * buffer. WriteMidiFile wraps the finished tracks in an MThd header and one MTrk chunk each.
 */
#include "testkit/midi_writer.h"

#include "testkit/byte_writer.h"

namespace testkit {

// Splits the value into 7-bit groups, lowest first, then emits them highest first with the top bit
// set on all but the last. For example, 200 gives 0x81 0x48, and 0 still gives one byte because of
// the do-while.
void AppendVlq(std::vector<uint8_t>& out, uint32_t value) {
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = value & 0x7F;
        value >>= 7;
    } while (value);
    while (n > 1)
        out.push_back(static_cast<uint8_t>(groups[--n] | 0x80));
    out.push_back(groups[0]);
}

MidiTrackWriter& MidiTrackWriter::Note(uint32_t delta, int channel, int key, int velocity) {
    // The channel is ORed into the status byte's low nibble, so it must be 0-15.
    return Raw(delta, {static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(key),
                       static_cast<uint8_t>(velocity)});
}

MidiTrackWriter& MidiTrackWriter::Controller(uint32_t delta, int channel, int controller,
                                             int value) {
    return Raw(delta, {static_cast<uint8_t>(0xB0 | channel), static_cast<uint8_t>(controller),
                       static_cast<uint8_t>(value)});
}

MidiTrackWriter& MidiTrackWriter::Tempo(uint32_t delta, uint32_t micros) {
    // Three big-endian bytes, so 500000 gives 07 A1 20; bits above the 24th are dropped.
    return Meta(delta, 0x51,
                {static_cast<uint8_t>(micros >> 16), static_cast<uint8_t>(micros >> 8),
                 static_cast<uint8_t>(micros)});
}

MidiTrackWriter& MidiTrackWriter::Meta(uint32_t delta, int type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> bytes = {0xFF, static_cast<uint8_t>(type)};
    AppendVlq(bytes, static_cast<uint32_t>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return Raw(delta, bytes);
}

MidiTrackWriter& MidiTrackWriter::Raw(uint32_t delta, const std::vector<uint8_t>& bytes) {
    AppendVlq(bytes_, delta);
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

MidiTrackWriter& MidiTrackWriter::End(uint32_t delta) {
    return Meta(delta, 0x2F, {});
}

std::vector<uint8_t> WriteMidiFile(int format, uint16_t division,
                                   const std::vector<MidiTrackWriter>& tracks) {
    ByteWriter out;
    out.Text("MThd");
    // The header length 6 goes out as two 16-bit halves, forming one 32-bit field.
    out.U16Be(0);
    out.U16Be(6);
    out.U16Be(static_cast<uint32_t>(format));
    out.U16Be(static_cast<uint32_t>(tracks.size()));
    out.U16Be(division);
    for (const MidiTrackWriter& track : tracks) {
        out.Text("MTrk");
        const uint32_t size = static_cast<uint32_t>(track.Bytes().size());
        out.U16Be(size >> 16);
        out.U16Be(size & 0xFFFF);
        out.Bytes(track.Bytes());
    }
    return out.Take();
}

}  // namespace testkit
