// The FLIC decoder's drawing side: a bounded cursor over chunk bytes, and the frame drawer that
// turns the packets of one line into runs (colours, background, shadow, blend) and draws them
// onto the target, scaled by one 16.16 step in both directions and clipped to the target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "graphics/canvas.h"

class Canvas8;

namespace flic {

// Reads little-endian fields from a span; a read past its end yields 0 and marks it failed.
class ByteCursor {
public:
    explicit ByteCursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    uint8_t U8() {
        const uint8_t* p = Take(1);
        return p != nullptr ? *p : 0;
    }
    int8_t S8() { return static_cast<int8_t>(U8()); }
    uint16_t U16() {
        const uint8_t* p = Take(2);
        return p != nullptr ? static_cast<uint16_t>(p[0] | p[1] << 8) : 0;
    }
    uint32_t U32() {
        const uint8_t* p = Take(4);
        return p != nullptr ? (uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                               uint32_t{p[3]} << 24)
                            : 0;
    }
    // The next n bytes, or null (and failed) when fewer are left.
    const uint8_t* Take(size_t n) {
        if (failed_ || n > bytes_.size() - position_) {
            failed_ = true;
            position_ = bytes_.size();
            return nullptr;
        }
        const uint8_t* p = bytes_.data() + position_;
        position_ += n;
        return p;
    }
    void Skip(size_t n) { Take(n); }
    size_t Left() const { return bytes_.size() - position_; }
    size_t Position() const { return position_; }
    bool Failed() const { return failed_; }

private:
    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
    bool failed_ = false;
};

enum class OpKind : uint8_t {
    kColors,      // palette indices drawn through the palette canvas
    kBackground,  // the background's pixels copied
    kShadow,      // the background's pixels halved
    kBlend,       // a palette colour over the background, weight / 8
};

// One run of a line, in source columns.
struct LineOp {
    OpKind kind = OpKind::kColors;
    int32_t column = 0;
    int32_t count = 0;
    const uint8_t* colors = nullptr;  // kColors: the index of 'column'
    uint8_t color = 0;                // kBlend
    uint8_t weight = 0;               // kBlend, 1-7
};

// A colour of 8-bit components as a pixel value of the canvas's format.
uint32_t PixelOfColor(const Canvas& canvas, uint32_t red, uint32_t green, uint32_t blue);
// The shadow of a pixel value: each channel halved. False for formats without one (8 bits).
bool HalvePixel(const Canvas& canvas, uint32_t& value);

// Draws the chunks of one frame. The target's drawing state is set to plain ink through the
// palette canvas for the frame and put back afterwards.
class FrameDrawer {
public:
    // 'direct' lets plain frames (unit step, no background, 8- or 15/16-bit target) be written
    // straight into the target; false draws every frame through the runs and the spans.
    FrameDrawer(Canvas* target, Canvas* background, Canvas8* paletteCanvas, int32_t x, int32_t y,
                int32_t width, int blendThreshold, uint8_t* lineScratch, bool direct = true);
    ~FrameDrawer();
    FrameDrawer(const FrameDrawer&) = delete;
    FrameDrawer& operator=(const FrameDrawer&) = delete;

    // The geometry of the next chunk: its step (16.16) and the animation's height in lines.
    void Begin(int64_t step, int32_t height);
    void ByteRun(std::span<const uint8_t> data, int32_t height);
    void Delta(std::span<const uint8_t> data, int32_t height, bool bytePackets);
    void Copy(std::span<const uint8_t> data, int32_t height);

private:
    // The first destination pixel of source pixel 'source', relative to the corner.
    int64_t Map(int64_t source) const {
        return step_ == 0x10000 ? source : ((source << 16) + step_ - 1) / step_;
    }
    bool LineVisible(int32_t line) const { return y_ + Map(line) < bottom_; }
    void Literal(int32_t column, const uint8_t* bytes, int32_t n, bool zeroCopies);
    void Special(int32_t column, uint8_t value, bool zeroCopies);
    void Fill(int32_t column, int32_t count, uint8_t first, uint8_t second);
    void Push(const LineOp& op);
    void DrawLine(int32_t line);
    void DrawOp(const LineOp& op, int32_t row);
    void DrawPixels(const LineOp& op, int32_t left, int32_t right, int32_t row);
    uint32_t Blend(uint32_t color, uint32_t under, int weight) const;

    // The direct forms: the same packets, each run written as it is read.
    void DirectByteRun(std::span<const uint8_t> data, int32_t height);
    void DirectDelta(std::span<const uint8_t> data, int32_t height, bool bytePackets);
    void DirectCopy(std::span<const uint8_t> data, int32_t height);
    // The first target byte of source line 'line', or null when the line is not drawn.
    uint8_t* DirectRow(int64_t line) const;
    void DirectRun(uint8_t* row, int32_t column, int32_t count, const uint8_t* colors) const;
    bool DirectLiteral(uint8_t* row, int32_t& column, int32_t n, const uint8_t*& in,
                       const uint8_t* end) const;
    void DirectFill(uint8_t* row, int32_t column, int32_t count, uint8_t first,
                    uint8_t second) const;

    Canvas* target_;
    Canvas* background_;
    Canvas8* paletteCanvas_;
    int32_t x_;
    int32_t y_;
    int32_t width_;
    int blendThreshold_;
    uint8_t* scratch_;
    uint8_t lastPixel_ = 0;
    int bytes_ = 0;  // per target pixel; 0 when pixels are not written directly
    bool backgroundUsable_ = false;
    bool drawing_ = false;  // the target's state is saved and set
    CanvasDrawingState saved_;
    int64_t step_ = 0x10000;
    int64_t left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;  // target pixels drawn, ends excluded
    std::vector<LineOp> ops_;
    bool allowDirect_;
    bool direct_ = false;    // this chunk is written directly
    uint16_t words_[256]{};  // 15/16-bit targets: the palette's pixel values
};

}  // namespace flic
