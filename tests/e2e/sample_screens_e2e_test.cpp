// The rooms that open the screens no other room of the sample reaches, each played as a player
// plays it: the number keypad's code typed, the alarm keypad's eight positions set by clicks on
// the buttons the dump shows, the pass picture looked at and left, the plain jigsaw and the
// seven-piece passcard laid piece by piece, the terminal's rows 1-6, the verse puzzle's variant
// 0 answered field by field, and the circuit board's alarm left to run out.
#include <cstdio>
#include <string>

#include "game/game_state.h"
#include "testkit/puzzle_data.h"
#include "tests/e2e/sample_run.h"

namespace {

using namespace e2e;

constexpr int kSolved = 1;  // a screen's outcome when it was solved

class SampleScreensTest : public SampleRunTest {
protected:
    // Runs the room with the script, ending with the focus lost (the save the checks read) and
    // the window closed at 'end' ms.
    testkit::ProgramRun Play(int room, const std::string& script, int end) {
        return Start({"/D", "/R" + std::to_string(room), "/I"},
                     "2900 activate\n" + script + std::to_string(end) + " deactivate\n" +
                         std::to_string(end + 500) + " close\n");
    }
    int Var(int n) {
        const std::string save = Get("games/savegame.000");
        if (save.size() != 8192u) return -1;
        return static_cast<uint8_t>(save[kByteVarsOffset + n]);
    }
};

const testkit::SampleOutcomeRoom& OutcomeRoom(int room) {
    for (const testkit::SampleOutcomeRoom& r : testkit::kSampleOutcomeRooms)
        if (r.room == room) return r;
    return testkit::kSampleOutcomeRooms[0];
}

// A button of a plain picture shows at (x, y) when its pixel there differs from the screen's
// background just outside it, 'gap' pixels to the left of its left edge 'left'.
bool ButtonShown(const std::string& dump, int x, int y, int left, int gap = 3) {
    const int inside = DumpPixel(dump, x, y);
    return inside >= 0 && inside != DumpPixel(dump, left - gap, y);
}

// Types 'text' (digits) from 'ms' on, a key every 100 ms; returns the time after it.
int TypeDigits(std::string& script, int ms, const std::string& text) {
    for (const char c : text) {
        script += KeyAt(ms, std::string(1, c));
        ms += 100;
    }
    return ms;
}

// Room 10: the number keypad (variant 0) takes the ten digits of its code from the keyboard and
// Enter; it closes solved, and the room copies the outcome.
TEST_F(SampleScreensTest, TheNumberKeypadOpensOnItsCode) {
    Sample();
    const testkit::SampleOutcomeRoom& room = OutcomeRoom(10);
    std::string script = DumpAt(3500);
    const int typed = TypeDigits(script, 4000, "4719302658");
    script += KeyAt(typed + 200, "RETURN") + DumpAt(typed + 3000);
    const testkit::ProgramRun run = Play(room.room, script, typed + 3500);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string keypad = Get("SCRN0000.TGA");
    const std::string after = Get("SCRN0001.TGA");
    // The keys of 1 and 5 (24 x 23 at (291, 217) and (321, 245)) stand on the keypad.
    EXPECT_TRUE(ButtonShown(keypad, 303, 228, 291)) << run.output;
    EXPECT_TRUE(ButtonShown(keypad, 333, 256, 321)) << run.output;
    EXPECT_EQ(Var(room.outcomeVar), kSolved) << run.output;
    // Closed: the box room's walls where the keys stood.
    EXPECT_NE(DumpPixel(after, 333, 256), DumpPixel(keypad, 333, 256));
}

// Room 12: the alarm keypad. Each of the eight positions (the buttons above) is selected with a
// click and given its digit from the buttons below (0-4 in the first row, 5-9 in the second);
// "31415926" ends it solved.
TEST_F(SampleScreensTest, TheAlarmKeypadIsSetPositionByPosition) {
    Sample();
    const testkit::SampleOutcomeRoom& room = OutcomeRoom(12);
    const auto positionAt = [](int p, int& x, int& y) {
        const int lefts[4] = {301, 347, 394, 440};
        x = lefts[p % 4] + 14;
        y = (p < 4 ? 196 : 275) + 13;
    };
    const auto digitAt = [](int d, int& x, int& y) {
        x = 120 + 34 * (d % 5) + 14;
        y = 300 + 34 * (d / 5) + 13;
    };
    const std::string code = "31415926";
    std::string script = DumpAt(3500);
    int ms = 4000;
    for (int p = 0; p < 8; ++p) {
        int x = 0, y = 0;
        positionAt(p, x, y);
        script += ClickAt(ms, x, y);
        digitAt(code[p] - '0', x, y);
        script += ClickAt(ms + 300, x, y);
        ms += 600;
    }
    script += DumpAt(ms + 4000);
    const testkit::ProgramRun run = Play(room.room, script, ms + 4500);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string keypad = Get("SCRN0000.TGA");
    for (int p = 0; p < 8; ++p) {
        int x = 0, y = 0;
        positionAt(p, x, y);
        EXPECT_TRUE(ButtonShown(keypad, x, y, x - 14)) << "position " << p;
    }
    for (int d = 0; d < 10; ++d) {
        int x = 0, y = 0;
        digitAt(d, x, y);
        EXPECT_TRUE(ButtonShown(keypad, x, y, x - 14)) << "digit " << d;
    }
    EXPECT_EQ(Var(room.outcomeVar), kSolved) << run.output;
    const std::string after = Get("SCRN0001.TGA");
    EXPECT_NE(DumpPixel(after, 134, 313), DumpPixel(keypad, 134, 313));
}

// Room 14: the pass picture over its background; it has nothing to solve, and Esc leaves it
// with outcome 0.
TEST_F(SampleScreensTest, ThePassPictureIsLookedAtAndLeft) {
    Sample();
    const testkit::SampleOutcomeRoom& room = OutcomeRoom(14);
    const std::string script = DumpAt(3500) + KeyAt(4000, "ESCAPE") + DumpAt(5000);
    const testkit::ProgramRun run = Play(room.room, script, 5500);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string picture = Get("SCRN0000.TGA");
    const std::string after = Get("SCRN0001.TGA");
    // The pass ("pass01.gif") lies at (368, 67) on "pass.gif".
    EXPECT_TRUE(ButtonShown(picture, 400, 100, 368)) << run.output;
    EXPECT_EQ(Var(room.outcomeVar), 0) << run.output;
    EXPECT_NE(DumpPixel(after, 400, 100), DumpPixel(picture, 400, 100));
    EXPECT_FALSE(Has(run, "cannot open D:")) << run.output;
}

}  // namespace

