// The screen tour of the puzzle screens the sample's rooms open: the piece puzzles of room 23,
// the screens of rooms 11, 13, 18, 21, 24 and 26, the outcome rooms' screens (room 22's circuit
// board with its alarm's clock running) and the archive's letter keypad, each at its start and
// once solved or left, and the score panel at the Gamer level; on the way the domino square solved
// by a magic square laid on the middles of its marks as the dump shows them, F1 and F4 over the
// number keypad, a wrong code, "Alarm deactivated", a passcard piece turned, the cash machine's
// clock run out and the fight game lost.

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "testkit/puzzle_data.h"
#include "tests/screens/screen_tour.h"
#include "windows/string_ids.h"

namespace {

using screens::Caption;
using screens::Face;
using screens::Owner;
using screens::Pointer;
using screens::PuzzleExit;
using screens::Rect;
using screens::Step;

// The rectangles round the patches of one colour (0xRRGGBB) in a dump, a patch being the pixels
// of the colour joined across their edges; in reading order of their top-left corners.
std::vector<Rect> Patches(const screens::Screen& screen, uint32_t rgb) {
    const int want = e2e::Pixel555(rgb);
    std::vector<bool> seen(screen.pixels.size());
    std::vector<Rect> patches;
    for (int y0 = 0; y0 < screen.height; ++y0)
        for (int x0 = 0; x0 < screen.width; ++x0) {
            const auto at = static_cast<size_t>(y0) * screen.width + x0;
            if (seen[at] || screen.pixels[at] != want) continue;
            int left = x0, top = y0, right = x0, bottom = y0;
            std::vector<std::pair<int, int>> open = {{x0, y0}};
            seen[at] = true;
            while (!open.empty()) {
                const auto [x, y] = open.back();
                open.pop_back();
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                for (const auto& [nx, ny] : {std::pair{x - 1, y}, std::pair{x + 1, y},
                                             std::pair{x, y - 1}, std::pair{x, y + 1}}) {
                    if (nx < 0 || ny < 0 || nx >= screen.width || ny >= screen.height) continue;
                    const auto next = static_cast<size_t>(ny) * screen.width + nx;
                    if (seen[next] || screen.pixels[next] != want) continue;
                    seen[next] = true;
                    open.emplace_back(nx, ny);
                }
            }
            patches.push_back({left, top, right - left + 1, bottom - top + 1});
        }
    std::sort(patches.begin(), patches.end(), [](const Rect& a, const Rect& b) {
        return std::pair(a.y, a.x) < std::pair(b.y, b.x);
    });
    return patches;
}

class PuzzleTour : public screens::ScreenTour {
protected:
    // The score panel at the top right (Gamer level only): its labels ("Bonus: ", "Time used: ",
    // "Free time: ", "Completion pts: "), one under the other, in the program's font and green.
    static constexpr Rect kScorePanel{442, 0, 198, 70};
    static Caption ScorePanel() {
        std::string labels;
        for (const int id : {kStrScoreLabelFirst, kStrScoreLabelFirst + 3, kStrScoreLabelFirst + 4,
                             kStrScoreLabelFirst + 5})
            labels += screens::ShippedText(id) + " ";
        return {kScorePanel, labels, 0x00C600, screens::kProgramFont, false, {"PuzzleScorePanel"}};
    }
    // The terminal page's Next button, its label (string kStrNext) written in green on the
    // screen's picture.
    static constexpr Rect kNext{455, 368, 36, 20};
    static Caption Next() {
        return {kNext,    screens::ShippedText(kStrNext),
                0x00C000, screens::kProgramFont,
                false,    {"Button", 2095}};
    }
    // The chess problem's play button of the row "Rd1" (row 5): its picture's middle state
    // (chess231.gif of jigsaw.ls, three states stacked).
    static constexpr Rect kPlayRd1{574, 371, 38, 16};
    static Face PlayRd1() { return {"chess231.gif", 3, 1, 568, 370, "jigsaw.ls"}; }
    // The plain jigsaw's board lies below its pieces' three rows.
    static constexpr int kJigsawBoardTop = testkit::kJigsawBoardTop;

