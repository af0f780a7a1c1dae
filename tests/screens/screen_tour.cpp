#include "tests/screens/screen_tour.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <span>
#include <sstream>

#include "core/game_settings.h"
#include "core/library_header.h"
#include "game/game_state.h"
#include "graphics/gif_reader.h"
#include "testkit/build_paths.h"
#include "testkit/sample_game.h"
#include "testkit/sample_story.h"
#include "testkit/save_game_writer.h"

namespace screens {
namespace {

namespace fs = std::filesystem;

constexpr uint16_t kMagenta = 0x7C1F;   // 255, 0, 255 in 5-5-5
constexpr int kBlock = 8;               // the grid of a "replaced" rectangle's blocks
constexpr int kOtherPointerReach = 32;  // a pointer picture's farthest pixel from its hot spot

// The screens the program opens: 640 x 480, and 800 x 600 in the wide display modes.
bool ScreenSize(int width, int height) {
    return (width == 640 && height == 480) || (width == 800 && height == 600);
}

Screen EmptyScreen(int width, int height) {
    Screen screen;
    screen.width = width;
    screen.height = height;
    screen.pixels.resize(static_cast<size_t>(width) * height);
    return screen;
}

uint16_t To555(uint32_t argb) {
    return static_cast<uint16_t>(((argb >> 19) & 0x1F) << 10 | ((argb >> 11) & 0x1F) << 5 |
                                 ((argb >> 3) & 0x1F));
}

uint32_t ToRgb(uint16_t pixel) {
    const auto widen = [](uint32_t five) { return (five << 3) | (five >> 2); };
    return widen((pixel >> 10) & 0x1F) << 16 | widen((pixel >> 5) & 0x1F) << 8 |
           widen(pixel & 0x1F);
}

// One frame of the arrow: its drawn pixels, offsets from the hot spot (the tip).
struct ArrowPixel {
    int dx;
    int dy;
    uint16_t value;
};
const std::vector<std::vector<ArrowPixel>>& ArrowFrames() {
    static const std::vector<std::vector<ArrowPixel>> frames = [] {
        const testkit::RgbImage strip = testkit::SampleArrowStrip();
        std::vector<std::vector<ArrowPixel>> all(2);
        for (int frame = 0; frame < 2; ++frame)
            for (int y = 0; y < testkit::kSampleArrowSize; ++y)
                for (int x = 0; x < testkit::kSampleArrowSize; ++x) {
                    const uint32_t argb = strip.At(frame * testkit::kSampleArrowSize + x, y);
                    if (argb != testkit::kSampleArrowKey) all[frame].push_back({x, y, To555(argb)});
                }
        return all;
    }();
    return frames;
}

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
        if (all) return true;
    }
    return false;
}

// The hot spots of every whole picture of the arrow on the screen.
std::vector<std::pair<int, int>> FindArrows(const Screen& screen) {
    std::vector<std::pair<int, int>> found;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
            if (ArrowAt(screen, x, y)) found.emplace_back(x, y);
    return found;
}

std::string Where(const Rect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ") " + std::to_string(r.width) +
           " x " + std::to_string(r.height);
}

bool Update() {
    const char* update = std::getenv("WARDHALL_SCREENS_UPDATE");
    return update != nullptr && std::string(update) == "1";
}

fs::path ActualDir() {
    return fs::path(WARDHALL_BINARY_DIR) / "screens-actual";
}

// The sample's picture of that name in the main picture library of a screen width, decoded
// once; null when it is not a GIF of that library.
const GifPicture* SamplePicture(const std::string& name, int screenWidth) {
    static std::map<std::pair<int, std::string>, std::unique_ptr<GifPicture>> decoded;
    auto found = decoded.find({screenWidth, name});
    if (found != decoded.end()) return found->second.get();
    static std::map<int, std::vector<testkit::LibraryMember>> libraries;
    auto library = libraries.find(screenWidth);
    if (library == libraries.end())
        library = libraries.emplace(screenWidth, testkit::SampleGraphics(screenWidth)).first;
    std::unique_ptr<GifPicture> picture;
    for (const testkit::LibraryMember& m : library->second) {
        if (m.name != name) continue;
        auto gif = std::make_unique<GifPicture>();
        if (DecodeGifPicture(reinterpret_cast<const uint8_t*>(m.data.data()), m.data.size(), *gif))
            picture = std::move(gif);
        break;
    }
    return decoded.emplace(std::pair{screenWidth, name}, std::move(picture)).first->second.get();
}

