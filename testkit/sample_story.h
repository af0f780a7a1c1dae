// The sample game's story, "The Lantern of Wardhall": a short game of our own played from start
// to end. A new game begins in character scene 1 at entry 0: the keeper talks with the player
// (three replies: a plain one, one answered from the notebook, one that shows an item), then
// sends them into the gatehouse (a 3-D room with two textures, an animated banner, a sliding
// door, a stair, two sound sources and a chest picked per verb). The stair asks whether to climb
// it, and at its top the lamp oil costs money the player has not: the money question offers
// score points for it. From the gatehouse the travel panel leads to the archive, whose letter
// keypad and domino square stand before the closing movie, the final score and the end of the
// game.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/library_writer.h"

namespace testkit {

// Rooms and their worlds. The gatehouse's world is data folder 58; the archive stands in the
// box room's world. The closing movie is file 0 of data folder 59.
inline constexpr int kStoryScene = 1;
inline constexpr int kStoryGatehouse = 7;
inline constexpr int kStoryArchive = 8;
inline constexpr int kStoryGatehouseWorld = 58;
inline constexpr int kStoryMovieFolder = 59;
// The closing movie fills the place a Smacker movie is drawn in on a 640 x 480 screen: the
// whole width from y 60 down to the caption band at 420.
inline constexpr int kStoryMovieWidth = 640;
inline constexpr int kStoryMovieHeight = 360;
inline constexpr int kStoryMovieFrames = 40;
inline constexpr int kStoryMovieMsPerFrame = 100;

// Items: the letter the keeper gives (shown to her, examined later), the wick she gives, the
// lamp taken from the chest, and the lantern the wick and lamp combine into.
inline constexpr int kStoryLetter = 12;
inline constexpr int kStoryWick = 53;
inline constexpr int kStoryLamp = 55;
inline constexpr int kStoryLantern = 84;

// The script regions of the gatehouse: the chest (Look, Get), the door (Open, Close) and the
// stair's three steps (Move: climb); the world ids of their objects.
inline constexpr int kStoryChestRegion = 0;
inline constexpr int kStoryDoorRegion = 1;
inline constexpr int kStoryStairRegions[] = {2, 3, 4};
inline constexpr int kStoryChestObject = 1;
inline constexpr int kStoryStairObjects[] = {2, 3, 4};
inline constexpr int kStoryDoorObject = 5;
inline constexpr int kStoryDoorLastKey =
    8;  // its path goes up and down again  // after the chest and three steps

// The keeper's replies in scene 1, as the reply menu shows them (the second, answered from the
// notebook, carries the mark "^1 " in the program).
inline constexpr const char* kStoryKeeperReplies[] = {
    "Who are you?", "Ask about something in the notebook", "Show her something"};

// Byte variables the story sets, so that a run can be checked in the saved game.
inline constexpr int kStoryAskedVar = 260;      // "Who are you?" answered
inline constexpr int kStoryTopicVar = 261;      // a notebook topic asked about
inline constexpr int kStoryShownVar = 262;      // the letter shown
inline constexpr int kStoryGatehouseVar = 263;  // the gatehouse's set-up ran
inline constexpr int kStoryLookedVar = 264;     // the chest looked at
inline constexpr int kStoryTookVar = 265;       // the lamp taken from the chest
inline constexpr int kStoryDoorVar = 266;       // the door opened
inline constexpr int kStoryArchiveVar = 267;    // the archive's set-up ran
inline constexpr int kStoryKeypadVar = 268;     // the keypad's outcome (1: solved)
inline constexpr int kStoryPieceVar = 269;      // the piece puzzle's outcome
inline constexpr int kStoryClimbedVar = 284;    // the stair climbed
inline constexpr int kStoryOilVar = 285;        // the lamp oil bought at the stair's top
inline constexpr int kStoryKeypadAnswer[] = {'l', 'a', 'n', 't', 'e', 'r', 'n'};

// Score points the story gives: the letter shown, the lamp taken, the keypad solved. The lamp oil
// costs this many dollars, which the money question offers for as many points (twice as many at
// the Gamer level); the oil bought is worth more points than it took (twice as many at the Gamer
// level), so a player who buys it ends above zero.
inline constexpr int kStoryLetterPoints = 100;
inline constexpr int kStoryLampPoints = 50;
inline constexpr int kStoryKeypadPoints = 100;
inline constexpr int kStoryOilPrice = 500;
inline constexpr int kStoryOilPoints = 600;

// The hint topics the gatehouse opens, and the music theme (0, "PITheme1") it starts: section
// 1's two segments (1 and 2) follow each other; its closing segment 8 ends the song.
inline constexpr int kStoryHintTopics[] = {0, 80};
// The game events the gatehouse achieves, steps of hint topic 0: the chest looked at, the lamp
// taken, the door opened; each is worth a point.
inline constexpr int kStoryChestLookedEvent = 0;
inline constexpr int kStoryLampTakenEvent = 1;
inline constexpr int kStoryDoorOpenedEvent = 3;
inline constexpr int kStoryTheme = 0;
inline constexpr int kStoryThemeSection = 1;
// The theme's song "PITheme1.hmi" (a standard MIDI file) and its segment table "PITheme1.tbl".
std::vector<LibraryMember> ThemeMembers();

// The verb menu's icons for GRAPHICS.LS: "LOOK.FLC" ... "TIMER.FLC", each a pictogram that
// brightens over four frames.
std::vector<LibraryMember> VerbIconAnimations();
// An icon's picture ("LOOK.FLC" ...; empty for another name): per pixel, row by row, 1 for the
// dark plate, 2 for its edge and 3 for the pictogram; and the colour (0xRRGGBB) of each of these
// at frame 0-3 (the pictogram's brightens).
struct VerbIconPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indices;
};
VerbIconPicture VerbIconPixels(const std::string& name);
uint32_t VerbIconColour(int index, int frame);

// What the story adds to the sample's libraries and folder.
struct StoryMembers {
    std::vector<LibraryMember> roomMaps, roomPrograms, sceneMaps, scenePrograms;
    std::vector<int> destinations;  // travel pictures wanted
};

// The scene's, the rooms' members and the files of their own (the gatehouse's world, the movie,
// music.ls and musictbl.ls) written into 'folder'. False when a file cannot be written or a
// program does not assemble.
bool AddSampleStory(const std::filesystem::path& folder, StoryMembers& out);

}  // namespace testkit
