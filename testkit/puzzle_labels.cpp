#include "testkit/puzzle_labels.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "puzzles/atm_puzzle.h"
#include "puzzles/braille_puzzle.h"
#include "puzzles/circuit_board.h"
#include "puzzles/credo_grid.h"
#include "puzzles/jigsaw_dlg.h"
#include "puzzles/name_tag_puzzle.h"
#include "puzzles/puzzle_dlg.h"
#include "testkit/label_painter.h"
#include "testkit/outline_font.h"
#include "testkit/puzzle_data.h"
#include "testkit/rgb_image.h"
#include "testkit/shipped_string.h"
#include "windows/string_ids.h"

namespace testkit {

namespace {

struct Fonts {
    AaFontGlyphs large;   // the letter keys, the wheels' digits
    AaFontGlyphs medium;  // small keys' digits
    AaFontGlyphs small;   // words on buttons
    AaFontGlyphs chart;   // the name grille's chart, the letter grid's clue
    AaFontGlyphs narrow;  // the cards' names
    AaFontGlyphs grid;    // as the sample's "bed16.mfa", in which the letter grid writes
    AaFontGlyphs title;   // the fight game's name
};

constexpr OutlineFontOptions kChartFont{.pixelSize = 13};

std::optional<Fonts> MakeFonts() {
    auto large = MakeOutlineFont(OutlineFace::kSansBold, {.pixelSize = 22});
    auto medium = MakeOutlineFont(OutlineFace::kSansBold, {.pixelSize = 14});
    auto small = MakeOutlineFont(OutlineFace::kSansBold, {.pixelSize = 11});
    auto chart = MakeOutlineFont(OutlineFace::kSansBold, kChartFont);
    auto narrow = MakeOutlineFont(OutlineFace::kSansCondensedBold, {.pixelSize = 9});
    auto grid = MakeOutlineFont(OutlineFace::kSansBold, {.pixelSize = 15});
    auto title = MakeOutlineFont(OutlineFace::kSansBold, {.pixelSize = 44});
    if (!large || !medium || !small || !chart || !narrow || !grid || !title) return std::nullopt;
    return Fonts{std::move(*large),  std::move(*medium), std::move(*small), std::move(*chart),
                 std::move(*narrow), std::move(*grid),   std::move(*title)};
}

uint32_t Rgb(const uint8_t (&c)[3]) {
    return uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2];
}

// The colour a screen writes its Exit label in: the row of the dialog puzzles, or of the piece
// puzzles, whose background is 'background'.
uint32_t ExitInk(const char* background) {
    for (const PuzzleInfo& row : kPuzzleInfo)
        if (std::string(row.background) == background) return Rgb(row.exitColor);
    return 0;
}
uint32_t CaptionInk(const char* background) {
    for (const JigsawInfo& row : kJigsawInfo)
        if (std::string(row.background) == background) return Rgb(row.captionColor);
    return 0;
}

// A key of 'frames' frames stacked as a button plays them: pressed first, at rest last. At rest
// a raised face with its label; the frames before it darker and sunken with the label a pixel
// down and right.
std::string KeyStrip(int width, int frameHeight, int frames, uint32_t face,
                     const std::string& label, const AaFontGlyphs& font) {
    IndexedImage image(width, frameHeight * frames, 0);
    image.palette = {kPuzzleKeyColor};
    Painter paint(image);
    for (int f = 0; f < frames; ++f) {
        const bool pressed = f < frames - 1;
        const int top = f * frameHeight, bottom = top + frameHeight - 1;
        const uint32_t body = pressed ? Shade(face, 80) : face;
        paint.Fill(0, top, width - 1, bottom, body);
        const uint32_t light = Shade(face, 140), dark = Shade(face, 45);
        for (int k = 0; k < 2; ++k) {
            paint.Fill(k, top + k, width - 1 - k, top + k, pressed ? dark : light);
            paint.Fill(k, top + k, k, bottom - k, pressed ? dark : light);
            paint.Fill(k, bottom - k, width - 1 - k, bottom - k, pressed ? light : dark);
            paint.Fill(width - 1 - k, top + k, width - 1 - k, bottom - k, pressed ? light : dark);
        }
        const uint32_t ink = Light(body) ? 0x101010u : 0xF8F8F0u;
        const int shift = pressed ? 1 : 0;
        if (!label.empty())
            paint.Text(font, label, width / 2 + shift, top + frameHeight / 2 + shift, ink);
    }
    return PuzzleGif(image);
}

std::string Name(const char* format, int n) {
    char name[32];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// Where the screens without an Exit picture write their label: the Exit control of their
// dialogs (the piece puzzles', the braille screens', the colour keypad's and the pass picture's).
constexpr int kExitLeft = 574, kExitTop = 453, kExitRight = 639, kExitBottom = 479;

// A raised plate under the Exit label that a screen writes onto its background, in a shade of the
// background that the label's colour reads on. A label of middle brightness reads on nothing but
// black, which has no lighter shade for the plate's edge: that plate is set in a raised rim of the
// background's hue, so that it shows as a plate and not as a hole in the picture.
void ExitPlate(Painter& paint, uint32_t ink, uint32_t background) {
    const uint32_t face = GroundFor(ink, background);
    int inset = 0;
    if (Shade(face, 140) == face) {
        paint.RaisedFace(kExitLeft, kExitTop, kExitRight, kExitBottom, background);
        inset = 2;
    }
    paint.RaisedFace(kExitLeft + inset, kExitTop + inset, kExitRight - inset, kExitBottom - inset,
                     face);
}

std::string PlatedBackground(uint32_t colour, uint32_t ink) {
    IndexedImage image =
        PuzzlePicture(kPuzzleBackgroundWidth, kPuzzleBackgroundHeight, 1, colour, true);
    Painter paint(image);
    ExitPlate(paint, ink, colour);
    return PuzzleGif(image);
}

// Lines of text centred under one another on a raised card, the first at 'top'.
void TextCard(Painter& paint, const AaFontGlyphs& font, const std::vector<std::string>& lines,
              int left, int top, int right, uint32_t face, uint32_t ink) {
    const int pitch = AaLineHeight(font) + 4;
    paint.RaisedFace(left, top, right, top + 12 + pitch * static_cast<int>(lines.size()), face);
    for (size_t i = 0; i < lines.size(); ++i)
        paint.Text(font, lines[i], (left + right) / 2,
                   top + 6 + pitch / 2 + pitch * static_cast<int>(i), ink);
}

// The domino square: the plate under Exit, and below the square what it asks for.
std::string DominoBackground(const Fonts& fonts) {
    constexpr uint32_t kGround = 0xB1632E;
    IndexedImage image =
        PuzzlePicture(kPuzzleBackgroundWidth, kPuzzleBackgroundHeight, 1, kGround, true);
    Painter paint(image);
    ExitPlate(paint, CaptionInk("dominos.gif"), kGround);
    TextCard(paint, fonts.chart,
             {"Lay the nine dominoes on the square so that every row,",
              "every column and both diagonals count 21 pips."},
             110, 350, 530, 0xF0E4CC, 0x402010);
    return PuzzleGif(image);
}

// The letter keypad: above its keys, the clue to the word it opens on. The screen writes the
// word and its messages on a black band from y 80 down (its message line), so the card stands
// above that band.
std::string LetterKeypadBackground(const Fonts& fonts) {
    constexpr uint32_t kGround = 0x383048;
    IndexedImage image =
        PuzzlePicture(kPuzzleBackgroundWidth, kPuzzleBackgroundHeight, 1, kGround, true);
    Painter paint(image);
    TextCard(paint, fonts.chart, {kLetterKeypadClue[0], kLetterKeypadClue[1]}, 130, 18, 510,
             0xE8E0D0, 0x282038);
    return PuzzleGif(image);
}

// The fight game's ground, its dark field as the plain picture has it, with a plate under the
// Strength and Ammunition labels that their red (the screen's) reads on.
constexpr uint32_t kFightGround = 0x201010;
constexpr uint32_t kFightLabelInk = 0xA00000;
constexpr int kFightPlateLeft = 0, kFightPlateTop = 316, kFightPlateRight = 150,
              kFightPlateBottom = 375;
std::string FightBackground() {
    IndexedImage image =
        PuzzlePicture(kPuzzleBackgroundWidth, kPuzzleBackgroundHeight, 1, kFightGround, true);
    Painter paint(image);
    paint.RaisedFace(kFightPlateLeft, kFightPlateTop, kFightPlateRight, kFightPlateBottom,
                     GroundFor(kFightLabelInk, kFightGround));
    return PuzzleGif(image);
}

// The fight game's title: its name over a harbour at night, and how it is played.
std::string FightTitle(const Fonts& fonts) {
    IndexedImage image =
        PuzzlePicture(kPuzzleBackgroundWidth, kPuzzleBackgroundHeight, 1, 0x102030, false);
    Painter paint(image);
    for (int y = 0; y < 300; ++y)  // the sky, lighter towards the sea
        paint.Fill(0, y, 639, y, Mix(0x0C1428, 0x2C4878, y * 100 / 300));
    paint.Fill(0, 300, 639, 479, 0x0C1830);
    for (int y = 308; y < 470; y += 12)  // the swell
        for (int x = (y / 12 % 2) * 20; x < 640; x += 40)
            paint.Fill(x, y, x + 18, y, 0x284870);
    for (int x = 0; x < 640; x += 48) {  // the quay's sheds against the sky
        const int top = 236 + (x * 29) % 40;
        paint.Fill(x, top, x + 40, 299, 0x080C18);
    }
    paint.Text(fonts.title, "HARBOUR BRAWL", 320, 120, 0xF0C040);
    paint.Text(fonts.chart, "Left and right arrows walk, up and down crouch and stand,", 320, 190,
               0xE8E8F0);
    paint.Text(fonts.chart, "Space or a click fires. Esc leaves the fight.", 320, 210, 0xE8E8F0);
    // The title gives way to the field when its tune has played, or at once on a key or a click.
    paint.Text(fonts.large, "The fight begins when the tune ends", 320, 392, 0xF0E0A0);
    paint.Text(fonts.chart, "Press a key or click to begin at once.", 320, 424, 0xF0E0A0);
    return PuzzleGif(image);
}

// The name grille's chart: a letter in every 18-pixel cell, the names where the grille shows
// them (read along their row from the answer's cell), the rest filled from a fixed sequence.
std::string GrilleChart(const Fonts& fonts) {
    IndexedImage image =
        PuzzlePicture(kPuzzleBackgroundWidth, kPuzzleBackgroundHeight, 1, 0xB1632E, true);
    Painter paint(image);
    constexpr int kColumns = 20, kRows = 20;
    const int x0 = kNameTagChartX, y0 = kNameTagChartY;
    ExitPlate(paint, CaptionInk("templ.gif"), 0xB1632E);
    paint.Fill(x0 - 2, y0 - 2, x0 + kColumns * kNameTagCell + 1, y0 + kRows * kNameTagCell + 1,
               0xE8DCC0);
    std::map<std::pair<int, int>, char> letters;
    for (size_t i = 0; i < kNameTagAnswers.size(); ++i) {
        const NameTagAnswer& a = kNameTagAnswers[i];
        const std::string name = kNameTagNames[i];
        const int row = std::max(a.row, 0) + 1, column = std::max(a.column, 0);
        for (size_t k = 0; k < name.size(); ++k)
            letters.emplace(std::make_pair(column + static_cast<int>(k), row),
                            static_cast<char>(std::toupper(static_cast<unsigned char>(name[k]))));
    }
    uint32_t seed = 12345;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            seed = seed * 1103515245u + 12345u;
            const auto it = letters.find({c, r});
            const char letter =
                it != letters.end() ? it->second : static_cast<char>('A' + (seed >> 16) % 26);
            const int cx = x0 + c * kNameTagCell + kNameTagCell / 2;
            const int cy = y0 + r * kNameTagCell + kNameTagCell / 2;
            paint.Text(fonts.chart, std::string(1, letter), cx, cy, 0x302010);
        }
    for (int k = 0; k <= kColumns; ++k)
        paint.Fill(x0 + k * kNameTagCell, y0, x0 + k * kNameTagCell, y0 + kRows * kNameTagCell,
                   0xC8B898);
    for (int k = 0; k <= kRows; ++k)
        paint.Fill(x0, y0 + k * kNameTagCell, x0 + kColumns * kNameTagCell, y0 + k * kNameTagCell,
                   0xC8B898);
    return PuzzleGif(image);
}

// The grille: a dark card with windows over every other cell, its edge a lighter line.
std::string Grille() {
    IndexedImage image(kPuzzlePieceSide, kPuzzlePieceSide, 1);
    image.palette = {kPuzzleKeyColor, 0x383028, 0x807060};
    Painter paint(image);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const bool edge = x == 0 || y == 0 || x == image.width - 1 || y == image.height - 1;
            const bool window = (x / 6 + y / 6) % 3 == 0 && !edge && x % 6 != 0 && y % 6 != 0;
            image.Set(x, y, edge ? 2 : window ? 0 : 1);
        }
    (void)paint;
    return PuzzleGif(image);
}

