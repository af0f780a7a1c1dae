#include "testkit/sample_story.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <system_error>

#include "core/disc_locator.h"
#include "engine/texture_library.h"
#include "game/camera_state.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "testkit/atm_writer.h"
#include "testkit/flic_writer.h"
#include "testkit/footer_writer.h"
#include "testkit/map_record_writer.h"
#include "testkit/midi_writer.h"
#include "testkit/sample_game.h"
#include "testkit/sample_speech.h"
#include "testkit/scoped_temp_dir.h"
#include "testkit/script_assembler.h"
#include "testkit/smacker_writer.h"
#include "testkit/world_writer.h"

namespace testkit {

namespace {

namespace fs = std::filesystem;

std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string N(int n) {
    return std::to_string(n);
}

// Scene 1: the keeper at the gate. Her set-up gives the letter and the wick and puts three
// topics into the notebook; the conversation goes round until the letter is shown, which sends
// the player into the gatehouse.
std::string KeeperProgram(int setUpVar, int passVar) {
    return "entry 0\n"
           " SETB " +
           N(setUpVar) +
           " 1\n"
           " SETTOPIC 1 1\n SETTOPIC 2 1\n SETTOPIC 3 1\n"
           " SETITEM " +
           N(kStoryLetter) +
           " 1\n"
           " SETITEM " +
           N(kStoryWick) +
           " 1\n"
           "ask:\n"
           " CHOICE3 \"" +
           std::string(kStoryKeeperReplies[0]) + "\" \"^1 " + kStoryKeeperReplies[1] + "\" \"^2 " +
           kStoryKeeperReplies[2] +
           "\"\n"
           " JREPLY 1 who\n"
           " JREPLY 2 topic\n"
           " JEQW 0 " +
           N(kStoryLetter) +
           " shown\n"
           " SAY_ASYNC " +
           N(kKeeperNotThisLine) +
           "\n JMP ask\n"
           "who:\n SETB " +
           N(kStoryAskedVar) + " 1\n SAY_ASYNC " + N(kKeeperWhoLine) +
           "\n JMP ask\n"
           "topic:\n SETB " +
           N(kStoryTopicVar) + " 1\n SAY_ASYNC " + N(kKeeperTopicLine) +
           "\n JMP ask\n"
           "shown:\n SETB " +
           N(kStoryShownVar) + " 1\n SCORE_ADD " + N(kStoryLetterPoints) +
           "\n"
           " ROOM " +
           N(kStoryGatehouse) +
           " 1\n"  // at its first viewpoint (0 is where the viewer stands)
           " STOP\n"
           "entry 1\n SETB " +
           N(passVar) + " 1\n STOP\n";
}

// 'points' added by 'opcode' (its operand a signed byte) in steps of at most 100.
std::string ScoreSteps(const char* opcode, int points) {
    std::string text;
    for (int left = points; left > 0; left -= 100)
        text += std::string(" ") + opcode + " " + N(std::min(left, 100)) + "\n";
    return text;
}

// Where the stair leaves the climber: on its last step, looking across the room (the banner on
// the left, the chest below); camera x, height, z in sixteenths of a unit, yaw in degrees.
std::string StairTop() {
    return "-256 128 160 270";
}

// The gatehouse: the way on to the archive, two hint topics, the theme's first section; the
// chest gives the lamp once, the door slides up and down, the stair asks whether to climb it and
// offers the lamp oil at its top. Looking into the chest, taking the lamp and opening the door
// achieve steps of hint topic 0.
std::string GatehouseProgram() {
    std::string text = "entry 0\n SETB " + N(kStoryGatehouseVar) + " 1\n";
    // Each destination listed goes first: the archive heads the strip, the gatehouse follows.
    text += " SETDEST " + N(kStoryGatehouse) + " 1\n SETDEST " + N(kStoryArchive) + " 1\n";
    for (int topic : kStoryHintTopics)
        text += " SETHINT " + N(topic) + " 1\n";
    // A game saved with the door open comes back with it open.
    text +=
        " JEQB " + N(kStoryDoorVar) + " 0 shut\n OBJ_MIDKEY " + N(kStoryDoorRegion) + "\nshut:\n";
    // The section operand counts from 1: 2 names section 1, whose segments the table permits.
    text += " MUS_LOAD " + N(kStoryTheme) + "\n MUS_SECTION " + N(kStoryThemeSection + 1) +
            "\n MUS_START\n STOP\n";
    text += "entry 1\n STOP\n";
    // The chest (region 0): Look, and Get while the lamp is still in it; the narrator answers
    // each (the room's speech lines, captioned below the view).
    text += "entry " + N(kStoryChestRegion + 2) + "\n JEQB " + N(kStoryTookVar) +
            " 1 looked\n VERBS " + N(kVerbLook | kVerbGet) + "\n JMP asked\nlooked:\n VERBS " +
            N(kVerbLook) +
            "\nasked:\n ENDASK\n"
            " JVERB_LOOK look\n JVERB_GET get\n STOP\n"
            "look:\n SETB " +
            N(kStoryLookedVar) + " 1\n EVENT " + N(kStoryChestLookedEvent) + "\n JEQB " +
            N(kStoryTookVar) + " 1 empty\n SAY_ASYNC " + N(kChestLookLine) +
            "\n STOP\nempty:\n SAY_ASYNC " + N(kChestEmptyLine) +
            "\n STOP\n"
            "get:\n JEQB " +
            N(kStoryTookVar) + " 1 none\n SETITEM " + N(kStoryLamp) + " 1\n EVENT " +
            N(kStoryLampTakenEvent) + "\n SETB " + N(kStoryTookVar) + " 1\n SCORE_ADD " +
            N(kStoryLampPoints) + "\n SAY_ASYNC " + N(kChestTakenLine) + "\nnone:\n STOP\n";
    // The door (region 1): Open and Close.
    text += "entry " + N(kStoryDoorRegion + 2) + "\n VERBS " + N(kVerbOpen | kVerbClose) +
            "\n ENDASK\n JVERB_OPEN open\n JVERB_CLOSE close\n STOP\n"
            "open:\n OBJ_PATH " +
            N(kStoryDoorRegion) + " 1\n SETB " + N(kStoryDoorVar) + " 1\n EVENT " +
            N(kStoryDoorOpenedEvent) +
            "\n STOP\n"
            "close:\n OBJ_PATH " +
            N(kStoryDoorRegion) + " " + N(kStoryDoorLastKey) + "\n SETB " + N(kStoryDoorVar) +
            " 0\n STOP\n";
    // The stair (regions 2-4, one per step): Move climbs it once the player says so. At its top
    // the viewer stands on the last step; the lamp oil sold there costs more than the player has,
    // and the money question offers points for the dollars missing. The oil bought earns the
    // points back and more, and the narrator tells of it.
    for (int region : kStoryStairRegions)
        text += "entry " + N(region + 2) + "\n";
    text += " VERBS " + N(kVerbMove) +
            "\n ENDASK\n JVERB_MOVE climb\n STOP\n"
            "climb:\n LADDER up\n STOP\n"
            "up:\n SETB " +
            N(kStoryClimbedVar) + " 1\n SETCAM " + StairTop() + "\n JEQB " + N(kStoryOilVar) +
            " 1 bought\n MONEYQ " + N(kStoryOilPrice) + " paid\n STOP\n" + "paid:\n MONEY_SUB " +
            N(kStoryOilPrice) + "\n SETB " + N(kStoryOilVar) + " 1\n" +
            ScoreSteps("SCORE_ADD", kStoryOilPoints) + ScoreSteps("SCORE_GAMER", kStoryOilPoints) +
            " SAY_ASYNC " + N(kOilBoughtLine) + "\nbought:\n STOP\n";
    return text;
}

// The archive: the letter keypad (points when solved), then the domino square, the closing
// movie, the first title picture with the final score over it, and the end.
std::string ArchiveProgram() {
    return "entry 0\n SETB " + N(kStoryArchiveVar) +
           " 1\n"
           " SPECIAL 19 0 0\n COPYB " +
           N(kStoryKeypadVar) + " " + N(kPuzzleOutcomeVar) + "\n JNEB " + N(kStoryKeypadVar) +
           " 1 unsolved\n SCORE_ADD " + N(kStoryKeypadPoints) +
           "\nunsolved:\n SPECIAL 2 0 0\n COPYB " + N(kStoryPieceVar) + " " + N(kPuzzleOutcomeVar) +
           "\n MOVIE 0\n TITLE 0\n FINAL_SCORE\n ENDGAME\n STOP\n"
           "entry 1\n STOP\n";
}

// A texture image of 'side' with a ramp palette from 'dark' to 'light' (r, g, b) and the index
// at each pixel from 'shade' (0-255).
template <typename Shade>
MapImage RampImage(int side, const uint8_t (&dark)[3], const uint8_t (&light)[3], Shade shade) {
    MapImage image;
    image.width = side;
    image.height = side;
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            image.palette[4 * i + c] =
                static_cast<uint8_t>(dark[c] + (light[c] - dark[c]) * i / 255);
    image.indices.resize(static_cast<size_t>(side) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.indices[static_cast<size_t>(y) * side + x] = static_cast<uint8_t>(shade(x, y));
    return image;
}

// The banner on the far wall: bands of red and gold that climb one block row a frame.
AtmAnimation BannerAnimation(int side, int texture) {
    constexpr int kFrames = 8;
    const int perRow = side / 4;
    AtmAnimation a;
    a.width = a.height = side;
    a.playFlags = 1;
    a.textureNumber = texture;
    a.stream.width = a.stream.height = side;
    a.stream.periodMs = 150;
    for (int frame = 0; frame < kFrames; ++frame) {
        AtmFrame f;
        if (frame == 0) {
            f.codeTable = true;
            f.palette = {AtmPaletteRun{1, {{40, 6, 6}, {60, 46, 10}, {28, 4, 10}, {8, 8, 24}}}};
        }
        AtmImageSymbols symbols;
        for (int row = 0; row < perRow; ++row)
            symbols.Fill(static_cast<uint8_t>(1 + (row + kFrames - frame) / 2 % 4), perRow);
        f.symbols = symbols.Symbols();
        a.stream.frames.push_back(f);
    }
    return a;
}

// The gatehouse's world: plastered walls, a floor and ceiling of boards, a wall whose texture
// is an animated banner; a chest and three stair steps (static), a door that slides up (moving),
// a stair on the steps and two sound sources (one at the door).
WorldFiles GatehouseWorld() {
    constexpr int kSide = 64;
    WorldFiles world = MakeBoxRoom({.half = 20, .textureSide = kSide});
    const uint8_t plasterDark[3] = {90, 80, 70}, plasterLight[3] = {230, 220, 200};
    const uint8_t woodDark[3] = {50, 30, 15}, woodLight[3] = {170, 110, 60};
    world.map->images[0] = RampImage(kSide, plasterDark, plasterLight, [](int x, int y) {
        return 180 + (x * 13 + y * 29 + (x * y) % 11) % 50 - ((y % 32 == 31) ? 100 : 0);
    });
    world.map->images.push_back(RampImage(kSide, woodDark, woodLight, [](int x, int y) {
        return (x % 16 == 0) ? 20 : 120 + (y * 7 + (x / 16) * 40) % 90;
    }));
    MapImage banner = RampImage(kSide, woodDark, woodLight, [](int, int) { return 0; });
    banner.flags = kImageAnimated;
    banner.animNumber = 0;
    world.map->images.push_back(banner);
    world.map->textures.push_back(MapTexture{.images = {1, 0, 0}});
    world.map->textures.push_back(MapTexture{.images = {2, 0, 0}});
    world.map->priority.push_back(1);
    world.map->priority.push_back(2);
    world.xyz->textureCount = 3;
    // Faces 2 and 3 are the floor and the ceiling, face 5 the far wall.
    world.bsp->polygons[2].texture = 1;
    world.bsp->polygons[3].texture = 1;
    world.bsp->polygons[5].texture = 2;
    world.atm.emplace();
    world.atm->animations.push_back(BannerAnimation(kSide, 2));
    // Statics first: the chest (id 1), then the steps; the door is the moving object after them.
    AddCubeObject(*world.xyz, {9, -16, 8}, 4);
    for (int step = 0; step < 3; ++step)
        AddCubeObject(*world.xyz, {-16, -18.f + 2.f * step, 2.f + 4.f * step}, 2);
    // The door's path: up over keys 0-4, down again over 4-8 (key 4, the middle, is open).
    std::vector<KitPathKey> doorKeys;
    for (int k = 0; k <= kStoryDoorLastKey; ++k) {
        const int up = k <= kStoryDoorLastKey / 2 ? k : kStoryDoorLastKey - k;
        doorKeys.push_back({0.3f * static_cast<float>(k + 1), {-3, -14.f + 4.5f * up, -13}});
    }
    AddMovingCube(*world.xyz, {0, 0, 0}, 6, doorKeys);
    for (size_t p = 0; p < world.xyz->polygons.size(); ++p)  // the furniture is wooden
        world.xyz->polygons[p].texture = 1;
    StrStair stair;
    stair.baseHeight = -20;
    for (int step = 0; step < 3; ++step)
        stair.steps.push_back({-18, 4.f * step, -14, 4.f * step, 4, -16.f + 2.f * step});
    world.str.emplace();
    world.str->stairs.push_back(stair);
    world.snd = TwoSoundSources(kStoryDoorObject);
    return world;
}

// The closing movie: dawn over the harbour. The sky turns from night to morning, the stars
// fade, the sun rises out of the sea, the lantern flickers in the tower's window and a ship
// sails in under it. The picture is drawn in 4 x 4 blocks; the colours come from each frame's
// palette, so only the sun and the ship change blocks from one frame to the next.
std::vector<SmackerBlockFrame> ClosingMovieFrames() {
    constexpr int kColumns = kStoryMovieWidth / 4, kRows = kStoryMovieHeight / 4;
    constexpr int kHorizon = 60, kSkyBands = 24;
    enum : uint8_t {
        kSky = 1,  // kSky + band, bands down to the horizon
        kSea = kSky + kSkyBands,
        kGlint,
        kLand,
        kTower,
        kWindow,
        kSun,
        kStar,
        kHull,
        kSail,
    };
    const auto mix = [](const SmackerColor& a, const SmackerColor& b, int t, int of) {
        const auto one = [&](uint8_t x, uint8_t y) {
            return static_cast<uint8_t>(x + (static_cast<int>(y) - x) * t / of);
        };
        return SmackerColor{one(a.red, b.red), one(a.green, b.green), one(a.blue, b.blue)};
    };
    std::vector<SmackerBlockFrame> frames;
    for (int n = 0; n < kStoryMovieFrames; ++n) {
        const int t = n, of = kStoryMovieFrames - 1;
        SmackerBlockFrame frame;
        frame.palette.assign(kSail + 1, SmackerColor{});
        for (int band = 0; band < kSkyBands; ++band) {
            const SmackerColor night = mix({2, 3, 12}, {10, 12, 28}, band, kSkyBands - 1);
            const SmackerColor dawn = mix({24, 34, 54}, {63, 42, 20}, band, kSkyBands - 1);
            frame.palette[kSky + band] = mix(night, dawn, t, of);
        }
        frame.palette[kSea] = mix({2, 4, 14}, {12, 26, 42}, t, of);
        frame.palette[kGlint] = mix({4, 8, 20}, {63, 50, 24}, t, of);
        frame.palette[kLand] = mix({3, 3, 6}, {14, 12, 14}, t, of);
        frame.palette[kTower] = mix({6, 6, 10}, {26, 22, 22}, t, of);
        frame.palette[kWindow] = n % 3 == 1 ? SmackerColor{54, 38, 8} : SmackerColor{63, 52, 14};
        frame.palette[kSun] = mix({63, 36, 12}, {63, 60, 40}, t, of);
        frame.palette[kStar] = mix({54, 54, 60}, frame.palette[kSky + 4], t, of);
        frame.palette[kHull] = {6, 4, 4};
        frame.palette[kSail] = mix({30, 30, 30}, {62, 60, 54}, t, of);

        frame.blocks.assign(static_cast<size_t>(kColumns) * kRows, kSea);
        const auto put = [&](int x, int y, uint8_t colour) {
            if (x >= 0 && y >= 0 && x < kColumns && y < kRows)
                frame.blocks[static_cast<size_t>(y) * kColumns + x] = colour;
        };
        for (int y = 0; y < kHorizon; ++y)
            for (int x = 0; x < kColumns; ++x)
                put(x, y, static_cast<uint8_t>(kSky + y * kSkyBands / kHorizon));
        for (int k = 0; k < 40; ++k)  // scattered by a small hash, not along a line
            put((k * 53 + k * k * 7 + 5) % kColumns, (k * 29 + k * k * 11 + 3) % 40, kStar);
        // The sun rises from below the horizon; the sea mirrors it under the horizon.
        const int sunY = kHorizon + 8 - 26 * n / of, sunX = 112;
        for (int y = sunY - 7; y <= sunY + 7; ++y)
            for (int x = sunX - 7; x <= sunX + 7; ++x)
                if ((x - sunX) * (x - sunX) + (y - sunY) * (y - sunY) <= 49 && y < kHorizon)
                    put(x, y, kSun);
        if (sunY < kHorizon + 6)
            for (int y = kHorizon + 1; y < kRows; y += 2)
                for (int x = sunX - 4 + y % 3; x <= sunX + 4 - y % 3; x += 2)
                    put(x, y, kGlint);
        // The quay and the lantern's tower at the left, its window lit.
        for (int x = 0; x < 44; ++x)
            for (int y = kHorizon - 8 + (x > 36 ? (x - 36) * 2 : 0); y < kRows; ++y)
                put(x, y, kLand);
        for (int y = 16; y < kHorizon - 8; ++y)
            for (int x = 18 - (y > 40 ? (y - 40) / 4 : 0); x <= 28 + (y > 40 ? (y - 40) / 4 : 0);
                 ++x)
                put(x, y, kTower);
        for (int y = 22; y <= 27; ++y)
            for (int x = 21; x <= 25; ++x)
                put(x, y, kWindow);
        // The ship sails in from the right towards the quay.
        const int shipX = kColumns - 2 * n;
        for (int y = 0; y < 4; ++y)
            for (int x = shipX - 10 + y; x <= shipX + 10 - y; ++x)
                put(x, kHorizon + 3 + y, kHull);
        for (int y = 0; y < 14; ++y)
            for (int x = shipX - y * 2 / 3; x <= shipX; ++x)
                put(x, kHorizon - 11 + y, kSail);
        frames.push_back(std::move(frame));
    }
    return frames;
}

// The closing movie with two captions (the narrator, then the keeper).
std::vector<uint8_t> ClosingMovie() {
    const std::vector<uint8_t> movie = WriteSmackerBlockMovie(
        kStoryMovieWidth, kStoryMovieHeight, kStoryMovieMsPerFrame, ClosingMovieFrames());
    CaptionEntrySpec captions;
    captions.records = {{.start = 1,
                         .end = 1900,
                         .speaker = 0,
                         .track = 1,
                         .text = "The lantern burns in the archive window again."},
                        {.start = 2000,
                         .end = 3900,
                         .speaker = 1,
                         .track = 1,
                         .text = "Keeper: Now the ships will find the harbour. Thank you."}};
    FooterBlockSpec block;
    block.data = WriteCaptionBlock(11, {captions});
    return WriteFooterFile(movie, {block});
}

}  // namespace

namespace {

// The theme's notes and structure by absolute tick, written out in order: at one tick the
// notes that end come first, then the segment's end, then the next segment's start and the
// notes that begin.
class ThemeScore {
public:
    void Setup(int channel, int program, int volume) {
        Add(0, kSetup, {static_cast<uint8_t>(0xC0 | channel), static_cast<uint8_t>(program)});
        Add(0, kSetup, {static_cast<uint8_t>(0xB0 | channel), 7, static_cast<uint8_t>(volume)});
    }
    void Note(uint32_t at, uint32_t length, int channel, int key, int velocity) {
        const uint8_t on = static_cast<uint8_t>(0x90 | channel);
        Add(at, kNoteOn, {on, static_cast<uint8_t>(key), static_cast<uint8_t>(velocity)});
        Add(at + length, kNoteOff, {on, static_cast<uint8_t>(key), 0});
    }
    void BranchPoint(uint32_t at, int id) {
        Add(at, kBranch, {0xB0, kBranchController, static_cast<uint8_t>(id)});
    }
    void SegmentEnd(uint32_t at) { Add(at, kTrigger, {0xB0, kTriggerController, 1}); }

