/*
 * Builds the screen tour's input script, runs the program once, and checks what it drew. Move,
 * Click, Drag, Key, TypeKeys, WaitUntilStill and Shot append timed lines to script_ in call order,
 * and Shot also records the step with the pointer position last set. Walk must come after every
 * Shot: it starts the program with that script and asks for the faces, views, window lists and
 * click probes that the recorded steps need. It then reads back each shot's 16-bit TGA dump and
 * frame and passes them to Check. Check compares each dump with its reference PNG and tests the
 * pointer, rectangles, controls' texts, marks, signs, fields, faces, icons and colours.
 */
#include "tests/screens/screen_tour.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "core/game_settings.h"
#include "game/game_state.h"
#include "graphics/gif_reader.h"
#include "testkit/build_paths.h"
#include "testkit/sample_game.h"
#include "testkit/sample_story.h"
#include "testkit/save_game_writer.h"
#include "testkit/stored_member.h"
#include "windows/string_ids.h"

namespace screens {
namespace {

namespace fs = std::filesystem;

// Used two ways: as the see-through colour that no dump may contain, and as the pixel of a faces
// dump where no window draws, which MatchControl skips.
constexpr uint16_t kMagenta = 0x7C1F;   // 255, 0, 255 in 5-5-5
// Replaced rectangles are judged in whole 8 x 8 blocks from their top-left, so a 20-pixel-wide
// rectangle gives two blocks per row and its last four columns go unchecked.
constexpr int kBlock = 8;               // the grid of a "replaced" rectangle's blocks
// For pointers other than the arrow, every pixel where the frame differs from the dump must lie
// within this many pixels of the pointer's place on each side.
constexpr int kOtherPointerReach = 32;  // a pointer picture's farthest pixel from its hot spot

// The screens the program opens: 640 x 480, and 800 x 600 in the wide display modes.
bool ScreenSize(int width, int height) {
    // ReadScreen and FromPicture return an empty Screen for any other size, so a dump of an
    // unexpected size fails Valid instead of being compared.
    return (width == 640 && height == 480) || (width == 800 && height == 600);
}

// The pixels start at zero; the count is computed in size_t before resizing.
Screen EmptyScreen(int width, int height) {
    Screen screen;
    screen.width = width;
    screen.height = height;
    screen.pixels.resize(static_cast<size_t>(width) * height);
    return screen;
}

// Keeps the top five bits of each 8-bit channel (red bits 23-19, green 15-11, blue 7-3) and drops
// the top byte. For example, 0xFF00FF gives 31 << 10 | 0 | 31 = 0x7C1F, and green 0xC6 gives 24 <<
// 5.
uint16_t To555(uint32_t argb) {
    return static_cast<uint16_t>(((argb >> 19) & 0x1F) << 10 | ((argb >> 11) & 0x1F) << 5 |
                                 ((argb >> 3) & 0x1F));
}

// Widens each five-bit channel back to eight bits by repeating its top three bits below it: 31
// gives 248 | 7 = 255, and 24 gives 192 | 6 = 198. So 0xC6 survives To555 and back, but 0xC0 comes
// back as 0xC6.
uint32_t ToRgb(uint16_t pixel) {
    const auto widen = [](uint32_t five) { return (five << 3) | (five >> 2); };
    return widen((pixel >> 10) & 0x1F) << 16 | widen((pixel >> 5) & 0x1F) << 8 |
           widen(pixel & 0x1F);
}

// One frame of the arrow: its drawn pixels, offsets from the hot spot (the tip).
struct ArrowPixel {
    int dx;
    int dy;
    // The pixel's colour in 5-5-5, as a dump stores it.
    uint16_t value;
};
// Built once on the first call: two frames lie side by side in the sample arrow strip, each
// kSampleArrowSize square. Pixels of the strip's key colour are left out, so only the arrow's own
// pixels are matched.
const std::vector<std::vector<ArrowPixel>>& ArrowFrames() {
    static const std::vector<std::vector<ArrowPixel>> frames = [] {
        const testkit::RgbImage strip = testkit::SampleArrowStrip();
        std::vector<std::vector<ArrowPixel>> all(2);
        for (int frame = 0; frame < 2; ++frame)
            for (int y = 0; y < testkit::kSampleArrowSize; ++y)
                for (int x = 0; x < testkit::kSampleArrowSize; ++x) {
                    // Frame 1 is read from the strip's columns starting at kSampleArrowSize.
                    const uint32_t argb = strip.At(frame * testkit::kSampleArrowSize + x, y);
                    if (argb != testkit::kSampleArrowKey) all[frame].push_back({x, y, To555(argb)});
                }
        return all;
    }();
    return frames;
}

// True when every drawn pixel of either frame matches at its offset from (x, y). The offsets are
// never negative and x, y start at 0, so only the right and bottom edges need a bounds test. An
// arrow cut off there counts as absent.
bool ArrowAt(const Screen& screen, int x, int y) {
    for (const auto& frame : ArrowFrames()) {
        bool all = true;
        for (const ArrowPixel& p : frame) {
            const int px = x + p.dx, py = y + p.dy;
            if (px >= screen.width || py >= screen.height || screen.At(px, py) != p.value) {
                all = false;
                break;
            }
        }
        // The first frame that matches whole is enough.
        if (all) return true;
    }
    return false;
}

// The hot spots of every whole picture of the arrow on the screen.
std::vector<std::pair<int, int>> FindArrows(const Screen& screen) {
    std::vector<std::pair<int, int>> found;
    // Tries every pixel as a hot spot, so two arrows, or an arrow and a matching pattern
    // elsewhere, both appear in the result.
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
            if (ArrowAt(screen, x, y)) found.emplace_back(x, y);
    return found;
}

// Shared edges count as held, so a rectangle holds itself.
bool Holds(const Rect& outer, const Rect& inner) {
    return outer.x <= inner.x && outer.y <= inner.y &&
           outer.x + outer.width >= inner.x + inner.width &&
           outer.y + outer.height >= inner.y + inner.height;
}

// For example, {96, 88, 448, 296} gives "(96, 88) 448 x 296".
std::string Where(const Rect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ") " + std::to_string(r.width) +
           " x " + std::to_string(r.height);
}

// Only the exact value "1" switches to writing references; any other value, or none, means
// comparing.
bool Update() {
    const char* update = std::getenv("WARDHALL_SCREENS_UPDATE");
    return update != nullptr && std::string(update) == "1";
}

// Pictures written for a failing step (dump, difference, faces, view) go here in the build tree,
// never beside the references.
fs::path ActualDir() {
    return fs::path(WARDHALL_BINARY_DIR) / "screens-actual";
}

// The sample's picture of that name in the main picture library of a screen width, decoded
// once; null when it is not a GIF of that library.
const GifPicture* SamplePicture(const std::string& name, int screenWidth) {
    // Keyed by screen width and name. A null result is cached too, so a name that is missing or
    // does not decode as a GIF is searched for only once. The stored unique_ptr keeps the returned
    // pointer valid for the whole run.
    static std::map<std::pair<int, std::string>, std::unique_ptr<GifPicture>> decoded;
    auto found = decoded.find({screenWidth, name});
    if (found != decoded.end()) return found->second.get();
    // Each width's library is read from the sample once and kept for later names.
    static std::map<int, std::vector<testkit::LibraryMember>> libraries;
    auto library = libraries.find(screenWidth);
    if (library == libraries.end())
        library = libraries.emplace(screenWidth, testkit::SampleGraphics(screenWidth)).first;
    std::unique_ptr<GifPicture> picture;
    for (const testkit::LibraryMember& m : library->second) {
        // Only the first member with the name counts: the loop breaks after it whether or not it
        // decodes.
        if (m.name != name) continue;
        auto gif = std::make_unique<GifPicture>();
        if (DecodeGifPicture(reinterpret_cast<const uint8_t*>(m.data.data()), m.data.size(), *gif))
            picture = std::move(gif);
        break;
    }
    return decoded.emplace(std::pair{screenWidth, name}, std::move(picture)).first->second.get();
}

// The picture of that name in the library file at 'path', a member stored as it is (as the
// sample's libraries hold their pictures), decoded once for the member's bytes (each walk writes
// its own game, at the same path or not); null when there is none.
const GifPicture* LibraryPicture(const fs::path& path, const std::string& name) {
    // Keyed by the hash of the member's bytes and its name, not by the path. Walks that write the
    // same bytes share one decoded picture, while changed bytes under the same name are decoded
    // again.
    const std::optional<std::string> bytes = testkit::StoredMember(path, name);
    static std::map<std::pair<size_t, std::string>, std::unique_ptr<GifPicture>> decoded;
    const std::pair key{std::hash<std::string>{}(bytes.value_or(std::string())), name};
    if (const auto found = decoded.find(key); found != decoded.end()) return found->second.get();
    std::unique_ptr<GifPicture> picture;
    auto gif = std::make_unique<GifPicture>();
    if (bytes &&
        DecodeGifPicture(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), *gif))
        picture = std::move(gif);
    return decoded.emplace(key, std::move(picture)).first->second.get();
}

// A file of the game folder named without regard to letter case, as the program finds it.
fs::path InGame(const fs::path& game, const std::string& name) {
    // The error_code form keeps a missing folder from throwing. The first case-insensitive match
    // in directory order wins, so "fonts.ls" finds "FONTS.LS". With no match, the name is joined
    // as given even though no such file exists.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(game, error))
        if (strcasecmp(entry.path().filename().c_str(), name.c_str()) == 0) return entry.path();
    return game / name;
}

const GifPicture* FacePicture(const Face& face, const fs::path& game, int screenWidth) {
    // An empty library name means the sample's main picture library at the screen's width;
    // otherwise the named library file is looked up in the game folder.
    return face.library.empty() ? SamplePicture(face.picture, screenWidth)
                                : LibraryPicture(InGame(game, face.library), face.picture);
}

// A dump's pixels for the screen text reader.
testkit::DumpPixels Pixels(const Screen& screen) {
    // Copied pixel by pixel as the 16-bit values the dump holds.
    testkit::DumpPixels pixels;
    pixels.width = screen.width;
    pixels.height = screen.height;
    pixels.at.assign(screen.pixels.begin(), screen.pixels.end());
    return pixels;
}

// A step whose name promises a box or a question.
bool PromisesABox(const std::string& name) {
    // True for a name ending in "-question", or holding "-box" or "warning" anywhere. So
    // "quit-question" and "save-box-open" qualify, and "questionable" does not.
    const auto ends = [&](const std::string& end) {
        return name.size() >= end.size() &&
               name.compare(name.size() - end.size(), end.size(), end) == 0;
    };
    return ends("-question") || name.find("-box") != std::string::npos ||
           name.find("warning") != std::string::npos;
}

// The 16-byte buffer holds the formatted name; "inv%03d.gif" with 7 gives "inv007.gif", and a
// longer result is cut to 15 characters by snprintf.
std::string Numbered(const char* format, int n) {
    char name[16];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

}  // namespace

// One-frame item picture from inv.ls, e.g. item 42 gives inv042.gif, placed with its top-left at
// (x, y).
Face Item(int item, int x, int y) {
    return {Numbered("inv%03d.gif", item), 1, 0, x, y, "inv.ls"};
}

// One-frame destination picture from travel.ls, numbered like the items.
Face Destination(int id, int x, int y) {
    return {Numbered("trav%03d.gif", id), 1, 0, x, y, "travel.ls"};
}

fs::path ReferencePicture(const std::string& name) {
    // Names that start with "player-" take their reference from expected-player, all others from
    // expected; "player-menu" maps to tests/screens/expected-player/player-menu.png.
    const bool player = name.rfind("player-", 0) == 0;
    return fs::path(WARDHALL_SOURCE_DIR) / "tests" / "screens" /
           (player ? "expected-player" : "expected") / (name + ".png");
}

// When the sizes differ, every pixel of actual counts as differing and expected is never read.
// Otherwise a pixel differs when its 0xRRGGBB value differs. The diff starts as a copy of actual:
// differing pixels turn red, and the rest go to grey at the channel sum over 12, so white becomes
// 0x3F3F3F.
Difference Compare(const RgbPicture& actual, const RgbPicture& expected, RgbPicture* diff) {
    Difference result;
    const bool sized = expected.width == actual.width && expected.height == actual.height;
    if (diff != nullptr) *diff = actual;
    int left = actual.width, top = actual.height, right = -1, bottom = -1;
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x) {
            const uint32_t a = actual.At(x, y);
            if (!sized || a != expected.At(x, y)) {
                ++result.differing;
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
                if (diff != nullptr) diff->Set(x, y, 0xFF0000);
            } else if (diff != nullptr) {
                const uint32_t grey = (((a >> 16) & 0xFF) + ((a >> 8) & 0xFF) + (a & 0xFF)) / 12;
                diff->Set(x, y, grey * 0x010101);
            }
        }
    // With nothing differing, box keeps its default value.
    if (result.differing > 0) result.box = {left, top, right - left + 1, bottom - top + 1};
    return result;
}

