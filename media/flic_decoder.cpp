// The FLIC decoder's frames and chunks: every size and count read from the animation is checked
// against the bytes that hold it before it is used (see docs/flic_animations.md).
#include "media/flic_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/byte_reader.h"
#include "core/debug_log.h"
#include "core/file_manager.h"
#include "core/library_header.h"
#include "graphics/blend_tables.h"
#include "graphics/canvas.h"
#include "graphics/canvas8.h"
#include "media/flic_lines.h"
#include "platform/files.h"

using flic::ByteCursor;
using flic::LineOp;

// ---- construction ---------------------------------------------------------------------------

FlicDecoder::FlicDecoder(Mode mode, Canvas* target, int32_t x, int32_t y, int32_t scale)
    : mode_(mode), files_(pgFileManager), x_(x), y_(y), scale_(scale), target_(target) {}

// Any early return leaves valid_ false, so the decoder exists but every decode call returns 0. In
// this mode the animation starts at byte 0 of the file, so start_ stays 0 and limit_ is the file's
// size.
FlicDecoder::FlicDecoder(const char* fileName, Canvas* target, int32_t x, int32_t y, int32_t scale)
    : FlicDecoder(Mode::kFile, target, x, y, scale) {
    if (files_ == nullptr || fileName == nullptr) return;
    file_ = files_->Open(fileName, plat::OF_READ);
    if (file_ == nullptr) {
        DebugPrint(1, "FlicDecoder: cannot open %s\n", fileName);
        return;
    }
    limit_ = file_->fileSize;
    uint8_t header[kHeaderSize];
    if (files_->Seek(file_, 0, plat::FILE_BEGIN) != 0 ||
        files_->Read(file_, header, kHeaderSize) != kHeaderSize || !ParseHeader(header)) {
        return;
    }
    Finish(file_->fileSize);
}

// The animation begins wherever the file stands now. Tell gives that position as start_, and every
// frame offset read later is added to it.
FlicDecoder::FlicDecoder(FileEntry* file, Canvas* target, int32_t x, int32_t y, int32_t scale,
                         int64_t available)
    : FlicDecoder(Mode::kLibrary, target, x, y, scale) {
    if (files_ == nullptr || file == nullptr) return;
    file_ = file;
    start_ = files_->Tell(file_);
    if (start_ < 0) return;
    const int64_t toEnd = int64_t{file_->fileSize} - start_;
    // Example: a 1000-byte file standing at 200 gives toEnd 800. Then available 500 makes limit_
    // 500, and available -1 makes it 800.
    limit_ = available >= 0 ? std::min(available, toEnd) : toEnd;
    uint8_t header[kHeaderSize];
    // The length is checked before the read, so a header is never taken from bytes past the
    // animation's end.
    if (limit_ < kHeaderSize || files_->Read(file_, header, kHeaderSize) != kHeaderSize ||
        !ParseHeader(header)) {
        return;
    }
    Finish(limit_);
}

FlicDecoder::FlicDecoder(Canvas* target, std::span<const uint8_t> image, int32_t x, int32_t y,
                         int32_t scale)
    : FlicDecoder(Mode::kMemory, target, x, y, scale) {
    // No frame buffer is made in this mode; ReadFrame returns spans straight into the image.
    image_ = image;
    if (image_.size() < static_cast<size_t>(kHeaderSize) || !ParseHeader(image_.data())) return;
    Finish(static_cast<int64_t>(image_.size()));
}

FlicDecoder::~FlicDecoder() {
    // Only the file mode opened its file. A library-mode file belongs to the caller and stays
    // open.
    if (mode_ == Mode::kFile && file_ != nullptr && files_ != nullptr) files_->Close(file_);
    if (blendTablesHeld_) ReleaseBlendTables();
}