// The picture of that name in the library file at 'path', a member stored as it is (as the
// sample's libraries hold their pictures), decoded once for the file's bytes (each walk writes
// its own game, at the same path or not); null when there is none.
const GifPicture* LibraryPicture(const fs::path& path, const std::string& name) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    static std::map<std::pair<size_t, std::string>, std::unique_ptr<GifPicture>> decoded;
    const std::pair key{std::hash<std::string>{}(bytes), name};
    if (const auto found = decoded.find(key); found != decoded.end()) return found->second.get();
    std::unique_ptr<GifPicture> picture;
    // Member after member: its header, then its stored bytes.
    for (size_t at = 0; at + kLibraryHeaderSize <= bytes.size();) {
        const auto* start = reinterpret_cast<const uint8_t*>(bytes.data()) + at;
        const LibraryHeader header = LibraryHeader::Parse(
            std::span<const uint8_t, kLibraryHeaderSize>(start, kLibraryHeaderSize));
        if (header.headerLength < static_cast<int>(kLibraryHeaderSize) || header.packedSize < 0 ||
            bytes.size() - at - header.headerLength < static_cast<size_t>(header.packedSize))
            break;
        std::string member(header.name, sizeof header.name);
        member.erase(member.find_last_not_of(' ') + 1);
        if (member == name && header.method != kMethodLzw && header.scramble == 0) {
            auto gif = std::make_unique<GifPicture>();
            if (DecodeGifPicture(start + header.headerLength, header.packedSize, *gif))
                picture = std::move(gif);
            break;
        }
        at += header.headerLength + static_cast<size_t>(header.packedSize);
    }
    return decoded.emplace(key, std::move(picture)).first->second.get();
}

std::string Numbered(const char* format, int n) {
    char name[16];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

}  // namespace

Face Item(int item, int x, int y) {
    return {Numbered("inv%03d.gif", item), 1, 0, x, y, "inv.ls"};
}

Face Destination(int id, int x, int y) {
    return {Numbered("trav%03d.gif", id), 1, 0, x, y, "travel.ls"};
}

fs::path ReferencePicture(const std::string& name) {
    const bool player = name.rfind("player-", 0) == 0;
    return fs::path(WARDHALL_SOURCE_DIR) / "tests" / "screens" /
           (player ? "expected-player" : "expected") / (name + ".png");
}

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
    if (result.differing > 0) result.box = {left, top, right - left + 1, bottom - top + 1};
    return result;
}

Screen FromPicture(const RgbPicture& picture) {
    if (!ScreenSize(picture.width, picture.height)) return {};
    Screen screen = EmptyScreen(picture.width, picture.height);
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
            screen.pixels[static_cast<size_t>(y) * screen.width + x] = To555(picture.At(x, y));
    return screen;
}

FaceMatch MatchFace(const Screen& screen, const Face& face, const fs::path& game) {
    FaceMatch match;
    const GifPicture* picture = face.library.empty()
                                    ? SamplePicture(face.picture, screen.width)
                                    : LibraryPicture(game / face.library, face.picture);
    if (picture == nullptr || face.frames < 1) return match;
    const int height = picture->height / face.frames;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < picture->width; ++x) {
            const int sx = face.x + x, sy = face.y + y;
            if (sx < 0 || sy < 0 || sx >= screen.width || sy >= screen.height) continue;
            const uint8_t index =
                picture->pixels[static_cast<size_t>(face.frame * height + y) * picture->width + x];
            const uint8_t* rgb = &picture->colorMap[static_cast<size_t>(index) * 3];
            if ((rgb[0] == 252 || rgb[0] == 255) && rgb[1] == 0 && rgb[2] == rgb[0]) continue;
            ++match.drawn;
            const uint32_t colour = uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
            if (screen.At(sx, sy) != To555(colour) && match.differing++ == 0) {
                match.firstX = sx;
                match.firstY = sy;
            }
        }
    return match;
}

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