Screen FromPicture(const RgbPicture& picture) {
    // Any size other than the program's two gives an empty Screen.
    if (!ScreenSize(picture.width, picture.height)) return {};
    Screen screen = EmptyScreen(picture.width, picture.height);
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
            screen.pixels[static_cast<size_t>(y) * screen.width + x] = To555(picture.At(x, y));
    return screen;
}

namespace {

// Calls 'each' with the place on the screen and the colour (0xRRGGBB) of every pixel the face
// draws: its frame, or the part of it, the see-through colours (252, 0, 252 and the pointer
// pictures' 255, 0, 255) left out.
template <class Each>
void ForEachDrawnPixel(const GifPicture& picture, const Face& face, Each each) {
    // With no frames nothing is drawn, which also keeps the division below from being by zero.
    // Each frame is picture.height / frames rows high: a 10-frame, 200-row picture has 20-row
    // frames, and frame 3 starts at row 60. The part is clipped to one frame.
    if (face.frames < 1) return;
    const int height = picture.height / face.frames;
    const Rect part = face.part.width > 0 ? face.part : Rect{0, 0, picture.width, height};
    for (int y = std::max(part.y, 0); y < std::min(part.y + part.height, height); ++y)
        for (int x = std::max(part.x, 0); x < std::min(part.x + part.width, picture.width); ++x) {
            const uint8_t index =
                picture.pixels[static_cast<size_t>(face.frame * height + y) * picture.width + x];
            const uint8_t* rgb = &picture.colorMap[static_cast<size_t>(index) * 3];
            // Skips a pixel whose red and blue are both 252 or both 255 and whose green is 0;
            // every other colour counts as drawn.
            if ((rgb[0] == 252 || rgb[0] == 255) && rgb[1] == 0 && rgb[2] == rgb[0]) continue;
            // The part's top-left pixel lands at (face.x, face.y), whatever the part's offset in
            // the frame.
            each(face.x + x - part.x, face.y + y - part.y,
                 uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2]);
        }
}

}  // namespace

// With no picture, drawn stays 0, which the caller's check reports. Pixels falling off the screen
// are neither drawn nor compared. The first mismatch's place is kept through the post-increment
// test.
FaceMatch MatchFace(const Screen& screen, const Face& face, const fs::path& game) {
    FaceMatch match;
    const GifPicture* picture = FacePicture(face, game, screen.width);
    if (picture == nullptr) return match;
    ForEachDrawnPixel(*picture, face, [&](int sx, int sy, uint32_t colour) {
        if (sx < 0 || sy < 0 || sx >= screen.width || sy >= screen.height) return;
        ++match.drawn;
        if (screen.At(sx, sy) != To555(colour) && match.differing++ == 0) {
            match.firstX = sx;
            match.firstY = sy;
        }
    });
    return match;
}

// An explicit click offset wins when both parts are non-negative. Otherwise the mean of the drawn
// pixels is used; Walk probes this point and Check looks it up, so both must reach the same
// answer.
std::pair<int, int> ClickPoint(const Face& face, const fs::path& game, int screenWidth) {
    if (face.clickX >= 0 && face.clickY >= 0) return {face.x + face.clickX, face.y + face.clickY};
    const Rect r = FaceRect(face, game, screenWidth);
    const GifPicture* picture = FacePicture(face, game, screenWidth);
    long sumX = 0, sumY = 0, count = 0;
    if (picture != nullptr)
        ForEachDrawnPixel(*picture, face, [&](int sx, int sy, uint32_t) {
            sumX += sx;
            sumY += sy;
            ++count;
        });
    // Nothing drawn, or no picture: the middle of the face's rectangle, from FaceRect.
    if (count == 0) return {r.x + r.width / 2, r.y + r.height / 2};
    // The middle of a face drawn in two pieces, or about a hole, may be none of its own: the
    // drawn pixel nearest it.
    const long middleX = sumX / count, middleY = sumY / count;
    std::pair<int, int> nearest{r.x, r.y};
    long best = -1;
    // Of pixels at equal distance, the first in scan order wins because the comparison is strict.
    ForEachDrawnPixel(*picture, face, [&](int sx, int sy, uint32_t) {
        const long d = (sx - middleX) * (sx - middleX) + (sy - middleY) * (sy - middleY);
        if (best < 0 || d < best) {
            best = d;
            nearest = {sx, sy};
        }
    });
    return nearest;
}

