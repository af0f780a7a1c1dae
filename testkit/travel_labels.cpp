#include "testkit/travel_labels.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testkit/gif_writer.h"
#include "testkit/label_painter.h"
#include "testkit/outline_font.h"
#include "testkit/rgb_image.h"
#include "testkit/shipped_string.h"
#include "testkit/travel_data.h"
#include "windows/hot_quad.h"

namespace testkit {

namespace {

constexpr uint32_t kSeeThrough = 0xFC00FC;
constexpr uint32_t kLocationNameBase = 5000;  // the location name of destination id is 5000 + id
constexpr uint32_t kNameInk = 0x141418;
constexpr uint32_t kSignInk = 0xF0E0A0;

struct Fonts {
    AaFontGlyphs strip;  // the names in the 56-pixel squares
    AaFontGlyphs info;   // the name on the large picture
    AaFontGlyphs sign;   // "Go"
};

std::optional<Fonts> MakeFonts() {
    auto strip = MakeOutlineFont(OutlineFace::kSansCondensedBold, {.pixelSize = 10});
    auto info = MakeOutlineFont(OutlineFace::kSansBold, {.pixelSize = 16});
    auto sign = MakeOutlineFont(OutlineFace::kSansBold, {.pixelSize = 13});
    if (!strip || !info || !sign) return std::nullopt;
    return Fonts{std::move(*strip), std::move(*info), std::move(*sign)};
}

std::string Gif(const IndexedImage& image) {
    const std::vector<uint8_t> bytes = WriteGif(image);
    return {bytes.begin(), bytes.end()};
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

std::string LocationName(int id) {
    return ShippedString(static_cast<int>(kLocationNameBase) + id);
}

// A light band across the picture, in the destination's colour made pale, with the name on it,
// one word a line, centred on cy.
void NameBand(Painter& paint, int width, int cy, const std::string& name, uint32_t colour,
              const AaFontGlyphs& font, int lineHeight) {
    const std::vector<std::string> lines = Words(name);
    if (lines.empty()) return;
    const int height = static_cast<int>(lines.size()) * lineHeight + 4;
    const int top = cy - height / 2;
    paint.Fill(1, top, width - 2, top + height - 1, Mix(colour, 0xFFFFFF, 78));
    paint.Fill(1, top, width - 2, top, Shade(colour, 60));
    paint.Fill(1, top + height - 1, width - 2, top + height - 1, Shade(colour, 60));
    for (size_t i = 0; i < lines.size(); ++i)
        paint.Text(font, lines[i], width / 2,
                   top + 2 + static_cast<int>(i) * lineHeight + lineHeight / 2, kNameInk);
}

// The strip's square: the destination's colour framed, its name across the middle; the
// top-left pixel stays see-through, as on the plain picture.
std::string StripPicture(int id, const Fonts& fonts) {
    IndexedImage image = TravelStripPicture(id);
    Painter paint(image);
    const uint32_t colour = TravelColour(id);
    paint.Fill(1, 1, 54, 54, colour);
    NameBand(paint, 56, 28, LocationName(id), colour, fonts.strip, 12);
    paint.Set(0, 0, kSeeThrough);
    return Gif(image);
}

// The large picture: a horizon of the destination's colour under a paler sky, the name in the
// upper half, clear of the Go button that covers the lower left corner.
std::string InfoPicture(int id, const Fonts& fonts) {
    IndexedImage image(kTravelInfoSide, kTravelInfoSide, 0);
    image.palette = {TravelColour(id)};
    Painter paint(image);
    const uint32_t colour = TravelColour(id);
    paint.Fill(0, 0, kTravelInfoSide - 1, 99, Mix(colour, 0xFFFFFF, 35));
    paint.Fill(0, 100, kTravelInfoSide - 1, kTravelInfoSide - 1, Shade(colour, 80));
    NameBand(paint, kTravelInfoSide, 52, LocationName(id), colour, fonts.info, 20);
    return Gif(image);
}

// Inside the button's shape as the panel hit-tests it.
HotQuad QuadOf(const TravelButtonShape& button) {
    const int32_t* q = button.shape;
    return HotQuad(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]);
}

// The sign of a button, drawn around (cx, cy).
using Sign = std::function<void(Painter&, int cx, int cy, uint32_t ink)>;

void Triangle(Painter& paint, int cx, int cy, int dx, int dy, int size, uint32_t ink) {
    // Pointing along (dx, dy): rows (or columns) narrowing towards the tip.
    for (int d = 0; d < size; ++d) {
        const int along = d - size / 2, half = size - 1 - d;
        if (dx == 0)
            paint.Fill(cx - half, cy + dy * along, cx + half, cy + dy * along, ink);
        else
            paint.Fill(cx + dx * along, cy - half, cx + dx * along, cy + half, ink);
    }
}

using Inside = std::function<bool(int x, int y)>;

// Where the sign sits: the place nearest the face's middle at which it lies, pressed (a pixel
// down and right) as at rest, on the face's inner pixels, clear of its bevel, so that a click on
// the sign is a click on the button.
bool SignPlace(int width, int height, const Inside& inside, const Sign& sign, int& signX,
               int& signY) {
    IndexedImage scratch(width, height, 0);
    scratch.palette = {0x000000};
    Painter probe(scratch);
    sign(probe, width / 2, height / 2, 0xFFFFFF);
    // The sign's pixels relative to the point it was drawn about.
    std::vector<std::pair<int, int>> marks;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (scratch.palette[scratch.At(x, y)] != 0x000000)
                marks.emplace_back(x - width / 2, y - height / 2);
    // Two pixels of face all round: the bevel and a pixel of room.
    const auto inner = [&inside](int x, int y) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (!inside(x + dx, y + dy)) return false;
        return true;
    };
    long sumX = 0, sumY = 0, count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (inside(x, y)) sumX += x, sumY += y, ++count;
    if (count == 0) return false;
    const int middleX = static_cast<int>(sumX / count), middleY = static_cast<int>(sumY / count);
    long best = -1;
    for (int cy = 0; cy < height; ++cy)
        for (int cx = 0; cx < width; ++cx) {
            const long d = static_cast<long>(cx - middleX) * (cx - middleX) +
                           static_cast<long>(cy - middleY) * (cy - middleY);
            if (best >= 0 && d >= best) continue;
            const bool fits = std::ranges::all_of(marks, [&](const auto& m) {
                return inner(cx + m.first, cy + m.second) &&
                       inner(cx + m.first + 1, cy + m.second + 1);
            });
            if (!fits) continue;
            best = d;
            signX = cx;
            signY = cy;
        }
    return best >= 0;
}

// Two frames stacked: pressed above (darker, the sign a pixel down and right), released below;
// the face where the shape holds, see-through elsewhere.
std::string ButtonPicture(const TravelButtonShape& button, const Sign& sign) {
    int width = 0, height = 0;
    TravelButtonSize(button, width, height);
    const HotQuad quad = QuadOf(button);
    const Inside inside = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height && quad.Contains(x, y) != 0;
    };
    int signX = width / 2, signY = height / 2;
    if (!SignPlace(width, height, inside, sign, signX, signY))
        std::fprintf(stderr, "travel labels: the sign of %s does not fit its face\n", button.name);
    IndexedImage strip(width, 2 * height, 0);
    strip.palette = {kSeeThrough};
    Painter paint(strip);
    for (int frame = 0; frame < 2; ++frame) {
        const bool pressed = frame == 0;
        const int top = frame * height;
        const uint32_t face = pressed ? 0x3A4660 : 0x566488;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (!inside(x, y)) continue;
                const bool edgeUp = !inside(x, y - 1) || !inside(x - 1, y);
                const bool edgeDown = !inside(x, y + 1) || !inside(x + 1, y);
                const uint32_t light = pressed ? 0x1C2230 : 0x9CA8C8;
                const uint32_t dark = pressed ? 0x9CA8C8 : 0x1C2230;
                paint.Set(x, top + y, edgeUp ? light : edgeDown ? dark : face);
            }
        const int shift = pressed ? 1 : 0;
        sign(paint, signX + shift, top + signY + shift, kSignInk);
    }
    return Gif(strip);
}

}  // namespace

