#include "graphics/gif_reader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>

#include "core/byte_reader.h"
#include "core/debug_log.h"
#include "graphics/picture_limits.h"

namespace {

constexpr int kMaxWidth = 12;
constexpr uint8_t kMissingPixel = 255;

// Skips data sub-blocks up to and including the terminator; false when the bytes end first.
bool SkipSubBlocks(ByteReader& in) {
    for (;;) {
        const int length = in.NextByte();
        if (length <= 0) return length == 0;
        if (!in.Take(static_cast<size_t>(length))) return false;
    }
}

// The GIF variant of LZW over data sub-blocks: codes least significant bit first, clear and end
// codes, widths from root size + 1 up to 12, at most 4,096 codes.
struct LzwState {
    ByteReader in;
    int codeSize = 0;
    int clearCode = 0;
    int endCode = 0;
    int nextFree = 0;
    int width = 0;
    int limit = 0;
    int previous = -1;
    uint8_t first = 0;
    bool fresh = true;        // at the start and after a clear code
    bool terminator = false;  // the block terminator was read (or the bytes ran out)
    bool ended = false;       // the end code was read: only -1 from now on
    int blockLeft = 0;
    uint32_t bits = 0;
    int bitCount = 0;
    uint16_t* prefix = nullptr;
    uint8_t* suffix = nullptr;
    uint8_t* stack = nullptr;
    int sp = 0;
};

}  // namespace

// One reader's decoding state, from Open to Close.
struct GifReader::State {
    GifInfo info;
    LzwState lzw;
    void (*rowReader)(State&, uint8_t*) = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowsRead = 0;
    uint8_t* interlaceBuffer = nullptr;
    int32_t passStart[3] = {};  // stored rows where passes 2, 3 and 4 begin
    bool reportedShort = false;
};