// Compares the four colour frames of the verb icon's animation and keeps the one with the fewest
// differing pixels, frame 0 on a tie. Indices 0 and 1 are never drawn. A visible rectangle of
// non-zero width limits which pixels count.
FaceMatch MatchIcon(const Screen& screen, const Icon& icon) {
    const testkit::VerbIconPicture picture = testkit::VerbIconPixels(icon.animation);
    FaceMatch best;
    for (int frame = 0; frame < 4; ++frame) {
        FaceMatch match;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const int sx = icon.x + x, sy = icon.y + y;
                const uint8_t index = picture.indices[static_cast<size_t>(y) * picture.width + x];
                if (index < 2 || sx < 0 || sy < 0 || sx >= screen.width || sy >= screen.height)
                    continue;
                const Rect& v = icon.visible;
                if (v.width > 0 &&
                    (sx < v.x || sy < v.y || sx >= v.x + v.width || sy >= v.y + v.height))
                    continue;
                ++match.drawn;
                if (screen.At(sx, sy) != To555(testkit::VerbIconColour(index, frame)) &&
                    match.differing++ == 0) {
                    match.firstX = sx;
                    match.firstY = sy;
                }
            }
        if (frame == 0 || match.differing < best.differing) best = match;
    }
    return best;
}

namespace {

// The tests' interface font's reply line: the font's height and an eighth of it above and below.
int ReplyLine() {
    // For example, a 16-pixel font gives 16 + 2 * 2 = 20 and a 12-pixel one 12 + 2 * 1 = 14.
    const int font = testkit::SampleInterfaceFontHeight();
    return font + 2 * (font / 8);
}

// The reply menu's top: five lines and its margins above the screen's foot, moved up clear of
// the caption band.
int KeeperMenuTop(bool wide) {
    // With 20-pixel lines on the narrow screen, top is 480 - 110 = 370 and bottom is 370 + 60 + 10
    // - 1 = 439. That reaches the band at 420, so top moves up by 439 - 420 + 4 = 23 to 347. On
    // the wide screen, top starts at 490 and ends at 427.
    const int line = ReplyLine();
    const int foot = wide ? 600 : 480, band = wide ? 500 : 420;
    const int top = foot - (5 * line + 2 * 5);
    const int bottom = 3 * line + top + 2 * 5 - 1;
    return bottom >= band ? top - (bottom - band + 4) : top;
}

// The row's text comes from the story keeper's replies, in the caption ink and reply font, with no
// hot keys, owned by a ResponseMenu window.
Caption Reply(Rect area, int row) {
    return {
        area, testkit::kStoryKeeperReplies[row], kCaptionInk, kReplyFont, false, {"ResponseMenu"}};
}

}  // namespace

// Middle of the row: 347 + row * 20 + 10 with 20-pixel lines on the narrow screen, so row 0 is
// clicked at y 357.
int KeeperReplyY(int row, bool wide) {
    return KeeperMenuTop(wide) + row * ReplyLine() + ReplyLine() / 2;
}

// The area starts 3 pixels below the row's top and is 4 pixels taller than a line; narrow row 1
// with 20-pixel lines gives {324, 370, 310, 24}.
Caption KeeperReply(int row, bool wide) {
    return Reply({wide ? 500 : 324, KeeperMenuTop(wide) + row * ReplyLine() + 3, wide ? 296 : 310,
                  ReplyLine() + 4},
                 row);
}

// Rows are 24 pixels apart from 350, or from 430 when wide; narrow row 2 is at 398.
int PlayerReplyY(int row, bool wide) {
    return (wide ? 430 : 350) + 24 * row;
}

// A 24-pixel band centred on the row's y, so narrow row 2 spans 386 to 409.
Caption PlayerReply(int row, bool wide) {
    return Reply({wide ? 500 : 340, PlayerReplyY(row, wide) - 12, 296, 24}, row);
}

// The expectation records a failure but does not stop: a caption is still returned with whatever
// text the template gave. Hot keys are on, so the '&' marks of the template text are read as
// underlines.
Caption DialogButton(int dialog, int id, Rect area, uint32_t ink) {
    const TemplateItem item = TemplateControl(dialog, id);
    EXPECT_TRUE(item.found && !item.text.empty())
        << "dialog " << dialog << " has no button " << id << " with a caption";
    return {area, item.text, ink, kDialogFont, true, {"Button", id}};
}

// Takes the area from the template's pixel placement, moved by (dx, dy): a button at (100, 200)
// with dx 80 is read at x 180.
Caption DialogButton(int dialog, int id, int dx, int dy, uint32_t ink) {
    const TemplateItem item = TemplateControl(dialog, id);
    EXPECT_TRUE(item.placed) << "dialog " << dialog << " does not place button " << id;
    return DialogButton(dialog, id, {item.x + dx, item.y + dy, item.width, item.height}, ink);
}

// The frame count is the template's n:, at least 1 even when missing. A negative frame picks the
// last one, so n:3 with frame -1 checks frame 2.
Face TemplatePicture(int dialog, int id, int frame, int dx, int dy) {
    const TemplateItem item = TemplateControl(dialog, id);
    EXPECT_TRUE(item.placed && !item.picture.empty() && item.frames > 0)
        << "dialog " << dialog << " has no picture button " << id;
    const int frames = std::max(item.frames, 1);
    return {item.picture, frames,        frame < 0 ? frames - 1 : frame,
            item.x + dx,  item.y + dy,   item.library,
            {},           {"Button", id}};
}

// Marked as handwriting, so Check reads it with ShowsLineIn instead of ShowsIn.
Caption Handwritten(Rect area, std::string line, uint32_t ink, Owner owner) {
    Caption caption{area, std::move(line), ink, kHandwritingFont, false, std::move(owner)};
    caption.handwriting = true;
    return caption;
}

namespace {

// Seven columns, eight rows: '#' must show the sign's ink and '.' its ground; Check skips any
// other character.
const std::vector<std::string> kArrowDown = {"..###..", "..###..", "..###..", "..###..",
                                             "#######", ".#####.", "..###..", "...#..."};

}  // namespace

// Black on a ground of 0x736B52, its top-left at (x, y).
Sign DownArrow(int x, int y, Owner owner) {
    return {x, y, kArrowDown, 0x000000, 0x736B52, std::move(owner)};
}

Sign UpArrow(int x, int y, Owner owner) {
    // The same rows in reverse order, so the point is at the top.
    return {x, y, {kArrowDown.rbegin(), kArrowDown.rend()}, 0x000000, 0x736B52, std::move(owner)};
}

Sign DropDownArrow(int x, int y, Owner owner) {
    // The down arrow with a full-width bar added below, nine rows in all.
    Sign sign = DownArrow(x, y, std::move(owner));
    sign.rows.push_back("#######");
    return sign;
}

Face ConfigTab(int n, bool current, int dx, int dy) {
    // cfgtab.gif has ten frames, two per tab: 2n for a tab shown behind and 2n + 1 for the current
    // one. Tab 2 current is frame 5 at (360 + dx, 86 + dy).
    constexpr int kTabLeft[5] = {180, 270, 360, 450, 541};
    return {"cfgtab.gif", 10, 2 * n + (current ? 1 : 0), kTabLeft[n] + dx, 86 + dy, "graphics.ls"};
}

Mark MasterMute(bool set) {
    // Always focused, so MarkProblem expects black edges whether or not it is set.
    Mark mark{Mark::Kind::kCheckBox, {89, 395, 15, 15}, set, {"Checkbox", 2301}};
    mark.focused = true;
    return mark;
}

Caption PuzzleExit(uint32_t ink, Rect area) {
    // Read in the program's font from the shipped string table; id 1 is the button both the
    // dialogs' OK and Exit use.
    return {area,  ShippedText(kStrExit), ink, kProgramFont,
            false, {"Button", 1}};  // the dialogs' OK and Exit
}

Owner ConfigPage(int n) {
    // Indexed by page number 0 to 5.
    const Owner pages[6] = {{"BrightnessDlg", 1026},  {"AudioOptionsPage", 1022},
                            {"KeyConfigDlg", 1024},   {"DisplayOptionsPage", 1025},
                            {"DriveSelectDlg", 1023}, {"AdvancedOptionsPage", 1047}};
    return pages[n];
}