// The cell door: the three tracks cut into the plate, each rest marked.
std::string CellDoorBackground() {
    IndexedImage image =
        PuzzlePicture(kPuzzleBackgroundWidth, kPuzzleBackgroundHeight, 1, 0x283828, true);
    Painter paint(image);
    paint.Fill(kCellDoorTrackX[0] - 40, kCellDoorTrackTop - 20, kCellDoorTrackX[2] + 40,
               kCellDoorTrackBottom + 20, 0x506050);
    for (int x : kCellDoorTrackX) {
        paint.Fill(x - 4, kCellDoorTrackTop, x + 4, kCellDoorTrackBottom, 0x101410);
        paint.Fill(x + 5, kCellDoorTrackTop, x + 5, kCellDoorTrackBottom, 0x8CA08C);
        for (int top : kCellDoorRestTop) {
            const int y = top + kPuzzlePieceSide / 2;
            paint.Fill(x - 14, y - 1, x - 7, y + 1, 0xC0C0A0);
            paint.Fill(x + 7, y - 1, x + 14, y + 1, 0xC0C0A0);
        }
    }
    return PuzzleGif(image);
}

// The circuit board: the fixed wiring of circuit.dat as copper traces between the cell points,
// the end cells as pads.
std::string CircuitBackground(const std::string& board) {
    IndexedImage image =
        PuzzlePicture(kPuzzleBackgroundWidth, kPuzzleBackgroundHeight, 1, kCircuitSurround, true);
    Painter paint(image);
    paint.Fill(kCircuitBoardRect.left, kCircuitBoardRect.top, kCircuitBoardRect.right,
               kCircuitBoardRect.bottom, 0x1C5030);
    ExitPlate(paint, CaptionInk("circuit.gif"), kCircuitSurround);
    for (int cell = 0; cell < kCircuitCells && cell < static_cast<int>(board.size()); ++cell) {
        const auto flags = static_cast<uint8_t>(board[static_cast<size_t>(cell)]);
        const Point p = CircuitCellPoint(cell);
        paint.Fill(p.x - 1, p.y - 1, p.x + 1, p.y + 1, 0x3C7850);
        // Links across the board's edge are dropped by the reader: none drawn.
        const bool lastColumn = cell % kCircuitSide == kCircuitSide - 1;
        const bool lastRow = cell / kCircuitSide == kCircuitSide - 1;
        if ((flags & kCircuitRight) && !lastColumn)
            paint.Fill(p.x, p.y - 1, p.x + kCircuitPitch, p.y + 1, 0xD09040);
        if ((flags & kCircuitDown) && !lastRow)
            paint.Fill(p.x - 1, p.y, p.x + 1, p.y + kCircuitPitch, 0xD09040);
        if (flags & kCircuitEnd) paint.Fill(p.x - 4, p.y - 4, p.x + 4, p.y + 4, 0xF0C060);
    }
    return PuzzleGif(image);
}