    std::vector<uint8_t> File(uint32_t microsPerQuarter, uint32_t end) {
        std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
        });
        MidiTrackWriter track;
        track.Tempo(0, microsPerQuarter);
        uint32_t now = 0;
        for (const Event& e : events_) {
            track.Raw(e.tick - now, e.bytes);
            now = e.tick;
        }
        track.End(end - now);
        return WriteMidiFile(0, kTicksPerQuarter, {track});
    }

    static constexpr uint16_t kTicksPerQuarter = 96;

private:
    static constexpr uint8_t kBranchController = 103;
    static constexpr uint8_t kTriggerController = 119;
    enum Order { kSetup, kNoteOff, kTrigger, kBranch, kNoteOn };
    struct Event {
        uint32_t tick;
        Order order;
        std::vector<uint8_t> bytes;
    };
    void Add(uint32_t tick, Order order, std::vector<uint8_t> bytes) {
        events_.push_back({tick, order, std::move(bytes)});
    }
    std::vector<Event> events_;
};

// One bar of a segment: the flute's notes (key, quarters; key 0 rests), the strings' chord and
// the bass's two half notes.
struct ThemeBar {
    std::vector<std::pair<int, int>> melody;
    int chord[3];
    int bass[2];
};

}  // namespace

// The theme, in A minor at 100 beats a minute: a flute over strings and a bass. Section 1 has
// two segments (branch points 11 and 12), each a phrase of two bars that fires the segment-end
// trigger when it is over; the closing segment 18, a held chord, follows them at the end of the
// song. So the song is still playing when the last piece's trigger has the music move on, and
// it ends only when a script asks for the close.
std::vector<LibraryMember> ThemeMembers() {
    enum { kFlute = 0, kStrings = 1, kBass = 2 };
    constexpr uint32_t kQuarter = ThemeScore::kTicksPerQuarter;
    constexpr uint32_t kBar = 4 * kQuarter;
    const std::vector<ThemeBar> segments[2] = {
        {{{{69, 1}, {72, 1}, {76, 1}, {74, 1}}, {57, 60, 64}, {45, 40}},  // A minor
         {{{72, 1}, {69, 1}, {65, 2}}, {53, 57, 60}, {41, 48}}},          // F major
        {{{{71, 1}, {74, 1}, {79, 1}, {77, 1}}, {55, 59, 62}, {43, 50}},  // G major
         {{{76, 1}, {74, 1}, {71, 2}}, {52, 56, 59}, {40, 47}}}};         // E major
    ThemeScore score;
    score.Setup(kFlute, 73, 100);
    score.Setup(kStrings, 48, 100);
    score.Setup(kBass, 33, 100);
    uint32_t at = 0;
    for (int segment = 0; segment < 2; ++segment) {
        score.BranchPoint(at, 10 * kStoryThemeSection + 1 + segment);
        for (const ThemeBar& bar : segments[segment]) {
            uint32_t beat = at;
            for (auto [key, quarters] : bar.melody) {
                if (key != 0) score.Note(beat, quarters * kQuarter, kFlute, key, 100);
                beat += quarters * kQuarter;
            }
            for (int key : bar.chord)
                score.Note(at, kBar, kStrings, key, 64);
            score.Note(at, kBar / 2, kBass, bar.bass[0], 96);
            score.Note(at + kBar / 2, kBar / 2, kBass, bar.bass[1], 96);
            at += kBar;
        }
        score.SegmentEnd(at);
    }
    // The close: after a breath, the home chord held for a bar.
    score.BranchPoint(at, 10 * kStoryThemeSection + 8);
    const uint32_t chord = at + kQuarter / 2;
    score.Note(chord, kBar, kFlute, 69, 100);
    for (int key : {57, 60, 64})
        score.Note(chord, kBar, kStrings, key, 64);
    score.Note(chord, kBar, kBass, 45, 96);
    const std::vector<uint8_t> song = score.File(600000, chord + kBar);
    std::string table(104, '\0');
    for (int segment : {1, 2, 8})
        table[4 + 10 * kStoryThemeSection + segment] = 1;
    return {{"PITheme1.hmi", Text(song)}, {"PITheme1.tbl", table}};
}

