#include "testkit/puzzle_labels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "puzzles/atm_puzzle.h"
#include "puzzles/circuit_board.h"
#include "puzzles/name_tag_puzzle.h"
#include "testkit/outline_font.h"
#include "testkit/puzzle_data.h"
#include "testkit/rgb_image.h"

namespace testkit {

namespace {

// An indexed picture drawn in true colours: each new colour takes the next palette entry.
class Painter {
public:
    explicit Painter(IndexedImage& image) : image_(image) {}

    uint8_t Index(uint32_t rgb) {
        rgb &= 0xFFFFFFu;
        for (size_t i = 0; i < image_.palette.size(); ++i)
            if (image_.palette[i] == rgb) return static_cast<uint8_t>(i);
        if (image_.palette.size() < 256) {
            image_.palette.push_back(rgb);
            return static_cast<uint8_t>(image_.palette.size() - 1);
        }
        // A full palette: the nearest entry.
        size_t best = 0;
        int bestDistance = 1 << 30;
        for (size_t i = 0; i < image_.palette.size(); ++i) {
            const uint32_t p = image_.palette[i];
            const int dr = int(p >> 16 & 255) - int(rgb >> 16 & 255);
            const int dg = int(p >> 8 & 255) - int(rgb >> 8 & 255);
            const int db = int(p & 255) - int(rgb & 255);
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) bestDistance = d, best = i;
        }
        return static_cast<uint8_t>(best);
    }
    bool Inside(int x, int y) const {
        return x >= 0 && y >= 0 && x < image_.width && y < image_.height;
    }
    uint32_t At(int x, int y) const { return image_.palette[image_.At(x, y)]; }
    void Set(int x, int y, uint32_t rgb) {
        if (Inside(x, y)) image_.Set(x, y, Index(rgb));
    }
    void Fill(int x0, int y0, int x1, int y1, uint32_t rgb) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                Set(x, y, rgb);
    }
    // 'eighths' of 'ink' over what is there.
    void Blend(int x, int y, uint32_t ink, int eighths) {
        if (!Inside(x, y)) return;
        const uint32_t under = At(x, y);
        uint32_t out = 0;
        for (int shift : {16, 8, 0}) {
            const int a = int(ink >> shift & 255), b = int(under >> shift & 255);
            out |= static_cast<uint32_t>((a * eighths + b * (8 - eighths)) / 8) << shift;
        }
        Set(x, y, out);
    }
    void Text(const AaFontGlyphs& font, const std::string& text, int cx, int cy, uint32_t ink) {
        const int x = cx - AaTextWidth(font, text) / 2;
        const int top = cy - InkMiddle(font, text);
        DrawAaText(font, text, x, top,
                   [&](int px, int py, int eighths) { Blend(px, py, ink, eighths); });
    }

private:
    // The middle of the text's ink rows, from the line's top.
    static int InkMiddle(const AaFontGlyphs& font, const std::string& text) {
        int first = 1 << 20, last = -1;
        DrawAaText(font, text, 0, 0, [&](int, int y, int) {
            first = std::min(first, y);
            last = std::max(last, y);
        });
        return last < 0 ? AaLineHeight(font) / 2 : (first + last) / 2;
    }
    IndexedImage& image_;
};

uint32_t Shade(uint32_t rgb, int percent) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const int v = std::clamp(int(rgb >> shift & 255) * percent / 100, 0, 255);
        out |= static_cast<uint32_t>(v) << shift;
    }
    return out;
}

bool Light(uint32_t rgb) {
    return (rgb >> 16 & 255) * 3 + (rgb >> 8 & 255) * 6 + (rgb & 255) > 1280;
}

struct Fonts {
    AaFontGlyphs large;   // the letter keys
    AaFontGlyphs medium;  // small keys' digits
    AaFontGlyphs small;   // words on buttons
    AaFontGlyphs chart;   // the name grille's chart
    AaFontGlyphs narrow;  // the cards' names
};

std::optional<Fonts> MakeFonts() {
    auto large = MakeOutlineFont(OutlineFace::kSansBold, {.pixelSize = 22});
    auto medium = MakeOutlineFont(OutlineFace::kSansBold, {.pixelSize = 14});
    auto small = MakeOutlineFont(OutlineFace::kSansBold, {.pixelSize = 11});
    auto chart = MakeOutlineFont(OutlineFace::kSansBold, {.pixelSize = 13});
    auto narrow = MakeOutlineFont(OutlineFace::kSansCondensedBold, {.pixelSize = 9});
    if (!large || !medium || !small || !chart || !narrow) return std::nullopt;
    return Fonts{std::move(*large), std::move(*medium), std::move(*small), std::move(*chart),
                 std::move(*narrow)};
}

