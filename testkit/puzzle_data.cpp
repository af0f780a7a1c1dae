/*
 * Builds in memory the pictures, sounds, clips and data files of three library files for
 * whole-program tests of the puzzles, then writes them with WriteLibraryFile. Pictures are
 * IndexedImage values drawn with small fill helpers and turned into GIF bytes by PuzzleGif. Most
 * pictures start from PuzzlePicture: a key colour, one colour per horizontal band, and an optional
 * white frame with grid dots. Piece starts, targets, key shapes and the chess move tree go through
 * ByteWriter, and maze maps are packed by hand. PuzzleLibraryMembers, SpecialLibraryMembers and
 * JigsawLibraryMembers build their lists independently, and WritePuzzleLibraries writes them in
 * that order.
 */
#include "testkit/puzzle_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "puzzles/atm_puzzle.h"
#include "puzzles/brain_maze.h"
#include "testkit/byte_writer.h"
#include "testkit/flic_writer.h"
#include "testkit/gif_writer.h"
#include "testkit/sound_file_writer.h"
#include "testkit/wave_writer.h"

namespace testkit {

namespace {

// Spacing of the white dots on a framed picture: a dot falls where x and y are both multiples of
// 40.
constexpr int kGrid = 40;

// Formats one number into a 32-byte buffer. snprintf cuts a longer name short instead of
// overflowing.
std::string Name(const char* format, int n) {
    char name[32];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// Copies writer output byte for byte into a std::string, the form in which a library member's data
// is stored here.
std::string Bytes(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// One PuzzlePicture: 'cells' bands stacked down its height, used as frames such as a button's up
// and down states.
struct Sheet {
    const char* name;
    int width;
    int height;
    int cells;
    uint32_t colour;
};

void AddSheet(std::vector<LibraryMember>& out, const Sheet& s) {
    out.emplace_back(s.name, PuzzleGif(PuzzlePicture(s.width, s.height, s.cells, s.colour)));
}

// Pictures named by a format for numbers first to first + count - 1, each with its own colour.
void AddSeries(std::vector<LibraryMember>& out, const char* format, int first, int count, int width,
               int height, int cells, uint32_t colour) {
    // Picture n takes PuzzleCellColor(colour, 3n), so neighbouring pictures differ. The bands
    // inside each picture then step again from that colour.
    for (int n = first; n < first + count; ++n)
        out.emplace_back(Name(format, n), PuzzleGif(PuzzlePicture(width, height, cells,
                                                                  PuzzleCellColor(colour, 3 * n))));
}

// A full-screen picture of one band, with the white frame and grid dots.
void AddBackground(std::vector<LibraryMember>& out, const char* name, uint32_t colour) {
    out.emplace_back(name, PuzzleGif(PuzzlePicture(kPuzzleBackgroundWidth, kPuzzleBackgroundHeight,
                                                   1, colour, true)));
}

// The sample brain maze, level 0 (also the ground outside, read as level -1): open ground round
// a walled box of floor, the entrance through the wall at the left and stairs down at the right;
// levels 1 and 2 the same box with stairs up at the left (level 2 without stairs down). The
// player starts outside at (600, 400).
int SampleMazeCode(int level, int x, int y) {
    // Codes: 0 open ground outside x 60..579 and y 30..449, 4 the wall ring, 5 the entrance on
    // level 0 or 7 stairs up on other levels, 6 stairs down, 1 floor. The opening is tested before
    // the wall so it cuts through it. The start (600, 400) has x >= 580, so it gets 0.
    if (x < 60 || y < 30 || x >= 580 || y >= 450) return 0;
    const bool middle = y >= 220 && y < 260;
    // The opening runs over x 60..79, past the 10-pixel wall into the floor. For example, (65,
    // 240) on level 0 gives 5.
    if (middle && x < 80) return level == 0 ? 5 : 7;
    if (x < 70 || y < 40 || x >= 570 || y >= 440) return 4;
    // For example, (560, 230) on level 1 gives 6; on level 2 the same point is floor.
    if (middle && x >= 540 && level < 2) return 6;
    return 1;
}

// The maze's background with level 0 painted on it: walls, the entrance and the stairs.
IndexedImage BrainBackground() {
    IndexedImage image =
        PuzzlePicture(kPuzzleBackgroundWidth, kPuzzleBackgroundHeight, 1, 0x381018, true);
    // Index of the first appended colour: codes 4, 5 and 6 map to first + 0, 1 and 2. Level 0
    // never yields 7, and codes 0 and 1 keep the background.
    const uint8_t first = static_cast<uint8_t>(image.palette.size());
    image.palette.insert(image.palette.end(), {0x907080, 0xE0A030, 0x3070E0});
    for (int y = 0; y < kPuzzleBackgroundHeight; ++y)
        for (int x = 0; x < kPuzzleBackgroundWidth; ++x) {
            const int code = SampleMazeCode(0, x, y);
            if (code >= 4) image.Set(x, y, static_cast<uint8_t>(first + code - 4));
        }
    return image;
}

// The maze's pointer outside the walls, one 49 x 49 frame per sector: an arrow whose tip is the
// frame's hot spot, pointing into the frame (towards the maze) and no longer than it needs to be
// read, so that at the player's start (600, 400) it stays clear of the Exit button below it.
IndexedImage BrainPointerSheet() {
    // Eight 49 x 49 frames stacked downwards in one 49 x 392 image, frame f starting at row 49f.
    constexpr int kSide = 49, kFrames = 8;
    constexpr double kLength = 28, kHead = 12, kHeadHalf = 8, kShaftHalf = 2.5;
    IndexedImage image(kSide, kSide * kFrames, 0);
    image.palette = {kPuzzleKeyColor, 0x101820, 0xF0D860};  // light on the maze's dark ground
    for (int f = 0; f < kFrames; ++f) {
        const double tipX = kBrainPointerHotSpots[f][0], tipY = kBrainPointerHotSpots[f][1];
        // The unit direction from the hot spot towards the frame's centre (24.5, 24.5), along
        // which the arrow runs.
        double dx = kSide / 2.0 - tipX, dy = kSide / 2.0 - tipY;
        const double norm = std::hypot(dx, dy);
        dx /= norm;
        dy /= norm;
        // Along the arrow from its tip (a) and across it (b); inside its head or its shaft.
        const auto inside = [&](double x, double y) {
            const double a = (x - tipX) * dx + (y - tipY) * dy;
            const double b = std::abs(-(x - tipX) * dy + (y - tipY) * dx);
            // The head is a triangle whose half-width grows from 0 at the tip to 8 at a = 12; the
            // shaft beyond keeps a half-width of 2.5 out to a = 28. For example, a = 6 allows b up
            // to 4.
            if (a < 0 || a > kLength) return false;
            return a <= kHead ? b <= kHeadHalf * a / kHead : b <= kShaftHalf;
        };
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                if (!inside(x, y)) continue;
                // A pixel inside the arrow with any of its four neighbours outside gets the dark
                // outline colour; the rest get the light fill. Neighbours past the frame's border
                // count as outside because inside works on coordinates, not on the image.
                const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) ||
                                  !inside(x, y + 1);
                image.Set(x, f * kSide + y, static_cast<uint8_t>(edge ? 1 : 2));
            }
    }
    return image;
}

// Sound n is named with n from 0 but seeded with n + 1, so the first sound of each series uses
// seed 1.
void AddSounds(std::vector<LibraryMember>& out, const char* format, int count) {
    for (int n = 0; n < count; ++n)
        out.emplace_back(Name(format, n), PuzzleSound(n + 1));
}

// ---- the fight game's figures ----

// Palette of the figures: 0 key, 1 black (pixel value 0), 2 the side's colour, 3 skin, 4 the gun,
// 5 the legs.
IndexedImage FighterCanvas(int width, int height, int side) {
    IndexedImage image(width, height, 0);
    image.palette = {kPuzzleKeyColor, 0x000000, side == 0 ? 0x3060C0u : 0xA03020u,
                     0xE0B090,        0x505050, 0x302820};
    return image;
}

void FillBlock(IndexedImage& image, int left, int top, int right, int bottom, uint8_t index) {
    // Inclusive rectangle clipped to the image. When left > right or top > bottom it draws
    // nothing.
    for (int y = std::max(top, 0); y <= std::min(bottom, image.height - 1); ++y)
        for (int x = std::max(left, 0); x <= std::min(right, image.width - 1); ++x)
            image.Set(x, y, index);
}

// One upright frame at 'left': head, body with the black chest band, the gun on the side the
// figure faces, the legs apart by 'stride'.
void UprightFigure(IndexedImage& image, int left, int width, int height, int side, int stride) {
    // With height 100: head rows 0..11, body rows 12..58, legs rows 59..99; c is the frame's
    // middle column.
    const int c = left + width / 2;
    const int body = height * 58 / 100;
    FillBlock(image, c - 6, 0, c + 5, 11, 3);
    FillBlock(image, c - 10, 12, c + 9, body, 2);
    FillBlock(image, c - 10, kFighterChestBand, c + 9, kFighterChestBand + 1, 1);
    // Side 0 holds the gun on its right, from c + 10 to the frame's right edge; side 1 mirrors it
    // to the left edge.
    if (side == 0)
        FillBlock(image, c + 10, 20, left + width - 1, 23, 4);
    else
        FillBlock(image, left, 20, c - 11, 23, 4);
    // Each leg is 6 pixels wide and moves outwards by 'stride'; the block at c - 8 to c - 3 and
    // the one at c + 2 to c + 7 start 5 pixels apart.
    FillBlock(image, c - 8 - stride, body + 1, c - 3 - stride, height - 1, 5);
    FillBlock(image, c + 2 + stride, body + 1, c + 7 + stride, height - 1, 5);
}

}  // namespace

IndexedImage FighterStrip(int side, int state) {
    // Frame size and count come from kFighterStripSizes for this side and state. The frames sit
    // side by side, frame f starting at column f * width.
    const FighterStripSize size = kFighterStripSizes[side][state];
    IndexedImage image = FighterCanvas(size.columns * size.width, size.height, side);
    for (int f = 0; f < size.columns; ++f) {
        const int left = f * size.width;
        if (state <= 1) {
            // In state 0 the stride widens with the frame (0, 4, 8, ...); in state 1 it stays at
            // 6.
            UprightFigure(image, left, size.width, size.height, side, state == 0 ? 4 * f : 6);
        } else if (state == 2) {
            // Leaning back, further in each frame.
            const int back = side == 0 ? -1 : 1;
            for (int y = 0; y < size.height; ++y) {
                // Each row's 16-pixel span moves back by (height - y)(f + 1) / 4. The bottom row
                // stays put and the top moves most. With height 80, row 0 shifts 20 pixels in
                // frame 0 and 40 in frame 1. Rows above 12 are skin, the rest the side's colour.
                const int c = left + size.width / 2 + back * (size.height - y) * (f + 1) / 4;
                FillBlock(image, c - 8, y, c + 7, y, y < 12 ? 3 : 2);
            }
        } else {
            // Lying, the head towards the way the figure fell.
            FillBlock(image, left + 14, 8, left + size.width - 15, size.height - 1, 2);
            // The head block is at the left for side 0 and at the right for side 1.
            const int head = side == 0 ? left + 2 : left + size.width - 13;
            FillBlock(image, head, 10, head + 10, size.height - 3, 3);
        }
    }
    return image;
}

namespace {

// ---- the gear puzzle's pictures ----

// Palette of the gear pictures: 0 key, 1 the gap colour, 2 the gear, 3 its mark, 4 the lever,
// 5 the lever's knob, 6 white.
IndexedImage GearCanvas(int width, int height) {
    IndexedImage image(width, height, 0);
    image.palette = {kPuzzleKeyColor, 0x3C3024, 0xB89060, 0x602010, 0x707880, 0xE0C040, 0xFFFFFF};
    return image;
}

// A gear in a cell: a disc of 'teeth' teeth turned by 'angle' (radians) inside the circle
// through the tooth tips, so that every turn has the same outline; a spoke marks the angle.
void DrawGearCell(IndexedImage& image, int left, int top, int side, int teeth, double angle) {
    // c is the cell's centre, tip the outer radius and root the radius inside which the disc is
    // solid. Pixels beyond tip keep index 0, the key colour.
    const double c = (side - 1) / 2.0;
    const double tip = side / 2.0 - 1;
    const double root = tip * 0.82;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double dx = x - c, dy = y - c;
            const double r = std::sqrt(dx * dx + dy * dy);
            if (r > tip) continue;
            const double a = std::atan2(dy, dx) - angle;
            // phase is the position within one tooth period, turned back by 'angle'. Adding 1000
            // keeps fmod's argument positive, since atan2 minus the angle can be negative. Outside
            // the root, half of each period is tooth.
            const double phase = std::fmod(a * teeth / (2 * std::numbers::pi) + 1000.0, 1.0);
            const bool tooth = r <= root || phase < 0.5;
            uint8_t index = tooth ? 2 : 1;
            // The spoke: from the hub towards the angle.
            const double along = dx * std::sin(angle) - dy * std::cos(angle);
            const double across = dx * std::cos(angle) + dy * std::sin(angle);
            if (along > 0 && along < root && std::fabs(across) < side / 30.0 + 1) index = 3;
            image.Set(left + x, top + y, index);
        }
}

std::string GearSheet(int side, int columns, int rows, int images, int teeth, int positions) {
    // Cell i sits at column i % columns and row i / columns, turned 2 pi i / positions. gear01
    // draws 18 turns 20 degrees apart in a 5 x 4 grid, leaving two cells empty; gear00 draws only
    // the first 4 of 32 turns.
    IndexedImage image = GearCanvas(side * columns, side * rows);
    for (int i = 0; i < images; ++i)
        DrawGearCell(image, (i % columns) * side, (i / columns) * side, side, teeth,
                     2 * std::numbers::pi * i / positions);
    return PuzzleGif(image);
}

// A hub overlay: a small disc with a mark turned to each of the positions.
std::string HubSheet(int width, int height, int columns, int rows, int positions) {
    IndexedImage image = GearCanvas(width * columns, height * rows);
    // A one-tooth disc drawn in a square of the cell's smaller side at the cell's top left; a 74 x
    // 66 cell gets a 66-pixel hub.
    const int side = width < height ? width : height;
    // Stops at the last cell: 8 x 4 holds all 32 positions, and 6 x 6 leaves two of its 36 cells
    // empty for 34 positions.
    for (int i = 0; i < positions && i < columns * rows; ++i)
        DrawGearCell(image, (i % columns) * width, (i / columns) * height, side, 1,
                     2 * std::numbers::pi * i / positions);
    return PuzzleGif(image);
}

// A lever strip of seven cells: the knob at rest in the middle (cell 0), pulled down (1-3) or
// pushed up (4-6).
IndexedImage LeverStrip(int width, int height) {
    IndexedImage image = GearCanvas(width * 7, height);
    for (int cell = 0; cell < 7; ++cell) {
        // Cells 1..3 move the knob down by 10, 20 and 30 percent of the height; cells 4..6 move it
        // up by the same amounts. With height 100, cell 2 puts the knob's centre at row 70 and
        // cell 5 at row 30.
        const int shift = cell == 0   ? 0
                          : cell <= 3 ? cell * height / 10
                                      : -(cell - 3) * height / 10;
        const int knobY = height / 2 + shift;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool rod = std::abs(x - width / 2) <= width / 8;
                // The knob spans the whole cell width and is drawn over the rod. Everything else
                // is the gap colour, so no pixel stays transparent.
                const bool knob = std::abs(y - knobY) <= width / 2 - 2;
                image.Set(cell * width + x, y, knob ? 5 : rod ? 4 : 1);
            }
    }
    return image;
}

