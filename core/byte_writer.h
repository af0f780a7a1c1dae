// The counterpart of the byte reader: appends little-endian fields (and the few big-endian ones
// some formats hold) to a byte vector that it owns. The program builds the files it writes
// whole with it (a saved game: its header, then its state; the viewpoint file; a TGA picture);
// the test kit's writers build their files with it. Values at fixed offsets of a record the program
// already holds (the player record, which is written as it stands) are written with PutLe16 /
// PutLe32 (core/byte_reader.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

class ByteWriter {
public:
    void U8(uint32_t value) { bytes_.push_back(static_cast<uint8_t>(value)); }
    void U16(uint32_t value) {
        U8(value);
        U8(value >> 8);
    }
    void U32(uint32_t value) {
        U16(value);
        U16(value >> 16);
    }
    void U16Be(uint32_t value) {
        U8(value >> 8);
        U8(value);
    }
    // An unsigned field 'bytes' wide (1-4), low byte first.
    void Le(uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            U8(value >> (8 * i));
    }
    void Bytes(std::span<const uint8_t> data) {
        bytes_.insert(bytes_.end(), data.begin(), data.end());
    }
    void Text(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
    void Fill(size_t count, uint8_t value) { bytes_.insert(bytes_.end(), count, value); }

    // Fields written earlier, filled in once their value is known; 'at' lies inside what was
    // written.
    void PatchU16Be(size_t at, uint32_t value) {
        bytes_.at(at) = static_cast<uint8_t>(value >> 8);
        bytes_.at(at + 1) = static_cast<uint8_t>(value);
    }
    void PatchU32(size_t at, uint32_t value) {
        for (size_t i = 0; i < 4; ++i)
            bytes_.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
    }

    size_t Size() const { return bytes_.size(); }
    std::vector<uint8_t>& Data() { return bytes_; }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};