namespace {

constexpr int16_t kStoryPitch = -20;  // degrees, looking down at the furniture

// A viewpoint in world units (the record keeps sixteenths), the eye 'eye' units above the
// room's centre.
CameraState Viewpoint(int x, int z, int eye, int16_t yaw) {
    constexpr int kRecordUnits = 16;
    CameraState camera;
    camera.x = static_cast<int16_t>(x * kRecordUnits);
    camera.z = static_cast<int16_t>(z * kRecordUnits);
    camera.height = camera.restHeight = static_cast<int16_t>(eye * kRecordUnits);
    camera.yaw = yaw;
    camera.pitch = kStoryPitch;
    return camera;
}

bool AddProgram(const std::string& member, const std::string& text,
                std::vector<LibraryMember>& programs) {
    const ScriptAssembly assembled = AssembleScript(text);
    if (!assembled.ok) {
        std::fprintf(stderr, "sample story: %s: %s\n", member.c_str(), assembled.error.c_str());
        return false;
    }
    programs.push_back({member, Text(assembled.program)});
    return true;
}

// A verb icon's pictogram: 9 x 9 cells, '#' drawn.
struct VerbPictogram {
    const char* name;
    int width, height;
    const char* rows[9];
};

constexpr VerbPictogram kVerbPictograms[] = {
    {"LOOK.FLC",
     45,
     30,
     {".........", "..#####..", ".#.....#.", "#..###..#", "#..###..#", "#..###..#", ".#.....#.",
      "..#####..", "........."}},
    {"GET.FLC",
     37,
     39,
     {"....#....", "...###...", "..#.#.#..", "....#....", "....#....", "#.#.#.#.#", "#.......#",
      "#########", "........."}},
    {"MOVE.FLC",
     28,
     39,
     {"....#....", "...###...", "....#....", ".#..#..#.", "#########", ".#..#..#.", "....#....",
      "...###...", "....#...."}},
    {"OPEN.FLC",
     40,
     35,
     {"#######..", "#....#...", "#....##..", "#....#.#.", "#...##.#.", "#....#.#.", "#....#.#.",
      "#....##..", "#######.."}},
    {"TALK.FLC",
     18,
     41,
     {".#######.", "#.......#", "#.#.#.#.#", "#.......#", ".#######.", "...#.....", "..#......",
      ".#.......", "........."}},
    {"ON.FLC",
     42,
     40,
     {"....#....", "..#.#.#..", ".#..#..#.", "#...#...#", "#.......#", "#.......#", ".#.....#.",
      "..#####..", "........."}},
    {"OFF.FLC",
     42,
     40,
     {"..#####..", ".#.....#.", "#.......#", "#.......#", "#.#####.#", "#.......#", ".#.....#.",
      "..#####..", "........."}},
    {"CLOSE.FLC",
     40,
     35,
     {"#########", "#.......#", "#.......#", "#.......#", "#.....#.#", "#.......#", "#.......#",
      "#.......#", "#########"}},
    {"TIMER.FLC",
     40,
     33,
     {"..#####..", ".#..#..#.", "#...#...#", "#...#...#", "#...###.#", "#.......#", ".#.....#.",
      "..#####..", "........."}},
};

// Four frames: the pictogram in gold on a dark plate, brightening as the pointer rests on it.
std::vector<uint8_t> IconPixels(const VerbPictogram& icon) {
    std::vector<uint8_t> pixels(static_cast<size_t>(icon.width) * icon.height, 1);
    const int cell = std::max(1, std::min((icon.width - 4) / 9, (icon.height - 4) / 9));
    const int left = (icon.width - 9 * cell) / 2, top = (icon.height - 9 * cell) / 2;
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x) {
            uint8_t& p = pixels[static_cast<size_t>(y) * icon.width + x];
            if (x == 0 || y == 0 || x == icon.width - 1 || y == icon.height - 1) p = 2;
            const int cx = (x - left) / cell, cy = (y - top) / cell;
            if (x >= left && y >= top && cx < 9 && cy < 9 && icon.rows[cy][cx] == '#') p = 3;
        }
    return pixels;
}