std::string MoneyQuestion(int price) {
    // Every '*' becomes the price: "Pay * coins" with 25 gives "Pay 25 coins". The next search
    // starts at the inserted digits, which hold no '*'.
    std::string text = ShippedText(kStrMoneyQuestion);
    for (size_t at = text.find('*'); at != std::string::npos; at = text.find('*', at))
        text.replace(at, 1, std::to_string(price));
    return text;
}

Rect FaceRect(const Face& face, const fs::path& game, int screenWidth) {
    // A part gives its own size. Otherwise one frame of the picture is used: 90 x 200 with 10
    // frames gives 90 x 20. With no picture or no frames the rectangle is empty at the face's
    // place.
    if (face.part.width > 0) return {face.x, face.y, face.part.width, face.part.height};
    const GifPicture* picture = FacePicture(face, game, screenWidth);
    if (picture == nullptr || face.frames < 1) return {face.x, face.y, 0, 0};
    return {face.x, face.y, picture->width, picture->height / face.frames};
}

std::string MarkProblem(const Screen& screen, const Mark& mark) {
    // The radio test reads two pixels outside the box, so the box must keep a 2-pixel margin
    // inside the screen and be at least 5 pixels each way.
    const Rect& b = mark.box;
    if (b.x < 2 || b.y < 2 || b.x + b.width + 2 > screen.width ||
        b.y + b.height + 2 > screen.height || b.width < 5 || b.height < 5)
        return "lies outside the screen";
    // The centre pixel must be the mark colour exactly when the mark is set.
    const int cx = b.x + b.width / 2, cy = b.y + b.height / 2;
    const uint16_t markPixel = To555(kMarkColour);
    if (mark.kind == Mark::Kind::kRadio) {
        // Each corner of the diamond drawn over the ground beside it.
        const int corners[4][4] = {{cx, b.y, cx, b.y - 2},
                                   {b.x, cy, b.x - 2, cy},
                                   {b.x + b.width - 1, cy, b.x + b.width + 1, cy},
                                   {cx, b.y + b.height - 1, cx, b.y + b.height + 1}};
        for (const auto& c : corners)
            if (screen.At(c[0], c[1]) == screen.At(c[2], c[3]))
                return "has no corner drawn at (" + std::to_string(c[0]) + ", " +
                       std::to_string(c[1]) + ")";
    } else {
        // The lit edges and the shaded ones, each one colour.
        const uint16_t lit = To555(mark.focused ? 0 : mark.set ? kBoxShaded : kBoxLit);
        const uint16_t shaded = To555(mark.focused ? 0 : mark.set ? kBoxLit : kBoxShaded);
        const int right = b.x + b.width - 1, bottom = b.y + b.height - 1;
        // Stops one short, so the top-right and bottom-left corners are judged with the bottom and
        // right edges. The left edge is walked for b.width - 1 pixels too.
        for (int k = 0; k < b.width - 1; ++k)
            if (screen.At(b.x + k, b.y) != lit || screen.At(b.x, b.y + k) != lit)
                return "has no " +
                       std::string(mark.focused ? "black"
                                   : mark.set   ? "shaded"
                                                : "lit") +
                       " top and left edge (" + (mark.set ? "set" : "clear") + ")";
        for (int k = 0; k < b.width; ++k)
            if (screen.At(b.x + k, bottom) != shaded || screen.At(right, b.y + k) != shaded)
                return "has no " +
                       std::string(mark.focused ? "black"
                                   : mark.set   ? "lit"
                                                : "shaded") +
                       " bottom and right edge (" + (mark.set ? "set" : "clear") + ")";
    }
    // Reached only when the edges or corners passed; an empty string means no problem.
    if ((screen.At(cx, cy) == markPixel) != mark.set)
        return mark.set ? "shows no mark" : "shows a mark";
    return {};
}

namespace {

// A window's words: "class id left top right bottom" (the class may hold blanks).
std::optional<ShownWindow> ReadWindow(const std::string& line) {
    // The five numbers at the end; the class before them.
    size_t end = line.size();
    // Words are taken from the end, so a class with blanks stays whole. Right and bottom are
    // inclusive: "Button 2095 455 368 490 387" gives id 2095 and the box (455, 368) 36 x 20.
    int numbers[5];
    for (int k = 4; k >= 0; --k) {
        const size_t space = end == 0 ? std::string::npos : line.rfind(' ', end - 1);
        // No space left, or an empty word (two spaces together, or a trailing space), rejects the
        // line.
        if (space == std::string::npos || space + 1 >= end) return std::nullopt;
        const std::string number = line.substr(space + 1, end - space - 1);
        char* after = nullptr;
        numbers[k] = static_cast<int>(std::strtol(number.c_str(), &after, 10));
        // strtol must use the whole word, so "12px" or an empty word is rejected.
        if (after == number.c_str() || *after != 0) return std::nullopt;
        end = space;
    }
    // Nothing before the numbers means no class, and the line is rejected.
    if (end == 0) return std::nullopt;
    return ShownWindow{
        line.substr(0, end),
        numbers[0],
        {numbers[1], numbers[2], numbers[3] - numbers[1] + 1, numbers[4] - numbers[2] + 1}};
}

}  // namespace

// Lines starting "click " are probes: "click x y -" reached nothing, and "click x y <window>"
// names the window reached. Every other line is a window. Lines that do not parse are dropped
// without notice.
WindowList ReadWindowList(const std::string& text) {
    WindowList list;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("click ", 0) != 0) {
            if (const std::optional<ShownWindow> w = ReadWindow(line)) list.shown.push_back(*w);
            continue;
        }
        ProbedClick click;
        std::istringstream words(line.substr(6));
        std::string reached;
        // get() must consume exactly the one space between y and the rest of the line.
        if (!(words >> click.x >> click.y) || words.get() != ' ' || !std::getline(words, reached))
            continue;
        if (reached != "-") {
            const std::optional<ShownWindow> w = ReadWindow(reached);
            if (!w) continue;
            click.reached = true;
            click.window = *w;
        }
        list.clicks.push_back(click);
    }
    return list;
}

// True when any pixel in r differs from r's top-left pixel; a rectangle of zero width or height is
// never drawn.
bool SomethingDrawn(const Screen& screen, const Rect& r) {
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            if (screen.At(x, y) != screen.At(r.x, r.y)) return true;
    return false;
}

// Counts the pixels of r, clipped to the screen, where the dump differs from the view drawn
// without the object. Screens of different sizes count 0. Check wants at least half: a 40 x 30
// object needs 600.
int ObjectPixels(const Screen& dump, const Screen& without, const Rect& r) {
    if (without.width != dump.width || without.height != dump.height) return 0;
    int differing = 0;
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, dump.height); ++y)
        for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, dump.width); ++x)
            differing += dump.At(x, y) != without.At(x, y);
    return differing;
}

// area counts every pixel of r on the screen. Pixels where the faces are magenta (no window draws
// there) are not compared. A mismatched size leaves every count at 0.
ControlMatch MatchControl(const Screen& dump, const Screen& faces, const Rect& r) {
    ControlMatch m;
    if (faces.width != dump.width || faces.height != dump.height) return m;
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, dump.height); ++y)
        for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, dump.width); ++x) {
            const uint16_t face = faces.At(x, y);
            ++m.area;
            if (face == kMagenta) continue;
            ++m.drawn;
            if (face != dump.At(x, y) && m.differing++ == 0) {
                m.firstX = x;
                m.firstY = y;
            }
        }
    return m;
}

// Colours are compared in 5-5-5, so any two colours with the same top five bits per channel count
// alike, such as 0xFFE7BD and 0xF8E0B8.
int PixelsOfColour(const Screen& screen, const Rect& r, uint32_t rgb) {
    const uint16_t pixel = To555(rgb);
    int count = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            count += screen.At(x, y) == pixel;
    return count;
}

// Accepts only an uncompressed true-colour TGA (type byte 2) with 16-bit pixels, with
// little-endian size at bytes 12 to 15. It skips the image-ID bytes counted in byte 0. Rows run
// top first when bit 0x20 of byte 17 is set, else bottom first. Any mismatch gives an empty
// Screen.
Screen ReadScreen(const std::string& tga) {
    const auto byte = [&](size_t at) { return static_cast<uint8_t>(tga[at]); };
    if (tga.size() < 18u || byte(2) != 2 || byte(16) != 16) return {};
    const int width = byte(12) | byte(13) << 8, height = byte(14) | byte(15) << 8;
    if (!ScreenSize(width, height)) return {};
    const size_t start = 18u + byte(0);
    // The file must hold two bytes for every pixel after the header and ID.
    if (tga.size() < start + 2u * width * height) return {};
    const bool topFirst = (byte(17) & 0x20) != 0;
    Screen screen = EmptyScreen(width, height);
    for (int y = 0; y < height; ++y) {
        const int row = topFirst ? y : height - 1 - y;
        for (int x = 0; x < width; ++x) {
            const size_t at = start + (static_cast<size_t>(row) * width + x) * 2;
            screen.pixels[static_cast<size_t>(y) * width + x] =
                static_cast<uint16_t>(byte(at) | byte(at + 1) << 8);
        }
    }
    return screen;
}

