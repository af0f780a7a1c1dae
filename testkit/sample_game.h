// The small sample game: a game folder that starts, plays its logo movie, tells a short story
// (testkit/sample_story.h) and holds the demonstration rooms and scenes of the program's parts,
// written with the test kit's writers. tools/make_sample lays it out for scripts/play;
// whole-program tests run on it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "testkit/library_writer.h"
#include "testkit/rgb_image.h"
#include "testkit/smacker_writer.h"

namespace testkit {

// What the sample's programs leave in the game state, so that a run can be checked: the set-up
// entry (0) and the per-pass entry (1) of the test room, and of character scene 1, each set a
// byte variable to 1.
inline constexpr int kSampleRoomSetUpVar = 200;
inline constexpr int kSampleRoomPassVar = 201;
inline constexpr int kSampleSceneSetUpVar = 210;
inline constexpr int kSampleScenePassVar = 211;
inline constexpr int kSampleScene = 1;
// Room 1: a closed box seen from its centre, whose world is data folder 57 (R01) of the disc;
// its set-up entry sets byte variable 220.
inline constexpr int kSampleBoxRoom = 1;
inline constexpr int kSampleBoxRoomWorld = 57;
inline constexpr int kSampleBoxRoomSetUpVar = 220;
// Room 2: the box room's world with the video phone opened by its set-up entry, which sets
// byte variable 221; contacts 3, 7, 15, 16 and 17 are listed, contacts 0 and 1 have a message.
// The scenes calls and messages reach (7, 12, 15, 18) each set byte variable 240 + scene and
// show a title picture of their own (kSampleCallTitles): the call to contact 7 scene 7 with
// CLOCKTWR (3), contact 0's message scene 12 with AID (4), scene 15 DAY1 (5), scene 18 SPLSHAD
// (1).
inline constexpr int kSamplePhoneRoom = 2;
inline constexpr int kSamplePhoneRoomSetUpVar = 221;
inline constexpr int kSampleCallScenes[] = {7, 12, 15, 18};
inline constexpr int kSampleCallSceneVar = 240;
inline constexpr std::pair<int, int> kSampleCallTitles[] = {{7, 3}, {12, 4}, {15, 5}, {18, 1}};
// Room 9: the box room's world with the lock screens opened one after the other by its set-up
// entry: the colour keypad, the letter keypad, the telephone (both variants) and the set-time
// clocks; the entry then sets byte variable 229.
inline constexpr int kSampleLockRoom = 9;
inline constexpr int kSampleLockRoomSetUpVar = 229;
// Room 30, the study: the box room's world; its set-up entry sets byte variable 222 and opens
// the briefcase lock, the gear puzzle, both braille puzzles and the letter grid one after another.
inline constexpr int kSampleStudyRoom = 30;
inline constexpr int kSampleStudyRoomSetUpVar = 222;
// Rooms that open one special screen (row, first argument) from their set-up entry, over the
// box room's world: the brain maze (room 13), the computer terminal with its password (room 21,
// "falcon"), the verse puzzle with its clue area (room 26), the cash machine (room 11), the
// chess problem (room 24) and the fight game (room 18).
struct SampleScreenRoom {
    int room;
    int row;
    int a;
};
inline constexpr SampleScreenRoom kSampleScreenRooms[] = {{13, 13, 0}, {21, 21, 0}, {26, 26, 1},
                                                          {11, 11, 0}, {24, 24, 0}, {18, 18, 0}};
// Rooms that open the screens no other room reaches, over the box room's world: the set-up
// entry (after setting 'presetVar' to 1 when it is not -1) opens special screen 'row' with
// argument 'a' for each argument of 'args' in turn, copying each outcome into 'outcomeVar' + its
// place in 'args'. Room 10: the number keypad (variant 0, "4719302658"); 12: the alarm keypad
// ("31415926" in its eight positions); 14: the pass picture ("pass01.gif"); 15: the plain
// jigsaw; 17: the seven-piece passcard; 19: the computer terminal's rows 1-6 one after another;
// 20: the verse puzzle's variant 0; 22: the circuit board with the alarm on (byte variable 403).
struct SampleOutcomeRoom {
    int room;
    int row;
    int args[6];
    int argCount;
    int outcomeVar;
    int presetVar;
};
inline constexpr SampleOutcomeRoom kSampleOutcomeRooms[] = {
    {10, 0, {0}, 1, 270, -1},  {12, 3, {0}, 1, 271, -1},  {14, 28, {1}, 1, 272, -1},
    {15, 1, {0}, 1, 273, -1},  {17, 7, {0}, 1, 274, -1},  {19, 21, {1, 2, 3, 4, 5, 6}, 6, 275, -1},
    {20, 26, {0}, 1, 281, -1}, {22, 6, {0}, 1, 282, 403},
};

// Room 23: the box room's world with the piece puzzles opened one after the other by its set-up
// entry (the domino square, the larger passcard, the name grille, the eight-brick board, the
// chess squares); the entry then sets byte variable 224.
inline constexpr int kSamplePieceRoom = 23;
inline constexpr int kSamplePieceRoomSetUpVar = 224;
inline constexpr int kSamplePieceRoomScreens[] = {2, 7, 8, 10, 20};
// Room 16: the box room's world; its set-up entry opens the magnetic key, the brick wall and the
// cell door lock (special screens 15, 16, 17) one after another, each when the one before closes.
inline constexpr int kSampleWallRoom = 16;
inline constexpr int kSampleWallRoomScreens[] = {15, 16, 17, 6};
// Room 6: the box room's world; its set-up entry puts the items below into the inventory (53
// and 55 combine into 84) and sets byte variable 230. exam.dat gives item 12 a record that sets
// byte variable 231 when it is examined.
inline constexpr int kSampleInventoryRoom = 6;
inline constexpr int kSampleInventoryRoomSetUpVar = 230;
inline constexpr int kSampleInventoryItems[] = {53, 55, 12, 20, 31, 44, 61};
inline constexpr int kSampleCombinedItem = 84;
inline constexpr int kSampleExaminedItem = 12;
inline constexpr int kSampleExamineVar = 231;
// Travel: the box room's set-up lists travel destinations 30, 26, 21, 16, 13, 9, 5 and 4 (each
// put first, so the strip shows 4 at the top), and "travel.ls" holds their pictures. Room 4, over
// the box room's world, sets byte variable 226 in its set-up; room 5's set-up lists destination 4
// and makes the player choose where to go (modal travel), setting byte variable 227 only should the
// choice ever return to it.
inline constexpr int kSampleTravelRoom = 4;
inline constexpr int kSampleTravelRoomSetUpVar = 226;
inline constexpr int kSampleModalTravelRoom = 5;
inline constexpr int kSampleModalTravelAfterVar = 227;
inline constexpr int kSampleBoxRoomDestinations[] = {30, 26, 21, 16, 13, 9, 5, 4};
// The logo movie's frames and the length of each, its size (the movie band of the screen) and
// the gold of its ring and name at full brightness (6-bit components, as the movie stores them).
inline constexpr int kSampleLogoFrames = 12;
inline constexpr int kSampleLogoMsPerFrame = 100;
inline constexpr int kSampleLogoWidth = 640;
inline constexpr int kSampleLogoHeight = 360;
inline constexpr SmackerColor kSampleLogoGold{60, 44, 12};

// Writes the game into 'folder' (made when missing): Default.ini, the picture libraries
// GRAPHICS.LS and GRAPHIC8.LS (dialog texture, pointers, panels at 640 and at 800 pixels wide),
// fonts.ls (the two interface fonts), the test room, the box room and the phone room (rmap.ls,
// test.ls, room.ls), character scenes 1, 3 (the notebook's), 7, 12, 15 and 18 (cmap.ls, char.ls),
// the video phone's pictures (puzzle.ls), the game disc in CD/ with the logo movie and the box
// room's world in CD/DATA, and drives.txt: the drive table that maps C: to the folder and D: to the
// disc (a CD-ROM drive labelled as disc 1), for WARDHALL_DRIVES. False when a file cannot be
// written.
struct SampleGameOptions {
    // fonts.ls made from the free outline fonts (testkit/outline_font.h) where FreeType and the
    // fonts are there; otherwise, and by default, from the program's own bitmap font, every lit
    // pixel fully covered, which the tests' exact pixels and positions rely on.
    bool outlineFonts = false;
    // Every spoken line the stand-in chime even where espeak-ng is installed, so that the
    // lines' lengths (and the captions' times) are the same on every machine.
    bool standInSpeech = false;
};
bool WriteSampleGame(const std::filesystem::path& folder, const SampleGameOptions& options = {});
// The members of the sample's main picture library for a screen width, GRAPHICS.LS at 640 and
// GRAPHIC8.LS at 800: pointers, title pictures, the panels' and screens' pictures and their
// buttons, the panels' in the width's layout.
std::vector<LibraryMember> SampleGraphics(int screenWidth = 640);
// The same as WriteSampleGame writes it with 'options' (the travel panel's buttons signed with
// the outline fonts when they are asked for).
std::vector<LibraryMember> SamplePictureLibrary(int screenWidth, const SampleGameOptions& options);
// The fonts.ls members made from the free outline fonts (empty when FreeType or a font file is
// missing): the dialog, caption and heading fonts, the reply menu's and the handwriting.
std::vector<LibraryMember> SampleOutlineFonts();
// The arrow pointer (ARROW.TGA): two 16 x 16 frames side by side, the second a shade lighter,
// on the see-through magenta; its hot spot is the tip at the top left.
inline constexpr int kSampleArrowSize = 16;
inline constexpr uint32_t kSampleArrowKey = 0xFFFF00FFu;
RgbImage SampleArrowStrip();
// The height of the sample's interface fonts ("bed12W.mfa", "attitude.mfa" and the others).
int SampleInterfaceFontHeight();
// The data of those fonts as fonts.ls holds them by default: the program's own bitmap font,
// every lit pixel fully covered; empty when the program's font cannot be read.
std::string SampleInterfaceFont();

// The sample's help command file (DakHelp.CMD): contents, a page for each screen's topic and a
// few search topics.
std::vector<uint8_t> SampleHelpFile();

// The drive table of a sample game written in 'folder'.
std::string SampleDriveTable(const std::filesystem::path& folder);

}  // namespace testkit