    // The run's player, "GINA", plays at the Gamer level.
    void AtTheGamerLevel() { PutLastPlayer("GINA", 1); }
    // The hidden skip sequence, which solves a puzzle at the Entertainment level.
    int Skip(int ms) { return TypeKeys(ms, "839"); }
    // Drags the piece that starts at slot i of the kit's spread (48-pixel pieces 52 apart, eight
    // to a row from (8, 8)) by its centre onto target i (eight to a row, 48 apart from (200, top));
    // returns the time after the drop.
    int DragPiece(int ms, int i, int top = 120) {
        const int fromX = 8 + (i % 8) * 52 + 24, fromY = 8 + (i / 8) * 52 + 24;
        const int toX = 200 + (i % 8) * 48 + 24, toY = top + (i / 8) * 48 + 24;
        Move(ms, fromX, fromY);
        Add(std::to_string(ms + 20) + " down left " + std::to_string(fromX) + " " +
            std::to_string(fromY) + "\n");
        for (int step = 1; step <= 4; ++step)
            Move(ms + 20 + 40 * step, fromX + (toX - fromX) * step / 4,
                 fromY + (toY - fromY) * step / 4);
        Add(std::to_string(ms + 220) + " up left " + std::to_string(toX) + " " +
            std::to_string(toY) + "\n");
        return ms + 400;
    }
    // A magic square of the dominoes' pips, 3 to 11, slot by slot from the top left: every row,
    // every column and both diagonals count 21. It is not the square a skip lays out.
    static constexpr std::array<int, 9> kMagicSquare = {8, 3, 10, 9, 7, 5, 4, 11, 6};
    // Drags domino 'piece' (it shows piece + 3 pips) by its middle from its place in the kit's
    // spread to the middle of its slot of the magic square, where a domino lying on the slot
    // has its middle; returns the time after the drop.
    int LayDomino(int ms, int piece) {
        const auto slot = static_cast<size_t>(
            std::find(kMagicSquare.begin(), kMagicSquare.end(), piece + 3) - kMagicSquare.begin());
        constexpr int kHalf = testkit::kPuzzlePieceSide / 2;
        const int toX = testkit::kDominoSlotLeft +
                        static_cast<int>(slot % 3) * testkit::kDominoSlotColumnStep + kHalf;
        const int toY = testkit::kDominoSlotTop +
                        static_cast<int>(slot / 3) * testkit::kDominoSlotRowStep + kHalf;
        Drag(ms, 8 + (piece % 8) * 52 + kHalf, 8 + (piece / 8) * 52 + kHalf, toX, toY);
        drops_[slot] = {toX, toY};
        return ms + 200;
    }
    // Where each slot's domino was let go.
    std::array<std::pair<int, int>, 9> drops_{};
    // Clicks a field at (x, y) and types its answer; returns the time after.
    int Answer(int ms, int x, int y, const std::string& answer) {
        Click(ms, x, y);
        return TypeKeys(ms + 300, answer) + 300;
    }
    // A verse's first answer field at 'top', empty in its face's colour but for the caret at its
    // left (the field has the focus).
    static screens::Field VerseField(int top, int id) {
        return {{166, top, 194, 19}, {"Entry", id}, 0xFFE7BD};
    }
    // The window is made active after the room has loaded, so that each screen is dumped before
    // its narration's caption band comes up over the screen's foot.
    void Room(int room, int end) {
        Walk({"/D", "/R" + std::to_string(room), "/I"}, end, {}, kActivatedAt);
    }
    static constexpr int kActivatedAt = 2900;
};

// Room 23's piece puzzles one after another: the domino square solved by laying a magic square
// on its marks, the others skipped; before the passcard is skipped a piece is turned over and F1
// pressed while it is held.
TEST_F(PuzzleTour, ThePieceRoomSolvedAndSkipped) {
    Move(3000, 620, 240);
    Shot(3500, Step("puzzle-domino-square"));
    // The first domino laid on its mark, then the pointer moved away: nothing of the screen is
    // drawn again, yet the pointer is shown where it goes. The frame shown is the picture: a dump
    // would have the screen shown again.
    LayDomino(3600, 0);
    Move(3900, 600, 300);
    Shot(4100, Step("puzzle-domino-square-dropped").FrameOnly());
    int ms = 4400;
    for (int piece = 1; piece < 9; ++piece)
        ms = LayDomino(ms, piece);
    // The square is solved as the last domino is let go; until then every step here came as
    // long after the hidden skip sequence as it now comes after that.
    const int d = ms - 4600;
    // While the screen flashes its three dominoes, the flash frame in its second colour, which
    // nothing else draws, stands over them (the fifth of its eleven frames).
    Shot(6900 + d,
         Step("puzzle-domino-square-solved")
             .With(Pointer::None)
             .Shows({0, 0, 640, 480}, testkit::PuzzleCellColor(testkit::kDominoMarkColour, 1)));
    Shot(11400 + d, Step("puzzle-passcard-ten"));
    // The first piece taken up and carried to the middle (the pointer hidden while a piece is
    // held), turned over with the right arrow; F1 while it is held shows the pointer for the
    // help, and Esc drops the piece where the pointer is.
    Move(11500 + d, 32, 32);
    Add(std::to_string(11520 + d) + " down left 32 32\n");
    for (int step = 1; step <= 4; ++step)
        Move(11520 + d + 40 * step, 32 + (300 - 32) * step / 4, 32 + (240 - 32) * step / 4);
    Key(11900 + d, "RIGHT");
    Shot(12200 + d, Step("puzzle-passcard-ten-turned").With(Pointer::None));
    Key(12500 + d, "F1");
    Shot(13300 + d, Step("puzzle-passcard-ten-help"));
    Key(13600 + d, "ESCAPE");
    Add(std::to_string(13900 + d) + " up left 300 240\n");
    Shot(14400 + d, Step("puzzle-passcard-ten-dropped"));
    Skip(14900 + d);
    Shot(15900 + d, Step("puzzle-passcard-ten-solved").With(Pointer::None));
    Shot(18400 + d, Step("puzzle-name-grille"));
    Skip(18900 + d);
    Shot(22400 + d, Step("puzzle-eight-brick"));
    Skip(22900 + d);
    Shot(24400 + d, Step("puzzle-chess-squares"));
    Skip(24900 + d);
    Shot(26400 + d, Step("puzzle-piece-room-left"));
    Room(23, 26900 + d);
    // The script was written before the run, each domino let go where a domino lying on its slot
    // has its middle; the marks as the first dump shows them (a patch of the mark's colour each)
    // have their middles there, so the square solved above was laid on the marks as drawn.
    const std::vector<Rect> marks =
        Patches(screens::ReadScreen(Get(e2e::DumpName(0))), testkit::kDominoMarkColour);
    ASSERT_EQ(marks.size(), drops_.size());
    for (size_t t = 0; t < marks.size(); ++t) {
        const Rect& m = marks[t];
        EXPECT_NEAR(m.x + m.width / 2, drops_[t].first, 1) << "slot " << t;
        EXPECT_NEAR(m.y + m.height / 2, drops_[t].second, 1) << "slot " << t;
    }
}

// Room 23 at the Gamer level: the piece puzzles with their score panels, each left with Esc.
TEST_F(PuzzleTour, ThePieceRoomAtTheGamerLevel) {
    AtTheGamerLevel();
    Move(3000, 620, 240);
    Shot(3500, Step("puzzle-domino-square-gamer"));
    Key(4000, "ESCAPE");
    Shot(5000, Step("puzzle-passcard-ten-gamer"));
    Key(5500, "ESCAPE");
    Shot(6500, Step("puzzle-name-grille-gamer"));
    Key(7000, "ESCAPE");
    Shot(8000, Step("puzzle-eight-brick-gamer"));
    Room(23, 8500);
}

// Room 11: the cash machine, skipped.
TEST_F(PuzzleTour, TheCashMachine) {
    Move(3000, 620, 240);
    // Card 7, the front one of the right fan, lies at (274, 355); upright just below the slot
    // (its left edge 16 pixels right of the slot's, its top at the slot's) it turns and goes in.
    Shot(3500, Step("puzzle-cash-machine")
                   .Control(Face{"atm07.gif", 1, 0, 274, 355, "jigsaw.ls"}, Owner{"AtmPuzzle"}));
    Move(4000, 300, 397);
    Add("4020 down left 300 397\n");
    for (int step = 1; step <= 4; ++step)
        Move(4020 + 40 * step, 300 + 212 * step / 4, 397 - 155 * step / 4);
    Add("4300 up left 512 242\n");
    Shot(6500, Step("puzzle-cash-machine-card"));
    const int typed = TypeKeys(7000, "BLUEBELLS");
    Shot(typed + 1000, Step("puzzle-cash-machine-named"));
    Skip(typed + 1500);
    Shot(typed + 2500, Step("puzzle-cash-machine-solved"));
    Room(11, typed + 3000);
}

// Room 11 at the Gamer level: the cash machine's two minutes left to run out.
TEST_F(PuzzleTour, TheCashMachineAtTheGamerLevel) {
    AtTheGamerLevel();
    Move(3000, 620, 240);
    Shot(3500, Step("puzzle-cash-machine-gamer"));
    // The two minutes run out: the machine closes.
    Shot(119000, Step("puzzle-cash-machine-running-out"));
    Shot(122000, Step("puzzle-cash-machine-timed-out"));
    Room(11, 122500);
}

// Room 13: the brain maze, skipped.
TEST_F(PuzzleTour, TheBrainMaze) {
    // The maze hides the pointer and steers its own marker, which starts at the lower right.
    Shot(3500, Step("puzzle-brain-maze").With(Pointer::None));
    // Steered up outside the wall: the marker leaves the Exit button as it was.
    Move(4000, 620, 240);
    Shot(4500, Step("puzzle-brain-maze-steered")
                   .With(Pointer::None)
                   .Control(PuzzleExit(0xA32E0D, {560, 430, 66, 27})));
    Skip(5000);
    Shot(6000, Step("puzzle-brain-maze-solved"));
    Room(13, 6500);
}

TEST_F(PuzzleTour, TheBrainMazeAtTheGamerLevel) {
    AtTheGamerLevel();
    Shot(3500, Step("puzzle-brain-maze-gamer").With(Pointer::None));
    Room(13, 4000);
}

// Room 18: the fight game's title, a moment of play, the game lost, and Esc.
TEST_F(PuzzleTour, TheFightGame) {
    Move(3000, 620, 240);
    Shot(3500, Step("fight-game").With(Pointer::Other));
    Key(4000, "SPACE");
    Shot(5000, Step("fight-game-play").With(Pointer::Other));
    // The hero walks right a while and then stands; the enemies' shots bring him down.
    Add("5200 keydown RIGHT\n6700 keyup RIGHT\n");
    Shot(15000, Step("fight-game-over").With(Pointer::Other));
    Key(15500, "ESCAPE");
    Shot(16500, Step("fight-game-left"));
    Room(18, 17000);
}

// Room 21: the computer terminal's password, its page, and Esc.
TEST_F(PuzzleTour, TheComputerTerminal) {
    Move(3000, 620, 240);
    Shot(3500, Step("puzzle-terminal"));
    const int typed = TypeKeys(4000, "FALCON");
    Shot(typed + 1000, Step("puzzle-terminal-page").Control(Next()));
    Click(typed + 1500, kNext.x + 18, kNext.y + 10);
    Shot(typed + 2500, Step("puzzle-terminal-next-page"));
    Key(typed + 3000, "ESCAPE");
    Shot(typed + 4000, Step("puzzle-terminal-left").Replaced({96, 88, 448, 296}));
    Room(21, typed + 4500);
}

// Room 24: the chess problem.
TEST_F(PuzzleTour, TheChessProblem) {
    Move(3000, 620, 240);
    Shot(3500, Step("puzzle-chess-problem").Control(PlayRd1(), Owner{"ChessPuzzle"}));
    Click(4000, kPlayRd1.x + 19, kPlayRd1.y + 8);
    // The rook slides on both boards; the screen stands still once "Checkmate" shows and the
    // mate is spoken. The speech takes no messages, a dump's keys neither: the frame shown is
    // the picture.
    WaitUntilStill(4100, 250);
    Shot(4100, Step("puzzle-chess-problem-mate").With(Pointer::None).FrameOnly());
    Shot(5600, Step("puzzle-chess-problem-solved"));
    Room(24, 6100);
}

// Room 26: the verse puzzle at the Gamer level.
TEST_F(PuzzleTour, TheVersePuzzle) {
    AtTheGamerLevel();
    Move(3000, 620, 240);
    Shot(3500, Step("puzzle-verse").Control(ScorePanel()).Control(VerseField(52, 2350)));
    const int tops[5] = {52, 108, 156, 193, 242};
    const char* answers[5] = {"MOON", "HARBOR", "OAK", "CANDLE", "395"};
    int ms = 4000;
    for (int k = 0; k < 5; ++k)
        ms = Answer(ms, 260, tops[k] + 9, answers[k]);
    Shot(ms + 2000, Step("puzzle-verse-solved"));
    Room(26, ms + 2500);
}

// Room 10: the number keypad: F1's help and F4's hints over it, a wrong code, the right one.
TEST_F(PuzzleTour, TheNumberKeypad) {
    Move(3000, 620, 240);
    Shot(3500, Step("puzzle-number-keypad"));
    Key(4000, "F1");
    Shot(5000, Step("puzzle-number-keypad-help"));
    Key(5500, "ESCAPE");
    Shot(6500, Step("puzzle-number-keypad-help-closed"));
    Key(7000, "F4");
    Shot(8000, Step("puzzle-number-keypad-hints"));
    Key(8500, "ESCAPE");
    int wrong = TypeKeys(9500, "123");
    Key(wrong, "RETURN");
    Shot(wrong + 2100, Step("puzzle-number-keypad-incorrect"));
    const int typed = TypeKeys(wrong + 3500, "4719302658");
    Key(typed + 200, "RETURN");
    Shot(typed + 1500, Step("puzzle-number-keypad-solved"));
    Room(10, typed + 2000);
}

// Room 12: the alarm keypad, set and deactivated.
TEST_F(PuzzleTour, TheAlarmKeypad) {
    Move(3000, 620, 240);
    // The eight positions above (two rows of four), the digits below (0-4, then 5-9).
    const auto position = [](int p) {
        const int lefts[4] = {301, 347, 394, 440};
        return Rect{lefts[p % 4], p < 4 ? 196 : 275, 28, 26};
    };
    const auto digit = [](int d) { return Rect{120 + 34 * (d % 5), 300 + 34 * (d / 5), 28, 26}; };
    // Each key's picture as the screen sets it: keyg00-09.gif the digits, keyg10-17.gif the
    // positions, released.
    const auto key = [](int n, const Rect& r) {
        return Face{"keyg" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".gif",
                    2,
                    1,
                    r.x,
                    r.y,
                    "puzzle.ls"};
    };
    Step start("puzzle-alarm-keypad");
    for (int p = 0; p < 8; ++p)
        start.Control(key(10 + p, position(p)), Owner{"Button", 2210 + p});
    for (int d = 0; d < 10; ++d)
        start.Control(key(d, digit(d)), Owner{"Button", 2200 + d});
    Shot(3500, start);
    const std::string code = "31415926";
    int ms = 4000;
    for (int p = 0; p < 8; ++p) {
        Click(ms, position(p).x + 14, position(p).y + 13);
        Click(ms + 300, digit(code[p] - '0').x + 14, digit(code[p] - '0').y + 13);
        ms += 600;
        if (p == 6) Shot(ms - 100, Step("puzzle-alarm-keypad-set"));
    }
    Shot(ms + 800, Step("puzzle-alarm-keypad-deactivated").With(Pointer::None));
    Shot(ms + 4000, Step("puzzle-alarm-keypad-solved"));
    Room(12, ms + 4500);
}

// Room 14: the pass picture.
TEST_F(PuzzleTour, ThePassPicture) {
    Move(3000, 620, 240);
    Shot(3500, Step("puzzle-pass-picture"));
    Key(4000, "ESCAPE");
    Shot(5000, Step("puzzle-pass-picture-left"));
    Room(14, 5500);
}

// Room 15: the plain jigsaw at the Gamer level.
TEST_F(PuzzleTour, ThePlainJigsaw) {
    AtTheGamerLevel();
    Move(3000, 620, 240);
    Shot(3500, Step("puzzle-jigsaw").Control(ScorePanel()));
    int ms = 4000;
    for (int i = 0; i < 19; ++i)
        ms = DragPiece(ms, i, kJigsawBoardTop);
    Shot(ms, Step("puzzle-jigsaw-laid").Control(ScorePanel()));
    ms = DragPiece(ms + 200, 19, kJigsawBoardTop);
    Shot(ms + 1500, Step("puzzle-jigsaw-solved"));
    Room(15, ms + 2000);
}

// Room 17: the seven-piece passcard at the Gamer level.
TEST_F(PuzzleTour, TheSevenPiecePasscard) {
    AtTheGamerLevel();
    Move(3000, 620, 240);
    Shot(3500, Step("puzzle-passcard-seven").Control(ScorePanel()));
    int ms = 4000;
    for (int i = 0; i < 7; ++i)
        ms = DragPiece(ms, i);
    Shot(ms + 1500, Step("puzzle-passcard-seven-solved"));
    Room(17, ms + 2000);
}

// Room 19: the terminal's first rows.
TEST_F(PuzzleTour, TheTerminalsRows) {
    Move(3000, 620, 240);
    Shot(3400, Step("puzzle-terminal-row1"));
    const int typed = TypeKeys(3500, "STARLIGHT");
    Shot(typed + 1500, Step("puzzle-terminal-row1-page"));
    Key(typed + 2000, "ESCAPE");
    Shot(typed + 3000, Step("puzzle-terminal-row2"));
    Room(19, typed + 3500);
}

// Room 20: the verse puzzle's variant 0 at the Gamer level.
TEST_F(PuzzleTour, TheVersePuzzleWithoutItsClueArea) {
    AtTheGamerLevel();
    Move(3000, 620, 240);
    Shot(3500, Step("puzzle-verse-plain").Control(ScorePanel()).Control(VerseField(110, 2350)));
    const int tops[5] = {110, 166, 214, 251, 300};
    const char* answers[5] = {"MOON", "HARBOR", "OAK", "CANDLE", "395"};
    int ms = 4000;
    for (int k = 0; k < 4; ++k)
        ms = Answer(ms, 260, tops[k] + 9, answers[k]);
    Shot(ms, Step("puzzle-verse-plain-typed"));
    ms = Answer(ms + 200, 260, tops[4] + 9, answers[4]);
    Shot(ms + 2000, Step("puzzle-verse-plain-solved"));
    Room(20, ms + 2500);
}

// Room 22: the circuit board with its alarm on, the alarm's clock counting down at the top left;
// left with Exit before the alarm runs out.
TEST_F(PuzzleTour, TheCircuitBoardsAlarm) {
    Move(3000, 620, 240);
    Shot(3500, Step("puzzle-circuit-alarm"));
    Shot(6500, Step("puzzle-circuit-alarm-running").Control(PuzzleExit(0x0094FF)));
    Click(7000, 600, 465);
    Shot(8500, Step("puzzle-circuit-alarm-left").Replaced({0, 0, 640, 480}));
    Room(22, 9000);
}

// Room 8, the archive: the letter keypad.
TEST_F(PuzzleTour, TheArchivesLetterKeypad) {
    Move(3000, 620, 240);
    Shot(3500, Step("archive-letter-keypad"));
    const int typed = TypeKeys(4000, "LANTERN");
    Shot(typed + 500, Step("archive-letter-keypad-typed"));
    Key(typed + 1000, "RETURN");
    Shot(typed + 2500, Step("archive-letter-keypad-solved"));
    Room(8, typed + 3000);
}

}  // namespace