// The markers of gear 2: 34 numbered 40 x 40 cells, six to a row.
std::string MarkerSheet() {
    // A 6 x 6 grid of 40-pixel cells, of which only the first 34 get a 24 x 24 square inset by 8.
    // Cell 0 is white; the others use the knob colour.
    IndexedImage image = GearCanvas(6 * 40, 6 * 40);
    for (int k = 0; k < 34; ++k)
        for (int y = 8; y < 32; ++y)
            for (int x = 8; x < 32; ++x)
                image.Set((k % 6) * 40 + x, (k / 6) * 40 + y, k == 0 ? 6 : 5);
    return PuzzleGif(image);
}

// The background of the gear puzzle, with the levers at rest.
std::string GearBackground() {
    IndexedImage image =
        PuzzlePicture(kPuzzleBackgroundWidth, kPuzzleBackgroundHeight, 1, 0x6C5E4B, true);
    // The lever palette goes after the background's, so lever index i becomes base + i. Every
    // strip shares GearCanvas's palette, so the first strip's copy serves all three.
    const int base = static_cast<int>(image.palette.size());
    const IndexedImage lever = LeverStrip(kGearLeverWidths[0], kGearLeverHeight);
    for (uint32_t colour : lever.palette)
        image.palette.push_back(colour);
    for (int l = 0; l < 3; ++l) {
        const IndexedImage strip = LeverStrip(kGearLeverWidths[l], kGearLeverHeight);
        // Only the strip's first cell (x below the lever's width) is copied, which is the knob at
        // rest.
        for (int y = 0; y < kGearLeverHeight; ++y)
            for (int x = 0; x < kGearLeverWidths[l]; ++x)
                image.Set(kGearLeverX[l] + x, kGearLeverTop + y,
                          static_cast<uint8_t>(base + strip.At(x, y)));
    }
    return PuzzleGif(image);
}

