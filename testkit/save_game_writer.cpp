/*
 * Builds player files and saved games field by field with a ByteWriter, then pads with zeros or
 * cuts the result to the spec's size, so tests can also make short or long files. A saved game is
 * a header padded to 256 bytes, followed by the game state, which is widened or cut to 7,936 bytes
 * before that final resize. PutStateWord and PutStateByte take offsets counted from the file's
 * start, so they subtract the header's 256 before writing into spec.state.
 */
#include "testkit/save_game_writer.h"

#include <algorithm>

#include "testkit/byte_writer.h"

namespace testkit {

namespace {

constexpr size_t kHeaderSize = 256;
// State offsets count from the file's start, so the state begins where the header ends; 8192 - 256
// leaves 7,936 state bytes.
constexpr size_t kStateStart = 256;
constexpr size_t kStateSize = 8192 - 256;

// A text in a fixed field: its bytes up to the field's size, then zeros.
void Field(ByteWriter& out, const std::string& text, size_t field) {
    // A longer text is cut with no closing zero: a 40-letter name in a 32-byte field writes 32
    // letters and no zeros.
    const size_t length = std::min(text.size(), field);
    out.Text(std::string_view(text).substr(0, length));
    out.Fill(field - length, 0);
}

std::vector<uint8_t> Sized(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size, 0);
    return bytes;
}

}  // namespace

std::vector<uint8_t> PlayerFileBytes(const PlayerFileContents& spec) {
    ByteWriter out;
    out.U8(spec.valid);                        // 0
    Field(out, spec.name, 32);                 // 1
    for (const uint8_t var : spec.playerVars)  // 33
        out.U8(var);
    // Bytes 65-96 stay zero; the spec has no field for them.
    out.Fill(32, 0);         // 65 key bindings
    out.U8(spec.playLevel);  // 97
    out.U8(spec.newGame);    // 98
    // Pads from byte 99 to 256, so the record is complete before spec.size pads or cuts it.
    out.Fill(256 - out.Size(), 0);
    return Sized(out.Take(), spec.size);
}

std::vector<uint8_t> SaveGameBytes(const SaveGameContents& spec) {
    ByteWriter out;
    out.U8(spec.version);          // 0
    Field(out, spec.name, 64);     // 1
    out.U8(spec.byteVar2);         // 65
    out.U16(spec.yearsSince1900);  // 66
    out.U8(spec.month);            // 68
    out.U8(spec.day);
    out.U8(spec.hour);
    out.U8(spec.minute);
    out.U8(spec.second);                         // 72
    Field(out, spec.comment, 144);               // 73
    out.U16(spec.room);                          // 217
    out.U16(spec.scene);                         // 219
    out.U8(spec.sceneActive);                    // 221
    out.U8(spec.playLevel);                      // 222
    // The cast keeps the two's-complement bits, so a score of -5 is written as 0xFFFB.
    out.U16(static_cast<uint16_t>(spec.score));  // 223
    // The fields end at byte 225, so 31 zeros fill the header to 256.
    out.Fill(kHeaderSize - out.Size(), 0);
    // Resized on a copy, so the caller's spec keeps its own state.
    std::vector<uint8_t> state = spec.state;
    state.resize(kStateSize, 0);
    out.Bytes(state);
    return Sized(out.Take(), spec.size);
}

// Low byte first: 0x1234 at offset 300 puts 0x34 at 300 and 0x12 at 301.
void PutStateWord(SaveGameContents& spec, int offset, uint16_t value) {
    PutStateByte(spec, offset, static_cast<uint8_t>(value));
    PutStateByte(spec, offset + 1, static_cast<uint8_t>(value >> 8));
}

void PutStateByte(SaveGameContents& spec, int offset, uint8_t value) {
    // An offset below 256 wraps this subtraction to a huge value, and one at 8192 or beyond lands
    // past the end; the bound check below drops both.
    const size_t at = static_cast<size_t>(offset) - kStateStart;
    // Grows the state to full size first so any in-range offset can be indexed; a longer state is
    // left as it is and cut later in SaveGameBytes.
    if (spec.state.size() < kStateSize) spec.state.resize(kStateSize, 0);
    if (at < kStateSize) spec.state[at] = value;
}

}  // namespace testkit
