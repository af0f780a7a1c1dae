// The launchers of the special screens (puzzles, the video phone, the terminal, the picture
// screen), as the interpreter starts them so far. Until a screen is built its launcher records
// the launch and leaves gStandInPuzzleOutcome in PuzzleOutcome; each screen replaces its class
// here when it is built.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SpecialScreenLaunch {
    std::string screen;
    int32_t a;
    int32_t b;
};

extern std::vector<SpecialScreenLaunch> gSpecialScreenLaunches;
extern uint8_t gStandInPuzzleOutcome;

// Sets the time-used counter of puzzle state buffer n to 0.
void ResetPuzzleTimeUsed(int n);

class KeypadCodePuzzle {
public:
    static void Run(int32_t a, int32_t b);
};

class JigsawPuzzle {
public:
    static void Run(int32_t a, int32_t b);
};

class DominoPuzzle {
public:
    static void Run(int32_t a, int32_t b);
};

class KeygPuzzle {
public:
    static void Run(int32_t a, int32_t b);
};

class BriefcasePuzzle {
public:
    static void Run(int32_t a, int32_t b);
};

class BraillePuzzle {
public:
    static void Run(int32_t a, int32_t b);
};

class CircuitPuzzle {
public:
    static void Run(int32_t a, int32_t b);
};

class PasscardPuzzle {
public:
    static void Run(int32_t a, int32_t b);
};

class NameTagPuzzle {
public:
    static void Run(int32_t a, int32_t b);
};

class GearPuzzle {
public:
    static void Run(int32_t a, int32_t b);
};

class BrickRowsPuzzle {
public:
    static void Run(int32_t a, int32_t b);
};

class AtmPuzzle {
public:
    static void Run(int32_t a, int32_t b);
};

class PhonePuzzle {
public:
    static void Run(int32_t a, int32_t b);
};

class BrainPuzzle {
public:
    static void Run(int32_t a, int32_t b);
};

class VideoPhoneDlg {
public:
    static void Run(int32_t a, int32_t b);
};

class MagKeyPuzzle {
public:
    static void Run(int32_t a, int32_t b);
};

class BrickPuzzle {
public:
    static void Run(int32_t a, int32_t b);
};

class CellDoorPuzzle {
public:
    static void Run(int32_t a, int32_t b);
};

class FightGame {
public:
    static void Run(int32_t a, int32_t b);
};

class LetterKeyPuzzle {
public:
    static void Run(int32_t a, int32_t b);
};

class ChessJigsaw {
public:
    static void Run(int32_t a, int32_t b);
};

class CompTerminalDlg {
public:
    static void Run(int32_t a, int32_t b);
};

class KeypadPuzzle {
public:
    static void Run(int32_t a, int32_t b);
};

class ChessPuzzle {
public:
    static void Run(int32_t a, int32_t b);
};

class CredoPuzzle {
public:
    static void Run(int32_t a, int32_t b);
};

class VersePuzzleDlg {
public:
    static void Run(int32_t a, int32_t b);
};

class ClockPuzzle {
public:
    static void Run(int32_t a, int32_t b);
};

class PassPictureDlg {
public:
    static void Run(int32_t a, int32_t b);
};