// All fields are little-endian at fixed offsets: type at 4, frame count at 6, width at 8, height
// at 10 and the 32-bit frame-1 offset at 80. They are stored before the checks, so a refused
// header still leaves them set.
bool FlicDecoder::ParseHeader(const uint8_t* header) {
    const std::span<const uint8_t> bytes(header, kHeaderSize);
    const uint32_t type = LeU16At(bytes, 4);
    frames_ = static_cast<int32_t>(LeU16At(bytes, 6));
    width_ = static_cast<int32_t>(LeU16At(bytes, 8));
    height_ = static_cast<int32_t>(LeU16At(bytes, 10));
    frame1_ = LeU32At(bytes, 80);
    // Rewinds start at the frame-1 offset, which only this type records.
    if (type != kTypeFlc) {
        DebugPrint(1, "FlicDecoder: type %04X is not an FLC animation\n", type);
        return false;
    }
    if (width_ == 0 || height_ == 0) {
        DebugPrint(1, "FlicDecoder: animation of size %d x %d\n", width_, height_);
        return false;
    }
    return true;
}

// Steps 3 to 7 of construction, common to the three modes; 'readable' is the animation's length.
void FlicDecoder::Finish(int64_t readable) {
    // Each step below either returns early, leaving valid_ false, or builds what the next step
    // needs. valid_ is set only after the frame buffer exists, because ApplyFirstPalette and every
    // decode require it.
    if (target_ == nullptr) {
        if (int64_t{width_} * height_ > kMaxOwnTargetPixels) {
            DebugPrint(1, "FlicDecoder: %d x %d is too large for an own canvas\n", width_, height_);
            return;
        }
        ownTarget_ = std::make_unique<Canvas8>(width_, height_);
        if (!ownTarget_->HasPixels()) return;
        target_ = ownTarget_.get();
    }
    // The 1 x 1 canvas exists only for its palette, which the drawer sets as the target's pattern.
    // Its entries are cleared before ConvertPalette fills them.
    paletteCanvas_ = std::make_unique<Canvas8>(1, 1);
    if (paletteCanvas_->palette == nullptr) return;
    std::fill_n(paletteCanvas_->palette, paletteCanvas_->paletteSize, 0u);

    // Both directions scale by the same step, taken from the width.
    const int64_t scaledWidth = int64_t{scale_} * width_ / 256;
    const int64_t scaledHeight = int64_t{scale_} * height_ / 256;
    if (scale_ <= 0 || scaledWidth <= 0 || scaledHeight <= 0) {
        DebugPrint(1, "FlicDecoder: scale %d leaves nothing to draw\n", scale_);
        return;
    }
    // Example: width 320 at scale 128 gives scaledWidth 160 and step (320 << 16) / 160 = 0x20000,
    // two source pixels per target pixel. Height 200 then gives scaledHeight_ (200 << 16) /
    // 0x20000 = 100.
    step_ = (int64_t{width_} << 16) / scaledWidth;
    if (step_ <= 0) {
        DebugPrint(1, "FlicDecoder: scale %d is too large\n", scale_);
        return;
    }
    scaledWidth_ =
        static_cast<int32_t>(std::min<int64_t>((int64_t{width_} << 16) / step_, 1 << 30));
    scaledHeight_ =
        static_cast<int32_t>(std::min<int64_t>((int64_t{height_} << 16) / step_, 1 << 30));

    // The drawer writes repeat runs into this line at their source columns, so it must hold width_
    // bytes.
    lineScratch_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(width_)]);
    if (!lineScratch_) return;
    if (mode_ != Mode::kMemory) {
        // No frame can be longer than the animation, so the buffer never needs more than that.
        const int64_t wanted = int64_t{width_} * height_ + kFrameBufferSlack;
        // Example: 320 x 200 wants 64000 + 7102 = 71102 bytes, but a 50000-byte animation gets
        // 50000. The floor of kFrameHeaderSize keeps ReadFrame's header read inside the buffer.
        frameBufferSize_ = std::max<int64_t>(std::min(wanted, readable), kFrameHeaderSize);
        frameBuffer_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(frameBufferSize_)]);
        if (!frameBuffer_) {
            DebugPrint(1, "FlicDecoder: no frame buffer of %lld bytes\n",
                       static_cast<long long>(frameBufferSize_));
            return;
        }
    }
    nextFrame_ = frame1_;
    valid_ = true;
    // All 256 entries are converted first, so the palette canvas is set even when frame 1 has no
    // colour chunk.
    ConvertPalette(0, 256);
    ApplyFirstPalette();
}