void AddGearPictures(std::vector<LibraryMember>& out) {
    out.emplace_back("gear.gif", GearBackground());
    out.emplace_back("gear00.gif", GearSheet(180, 2, 2, 4, 8, 32));
    out.emplace_back("gear01.gif", GearSheet(90, 5, 4, 18, 6, 18));
    out.emplace_back("gear02.gif", GearSheet(168, 2, 2, 4, 8, 34));
    for (int l = 0; l < 3; ++l)
        out.emplace_back(Name("gear%02d.gif", 3 + l),
                         PuzzleGif(LeverStrip(kGearLeverWidths[l], kGearLeverHeight)));
    out.emplace_back("gear06.gif", HubSheet(74, 66, 8, 4, 32));
    out.emplace_back("gear07.gif", HubSheet(46, 46, 6, 6, 34));
    // A disc of radius sqrt(20), about 4.5 pixels, centred between pixels 4 and 5.
    IndexedImage dot = GearCanvas(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            if ((x - 4.5) * (x - 4.5) + (y - 4.5) * (y - 4.5) <= 20) dot.Set(x, y, 6);
    out.emplace_back("gear08.gif", PuzzleGif(dot));
    out.emplace_back("gear09.gif", MarkerSheet());
}

// A clip of 'frames' frames of w x h: a bar growing from the left in its own colour.
std::string BarClip(int w, int h, int frames, uint8_t red) {
    // A 256-colour RGB palette, 3 bytes per entry: entry 0 black, entry 1 (red, 0x80, 0x20).
    // Pixels use only those two.
    std::vector<uint8_t> palette(768, 0);
    palette[3] = red;
    palette[4] = 0x80;
    palette[5] = 0x20;
    std::vector<FlicFrame> film;
    for (int f = 0; f < frames; ++f) {
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w * (f + 1) / frames; ++x)
                pixels[static_cast<size_t>(y) * w + x] = 1;
        FlicFrame frame;
        // Only the first frame carries the palette chunk; later frames carry just their image.
        if (f == 0) frame.chunks.push_back(FullPaletteChunk(palette));
        frame.chunks.push_back(ByteRunImage(pixels, w, h));
        film.push_back(frame);
    }
    return Bytes(WriteFlic(static_cast<uint16_t>(w), static_cast<uint16_t>(h), film));
}

}  // namespace

uint32_t PuzzleCellColor(uint32_t colour, int cell) {
    // Each channel steps by its own amount per cell and wraps within 8 bits; the masks then clear
    // low bits (3 for red and blue, 2 for green). For example, 0x304050 at cell 1 gives 0x587498.
    const uint32_t r = ((colour >> 16) + 0x28u * static_cast<uint32_t>(cell)) & 0xF8u;
    const uint32_t g = ((colour >> 8) + 0x34u * static_cast<uint32_t>(cell)) & 0xFCu;
    const uint32_t b = (colour + 0x48u * static_cast<uint32_t>(cell)) & 0xF8u;
    uint32_t c = (r << 16) | (g << 8) | b;
    // Flips one kept bit of red and one of green, so no cell colour equals the key colour or the
    // frame's white.
    if (c == kPuzzleKeyColor || c == 0xFFFFFFu) c ^= 0x080400u;
    return c;
}

