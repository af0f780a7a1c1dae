// The FLIC decoder: animations of type 0xAF12 (FLC) decoded frame by frame onto a canvas of any
// pixel format, read from a plain file, streamed from an open library file, or from a member
// image in memory. With a background canvas, colour indices 0 and 1 at the edges of runs are
// transparent and shadow pixels, so animated icons can lie over the 3D view.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class Canvas;
class Canvas8;
class FileManager;
struct FileEntry;

class FlicDecoder {
public:
    static constexpr int32_t kHeaderSize = 128;
    static constexpr int32_t kFrameHeaderSize = 16;
    static constexpr int32_t kChunkHeaderSize = 6;
    static constexpr uint16_t kTypeFlc = 0xAF12;
    static constexpr uint16_t kFrameMagic = 0xF1FA;
    // The file modes' frame buffer holds width x height bytes and this much more.
    static constexpr int32_t kFrameBufferSlack = 7102;
    // The largest decoder-owned 8-bit target; larger animations need a target of their own.
    static constexpr int64_t kMaxOwnTargetPixels = int64_t{4096} * 4096;

    enum ChunkType : uint16_t {
        kColor256 = 4,
        kDeltaFlc = 7,
        kColor64 = 11,
        kBlack = 13,
        kByteRun = 15,
        kFliCopy = 16,
        kDeltaBytes = 19,  // DELTA_FLC whose literal counts count pixels
    };

    // Plain file, opened through the file manager (and closed by the decoder).
    FlicDecoder(const char* fileName, Canvas* target, int32_t x, int32_t y, int32_t scale);
    // Streams from an open file standing at the animation's first byte; the file stays the
    // caller's. 'available' is the animation's length from there (-1: up to the file's end):
    // no frame is read beyond it.
    FlicDecoder(FileEntry* file, Canvas* target, int32_t x, int32_t y, int32_t scale,
                int64_t available = -1);
    // A complete animation in memory; the bytes stay the caller's and must outlive the decoder.
    FlicDecoder(Canvas* target, std::span<const uint8_t> image, int32_t x, int32_t y,
                int32_t scale);
    // A temporary image would be gone before the first frame.
    FlicDecoder(Canvas* target, std::vector<uint8_t>&& image, int32_t x, int32_t y,
                int32_t scale) = delete;
    virtual ~FlicDecoder();
    FlicDecoder(const FlicDecoder&) = delete;
    FlicDecoder& operator=(const FlicDecoder&) = delete;

    // Both decode the next frame onto the target: 1 when a frame was read and counted.
    virtual int DecodeNext(int ignored);
    virtual int NextFrame();
    // Rewinds when frame lies below the frame index, then decodes forward until the frame
    // index is frame; 1 when it got there, 0 when a frame could not be read.
    virtual int Seek(int32_t frame);

    // Not called by the game: blend threshold 8 and the shared blend tables held; a second call
    // changes nothing.
    void EnableBlending();

    bool IsValid() const { return valid_; }
    int32_t FrameIndex() const { return frameIndex_; }
    int32_t FrameCount() const { return frames_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t ScaledWidth() const { return scaledWidth_; }
    int32_t ScaledHeight() const { return scaledHeight_; }
    int32_t Scale() const { return scale_; }

    Canvas* Target() const { return target_; }
    // Another target (null: the decoder's own); the palette is converted to its format.
    void SetTarget(Canvas* target);
    Canvas* Background() const { return background_; }
    void SetBackground(Canvas* background) { background_ = background; }
    void SetPosition(int32_t x, int32_t y) {
        x_ = x;
        y_ = y;
    }
    int32_t X() const { return x_; }
    int32_t Y() const { return y_; }
    void SetKeepPalette(bool keep) { keepPalette_ = keep; }
    bool KeepPalette() const { return keepPalette_; }

    // The palette: 256 entries of three 8-bit components, in the target's component order.
    const uint8_t* Palette() const { return palette_.data(); }
    // Replaces entries first .. first + count - 1 with 8-bit triples (red first, or blue first
    // when blueFirst), converted to the target's format; 0 when the range is refused.
    int SetPaletteColors(const uint8_t* triples, int32_t first, int32_t count, bool blueFirst);
    // The palette-only pass over frame 1 (which counts it); Restart uses it.
    int ApplyFirstPalette();

private:
    enum class Mode { kFile, kLibrary, kMemory };

    FlicDecoder(Mode mode, Canvas* target, int32_t x, int32_t y, int32_t scale);
    [[nodiscard]] bool ParseHeader(const uint8_t* header);
    void Finish(int64_t readable);
    void Rewind();
    // Reads the next frame's bytes; null when it cannot be read (nothing is counted then).
    std::span<const uint8_t> ReadFrame();
    // paletteOnly: the construction pass, which applies the palette chunks alone, always.
    int DecodeFrame(bool paletteOnly);
    void HandleChunks(std::span<const uint8_t> frame, bool paletteOnly);
    void ApplyPalette(std::span<const uint8_t> data, bool sixBit);
    void ConvertPalette(int32_t first, int32_t count);

    Mode mode_;
    bool valid_ = false;
    FileManager* files_ = nullptr;
    FileEntry* file_ = nullptr;
    std::span<const uint8_t> image_;
    int64_t start_ = 0;      // the animation's first byte in the file
    int64_t limit_ = -1;     // its end in the file, -1 for the file's end
    int64_t frame1_ = 0;     // frame 1, from the animation's start
    int64_t nextFrame_ = 0;  // from the animation's start, in every mode
    int32_t frames_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t frameIndex_ = 0;
    int32_t x_ = 0;
    int32_t y_ = 0;
    int32_t scale_ = 256;
    int32_t scaledWidth_ = 0;
    int32_t scaledHeight_ = 0;
    int64_t step_ = 0x10000;  // 16.16, both directions
    bool keepPalette_ = false;
    int blendThreshold_ = 1;
    bool blendTablesHeld_ = false;

    Canvas* target_ = nullptr;
    std::unique_ptr<Canvas8> ownTarget_;
    std::unique_ptr<Canvas8> paletteCanvas_;  // 1 x 1, its palette in the target's format
    Canvas* background_ = nullptr;
    std::array<uint8_t, 768> rgb_{};      // red, green, blue as the chunks gave them
    std::array<uint8_t, 768> palette_{};  // the same in the target's component order
    std::unique_ptr<uint8_t[]> frameBuffer_;
    int64_t frameBufferSize_ = 0;
    std::unique_ptr<uint8_t[]> lineScratch_;
};
