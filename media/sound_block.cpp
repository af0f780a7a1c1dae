/*
 * Decodes the compressed sample blocks. NextSoundBlock frames one length-prefixed block, and
 * DecodeSoundBlock reads its header and then interleaved fields through BlockBits, which holds the
 * bit position and escape flag that ReadSoundField advances. Each channel keeps its field width,
 * previous sample and repeat count in a ChannelState, and SampleOut writes samples until the
 * destination is full. SoundFieldReader runs the same field reads with three widths the caller
 * sets.
 */
#include "media/sound_block.h"

#include <algorithm>

#include "core/debug_log.h"
#include "core/library_header.h"

namespace {

// The block as an LSB-first bit stream: bit p is bit p mod 8 of byte p / 8.
class BlockBits {
public:
    explicit BlockBits(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    // Every read, unsigned ones included, overwrites escape_, so Escape() speaks only for the
    // latest field.
    int32_t Read(int n) { return ReadSoundField(bytes_, bit_, n, escape_); }
    // The low 'n' bits of an n-bit field, unsigned.
    uint32_t ReadUnsigned(int n) { return static_cast<uint32_t>(Read(n)) & ((1u << n) - 1); }
    bool Escape() const { return escape_; }

private:
    std::span<const uint8_t> bytes_;
    uint64_t bit_ = 0;
    bool escape_ = false;
};

struct ChannelState {
    int width = 0;
    uint32_t previous = 0;  // unshifted; arithmetic wraps like the 32-bit original
    // Copies of previous still to output before the next field is read; it is loaded from an 8-bit
    // count, so it is 255 at most.
    uint32_t repeat = 0;
};

class SampleOut {
public:
    SampleOut(std::span<uint8_t> destination, int sampleBits, int shift)
        : out_(destination.first(std::min(destination.size(), kSoundBlockMaxBytes))),
          bytes_(sampleBits / 8),
          shift_(shift) {}