IndexedImage PuzzlePicture(int width, int height, int cells, uint32_t colour, bool frame) {
    // Palette: 0 the key, 1..cells the band colours, then white. cells below 1 is treated as 1.
    cells = cells < 1 ? 1 : cells;
    IndexedImage image(width, height, 1);
    image.palette.push_back(kPuzzleKeyColor);
    for (int c = 0; c < cells; ++c)
        image.palette.push_back(PuzzleCellColor(colour, c));
    const auto white = static_cast<uint8_t>(image.palette.size());
    image.palette.push_back(0xFFFFFFu);
    // Each band is height / cells rows, at least 1; the leftover rows join the last band. Height
    // 10 in 3 cells gives bands of 3, 3 and 4 rows.
    const int cellHeight = height / cells > 0 ? height / cells : 1;
    for (int y = 0; y < height; ++y) {
        const int cell = y / cellHeight < cells ? y / cellHeight : cells - 1;
        for (int x = 0; x < width; ++x) {
            // The frame is the outer border plus single dots on the 40-pixel grid, all white.
            const bool line = frame && (x == 0 || y == 0 || x == width - 1 || y == height - 1 ||
                                        (x % kGrid == 0 && y % kGrid == 0));
            image.Set(x, y, line ? white : static_cast<uint8_t>(1 + cell));
        }
    }
    return image;
}

uint32_t ClockFaceColor(int sheet, int face) {
    // Raising the base colour's red by 8 per sheet keeps the sheets' faces apart; faces within a
    // sheet step through PuzzleCellColor.
    return PuzzleCellColor(0xC0A060 + 0x080000 * static_cast<uint32_t>(sheet), face);
}

IndexedImage ClockFaceSheet(int sheet) {
    constexpr int kColumns = 4, kRows = 3;
    // Twelve faces in 4 columns by 3 rows, each a solid block of palette entry 1 + face; entry 0
    // stays the key.
    IndexedImage image(kColumns * kClockFaceSheetWidth, kRows * kClockFaceSheetHeight, 1);
    image.palette.push_back(kPuzzleKeyColor);
    for (int face = 0; face < kColumns * kRows; ++face)
        image.palette.push_back(ClockFaceColor(sheet, face));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const int face = (y / kClockFaceSheetHeight) * kColumns + x / kClockFaceSheetWidth;
            image.Set(x, y, static_cast<uint8_t>(1 + face));
        }
    return image;
}

std::string PuzzleGif(const IndexedImage& image) {
    return Bytes(WriteGif(image));
}

std::string WritePieceStarts(const std::vector<PiecePlacement>& pieces) {
    // Six bytes per piece: left and top as 16-bit values, then orientation and z. A negative
    // coordinate is written as its two's complement.
    ByteWriter w;
    for (const PiecePlacement& p : pieces) {
        w.U16(static_cast<uint16_t>(p.left));
        w.U16(static_cast<uint16_t>(p.top));
        w.U8(p.orientation);
        w.U8(p.z);
    }
    return Bytes(w.Take());
}

std::vector<PiecePlacement> SpreadPieces(int n) {
    std::vector<PiecePlacement> pieces;
    for (int i = 0; i < n; ++i) {
        PiecePlacement p;
        // Pieces fill rows of kSpreadColumns, one piece side plus 4 pixels apart, from (8, 8). z
        // equals the index and wraps past 255.
        p.left = static_cast<int16_t>(8 + (i % kSpreadColumns) * (kPuzzlePieceSide + 4));
        p.top = static_cast<int16_t>(8 + (i / kSpreadColumns) * (kPuzzlePieceSide + 4));
        p.z = static_cast<uint8_t>(i);
        pieces.push_back(p);
    }
    return pieces;
}

std::string WriteTargets(const std::vector<std::pair<int16_t, int16_t>>& targets) {
    // Four bytes per target: x then y as 16-bit values.
    ByteWriter w;
    for (const auto& [x, y] : targets) {
        w.U16(static_cast<uint16_t>(x));
        w.U16(static_cast<uint16_t>(y));
    }
    return Bytes(w.Take());
}

std::vector<std::pair<int16_t, int16_t>> GridTargets(int n, int columns, int x0, int y0, int step,
                                                     int rowStep) {
    // A rowStep of 0 means rows as far apart as columns. For example, GridTargets(20, 8, 200, 120,
    // s) puts target 9 at (200 + s, 120 + s).
    if (rowStep == 0) rowStep = step;
    std::vector<std::pair<int16_t, int16_t>> targets;
    for (int i = 0; i < n; ++i)
        targets.emplace_back(static_cast<int16_t>(x0 + (i % columns) * step),
                             static_cast<int16_t>(y0 + (i / columns) * rowStep));
    return targets;
}

std::string WriteCircuitBoard() {
    // A 16 x 16 grid of one-byte cells in row order. Rows and columns 3, 6, 9 and 12 carry lines,
    // with crossings getting all four direction bits. Each line's cell at index 15 also gets kEnd.
    constexpr uint8_t kRight = 0x08, kLeft = 0x04, kUp = 0x01, kDown = 0x02, kEnd = 0x10;
    std::string board(256, '\0');
    auto cell = [&](int row, int column) -> char& { return board[16 * row + column]; };
    for (const int line : {3, 6, 9, 12}) {
        for (int k = 0; k < 16; ++k) {
            // The middle columns and rows 6-8 are left open for the pieces.
            if (k >= 6 && k <= 8) continue;
            cell(line, k) = static_cast<char>(cell(line, k) | kRight | kLeft);
            cell(k, line) = static_cast<char>(cell(k, line) | kUp | kDown);
        }
        cell(line, 15) = static_cast<char>(cell(line, 15) | kEnd);
        cell(15, line) = static_cast<char>(cell(15, line) | kEnd);
    }
    return board;
}

std::string WriteKeyShapes(const std::vector<std::vector<std::pair<uint8_t, uint8_t>>>& shapes) {
    // Layout: a 16-bit count, one 16-bit offset per shape counted from the start, then each
    // shape's (x, y) byte pairs closed by 0xFF. Offsets count 2 bytes for each U16 and 1 for each
    // U8, so two shapes of 4 points start at 6 and 15.
    ByteWriter w;
    w.U16(static_cast<uint16_t>(static_cast<int16_t>(shapes.size())));
    size_t offset = 2 + 2 * shapes.size();
    for (const auto& shape : shapes) {
        w.U16(static_cast<uint16_t>(static_cast<int16_t>(offset)));
        offset += 2 * shape.size() + 1;
    }
    for (const auto& shape : shapes) {
        for (const auto& [x, y] : shape) {
            w.U8(x);
            w.U8(y);
        }
        w.U8(0xFF);
    }
    return Bytes(w.Take());
}

