// Packets to runs and runs to pixels. Every run is cut to the animation's width before it is
// kept, and every drawn pixel to the target's clip rectangle, so no packet writes outside.
#include "media/flic_lines.h"

#include <algorithm>
#include <cstring>

#include "core/debug_log.h"
#include "core/library_header.h"
#include "graphics/blend_tables.h"
#include "graphics/canvas8.h"
#include "graphics/span_wide.h"

namespace flic {

// ---- pixel formats --------------------------------------------------------------------------

namespace {

// Width in bytes of one pixel. An unknown format gives 0, which keeps backgroundUsable_ false, so
// background, shadow and blend pixels are not drawn.
int BytesPerPixel(int bits) {
    switch (bits) {
        case 8:
            return 1;
        case 15:
        case 16:
            return 2;
        case 24:
            return 3;
        case 32:
            return 4;
        default:
            return 0;
    }
}

// Pixels are stored little-endian: bytes 0x34, 0x12 load as 0x1234, and StorePixel writes them
// back in the same order.
uint32_t LoadPixel(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint32_t{p[i]} << (8 * i);
    return v;
}

void StorePixel(uint8_t* p, int bytes, uint32_t v) {
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Per-channel shift and mask, in red, green, blue order, which Blend uses to split components and
// rejoin them.
struct Channels {
    int shift[3];
    uint32_t mask[3];
};

// Returns false for 8-bit and unknown formats; Blend then returns the pixel under unchanged.
bool ChannelsOf(const Canvas& c, Channels& out) {
    switch (c.bitsPerPixel) {
        case 15:
            out = {{10, 5, 0}, {31, 31, 31}};
            return true;
        case 16:
            out = {{11, 5, 0}, {31, 63, 31}};
            return true;
        case 24:
            out = {{16, 8, 0}, {255, 255, 255}};
            return true;
        case 32:
            // With highColorFlag the three components sit one byte higher and the low byte stays
            // clear.
            if (c.highColorFlag)
                out = {{24, 16, 8}, {255, 255, 255}};
            else
                out = {{16, 8, 0}, {255, 255, 255}};
            return true;
        default:
            return false;
    }
}

}  // namespace

// Components are 8-bit and are cut to the format's width. Example on 16 bits: red 255, green 128,
// blue 0 gives (31 << 11) | (32 << 5) = 0xFC00. The swap applies only to 24- and 32-bit targets,
// and 8-bit targets get the 24-bit packing.
uint32_t PixelOfColor(const Canvas& canvas, uint32_t red, uint32_t green, uint32_t blue) {
    if (canvas.swapFlag && (canvas.bitsPerPixel == 24 || canvas.bitsPerPixel == 32)) {
        std::swap(red, blue);
    }
    switch (canvas.bitsPerPixel) {
        case 15:
            return ((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3);
        case 16:
            return ((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3);
        case 32:
            if (canvas.highColorFlag) return (red << 24) | (green << 16) | (blue << 8);
            return (red << 16) | (green << 8) | blue;
        default:
            return (red << 16) | (green << 8) | blue;
    }
}

// Halves every component at once: the shift moves each channel's lowest bit into the top of the
// channel below, and the mask clears those bits. Example on 16 bits: 0xFFFF becomes 0x7BEF. Other
// formats return false, and DrawPixels then stops.
bool HalvePixel(const Canvas& canvas, uint32_t& value) {
    switch (canvas.bitsPerPixel) {
        case 15:
            value = (value >> 1) & 0x3DEF;
            return true;
        case 16:
            value = (value >> 1) & 0x7BEF;
            return true;
        case 24:
            value = (value >> 1) & 0x7F7F7F;
            return true;
        case 32:
            value = (value >> 1) & (canvas.highColorFlag ? 0x7F7F7F00u : 0x7F7F7Fu);
            return true;
        default:
            return false;
    }
}

namespace {

// A DELTA_FLC line's words: line skips (added to 'line'), then the packet count, after the
// line's last pixel where a word gives it. False when they run past the chunk.
bool ReadLineWords(ByteCursor& in, int64_t& line, uint8_t& lastPixel, bool& haveLast,
                   uint32_t& packets) {
    for (;;) {
        const uint16_t word = in.U16();
        if (in.Failed()) return false;
        // The word is a negative line skip. Example: 0xFFFE adds 2 to line.
        if ((word & 0xC000) == 0xC000) {
            line += 0x10000 - word;  // minus the word as a signed number
            continue;
        }
        // The low byte is the line's last pixel, and the packet count follows in the next word.
        if ((word & 0xC000) == 0x8000) {
            lastPixel = static_cast<uint8_t>(word);
            haveLast = true;
            packets = in.U16();
        } else {
            // Words whose top bits are 00 or 01 are the packet count itself.
            packets = word;
        }
        return !in.Failed();
    }
}

}  // namespace

// ---- frame drawer ---------------------------------------------------------------------------

FrameDrawer::FrameDrawer(Canvas* target, Canvas* background, Canvas8* paletteCanvas, int32_t x,
                         int32_t y, int32_t width, int blendThreshold, uint8_t* lineScratch,
                         bool direct)
    : target_(target),
      background_(background),
      paletteCanvas_(paletteCanvas),
      x_(x),
      y_(y),
      width_(width),
      blendThreshold_(blendThreshold),
      scratch_(lineScratch),
      allowDirect_(direct) {}

// Only a drawer whose Begin got past its checks changed the target, so only that one restores the
// saved drawing state and resets the ink.
FrameDrawer::~FrameDrawer() {
    if (!drawing_) return;
    static_cast<CanvasDrawingState&>(*target_) = saved_;
    target_->SetInk(target_->InkMode(), -1);
}

void FrameDrawer::Begin(int64_t step, int32_t height) {
    step_ = step;
    // The bounds are emptied first, so a Begin that returns early leaves DrawLine and DirectRow
    // nothing to draw.
    bottom_ = top_ = left_ = right_ = 0;
    direct_ = false;
    if (target_ == nullptr || !target_->HasPixels() || paletteCanvas_ == nullptr ||
        target_->clip.IsEmpty()) {
        return;
    }
    // The target's state is saved once per drawer, by the first chunk that draws. Later Begins of
    // the same frame keep it and only change the step and bounds.
    if (!drawing_) {
        saved_ = static_cast<const CanvasDrawingState&>(*target_);
        target_->inkKey = 0;  // plain copy, no key skip, no depth test
        target_->SetPattern(paletteCanvas_);
        drawing_ = true;
        bytes_ = BytesPerPixel(target_->bitsPerPixel);
        backgroundUsable_ = background_ != nullptr && background_->HasPixels() &&
                            background_->bitsPerPixel == target_->bitsPerPixel && bytes_ > 0;
    }
    target_->xStepWhole = static_cast<int32_t>(step >> 16);
    // Example: step 0x18000 gives a whole step of 1 and a fraction of 0x8000 << 16 = 0x80000000, a
    // half in 0.32 form.
    target_->xStepFraction = static_cast<int32_t>(static_cast<uint32_t>(step & 0xFFFF) << 16);
    // The target's last row is never drawn when the animation reaches it.
    int64_t end = y_ + Map(height);
    if (end >= target_->height) end = target_->height - 1;
    const Rect& clip = target_->clip;
    // The clip's right and bottom are inclusive, so one is added to make exclusive bounds; all
    // four bounds are also kept inside the canvas.
    left_ = std::max<int64_t>(clip.left, 0);
    right_ = std::min<int64_t>(int64_t{clip.right} + 1, target_->width);
    top_ = std::max<int64_t>(clip.top, 0);
    bottom_ = std::min<int64_t>({int64_t{clip.bottom} + 1, int64_t{target_->height}, end});
    // The plain copy through the palette canvas: indices as they are on 8 bits, each entry's
    // low 16 bits on 15/16 (0 past the palette's entries), as the span routine writes them.
    const int bits = target_->bitsPerPixel;
    // The direct path writes pixels itself. It is taken only without scaling or a background, and
    // only for formats it can write: 8 bits raw, and 15/16 bits through words_.
    direct_ = allowDirect_ && step == 0x10000 && background_ == nullptr &&
              (bits == 8 || bits == 15 || bits == 16);
    if (direct_ && bytes_ == 2) {
        const uint32_t* palette = paletteCanvas_->palette;
        const int32_t size = palette != nullptr ? paletteCanvas_->paletteSize : 0;
        for (int32_t i = 0; i < 256; ++i)
            words_[i] = static_cast<uint16_t>(i < size ? palette[i] : 0);
    }
}

void FrameDrawer::ByteRun(std::span<const uint8_t> data, int32_t height) {
    if (direct_) {
        DirectByteRun(data, height);
        return;
    }
    ByteCursor in(data);
    // Each line starts with a packet-count byte that is skipped; packets then follow until the
    // line's width is filled. A negative count is a literal of that many bytes, a positive count a
    // run of the next byte. The loop stops at the first line LineVisible refuses.
    for (int32_t line = 0; line < height && LineVisible(line); ++line) {
        in.U8();  // the line's packet count: lines end by their width instead
        int32_t column = 0;
        while (column < width_ && !in.Failed()) {
            const int8_t count = in.S8();
            if (count < 0) {
                const int32_t n = -count;
                const uint8_t* bytes = in.Take(static_cast<size_t>(n));
                if (bytes == nullptr) break;
                Literal(column, bytes, n, false);
                column += n;
            } else {
                const uint8_t color = in.U8();
                if (in.Failed()) break;
                // With a background, a run of colour 1 is a shadow over it.
                if (color == 1 && background_ != nullptr) {
                    Push({OpKind::kShadow, column, count});
                } else if (color != 0) {  // a repeat of colour 0 leaves the target as it is
                    Fill(column, count, color, color);
                }
                column += count;
            }
        }
        // The line is drawn even when the data ran out inside it; the chunk then ends.
        DrawLine(line);
        if (in.Failed()) {
            DebugPrint(2, "FlicDecoder: BYTE_RUN ends inside line %d\n", line);
            return;
        }
    }
}

void FrameDrawer::Delta(std::span<const uint8_t> data, int32_t height, bool bytePackets) {
    if (direct_) {
        DirectDelta(data, height, bytePackets);
        return;
    }
    ByteCursor in(data);
    // A word gives the line count. Each line has its skip words and packet count, then packets of
    // a column-skip byte and a signed count. A positive count is a literal of count words, or
    // count bytes with bytePackets; a negative count repeats a byte pair -count times.
    const uint32_t lines = in.U16();
    int64_t line = 0;
    for (uint32_t k = 0; k < lines; ++k) {
        bool haveLast = false;
        uint32_t packets = 0;
        if (!ReadLineWords(in, line, lastPixel_, haveLast, packets)) return;
        // A line at or past the animation's height ends the chunk.
        if (line >= height || !LineVisible(static_cast<int32_t>(line))) return;
        int32_t column = 0;
        for (uint32_t p = 0; p < packets; ++p) {
            column += in.U8();
            const int8_t count = in.S8();
            if (in.Failed()) break;
            if (count > 0) {
                const int32_t n = bytePackets ? count : count * 2;
                const uint8_t* bytes = in.Take(static_cast<size_t>(n));
                if (bytes == nullptr) break;
                Literal(column, bytes, n, true);
                column += n;
            } else if (count < 0) {
                const uint8_t first = in.U8();
                const uint8_t second = in.U8();
                if (in.Failed()) break;
                // Example: count -3 with the pair 5, 6 gives six pixels: 5, 6, 5, 6, 5, 6.
                const int32_t n = -count * 2;
                // With a background, a pair of two 0s or two 1s becomes a background or shadow run
                // instead of colours.
                if (first == second && first <= 1 && background_ != nullptr) {
                    Push({first == 0 ? OpKind::kBackground : OpKind::kShadow, column, n});
                } else {
                    Fill(column, n, first, second);
                }
                column += n;
            }
        }
        // lastPixel_ is a member, so this pointer stays valid until DrawLine has drawn the op.
        if (haveLast) Push({OpKind::kColors, width_ - 1, 1, &lastPixel_});
        DrawLine(static_cast<int32_t>(line));
        if (in.Failed()) {
            DebugPrint(2, "FlicDecoder: DELTA_FLC ends inside line %lld\n",
                       static_cast<long long>(line));
            return;
        }
        ++line;
    }
}

void FrameDrawer::Copy(std::span<const uint8_t> data, int32_t height) {
    if (direct_) {
        DirectCopy(data, height);
        return;
    }
    ByteCursor in(data);
    for (int32_t line = 0; line < height && LineVisible(line); ++line) {
        // Each line is width_ raw bytes, drawn as a single colour op.
        const uint8_t* bytes = in.Take(static_cast<size_t>(width_));
        if (bytes == nullptr) {
            DebugPrint(2, "FlicDecoder: FLI_COPY holds %d of %d lines\n", line, height);
            return;
        }
        Push({OpKind::kColors, 0, width_, bytes});
        DrawLine(line);
    }
}

// A literal over a background: leading and trailing bytes 0 and 1 are transparent and shadow
// pixels when the first (last) byte is below the blend threshold; with blending the next byte
// inwards that is below 8 mixes its neighbour's colour with the background.
void FrameDrawer::Literal(int32_t column, const uint8_t* bytes, int32_t n, bool zeroCopies) {
    // Example with blendThreshold_ 8 and bytes 0, 0, 7, 9, 1: the two 0s become background pixels,
    // the trailing 1 a shadow, the 7 a blend of colour 9 at weight 7, and only the 9 is drawn as a
    // colour. With threshold 1, the trailing 1 stays a colour and the 7 is drawn plainly.
    if (n <= 0) return;
    if (background_ == nullptr) {
        Push({OpKind::kColors, column, n, bytes});
        return;
    }
    int32_t lead = 0, trail = n;
    const bool leading = bytes[0] < blendThreshold_;
    const bool trailing = bytes[n - 1] < blendThreshold_;
    if (leading) {
        while (lead < n && bytes[lead] <= 1) {
            Special(column + lead, bytes[lead], zeroCopies);
            ++lead;
        }
    }
    if (trailing) {
        while (trail > lead && bytes[trail - 1] <= 1)
            --trail;
        for (int32_t k = trail; k < n; ++k)
            Special(column + k, bytes[k], zeroCopies);
    }
    if (blendThreshold_ > 1) {
        if (leading && trail - lead >= 2 && bytes[lead] < 8) {
            Push({OpKind::kBlend, column + lead, 1, nullptr, bytes[lead + 1], bytes[lead]});
            ++lead;
        }
        if (trailing && trail - lead >= 2 && bytes[trail - 1] < 8) {
            Push({OpKind::kBlend, column + trail - 1, 1, nullptr, bytes[trail - 2],
                  bytes[trail - 1]});
            --trail;
        }
    }
    if (trail > lead) Push({OpKind::kColors, column + lead, trail - lead, bytes + lead});
}

void FrameDrawer::Special(int32_t column, uint8_t value, bool zeroCopies) {
    // With zeroCopies false, as for BYTE_RUN literals, a 0 leaves the target as it is. DELTA_FLC
    // literals pass true, so their 0s copy the background.
    if (value == 0 && !zeroCopies) return;
    const OpKind kind = value == 0 ? OpKind::kBackground : OpKind::kShadow;
    if (!ops_.empty()) {
        LineOp& last = ops_.back();
        // A pixel that continues the previous op of the same kind lengthens that op instead of
        // adding a new one, but only inside width_.
        if (last.kind == kind && last.column + last.count == column) {
            if (column < width_) ++last.count;
            return;
        }
    }
    Push({kind, column, 1});
}

void FrameDrawer::Fill(int32_t column, int32_t count, uint8_t first, uint8_t second) {
    if (column >= width_ || count <= 0) return;
    const int32_t n = std::min(count, width_ - column);
    // The pixels go into the scratch line at their own columns, so each fill keeps its bytes until
    // DrawLine. Odd k get second, so the pair alternates from the run's first pixel.
    uint8_t* p = scratch_ + column;
    if (first == second) {
        std::memset(p, first, static_cast<size_t>(n));
    } else {
        for (int32_t k = 0; k < n; ++k)
            p[k] = (k & 1) ? second : first;
    }
    Push({OpKind::kColors, column, n, p});
}

void FrameDrawer::Push(const LineOp& op) {
    // Ops that start outside the animation's width are dropped, and the rest are cut to it.
    // Example: width 320, column 300, count 40 keeps 20.
    if (op.column < 0 || op.column >= width_ || op.count <= 0) return;
    LineOp cut = op;
    cut.count = std::min(op.count, width_ - op.column);
    ops_.push_back(cut);
}

void FrameDrawer::DrawLine(int32_t line) {
    if (bottom_ > top_ && right_ > left_) {
        // A source line covers target rows y_ + Map(line) up to y_ + Map(line + 1), cut to the
        // clip rows. Every op of the line is replayed on each of those rows.
        const int64_t first = std::max<int64_t>(y_ + Map(line), top_);
        const int64_t end = std::min<int64_t>(y_ + Map(int64_t{line} + 1), bottom_);
        for (int64_t row = first; row < end; ++row) {
            for (const LineOp& op : ops_)
                DrawOp(op, static_cast<int32_t>(row));
        }
    }
    // The ops are cleared even when nothing was drawn, so the next line starts empty.
    ops_.clear();
}

void FrameDrawer::DrawOp(const LineOp& op, int32_t row) {
    const int64_t left = std::max<int64_t>(x_ + Map(op.column), left_);
    const int64_t right = std::min<int64_t>(x_ + Map(int64_t{op.column} + op.count), right_);
    if (left >= right) return;
    if (op.kind == OpKind::kColors) {
        // Pixel d of the target shows source column (d x step) >> 16, which lies in the run.
        const int64_t position = (left - x_) * step_;
        target_->xAccumulator =
            static_cast<int32_t>(static_cast<uint32_t>(position & 0xFFFF) << 16);
        const uint8_t* source = op.colors + ((position >> 16) - op.column);
        target_->RunSpan(reinterpret_cast<PixelAddr>(source),
                         target_->PixelAddress(static_cast<int32_t>(left), row),
                         static_cast<int32_t>(right - left));
        return;
    }
    DrawPixels(op, static_cast<int32_t>(left), static_cast<int32_t>(right), row);
}

// Background, shadow and blend pixels read the background at the same place in the clip.
void FrameDrawer::DrawPixels(const LineOp& op, int32_t left, int32_t right, int32_t row) {
    // Background pixels come from the background at the target position minus x_ and y_, one for
    // one, with no step applied.
    if (!backgroundUsable_) return;
    const int64_t by = int64_t{row} - y_;
    if (by < 0 || by >= background_->height) return;
    const int64_t bx0 = std::max<int64_t>(int64_t{left} - x_, 0);
    const int64_t bx1 = std::min<int64_t>(int64_t{right} - x_, background_->width);
    uint32_t color = 0;
    if (op.kind == OpKind::kBlend) {
        if (BlendTables() == nullptr || paletteCanvas_->palette == nullptr) return;
        // A blend mixes in the palette canvas's pixel value for op.color; an index past its
        // entries gives 0.
        color = op.color < paletteCanvas_->paletteSize ? paletteCanvas_->palette[op.color] : 0;
    }
    for (int64_t bx = bx0; bx < bx1; ++bx) {
        const auto* from = reinterpret_cast<const uint8_t*>(
            background_->PixelAddress(static_cast<int32_t>(bx), static_cast<int32_t>(by)));
        auto* to =
            reinterpret_cast<uint8_t*>(target_->PixelAddress(static_cast<int32_t>(bx + x_), row));
        uint32_t v = LoadPixel(from, bytes_);
        if (op.kind == OpKind::kShadow) {
            // When the format cannot be halved, the whole op stops here.
            if (!HalvePixel(*target_, v)) return;
        } else if (op.kind == OpKind::kBlend) {
            v = Blend(color, v, op.weight);
        }
        StorePixel(to, bytes_, v);
    }
}

// Each channel is split out by ChannelsOf and rebuilt from two table entries: weight for the
// colour and 8 - weight for the pixel under it. With no channels or no tables, the pixel under is
// returned unchanged.
uint32_t FrameDrawer::Blend(uint32_t color, uint32_t under, int weight) const {
    Channels ch;
    const BlendTable* tables = BlendTables();
    if (!ChannelsOf(*target_, ch) || tables == nullptr) return under;
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        const uint32_t a = (color >> ch.shift[i]) & ch.mask[i];
        const uint32_t b = (under >> ch.shift[i]) & ch.mask[i];
        out |= (uint32_t{tables[weight][a]} + tables[8 - weight][b]) << ch.shift[i];
    }
    return out;
}

// ---- direct drawing -------------------------------------------------------------------------
// The packets are read as above, with the same ends on damaged data; each run is cut to the
// animation's width and the clip as Push and DrawOp cut it and written at once. Runs of one
// line never overlap out of order (columns only grow), so writing them as they come gives the
// pixels drawing them at the line's end gave.

uint8_t* FrameDrawer::DirectRow(int64_t line) const {
    // Direct drawing happens only at step 1.0, so source line n is target row y_ + n. Rows outside
    // the clip give null, which DirectRun and DirectFill skip.
    const int64_t row = y_ + line;
    if (bottom_ <= top_ || right_ <= left_ || row < top_ || row >= bottom_) return nullptr;
    return reinterpret_cast<uint8_t*>(target_->PixelAddress(0, static_cast<int32_t>(row)));
}

void FrameDrawer::DirectRun(uint8_t* row, int32_t column, int32_t count,
                            const uint8_t* colors) const {
    // The run is cut to width_ and then to the clip columns. from moves on by as many source
    // pixels as the clip removed on the left.
    if (row == nullptr || column < 0 || column >= width_ || count <= 0) return;
    const int64_t end = std::min<int64_t>(int64_t{column} + count, width_);
    const int64_t left = std::max<int64_t>(x_ + int64_t{column}, left_);
    const int64_t right = std::min<int64_t>(x_ + end, right_);
    if (left >= right) return;
    const uint8_t* from = colors + (left - x_ - column);
    const auto n = static_cast<int32_t>(right - left);
    // On 8 bits the indices are the pixels; on 15/16 bits each index is looked up in words_.
    if (bytes_ == 1) {
        std::memcpy(row + left, from, static_cast<size_t>(n));
        return;
    }
    uint8_t* to = row + left * 2;
    int32_t i = 0;
    if (n >= 32 && paletteCanvas_->palette != nullptr && paletteCanvas_->paletteSize >= 256) {
        // The wide routine converts a leading part and returns how many pixels it wrote. The loops
        // below finish from there: four words per 8-byte store, then one at a time.
        if (const spans::PaletteWordsFunction wide = spans::WidePaletteWords())
            i = wide(from, to, n, paletteCanvas_->palette, false, 0);
    }
    for (; i + 4 <= n; i += 4) {
        const uint64_t four = words_[from[i]] | uint64_t{words_[from[i + 1]]} << 16 |
                              uint64_t{words_[from[i + 2]]} << 32 |
                              uint64_t{words_[from[i + 3]]} << 48;
        std::memcpy(to + 2 * i, &four, 8);
    }
    for (; i < n; ++i)
        std::memcpy(to + 2 * i, &words_[from[i]], 2);
}

// n literal bytes from 'in' at 'column', both moved past them; false when fewer are left.
bool FrameDrawer::DirectLiteral(uint8_t* row, int32_t& column, int32_t n, const uint8_t*& in,
                                const uint8_t* end) const {
    if (end - in < n) return false;
    DirectRun(row, column, n, in);
    in += n;
    column += n;
    return true;
}

// 'first' at the run's even source pixels, 'second' at its odd ones.
void FrameDrawer::DirectFill(uint8_t* row, int32_t column, int32_t count, uint8_t first,
                             uint8_t second) const {
    if (row == nullptr || column < 0 || column >= width_ || count <= 0) return;
    const int64_t end = std::min<int64_t>(int64_t{column} + count, width_);
    const int64_t left = std::max<int64_t>(x_ + int64_t{column}, left_);
    const int64_t right = std::min<int64_t>(x_ + end, right_);
    if (left >= right) return;
    // If the clip cut an odd number of pixels from the run's start, the pair is swapped so even
    // source pixels still get first. Example: column 4, x_ 0 and clip left 5 start one pixel in,
    // so the first pixel written is second.
    if (((left - x_ - column) & 1) != 0) std::swap(first, second);
    const auto n = static_cast<size_t>(right - left);
    if (bytes_ == 1) {
        if (first == second) {
            std::memset(row + left, first, n);
        } else {
            uint8_t* to = row + left;
            for (size_t k = 0; k < n; ++k)
                to[k] = (k & 1) != 0 ? second : first;
        }
        return;
    }
    uint8_t* to = row + left * 2;
    uint16_t a = words_[first], b = words_[second];
    size_t start = 0;
    if ((reinterpret_cast<uintptr_t>(to) & 2) != 0) {  // one pixel to reach a 4-byte boundary
        std::memcpy(to, &a, 2);
        // After the single pixel, the roles swap so the pattern continues. The pairs then repeat
        // in 8-byte stores, and the tail picks by distance from start.
        std::swap(a, b);
        start = 1;
    }
    const uint32_t pair = a | uint32_t{b} << 16;
    const uint64_t pairs = pair | uint64_t{pair} << 32;
    size_t k = start;
    for (; k + 4 <= n; k += 4)
        std::memcpy(to + 2 * k, &pairs, 8);
    for (; k < n; ++k)
        std::memcpy(to + 2 * k, ((k - start) & 1) != 0 ? &b : &a, 2);
}

// Reads the same packets as ByteRun but writes each run at once.
void FrameDrawer::DirectByteRun(std::span<const uint8_t> data, int32_t height) {
    const uint8_t* in = data.data();
    const uint8_t* const end = in + data.size();
    for (int32_t line = 0; line < height && LineVisible(line); ++line) {
        uint8_t* row = DirectRow(line);
        bool failed = in == end;  // the line's packet count: lines end by their width instead
        if (!failed) ++in;
        int32_t column = 0;
        while (column < width_ && !failed) {
            // Each packet needs its count and at least one more byte. A line that ends short ends
            // the chunk, after its earlier runs are already on the target.
            if (end - in < 2) {  // a count and at least a colour
                failed = true;
                break;
            }
            const auto count = static_cast<int8_t>(*in++);
            if (count < 0) {
                if (!DirectLiteral(row, column, -count, in, end)) {
                    failed = true;
                    break;
                }
            } else {
                const uint8_t color = *in++;
                // Colour-0 runs leave the target. Direct mode has no background, so colour 1 is
                // drawn as a colour.
                if (color != 0) DirectFill(row, column, count, color, color);
                column += count;
            }
        }
        if (failed) {
            DebugPrint(2, "FlicDecoder: BYTE_RUN ends inside line %d\n", line);
            return;
        }
    }
}

void FrameDrawer::DirectDelta(std::span<const uint8_t> data, int32_t height, bool bytePackets) {
    const uint8_t* in = data.data();
    const uint8_t* const end = in + data.size();
    // Fewer than two bytes hold no line count, so nothing is drawn.
    if (end - in < 2) return;
    const uint32_t lines = static_cast<uint16_t>(ReadLe16(in));
    in += 2;
    int64_t line = 0;
    for (uint32_t k = 0; k < lines; ++k) {
        bool haveLast = false;
        uint32_t packets = 0;
        // The line words are read with a cursor over what is left, and in then moves by as many
        // bytes as the cursor took.
        ByteCursor words({in, static_cast<size_t>(end - in)});
        if (!ReadLineWords(words, line, lastPixel_, haveLast, packets)) return;
        in += words.Position();
        if (line >= height || !LineVisible(static_cast<int32_t>(line))) return;
        uint8_t* row = DirectRow(line);
        bool failed = false;
        int32_t column = 0;
        for (uint32_t p = 0; p < packets; ++p) {
            if (end - in < 2) {
                failed = true;
                break;
            }
            column += in[0];
            const auto count = static_cast<int8_t>(in[1]);
            in += 2;
            if (count > 0) {
                if (!DirectLiteral(row, column, bytePackets ? count : count * 2, in, end)) {
                    failed = true;
                    break;
                }
            } else if (count < 0) {
                if (end - in < 2) {
                    failed = true;
                    break;
                }
                const int32_t n = -count * 2;
                // Writes -count pairs, first at even pixels and second at odd ones, as Delta's
                // Fill does.
                DirectFill(row, column, n, in[0], in[1]);
                in += 2;
                column += n;
            }
        }
        // The last pixel is written after the packets, just as Delta pushes it last.
        if (haveLast) DirectRun(row, width_ - 1, 1, &lastPixel_);
        if (failed) {
            DebugPrint(2, "FlicDecoder: DELTA_FLC ends inside line %lld\n",
                       static_cast<long long>(line));
            return;
        }
        ++line;
    }
}

void FrameDrawer::DirectCopy(std::span<const uint8_t> data, int32_t height) {
    const uint8_t* in = data.data();
    const uint8_t* const end = in + data.size();
    for (int32_t line = 0; line < height && LineVisible(line); ++line) {
        // A line with fewer than width_ bytes left ends the copy; the lines before it stay drawn.
        if (end - in < width_) {
            DebugPrint(2, "FlicDecoder: FLI_COPY holds %d of %d lines\n", line, height);
            return;
        }
        DirectRun(DirectRow(line), 0, width_, in);
        in += width_;
    }
}

}  // namespace flic