namespace {

using ReaderState = GifReader::State;

// The reader's complaints; none stops it except where it has no picture to give.
bool GifError(const char* text) {
    DebugPrint(1, "GifReader: %s", text);
    return false;
}

void ResetTable(LzwState& z) {
    z.width = z.codeSize + 1;
    z.limit = 2 * z.clearCode;
    z.nextFree = z.clearCode + 2;
    z.fresh = true;
}

// The next byte of the data sub-blocks; -1 once the terminator is read or the bytes run out.
int NextDataByte(LzwState& z) {
    if (z.terminator) return -1;
    if (z.blockLeft == 0) {
        int length = z.in.NextByte();
        if (length <= 0) {
            if (length < 0) GifError("Premature EOF in GIF file\n");
            z.terminator = true;
            return -1;
        }
        z.blockLeft = length;
    }
    int byte = z.in.NextByte();
    if (byte < 0) {
        GifError("Premature EOF in GIF file\n");
        z.terminator = true;
        return -1;
    }
    --z.blockLeft;
    return byte;
}

// The next code at the current width; the end code once the data is over.
int ReadCode(LzwState& z) {
    while (z.bitCount < z.width) {
        int byte = NextDataByte(z);
        if (byte < 0) return z.endCode;
        z.bits |= static_cast<uint32_t>(byte) << z.bitCount;
        z.bitCount += 8;
    }
    int code = static_cast<int>(z.bits & ((1u << z.width) - 1));
    z.bits >>= z.width;
    z.bitCount -= z.width;
    return code;
}

void EndImage(LzwState& z) {
    if (!z.terminator) SkipSubBlocks(z.in);
    z.terminator = true;
    z.ended = true;
}

// A damaged stream ends the image: following stale or undefined entries could loop or overflow.
bool Damaged(LzwState& z, const char* why, int code) {
    DebugPrint(1, "GifReader: %s %d (next free %d)\n", why, code, z.nextFree);
    EndImage(z);
    return false;
}

// After a clear code or at the start: skip further clears; the next code is a byte by itself.
bool StartString(LzwState& z) {
    int code;
    do {
        code = ReadCode(z);
    } while (code == z.clearCode);
    if (code == z.endCode) {
        EndImage(z);
        return false;
    }
    if (code > z.clearCode) return Damaged(z, "first code after a clear is not a byte:", code);
    z.fresh = false;
    z.previous = code;
    z.first = static_cast<uint8_t>(code);
    z.stack[z.sp++] = z.first;
    return true;
}

// Decodes one code onto the stack (its string reversed); false at the end of the image.
bool NextString(LzwState& z) {
    if (z.fresh) return StartString(z);
    int code = ReadCode(z);
    if (code == z.clearCode) {
        ResetTable(z);
        return StartString(z);
    }
    if (code == z.endCode) {
        EndImage(z);
        return false;
    }
    if (code > z.nextFree) return Damaged(z, "code beyond the table:", code);
    const int incoming = code;
    if (code == z.nextFree) {  // the previous string plus its own first byte
        z.stack[z.sp++] = z.first;
        code = z.previous;
    }
    // Every defined entry's prefix is a smaller code, so the walk ends; the bound is a backstop.
    while (code >= z.clearCode) {
        if (z.sp >= GifReader::kTableSize - 1) return Damaged(z, "string too long at code", code);
        z.stack[z.sp++] = z.suffix[code];
        code = z.prefix[code];
    }
    z.first = static_cast<uint8_t>(code);
    z.stack[z.sp++] = z.first;
    if (z.nextFree < GifReader::kTableSize) {
        z.prefix[z.nextFree] = static_cast<uint16_t>(z.previous);
        z.suffix[z.nextFree] = z.first;
        ++z.nextFree;
        if (z.nextFree >= z.limit && z.width < kMaxWidth) {
            ++z.width;
            z.limit *= 2;
        }
    }
    z.previous = incoming;
    return true;
}

// Up to 'count' pixels into 'out'; fewer only when the image data has ended.
int32_t Decode(LzwState& z, uint8_t* out, int32_t count) {
    int32_t n = 0;
    while (n < count) {
        if (z.sp == 0 && (z.ended || !NextString(z))) break;
        while (z.sp > 0 && n < count)
            out[n++] = z.stack[--z.sp];
    }
    return n;
}

// Fills a row from the decoder; pixels past the end of the data are 255.
void DecodeRow(ReaderState& state, uint8_t* row, int32_t width) {
    int32_t got = Decode(state.lzw, row, width);
    if (got < width) {
        if (!state.reportedShort) GifError("Premature end of GIF image\n");
        state.reportedShort = true;
        std::memset(row + got, kMissingPixel, static_cast<size_t>(width - got));
    }
}

void ReadStraightRow(ReaderState& state, uint8_t* row) {
    DecodeRow(state, row, state.width);
}

// Display row y of an interlaced image, as a stored row of the whole decoded image.
int32_t StoredRow(const ReaderState& state, int32_t y) {
    if (y % 8 == 0) return y / 8;
    if (y % 8 == 4) return y / 8 + state.passStart[0];
    if (y % 4 == 2) return y / 4 + state.passStart[1];
    return y / 2 + state.passStart[2];
}

void ReadInterlacedRow(ReaderState& state, uint8_t* row) {
    const size_t width = static_cast<size_t>(state.width);
    if (state.rowsRead == 0) {
        for (int32_t stored = 0; stored < state.height; ++stored)
            DecodeRow(state, state.interlaceBuffer + stored * width, state.width);
        state.passStart[0] = (state.height + 7) / 8;
        state.passStart[1] = state.passStart[0] + (state.height + 3) / 8;
        state.passStart[2] = state.passStart[1] + (state.height + 1) / 4;
    }
    const int32_t y = state.rowsRead++;
    if (y >= state.height) {
        std::memset(row, kMissingPixel, width);
        return;
    }
    std::memcpy(row, state.interlaceBuffer + StoredRow(state, y) * width, width);
}

bool ReadColorMap(ReaderState& state, ByteReader& in, int flags) {
    const size_t entries = 2u << (flags & 7);
    const uint8_t* map = in.Take(entries * 3);
    if (!map) return false;
    std::memcpy(state.info.colorMap, map, entries * 3);
    return true;
}

// Skips extensions and stray bytes up to the image separator.
bool FindImage(ByteReader& in) {
    for (;;) {
        int byte = in.NextByte();
        if (byte < 0) return GifError("Premature EOF in GIF file\n");
        if (byte == ',') return true;
        if (byte == ';') return GifError("Too few images in GIF file\n");
        if (byte == '!' && (in.NextByte() < 0 || !SkipSubBlocks(in)))
            return GifError("Premature EOF in GIF file\n");
    }
}

// The headers up to the code-size byte; false when there is no picture.
bool ReadHeaders(ReaderState& state, ByteReader& in, int& codeSize, bool& interlaced) {
    const uint8_t* signature = in.Take(6);
    if (!signature || std::memcmp(signature, "GIF", 3) != 0) return GifError("Not a GIF file\n");
    const std::span<const uint8_t> screen = in.TakeSpan(7);
    if (screen.empty()) return GifError("Premature EOF in GIF file\n");
    state.info.width = LeU16At(screen, 0);
    state.info.height = LeU16At(screen, 2);
    state.info.colorCount = 2 << (screen[4] & 7);
    state.info.aspect = screen[6];
    if ((screen[4] & 0x80) && !ReadColorMap(state, in, screen[4]))
        return GifError("Premature EOF in GIF file\n");
    if (!FindImage(in)) return false;
    const std::span<const uint8_t> image = in.TakeSpan(9);
    if (image.empty()) return GifError("Premature EOF in GIF file\n");
    state.info.width = LeU16At(image, 4);
    state.info.height = LeU16At(image, 6);
    interlaced = (image[8] & 0x40) != 0;
    if ((image[8] & 0x80) && !ReadColorMap(state, in, image[8]))
        return GifError("Premature EOF in GIF file\n");
    codeSize = in.NextByte();
    if (codeSize < 0) return GifError("Premature EOF in GIF file\n");
    if (codeSize < 2 || codeSize > 11) {
        DebugPrint(1, "GifReader: Bogus codesize %d\n", codeSize);
        return false;
    }
    return true;
}

bool Allocate(ReaderState& state, size_t interlacePixels) {
    LzwState& z = state.lzw;
    z.prefix = new (std::nothrow) uint16_t[GifReader::kTableSize];
    z.suffix = new (std::nothrow) uint8_t[GifReader::kTableSize];
    z.stack = new (std::nothrow) uint8_t[GifReader::kTableSize];
    if (interlacePixels) state.interlaceBuffer = new (std::nothrow) uint8_t[interlacePixels];
    return z.prefix && z.suffix && z.stack && (!interlacePixels || state.interlaceBuffer);
}

// The data sub-blocks joined into one run of bytes (with slack for word loads), for the
// whole-picture decoder. 'premature' when the bytes ended before the block terminator.
struct JoinedData {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
    bool premature = false;
};

bool JoinSubBlocks(ByteReader in, JoinedData& joined) {
    ByteReader scan = in;
    size_t total = 0;
    for (;;) {
        const int length = scan.NextByte();
        if (length <= 0) break;
        const size_t have = std::min(static_cast<size_t>(length), scan.Remaining());
        total += have;
        if (!scan.Take(have) || have < static_cast<size_t>(length)) break;
    }
    joined.bytes.reset(new (std::nothrow) uint8_t[total + 8]);
    if (!joined.bytes) return false;
    for (;;) {
        const int length = in.NextByte();
        if (length <= 0) {
            joined.premature = length < 0;
            break;
        }
        const size_t have = std::min(static_cast<size_t>(length), in.Remaining());
        std::memcpy(joined.bytes.get() + joined.size, in.Take(have), have);
        joined.size += have;
        if (have < static_cast<size_t>(length)) {
            joined.premature = true;
            break;
        }
    }
    std::memset(joined.bytes.get() + joined.size, 0, 8);
    return true;
}

// The whole picture's pixels, 'total' of them, into 'out' in stored order; returns how many the
// data gave. The same codes, checks and messages as the row decoder, but each string is copied
// from where it was last written: a table entry is the previous string and one byte more, so it
// stands in the output at the previous string's place, one byte longer.
int64_t DecodeWhole(LzwState& z, const JoinedData& data, uint8_t* out, int64_t total) {
    uint32_t start[GifReader::kTableSize];
    uint16_t length[GifReader::kTableSize];
    const uint8_t* bytes = data.bytes.get();
    const uint64_t bitCount = uint64_t{data.size} * 8;
    uint64_t bitPos = 0;
    auto readCode = [&]() {
        if (bitPos + static_cast<uint64_t>(z.width) > bitCount) {
            if (data.premature) GifError("Premature EOF in GIF file\n");
            return z.endCode;
        }
        const auto word = static_cast<uint32_t>(ReadLe32(bytes + (bitPos >> 3)));
        const int code = static_cast<int>((word >> (bitPos & 7)) & ((1u << z.width) - 1));
        bitPos += static_cast<uint64_t>(z.width);
        return code;
    };
    int64_t pos = 0;
    int64_t previousStart = 0;
    int32_t previousLength = 0;
    bool fresh = true;
    while (pos < total) {
        int code = readCode();
        if (code == z.clearCode && !fresh) {
            ResetTable(z);
            fresh = true;
            continue;
        }
        if (fresh) {
            while (code == z.clearCode)
                code = readCode();
            if (code == z.endCode) break;
            if (code > z.clearCode) {
                Damaged(z, "first code after a clear is not a byte:", code);
                break;
            }
            fresh = false;
            out[pos] = static_cast<uint8_t>(code);
            previousStart = pos++;
            previousLength = 1;
            continue;
        }
        if (code == z.endCode) break;
        if (code > z.nextFree) {
            Damaged(z, "code beyond the table:", code);
            break;
        }
        int32_t n;
        if (code < z.clearCode) {
            n = 1;
            out[pos] = static_cast<uint8_t>(code);
        } else {
            // A code not yet defined is the previous string and its own first byte.
            const bool defined = code < z.nextFree;
            const int64_t from = defined ? start[code] : previousStart;
            n = defined ? length[code] : previousLength + 1;
            const int32_t copy = defined ? n : previousLength;
            if (copy <= 16 && pos + 16 <= total) {
                // Whole words: bytes past the string are rewritten by the strings that follow.
                uint64_t a, b;
                std::memcpy(&a, out + from, 8);
                std::memcpy(&b, out + from + 8, 8);
                std::memcpy(out + pos, &a, 8);
                std::memcpy(out + pos + 8, &b, 8);
            } else {
                std::memcpy(out + pos, out + from,
                            static_cast<size_t>(std::min<int64_t>(copy, total - pos)));
            }
            if (!defined && pos + copy < total) out[pos + copy] = out[from];
        }
        if (z.nextFree < GifReader::kTableSize) {
            start[z.nextFree] = static_cast<uint32_t>(previousStart);
            length[z.nextFree] = static_cast<uint16_t>(previousLength + 1);
            ++z.nextFree;
            if (z.nextFree >= z.limit && z.width < kMaxWidth) {
                ++z.width;
                z.limit *= 2;
            }
        }
        previousStart = pos;
        previousLength = n;
        pos = std::min(pos + n, total);
    }
    return pos;
}

}  // namespace

