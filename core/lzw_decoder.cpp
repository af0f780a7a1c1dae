#include "core/lzw_decoder.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/byte_reader.h"
#include "core/debug_log.h"

namespace {

constexpr int32_t kBlockSize = 8192;
constexpr int kClearCode = 256;
constexpr int kEndCode = 257;
constexpr int kFirstFreeCode = 258;
constexpr int kMaxWidth = 13;

// 8,192 bytes of input and the two bytes carried over from the previous block.
constexpr int32_t kWindowSize = kBlockSize + 2;

// The packed bits: unscrambled bytes in memory are read where they lie; others are fetched in
// blocks into the window after up to two bytes carried over.
class BitInput {
public:
    BitInput(const LzwSource& source, uint8_t* window)
        : source_(source), memory_(source.memory), remaining_(source.packedSize), window_(window) {
        if (source.inMemory && !source.scramble) {
            bytes_ = source.memory;
            available_ = remaining_;
            remaining_ = 0;
        }
    }

    // The next code of 'width' bits; false when the packed bytes run out first.
    bool Read(int width, int& code) {
        int32_t byte = bitPos_ >> 3;
        uint32_t bits = 0;
        if (byte + 4 <= available_) {
            // A code spans at most three bytes; with four available one load takes them.
            bits = static_cast<uint32_t>(ReadLe32(bytes_ + byte));
        } else {
            if (bitPos_ + width > available_ * 8 && !Fetch()) return false;
            if (bitPos_ + width > available_ * 8) return false;
            byte = bitPos_ >> 3;
            for (int i = 0; i < 3 && byte + i < available_; ++i)
                bits |= bytes_[byte + i] << (8 * i);
        }
        code = static_cast<int>((bits >> (bitPos_ & 7)) & ((1u << width) - 1));
        bitPos_ += width;
        return true;
    }

private:
    bool Fetch() {
        if (remaining_ <= 0) return false;
        int32_t carried = available_ - (bitPos_ >> 3);  // at most 2 bytes: a code is < 16 bits
        std::memmove(window_, window_ + (bitPos_ >> 3), static_cast<size_t>(carried));
        int32_t block = remaining_ < kBlockSize ? remaining_ : kBlockSize;
        uint8_t* into = window_ + carried;
        if (source_.inMemory) {
            std::memcpy(into, memory_, static_cast<size_t>(block));
            memory_ += block;
        } else if (plat::_lread(source_.file, into, static_cast<uint32_t>(block)) !=
                   static_cast<uint32_t>(block)) {
            return false;
        }
        if (source_.scramble) {
            for (int32_t i = 0; i < block; ++i)
                into[i] ^= kLzwScrambleKey;
        }
        remaining_ -= block;
        available_ = carried + block;
        bitPos_ &= 7;
        return true;
    }

    const LzwSource& source_;
    const uint8_t* memory_;
    int32_t remaining_;
    uint8_t* window_;
    const uint8_t* bytes_ = window_;  // where Read finds the bytes
    int32_t available_ = 0;
    int32_t bitPos_ = 0;
};

// Copies 'n' bytes that lie wholly before 'to' (a string written earlier), exactly those bytes:
// what follows the output so far stays as the caller left it.
inline void CopyEarlier(uint8_t* to, const uint8_t* from, int32_t n) {
    if (n > 16) {
        std::memcpy(to, from, static_cast<size_t>(n));
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        to[i] = from[i];
}

int32_t Damaged(const char* why) {
    DebugPrint(2, "LzwDecode: damaged stream (%s)\n", why);
    return -1;
}

}  // namespace

int32_t LzwDecode(const LzwSource& source, std::span<uint8_t> output) {
    if (source.packedSize < 0 ||
        (source.inMemory && source.memory == nullptr && source.packedSize > 0))
        return -1;
    const auto outputCapacity =
        static_cast<int32_t>(std::min(output.size(), size_t{std::numeric_limits<int32_t>::max()}));
    uint8_t* const out = output.data();
    uint8_t window[kWindowSize];
    BitInput input(source, window);
    // Each code's string is copied from where it was last written: a table entry is the previous
    // string and one byte more, so it stands in the output where the previous string was
    // written, one byte longer.
    uint32_t start[kLzwMaxCodes];
    uint16_t length[kLzwMaxCodes];
    int32_t written = 0;
    int32_t previousStart = 0, previousLength = 0;
    int width = 9, limit = 512, next = kFirstFreeCode, previous = -1, code = 0;
    for (;;) {
        if (!input.Read(width, code)) return Damaged("no end code");
        if (code == kClearCode) {
            width = 9, limit = 512, next = kFirstFreeCode, previous = -1;
            continue;
        }
        if (code == kEndCode) return written;
        if (previous < 0) {
            if (code > 255) return Damaged("first code is not a byte");
            if (written >= outputCapacity) return Damaged("output full");
            out[written] = static_cast<uint8_t>(code);
            previousStart = written++;
            previousLength = 1;
            previous = code;
            continue;
        }
        if (code > next) return Damaged("code beyond the next free code");
        int32_t n;
        if (code < 256) {
            if (written >= outputCapacity) return Damaged("output full");
            out[written] = static_cast<uint8_t>(code);
            n = 1;
        } else if (code < next) {
            n = length[code];
            if (n > outputCapacity - written) return Damaged("output full");
            CopyEarlier(out + written, out + start[code], n);
        } else {
            // A code not yet defined is the previous string followed by its own first byte.
            if (previousLength > outputCapacity - written) return Damaged("output full");
            CopyEarlier(out + written, out + previousStart, previousLength);
            if (written + previousLength >= outputCapacity) return Damaged("output full");
            out[written + previousLength] = out[previousStart];
            n = previousLength + 1;
        }
        if (next < kLzwMaxCodes) {
            start[next] = static_cast<uint32_t>(previousStart);
            length[next] = static_cast<uint16_t>(previousLength + 1);
            if (++next >= limit && width < kMaxWidth) {
                ++width;
                limit <<= 1;
            }
        }
        previousStart = written;
        previousLength = n;
        written += n;
        previous = code;
    }
}
