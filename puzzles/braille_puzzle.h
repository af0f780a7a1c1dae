// The braille puzzle (special screen 5): a braille text on the background and five letter cells
// under it for its translation. Two variants on two table rows share the answer and the state;
// once either is solved both open only to close again at once.
#pragma once

#include <cstdint>

#include "puzzles/puzzle_dlg.h"

class AAFont;

inline constexpr int kBrailleCellFirst = 2200;  // 2200-2204
inline constexpr int kBrailleCells = 5;
inline constexpr int kBrailleTopic = 52;
inline constexpr int kBrailleFirstRow = 4;  // variant 0; variant 1 is the next row

// The letters and the cursor without drawing.
struct BrailleLetters {
    char letters[kBrailleCells + 1] = "     ";
    int cursor = 0;

    // Letters, digits and the blank are typed; everything else is not.
    static bool Typable(int ch);
    // The character in upper case at the cursor, which moves on (after the fifth cell to the
    // first); false, changing nothing, for a character that is not typed.
    bool Type(int ch);
    void Left() { cursor = cursor == 0 ? kBrailleCells - 1 : cursor - 1; }
    void Right() { cursor = cursor == kBrailleCells - 1 ? 0 : cursor + 1; }
    bool Matches(const char* answer) const;
};

class BraillePuzzle : public PuzzleDlg {
public:
    // Variant 0, or 1 for any other value.
    explicit BraillePuzzle(int variant);
    ~BraillePuzzle() override;

    void OnCommand(Window* sender, int code) override;
    void OnKeyDown(int key) override;
    void OnChar(int ch) override;
    void OnLBDown(int x, int y) override;
    void OnOwnerDraw(odstruct* od) override;
    void OnTimer(int id) override;
    void DisplaySolution(const char* text, int data) override;
    void RestoreState() override;
    void SaveState() override;

    void DrawBars(int copy);
    // 0 dark, 1 lit, -1 as the blink stands.
    void DrawCursor(int state);

    const BrailleLetters& Letters() const { return letters_; }
    int Variant() const { return variant_; }

protected:
    bool Load() override;
    // Opened already solved through the other variant, whose row's bit this one lacks: the
    // outcome 1 it closes with earns nothing.
    bool PaysPoints() const override { return !openedSolved_; }
    void AfterPoints() override;
    void Init() override;

private:
    int BarX(int i) const;
    int BarY() const;
    void RedrawCell(int i);
    void FocusCursorCell();

    BrailleLetters letters_;
    AAFont* largeFont_ = nullptr;
    int variant_ = 0;
    int blink_ = 0;
    bool openedSolved_ = false;  // closes at once and pays nothing
};