GifReader::GifReader() : state_(std::make_unique<State>()) {}

GifReader::~GifReader() {
    Close();
}

GifInfo* GifReader::Open(const uint8_t* bytes, size_t size) {
    Close();
    State& state = *state_;
    ByteReader in(bytes, size);
    int codeSize = 0;
    bool interlaced = false;
    if (!ReadHeaders(state, in, codeSize, interlaced)) return nullptr;
    const int64_t pixels = int64_t{state.info.width} * state.info.height;
    if (pixels == 0) {
        DebugPrint(1, "GifReader: image of %d x %d pixels refused\n", state.info.width,
                   state.info.height);
        return nullptr;
    }
    if (!PictureSidesFit("GifReader", state.info.width, state.info.height)) return nullptr;
    if (!Allocate(state, interlaced ? static_cast<size_t>(pixels) : 0)) {
        DebugPrint(1, "GifReader: no memory for a %d x %d image\n", state.info.width,
                   state.info.height);
        Close();
        return nullptr;
    }
    LzwState& z = state.lzw;
    z.in = in;
    z.codeSize = codeSize;
    z.clearCode = 1 << codeSize;
    z.endCode = z.clearCode + 1;
    ResetTable(z);
    state.width = state.info.width;
    state.height = state.info.height;
    state.rowReader = interlaced ? ReadInterlacedRow : ReadStraightRow;
    state.info.colorCount = 256;
    return &state.info;
}