// Widens each pixel with ToRgb, so a reference written from a dump holds only colours that come
// back to the same 5-5-5 value.
RgbPicture ToPicture(const Screen& screen) {
    RgbPicture picture;
    picture.width = screen.width;
    picture.height = screen.height;
    picture.rgb.resize(static_cast<size_t>(screen.width) * screen.height * 3);
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
            picture.Set(x, y, ToRgb(screen.At(x, y)));
    return picture;
}

// Reread from the source tree on each call, so Shot sees edits made during a run. Blank and '#'
// lines and lines with no space are skipped. The name ends at the first space and the text starts
// after the run of spaces, so "quit-box   Quit?" gives ("quit-box", "Quit?").
std::vector<std::pair<std::string, std::string>> ListedSteps() {
    std::vector<std::pair<std::string, std::string>> steps;
    std::ifstream in(fs::path(WARDHALL_SOURCE_DIR) / "tests" / "screens" / "steps.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        size_t text = space;
        while (text < line.size() && line[text] == ' ')
            ++text;
        steps.emplace_back(line.substr(0, space), line.substr(text));
    }
    return steps;
}

// The program's font has one reader built with no data. Other fonts come from the game folder's
// fonts.ls, keyed by name and a hash of their bytes, so a walk that writes different font data
// gets a new reader. A reader that fails to load stays cached and keeps returning null.
testkit::ScreenText* ScreenTour::Reader(const std::string& font) {
    if (font == kProgramFont) {
        auto& reader = readers_[font];
        if (reader == nullptr) reader = std::make_unique<testkit::ScreenText>();
        return reader->Loaded() ? reader.get() : nullptr;
    }
    const std::optional<std::string> data = testkit::StoredMember(InGame(game_, "fonts.ls"), font);
    if (!data) return nullptr;
    const std::string key = font + ":" + std::to_string(std::hash<std::string>{}(*data));
    auto& reader = readers_[key];
    if (reader == nullptr) reader = std::make_unique<testkit::ScreenText>(*data);
    return reader->Loaded() ? reader.get() : nullptr;
}

// Pictures, icons, colours and objects never name an owner, so only these five lists decide
// whether a window list is needed.
bool ScreenTour::Owned(const Step& step) {
    for (const Caption& c : step.captions)
        if (!c.owner.kind.empty()) return true;
    for (const Mark& m : step.marks)
        if (!m.owner.kind.empty()) return true;
    for (const Field& f : step.fields)
        if (!f.owner.kind.empty()) return true;
    for (const Sign& sign : step.signs)
        if (!sign.owner.kind.empty()) return true;
    for (const Face& face : step.faces)
        if (!face.owner.kind.empty()) return true;
    return false;
}

// The sample game is written only after the base setup, and before any test body calls PutPlayer
// or writes a save into game_.
void ScreenTour::SetUp() {
    SampleRunTest::SetUp();
    actualDir_ = ActualDir();
    LayOutSample();
}

void ScreenTour::LayOutSample() {
    testkit::SampleGameOptions options;
    options.standInSpeech = true;
    ASSERT_TRUE(testkit::WriteSampleGame(game_, options));
    // The drive table is read from the game just written.
    drives_ = testkit::SampleDriveTable(game_);
}

// Lines go into the script in call order, not time order. The pointer place is kept for the next
// Shot to check.
void ScreenTour::Move(int ms, int x, int y) {
    script_ += std::to_string(ms) + " move " + std::to_string(x) + " " + std::to_string(y) + "\n";
    pointerKnown_ = true;
    pointerX_ = x;
    pointerY_ = y;
}

// e2e::ClickAt supplies the click's lines; the pointer is taken to rest where it clicked.
void ScreenTour::Click(int ms, int x, int y) {
    script_ += e2e::ClickAt(ms, x, y);
    pointerKnown_ = true;
    pointerX_ = x;
    pointerY_ = y;
}

// Uses the same point Walk asks the program to probe, so the click lands where the owner check
// looks.
void ScreenTour::ClickFace(int ms, const Face& face) {
    const auto [x, y] = ClickPoint(face, game_, screenWidth_);
    Click(ms, x, y);
}

// Moves at ms, presses at ms + 20, moves a quarter of the way every 30 ms, and lets go at ms +
// 170. From (32, 32) to (300, 240), the move at ms + 80 goes to (166, 136). The last move lands on
// the target before the release.
void ScreenTour::Drag(int ms, int fromX, int fromY, int toX, int toY) {
    const auto at = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y) + "\n"; };
    script_ += std::to_string(ms) + " move " + at(fromX, fromY);
    script_ += std::to_string(ms + 20) + " down left " + at(fromX, fromY);
    for (int step = 1; step <= 4; ++step)
        script_ += std::to_string(ms + 20 + 30 * step) + " move " +
                   at(fromX + (toX - fromX) * step / 4, fromY + (toY - fromY) * step / 4);
    script_ += std::to_string(ms + 170) + " up left " + at(toX, toY);
    pointerKnown_ = true;
    pointerX_ = toX;
    pointerY_ = toY;
}

// A frame-only step asks for no dump, and its pointer check runs on the frame alone. Every step
// asks for a frame 40 ms later. The recorded pointer is the one set by the last Move, Click or
// Drag call before this one, whatever their times.
void ScreenTour::Shot(int ms, const Step& step) {
    bool listed = false;
    for (const auto& [name, text] : ListedSteps())
        listed = listed || name == step.name;
    // The step must have a line in steps.txt. A box-like name needs text to read, and a frame-only
    // step may not name owners because window lists are written only beside dumps.
    EXPECT_TRUE(listed) << "step " << step.name << " is not listed in tests/screens/steps.txt";
    EXPECT_TRUE(!PromisesABox(step.name) || !step.texts.empty())
        << "step " << step.name << " promises a box or a question, and reads no text of it";
    EXPECT_TRUE(!step.frameOnly || !Owned(step))
        << "step " << step.name << " is frame-only, and names controls' owners: the list of "
        << "windows is written beside a dump";
    if (!step.frameOnly) script_ += e2e::DumpAt(ms);
    script_ += std::to_string(ms + 40) + " frame\n";
    // Walk numbers dumps over the non-frame-only entries and frames over all entries, in this
    // order.
    shots_.push_back({step, ms, pointerKnown_, pointerX_, pointerY_});
}

// Written as "ms still quiet limit" for the program to act on; nothing is checked here.
void ScreenTour::WaitUntilStill(int ms, int quietMs, int limitMs) {
    script_ += std::to_string(ms) + " still " + std::to_string(quietMs) + " " +
               std::to_string(limitMs) + "\n";
}

// Each character is sent as its own key name. "LAMP" from 1000 with a 300 ms gap presses at 1000,
// 1300, 1600 and 1900 and returns 2200.
int ScreenTour::TypeKeys(int ms, const std::string& keys, int gap) {
    for (const char c : keys) {
        Key(ms, std::string(1, c));
        ms += gap;
    }
    return ms;
}

