/*
 * Parses a world's animated-texture file into a set of animations and plays their frames into the
 * rasterizer's textures. Parse moves the file bytes into the set; each animation then holds a span
 * into those bytes and a pointer to the set's shared work area. Step locks the target texture
 * through DrawsInto and calls DecodeFrame once per frame. DecodeFrame reads the optional parts in
 * a fixed order: code table, then palette runs, then image. The signed size it returns advances
 * nextFrame_ and tells Step whether the device palette must change. CountDown, Advance, Restart
 * and Seek drive Step from elapsed milliseconds and script calls, with the kAnimPaused bit of
 * playFlags_ as the pause state.
 */
#include "engine/anim_texture.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "core/byte_reader.h"
#include "core/debug_log.h"
#include "engine/rasterizer.h"
#include "engine/texture_library.h"

namespace {

// Logs the reason at debug level 1 and returns false, so a check can end in one call; Parse
// discards the result and returns null itself.
bool Bad(const char* what) {
    DebugPrint(1, "World: animated textures damaged: %s\n", what);
    return false;
}

}  // namespace

// ---- reading ---------------------------------------------------------------------------------

std::unique_ptr<AnimTextureSet> AnimTextureSet::Parse(std::vector<uint8_t> bytes,
                                                      int textureFormat) {
    // Built with new because the default constructor is private, which std::make_unique could not
    // reach.
    std::unique_ptr<AnimTextureSet> set(new AnimTextureSet());
    set->image_ = std::move(bytes);
    // The span is taken from the set's own copy, so every stream span points into bytes the set
    // owns.
    const std::span<const uint8_t> image(set->image_);
    ByteReader header(image);
    header.Skip(4);
    const int32_t count = header.I32();
    const int32_t records = header.I32();
    // The record table must fit inside the file; with count 3 and records at 100, 100 + 3 x 464 =
    // 1492 bytes are needed. The sums are 64-bit so large counts cannot wrap.
    if (header.Failed() || count < 0 || records < 0 ||
        int64_t{records} + int64_t{count} * kAtmRecordSize > static_cast<int64_t>(image.size())) {
        (void)Bad("header");
        return nullptr;
    }
    // Frames are drawn as the world's textures are stored; a flag from the file cannot make an
    // 8-bit texture take 16-bit pixels.
    const bool highColour = textureFormat == 2 || textureFormat == 4;
    // Starts at 2 so the work area is never empty, even when no animation has a whole 4 x 4 block.
    size_t workBytes = 2;
    set->animations_.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // Record i lies at records + 464 x i, inside the file by the check above.
        ByteReader record(image.subspan(static_cast<size_t>(records) + size_t{kAtmRecordSize} * i,
                                        kAtmRecordSize));
        AnimTexture& a = set->animations_[static_cast<size_t>(i)];
        record.Seek(20);
        a.flags_ = (record.I32() & ~kAnimDraws16) | (highColour ? kAnimDraws16 : 0);
        record.Seek(36);
        a.playFlags_ = record.I32();
        record.Seek(44);
        a.textureNumber_ = record.I32();
        record.Seek(56);
        const int32_t streamAt = record.I32();
        // The 64-byte stream header must fit before it is read; reads past the 464-byte record
        // show up as Failed.
        if (record.Failed() || streamAt < 0 ||
            int64_t{streamAt} + kAnimStreamHeaderSize > static_cast<int64_t>(image.size())) {
            (void)Bad("stream offset");
            return nullptr;
        }
        // The stream runs to the end of the file, so DecodeFrame's reader is bounded by the file
        // rather than by this animation's frames.
        a.stream_ = image.subspan(static_cast<size_t>(streamAt));
        ByteReader stream(a.stream_);
        stream.Skip(4);
        a.width_ = stream.I32();
        a.height_ = stream.I32();
        const uint32_t frames = stream.U32();
        a.period_ = stream.I32();
        if (a.width_ < 0 || a.height_ < 0 || a.width_ > kAnimMaxSide || a.height_ > kAnimMaxSide ||
            frames > static_cast<uint32_t>(INT32_MAX)) {
            (void)Bad("stream size");
            return nullptr;
        }
        a.frameCount_ = static_cast<int32_t>(frames);
        a.rgb555_ = textureFormat == 2;
        a.currentFrame_ = 0;
        // Playback begins with the first frame, just past the 64-byte stream header.
        a.nextFrame_ = kAnimStreamHeaderSize;
        a.countdown_ = 0;
        a.work_ = &set->work_;
        // A 64 x 32 frame has 16 x 8 blocks, so it needs 128 x 20 = 2560 bytes; the 1024-pixel
        // side limit caps this at 256 x 256 x 20 bytes.
        workBytes =
            std::max(workBytes, static_cast<size_t>(a.width_ / 4) *
                                    static_cast<size_t>(a.height_ / 4) * kAnimMaxBytesPerBlock);
    }
    // One work area serves every animation, sized for the largest frame any can draw.
    set->work_.assign(workBytes, 0);
    return set;
}

