// The one reader of outside bytes: a cursor over borrowed bytes that reads little-endian values
// and never past the end. A read that does not fit gives 0 (or null), leaves the position where
// it was and marks the reader failed, so a parser can read a whole record and check once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    ByteReader(const uint8_t* data, size_t size)
        : bytes_(data != nullptr ? std::span<const uint8_t>(data, size)
                                 : std::span<const uint8_t>()) {}

    size_t Size() const { return bytes_.size(); }
    size_t Position() const { return position_; }
    size_t Remaining() const { return bytes_.size() - position_; }
    bool AtEnd() const { return position_ == bytes_.size(); }
    // A read, skip or seek did not fit.
    bool Failed() const { return failed_; }

    uint8_t U8() { return static_cast<uint8_t>(Little(1)); }
    uint16_t U16() { return static_cast<uint16_t>(Little(2)); }
    uint32_t U32() { return static_cast<uint32_t>(Little(4)); }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    // The next byte, or -1 at the end (which is not a failure): for scanning byte by byte.
    int NextByte() { return position_ < bytes_.size() ? bytes_[position_++] : -1; }

    // The next n bytes, moving past them; null when fewer remain.
    const uint8_t* Take(size_t n) {
        if (n > Remaining()) return Fail<const uint8_t*>(nullptr);
        const uint8_t* at = bytes_.data() + position_;
        position_ += n;
        return at;
    }
    std::span<const uint8_t> TakeSpan(size_t n) {
        const uint8_t* at = Take(n);
        return at != nullptr ? std::span<const uint8_t>(at, n) : std::span<const uint8_t>();
    }
    bool Skip(size_t n) { return Take(n) != nullptr || n == 0; }
    bool Seek(size_t position) {
        if (position > bytes_.size()) return Fail(false);
        position_ = position;
        return true;
    }

private:
    template <typename T>
    T Fail(T value) {
        failed_ = true;
        return value;
    }
    uint32_t Little(size_t n) {
        if (n > Remaining()) return Fail(0u);
        uint32_t value = 0;
        for (size_t i = 0; i < n; ++i)
            value |= static_cast<uint32_t>(bytes_[position_ + i]) << (8 * i);
        position_ += n;
        return value;
    }

    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
    bool failed_ = false;
};

// A value at a fixed offset of borrowed bytes; 0 when it does not lie inside them (check with
// the size first, or read through a ByteReader to learn of it).
inline uint16_t LeU16At(std::span<const uint8_t> bytes, size_t offset) {
    ByteReader in(bytes);
    return in.Seek(offset) ? in.U16() : 0;
}
inline uint32_t LeU32At(std::span<const uint8_t> bytes, size_t offset) {
    ByteReader in(bytes);
    return in.Seek(offset) ? in.U32() : 0;
}

// A value at a pointer whose bytes the caller has already bounds-checked (a record it measured
// against its buffer); the same byte order as the reader above.
inline int16_t ReadLe16(const uint8_t* p) {
    return static_cast<int16_t>(p[0] | (p[1] << 8));
}
inline int32_t ReadLe32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) |
                                (static_cast<uint32_t>(p[3]) << 24));
}
// Their counterparts for records the program builds in its own bounds-checked buffers.
inline void PutLe16(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}
inline void PutLe32(uint8_t* p, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
