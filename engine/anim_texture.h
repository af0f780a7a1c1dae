// Animated textures: the world's .ATM file, one AnimTexture per animation and the player that
// draws its frames into the device texture of a world texture. Frames are decoded by the codec
// of engine/anim_codec.h straight into the texture locked through the rasterizer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/anim_codec.h"
#include "engine/brightness_tables.h"

class Rasterizer;
class TextureLibrary;

inline constexpr int kAtmHeaderSize = 20;
inline constexpr int kAtmRecordSize = 464;
inline constexpr int kAnimStreamHeaderSize = 64;

// Flags of an animation (the TextureImage flags word of its record).
inline constexpr int32_t kAnimDraws16 = 8;  // frames are drawn as 16-bit pixels
// Play flags.
inline constexpr int32_t kAnimLoop = 1;
inline constexpr int32_t kAnimPlayOnce = 2;
inline constexpr int32_t kAnimPaused = 4;

class AnimTexture {
public:
    AnimTexture() = default;
    // Advances the animation by n frames, drawing each into the locked texture, and returns the
    // frame now shown (current frame - 1). Nothing is drawn and 0 returned when n is 0 or the
    // stream has fewer than two frames. When the texture cannot be locked, is smaller than the
    // frames, or a frame is damaged, the frame stays where it was.
    int Step(Rasterizer* rasterizer, const BrightnessTable& table, int n);
    // The stream's frame period in milliseconds, as stored (may be 0 or negative).
    int32_t GetFramePeriod() const { return period_; }
    // Decodes the frame at 'frameAt' (an offset into the stream) into 'pixels' (rows 'pitch'
    // bytes apart; at least height rows). The frame's size, negative when it carried a palette;
    // 0 when the frame is damaged (then nothing more is drawn).
    int32_t DecodeFrame(size_t frameAt, const BrightnessTable& table, std::span<uint8_t> pixels,
                        int32_t pitch);

    // What the scripts and the per-frame pass do with an animation.
    // Frames drawn since the start of the pass.
    int32_t GetFrame() const { return currentFrame_; }
    int32_t FrameCount() const { return frameCount_; }
    // The last frame has been drawn.
    bool IsDone() const { return currentFrame_ == frameCount_; }
    // Frame 0 drawn again; the countdown starts a full period.
    void Restart(Rasterizer* rasterizer, const BrightnessTable& table);
    // Mode 2 plays once, any other loops; the pause flag is kept.
    void SetMode(int mode);
    void Pause() { playFlags_ |= kAnimPaused; }
    // Unpaused, the countdown starts a full period.
    void Resume();
    // Restart and Resume.
    void Replay(Rasterizer* rasterizer, const BrightnessTable& table);
    // Paused at frame f (frames drawn since the start of the pass).
    void Seek(Rasterizer* rasterizer, const BrightnessTable& table, int frame);
    // The per-frame pass: counts 'ms' off the countdown and, when at least one period ran out,
    // steps one frame. A play-once animation that has shown its last frame is left paused.
    void Advance(Rasterizer* rasterizer, const BrightnessTable& table, uint32_t ms);
    // Counts 'ms' off the countdown, reloading it by whole periods; true when a period ran out.
    // A period of 0 or less counts as 1 ms.
    bool CountDown(uint32_t ms);
    void ResetCountdown() { countdown_ = period_; }

    int32_t PlayFlags() const { return playFlags_; }
    void SetPlayFlags(int32_t flags) { playFlags_ = flags; }
    bool IsPaused() const { return (playFlags_ & kAnimPaused) != 0; }
    int32_t Flags() const { return flags_; }
    bool Draws16() const { return (flags_ & kAnimDraws16) != 0; }
    int32_t TextureNumber() const { return textureNumber_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t Countdown() const { return countdown_; }
    // The palette the frames have built: 256 entries of red, green, blue and a mark (8-bit
    // drawing), or 256 packed colours (16-bit drawing).
    std::span<const uint8_t, 1024> Palette8() const { return palette8_; }
    std::span<const uint16_t, 256> Palette16() const { return palette16_; }

private:
    friend class AnimTextureSet;
    friend class World;
    [[nodiscard]] bool DrawsInto(Rasterizer& rasterizer, uint8_t** pixels, int32_t* pitch,
                                 int32_t* rows);

    // From the record.
    int32_t flags_ = 0;
    int32_t playFlags_ = 0;
    int32_t textureNumber_ = 0;
    // From the stream header.
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t frameCount_ = 0;
    int32_t period_ = 0;
    // Run time.
    int32_t currentFrame_ = 0;
    size_t nextFrame_ = kAnimStreamHeaderSize;
    int32_t countdown_ = 0;
    bool rgb555_ = false;
    bool damaged_ = false;
    AnimCodeTable code_;
    std::array<uint8_t, 1024> palette8_{};
    std::array<uint16_t, 256> palette16_{};
    // Borrowed from the set: the stream inside the file image and the shared work area.
    std::span<const uint8_t> stream_;
    std::vector<uint8_t>* work_ = nullptr;
    // Borrowed from the world: the library that knows the size each texture was loaded at.
    const TextureLibrary* library_ = nullptr;
};

// The animations of one world, read from its .ATM file.
class AnimTextureSet {
public:
    // Takes the file's bytes. 'textureFormat' is the world's (0 palettised, 2 RGB555, 4
    // RGB565): 15/16-bit worlds draw their frames as 16-bit pixels. Null, with a debug line,
    // when the header, a record or a stream header does not lie inside the file or a stream's
    // size is out of range.
    [[nodiscard]] static std::unique_ptr<AnimTextureSet> Parse(std::vector<uint8_t> bytes,
                                                               int textureFormat);
    AnimTextureSet(const AnimTextureSet&) = delete;
    AnimTextureSet& operator=(const AnimTextureSet&) = delete;

    int32_t Count() const { return static_cast<int32_t>(animations_.size()); }
    // Animation n, or null when n is not 0 .. Count() - 1.
    AnimTexture* Get(int32_t n) {
        return n >= 0 && n < Count() ? &animations_[static_cast<size_t>(n)] : nullptr;
    }
    const AnimTexture* Get(int32_t n) const {
        return n >= 0 && n < Count() ? &animations_[static_cast<size_t>(n)] : nullptr;
    }
    std::vector<AnimTexture>& All() { return animations_; }

private:
    AnimTextureSet() = default;
    // The streams point into this; it is never resized after parsing.
    std::vector<uint8_t> image_;
    // The symbols of one frame at a time, large enough for the largest animation.
    std::vector<uint8_t> work_;
    std::vector<AnimTexture> animations_;
};
