// Bounds-checked little-endian reads over borrowed file bytes, for the world file readers. A read
// outside the bytes gives 0 and marks the span failed, so a reader can take several fields and
// check Ok() once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "core/library_header.h"

class LeSpan {
public:
    explicit LeSpan(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t Size() const { return bytes_.size(); }
    bool Ok() const { return ok_; }
    void Fail() { ok_ = false; }

    // True when 'count' items of 'itemSize' bytes from 'offset' lie inside the bytes; a negative
    // offset or count never does. Marks the span failed otherwise.
    bool Covers(int64_t offset, int64_t count, int64_t itemSize) {
        if (offset < 0 || count < 0 || itemSize < 0 || count > (int64_t{1} << 40) ||
            offset + count * itemSize > static_cast<int64_t>(bytes_.size())) {
            ok_ = false;
            return false;
        }
        return true;
    }

    int32_t I32(int64_t at) { return Covers(at, 1, 4) ? ReadLe32(bytes_.data() + at) : 0; }
    uint32_t U32(int64_t at) { return static_cast<uint32_t>(I32(at)); }
    int16_t I16(int64_t at) { return Covers(at, 1, 2) ? ReadLe16(bytes_.data() + at) : 0; }
    uint16_t U16(int64_t at) { return static_cast<uint16_t>(I16(at)); }
    int8_t I8(int64_t at) { return Covers(at, 1, 1) ? static_cast<int8_t>(bytes_[at]) : 0; }
    uint8_t U8(int64_t at) { return Covers(at, 1, 1) ? bytes_[at] : 0; }
    float F32(int64_t at) {
        const uint32_t bits = U32(at);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

private:
    std::span<const uint8_t> bytes_;
    bool ok_ = true;
};