int FlicDecoder::ApplyFirstPalette() {
    if (!valid_) return 0;
    // The palette-only pass counts frame 1. Seek(0) then finds 0 below frameIndex_ 1 and rewinds,
    // so construction ends at frame index 0 with nothing drawn. The result says whether frame 1
    // could be read.
    Rewind();
    const int got = DecodeFrame(true);
    Seek(0);
    return got;
}

void FlicDecoder::EnableBlending() {
    if (blendTablesHeld_) return;
    // A threshold of 8 lets Literal treat leading and trailing bytes below 8 as special pixels,
    // not only a leading 0.
    blendThreshold_ = 8;
    AcquireBlendTables();
    blendTablesHeld_ = true;
}

void FlicDecoder::SetTarget(Canvas* target) {
    if (!valid_) return;
    // When a target was given at construction, the decoder has no canvas of its own, so null
    // leaves target_ null. Begin and ConvertPalette then do nothing.
    target_ = target != nullptr ? target : ownTarget_.get();
    ConvertPalette(0, 256);
}

// ---- frames ---------------------------------------------------------------------------------

void FlicDecoder::Rewind() {
    // Only the read position and the count go back; the target keeps the pixels already drawn.
    nextFrame_ = frame1_;
    frameIndex_ = 0;
}

int FlicDecoder::DecodeNext(int) {
    return NextFrame();
}

int FlicDecoder::NextFrame() {
    return DecodeFrame(false);
}

int FlicDecoder::Seek(int32_t frame) {
    if (!valid_) return 0;
    // Frames are deltas, so going back means decoding again from frame 1. Example: at index 5,
    // Seek(3) rewinds and decodes three frames; a read failure at frame 2 returns 0 with the index
    // at 1.
    if (frame < frameIndex_) Rewind();
    while (frameIndex_ < frame) {
        if (NextFrame() == 0) break;
    }
    return frameIndex_ == frame ? 1 : 0;
}

std::span<const uint8_t> FlicDecoder::ReadFrame() {
    const int64_t at = nextFrame_;
    const int64_t end = mode_ == Mode::kMemory ? static_cast<int64_t>(image_.size()) : limit_;
    if (at < 0 || (end >= 0 && at + kFrameHeaderSize > end)) {
        DebugPrint(2, "FlicDecoder: no frame header at %lld\n", static_cast<long long>(at));
        return {};
    }
    const uint8_t* bytes = nullptr;
    if (mode_ == Mode::kMemory) {
        bytes = image_.data() + at;
    } else {
        const int64_t position = start_ + at;
        // The file manager's Seek takes an int32, so larger positions are refused. The seek must
        // also land exactly on the position asked for.
        if (position > INT32_MAX ||
            files_->Seek(file_, static_cast<int32_t>(position), plat::FILE_BEGIN) != position ||
            files_->Read(file_, frameBuffer_.get(), kFrameHeaderSize) != kFrameHeaderSize) {
            DebugPrint(2, "FlicDecoder: short read of a frame header\n");
            return {};
        }
        bytes = frameBuffer_.get();
    }
    if (static_cast<uint16_t>(ReadLe16(bytes + 4)) != kFrameMagic) {
        DebugPrint(1, "FlicDecoder: frame %d has no frame magic\n", frameIndex_ + 1);
        return {};
    }
    const int64_t size = static_cast<uint32_t>(ReadLe32(bytes));
    // A size no larger than the header, even 0, is a header-only frame, and the next frame is read
    // 16 bytes on. So a bad size never stalls the reader or moves it backwards.
    if (size <= kFrameHeaderSize) {
        nextFrame_ = at + kFrameHeaderSize;
        return {bytes, static_cast<size_t>(kFrameHeaderSize)};
    }
    // This is checked before the body is read, so no frame runs past limit_ or the image's end.
    if (end >= 0 && at + size > end) {
        DebugPrint(1, "FlicDecoder: frame %d runs past the animation\n", frameIndex_ + 1);
        return {};
    }
    if (mode_ != Mode::kMemory) {
        const int64_t rest = size - kFrameHeaderSize;
        // Example: a 50000-byte buffer refuses a 60000-byte frame even when the frame lies inside
        // the animation. The span returned below is overwritten by the next ReadFrame.
        if (size > frameBufferSize_ || files_->Read(file_, frameBuffer_.get() + kFrameHeaderSize,
                                                    static_cast<int32_t>(rest)) != rest) {
            DebugPrint(1, "FlicDecoder: frame %d cannot be read whole\n", frameIndex_ + 1);
            return {};
        }
    }
    nextFrame_ = at + size;
    return {bytes, static_cast<size_t>(size)};
}