// ---- the player ------------------------------------------------------------------------------

bool AnimTexture::DrawsInto(Rasterizer& rasterizer, uint8_t** pixels, int32_t* pitch,
                            int32_t* rows) {
    if (!library_ || !library_->Usable(textureNumber_)) return false;
    int shift = 0;
    const TextureRecord& record = library_->Textures()[static_cast<size_t>(textureNumber_)];
    const TextureImage& image = library_->LevelImage(textureNumber_, record.chosenLevel, &shift);
    if (shift < 0 || shift > 30) return false;
    // The texture may be loaded at a reduced level: a 256-wide image at shift 1 holds 128 pixels
    // per row.
    const int32_t loadedWidth = image.width >> shift, loadedHeight = image.height >> shift;
    // A texture loaded at a smaller level has no room for the frames.
    if (loadedWidth < width_ || loadedHeight < height_) {
        DebugPrint(3, "Animated texture: texture %d is %dx%d, its frames %dx%d\n", textureNumber_,
                   loadedWidth, loadedHeight, width_, height_);
        return false;
    }
    int32_t lockedPitch = 0;
    uint8_t* locked = rasterizer.LockRegisteredTexture(textureNumber_, &lockedPitch);
    if (!locked) return false;
    // 16-bit frames need two bytes per pixel, so a 64-wide frame needs a pitch of at least 128.
    const int64_t rowBytes = int64_t{width_} * (Draws16() ? 2 : 1);
    if (lockedPitch < rowBytes || lockedPitch <= 0) {
        (void)rasterizer.UnlockRegisteredTexture(textureNumber_);
        DebugPrint(3, "Animated texture: texture %d has rows of %d bytes\n", textureNumber_,
                   lockedPitch);
        return false;
    }
    *pixels = locked;
    *pitch = lockedPitch;
    *rows = loadedHeight;
    return true;
}

int AnimTexture::Step(Rasterizer* rasterizer, const BrightnessTable& table, int n) {
    if (n <= 0 || frameCount_ < 2) return 0;
    uint8_t* pixels = nullptr;
    int32_t pitch = 0, rows = 0;
    // Reports the current frame unchanged; nothing is drawn.
    if (damaged_ || !rasterizer || !DrawsInto(*rasterizer, &pixels, &pitch, &rows))
        return currentFrame_ - 1;
    const std::span<uint8_t> target(pixels, static_cast<size_t>(pitch) * static_cast<size_t>(rows));
    for (int i = 0; i < n; ++i) {
        // Frames follow one another with no index, so wrapping to frame 0 has to restart reading
        // at the stream header.
        if (currentFrame_ >= frameCount_) currentFrame_ = 0;
        if (currentFrame_ == 0) nextFrame_ = kAnimStreamHeaderSize;
        const int32_t size = DecodeFrame(nextFrame_, table, target, pitch);
        if (size == 0) {
            // The stream cannot be trusted from here on: the texture keeps what it shows.
            DebugPrint(1, "Animated texture: frame %d of texture %d is damaged\n", currentFrame_,
                       textureNumber_);
            damaged_ = true;
            break;
        }
        // The magnitude is the frame's byte length; -1200 and 1200 both advance 1200 bytes.
        nextFrame_ += static_cast<size_t>(std::abs(int64_t{size}));
        // A negative size means the frame changed the palette; only 8-bit textures need the device
        // palette updated, because 16-bit frames already carry their colours in the pixels.
        if (size < 0 && !Draws16())
            (void)rasterizer->ChangeTexturePalette(textureNumber_, palette8_);
        ++currentFrame_;
    }
    (void)rasterizer->UnlockRegisteredTexture(textureNumber_);
    return currentFrame_ - 1;
}