bool LabelTravelPictures(std::vector<LibraryMember>& members, int screenWidth) {
    const std::optional<Fonts> fonts = MakeFonts();
    if (!fonts) return false;
    const Sign up = [](Painter& p, int cx, int cy, uint32_t ink) {
        Triangle(p, cx, cy, 0, -1, 7, ink);
    };
    const Sign down = [](Painter& p, int cx, int cy, uint32_t ink) {
        Triangle(p, cx, cy, 0, 1, 7, ink);
    };
    const Sign expand = [](Painter& p, int cx, int cy, uint32_t ink) {
        Triangle(p, cx - 2, cy, 1, 0, 5, ink);
        Triangle(p, cx + 3, cy, 1, 0, 5, ink);
    };
    const Sign lock = [](Painter& p, int cx, int cy, uint32_t ink) {
        p.Fill(cx - 5, cy - 1, cx + 5, cy + 6, ink);
        p.Fill(cx - 4, cy - 6, cx - 3, cy - 1, ink);
        p.Fill(cx + 3, cy - 6, cx + 4, cy - 1, ink);
        p.Fill(cx - 4, cy - 7, cx + 4, cy - 6, ink);
        p.Set(cx, cy + 2, 0x1C2230);
        p.Set(cx, cy + 3, 0x1C2230);
    };
    const Sign go = [&fonts](Painter& p, int cx, int cy, uint32_t ink) {
        p.Text(fonts->sign, "Go", cx, cy, ink);
    };
    for (LibraryMember& member : members) {
        int id = 0;
        char tail = 0;
        if (std::sscanf(member.name.c_str(), "trav%3d.gi%c", &id, &tail) == 2 && tail == 'f')
            member.data = StripPicture(id, *fonts);
        else if (std::sscanf(member.name.c_str(), "pict%3d.gi%c", &id, &tail) == 2 && tail == 'f')
            member.data = InfoPicture(id, *fonts);
    }
    const std::pair<const char*, const Sign*> kSigns[] = {{"travup.gif", &up},
                                                          {"travdn.gif", &down},
                                                          {"travlk.gif", &lock},
                                                          {"travex.gif", &expand},
                                                          {"travgo.gif", &go}};
    for (const TravelButtonShape& shape : TravelButtonShapes(screenWidth)) {
        const auto sign = std::ranges::find(kSigns, std::string(shape.name),
                                            [](const auto& s) { return std::string(s.first); });
        const auto member =
            std::ranges::find(members, std::string(shape.name), &LibraryMember::name);
        if (sign == std::end(kSigns) || member == members.end()) continue;
        member->data = ButtonPicture(shape, *sign->second);
    }
    return true;
}

}  // namespace testkit
