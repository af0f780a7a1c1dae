// The screen tour of what the puzzle screens show after their first picture, in walks of their
// own: wrong answers in the lock room and the set-time clocks' later stages, the chess problem's
// line of play to a mate, and the brain maze played. (The states the other walks reach on their
// way, F1 and F4 over a puzzle among them, are in puzzle_tour_test.cpp and
// first_puzzles_tour_test.cpp.) Each walk is one program run.

#include "tests/screens/screen_tour.h"

namespace {

using screens::Owner;
using screens::Pointer;
using screens::Rect;
using screens::Step;

class PuzzleStatesTour : public screens::ScreenTour {
protected:
    // Clicks at (x, y) 'count' times, 'gap' ms apart from 'ms'; the time after the last.
    int Clicks(int ms, int gap, int x, int y, int count) {
        for (int n = 0; n < count; ++n, ms += gap)
            Click(ms, x, y);
        return ms;
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The lock room (/R9): wrong answers on the colour keypad, the letter keypad and the telephone,
// each screen then left with Esc, and the set-time clocks through their three stages.

namespace {

class LockRoomStates : public PuzzleStatesTour {
protected:
    static constexpr Rect kRed{300, 140, 60, 60};
    static constexpr Rect kBlue{400, 150, 60, 60};
    static Rect Face(int clock) { return {kFaceLeft[clock], 170, 140, 139}; }
    static constexpr int kFaceLeft[3] = {52, 250, 449};
    static constexpr Rect kSetTime{350, 321, 142, 19};
    // Turns clock c by 'hours' (back when negative), a click 200 ms apart; the time after.
    int Turn(int ms, int c, int hours) {
        const int x = hours < 0 ? Face(c).x + 35 : Face(c).x + 105;
        return Clicks(ms, 200, x, 240, hours < 0 ? -hours : hours);
    }
    int SetTime(int ms) {
        Click(ms, kSetTime.x + 71, kSetTime.y + 9);
        return ms + 500;
    }
};

TEST_F(LockRoomStates, WrongAnswersAndTheClocksStages) {
    Move(3000, 600, 240);
    // Red twice and blue: no beginning of the answer (2504153).
    int ms = 4000;
    for (const Rect& key : {kRed, kRed, kBlue}) {
        Click(ms, key.x + 30, key.y + 30);
        ms += 1000;
    }
    Move(ms, 600, 240);
    Shot(ms + 500, Step("puzzle-colour-keypad-wrong"));
    Key(ms + 1000, "ESCAPE");
    ms += 2500;
    ms = TypeKeys(ms, "LAMP", 300);
    Key(ms, "RETURN");
    Shot(ms + 2100, Step("puzzle-letter-keypad-incorrect"));
    Key(ms + 3000, "ESCAPE");
    ms += 4500;
    ms = TypeKeys(ms, "20175553104", 300);
    ms = TypeKeys(ms + 500, "1234567890", 300);
    Shot(ms + 1000, Step("puzzle-telephone-incorrect"));
    Shot(ms + 2500, Step("puzzle-telephone-enter-again"));
    Key(ms + 3000, "ESCAPE");
    Key(ms + 4000, "ESCAPE");
    ms += 6000;
    Shot(ms, Step("puzzle-set-time-clocks-again"));
    ms = Turn(ms + 500, 0, 7);
    ms = Turn(ms, 1, -8);
    ms = Turn(ms, 2, 1);
    ms = SetTime(ms);
    ms = SetTime(ms);
    Shot(ms, Step("puzzle-set-time-clocks-wrong"));
    ms = Turn(ms + 500, 0, -8);
    ms = Turn(ms, 1, 1);
    ms = Turn(ms, 2, 10);
    ms = SetTime(ms);
    Shot(ms, Step("puzzle-set-time-clocks-second-stage"));
    ms = Turn(ms + 500, 0, 6);
    ms = Turn(ms, 1, 6);
    ms = Turn(ms, 2, 6);
    Shot(ms + 300, Step("puzzle-set-time-clocks-third-hours"));
    ms = SetTime(ms + 500);
    Shot(ms + 1000, Step("puzzle-set-time-clocks-solved"));
    Walk({"/D", "/R9", "/I"}, ms + 2000);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The chess problem (/R24): a move previewed, another played that gives check, the reply, and a
// second move whose reply mates.

namespace {

class ChessStates : public PuzzleStatesTour {
protected:
    // Row k's preview and play buttons.
    static Rect Preview(int k) { return {390, 270 + 20 * k, 42, 19}; }
    static Rect Play(int k) { return {568, 270 + 20 * k, 43, 19}; }
    // Its play button's picture, its middle state (chess231.gif of jigsaw.ls).
    static screens::Face PlayButton(int k) {
        return {"chess231.gif", 3, 1, 568, 270 + 20 * k, "jigsaw.ls"};
    }
    void ClickOn(int ms, const Rect& r) { Click(ms, r.x + r.width / 2, r.y + r.height / 2); }
};

TEST_F(ChessStates, PreviewCheckReplyAndMate) {
    Move(3000, 620, 240);
    // Row 4 is Bf5, row 1 Rxe7 (check), row 7 the ninth label's move (its reply mates).
    ClickOn(3500, Preview(4));
    WaitUntilStill(3600);
    Shot(3600, Step("puzzle-chess-problem-preview").Control(PlayButton(1), Owner{"ChessPuzzle"}));
    ClickOn(4000, Play(1));
    WaitUntilStill(4100);
    Shot(4100, Step("puzzle-chess-problem-check"));
    WaitUntilStill(4200, 1200);
    Shot(4200, Step("puzzle-chess-problem-reply").Control(PlayButton(7), Owner{"ChessPuzzle"}));
    ClickOn(4500, Play(7));
    WaitUntilStill(4600, 1200);
    Shot(4600, Step("puzzle-chess-problem-mated"));
    Walk({"/D", "/R24", "/I"}, 12000, {}, 2900);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The brain maze (/R13): the marker steered round the wall and in at the entrance, then the
// enemies come and the power drains.

TEST_F(PuzzleStatesTour, TheBrainMazePlayed) {
    // Down to the open ground below the wall, along it, up the left side and in. The maze moves
    // on every tick: the frames shown are its pictures.
    Move(3500, 600, 460);
    Move(3700, 30, 460);
    Move(3900, 30, 240);
    Move(4100, 150, 240);
    Shot(4600, Step("puzzle-brain-maze-inside").With(Pointer::None).FrameOnly());
    // F1 shows the pointer for the help (the maze waits meanwhile) and hides it again after.
    Key(5000, "F1");
    Shot(5800, Step("puzzle-brain-maze-help"));
    Key(6000, "ESCAPE");
    Shot(6800, Step("puzzle-brain-maze-help-closed").With(Pointer::None).FrameOnly());
    Shot(20000, Step("puzzle-brain-maze-enemies").With(Pointer::None).FrameOnly());
    Walk({"/D", "/R13", "/I"}, 21000, {}, 2900);
}