std::string WriteChessMoveTree() {
    // The positions at the right are byte positions in the output, counting two for each U16. The
    // 16-bit jumps (9, 10, 23, 19, 20, 30) point at those positions, so any write added or removed
    // shifts every jump after it.
    ByteWriter w;
    w.U8(0);        // 0: not used
    w.U16(0x000B);  // 1: moves 0, 1 and 3
    w.U16(9);       // 3: move 0
    w.U16(10);      // 5: move 1
    w.U16(23);      // 7: move 3
    w.U8(2);        // 9: checkmate
    w.U8(1);        // 10: check,
    w.U8(3);        // 11: reply 3,
    w.U8(0);        // 12: quiet; the next choice follows
    w.U16(0x0114);  // 13: moves 2 and 4, move 4 under label 8
    w.U16(19);      // 15: move 2
    w.U16(20);      // 17: move 4
    w.U8(2);        // 19: checkmate
    w.U8(0);        // 20: quiet,
    w.U8(6);        // 21: reply 6,
    w.U8(2);        // 22: checkmate
    w.U8(0);        // 23: quiet,
    w.U8(5);        // 24: reply 5,
    w.U8(0);        // 25: quiet
    w.U16(0x0080);  // 26: move 7
    w.U16(30);      // 28
    w.U8(2);        // 30: checkmate
    return Bytes(w.Take());
}

namespace {

// The flat board's 28-pixel squares start at (400, 16) and cover x 400..623 and y 16..239.
constexpr int kFlatLeft = 400, kFlatTop = 16, kFlatSide = 28;
constexpr int kFlatPiece = 24;
// The perspective board's rows are 30 pixels tall from y 156, and their squares widen by row
// (DeepSide) around x 195.
constexpr int kDeepCentre = 195, kDeepTop = 156, kDeepRowStep = 30;
constexpr int kDeepPieceWidth = 28, kDeepPieceHeight = 40;

int DeepSide(int row) {
    return 26 + 3 * row;
}

// The squares' rectangles, inclusive: the flat board, then the perspective board.
std::vector<std::array<int, 4>> ChessSquareRects() {
    std::vector<std::array<int, 4>> squares;
    for (int s = 0; s < 64; ++s) {
        const int x = kFlatLeft + kFlatSide * (s % 8), y = kFlatTop + kFlatSide * (s / 8);
        squares.push_back({x, y, x + kFlatSide - 1, y + kFlatSide - 1});
    }
    for (int s = 0; s < 64; ++s) {
        const int row = s / 8, side = DeepSide(row);
        // Each row is centred on kDeepCentre. Row 0 (side 26) spans x 91..298, and row 7 (side 47)
        // spans 7..382.
        const int x = kDeepCentre - 4 * side + side * (s % 8);
        const int y = kDeepTop + kDeepRowStep * row;
        squares.push_back({x, y, x + side - 1, y + kDeepRowStep - 1});
    }
    return squares;
}

// Both boards on a dark table, the light squares where row + column is even.
IndexedImage ChessBoards() {
    IndexedImage image =
        PuzzlePicture(kPuzzleBackgroundWidth, kPuzzleBackgroundHeight, 1, 0x203028, true);
    const auto light = static_cast<uint8_t>(image.palette.size());
    image.palette.push_back(0xD8C8A0);
    image.palette.push_back(0x805838);
    const std::vector<std::array<int, 4>> squares = ChessSquareRects();
    for (size_t n = 0; n < squares.size(); ++n) {
        const int s = static_cast<int>(n % 64);
        // The light colour is added first, so an even row + column picks light and an odd one the
        // dark brown.
        const auto index = static_cast<uint8_t>(light + ((s / 8 + s % 8) % 2));
        const auto& r = squares[n];
        for (int y = r[1]; y <= r[3]; ++y)
            for (int x = r[0]; x <= r[2]; ++x)
                image.Set(x, y, index);
    }
    return image;
}

// A man on the key colour: a base, a body and a head; taller for the more valuable pieces.
IndexedImage ChessMan(int kind, uint32_t colour) {
    IndexedImage image(kDeepPieceWidth, kDeepPieceHeight, 0);
    image.palette = {kPuzzleKeyColor, colour, 0x101010};
    // Kind 0..5 indexes these heights; the figure stands on the picture's bottom row.
    static constexpr int kHeights[6] = {40, 38, 30, 34, 32, 26};  // K Q R B N P
    const int top = kDeepPieceHeight - kHeights[kind];
    for (int y = top; y < kDeepPieceHeight; ++y)
        for (int x = 0; x < kDeepPieceWidth; ++x) {
            // The bottom 6 rows are the base (26 wide), the top 10 rows of the figure the head (12
            // wide), and the rest the body (16 wide). d runs over [-half, half).
            const int half = y >= kDeepPieceHeight - 6 ? 13 : y < top + 10 ? 6 : 8;
            const int d = x - kDeepPieceWidth / 2;
            if (d < -half || d >= half) continue;
            const bool edge = d == -half || d == half - 1 || y == top || y == kDeepPieceHeight - 1;
            image.Set(x, y, uint8_t{edge ? uint8_t{2} : uint8_t{1}});
        }
    return image;
}

void AddChessProblem(std::vector<LibraryMember>& out) {
    out.emplace_back("chess2.gif", PuzzleGif(ChessBoards()));
    for (int n = 0; n < 24; ++n) {
        // Pieces 0..5 and 12..17 take the first colour, the others the second. Pieces 0..11 are
        // flat discs; 12..23 are men of kind n % 6.
        const uint32_t colour = (n % 12) < 6 ? 0x9C4830 : 0xE8DCB8;
        if (n < 12) {
            IndexedImage flat = PuzzlePicture(kFlatPiece, kFlatPiece, 1, colour);
            // PuzzleCellColor clears low bits (0x9C becomes 0x98 in red), so the exact colour is
            // written back.
            flat.palette[1] = colour;
            out.emplace_back(Name("chess2%02d.gif", n), PuzzleGif(flat));
        } else {
            out.emplace_back(Name("chess2%02d.gif", n), PuzzleGif(ChessMan(n % 6, colour)));
        }
    }
    const std::vector<std::pair<int16_t, int16_t>> anchors = ChessSquareAnchors();
    std::vector<PiecePlacement> starts;
    // Each board gets its 23 pieces on kChessStartSquares. Anchors 64..127 belong to the
    // perspective board.
    for (int board = 0; board < 2; ++board)
        for (int i = 0; i < 23; ++i) {
            const auto& [x, y] = anchors[static_cast<size_t>(64 * board + kChessStartSquares[i])];
            const int w = board == 0 ? kFlatPiece : kDeepPieceWidth;
            const int h = board == 0 ? kFlatPiece : kDeepPieceHeight;
            PiecePlacement p;
            // Centred on the anchor, with the bottom row on it: top = y - h + 1. z runs 0..45 over
            // both boards.
            p.left = static_cast<int16_t>(x - w / 2);
            p.top = static_cast<int16_t>(y - h + 1);
            p.z = static_cast<uint8_t>(23 * board + i);
            starts.push_back(p);
        }
    out.emplace_back("chess2.set", WritePieceStarts(starts));
    // The targets are all 128 anchors, the flat board's first.
    out.emplace_back("chess2.end", WriteTargets(anchors));
}

}  // namespace