std::vector<uint8_t> VerbIcon(const VerbPictogram& icon) {
    const std::vector<uint8_t> pixels = IconPixels(icon);
    std::vector<FlicFrame> frames;
    for (int frame = 0; frame < 4; ++frame) {
        std::vector<uint8_t> colours;
        for (int index = 0; index < 4; ++index) {
            const uint32_t rgb = VerbIconColour(index, frame);
            colours.insert(colours.end(),
                           {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                            static_cast<uint8_t>(rgb)});
        }
        FlicFrame f;
        f.chunks.push_back(PaletteChunk({{0, colours}}));
        if (frame == 0) f.chunks.push_back(ByteRunImage(pixels, icon.width, icon.height));
        frames.push_back(f);
    }
    return WriteFlic(static_cast<uint16_t>(icon.width), static_cast<uint16_t>(icon.height), frames);
}

}  // namespace

VerbIconPicture VerbIconPixels(const std::string& name) {
    for (const VerbPictogram& icon : kVerbPictograms)
        if (name == icon.name) return {icon.width, icon.height, IconPixels(icon)};
    return {};
}

uint32_t VerbIconColour(int index, int frame) {
    const uint32_t level = 160 + 30 * static_cast<uint32_t>(frame);
    switch (index) {
        case 1:
            return 0x282218;
        case 2:
            return 0x78643C;
        case 3:
            return level << 16 | (level * 4 / 5) << 8 | 60;
        default:
            return 0;
    }
}