    // Writes one sample; false when it does not fit, which ends the block.
    bool Put(uint32_t value) {
        // A sample is written whole or not at all; with 16-bit samples, one odd byte left at the
        // end stays unwritten. Bytes go low first: value 0x0123 with shift 4 writes 0x30 then
        // 0x12.
        if (out_.size() - written_ < bytes_) return false;
        const uint32_t shifted = value << shift_;
        out_[written_++] = static_cast<uint8_t>(shifted);
        if (bytes_ == 2) out_[written_++] = static_cast<uint8_t>(shifted >> 8);
        return true;
    }
    size_t Written() const { return written_; }

private:
    std::span<uint8_t> out_;
    size_t bytes_;
    int shift_;
    size_t written_ = 0;
};

bool ValidWidth(int width) {
    return width >= 1 && width <= kSoundMaxFieldWidth;
}

}  // namespace

int32_t ReadSoundField(std::span<const uint8_t> bytes, uint64_t& bit, int n, bool& escape) {
    const size_t at = static_cast<size_t>(bit >> 3);
    uint32_t word = 0;
    // at is compared before subtracting because it can lie past the end; near the end, the missing
    // bytes stay zero.
    if (at <= bytes.size() && bytes.size() - at >= 4) {
        word = static_cast<uint32_t>(ReadLe32(bytes.data() + at));
    } else {
        for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
            word |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    }
    // Dropping up to 7 bits still leaves at least 25, hence widths of 1-25.
    word >>= (bit & 7);
    bit += static_cast<uint64_t>(n);
    const uint32_t mask = (1u << n) - 1;
    const uint32_t sign = 1u << (n - 1);
    uint32_t field = word & mask;
    // The escape has only the sign bit set, for n = 4 the bits 1000; other patterns sign-extend,
    // so 1011 becomes -5.
    escape = field == sign;
    if (field & sign) field |= ~mask;
    return static_cast<int32_t>(field);
}

bool SoundFieldReader::SetWidth(int width, int index) {
    if (index < 0 || index >= kSoundFieldWidths || !ValidWidth(width)) return false;
    widths_[index] = width;
    return true;
}

int32_t SoundFieldReader::ReadField(int index) {
    if (index < 0 || index >= kSoundFieldWidths || widths_[index] == 0) return 0;
    return ReadSoundField(bytes_, bit_, widths_[index], escape_);
}

size_t DecodeSoundBlock(std::span<const uint8_t> block, std::span<uint8_t> destination) {
    BlockBits bits(block);
    // Flag bit 1 selects stereo and bit 2 selects 8-bit samples; the next 4 bits shift every
    // sample left.
    const uint32_t flags = bits.ReadUnsigned(4);
    const int channels = (flags & 2) ? 2 : 1;
    const int sampleBits = (flags & 4) ? 8 : 16;
    const int shift = static_cast<int>(bits.ReadUnsigned(4));
    SampleOut out(destination, sampleBits, shift);
    const uint32_t sampleMask = sampleBits == 8 ? 0xFFu : 0xFFFFFFFFu;

    ChannelState channel[2];
    for (int c = 0; c < channels; ++c) {
        channel[c].width = static_cast<int>(bits.ReadUnsigned(4)) + 1;
        // Each channel starts with a width of 1-16 and an absolute first sample, written before
        // the interleaved ones.
        channel[c].previous = static_cast<uint32_t>(bits.Read(sampleBits)) & sampleMask;
        if (!out.Put(channel[c].previous)) return out.Written();
    }

    int c = 0;
    // Channels alternate one sample each. The loop ends only on the end code, a bad width or a
    // full destination, since fields past the block read as zero.
    for (;;) {
        ChannelState& ch = channel[c];
        uint32_t sample = 0;
        if (ch.repeat > 0) {
            --ch.repeat;
            sample = ch.previous;
        } else {
            bool haveSample = false;
            bool restart = false;  // a repeat count was read: go on at the repeat test
            while (!haveSample && !restart) {
                const int32_t field = bits.Read(ch.width);
                // A field exactly as wide as the sample is absolute; any other is a difference,
                // e.g. previous 100 plus the 4-bit field 1011 gives 95.
                sample = ch.width == sampleBits ? static_cast<uint32_t>(field) & sampleMask
                                                : ch.previous + static_cast<uint32_t>(field);
                if (!bits.Escape()) {
                    haveSample = true;
                    break;
                }
                // After an escape, code 0 ends the block, loads a repeat count or sets a width of
                // 3-16, and codes 1 and 2 widen or narrow by one; after a width change the next
                // field is read for the same sample.
                switch (bits.ReadUnsigned(2)) {
                    case 0: {
                        const uint32_t x = bits.ReadUnsigned(4);
                        if (x == 0) return out.Written();
                        if (x == 1) {
                            ch.repeat = bits.ReadUnsigned(8);
                            // continue skips the channel advance, so the repeat serves this same
                            // channel; a count of 0 reads a field at once.
                            restart = true;
                        } else {
                            ch.width = static_cast<int>(x) + 1;
                        }
                        break;
                    }
                    case 1:
                        ++ch.width;
                        break;
                    case 2:
                        --ch.width;
                        break;
                    default:  // the escape value stands as an ordinary field
                        haveSample = true;
                        break;
                }
                // Widths the format never produces end the block rather than reading on.
                if (!ValidWidth(ch.width)) return out.Written();
            }
            if (restart) continue;
        }
        ch.previous = sample;
        if (!out.Put(sample)) return out.Written();
        c = (c + 1) % channels;
    }
}

bool NextSoundBlock(std::span<const uint8_t> data, size_t offset, SoundBlockSpan& block) {
    if (offset > data.size() || data.size() - offset < 4) {
        DebugPrint(2, "Sound: block length word at %zu runs past the data (%zu bytes)\n", offset,
                   data.size());
        return false;
    }
    const uint32_t length = static_cast<uint32_t>(ReadLe32(data.data() + offset));
    const size_t start = offset + 4;
    // Compared with what remains, so the sum cannot overflow: 10 bytes at offset 0 allow a length
    // up to 6, and next then becomes 10.
    if (length > data.size() - start) {
        DebugPrint(2, "Sound: block of %u bytes at %zu runs past the data (%zu bytes)\n", length,
                   offset, data.size());
        return false;
    }
    block.bytes = data.subspan(start, length);
    block.next = start + length;
    return true;
}