std::vector<std::pair<int16_t, int16_t>> ChessSquareAnchors() {
    std::vector<std::pair<int16_t, int16_t>> anchors;
    const std::vector<std::array<int, 4>> squares = ChessSquareRects();
    for (size_t n = 0; n < squares.size(); ++n) {
        const auto& r = squares[n];
        // A flat anchor sits 25 pixels below the square's top; a perspective one sits 4/5 of the
        // way down, 23 of its 29 rows. x rounds up, so 400..427 gives 414.
        const int down = n < 64 ? kFlatSide - 3 : (r[3] - r[1]) * 4 / 5;
        anchors.emplace_back(static_cast<int16_t>((r[0] + r[2] + 1) / 2),
                             static_cast<int16_t>(r[1] + down));
    }
    return anchors;
}

std::string WriteMazeMap(const std::function<int(int x, int y)>& code) {
    // 640 x 480 pixels at 3 bits each: 8 pixels pack into 3 bytes, low byte first, pixel 0 in the
    // lowest bits. Codes are masked to 0..7, and the map is 115200 bytes.
    std::string map(640 * 480 / 8 * 3, '\0');
    for (int g = 0; g < 640 * 480 / 8; ++g) {
        uint32_t value = 0;
        for (int k = 0; k < 8; ++k) {
            const int pixel = 8 * g + k;
            value |= static_cast<uint32_t>(code(pixel % 640, pixel / 640) & 7) << (3 * k);
        }
        map[3 * g] = static_cast<char>(value);
        map[3 * g + 1] = static_cast<char>(value >> 8);
        map[3 * g + 2] = static_cast<char>(value >> 16);
    }
    return map;
}

std::string PuzzleSound(int seed) {
    // Each 16-bit sample is stored low byte first for the wave writer.
    const std::vector<int16_t> tone = TestTone(2205, seed);
    std::vector<uint8_t> data(tone.size() * 2);
    for (size_t i = 0; i < tone.size(); ++i) {
        data[2 * i] = static_cast<uint8_t>(tone[i]);
        data[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(tone[i]) >> 8);
    }
    return Bytes(WriteWaveFile(data));
}

std::vector<WallBrick> BrickWallBricks() {
    // The wall stands built but for three single bricks that lie beside it, at its left: 11 in
    // the bottom row, 5 and 6 under the ends of the long bricks 7 and 8 beside the doorway.
    struct Place {
        int columns, column, row;
    };
    // Each place is a width in 60-pixel cells, a column and a row; row -1 is the top brick above
    // the wall.
    const Place places[] = {{2, 0, 4}, {2, 3, 4}, {2, 5, 4}, {2, 0, 3}, {2, 5, 3},
                            {1, 1, 2}, {1, 5, 2}, {2, 0, 1}, {3, 5, 1}, {3, 0, 0},
                            {3, 3, 0}, {1, 2, 4}, {3, 0, -1}};
    std::vector<WallBrick> out;
    for (int n = 0; n < 13; ++n) {
        WallBrick b;
        b.columns = places[n].columns;
        b.column = places[n].column;
        b.row = places[n].row;
        // Bricks start on their own cells, 60 pixels per cell from (110, 110), which matches the
        // targets of cbrick.end.
        b.start.left = static_cast<int16_t>(110 + 60 * b.column);
        b.start.top = static_cast<int16_t>(110 + 60 * b.row);
        b.start.z = static_cast<uint8_t>(n);
        out.push_back(b);
    }
    // The initialiser order is left, top, orientation, z. The three loose bricks move to x 20 and
    // keep their z.
    out[5].start = {20, 130, 0, 5};
    out[6].start = {20, 200, 0, 6};
    out[11].start = {20, 270, 0, 11};  // above the tip banner at the foot
    out[12].start = {166, 48, 0, 12};  // the fixed top brick above the wall
    return out;
}

std::vector<LibraryMember> PuzzleLibraryMembers() {
    std::vector<LibraryMember> out;
    const std::pair<const char*, uint32_t> backgrounds[] = {
        {"keya.gif", 0x304050},    {"tele.gif", 0x403828},     {"keyg.gif", 0x283830},
        {"braille.gif", 0x504030}, {"braille2.gif", 0x483828}, {"keyaz.gif", 0x383048},
        {"comp.gif", 0x203820},    {"kp4.gif", 0x402040},      {"kp5.gif", 0x402838},
        {"kp6.gif", 0x482840},     {"credo.gif", 0x505038},    {"bible.gif", 0x584830},
        {"bible2.gif", 0x504028},  {"pass.gif", 0x384858},     {"keyw.gif", 0x486078},
        {"vid.gif", 0x202838}};
    // Each of these becomes a full-screen framed picture of one colour.
    for (const auto& [name, colour] : backgrounds)
        AddBackground(out, name, colour);
    // Buttons of the keypads: two frames (up, down) each.
    AddSeries(out, "keya%02d.gif", 0, 12, 24, 46, 2, 0x8090A0);
    AddSeries(out, "keyw%02d.gif", 0, 12, 24, 46, 2, 0x90A0B0);
    AddSheet(out, {"keya12.gif", 66, 54, 2, 0x606878});  // Exit
    AddSheet(out, {"keyw12.gif", 66, 54, 2, 0x687888});
    AddSeries(out, "keyaz%02d.gif", 0, 28, 24, 46, 2, 0xA09080);
    AddSheet(out, {"keyaz28.gif", 67, 54, 2, 0xA8A070});  // Exit, as wide as its label
    AddSeries(out, "keyg%02d.gif", 0, 18, 28, 54, 2, 0x70A070);
    AddSheet(out, {"keyg18.gif", 11, 22, 2, 0x20C020});  // the blinking light
    AddSheet(out, {"keyg19.gif", 66, 54, 2, 0x606060});  // Exit
    // Six pictures 60 x 180, each in three 60-row bands.
    AddSeries(out, "kp6%02d.gif", 0, 6, 60, 180, 3, 0xC04040);
    AddSeries(out, "tele%02d.gif", 0, 14, 30, 56, 2, 0x909090);
    AddSheet(out, {"telebtn.gif", 66, 54, 2, 0x302830});  // dark under its grey label
    AddSeries(out, "brail%02d.gif", 0, 6, 40, 80, 2, 0xB0A090);
    AddSeries(out, "bible%02d.gif", 0, 5, 100, 60, 2, 0xC0B090);
    AddSheet(out, {"credo00.gif", 67, 27, 1, 0xA0A060});   // Exit
    AddSheet(out, {"comp00.gif", 61, 29, 1, 0x104010});    // Exit
    AddSheet(out, {"comp01.gif", 440, 300, 1, 0x105010});  // the cash machine's screen
    AddSheet(out, {"bible06.gif", 67, 27, 1, 0xB0A080});   // Exit of each verse dialog
    AddSheet(out, {"bible206.gif", 67, 43, 1, 0xA09070});
    AddSeries(out, "pass%02d.gif", 0, kPassPictureCount, kPassPictureWidth, kPassPictureHeight, 1,
              0xE0C080);
    // kp0.wv..kp5.wv use seeds 1..6, and tele00.wv..tele12.wv use seeds 1..13.
    AddSounds(out, "kp%d.wv", 6);
    AddSounds(out, "tele%02d.wv", 13);
    return out;
}