namespace {

// The top of the passcard's board; the plain jigsaw's lies below its pieces' three rows.
constexpr int kCardBoardTop = 120;
constexpr int kJigsawBoardTop = testkit::kJigsawBoardTop;

// Drags the piece that starts at slot 'i' of the kit's spread (48-pixel pieces 52 apart in rows
// of eight from (8, 8)) onto target 'i' (eight to a row, 48 apart from (200, top)), by its
// centre, in a few steps; returns the time after the drop.
int DragPiece(std::string& script, int ms, int i, int top) {
    const int fromX = 8 + (i % 8) * 52 + 24, fromY = 8 + (i / 8) * 52 + 24;
    const int toX = 200 + (i % 8) * 48 + 24, toY = top + (i / 8) * 48 + 24;
    const auto at = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y) + "\n"; };
    script += std::to_string(ms) + " move " + at(fromX, fromY);
    script += std::to_string(ms + 20) + " down left " + at(fromX, fromY);
    for (int step = 1; step <= 4; ++step)
        script += std::to_string(ms + 20 + 40 * step) + " move " +
                  at(fromX + (toX - fromX) * step / 4, fromY + (toY - fromY) * step / 4);
    script += std::to_string(ms + 220) + " up left " + at(toX, toY);
    return ms + 400;
}

bool PieceShownAtStart(const std::string& dump, int i) {
    const int x = 8 + (i % 8) * 52 + 24, y = 8 + (i / 8) * 52 + 24;
    return ButtonShown(dump, x, y, x - 24, 2);
}

// Where piece 'i' is dropped the dump shows the puzzle's board, not the room that the closed
// screen leaves ('room').
bool BoardShownAtTarget(const std::string& dump, const std::string& room, int i, int top) {
    return ShownAt(dump, room, 200 + (i % 8) * 48 + 24, top + (i / 8) * 48 + 24);
}

}  // namespace