// The eight-brick board: 8 x 8 squares at the targets, the long diagonals darker.
std::string BrickBoard() {
    IndexedImage image =
        PuzzlePicture(kPuzzleBackgroundWidth, kPuzzleBackgroundHeight, 1, 0xD4944C, true);
    Painter paint(image);
    constexpr int kX = 80, kY = 90, kSide = kPuzzlePieceSide;
    paint.Fill(kX - 4, kY - 4, kX + 8 * kSide + 3, kY + 8 * kSide + 3, 0x302018);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            const bool diagonal = r == c || r + c == 7;
            const uint32_t colour = diagonal ? 0x5A4030 : (r + c) % 2 ? 0xC8B090 : 0xE8D8B8;
            paint.Fill(kX + c * kSide + 1, kY + r * kSide + 1, kX + (c + 1) * kSide - 2,
                       kY + (r + 1) * kSide - 2, colour);
        }
    return PuzzleGif(image);
}

// A brick of the eight-brick board: a red brick with mortar lines and a dark edge.
std::string BoardBrick(int n) {
    IndexedImage image(kPuzzlePieceSide, kPuzzlePieceSide, 1);
    image.palette = {kPuzzleKeyColor};
    Painter paint(image);
    paint.Fill(0, 0, kPuzzlePieceSide - 1, kPuzzlePieceSide - 1, 0x401810);
    paint.Fill(3, 3, kPuzzlePieceSide - 4, kPuzzlePieceSide - 4, PuzzleCellColor(0xA03020, n % 2));
    for (int y = 14; y < kPuzzlePieceSide - 4; y += 11)
        paint.Fill(3, y, kPuzzlePieceSide - 4, y, 0xD0C0A0);
    return PuzzleGif(image);
}

