// LzwDecode as it was before its speed work (the string of each code walked onto a stack, then
// copied out reversed), kept as the reference that the differential tests compare with.
#include "tests/core/lzw_reference_decoder.h"

#include <cstring>

#include "core/debug_log.h"
#include "core/lzw_decoder.h"

namespace lzw_reference {

namespace {

constexpr int32_t kBlockSize = 8192;
constexpr int kClearCode = 256;
constexpr int kEndCode = 257;
constexpr int kFirstFreeCode = 258;
constexpr int kMaxWidth = 13;

// The packed bits, fetched in blocks into the window after up to two bytes carried over.
class BitInput {
public:
    BitInput(plat::FileHandle file, const uint8_t* memory, bool fromMemory, int32_t packedSize,
             uint8_t* window, bool scramble)
        : file_(file),
          memory_(memory),
          fromMemory_(fromMemory),
          remaining_(packedSize),
          window_(window),
          scramble_(scramble) {}

    // The next code of 'width' bits; false when the packed bytes run out first.
    bool Read(int width, int& code) {
        if (bitPos_ + width > available_ * 8 && !Fetch()) return false;
        if (bitPos_ + width > available_ * 8) return false;
        int32_t byte = bitPos_ >> 3;
        uint32_t bits = 0;
        for (int i = 0; i < 3 && byte + i < available_; ++i)
            bits |= window_[byte + i] << (8 * i);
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
        if (fromMemory_) {
            std::memcpy(into, memory_, static_cast<size_t>(block));
            memory_ += block;
        } else if (plat::_lread(file_, into, static_cast<uint32_t>(block)) !=
                   static_cast<uint32_t>(block)) {
            return false;
        }
        if (scramble_) {
            for (int32_t i = 0; i < block; ++i)
                into[i] ^= kLzwScrambleKey;
        }
        remaining_ -= block;
        available_ = carried + block;
        bitPos_ &= 7;
        return true;
    }

    plat::FileHandle file_;
    const uint8_t* memory_;
    bool fromMemory_;
    int32_t remaining_;
    uint8_t* window_;
    bool scramble_;
    int32_t available_ = 0;
    int32_t bitPos_ = 0;
};

struct Decoder {
    uint16_t* prefix = nullptr;
    uint8_t* suffix = nullptr;
    uint8_t* output = nullptr;
    int32_t capacity = 0;
    int32_t written = 0;
    uint8_t stack[kLzwMaxCodes];

    // Writes the string of 'code' and returns its first byte, or -1 when it would not fit.
    // The chain walk is bounded by the stack.
    int Emit(int code) {
        int32_t depth = 0;
        while (code >= kFirstFreeCode) {
            if (depth >= kLzwMaxCodes) return -1;
            stack[depth++] = suffix[code];
            code = prefix[code];
        }
        if (depth >= kLzwMaxCodes || code > 255) return -1;
        stack[depth++] = static_cast<uint8_t>(code);
        if (depth > capacity - written) return -1;
        while (depth > 0)
            output[written++] = stack[--depth];
        return code;
    }
};

int32_t Damaged(const char* why) {
    DebugPrint(2, "LzwDecode: damaged stream (%s)\n", why);
    return -1;
}

}  // namespace

int32_t ReferenceLzwDecode(plat::FileHandle file, int32_t packedSize, uint8_t* output,
                           int32_t outputCapacity, uint8_t* window, uint8_t* table,
                           const uint8_t* memorySource, bool fromMemory, bool scramble) {
    if (output == nullptr || window == nullptr || table == nullptr || packedSize < 0 ||
        outputCapacity < 0 || (fromMemory && memorySource == nullptr)) {
        return -1;
    }
    BitInput input(file, memorySource, fromMemory, packedSize, window, scramble);
    Decoder decoder;
    decoder.prefix = reinterpret_cast<uint16_t*>(table);
    decoder.suffix = table + 2 * kLzwMaxCodes;
    decoder.output = output;
    decoder.capacity = outputCapacity;
    int width = 9, limit = 512, next = kFirstFreeCode, previous = -1, code = 0;
    for (;;) {
        if (!input.Read(width, code)) return Damaged("no end code");
        if (code == kClearCode) {
            width = 9, limit = 512, next = kFirstFreeCode, previous = -1;
            continue;
        }
        if (code == kEndCode) return decoder.written;
        if (previous < 0) {
            if (code > 255) return Damaged("first code is not a byte");
            if (decoder.Emit(code) < 0) return Damaged("output full");
            previous = code;
            continue;
        }
        if (code > next) return Damaged("code beyond the next free code");
        // A code not yet defined is the previous string followed by its own first byte.
        int first = decoder.Emit(code == next ? previous : code);
        if (first < 0) return Damaged("output full");
        if (code == next) {
            if (decoder.written >= decoder.capacity) return Damaged("output full");
            decoder.output[decoder.written++] = static_cast<uint8_t>(first);
        }
        if (next < kLzwMaxCodes) {
            decoder.prefix[next] = static_cast<uint16_t>(previous);
            decoder.suffix[next] = static_cast<uint8_t>(first);
            if (++next >= limit && width < kMaxWidth) {
                ++width;
                limit <<= 1;
            }
        }
        previous = code;
    }
}

}  // namespace lzw_reference