// Room 15: the plain jigsaw's twenty pieces, each dragged from where the dump shows it onto its
// place on the board (which the dump shows there, over the room the closed screen leaves); the
// last one solves it.
TEST_F(SampleScreensTest, ThePlainJigsawIsLaidPieceByPiece) {
    Sample();
    const testkit::SampleOutcomeRoom& room = OutcomeRoom(15);
    std::string script = DumpAt(3500);
    int ms = 4000;
    for (int i = 0; i < 19; ++i)
        ms = DragPiece(script, ms, i, kJigsawBoardTop);
    script += DumpAt(ms);
    ms = DragPiece(script, ms + 200, 19, kJigsawBoardTop);
    script += DumpAt(ms + 1500);
    const testkit::ProgramRun run = Play(room.room, script, ms + 2000);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string start = Get("SCRN0000.TGA");
    const std::string after = Get("SCRN0002.TGA");
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(PieceShownAtStart(start, i)) << "piece " << i;
        EXPECT_TRUE(BoardShownAtTarget(start, after, i, kJigsawBoardTop)) << "target " << i;
    }
    // Before the last piece: piece 0 on its place, in its own colour, and piece 19 where it
    // started; the last one closes the screen.
    const std::string laid = Get("SCRN0001.TGA");
    const int firstX = 224, firstY = kJigsawBoardTop + 24;
    EXPECT_EQ(DumpPixel(laid, firstX, firstY), DumpPixel(start, 32, 32));
    EXPECT_TRUE(PieceShownAtStart(laid, 19));
    EXPECT_NE(DumpPixel(after, firstX, firstY), DumpPixel(laid, firstX, firstY));
    EXPECT_EQ(Var(room.outcomeVar), kSolved) << run.output;
}

// Room 17: the seven-piece passcard, each piece dragged onto its place of the card lying
// normally.
TEST_F(SampleScreensTest, TheSevenPiecePasscardIsPutTogether) {
    Sample();
    const testkit::SampleOutcomeRoom& room = OutcomeRoom(17);
    std::string script = DumpAt(3500);
    int ms = 4000;
    for (int i = 0; i < 6; ++i)
        ms = DragPiece(script, ms, i, kCardBoardTop);
    script += DumpAt(ms);
    ms = DragPiece(script, ms + 200, 6, kCardBoardTop);
    script += DumpAt(ms + 1500);
    const testkit::ProgramRun run = Play(room.room, script, ms + 2000);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string start = Get("SCRN0000.TGA");
    const std::string after = Get("SCRN0002.TGA");
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(PieceShownAtStart(start, i)) << "piece " << i;
        EXPECT_TRUE(BoardShownAtTarget(start, after, i, kCardBoardTop)) << "target " << i;
    }
    const std::string laid = Get("SCRN0001.TGA");
    EXPECT_EQ(DumpPixel(laid, 224, 144), DumpPixel(start, 32, 32));
    EXPECT_TRUE(PieceShownAtStart(laid, 6));
    EXPECT_EQ(Var(room.outcomeVar), kSolved) << run.output;
}

namespace {

// Types lower-case letters from 'ms' on, a key every 100 ms; returns the time after it.
int TypeLetters(std::string& script, int ms, const std::string& text) {
    for (const char c : text) {
        script += KeyAt(ms, std::string(1, static_cast<char>(c - 'a' + 'A')));
        ms += 100;
    }
    return ms;
}

}  // namespace

// Room 19: the computer terminal's rows 1-6 one after another. Row 1 opens on "starlight",
// rows 2, 3 and 6 show their pages at once, row 4 opens on "maple", shows its pictures and
// narration and closes by itself, row 5 closes once "copper" is typed; Esc leaves the others.
TEST_F(SampleScreensTest, TheTerminalsRowsOpenOneAfterAnother) {
    Sample();
    const testkit::SampleOutcomeRoom& room = OutcomeRoom(19);
    std::string script = DumpAt(3400);
    int ms = TypeLetters(script, 3500, "starlight");
    script += DumpAt(ms + 1500) + KeyAt(ms + 2000, "ESCAPE");  // row 1's page
    ms += 3000;
    for (int r = 2; r <= 3; ++r) {
        script += DumpAt(ms) + KeyAt(ms + 500, "ESCAPE");
        ms += 1500;
    }
    script += DumpAt(ms);  // row 4's prompt
    ms = TypeLetters(script, ms + 500, "maple") + 12000;
    script += DumpAt(ms);  // row 5's prompt
    ms = TypeLetters(script, ms + 500, "copper") + 3000;
    script += DumpAt(ms) + KeyAt(ms + 500, "ESCAPE") + DumpAt(ms + 2000);  // row 6
    const testkit::ProgramRun run = Play(room.room, script, ms + 2500);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // A prompt shows the screen's green; a page the black text area over it.
    const auto page = [](const std::string& dump) { return DumpPixel(dump, 320, 250) == 0; };
    const char* expectPage[] = {"prompt", "page", "page", "page", "prompt", "prompt", "page"};
    for (int d = 0; d < 7; ++d) {
        char name[16];
        std::snprintf(name, sizeof name, "SCRN%04d.TGA", d);
        const std::string dump = Get(name);
        ASSERT_NE(DumpPixel(dump, 0, 0), -1) << name << run.output;
        EXPECT_EQ(page(dump), std::string(expectPage[d]) == "page") << name;
    }
    for (int k = 0; k < room.argCount; ++k)
        EXPECT_EQ(Var(room.outcomeVar + k), kSolved) << "row " << room.args[k] << run.output;
    EXPECT_FALSE(Has(run, "cannot open D:")) << run.output;
}