// The telephone: its keys are painted on the background (the screen draws none), the digits at
// the places of the dialog's controls, * (clear) and # beside the 0.
std::string TelephoneBackground(const Fonts& fonts) {
    IndexedImage image =
        PuzzlePicture(kPuzzleBackgroundWidth, kPuzzleBackgroundHeight, 1, 0x403828, true);
    Painter paint(image);
    paint.Fill(244, 150, 394, 400, 0x202020);
    paint.Fill(248, 154, 390, 396, 0x383838);
    const struct {
        int x, y;
        const char* label;
    } keys[] = {{302, 355, "0"}, {262, 250, "1"}, {302, 250, "2"}, {342, 250, "3"},
                {262, 285, "4"}, {302, 285, "5"}, {342, 285, "6"}, {262, 320, "7"},
                {302, 320, "8"}, {342, 320, "9"}, {262, 355, "*"}, {342, 355, "#"}};
    for (const auto& key : keys) {
        constexpr int kW = 34, kH = 30;
        paint.Fill(key.x, key.y, key.x + kW - 1, key.y + kH - 1, 0x202020);
        paint.Fill(key.x, key.y, key.x + kW - 2, key.y + kH - 2, 0xE0E0D8);
        paint.Fill(key.x + 1, key.y + 1, key.x + kW - 2, key.y + kH - 2, 0xB8B8B0);
        paint.Text(fonts.medium, key.label, key.x + kW / 2, key.y + kH / 2, 0x101010);
    }
    return PuzzleGif(image);
}

// A domino of the domino square: piece i has i + 3 pips, split over its two halves as on a die.
std::string Domino(int piece) {
    IndexedImage image(kPuzzlePieceSide, kPuzzlePieceSide, 1);
    image.palette = {kPuzzleKeyColor};
    Painter paint(image);
    constexpr int kSide = kPuzzlePieceSide, kHalf = kSide / 2;
    paint.Fill(0, 0, kSide - 1, kSide - 1, 0x202020);
    paint.Fill(1, 1, kSide - 2, kSide - 2, 0xF4F0E4);
    paint.Fill(4, kHalf - 1, kSide - 5, kHalf, 0x202020);
    const int pips = piece + 3;
    const int top = std::min(6, (pips + 1) / 2);
    // Die faces on a 3 x 3 grid: cells 0-8, row by row.
    static const std::vector<int> kFaces[7] = {
        {}, {4}, {0, 8}, {0, 4, 8}, {0, 2, 6, 8}, {0, 2, 4, 6, 8}, {0, 2, 3, 5, 6, 8}};
    for (int half = 0; half < 2; ++half) {
        const int count = half == 0 ? top : pips - top;
        for (int cell : kFaces[std::clamp(count, 0, 6)]) {
            const int cx = 10 + (cell % 3) * 14;
            const int cy = half * kHalf + 5 + (cell / 3) * 7;
            paint.Fill(cx - 2, cy - 2, cx + 2, cy + 2, 0x181818);
        }
    }
    return PuzzleGif(image);
}

