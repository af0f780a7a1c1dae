// Stand-in data of the puzzle screens: the three libraries they load ("puzzle.ls", "special.ls",
// "jigsaw.ls") with every picture the tables and screens name, at the sizes the screens draw
// them, and the binary tables (piece start and target files, the circuit board, the magnetic
// key shapes, the chess move tree, the brain maze maps), each written from its format. The
// pictures are plain: flat colours, a frame and a grid on the backgrounds, one colour per cell
// of a strip, so that a test can tell every cell and picture apart by a pixel.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "testkit/library_writer.h"
#include "testkit/rgb_image.h"

namespace testkit {

inline constexpr uint32_t kPuzzleKeyColor = 0xFC00FC;  // (252, 0, 252): transparent
inline constexpr int kPuzzleBackgroundWidth = 640;
inline constexpr int kPuzzleBackgroundHeight = 480;
inline constexpr int kPuzzlePieceSide = 48;    // the pieces of the piece puzzles
inline constexpr int kPassPictureWidth = 200;  // "passNN.gif", laid at (368, 67)
inline constexpr int kPassPictureHeight = 150;
inline constexpr int kPassPictureCount = 4;
inline constexpr int kClockFaceSheetWidth = 140;  // "plate00-02.gif": 4 x 3 faces of this size
inline constexpr int kClockFaceSheetHeight = 139;
// The circuit board's background round the board: dark, so that the clock's label and the Exit
// label, both in the screen's blue, show on it.
inline constexpr uint32_t kCircuitSurround = 0x283440;
// The gear puzzle's levers at rest on its background: left edges, widths, top and height.
inline constexpr int kGearLeverX[3] = {72, 202, 326};
inline constexpr int kGearLeverWidths[3] = {54, 39, 32};
inline constexpr int kGearLeverTop = 24;
inline constexpr int kGearLeverHeight = 176;
inline constexpr int kBriefcaseLockClipWidth = 60;  // "briefloc.flc", 6 frames
// The cash machine's cards (upright, as loaded) and its slot, the one target of "atm.end": the
// top-left corner of a card turned sideways, below the slot's dark opening in "atm.gif".
inline constexpr int kAtmCardWidth = 52;
inline constexpr int kAtmCardHeight = 84;
inline constexpr int kAtmSlotX = 470;
inline constexpr int kAtmSlotY = 200;
// Every slot light "atm08-15.gif" (12 x 36) shows frame f in PuzzleCellColor(kAtmLightColor, f);
// "atm.gif" holds them dark (frame 0) and a lighter panel behind the prompt and the entry line.
inline constexpr uint32_t kAtmLightColor = 0x304030;
inline constexpr int kAtmLightSide = 12;
// The domino square's slot marks ("domino09.gif": the mark above the flash frame, both in
// kDominoMarkColour's cells). The screen draws each mark 15 pixels left of its slot; a mark as
// tall as a domino and 15 pixels wider on either side therefore has a domino lying on its slot in
// its middle, so that a domino laid in the middle of a mark is on its slot. The nine slots
// ("dominos.end") lie three by three from (kDominoSlotLeft, kDominoSlotTop), the columns
// kDominoSlotColumnStep apart and the rows kDominoSlotRowStep, so that the marks stand clear of
// one another, between the dominoes' spread and the card below.
inline constexpr uint32_t kDominoMarkColour = 0xFFE000;
inline constexpr int kDominoMarkMargin = 15;
inline constexpr int kDominoMarkWidth = kPuzzlePieceSide + 2 * kDominoMarkMargin;
inline constexpr int kDominoMarkHeight = kPuzzlePieceSide;
inline constexpr int kDominoSlotLeft = 206;
inline constexpr int kDominoSlotTop = 141;
inline constexpr int kDominoSlotColumnStep = 90;
inline constexpr int kDominoSlotRowStep = 64;

// A picture of w x h in 'cells' cells stacked vertically (cell c of height h / cells), each cell
// filled with its own colour, the first with 'colour'; with 'frame' a one-pixel white frame
// and a grid every 40 pixels, as on a background.
IndexedImage PuzzlePicture(int width, int height, int cells, uint32_t colour, bool frame = false);
// The colour of cell c of a picture whose first cell has 'colour'.
uint32_t PuzzleCellColor(uint32_t colour, int cell);
std::string PuzzleGif(const IndexedImage& image);
// Clock-face sheet n: face f (hour mod 12) at column f mod 4, row f / 4, each in its own colour.
IndexedImage ClockFaceSheet(int sheet);
uint32_t ClockFaceColor(int sheet, int face);

// A piece start file (".set"): per piece i16 left, i16 top, byte orientation, byte z.
struct PiecePlacement {
    int16_t left = 0;
    int16_t top = 0;
    uint8_t orientation = 0;
    uint8_t z = 0;
};
std::string WritePieceStarts(const std::vector<PiecePlacement>& pieces);
// n pieces of kPuzzlePieceSide in rows of eight from (8, 8), 4 pixels apart, z in piece order:
// a row ends at x 419, left of the score panel the Gamer level shows at the top right.
inline constexpr int kSpreadColumns = 8;
std::vector<PiecePlacement> SpreadPieces(int n);
// The plain jigsaw's board: its twenty pieces take three rows above it.
inline constexpr int kJigsawBoardTop = 170;
// A target file (".end"): i16 x, i16 y pairs.
std::string WriteTargets(const std::vector<std::pair<int16_t, int16_t>>& targets);
// n targets on a grid of 'columns' from (x0, y0), 'step' apart (the rows 'rowStep' apart when
// it is given).
std::vector<std::pair<int16_t, int16_t>> GridTargets(int n, int columns, int x0, int y0, int step,
                                                     int rowStep = 0);

// The circuit board (256 bytes of cell flags): end markers on the end cells and fixed straight
// links along the circuits' rows and columns, with a gap the pieces must bridge.
std::string WriteCircuitBoard();
// The magnetic key shapes: a count, the offsets, then each shape's points (bytes) ending in 0xFF.
std::string WriteKeyShapes(const std::vector<std::vector<std::pair<uint8_t, uint8_t>>>& shapes);
// A chess move tree. The first choice offers moves 0 (mates), 1 (check; the answer, reply 3,
// leads to a choice of move 2, which mates, and move 4 under the ninth label, whose answer
// (reply 6) mates) and 3 (quiet; after reply 5 only move 7, which mates).
std::string WriteChessMoveTree();
// The chess problem's boards: the flat board's squares (0-63) are 28 pixels wide from (400, 16),
// the perspective board's (64-127) grow nearer the viewer; the anchor of a square is where a
// piece's bottom-edge centre stands. Flat pieces are 24 x 24, perspective ones 28 x 40. Piece i
// of each board starts on square kChessStartSquares[i] of it.
inline constexpr int kChessStartSquares[23] = {12, 6,  0,  15, 9,  14, 22, 17, 8,  23, 19, 20,
                                               27, 56, 60, 62, 48, 49, 50, 42, 57, 58, 52};
std::vector<std::pair<int16_t, int16_t>> ChessSquareAnchors();
// A maze map: 640 x 480 codes of 3 bits, eight codes in each three bytes, little-endian.
std::string WriteMazeMap(const std::function<int(int x, int y)>& code);
// A short tone as a RIFF/WAVE member.
std::string PuzzleSound(int seed);

// The brick wall's bricks: sizes in cells, start places (the wall built but for bricks 5, 6 and
// 11, which lie beside it) and where each lies in the finished wall (cell column, row); brick 12
// is the fixed top brick above the wall.
struct WallBrick {
    int columns = 1;
    int rows = 1;
    PiecePlacement start;
    int column = 0;
    int row = 0;
};
std::vector<WallBrick> BrickWallBricks();

// The cell door lock: three upright tracks in the mask laid at (257, 43), at these dialog x, from
// y 63 to 423; each handle's probe (8 pixels inside its top-left corner) runs on its track and its
// rest positions (the handle's centre) lie at the three y below. Every handle starts on its first.
inline constexpr int kCellDoorTrackX[3] = {297, 417, 537};
inline constexpr int kCellDoorRestTop[3] = {80, 200, 320};
inline constexpr int kCellDoorTrackTop = 63;
inline constexpr int kCellDoorTrackBottom = 423;

// The fight game's strips "mean00-07.gif" (hero states 0-3, enemy states 0-3): each state's
// frames side by side on the key colour, a figure in its side's colour per frame. Every upright
// frame has a black band (pixel value 0) two rows high across the chest at this row.
struct FighterStripSize {
    int columns;
    int width;  // of one frame
    int height;
};
inline constexpr FighterStripSize kFighterStripSizes[2][4] = {
    {{3, 48, 96}, {1, 48, 64}, {1, 56, 56}, {1, 96, 24}},
    {{3, 48, 96}, {1, 48, 64}, {2, 56, 56}, {1, 96, 24}},
};
inline constexpr int kFighterChestBand = 30;
IndexedImage FighterStrip(int side, int state);

std::vector<LibraryMember> PuzzleLibraryMembers();   // "puzzle.ls"
std::vector<LibraryMember> SpecialLibraryMembers();  // "special.ls"
std::vector<LibraryMember> JigsawLibraryMembers();   // "jigsaw.ls"
// Writes the three libraries into the folder; false when one cannot be written.
bool WritePuzzleLibraries(const std::filesystem::path& folder);

}  // namespace testkit