// Parent folders are created first; whether the write succeeds is not checked.
void ScreenTour::Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories((game_ / name).parent_path());
    std::ofstream(game_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The player's level is the argument, while the save's own play level is set to 1. The gatehouse
// is written both as the save's room and as the state word at kRoomOffset.
void ScreenTour::PutAnnLeeWithAGatehouseSave(int level) {
    PutLastPlayer("Ann Lee", level);
    testkit::SaveGameContents save;
    save.name = "Ann Lee";
    save.yearsSince1900 = 126;
    save.month = 2;
    save.day = 9;
    save.hour = 20;
    save.minute = 15;
    save.comment = "By the gate";
    save.room = testkit::kStoryGatehouse;
    save.playLevel = 1;
    save.score = 7;
    testkit::PutStateWord(save, kRoomOffset, testkit::kStoryGatehouse);
    Put("games/ANN LEE.001", testkit::SaveGameBytes(save));
}

// Inserts the name right after the 11 characters of "LastPlayer=". An empty value becomes the
// name, and an existing value is left after it. A default file without the key stops the test.
void ScreenTour::PutLastPlayer(const std::string& name, int level) {
    PutPlayer(name, level);
    std::string defaults = Get("Default.ini");
    const size_t at = defaults.find("LastPlayer=");
    ASSERT_NE(at, std::string::npos);
    defaults.insert(at + 11, name);
    std::ofstream(game_ / "Default.ini", std::ios::binary) << defaults;
}

// The file name is upper-cased: "Ann Lee" gives players/ANN LEE.PLR. The program's default key
// bindings are copied into the bytes at kKeyBindingsOffset.
void ScreenTour::PutPlayer(const std::string& name, int level) {
    testkit::PlayerFileContents player;
    player.name = name;
    player.playLevel = static_cast<uint8_t>(level);
    std::vector<uint8_t> bytes = testkit::PlayerFileBytes(player);
    std::copy(std::begin(gDefaultKeyBindings), std::end(gDefaultKeyBindings),
              bytes.begin() + kKeyBindingsOffset);
    std::string file = name + ".PLR";
    for (char& c : file)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Put("players/" + file, bytes);
}

// Dumps are numbered only over shots that are not frame-only, and frames over every shot. Shots
// dump, frame-only, dump therefore read SCRN0000 with FRAM0000, then FRAM0001 alone, then SCRN0001
// with FRAM0002.
void ScreenTour::Walk(const std::vector<std::string>& args, int end,
                      const std::vector<std::pair<std::string, std::string>>& environment,
                      int activate) {
    // Beside each dump of a step with controls to check, the windows' faces (where a control
    // has a rectangle) and the list of shown windows (where a control names its owner), with
    // the window a click on each picture control whose owner is asked reaches (ClickPoint);
    // beside each dump of a step with an object of the 3-D view, the view without it.
    std::string facesWanted, windowsWanted, clicksWanted, viewsWanted;
    // Joins with commas, giving lists such as "0,2".
    const auto add = [](std::string& list, const std::string& item) {
        list += (list.empty() ? "" : ",") + item;
    };
    // dumps counts only non-frame-only shots, matching the SCRN numbering read back below.
    for (size_t i = 0, dumps = 0; i < shots_.size(); ++i) {
        const Step& step = shots_[i].step;
        if (step.frameOnly) continue;
        const std::string dump = std::to_string(dumps++);
        if (!step.captions.empty() || !step.marks.empty() || !step.fields.empty() ||
            !step.signs.empty())
            add(facesWanted, dump);
        if (Owned(step)) add(windowsWanted, dump);
        for (const Face& face : step.faces) {
            if (face.owner.kind.empty()) continue;
            // Each owned face asks for a probe as "dump:x:y", e.g. "1:300:240", at the same point
            // Check looks up.
            const auto [x, y] = ClickPoint(face, game_, screenWidth_);
            add(clicksWanted, dump + ":" + std::to_string(x) + ":" + std::to_string(y));
        }
        // Only the first listed object names the view drawn without it; every object of the step
        // is then measured against that one view.
        if (!step.objects.empty())
            add(viewsWanted, dump + ":" + std::to_string(step.objects[0].second));
    }
    std::vector<std::pair<std::string, std::string>> withFaces = environment;
    withFaces.emplace_back("WARDHALL_DUMP_FACES", facesWanted);
    withFaces.emplace_back("WARDHALL_DUMP_WITHOUT", viewsWanted);
    withFaces.emplace_back("WARDHALL_DUMP_WINDOWS", windowsWanted);
    withFaces.emplace_back("WARDHALL_DUMP_CLICKS", clicksWanted);
    // The script opens with the activate line and ends with a close at 'end'. Shot times past
    // 'end' get no file.
    const testkit::ProgramRun run = Start(
        args, std::to_string(activate) + " activate\n" + script_ + std::to_string(end) + " close\n",
        withFaces);
    // A failed exit is recorded, but the files are still read so the steps' own failures show too.
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Holds the previous shot's dump (a frame-only shot's frame) for the replaced-rectangle check;
    // it is invalid at the first shot.
    Screen before;
    size_t dumps = 0;
    for (size_t i = 0; i < shots_.size(); ++i) {
        char dumpName[32], frameName[32], facesName[32], viewName[32], windowsName[32];
        std::snprintf(dumpName, sizeof dumpName, "SCRN%04zu.TGA", dumps);
        std::snprintf(facesName, sizeof facesName, "FACE%04zu.TGA", dumps);
        std::snprintf(frameName, sizeof frameName, "FRAM%04zu.TGA", i);
        std::snprintf(viewName, sizeof viewName, "VIEW%04zu.TGA", dumps);
        std::snprintf(windowsName, sizeof windowsName, "WIND%04zu.TXT", dumps);
        const bool frameOnly = shots_[i].step.frameOnly;
        const bool withControls =
            !frameOnly && (!shots_[i].step.captions.empty() || !shots_[i].step.marks.empty() ||
                           !shots_[i].step.fields.empty() || !shots_[i].step.signs.empty());
        const bool withWindows = !frameOnly && Owned(shots_[i].step);
        Screen frame = ReadScreen(Get(frameName));
        // A frame-only shot uses its frame as the dump.
        Screen dump = frameOnly ? frame : ReadScreen(Get(dumpName));
        const Screen faces = withControls ? ReadScreen(Get(facesName)) : Screen{};
        const bool withObject = !frameOnly && !shots_[i].step.objects.empty();
        const Screen without = withObject ? ReadScreen(Get(viewName)) : Screen{};
        const WindowList windows = withWindows ? ReadWindowList(Get(windowsName)) : WindowList{};
        if (!frameOnly) ++dumps;
        // The first shot with a missing or mis-sized file ends the walk: that shot and all later
        // ones go unchecked.
        if (!dump.Valid() || !frame.Valid() || frame.width != dump.width ||
            (before.Valid() && before.width != dump.width) ||
            (withControls && (!faces.Valid() || faces.width != dump.width)) ||
            (withObject && (!without.Valid() || without.width != dump.width)) ||
            (withWindows && windows.shown.empty())) {
            ADD_FAILURE() << "step " << shots_[i].step.name << ": no dump " << dumpName
                          << ", faces " << facesName << ", view " << viewName << ", windows "
                          << windowsName << " or frame " << frameName
                          << " of the walk's screen size\n"
                          << run.output;
            return;
        }
        // The hook changes a copy of the dump. Frame pixels equal to the dump take the changed
        // value, and those that differ, the pointer's, are kept.
        if (plant_) {
            // The frame shown gets the fault too, under the pointer.
            Screen planted = dump;
            plant_(shots_[i].step.name, planted);
            for (size_t p = 0; p < planted.pixels.size(); ++p)
                if (frame.pixels[p] == dump.pixels[p]) frame.pixels[p] = planted.pixels[p];
            dump = frameOnly ? frame : planted;
        }
        Check(shots_[i], dump, frame, before.Valid() ? &before : nullptr,
              withControls ? &faces : nullptr, withObject ? &without : nullptr, windows);
        // Stored after any planting, so the next replaced check compares against what was checked
        // here.
        before = dump;
    }
}

