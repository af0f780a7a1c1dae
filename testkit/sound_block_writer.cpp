/*
 * Packs samples into compressed sound blocks. SoundBitWriter appends fields least significant bit
 * first and forms each control code as the current width's escape value, a 2-bit control and, for
 * control 0, a 4-bit argument. EncodeSoundBlock tracks, per channel, the width and last value a
 * decoder would hold, and from them chooses repeat codes, width changes, literal escapes or plain
 * fields. ExpectedSoundBytes gives the decoder's output for the same samples, and FrameSoundBlocks
 * puts the blocks behind length words.
 */
#include "testkit/sound_block_writer.h"

#include <algorithm>
#include <cassert>

#include "testkit/byte_writer.h"

namespace testkit {

// A zero byte is added at each byte boundary. A negative value contributes its two's-complement
// low bits.
void SoundBitWriter::Field(int64_t value, int width) {
    const uint64_t bits = static_cast<uint64_t>(value);
    for (int i = 0; i < width; ++i) {
        if (bits_ % 8 == 0) bytes_.push_back(0);
        if ((bits >> i) & 1) bytes_.back() |= static_cast<uint8_t>(1u << (bits_ % 8));
        ++bits_;
    }
}

void SoundBitWriter::Header(int flags, int shift, int startWidth, int firstSample) {
    // Must run before SecondChannel, because it fixes sampleBits_, the width of both first-sample
    // fields.
    sampleBits_ = (flags & 4) ? 8 : 16;
    Field(flags, 4);
    Field(shift, 4);
    Field(startWidth - 1, 4);
    Field(firstSample, sampleBits_);
}

void SoundBitWriter::SecondChannel(int startWidth, int firstSample) {
    Field(startWidth - 1, 4);
    Field(firstSample, sampleBits_);
}

void SoundBitWriter::EndCode(int width) {
    Escape(width);
    Field(0, 2);
    Field(0, 4);
}

void SoundBitWriter::RepeatCode(int width, int count) {
    Escape(width);
    Field(0, 2);
    Field(1, 4);
    Field(count, 8);
}

// newWidth - 1 shares its 4-bit field with the end (0) and repeat (1) arguments, so only widths
// 3-16 can be set this way.
void SoundBitWriter::SetWidthCode(int width, int newWidth) {
    Escape(width);
    Field(0, 2);
    Field(newWidth - 1, 4);
}

void SoundBitWriter::WidenCode(int width) {
    Escape(width);
    Field(1, 2);
}

void SoundBitWriter::NarrowCode(int width) {
    Escape(width);
    Field(2, 2);
}

void SoundBitWriter::LiteralEscape(int width) {
    Escape(width);
    Field(3, 2);
}

namespace {

// Fewest bits of a two's-complement field holding d (the escape value included, since a
// literal escape code can carry it).
int BitsFor(int64_t d) {
    // Examples: 0 or -1 need 1 bit, 1 needs 2, -8 needs 4 and 8 needs 5.
    int n = 1;
    while (d < -(int64_t{1} << (n - 1)) || d > (int64_t{1} << (n - 1)) - 1)
        ++n;
    return n;
}

std::vector<int32_t> StoredValues(std::span<const int32_t> samples, const SoundEncodeOptions& o) {
    std::vector<int32_t> values;
    for (int32_t s : samples) {
        // 8-bit input keeps its low byte. The shift rounds down, so -3 with shift 1 stores -2.
        const int32_t sample = o.sampleBits == 8 ? (s & 0xFF) : static_cast<int16_t>(s);
        values.push_back(sample >> o.shift);
    }
    return values;
}

// For each channel: the current field width, the last decoded value, and how many of its samples
// an emitted repeat code still covers.
struct EncoderChannel {
    int width;
    int32_t previous;
    int repeat = 0;
};

}  // namespace

std::vector<uint8_t> EncodeSoundBlock(std::span<const int32_t> samples,
                                      const SoundEncodeOptions& options) {
    const int channels = options.channels;
    const int sampleBits = options.sampleBits;
    const std::vector<int32_t> v = StoredValues(samples, options);
    assert(!v.empty() && v.size() % channels == 0);
    assert(v.size() * (sampleBits / 8) <= 8192);

    SoundBitWriter w;
    const int flags = (channels == 2 ? 2 : 0) | (sampleBits == 8 ? 4 : 0);
    w.Header(flags, options.shift, options.startWidth, v[0]);
    EncoderChannel state[2] = {{options.startWidth, v[0]}, {options.startWidth, 0}};
    if (channels == 2) {
        w.SecondChannel(options.startWidth, v[1]);
        state[1].previous = v[1];
    }

    // Each channel's first sample is already in the header, and i % channels picks the channel.
    for (size_t i = channels; i < v.size(); ++i) {
        EncoderChannel& s = state[i % channels];
        if (s.repeat > 0) {  // the decoder repeats the previous value by itself
            --s.repeat;
            continue;
        }
        if (options.useRepeats && v[i] == s.previous) {
            int run = 0;
            for (size_t j = i; j < v.size() && v[j] == s.previous && run < 255; j += channels)
                ++run;
            // The current sample opens the run, so the run - 1 samples after it are skipped;
            // previous 10 followed by 10, 10, 10, 11 gives a count of 3. Runs shorter than 3 are
            // coded as ordinary fields.
            if (run >= 3) {
                w.RepeatCode(s.width, run);
                s.repeat = run - 1;
                continue;
            }
        }
        const int64_t delta = int64_t{v[i]} - s.previous;
        // A full-width field holds the value itself, so anything fits there. At any other width,
        // the width changes when the delta overflows it or when it is more than 2 bits wider than
        // needed. Width 4 with delta 20 needs 6 bits, giving SetWidthCode(4, 6).
        int target = std::max(2, std::min(BitsFor(delta), sampleBits));
        const bool fits = s.width == sampleBits || BitsFor(delta) <= s.width;
        if (!fits || s.width - target > 2) {
            if (target == s.width + 1) {
                w.WidenCode(s.width);
            } else if (target == s.width - 1) {
                w.NarrowCode(s.width);
            } else if (target >= 3) {
                w.SetWidthCode(s.width, target);
            } else {
                // Width 2 cannot be set directly, so the width is set to 3 and then narrowed; for
                // example, width 8 with delta 1.
                w.SetWidthCode(s.width, 3);
                w.NarrowCode(3);
            }
            s.width = target;
        }
        const int64_t field = s.width == sampleBits ? v[i] : delta;
        const uint64_t mask = (uint64_t{1} << s.width) - 1;
        // A field whose bits equal the escape pattern, such as delta -8 at width 4 (1000), goes
        // out as control 3 instead.
        if ((static_cast<uint64_t>(field) & mask) == (uint64_t{1} << (s.width - 1))) {
            w.LiteralEscape(s.width);
        } else {
            w.Field(field, s.width);
        }
        s.previous = v[i];
    }
    // The end code is read at the width of the channel due for the next sample. No run reaches
    // past the end, so no repeat is still pending.
    const EncoderChannel& next = state[v.size() % channels];
    assert(next.repeat == 0);
    w.EndCode(next.width);
    return w.Take();
}

std::vector<uint8_t> ExpectedSoundBytes(std::span<const int32_t> samples,
                                        const SoundEncodeOptions& options) {
    std::vector<uint8_t> out;
    for (int32_t value : StoredValues(samples, options)) {
        // Sample 1001 with shift 2 is stored as 250 and comes back as 1000, giving bytes 0xE8
        // 0x03.
        const uint32_t shifted = static_cast<uint32_t>(value) << options.shift;
        out.push_back(static_cast<uint8_t>(shifted));
        if (options.sampleBits == 16) out.push_back(static_cast<uint8_t>(shifted >> 8));
    }
    return out;
}

std::vector<uint8_t> FrameSoundBlocks(const std::vector<std::vector<uint8_t>>& blocks) {
    ByteWriter out;
    for (const std::vector<uint8_t>& block : blocks) {
        out.U32(static_cast<uint32_t>(block.size()));
        out.Bytes(block);
    }
    return out.Take();
}

}  // namespace testkit