// The domino square's slot mark above its flash frame: each a bracket round a domino's place, a
// wing on either side with an arrow that points at it, joined by a line above and below; the
// place itself see-through, so that an empty slot shows the ground and a domino laid there (or
// flashing under the frame) shows inside the bracket. The mark is yellow with dark arrows, the
// flash red with light ones, so that the dominoes' brackets blink between the two.
std::string DominoMarks() {
    constexpr int kW = kDominoMarkWidth, kH = kDominoMarkHeight, kM = kDominoMarkMargin;
    IndexedImage image(kW, 2 * kH, 0);
    image.palette = {kPuzzleKeyColor};
    Painter paint(image);
    const uint32_t faces[2] = {kDominoMarkColour, 0xE02818};
    const uint32_t arrows[2] = {Shade(0xB1632E, 60), 0xFFF0C0};
    for (int frame = 0; frame < 2; ++frame) {
        const int top = frame * kH, bottom = top + kH - 1, middle = top + kH / 2;
        const uint32_t face = faces[frame], arrow = arrows[frame];
        paint.Fill(0, top, kM - 1, bottom, face);
        paint.Fill(kW - kM, top, kW - 1, bottom, face);
        paint.Fill(kM, top, kW - kM - 1, top + 1, face);
        paint.Fill(kM, bottom - 1, kW - kM - 1, bottom, face);
        for (int k = 0; k < 5; ++k) {
            paint.Fill(5 + k, middle - 5 + k, 5 + k, middle + 4 - k, arrow);
            paint.Fill(kW - 6 - k, middle - 5 + k, kW - 6 - k, middle + 4 - k, arrow);
        }
    }
    return PuzzleGif(image);
}

// A briefcase wheel on digit d, as tall as the wheel's button: four frames of the roll (the last
// at rest on d), the digits coming in from above and leaving downwards, so the next digit shows
// above the one read and the previous one below it, fainter towards the rim of the drum.
std::string WheelDigits(int d, const Fonts& fonts) {
    constexpr int kRolls = 4;
    const int middle = kBriefcaseWheelHeight / 2, pitch = kBriefcaseWheelHeight / 3;
    IndexedImage image(kBriefcaseWheelWidth, kBriefcaseWheelHeight * kRolls, 0);
    image.palette = {kPuzzleKeyColor};
    Painter paint(image);
    for (int k = 0; k < kRolls; ++k) {
        const int top = k * kBriefcaseWheelHeight, bottom = top + kBriefcaseWheelHeight - 1;
        // The drum: light in the middle, darker towards its upper and lower rims.
        for (int y = top; y <= bottom; ++y) {
            const int away = std::abs(y - top - middle) * 100 / middle;
            paint.Fill(1, y, kBriefcaseWheelWidth - 2, y, Shade(0xF0ECE0, 100 - away * 55 / 100));
            paint.Set(0, y, 0x403828);
            paint.Set(kBriefcaseWheelWidth - 1, y, 0x403828);
        }
        // The reading window round the digit read.
        for (int edge : {top + middle - 17, top + middle + 17})
            paint.Fill(0, edge, kBriefcaseWheelWidth - 1, edge, 0xA02818);
        const int shift = (kRolls - 1 - k) * pitch / kRolls;
        for (int step = -2; step <= 2; ++step) {
            const int digit = ((d - step) % 10 + 10) % 10;
            const int cy = top + middle + step * pitch - shift;
            const int fade = std::min(std::abs(cy - top - middle) * 8 / (2 * pitch), 6);
            const std::string text(1, static_cast<char>('0' + digit));
            const int x = kBriefcaseWheelWidth / 2 - AaTextWidth(fonts.large, text) / 2;
            const int y = cy - AaLineHeight(fonts.large) / 2;
            DrawAaText(fonts.large, text, x, y, [&](int px, int py, int eighths) {
                if (py > top && py < bottom && px > 0 && px < kBriefcaseWheelWidth - 1)
                    paint.Blend(px, py, 0x181410, std::max(eighths - fade, 0));
            });
        }
    }
    return PuzzleGif(image);
}

