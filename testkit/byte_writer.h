// Appends little- and big-endian fields to a byte vector; the writers of the test kit build
// their files with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace testkit {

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
    void Bytes(const std::vector<uint8_t>& data) {
        bytes_.insert(bytes_.end(), data.begin(), data.end());
    }
    void Text(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
    void Fill(size_t count, uint8_t value) { bytes_.insert(bytes_.end(), count, value); }

    void PatchU16Be(size_t at, uint32_t value) {
        bytes_[at] = static_cast<uint8_t>(value >> 8);
        bytes_[at + 1] = static_cast<uint8_t>(value);
    }
    void PatchU32(size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes_[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }

    size_t Size() const { return bytes_.size(); }
    std::vector<uint8_t>& Data() { return bytes_; }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace testkit