// A key of 'frames' frames stacked (up, then pressed): a raised face with its label, the
// pressed frame darker and sunken with the label a pixel down and right.
std::string KeyStrip(int width, int frameHeight, int frames, uint32_t face,
                     const std::string& label, const AaFontGlyphs& font) {
    IndexedImage image(width, frameHeight * frames, 0);
    image.palette = {kPuzzleKeyColor};
    Painter paint(image);
    for (int f = 0; f < frames; ++f) {
        const bool pressed = f > 0;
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

// A dark plate under the Exit button of the piece puzzles whose caption colour is their
// background's, so that the label drawn onto the background shows.
void ExitPlate(Painter& paint) {
    paint.Fill(574, 453, 639, 479, 0x403020);
    paint.Fill(574, 453, 639, 453, 0x806850);
    paint.Fill(574, 453, 574, 479, 0x806850);
}

std::string PlatedBackground(uint32_t colour) {
    IndexedImage image =
        PuzzlePicture(kPuzzleBackgroundWidth, kPuzzleBackgroundHeight, 1, colour, true);
    Painter paint(image);
    ExitPlate(paint);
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
    ExitPlate(paint);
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

// A briefcase wheel on digit d: four frames of the roll (the last at rest on d), the previous
// digit leaving downwards as d comes in from above.
std::string WheelDigits(int d, const Fonts& fonts) {
    constexpr int kWidth = 39, kCell = 35, kCells = 4;
    IndexedImage image(kWidth, kCell * kCells, 0);
    image.palette = {kPuzzleKeyColor};
    Painter paint(image);
    for (int k = 0; k < kCells; ++k) {
        const int top = k * kCell;
        paint.Fill(0, top, kWidth - 1, top + kCell - 1, 0xE8E4D8);
        paint.Fill(0, top, kWidth - 1, top, 0x807868);
        paint.Fill(0, top + kCell - 1, kWidth - 1, top + kCell - 1, 0x807868);
        const int shift = (kCells - 1 - k) * 9;
        const auto inCell = [&](int x, int y, int eighths) {
            if (y > top && y < top + kCell - 1) paint.Blend(x, y, 0x181410, eighths);
        };
        for (const auto& [digit, dy] :
             {std::pair{d, -shift}, std::pair{(d + 9) % 10, kCell - shift}}) {
            const std::string text(1, static_cast<char>('0' + digit));
            const int x = kWidth / 2 - AaTextWidth(fonts.large, text) / 2;
            const int y = top + dy + (kCell - AaLineHeight(fonts.large)) / 2;
            DrawAaText(fonts.large, text, x, y, inCell);
        }
    }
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
    // Exit buttons get their caption from the screen: a plain raised face here.
    const std::pair<const char*, uint32_t> exits[] = {
        {"keya12.gif", 0x606878},   {"keyw12.gif", 0x687888},  {"keyg19.gif", 0x606060},
        {"telebtn.gif", 0x707070},  {"brief10.gif", 0x806040}, {"plate04.gif", 0xA04804},
        {"brainbtn.gif", 0xA32E0D}, {"keyaz28.gif", 0x908878}};
    for (const auto& [name, colour] : exits)
        labelled[name] = [face = colour] { return KeyStrip(66, 27, 2, face, "", {}); };
    // The eight-brick board's Exit picture is drawn over the label its screen writes onto the
    // background, so it carries its own.
    labelled["brick08.gif"] = [&] { return KeyStrip(66, 27, 2, 0x805830, "Exit", fonts->small); };
    // "Set Time" is printed by its screen: a dark face under it.
    labelled["plate03.gif"] = [] { return KeyStrip(142, 19, 2, 0x5A3010, "", {}); };
    labelled["gearbtn.gif"] = [] { return KeyStrip(40, 40, 2, 0x806850, "", {}); };
    // The colour keys in the colours they are named after (three frames each).
    const std::pair<int, uint32_t> colours[] = {{0, 0xC02020}, {1, 0x2040C0}, {2, 0xE0C820},
                                                {3, 0x20A040}, {4, 0x202020}, {5, 0xF0F0F0}};
    for (const auto& [n, colour] : colours)
        labelled[Name("kp6%02d.gif", n)] = [face = colour] {
            return KeyStrip(60, 60, 3, face, "", {});
        };
    labelled["brief11.gif"] = [&] { return KeyStrip(60, 20, 2, 0x907050, "Reset", fonts->small); };
    labelled["templ.gif"] = [&] { return GrilleChart(*fonts); };
    labelled["dominos.gif"] = [] { return PlatedBackground(0xB1632E); };
    for (int n = 0; n < 9; ++n)
        labelled[Name("domino%02d.gif", n)] = [n] { return Domino(n); };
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
    labelled["card2.gif"] = [] { return PlatedBackground(0xB8B098); };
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