int FlicDecoder::DecodeFrame(bool paletteOnly) {
    if (!valid_) return 0;
    std::span<const uint8_t> frame = ReadFrame();
    if (frame.empty()) return 0;
    HandleChunks(frame, paletteOnly);
    // The frame counts once its bytes were read, even if HandleChunks stopped at a bad chunk.
    ++frameIndex_;
    return 1;
}

void FlicDecoder::HandleChunks(std::span<const uint8_t> frame, bool paletteOnly) {
    ByteCursor cursor(frame);
    cursor.Skip(6);
    const uint32_t chunks = cursor.U16();
    cursor.Skip(kFrameHeaderSize - 8);
    // There is one drawer per frame. Its destructor restores the target's drawing state that the
    // first Begin changed.
    flic::FrameDrawer drawer(target_, background_, paletteCanvas_.get(), x_, y_, width_,
                             blendThreshold_, lineScratch_.get());
    for (uint32_t k = 0; k < chunks && cursor.Left() > 0; ++k) {
        const size_t at = cursor.Position();
        const uint32_t size = cursor.U32();
        const uint32_t type = cursor.U16();
        // The size includes the chunk's own 6-byte header and must fit in what is left of the
        // frame. A bad size ends the whole frame, because later chunks can no longer be found.
        if (cursor.Failed() || size < static_cast<uint32_t>(kChunkHeaderSize) ||
            size > frame.size() - at) {
            DebugPrint(1, "FlicDecoder: chunk %u of frame %d has a bad size\n", k, frameIndex_ + 1);
            return;
        }
        const std::span<const uint8_t> data =
            frame.subspan(at + kChunkHeaderSize, size - kChunkHeaderSize);
        // The cursor moves by the declared size, so unknown and unused chunks are passed over the
        // same way.
        cursor.Skip(size - kChunkHeaderSize);
        switch (type) {
            case kColor256:
            case kColor64:
                // The construction pass already applied frame 1's palette, so the normal pass
                // skips it at frame index 0. keepPalette_ stops later frames from replacing
                // colours set with SetPaletteColors.
                if (paletteOnly || (!keepPalette_ && frameIndex_ != 0)) {
                    ApplyPalette(data, type == kColor64);
                }
                break;
            case kDeltaFlc:
            case kDeltaBytes:
                if (!paletteOnly) {
                    drawer.Begin(step_, height_);
                    drawer.Delta(data, height_, type == kDeltaBytes);
                }
                break;
            case kByteRun:
                // BYTE_RUN draws only at scale 256 or more; below that, these chunks leave the
                // target unchanged.
                if (!paletteOnly && scale_ >= 256) {
                    drawer.Begin(step_, height_);
                    drawer.ByteRun(data, height_);
                }
                break;
            case kFliCopy:
                if (!paletteOnly) {
                    // FLI_COPY is begun with a step of 0x10000, which is 1.0 in 16.16, instead of
                    // step_.
                    drawer.Begin(0x10000, height_);
                    drawer.Copy(data, height_);
                }
                break;
            default:  // BLACK draws nothing; unknown chunks are skipped
                break;
        }
    }
}