std::vector<LibraryMember> SpecialLibraryMembers() {
    std::vector<LibraryMember> out;
    const std::pair<const char*, uint32_t> backgrounds[] = {{"brief.gif", 0x503820},
                                                            {"safe.gif", 0x404040},
                                                            {"plate.gif", 0x604020},
                                                            {"mean.gif", 0x201010},
                                                            {"meanttl.gif", 0x102030}};
    for (const auto& [name, colour] : backgrounds)
        AddBackground(out, name, colour);
    out.emplace_back("brain.gif", PuzzleGif(BrainBackground()));
    // Ten digit wheels 39 wide, each four 35-row bands.
    AddSeries(out, "brief%02d.gif", 0, 10, 39, 4 * 35, 4, 0xD0D0C0);  // wheel digits
    AddSheet(out, {"brief10.gif", 66, 54, 2, 0x806040});              // Exit
    AddSheet(out, {"brief11.gif", 60, 40, 2, 0x907050});              // Reset
    AddSheet(out, {"brief12.gif", 16, 32, 2, 0x400000});              // lamp off, on
    out.emplace_back("briefloc.flc", BarClip(kBriefcaseLockClipWidth, 30, 6, 0xC0));  // the lock
    out.emplace_back("briefedg.flc", BarClip(200, 12, 6, 0x80));                      // the lid
    AddGearPictures(out);
    AddSheet(out, {"gearbtn.gif", 40, 80, 2, 0x806850});
    out.emplace_back("brain00.gif", PuzzleGif(BrainPointerSheet()));  // one per sector
    AddSheet(out, {"brain01.gif", 14, 7 * 14, 7, 0xC0C040});          // the marker
    AddSheet(out, {"brain02.gif", 28, 7 * 28, 7, 0xE04040});          // the core
    AddSheet(out, {"brain03.gif", 14, 10 * 14, 10, 0x40E040});        // the enemy
    AddSheet(out, {"brainbtn.gif", 66, 54, 2, 0xA32E0D});
    // Ten pictures 16 wide with 40 bands of 16 rows each.
    AddSeries(out, "safe%02d.gif", 0, 10, 16, 40 * 16, 40, 0x808080);
    for (int n = 0; n < 3; ++n) {  // clock-face sheets
        char name[16];
        std::snprintf(name, sizeof name, "plate%02d.gif", n);
        out.emplace_back(name, PuzzleGif(ClockFaceSheet(n)));
    }
    AddSheet(out, {"plate03.gif", 142, 38, 2, 0xC45C04});  // Set Time
    AddSheet(out, {"plate04.gif", 66, 54, 2, 0xA04804});   // Exit
    // mean00..mean03 are side 0 in states 0..3; mean04..mean07 are side 1.
    for (int n = 0; n < 8; ++n)
        out.emplace_back(Name("mean%02d.gif", n), PuzzleGif(FighterStrip(n / 4, n % 4)));
    AddSounds(out, "brief%02d.wv", 1);
    AddSounds(out, "gear%02d.wv", 1);
    AddSounds(out, "mean%02d.wv", 2);
    out.emplace_back("click.wv", PuzzleSound(9));
    // brainlv1..brainlv3.dat hold levels 0..2 of the sample maze.
    for (int level = 1; level <= 3; ++level)
        out.emplace_back(Name("brainlv%d.dat", level), WriteMazeMap([level](int x, int y) {
                             return SampleMazeCode(level - 1, x, y);
                         }));
    return out;
}

