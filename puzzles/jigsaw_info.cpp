// The rows of the piece puzzles.
#include "puzzles/jigsaw_dlg.h"

namespace {

// The library that every one of the thirteen rows names; the screen's DataMembers and LibraryHolds
// look members up in the row's library, so all the puzzles share this one.
constexpr const char* kJigsawLs = "jigsaw.ls";
// Each row carries this same skip string, so changing it here changes it for all thirteen puzzles
// at once.
constexpr const char* kSkip = "839";
// The panel arguments of the three rows without a score panel, the clever, chess and chess2 rows:
// every field is zero except the seventh, which carries the same value Panel passes for the rows
// that have one.
constexpr PanelArgs kNoPanel{0, 0, 0, 0, 0, 0, 30008, 0};

// Builds the panel arguments of the ten rows that have a panel. Only the id, the base and the free
// time vary; the other five fields are fixed, so all ten share them. The ids run from 16 to 25 in
// table order, and the jigsaw row, for example, passes Panel(16, 200, 180).
constexpr PanelArgs Panel(int id, int base, int freeTime) {
    // Aggregate initialisation fills the fields by position, so this order must follow the order
    // of PanelArgs's declaration.
    return PanelArgs{id, base, 1, 131072, 0, freeTime, 30008, 2};
}

}  // namespace

// clang-format off
const JigsawInfo kJigsawInfo[kJigsawRows] = {
    {1004, kJigsawLs, "jig.gif", "jig%02d.gif", "jig.set", "jig.end", 20, 20, 1, 4, 2, 1,
     {0, 0, 0}, kSkip, 0, {0, 0, 639, 479}, Panel(16, 200, 180), {15, 25}, {0, 0}, {0, 0, 0}, 901},
    {1004, kJigsawLs, "dominos.gif", "domino%02d.gif", "dominos.set", "dominos.end", 9, 9, 1, 10, 0, 2,
     {177, 99, 46}, kSkip, 2, {0, 0, 639, 479}, Panel(17, 200, 180), {20, 30}, {0, 0}, {152, 72, 24}, 902},
    {1016, kJigsawLs, "circuit.gif", "circui%02d.gif", "circuit.set", "circuit.end", 6, 6, 1, 14, 2, 3,
     {0, 144, 248}, kSkip, 6, {0, 0, 639, 479}, Panel(18, 100, 120), {0, 0}, {15, 25}, {48, 48, 48}, 906},
    {1004, kJigsawLs, "card.gif", "card%02d.gif", "card.set", "card.end", 14, 7, 2, 8, 1, 4,
     {0, 0, 0}, kSkip, 0, {0, 0, 639, 479}, Panel(19, 50, 60), {10, 20}, {0, 0}, {0, 0, 0}, 907},
    {1004, kJigsawLs, "templ.gif", "templ%02d.gif", "templ.set", "templ.end", 1, 1, 1, 9, 2, 5,
     {177, 99, 46}, kSkip, 6, {0, 0, 639, 479}, Panel(20, 200, 300), {20, 30}, {0, 0}, {0, 0, 0}, 908},
    {1004, kJigsawLs, "card2.gif", "card2%02d.gif", "card2.set", "card2.end", 20, 10, 2, 8, 1, 6,
     {184, 176, 152}, kSkip, 0, {0, 0, 639, 479}, Panel(21, 100, 180), {10, 20}, {0, 0}, {0, 0, 0}, 907},
    {1027, kJigsawLs, "brick.gif", "brick%02d.gif", "brick.set", "brick.end", 8, 8, 1, 38, 0, 7,
     {212, 148, 76}, kSkip, 2, {0, 0, 639, 479}, Panel(22, 200, 300), {0, 0}, {25, 35}, {96, 72, 40}, 912},
    {1030, kJigsawLs, "atm.gif", "atm%02d.gif", "atm.set", "atm.end", 8, 8, 1, 8, 2, 8,
     {255, 255, 255}, kSkip, 2, {0, 0, 639, 479}, Panel(23, 100, 120), {0, 0}, {30, 30}, {74, 74, 74}, 913},
    {1004, kJigsawLs, "magkey.gif", "magkey%02d.gif", "magkey.set", "magkey.end", 1, 1, 1, 2, 2, 9,
     {255, 255, 255}, kSkip, 0, {0, 0, 639, 479}, Panel(24, 100, 120), {0, 0}, {15, 25}, {144, 88, 32}, 923},
    {1004, kJigsawLs, "cbrick.gif", "cbrick%02d.gif", "cbrick.set", "cbrick.end", 13, 13, 1, 30, 2, 10,
     {240, 240, 240}, kSkip, 6, {0, 0, 639, 479}, Panel(25, 100, 180), {0, 0}, {15, 25}, {40, 56, 40}, 916},
    {1004, kJigsawLs, "clever.gif", "clever%02d.gif", "clever.set", "clever.end", 3, 3, 1, 20, 0, 11,
     {240, 240, 240}, kSkip, 0x32, {0, 0, 639, 479}, kNoPanel, {0, 0}, {0, 0}, {40, 56, 40}, 917},
    {1004, kJigsawLs, "chess.gif", "chess%02d.gif", "chess.set", "chess.end", 6, 6, 1, 26, 0, 12,
     {190, 190, 190}, kSkip, 0x2A, {0, 0, 639, 479}, kNoPanel, {0, 0}, {0, 0}, {0, 0, 0}, 919},
    {1004, kJigsawLs, "chess2.gif", "chess2%02d.gif", "chess2.set", "chess2.end", 24, 46, 1, 20, 0, 13,
     {190, 190, 190}, kSkip, 0x2A, {0, 0, 639, 479}, kNoPanel, {0, 0}, {0, 0}, {0, 0, 0}, 918},
};
// clang-format on