// ---- palette --------------------------------------------------------------------------------

void FlicDecoder::ApplyPalette(std::span<const uint8_t> data, bool sixBit) {
    // Each packet is a skip byte added to the running index, a count byte, then count RGB triples.
    // The index carries on across packets.
    ByteCursor cursor(data);
    const uint32_t packets = cursor.U16();
    int32_t index = 0;
    for (uint32_t p = 0; p < packets && !cursor.Failed(); ++p) {
        index += cursor.U8();
        uint32_t count = cursor.U8();
        if (count == 0) count = 256;
        const uint8_t* triples = cursor.Take(size_t{count} * 3);
        if (triples == nullptr) {
            DebugPrint(1, "FlicDecoder: palette packet %u runs past its chunk\n", p);
            return;
        }
        // Entries past 255 have no place in the palette.
        const int32_t first = index;
        // Example: index 250 with count 10 keeps entries 250 to 255 and drops four. The index
        // still grows by 10, so any later packet lands past 255 and keeps nothing.
        const int32_t kept = std::clamp<int32_t>(256 - first, 0, static_cast<int32_t>(count));
        for (int32_t k = 0; k < kept; ++k) {
            for (int c = 0; c < 3; ++c) {
                const uint8_t v = triples[3 * k + c];
                // Six-bit components are moved into 8 bits, so 63 becomes 252.
                rgb_[3 * (first + k) + c] = sixBit ? static_cast<uint8_t>(v << 2) : v;
            }
        }
        if (kept > 0) ConvertPalette(first, kept);
        index += static_cast<int32_t>(count);
    }
}

int FlicDecoder::SetPaletteColors(const uint8_t* triples, int32_t first, int32_t count,
                                  bool blueFirst) {
    // Example: first 250 with count 10 is refused as a whole, not cut to fit.
    if (!valid_ || triples == nullptr || count < 0 || count > 256 || first < 0 || first >= 256 ||
        first + count > 256) {
        return 0;
    }
    for (int32_t k = 0; k < count; ++k) {
        const uint8_t* t = triples + 3 * k;
        uint8_t* e = &rgb_[3 * (first + k)];
        e[0] = blueFirst ? t[2] : t[0];
        e[1] = t[1];
        e[2] = blueFirst ? t[0] : t[2];
    }
    ConvertPalette(first, count);
    return 1;
}

// Each entry is stored twice: in the palette canvas as a pixel value in the target's format, and
// in palette_ as bytes swapped to blue first when the target's swapFlag is set.
void FlicDecoder::ConvertPalette(int32_t first, int32_t count) {
    if (target_ == nullptr || paletteCanvas_ == nullptr) return;
    const bool swap = target_->swapFlag != 0;
    // Every caller passes a count of at most 256, so this array holds any range.
    uint32_t entries[256];
    for (int32_t i = first; i < first + count; ++i) {
        const uint32_t r = rgb_[3 * i], g = rgb_[3 * i + 1], b = rgb_[3 * i + 2];
        entries[i - first] = flic::PixelOfColor(*target_, r, g, b);
        uint8_t* kept = &palette_[3 * i];
        kept[0] = static_cast<uint8_t>(swap ? b : r);
        kept[1] = static_cast<uint8_t>(g);
        kept[2] = static_cast<uint8_t>(swap ? r : b);
    }
    paletteCanvas_->SetPaletteEntries(entries, first, count);
}