// The braille screens' backgrounds: a light card above the letter cells with the answer's five
// letters in raised dots, one braille cell over each letter cell, and a plate under Exit.
std::string BrailleBackground(int variant, uint32_t colour) {
    IndexedImage image =
        PuzzlePicture(kPuzzleBackgroundWidth, kPuzzleBackgroundHeight, 1, colour, true);
    Painter paint(image);
    const std::string word =
        ShippedString(static_cast<int>(kPuzzleInfo[kBrailleFirstRow].answerId));
    const std::pair<int, int> first = BrailleDotCentre(variant, 0, 1);
    const std::pair<int, int> last = BrailleDotCentre(variant, kBrailleCells - 1, 6);
    paint.RaisedFace(first.first - 40, first.second - 26, last.first + 40, last.second + 26,
                     0xD8CCB0);
    for (int cell = 0; cell < kBrailleCells && cell < static_cast<int>(word.size()); ++cell) {
        const int dots = BrailleLetterDots(word[static_cast<size_t>(cell)]);
        for (int dot = 1; dot <= 6; ++dot) {
            const auto [cx, cy] = BrailleDotCentre(variant, cell, dot);
            const bool raised = (dots >> (dot - 1)) & 1;
            for (int y = -5; y <= 5; ++y)
                for (int x = -5; x <= 5; ++x) {
                    const int r2 = x * x + y * y;
                    if (raised && r2 <= 20)
                        paint.Set(cx + x, cy + y,
                                  r2 <= 4 && x + y < 0 ? 0xFFF8E8
                                  : x + y > 3          ? 0x705C40
                                                       : 0xB8A880);
                    else if (!raised && r2 <= 2)
                        paint.Set(cx + x, cy + y, 0xC8BCA0);  // where a dot could stand
                }
        }
    }
    ExitPlate(paint, ExitInk(variant == 0 ? "braille.gif" : "braille2.gif"), colour);
    return PuzzleGif(image);
}

// The letter grid's background: a light box for every letter cell of the hidden text (a gap
// between words has none) where the screen writes the typed letter, and at the left the coded
// orders the player decodes, each letter of the text one further on in the alphabet, with the
// key under them.
std::string CredoBackground(const Fonts& fonts) {
    constexpr uint32_t kGround = 0x505038;
    IndexedImage image =
        PuzzlePicture(kPuzzleBackgroundWidth, kPuzzleBackgroundHeight, 1, kGround, true);
    Painter paint(image);
    const int rows = AaLineHeight(fonts.grid);
    paint.RaisedFace(20, 130, 296, 380, 0xE8DCC0);
    paint.Text(fonts.chart, "CODED ORDERS", 158, 150, 0x402818);
    for (int r = 0; r < kCredoRows; ++r) {
        const std::string line = ShippedString(kStrCredoFirst + r);
        std::string coded;
        for (char c : line) {
            const int upper = std::toupper(static_cast<unsigned char>(c));
            coded +=
                upper >= 'A' && upper <= 'Z' ? static_cast<char>('A' + (upper - 'A' + 1) % 26) : c;
        }
        paint.Text(fonts.chart, coded, 158, 186 + 30 * r, 0x181410);
        for (int c = 0; c < static_cast<int>(line.size()) && c < kCredoColumns; ++c) {
            if (line[static_cast<size_t>(c)] == ' ') continue;
            const int x = kCredoX + kCredoPitchX * c, base = kCredoBaseY + kCredoPitchY * r;
            paint.Fill(x - 1, base - rows - 1, x + kCredoCursorWidth, base + 1, 0x282818);
            paint.Fill(x, base - rows, x + kCredoCursorWidth - 1, base, 0xF0E8D0);
        }
    }
    paint.Text(fonts.small, "Each letter stands for", 158, 340, 0x402818);
    paint.Text(fonts.small, "the one before it: B is A.", 158, 356, 0x402818);
    return PuzzleGif(image);
}

// A clock-face sheet: each face keeps its colour round a dial whose hour hand shows its hour
// (face f: f o'clock, 0 as 12) and whose minute hand stands at 12.
std::string ClockFaces(int sheet) {
    IndexedImage image = ClockFaceSheet(sheet);
    Painter paint(image);
    for (int face = 0; face < 12; ++face) {
        const int left = (face % 4) * kClockFaceSheetWidth,
                  top = (face / 4) * kClockFaceSheetHeight;
        const double cx = left + kClockFaceSheetWidth / 2.0, cy = top + kClockFaceSheetHeight / 2.0;
        constexpr double kRadius = 56;
        for (int y = top; y < top + kClockFaceSheetHeight; ++y)
            for (int x = left; x < left + kClockFaceSheetWidth; ++x) {
                const double r = std::hypot(x - cx, y - cy);
                if (r <= kRadius) paint.Set(x, y, r > kRadius - 3 ? 0x302418 : 0xF4EEDC);
            }
        const auto line = [&](double angle, double from, double to, int half, uint32_t colour) {
            for (double t = from; t <= to; t += 0.5) {
                const int x = static_cast<int>(std::lround(cx + t * std::sin(angle)));
                const int y = static_cast<int>(std::lround(cy - t * std::cos(angle)));
                paint.Fill(x - half, y - half, x + half, y + half, colour);
            }
        };
        constexpr double kPi = 3.14159265358979;
        for (int h = 0; h < 12; ++h)
            line(h * kPi / 6, kRadius - 12, kRadius - 5, h % 3 == 0 ? 1 : 0, 0x302418);
        line(face * kPi / 6, 0, kRadius * 0.55, 2, 0x181410);
        line(0, 0, kRadius * 0.85, 1, 0x181410);
    }
    return PuzzleGif(image);
}