void ScreenTour::Check(const Taken& taken, const Screen& dump, const Screen& frame,
                       const Screen* before, const Screen* faces, const Screen* without,
                       const WindowList& windows) {
    const Step& step = taken.step;
    const std::string at = "step " + step.name + ": ";
    const int width = dump.width, height = dump.height;

    // The picture, against its reference.
    const RgbPicture actual = ToPicture(dump);
    const fs::path expectedPath = ReferencePicture(step.name);
    RgbPicture expected;
    std::string error;
    // A missing or unreadable reference leaves error with the reason, used in the failure below.
    const bool haveExpected = ReadPng(expectedPath, expected, error);
    const bool same = haveExpected && expected.width == actual.width &&
                      expected.height == actual.height && expected.rgb == actual.rgb;
    // With retaken_ set, nothing is compared against the reference or written.
    if (retaken_) {
        // As though the reference were the dump.
    } else if (Update()) {
        // The frame shown too, to look at beside the new reference.
        (void)WritePng(actualDir_ / (step.name + "-frame.png"), ToPicture(frame));
        // Only a changed picture is written, so unchanged references keep their files.
        if (!same) {
            EXPECT_TRUE(WritePng(expectedPath, actual)) << at << "cannot write " << expectedPath;
        }
    } else if (!haveExpected) {
        ADD_FAILURE() << at << "no reference picture (" << error
                      << "); scripts/screens --update makes it";
    } else if (!same) {
        // The dump and a red-on-grey difference picture go to the actual folder, and the failure
        // names both paths.
        RgbPicture diff;
        const Difference difference = Compare(actual, expected, &diff);
        const fs::path actualPath = actualDir_ / (step.name + ".png");
        const fs::path diffPath = actualDir_ / (step.name + "-diff.png");
        const bool written = WritePng(actualPath, actual) && WritePng(diffPath, diff);
        ADD_FAILURE() << at << difference.differing << " pixels differ from " << expectedPath
                      << " within " << Where(difference.box) << "; the dump is "
                      << (written ? actualPath.string() : "(not written)") << ", the difference "
                      << diffPath.string();
    }

    // No see-through colour.
    int magenta = 0;
    // Counts every magenta pixel but reports the place of the first in reading order.
    int firstX = -1, firstY = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (dump.At(x, y) == kMagenta && magenta++ == 0) {
                firstX = x;
                firstY = y;
            }
    EXPECT_EQ(magenta, 0) << at << magenta << " magenta pixels, the first at (" << firstX << ", "
                          << firstY << ")";

    // The pointer, once.
    if (step.frameOnly) {
        // Only the arrow can be told apart here: at most one, at the pointer; none where the
        // step has the pointer hidden.
        const std::vector<std::pair<int, int>> arrows = FindArrows(frame);
        // At most one arrow in the frame, none when the step hides the pointer. When one shows and
        // the pointer's place is known, it must be there.
        EXPECT_LE(arrows.size(), step.pointer == Pointer::None ? 0u : 1u)
            << at << "the frame shown holds " << arrows.size() << " pictures of the arrow";
        if (arrows.size() == 1u && taken.pointerKnown) {
            EXPECT_TRUE(arrows[0].first == taken.pointerX && arrows[0].second == taken.pointerY)
                << at << "the arrow is at (" << arrows[0].first << ", " << arrows[0].second
                << "), the pointer at (" << taken.pointerX << ", " << taken.pointerY << ")";
        }
    }
    // A dump never holds the pointer, so any arrow found there fails. A frame-only shot has its
    // frame as the dump and is skipped.
    const std::vector<std::pair<int, int>> left =
        step.frameOnly ? std::vector<std::pair<int, int>>{} : FindArrows(dump);
    // gtest streams the message only on failure, so left[0] is read only when left is not empty.
    EXPECT_TRUE(left.empty()) << at << "the dump holds a picture of the arrow at (" << left[0].first
                              << ", " << left[0].second << ")";
    // Bounding box of the pixels where frame and dump differ; right stays -1 when none do.
    Rect changed{width, height, 0, 0};
    int right = -1, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (frame.At(x, y) != dump.At(x, y)) {
                changed.x = std::min(changed.x, x);
                changed.y = std::min(changed.y, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    changed.width = right - changed.x + 1;
    changed.height = bottom - changed.y + 1;
    if (step.frameOnly) {
        // Checked above.
    } else if (step.pointer == Pointer::None) {
        // A hidden pointer means the frame equals the dump everywhere.
        EXPECT_LT(right, 0) << at << "a pointer is shown, within " << Where(changed);
    } else if (step.pointer == Pointer::Arrow) {
        // Exactly one arrow, at the pointer when known, and every differing pixel inside the
        // arrow's square from its hot spot.
        const std::vector<std::pair<int, int>> arrows = FindArrows(frame);
        if (arrows.size() != 1u) {
            ADD_FAILURE() << at << "the frame shown holds " << arrows.size()
                          << " pictures of the arrow";
        } else {
            const auto [x, y] = arrows[0];
            if (taken.pointerKnown) {
                EXPECT_TRUE(x == taken.pointerX && y == taken.pointerY)
                    << at << "the arrow is at (" << x << ", " << y << "), the pointer at ("
                    << taken.pointerX << ", " << taken.pointerY << ")";
            }
            // Nothing but the arrow differs from the dump.
            EXPECT_TRUE(right >= 0 && changed.x >= x && changed.y >= y &&
                        changed.x + changed.width <= x + testkit::kSampleArrowSize &&
                        changed.y + changed.height <= y + testkit::kSampleArrowSize)
                << at << "the frame shown differs from the dump within " << Where(changed)
                << ", the arrow being at (" << x << ", " << y << ")";
        }
    } else {
        // Some pixel must differ. With the pointer at (300, 240), the differences must lie in x
        // 268 to 331 and y 208 to 271.
        EXPECT_GE(right, 0) << at << "no pointer is shown";
        if (right >= 0 && taken.pointerKnown) {
            EXPECT_TRUE(changed.x >= taken.pointerX - kOtherPointerReach &&
                        changed.y >= taken.pointerY - kOtherPointerReach &&
                        right < taken.pointerX + kOtherPointerReach &&
                        bottom < taken.pointerY + kOtherPointerReach)
                << at << "the frame shown differs from the dump within " << Where(changed)
                << ", the pointer being at (" << taken.pointerX << ", " << taken.pointerY << ")";
        }
    }

    // Nothing left of the screen before.
    for (const Rect& r : step.cleared) {
        // Every pixel of the rectangle must equal its top-left pixel.
        int other = 0;
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x)
                other += dump.At(x, y) != dump.At(r.x, r.y);
        EXPECT_EQ(other, 0) << at << "the cleared rectangle " << Where(r) << " has " << other
                            << " pixels unlike its corner";
    }
    for (const Rect& r : step.replaced) {
        if (before == nullptr) {
            // The first shot has no earlier dump to compare against.
            ADD_FAILURE() << at << "a replaced rectangle at the first step";
            continue;
        }
        int kept = 0, firstX = -1, firstY = -1;
        // Only whole 8 x 8 blocks: a 448 x 296 rectangle gives 56 x 37 blocks, and any block
        // identical to the last shot's dump fails.
        for (int by = r.y; by + kBlock <= r.y + r.height; by += kBlock)
            for (int bx = r.x; bx + kBlock <= r.x + r.width; bx += kBlock) {
                bool same = true;
                for (int y = by; y < by + kBlock && same; ++y)
                    for (int x = bx; x < bx + kBlock && same; ++x)
                        same = dump.At(x, y) == before->At(x, y);
                if (same && kept++ == 0) {
                    firstX = bx;
                    firstY = by;
                }
            }
        EXPECT_EQ(kept, 0) << at << kept << " blocks of the replaced rectangle " << Where(r)
                           << " are as they were at the step before, the first at (" << firstX
                           << ", " << firstY << ")";
    }
    // Each target needs at least one pixel unlike its top-left.
    for (const Rect& r : step.targets)
        EXPECT_TRUE(SomethingDrawn(dump, r)) << at << "nothing is drawn at the target " << Where(r);
    // An object passes when at least half of its rectangle differs from the view drawn without it.
    // Otherwise both pictures are written to look at.
    for (const auto& [r, object] : step.objects) {
        if (without == nullptr) continue;
        const int shown = ObjectPixels(dump, *without, r);
        if (2 * shown >= r.width * r.height) continue;
        const fs::path viewPath = actualDir_ / (step.name + "-without.png");
        const fs::path dumpPath = actualDir_ / (step.name + ".png");
        const bool written = WritePng(viewPath, ToPicture(*without)) && WritePng(dumpPath, actual);
        ADD_FAILURE() << at << "the object " << object << " at " << Where(r)
                      << " is not shown: the dump differs from the view drawn without it in "
                      << shown << " of its " << r.width * r.height << " pixels; the view is "
                      << (written ? viewPath.string() : std::string("(not written)"))
                      << ", the dump " << dumpPath.string();
    }
    // The controls' texts and marks, each against what it must show; their owners; and the
    // windows' faces there, which find what changed the screen outside the windows' paint.
    const testkit::DumpPixels pixels = Pixels(dump);
    // A control passes when MatchControl says the windows' own repaint shows it; otherwise the
    // faces and the dump are written beside each other.
    const auto faced = [&](const Rect& r) {
        if (faces == nullptr) return;
        const ControlMatch m = MatchControl(dump, *faces, r);
        if (m.Shown()) return;
        // The faces beside the dump, magenta where no window draws, to look at.
        const fs::path facesPath = actualDir_ / (step.name + "-faces.png");
        const fs::path dumpPath = actualDir_ / (step.name + ".png");
        const bool written = WritePng(facesPath, ToPicture(*faces)) && WritePng(dumpPath, actual);
        ADD_FAILURE() << at << "the control at " << Where(r) << " is not shown as the windows "
                      << "paint it again: they draw " << m.drawn << " of its " << m.area
                      << " pixels, " << m.differing << " of which the dump shows otherwise"
                      << (m.differing > 0 ? ", the first at (" + std::to_string(m.firstX) + ", " +
                                                std::to_string(m.firstY) + ")"
                                          : std::string())
                      << " (drawn over or erased outside their paint); the faces are "
                      << (written ? facesPath.string() : std::string("(not written)"))
                      << ", the dump " << dumpPath.string();
    };
    // An owner with no kind is not checked. A negative id accepts any window of the kind, and the
    // window's box must hold the whole control. On failure every shown window is listed.
    const auto owned = [&](const Owner& owner, const Rect& r) {
        if (owner.kind.empty()) return;
        std::string shown;
        for (const ShownWindow& w : windows.shown) {
            if (w.kind == owner.kind && (owner.id < 0 || w.id == owner.id) && Holds(w.box, r))
                return;
            shown += "\n  " + w.kind + " " + std::to_string(w.id) + " " + Where(w.box);
        }
        ADD_FAILURE() << at << "no shown window " << owner.kind << " " << owner.id
                      << " holds the control at " << Where(r) << "; the windows shown:" << shown;
    };
    // Handwritten captions are matched line by line, with a tolerance built from a third of the
    // reader's line height. Others need the exact text in the ink, with hot keys when the caption
    // has them.
    const auto read = [&](const Caption& c, const char* what) {
        testkit::ScreenText* reader = Reader(c.font);
        if (reader == nullptr) {
            ADD_FAILURE() << at << "no font " << c.font << " in the game's fonts.ls";
            return;
        }
        const testkit::TextArea area{c.area.x, c.area.y, c.area.width, c.area.height};
        const testkit::ScreenText::Handwriting hand{reader->LineHeight() / 3, 18};
        if (c.handwriting
                ? reader->ShowsLineIn(pixels, c.text, area, testkit::Ink555(c.ink), hand)
                : reader->ShowsIn(pixels, c.text, area, testkit::Ink555(c.ink), c.hotKeys))
            return;
        // The ink is printed as six hex digits, e.g. 00C600.
        char ink[16];
        std::snprintf(ink, sizeof ink, "%06X", static_cast<unsigned>(c.ink));
        const fs::path dumpPath = actualDir_ / (step.name + ".png");
        const bool written = WritePng(dumpPath, actual);
        ADD_FAILURE() << at << what << " at " << Where(c.area) << " does not show \"" << c.text
                      << "\" in " << c.font << " drawn in " << ink << "; the dump is "
                      << (written ? dumpPath.string() : std::string("(not written)"));
    };
    // Controls' captions are read and checked for owner and faces; the texts of boxes are only
    // read.
    for (const Caption& c : step.captions) {
        read(c, "the control");
        owned(c.owner, c.area);
        faced(c.area);
    }
    for (const Caption& c : step.texts)
        read(c, "the box's text");
    for (const Mark& m : step.marks) {
        // An empty problem string means the mark is drawn as its state needs.
        const std::string problem = MarkProblem(dump, m);
        if (!problem.empty())
            ADD_FAILURE() << at
                          << (m.kind == Mark::Kind::kRadio ? "the radio button" : "the check box")
                          << " at " << Where(m.box) << " " << problem;
        owned(m.owner, m.box);
        faced(m.box);
    }
    for (const Sign& sign : step.signs) {
        // The sign's width comes from its first row and its height from the number of rows.
        const int signWidth = sign.rows.empty() ? 0 : static_cast<int>(sign.rows[0].size());
        const Rect r{sign.x, sign.y, signWidth, static_cast<int>(sign.rows.size())};
        int differing = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < static_cast<int>(sign.rows[y].size()); ++x) {
                const char c = sign.rows[y][x];
                if (c != '#' && c != '.') continue;
                const int sx = sign.x + x, sy = sign.y + y;
                const bool on = sx >= 0 && sy >= 0 && sx < width && sy < height;
                // Each '#' must show the ink and each '.' the ground; pixels off the screen count
                // as differing.
                if ((!on || dump.At(sx, sy) != To555(c == '#' ? sign.ink : sign.ground)) &&
                    differing++ == 0) {
                    firstX = sx;
                    firstY = sy;
                }
            }
        EXPECT_EQ(differing, 0) << at << "the sign at " << Where(r)
                                << " is not drawn: " << differing
                                << " of its pixels differ, the first at (" << firstX << ", "
                                << firstY << ")";
        owned(sign.owner, r);
        faced(r);
    }
    for (const Field& f : step.fields) {
        // Every pixel of the field must have the face's colour in 5-5-5, caret included unless it
        // is drawn in that colour.
        const int other = f.area.width * f.area.height - PixelsOfColour(dump, f.area, f.face);
        if (other > 0)
            ADD_FAILURE() << at << "the field at " << Where(f.area) << " has " << other
                          << " pixels not of its face's colour";
        owned(f.owner, f.area);
        faced(f.area);
    }
    // A picture control's owner: the window a click on it reaches, holding it.
    for (const Face& face : step.faces) {
        // Faces with no owner are only checked for being drawn whole, below.
        if (face.owner.kind.empty()) continue;
        const Rect r = FaceRect(face, game_, dump.width);
        // Plain copies: a lambda may not name a structured binding in every compiler we build with.
        const auto clickPoint = ClickPoint(face, game_, dump.width);
        const int x = clickPoint.first, y = clickPoint.second;
        const std::string control = "the control " + face.picture + " at " + Where(r);
        const auto probed =
            std::find_if(windows.clicks.begin(), windows.clicks.end(),
                         [&](const ProbedClick& c) { return c.x == x && c.y == y; });
        const std::string click =
            "a click at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        const std::string wanted = face.owner.kind + " " + std::to_string(face.owner.id);
        // Walk computed its probe points with screenWidth_, so that width is reported when no
        // probe matches the point found here from the dump's width.
        if (probed == windows.clicks.end()) {
            ADD_FAILURE() << at << control << ": " << click
                          << " was not probed beside the dump (the walk's screen is "
                          << screenWidth_ << " pixels wide)";
        } else if (!probed->reached) {
            ADD_FAILURE() << at << control << ": " << click << " reaches no window, not " << wanted;
        } else {
            // The window reached must be of the owner's kind, have its id when the id is
            // non-negative, and hold the face's rectangle.
            const ShownWindow& w = probed->window;
            if (w.kind != face.owner.kind || (face.owner.id >= 0 && w.id != face.owner.id) ||
                !Holds(w.box, r))
                ADD_FAILURE() << at << control << ": " << click << " reaches " << w.kind << " "
                              << w.id << " " << Where(w.box) << ", not " << wanted << " holding it";
        }
    }
    // The face must draw at least one pixel on the screen, and every drawn pixel must match the
    // 5-5-5 value of its colour.
    const auto whole = [&](const Face& face, const char* what) {
        const FaceMatch m = MatchFace(dump, face, game_);
        const std::string name = std::string(what) + " " + face.picture + " at (" +
                                 std::to_string(face.x) + ", " + std::to_string(face.y) + ")";
        EXPECT_GT(m.drawn, 0) << at << name << " has no face of the sample's on the screen";
        EXPECT_EQ(m.differing, 0) << at << name << " is not drawn whole: " << m.differing
                                  << " of its " << m.drawn
                                  << " pixels differ from its face, the first at (" << m.firstX
                                  << ", " << m.firstY << ")";
    };
    // Controls are checked here as whole pictures as well as for their owners above.
    for (const Face& face : step.faces)
        whole(face, "the control");
    for (const Face& face : step.pictures)
        whole(face, "the picture");
    for (const Icon& icon : step.icons) {
        // Judged against the icon's best-matching colour frame, so any one of the four frames
        // passes.
        const FaceMatch m = MatchIcon(dump, icon);
        const std::string name = "the verb icon " + icon.animation + " at (" +
                                 std::to_string(icon.x) + ", " + std::to_string(icon.y) + ")";
        EXPECT_GT(m.drawn, 0) << at << name << " has no picture of the sample's on the screen";
        EXPECT_EQ(m.differing, 0) << at << name << " is not drawn whole: " << m.differing
                                  << " of its " << m.drawn
                                  << " pixels differ from its picture, the first at (" << m.firstX
                                  << ", " << m.firstY << ")";
    }
    // At least one pixel in the rectangle must match the colour in 5-5-5.
    for (const auto& [r, rgb] : step.colours) {
        char colour[16];
        std::snprintf(colour, sizeof colour, "%06X", static_cast<unsigned>(rgb));
        EXPECT_GT(PixelsOfColour(dump, r, rgb), 0)
            << at << "nothing in " << Where(r) << " is drawn in the colour " << colour;
    }
}

}  // namespace screens