std::vector<LibraryMember> JigsawLibraryMembers() {
    struct Row {
        const char* stem;
        const char* pictures;
        int pictureCount;
        int pieces;
        int targets;
        uint32_t colour;
    };
    const Row rows[] = {
        {"jig", "jig%02d.gif", 20, 20, 20, 0x405060},
        {"dominos", "domino%02d.gif", 9, 9, 9, 0xB1632E},
        {"circuit", "circui%02d.gif", 6, 6, 6, kCircuitSurround},
        {"card", "card%02d.gif", 14, 7, 14, 0x506070},  // two target sets
        {"templ", "templ%02d.gif", 1, 1, 1, 0xB1632E},
        {"card2", "card2%02d.gif", 20, 10, 20, 0xB8B098},
        {"brick", "brick%02d.gif", 8, 8, 64, 0xD4944C},
        {"atm", "atm%02d.gif", 8, 8, 8, 0x4A4A4A},
        {"magkey", "magkey%02d.gif", 1, 1, 1, 0x905820},
        {"chess", "chess%02d.gif", 6, 6, 64, 0xBEBEBE},  // the board's squares
    };
    std::vector<LibraryMember> out;
    // For each row: its background, its piece pictures tinted from cell 5 of the row's colour,
    // spread starts, and targets on an 8-wide grid from (200, 120) one piece side apart. Some of
    // these are replaced further down.
    for (const Row& row : rows) {
        const std::string stem = row.stem;
        AddBackground(out, (stem + ".gif").c_str(), row.colour);
        AddSeries(out, row.pictures, 0, row.pictureCount, kPuzzlePieceSide, kPuzzlePieceSide, 1,
                  PuzzleCellColor(row.colour, 5));
        out.emplace_back(stem + ".set", WritePieceStarts(SpreadPieces(row.pieces)));
        out.emplace_back(stem + ".end",
                         WriteTargets(GridTargets(row.targets, 8, 200, 120, kPuzzlePieceSide)));
    }
    AddChessProblem(out);
    // The brick wall: bricks of whole cells, targets on every cell of the grid.
    AddBackground(out, "cbrick.gif", 0x283828);
    std::vector<PiecePlacement> brickStarts;
    const std::vector<WallBrick> bricks = BrickWallBricks();
    // Each brick picture is 60 pixels per cell, tinted by its index.
    for (size_t n = 0; n < bricks.size(); ++n) {
        out.emplace_back(Name("cbrick%02d.gif", static_cast<int>(n)),
                         PuzzleGif(PuzzlePicture(60 * bricks[n].columns, 60 * bricks[n].rows, 1,
                                                 PuzzleCellColor(0xA04830, static_cast<int>(n)))));
        brickStarts.push_back(bricks[n].start);
    }
    out.emplace_back("cbrick.set", WritePieceStarts(brickStarts));
    // 40 targets on an 8 x 5 grid of 60-pixel cells from (110, 110).
    out.emplace_back("cbrick.end", WriteTargets(GridTargets(40, 8, 110, 110, 60)));
    // The cell door: handles on three upright tracks.
    AddBackground(out, "clever.gif", 0x283828);
    AddSeries(out, "clever%02d.gif", 0, 3, kPuzzlePieceSide, kPuzzlePieceSide, 1, 0xC0C0C0);
    {
        IndexedImage mask(320, 400, 0);
        mask.palette = {0x000000, 0xFC0000};
        // One track column per handle from the track's top to its bottom, in palette entry 1.
        for (int y = kCellDoorTrackTop - 43; y <= kCellDoorTrackBottom - 43; ++y)
            for (int x : kCellDoorTrackX)
                mask.Set(x - 257, y, uint8_t{1});
        out.emplace_back("clever03.gif", PuzzleGif(mask));
        std::vector<PiecePlacement> starts;
        std::vector<std::pair<int16_t, int16_t>> rests;
        // Each handle starts at the first rest top, 8 pixels left of its track. Its targets are
        // the centres of a piece placed at each rest top, listed handle by handle.
        for (int h = 0; h < 3; ++h) {
            const int left = kCellDoorTrackX[h] - 8;
            starts.push_back({static_cast<int16_t>(left), static_cast<int16_t>(kCellDoorRestTop[0]),
                              0, static_cast<uint8_t>(h)});
            for (int top : kCellDoorRestTop)
                rests.emplace_back(static_cast<int16_t>(left + kPuzzlePieceSide / 2),
                                   static_cast<int16_t>(top + kPuzzlePieceSide / 2));
        }
        out.emplace_back("clever.set", WritePieceStarts(starts));
        out.emplace_back("clever.end", WriteTargets(rests));
    }
    // The plain jigsaw's board lies below its pieces' three rows; the domino slots lie three by
    // three; the brick and chess boards' eight rows fit the picture's height, left of the score
    // panel.
    for (LibraryMember& m : out) {
        // This runs after the generic loop and overwrites data it wrote; the names must match
        // exactly.
        if (m.name == "jig.end")
            m.data = WriteTargets(GridTargets(20, 8, 200, kJigsawBoardTop, kPuzzlePieceSide));
        if (m.name == "dominos.end")
            m.data = WriteTargets(GridTargets(9, 3, kDominoSlotLeft, kDominoSlotTop,
                                              kDominoSlotColumnStep, kDominoSlotRowStep));
        if (m.name == "brick.end") m.data = WriteTargets(GridTargets(64, 8, 80, 90, 48));
        if (m.name == "chess.end") m.data = WriteTargets(GridTargets(64, 8, 104, 110, 48));
        // The circuit board's pieces lie below its clock at the top left.
        if (m.name == "circuit.set") {
            std::vector<PiecePlacement> starts = SpreadPieces(6);
            for (PiecePlacement& p : starts)
                p.top = static_cast<int16_t>(p.top + 32);
            m.data = WritePieceStarts(starts);
        }
    }
    // The cash machine: upright cards at their home places, one target (the slot) under a dark
    // opening.
    {
        // Drops the generic atm members and atm00..atm07, since "atm0x.gif" sorts before
        // "atm08.gif" only for x below 8. The light sheets atm08..atm15 are added later, so they
        // survive.
        std::erase_if(out, [](const LibraryMember& m) {
            return m.name == "atm.gif" || m.name == "atm.set" || m.name == "atm.end" ||
                   (m.name.rfind("atm0", 0) == 0 && m.name < "atm08.gif");
        });
        IndexedImage face =
            PuzzlePicture(kPuzzleBackgroundWidth, kPuzzleBackgroundHeight, 1, 0x4A4A4A, true);
        const auto fill = [&face](int x0, int y0, int x1, int y1, uint32_t colour) {
            face.palette.push_back(colour);
            const auto index = static_cast<uint8_t>(face.palette.size() - 1);
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    face.Set(x, y, index);
        };
        // This black is a new entry, apart from index 0, the key colour.
        fill(kAtmSlotX - 4, kAtmSlotY - 5, kAtmSlotX + kAtmCardHeight + 3, kAtmSlotY - 2, 0);
        fill(40, 150, 400, 234, 0x8CA8A8);
        fill(0, 0, -1, -1, PuzzleCellColor(kAtmLightColor, 0));
        // Index of the colour added by the previous call, painted on each slot light's square.
        const auto dark = static_cast<uint8_t>(face.palette.size() - 1);
        for (const AtmCorner& at : kAtmSlotLightPositions)
            for (int y = at.y; y < at.y + kAtmLightSide; ++y)
                for (int x = at.x; x < at.x + kAtmLightSide; ++x)
                    face.Set(x, y, dark);
        out.emplace_back("atm.gif", PuzzleGif(face));
        AddSeries(out, "atm%02d.gif", 0, 8, kAtmCardWidth, kAtmCardHeight, 1, 0x3060A0);
        std::vector<PiecePlacement> starts;
        for (int i = 0; i < kAtmCards; ++i)
            starts.push_back({static_cast<int16_t>(kAtmCardHomePositions[i].x),
                              static_cast<int16_t>(kAtmCardHomePositions[i].y), 0,
                              static_cast<uint8_t>(i)});
        out.emplace_back("atm.set", WritePieceStarts(starts));
        out.emplace_back("atm.end", WriteTargets({{kAtmSlotX, kAtmSlotY}}));
    }
    // The extra pictures the screens load beside their rows.
    AddSheet(out, {"card299.gif", 300, 190, 1, 0xE0E0D0});  // the whole card
    AddSheet(out, {"domino09.gif", kDominoMarkWidth, 2 * kDominoMarkHeight, 2,
                   kDominoMarkColour});                        // slot mark, flash frame
    AddSheet(out, {"brick08.gif", 66, 54, 2, 0x805830});       // Exit
    AddSheet(out, {"cbrickb.gif", 480, 300, 1, 0x605040});     // the wall's frame
    AddSheet(out, {"templ01.gif", 160, 240, 1, 0xE8E0C8});     // the name list
    AddSheet(out, {"chess230.gif", 42, 3 * 19, 3, 0x606060});  // move buttons, three states
    AddSheet(out, {"chess231.gif", 43, 3 * 19, 3, 0x707070});
    // atm08..atm15: one light per slot, three bands each.
    for (int n = 8; n < 16; ++n)  // slot lights, three states
        AddSheet(out, {Name("atm%02d.gif", n).c_str(), kAtmLightSide, 3 * kAtmLightSide, 3,
                       kAtmLightColor});
    out.emplace_back("circuit.dat", WriteCircuitBoard());
    std::vector<std::vector<std::pair<uint8_t, uint8_t>>> shapes;
    for (int s = 0; s < 24; ++s) {
        // Corner a runs 10..14 and corner b runs 44..50, so the squares differ; s = 6 gives (11,
        // 11) to (44, 44). The four points go round the square in order.
        const auto a = static_cast<uint8_t>(10 + s % 5);
        const auto b = static_cast<uint8_t>(50 - s % 7);
        shapes.push_back({{a, a}, {b, a}, {b, b}, {a, b}});
    }
    out.emplace_back("magkey.pat", WriteKeyShapes(shapes));
    out.emplace_back("chess2.mov", WriteChessMoveTree());
    out.emplace_back("celdoor.wv", PuzzleSound(11));
    return out;
}

bool WritePuzzleLibraries(const std::filesystem::path& folder) {
    // The && stops at the first failure, so a failed puzzle.ls leaves special.ls and jigsaw.ls
    // unwritten.
    return WriteLibraryFile((folder / "puzzle.ls").string(), PuzzleLibraryMembers()) &&
           WriteLibraryFile((folder / "special.ls").string(), SpecialLibraryMembers()) &&
           WriteLibraryFile((folder / "jigsaw.ls").string(), JigsawLibraryMembers());
}

}  // namespace testkit