// A card of the cash machine: its name (the password of strings 500-507) across a coloured
// band, so that the player knows what to type once it is in the slot.
std::string AtmCard(int n, const Fonts& fonts) {
    static constexpr const char* kNames[] = {"Rose",    "Anchor",  "Willow",   "Compass",
                                             "Sparrow", "Orchard", "Midnight", "Bluebells"};
    IndexedImage image(kAtmCardWidth, kAtmCardHeight, 0);
    image.palette = {kPuzzleKeyColor};
    Painter paint(image);
    paint.Fill(0, 0, kAtmCardWidth - 1, kAtmCardHeight - 1, 0x202830);
    paint.Fill(1, 1, kAtmCardWidth - 2, kAtmCardHeight - 2, PuzzleCellColor(0x3060A0, 3 * n));
    paint.Fill(1, 30, kAtmCardWidth - 2, 52, 0xF0ECE0);
    paint.Fill(6, 8, 18, 20, 0xD8B040);  // the chip
    paint.Text(fonts.narrow, kNames[n], kAtmCardWidth / 2, 41, 0x101010);
    return PuzzleGif(image);
}

}  // namespace

int BrailleLetterDots(char letter) {
    // a-z in braille's dots, each as the digits of its dots.
    static constexpr int kLetters[26] = {1,   12,   14,  145,  15,   124,  1245,  125,   24,
                                         245, 13,   123, 134,  1345, 135,  1234,  12345, 1235,
                                         234, 2345, 136, 1236, 2456, 1346, 13456, 1356};
    const int upper = std::toupper(static_cast<unsigned char>(letter));
    if (upper < 'A' || upper > 'Z') return 0;
    int bits = 0;
    for (int digits = kLetters[upper - 'A']; digits > 0; digits /= 10)
        bits |= 1 << (digits % 10 - 1);
    return bits;
}

std::pair<int, int> BrailleDotCentre(int variant, int cell, int dot) {
    // The letter cells' left edges and tops (45 x 64 each), as the two screens place them.
    static constexpr int kCellX[2][5] = {{185, 240, 296, 352, 407}, {183, 238, 294, 350, 405}};
    static constexpr int kCellTop[2] = {289, 380};
    constexpr int kSpacing = 14, kAboveCells = 88;
    const int column = (dot - 1) / 3, row = (dot - 1) % 3;
    const int cx = kCellX[variant][cell] + 22 + (column == 0 ? -kSpacing / 2 : kSpacing / 2);
    const int cy = kCellTop[variant] - kAboveCells + row * kSpacing;
    return {cx, cy};
}

std::optional<AaFontGlyphs> LetterKeypadClueFont() {
    return MakeOutlineFont(OutlineFace::kSansBold, kChartFont);
}