int32_t AnimTexture::DecodeFrame(size_t frameAt, const BrightnessTable& table,
                                 std::span<uint8_t> pixels, int32_t pitch) {
    ByteReader in(stream_);
    if (!in.Seek(frameAt)) return 0;
    // The frame's flags are the top byte of its first word.
    const uint32_t flags = in.U32() >> 24;
    if (in.Failed()) return 0;
    // Counts the flags word; each part adds its size word and its bytes.
    int64_t size = 4;
    // Each part is its size word and that many bytes.
    auto part = [&](std::span<const uint8_t>* out) {
        const int32_t bytes = in.I32();
        if (in.Failed() || bytes < 0) return false;
        *out = in.TakeSpan(static_cast<size_t>(bytes));
        if (in.Failed()) return false;
        size += 4 + int64_t{bytes};
        return true;
    };
    std::span<const uint8_t> bytes;
    if (flags & kFrameCodeTable) {
        // code_ persists across frames, so a frame without a table reuses the last one read.
        if (!part(&bytes) || !ReadCodeTable(bytes, code_)) return 0;
    }
    const bool palette = (flags & kFramePalette) != 0;
    if (palette) {
        if (!part(&bytes)) return 0;
        // Fresh per frame; only entries marked changed overwrite the stored palette, and the rest
        // keep earlier frames' colours.
        std::array<uint8_t, 768> rgb{};
        std::array<bool, 256> changed{};
        if (!ReadPaletteRuns(bytes, rgb, changed)) return 0;
        for (size_t i = 0; i < 256; ++i) {
            if (!changed[i]) continue;
            // Each component passes through the brightness table before it is stored.
            const uint8_t r = table[rgb[3 * i]], g = table[rgb[3 * i + 1]],
                          b = table[rgb[3 * i + 2]];
            if (Draws16()) {
                // rgb555_ is set only for texture format 2; format 4 packs as RGB565.
                palette16_[i] = rgb555_ ? PackRgb555(r, g, b) : PackRgb565(r, g, b);
            } else {
                palette8_[4 * i] = r;
                palette8_[4 * i + 1] = g;
                palette8_[4 * i + 2] = b;
                palette8_[4 * i + 3] = 0;
            }
        }
    }
    if (flags & kFrameImage) {
        if (!part(&bytes) || !work_) return 0;
        const int64_t produced = UnpackSymbols(bytes, code_, *work_);
        if (produced < 0) {
            DebugPrint(1, "Animated texture: a code matches no symbol\n");
            return 0;
        }
        // The symbol view covers only the bytes this frame unpacked, not the whole work area.
        const std::span<const uint8_t> symbols(work_->data(), static_cast<size_t>(produced));
        const BlockTarget target{pixels, width_, height_, pitch};
        const bool drawn =
            Draws16() ? DrawBlocks16(symbols, target, palette16_) : DrawBlocks8(symbols, target);
        if (!drawn) return 0;
    }
    // The size has to fit an int32 and still be negatable.
    if (size > std::numeric_limits<int32_t>::max()) return 0;
    return palette ? -static_cast<int32_t>(size) : static_cast<int32_t>(size);
}

// ---- controls --------------------------------------------------------------------------------

bool AnimTexture::CountDown(uint32_t ms) {
    const int64_t period = std::max<int64_t>(period_, 1);
    // The arithmetic is 64-bit, so a large ms cannot wrap the countdown.
    int64_t countdown = int64_t{countdown_} - ms;
    if (countdown > 0) {
        countdown_ = static_cast<int32_t>(countdown);
        return false;
    }
    // Whole periods at once: a long frame never costs a loop per period.
    const int64_t passes = -countdown / period + 1;
    countdown += passes * period;
    countdown_ = static_cast<int32_t>(countdown);
    return true;
}

void AnimTexture::Advance(Rasterizer* rasterizer, const BrightnessTable& table, uint32_t ms) {
    if (IsPaused()) return;
    // At most one frame is stepped per call, however many periods ran out.
    if (CountDown(ms)) (void)Step(rasterizer, table, 1);
    // playFlags_ becomes kAnimPaused alone, which drops the play-once bit too.
    if ((playFlags_ & kAnimPlayOnce) && IsDone()) playFlags_ = kAnimPaused;
}

void AnimTexture::Restart(Rasterizer* rasterizer, const BrightnessTable& table) {
    // Step sees frame 0, rewinds nextFrame_, draws it and leaves currentFrame_ at 1.
    currentFrame_ = 0;
    (void)Step(rasterizer, table, 1);
    countdown_ = period_;
}

void AnimTexture::SetMode(int mode) {
    // Only the mode bits are replaced; the pause bit is carried over.
    playFlags_ = (playFlags_ & kAnimPaused) | (mode == 2 ? kAnimPlayOnce : kAnimLoop);
}

void AnimTexture::Resume() {
    playFlags_ &= ~kAnimPaused;
    countdown_ = period_;
}

void AnimTexture::Replay(Rasterizer* rasterizer, const BrightnessTable& table) {
    Restart(rasterizer, table);
    playFlags_ &= ~kAnimPaused;
    countdown_ = period_;
}

void AnimTexture::Seek(Rasterizer* rasterizer, const BrightnessTable& table, int frame) {
    playFlags_ |= kAnimPaused;
    // target counts frames drawn, so frameCount_ itself is a valid target.
    const int32_t target = std::clamp<int32_t>(frame, 0, frameCount_);
    if (target == currentFrame_) return;
    if (target > currentFrame_) {
        (void)Step(rasterizer, table, target - currentFrame_);
        return;
    }
    // Back: from the first frame, which the restart has already drawn.
    Restart(rasterizer, table);
    // Going from 8 back to 5, Restart leaves the frame at 1, then Step draws 4 more.
    if (target > 1) (void)Step(rasterizer, table, target - 1);
}