std::vector<LibraryMember> VerbIconAnimations() {
    std::vector<LibraryMember> out;
    for (const VerbPictogram& icon : kVerbPictograms)
        out.push_back({icon.name, Text(VerbIcon(icon))});
    return out;
}

bool AddSampleStory(const fs::path& folder, StoryMembers& out) {
    bool ok = AddProgram("c01.dat", KeeperProgram(kSampleSceneSetUpVar, kSampleScenePassVar),
                         out.scenePrograms);
    SceneMapSpec scene;
    scene.script = kStoryScene;
    // The keeper's answers are the scene's speech lines 0-2, spoken over the reply menu.
    for (int file : kKeeperSpeechFiles)
        scene.speech.push_back({kKeeperSpeechFolder, static_cast<int16_t>(file)});
    out.sceneMaps.push_back({"c01.dat", Text(WriteSceneMap(scene))});

    const std::vector<CameraState> viewpoints = {Viewpoint(0, -18, 0, 0), Viewpoint(0, -18, 0, 0)};
    RoomSectionSpec gatehouse;
    gatehouse.script = kStoryGatehouse;
    gatehouse.world = kStoryGatehouseWorld;
    gatehouse.objects = {kStoryChestObject, kStoryDoorObject};
    gatehouse.objects.insert(gatehouse.objects.end(), std::begin(kStoryStairObjects),
                             std::end(kStoryStairObjects));
    static_assert(kGatehouseSpeechFolder == kStoryGatehouseWorld);
    for (int file : kGatehouseSpeechFiles)
        gatehouse.speech.push_back({kGatehouseSpeechFolder, static_cast<int16_t>(file)});
    char member[16];
    std::snprintf(member, sizeof member, "r%02d.dat", kStoryGatehouse);
    out.roomMaps.push_back({member, Text(WriteRoomMap(viewpoints, gatehouse))});
    ok = ok && AddProgram(member, GatehouseProgram(), out.roomPrograms);

    RoomSectionSpec archive;
    archive.script = kStoryArchive;
    archive.world = kSampleBoxRoomWorld;
    archive.movies = {{kStoryMovieFolder, 0}};
    std::snprintf(member, sizeof member, "r%02d.dat", kStoryArchive);
    out.roomMaps.push_back({member, Text(WriteRoomMap(viewpoints, archive))});
    ok = ok && AddProgram(member, ArchiveProgram(), out.roomPrograms);
    out.destinations = {kStoryGatehouse, kStoryArchive};

    const std::string worldDir = DataDirName(kStoryGatehouseWorld);
    const fs::path worldFolder = folder / "CD" / "DATA" / worldDir;
    std::error_code error;
    fs::create_directories(worldFolder, error);
    ok = ok && !error && WriteWorldFiles(GatehouseWorld(), worldFolder.string(), worldDir);
    const std::string movieDir = DataDirName(kStoryMovieFolder);
    const fs::path movieFolder = folder / "CD" / "DATA" / movieDir;
    fs::create_directories(movieFolder, error);
    ok = ok && !error &&
         WriteTextFile((movieFolder / (movieDir + ".000")).string(), Text(ClosingMovie()));
    const std::vector<LibraryMember> theme = ThemeMembers();
    ok = ok && WriteLibraryFile((folder / "music.ls").string(), {theme[0]}) &&
         WriteLibraryFile((folder / "musictbl.ls").string(), {theme[1]});
    return ok;
}

}  // namespace testkit