bool LabelPuzzlePictures(std::vector<LibraryMember>& members) {
    const std::optional<Fonts> fonts = MakeFonts();
    if (!fonts) return false;
    std::map<std::string, std::function<std::string()>> labelled;
    for (int n = 0; n < 26; ++n)
        labelled[Name("keyaz%02d.gif", n)] = [&fonts, n] {
            return KeyStrip(46, 46, 2, 0xD8D0B8, std::string(1, static_cast<char>('A' + n)),
                            fonts->large);
        };
    labelled["keyaz26.gif"] = [&] {
        return KeyStrip(106, 47, 2, 0xB8C8D8, "Reset", fonts->medium);
    };
    labelled["keyaz27.gif"] = [&] {
        return KeyStrip(104, 47, 2, 0xB8D8B8, "Enter", fonts->medium);
    };
    for (const char* stem : {"keya", "keyw"}) {
        const std::string format = std::string(stem) + "%02d.gif";
        for (int n = 0; n < 10; ++n)
            labelled[Name(format.c_str(), n)] = [&fonts, n] {
                return KeyStrip(24, 23, 2, 0xC8C8D0, std::string(1, static_cast<char>('0' + n)),
                                fonts->medium);
            };
        labelled[Name(format.c_str(), 10)] = [&] {
            return KeyStrip(24, 23, 2, 0xD0B0A0, "C", fonts->medium);
        };
        labelled[Name(format.c_str(), 11)] = [&] {
            return KeyStrip(24, 23, 2, 0xA8C8A0, "OK", fonts->small);
        };
    }
    for (int n = 0; n < 10; ++n)
        labelled[Name("keyg%02d.gif", n)] = [&fonts, n] {
            return KeyStrip(28, 27, 2, 0x90C090, std::string(1, static_cast<char>('0' + n)),
                            fonts->medium);
        };
    for (int n = 0; n < 10; ++n)
        labelled[Name("tele%02d.gif", n)] = [&fonts, n] {
            return KeyStrip(30, 28, 2, 0xB0B0B0, std::string(1, static_cast<char>('0' + n)),
                            fonts->medium);
        };
    labelled["tele.gif"] = [&] { return TelephoneBackground(*fonts); };
    labelled["tele10.gif"] = [&] { return KeyStrip(30, 28, 2, 0xB0B0B0, "*", fonts->medium); };
    labelled["tele11.gif"] = [&] { return KeyStrip(30, 28, 2, 0xB0B0B0, "#", fonts->medium); };
    // Exit buttons get their caption from the screen, in the colour of the screen's row: a
    // raised face of the button's hue that the caption reads on.
    struct ExitButton {
        const char* picture;
        const char* background;  // names the screen's row
        int width, height, frames;
        uint32_t hue;
    };
    static constexpr ExitButton kExits[] = {{"keya12.gif", "keya.gif", 66, 27, 2, 0x606878},
                                            {"keyw12.gif", "keyw.gif", 66, 27, 2, 0x687888},
                                            {"keyg19.gif", "keyg.gif", 66, 27, 2, 0x606060},
                                            {"telebtn.gif", "tele.gif", 66, 27, 2, 0x707070},
                                            {"brief10.gif", "brief.gif", 66, 27, 2, 0x806040},
                                            {"plate04.gif", "plate.gif", 66, 27, 2, 0xA04804},
                                            {"brainbtn.gif", "brain.gif", 66, 27, 2, 0xA32E0D},
                                            {"keyaz28.gif", "keyaz.gif", 67, 27, 2, 0x908878},
                                            {"gearbtn.gif", "gear.gif", 40, 40, 2, 0x806850},
                                            {"comp00.gif", "comp.gif", 61, 29, 1, 0x104010}};
    for (const ExitButton& exit : kExits)
        labelled[exit.picture] = [&exit] {
            return KeyStrip(exit.width, exit.height, exit.frames,
                            GroundFor(ExitInk(exit.background), exit.hue), "", {});
        };
    // The screens that write Exit onto their background: a plate under it.
    static constexpr std::pair<const char*, uint32_t> kPlatedDialogs[] = {{"kp6.gif", 0x482840},
                                                                          {"pass.gif", 0x384858}};
    for (const auto& [name, colour] : kPlatedDialogs)
        labelled[name] = [n = name, c = colour] { return PlatedBackground(c, ExitInk(n)); };
    static constexpr std::pair<const char*, uint32_t> kPlatedPieces[] = {{"jig.gif", 0x405060},
                                                                         {"card.gif", 0x506070},
                                                                         {"card2.gif", 0xB8B098},
                                                                         {"chess.gif", 0xBEBEBE}};
    for (const auto& [name, colour] : kPlatedPieces)
        labelled[name] = [n = name, c = colour] { return PlatedBackground(c, CaptionInk(n)); };
    labelled["dominos.gif"] = [&] { return DominoBackground(*fonts); };
    labelled["keyaz.gif"] = [&] { return LetterKeypadBackground(*fonts); };
    labelled["mean.gif"] = [] { return FightBackground(); };
    labelled["meanttl.gif"] = [&] { return FightTitle(*fonts); };
    labelled["braille.gif"] = [] { return BrailleBackground(0, 0x504030); };
    labelled["braille2.gif"] = [] { return BrailleBackground(1, 0x483828); };
    labelled["credo.gif"] = [&] { return CredoBackground(*fonts); };
    // The eight-brick board's Exit picture is drawn over the label its screen writes onto the
    // background, so it carries its own.
    labelled["brick08.gif"] = [&] { return KeyStrip(66, 27, 2, 0x805830, "Exit", fonts->small); };
    // "Set Time" is printed by its screen: a dark face under it.
    labelled["plate03.gif"] = [] { return KeyStrip(142, 19, 2, 0x5A3010, "", {}); };
    // The colour keys in the colours they are named after (three frames each).
    const std::pair<int, uint32_t> colours[] = {{0, 0xC02020}, {1, 0x2040C0}, {2, 0xE0C820},
                                                {3, 0x20A040}, {4, 0x202020}, {5, 0xF0F0F0}};
    for (const auto& [n, colour] : colours)
        labelled[Name("kp6%02d.gif", n)] = [face = colour] {
            return KeyStrip(60, 60, 3, face, "", {});
        };
    labelled["brief11.gif"] = [&] { return KeyStrip(60, 20, 2, 0x907050, "Reset", fonts->small); };
    labelled["templ.gif"] = [&] { return GrilleChart(*fonts); };
    for (int n = 0; n < 9; ++n)
        labelled[Name("domino%02d.gif", n)] = [n] { return Domino(n); };
    labelled["domino09.gif"] = [] { return DominoMarks(); };
    for (int d = 0; d < 10; ++d)
        labelled[Name("brief%02d.gif", d)] = [&fonts, d] { return WheelDigits(d, *fonts); };
    for (int sheet = 0; sheet < 3; ++sheet)
        labelled[Name("plate%02d.gif", sheet)] = [sheet] { return ClockFaces(sheet); };
    for (int n = 0; n < kAtmCards; ++n)
        labelled[Name("atm%02d.gif", n)] = [&fonts, n] { return AtmCard(n, *fonts); };
    for (int n = 0; n < 5; ++n)
        labelled[Name("bible%02d.gif", n)] = [&fonts, n] {
            return KeyStrip(100, 30, 2, 0xC8B890, "Passage " + std::to_string(n + 1), fonts->small);
        };
    labelled["templ00.gif"] = [] { return Grille(); };
    labelled["clever.gif"] = [] { return CellDoorBackground(); };
    labelled["brick.gif"] = [] { return BrickBoard(); };
    for (int n = 0; n < 8; ++n)
        labelled[Name("brick%02d.gif", n)] = [n] { return BoardBrick(n); };
    labelled["circuit.gif"] = [] { return CircuitBackground(WriteCircuitBoard()); };
    for (LibraryMember& member : members) {
        const auto it = labelled.find(member.name);
        if (it != labelled.end()) member.data = it->second();
    }
    return true;
}

}  // namespace testkit