bool SomethingDrawn(const Screen& screen, const Rect& r) {
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            if (screen.At(x, y) != screen.At(r.x, r.y)) return true;
    return false;
}

int ObjectPixels(const Screen& dump, const Screen& without, const Rect& r) {
    if (without.width != dump.width || without.height != dump.height) return 0;
    int differing = 0;
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, dump.height); ++y)
        for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, dump.width); ++x)
            differing += dump.At(x, y) != without.At(x, y);
    return differing;
}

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

int PixelsOfColour(const Screen& screen, const Rect& r, uint32_t rgb) {
    const uint16_t pixel = To555(rgb);
    int count = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            count += screen.At(x, y) == pixel;
    return count;
}

Screen ReadScreen(const std::string& tga) {
    const auto byte = [&](size_t at) { return static_cast<uint8_t>(tga[at]); };
    if (tga.size() < 18u || byte(2) != 2 || byte(16) != 16) return {};
    const int width = byte(12) | byte(13) << 8, height = byte(14) | byte(15) << 8;
    if (!ScreenSize(width, height)) return {};
    const size_t start = 18u + byte(0);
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

void ScreenTour::SetUp() {
    SampleRunTest::SetUp();
    actualDir_ = ActualDir();
    LayOutSample();
}

void ScreenTour::LayOutSample() {
    testkit::SampleGameOptions options;
    options.standInSpeech = true;
    ASSERT_TRUE(testkit::WriteSampleGame(game_, options));
    drives_ = testkit::SampleDriveTable(game_);
}

void ScreenTour::Move(int ms, int x, int y) {
    script_ += std::to_string(ms) + " move " + std::to_string(x) + " " + std::to_string(y) + "\n";
    pointerKnown_ = true;
    pointerX_ = x;
    pointerY_ = y;
}

void ScreenTour::Click(int ms, int x, int y) {
    script_ += e2e::ClickAt(ms, x, y);
    pointerKnown_ = true;
    pointerX_ = x;
    pointerY_ = y;
}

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

void ScreenTour::Shot(int ms, const Step& step) {
    bool listed = false;
    for (const auto& [name, text] : ListedSteps())
        listed = listed || name == step.name;
    EXPECT_TRUE(listed) << "step " << step.name << " is not listed in tests/screens/steps.txt";
    if (!step.frameOnly) script_ += e2e::DumpAt(ms);
    script_ += std::to_string(ms + 40) + " frame\n";
    shots_.push_back({step, ms, pointerKnown_, pointerX_, pointerY_});
}

void ScreenTour::WaitUntilStill(int ms, int quietMs, int limitMs) {
    script_ += std::to_string(ms) + " still " + std::to_string(quietMs) + " " +
               std::to_string(limitMs) + "\n";
}

int ScreenTour::TypeKeys(int ms, const std::string& keys, int gap) {
    for (const char c : keys) {
        Key(ms, std::string(1, c));
        ms += gap;
    }
    return ms;
}

void ScreenTour::Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories((game_ / name).parent_path());
    std::ofstream(game_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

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

void ScreenTour::PutLastPlayer(const std::string& name, int level) {
    PutPlayer(name, level);
    std::string defaults = Get("Default.ini");
    const size_t at = defaults.find("LastPlayer=");
    ASSERT_NE(at, std::string::npos);
    defaults.insert(at + 11, name);
    std::ofstream(game_ / "Default.ini", std::ios::binary) << defaults;
}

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

void ScreenTour::Walk(const std::vector<std::string>& args, int end,
                      const std::vector<std::pair<std::string, std::string>>& environment,
                      int activate) {
    // The windows' faces beside each dump of a step with controls to check.
    std::string facesWanted;
    for (size_t i = 0, dumps = 0; i < shots_.size(); ++i) {
        if (shots_[i].step.frameOnly) continue;
        if (!shots_[i].step.controls.empty())
            facesWanted += (facesWanted.empty() ? "" : ",") + std::to_string(dumps);
        ++dumps;
    }
    // The view without the object beside each dump of a step with one.
    std::string viewsWanted;
    for (size_t i = 0, dumps = 0; i < shots_.size(); ++i) {
        if (shots_[i].step.frameOnly) continue;
        if (!shots_[i].step.objects.empty())
            viewsWanted += (viewsWanted.empty() ? "" : ",") + std::to_string(dumps) + ":" +
                           std::to_string(shots_[i].step.objects[0].second);
        ++dumps;
    }
    std::vector<std::pair<std::string, std::string>> withFaces = environment;
    withFaces.emplace_back("WARDHALL_DUMP_FACES", facesWanted);
    withFaces.emplace_back("WARDHALL_DUMP_WITHOUT", viewsWanted);
    const testkit::ProgramRun run = Start(
        args, std::to_string(activate) + " activate\n" + script_ + std::to_string(end) + " close\n",
        withFaces);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    Screen before;
    size_t dumps = 0;
    for (size_t i = 0; i < shots_.size(); ++i) {
        char dumpName[32], frameName[32], facesName[32], viewName[32];
        std::snprintf(dumpName, sizeof dumpName, "SCRN%04zu.TGA", dumps);
        std::snprintf(facesName, sizeof facesName, "FACE%04zu.TGA", dumps);
        std::snprintf(frameName, sizeof frameName, "FRAM%04zu.TGA", i);
        std::snprintf(viewName, sizeof viewName, "VIEW%04zu.TGA", dumps);
        const bool frameOnly = shots_[i].step.frameOnly;
        const bool withControls = !frameOnly && !shots_[i].step.controls.empty();
        Screen frame = ReadScreen(Get(frameName));
        Screen dump = frameOnly ? frame : ReadScreen(Get(dumpName));
        const Screen faces = withControls ? ReadScreen(Get(facesName)) : Screen{};
        const bool withObject = !frameOnly && !shots_[i].step.objects.empty();
        const Screen without = withObject ? ReadScreen(Get(viewName)) : Screen{};
        if (!frameOnly) ++dumps;
        if (!dump.Valid() || !frame.Valid() || frame.width != dump.width ||
            (before.Valid() && before.width != dump.width) ||
            (withControls && (!faces.Valid() || faces.width != dump.width)) ||
            (withObject && (!without.Valid() || without.width != dump.width))) {
            ADD_FAILURE() << "step " << shots_[i].step.name << ": no dump " << dumpName
                          << ", faces " << facesName << ", view " << viewName << " or frame "
                          << frameName << " of the walk's screen size\n"
                          << run.output;
            return;
        }
        if (plant_) {
            // The frame shown gets the fault too, under the pointer.
            Screen planted = dump;
            plant_(shots_[i].step.name, planted);
            for (size_t p = 0; p < planted.pixels.size(); ++p)
                if (frame.pixels[p] == dump.pixels[p]) frame.pixels[p] = planted.pixels[p];
            dump = frameOnly ? frame : planted;
        }
        Check(shots_[i], dump, frame, before.Valid() ? &before : nullptr,
              withControls ? &faces : nullptr, withObject ? &without : nullptr);
        before = dump;
    }
}

void ScreenTour::Check(const Taken& taken, const Screen& dump, const Screen& frame,
                       const Screen* before, const Screen* faces, const Screen* without) {
    const Step& step = taken.step;
    const std::string at = "step " + step.name + ": ";
    const int width = dump.width, height = dump.height;

    // The picture, against its reference.
    const RgbPicture actual = ToPicture(dump);
    const fs::path expectedPath = ReferencePicture(step.name);
    RgbPicture expected;
    std::string error;
    const bool haveExpected = ReadPng(expectedPath, expected, error);
    const bool same = haveExpected && expected.width == actual.width &&
                      expected.height == actual.height && expected.rgb == actual.rgb;
    if (retaken_) {
        // As though the reference were the dump.
    } else if (Update()) {
        // The frame shown too, to look at beside the new reference.
        (void)WritePng(actualDir_ / (step.name + "-frame.png"), ToPicture(frame));
        if (!same) {
            EXPECT_TRUE(WritePng(expectedPath, actual)) << at << "cannot write " << expectedPath;
        }
    } else if (!haveExpected) {
        ADD_FAILURE() << at << "no reference picture (" << error
                      << "); scripts/screens --update makes it";
    } else if (!same) {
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
        EXPECT_LE(arrows.size(), step.pointer == Pointer::None ? 0u : 1u)
            << at << "the frame shown holds " << arrows.size() << " pictures of the arrow";
        if (arrows.size() == 1u && taken.pointerKnown) {
            EXPECT_TRUE(arrows[0].first == taken.pointerX && arrows[0].second == taken.pointerY)
                << at << "the arrow is at (" << arrows[0].first << ", " << arrows[0].second
                << "), the pointer at (" << taken.pointerX << ", " << taken.pointerY << ")";
        }
    }
    const std::vector<std::pair<int, int>> left =
        step.frameOnly ? std::vector<std::pair<int, int>>{} : FindArrows(dump);
    EXPECT_TRUE(left.empty()) << at << "the dump holds a picture of the arrow at (" << left[0].first
                              << ", " << left[0].second << ")";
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
        EXPECT_LT(right, 0) << at << "a pointer is shown, within " << Where(changed);
    } else if (step.pointer == Pointer::Arrow) {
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
        int other = 0;
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x)
                other += dump.At(x, y) != dump.At(r.x, r.y);
        EXPECT_EQ(other, 0) << at << "the cleared rectangle " << Where(r) << " has " << other
                            << " pixels unlike its corner";
    }
    for (const Rect& r : step.replaced) {
        if (before == nullptr) {
            ADD_FAILURE() << at << "a replaced rectangle at the first step";
            continue;
        }
        int kept = 0, firstX = -1, firstY = -1;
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
    for (const Rect& r : step.targets)
        EXPECT_TRUE(SomethingDrawn(dump, r)) << at << "nothing is drawn at the target " << Where(r);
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
    for (const Rect& r : step.controls) {
        if (faces == nullptr) {
            EXPECT_TRUE(SomethingDrawn(dump, r))
                << at << "nothing is drawn at the control " << Where(r);
            continue;
        }
        const ControlMatch m = MatchControl(dump, *faces, r);
        if (m.Shown()) continue;
        // The faces beside the dump, magenta where no window draws, to look at.
        const fs::path facesPath = actualDir_ / (step.name + "-faces.png");
        const fs::path dumpPath = actualDir_ / (step.name + ".png");
        const bool written = WritePng(facesPath, ToPicture(*faces)) && WritePng(dumpPath, actual);
        ADD_FAILURE() << at << "the control at " << Where(r) << " is not shown as the windows "
                      << "draw it: they draw " << m.drawn << " of its " << m.area << " pixels, "
                      << m.differing << " of which the dump shows otherwise"
                      << (m.differing > 0 ? ", the first at (" + std::to_string(m.firstX) + ", " +
                                                std::to_string(m.firstY) + ")"
                                          : std::string())
                      << "; the faces are "
                      << (written ? facesPath.string() : std::string("(not written)"))
                      << ", the dump " << dumpPath.string();
    }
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
    for (const Face& face : step.faces)
        whole(face, "the control");
    for (const Face& face : step.pictures)
        whole(face, "the picture");
    for (const Icon& icon : step.icons) {
        const FaceMatch m = MatchIcon(dump, icon);
        const std::string name = "the verb icon " + icon.animation + " at (" +
                                 std::to_string(icon.x) + ", " + std::to_string(icon.y) + ")";
        EXPECT_GT(m.drawn, 0) << at << name << " has no picture of the sample's on the screen";
        EXPECT_EQ(m.differing, 0) << at << name << " is not drawn whole: " << m.differing
                                  << " of its " << m.drawn
                                  << " pixels differ from its picture, the first at (" << m.firstX
                                  << ", " << m.firstY << ")";
    }
    for (const auto& [r, rgb] : step.colours) {
        char colour[16];
        std::snprintf(colour, sizeof colour, "%06X", static_cast<unsigned>(rgb));
        EXPECT_GT(PixelsOfColour(dump, r, rgb), 0)
            << at << "nothing in " << Where(r) << " is drawn in the colour " << colour;
    }
}

}  // namespace screens