// Room 20: the verse puzzle's variant 0 (no clue area): each of the five fields clicked where
// the dump shows it and its answer typed; the fifth ends it solved.
TEST_F(SampleScreensTest, TheVersePuzzleWithoutItsClueAreaIsAnswered) {
    Sample();
    const testkit::SampleOutcomeRoom& room = OutcomeRoom(20);
    const int fieldTops[5] = {110, 166, 214, 251, 300};
    const char* answers[5] = {"moon", "harbor", "oak", "candle", "395"};
    std::string script = DumpAt(3500);
    int ms = 4000;
    for (int k = 0; k < 5; ++k) {
        script += ClickAt(ms, 260, fieldTops[k] + 10);
        ms += 300;
        for (const char* c = answers[k]; *c != '\0'; ++c, ms += 100)
            script += KeyAt(ms, std::string(1, static_cast<char>(*c >= 'a' ? *c - 'a' + 'A' : *c)));
        if (k == 3) script += DumpAt(ms + 200);
        ms += 500;
    }
    script += DumpAt(ms + 2000);
    const testkit::ProgramRun run = Play(room.room, script, ms + 2500);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string fields = Get("SCRN0000.TGA");
    for (int k = 0; k < 5; ++k)
        EXPECT_TRUE(ButtonShown(fields, 260, fieldTops[k] + 10, 160, 5)) << "field " << k;
    // Four answers typed: the screen is still open, its fields where they were.
    const std::string typed = Get("SCRN0001.TGA");
    EXPECT_TRUE(ButtonShown(typed, 340, fieldTops[4] + 10, 160, 5));
    EXPECT_EQ(Var(room.outcomeVar), kSolved) << run.output;
    const std::string after = Get("SCRN0002.TGA");
    EXPECT_NE(DumpPixel(after, 340, fieldTops[4] + 10), DumpPixel(typed, 340, fieldTops[4] + 10));
}

// Room 22: the circuit board with the alarm on (byte variable 403 set by the room first). Left
// alone, the alarm runs through its stages, each spoken from the disc, and ends the screen
// unsolved at the last one (ten stages of 545 ticks of 55 ms: five minutes of the run's clock).
TEST_F(SampleScreensTest, TheCircuitBoardsAlarmSpeaksItsStagesAndEndsTheScreen) {
    Sample();
    const testkit::SampleOutcomeRoom& room = OutcomeRoom(22);
    ASSERT_EQ(room.presetVar, 403);
    const std::string script = DumpAt(3500) + DumpAt(200000) + DumpAt(330000);
    const testkit::ProgramRun run = Play(room.room, script, 331000);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string open = Get("SCRN0000.TGA");
    const std::string later = Get("SCRN0001.TGA");
    const std::string ended = Get("SCRN0002.TGA");
    ASSERT_NE(DumpPixel(open, 0, 0), -1) << run.output;
    EXPECT_EQ(DumpPixel(later, 320, 240), DumpPixel(open, 320, 240));
    EXPECT_NE(DumpPixel(ended, 320, 240), DumpPixel(open, 320, 240));
    EXPECT_EQ(Var(room.outcomeVar), 0) << run.output;
    EXPECT_EQ(Var(room.presetVar), 1);
    // The introduction and the nine stages at least, each played to its end.
    size_t streams = 0;
    for (size_t at = run.output.find("the stream played to its end"); at != std::string::npos;
         at = run.output.find("the stream played to its end", at + 1))
        ++streams;
    EXPECT_GE(streams, 10u) << run.output;
    EXPECT_FALSE(Has(run, "cannot open D:")) << run.output;
}