void GifReader::ReadRow(uint8_t* row) {
    if (state_->rowReader) state_->rowReader(*state_, row);
}

void GifReader::Close() {
    State& state = *state_;
    LzwState& z = state.lzw;
    delete[] z.prefix;
    delete[] z.suffix;
    delete[] z.stack;
    delete[] state.interlaceBuffer;
    GifInfo info = state.info;  // the record outlives Close
    state = State{};
    state.info = info;
}

bool GifReader::DecodePicture(const uint8_t* bytes, size_t size, GifPicture& picture) {
    picture = GifPicture{};
    GifInfo* info = Open(bytes, size);
    if (!info) return false;
    State& state = *state_;
    const size_t width = static_cast<size_t>(info->width);
    const int64_t total = int64_t{info->width} * info->height;
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[width * info->height]);
    JoinedData data;
    if (!pixels || !JoinSubBlocks(state.lzw.in, data)) {
        DebugPrint(1, "GifReader: no memory for the pixels of a %d x %d image\n", info->width,
                   info->height);
        Close();
        return false;
    }
    // Interlaced pictures are decoded in stored order, then their rows put in display order.
    uint8_t* stored = state.interlaceBuffer ? state.interlaceBuffer : pixels.get();
    const int64_t got = DecodeWhole(state.lzw, data, stored, total);
    if (got < total) {
        GifError("Premature end of GIF image\n");
        std::memset(stored + got, kMissingPixel, static_cast<size_t>(total - got));
    }
    if (state.interlaceBuffer) {
        state.passStart[0] = (state.height + 7) / 8;
        state.passStart[1] = state.passStart[0] + (state.height + 3) / 8;
        state.passStart[2] = state.passStart[1] + (state.height + 1) / 4;
        for (int32_t y = 0; y < info->height; ++y)
            std::memcpy(pixels.get() + y * width, stored + StoredRow(state, y) * width, width);
    }
    Close();
    picture.width = info->width;
    picture.height = info->height;
    picture.pixels = std::move(pixels);
    std::memcpy(picture.colorMap.data(), info->colorMap, picture.colorMap.size());
    return true;
}

bool DecodeGifPicture(const uint8_t* bytes, size_t size, GifPicture& picture) {
    GifReader reader;
    return reader.DecodePicture(bytes, size, picture);
}
