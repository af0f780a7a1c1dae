// The letter keypad (special screen 19): 26 letter keys with Reset and Enter. The player spells a
// word by clicking or typing; its letters appear in red on the message line, and Enter compares
// it with the answer whatever the letter case. A right word closes the screen solved, a wrong
// one flashes "Incorrect" and clears the line. No points, no saved state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "puzzles/pointer_keypad.h"

class AAFont;
class Canvas;

inline constexpr int kLetterKeyFirst = 2200;  // 2200-2225: A-Z
inline constexpr int kLetterKeyReset = 2226;
inline constexpr int kLetterKeyEnter = 2227;
inline constexpr int kLetterKeyRow = 8;
inline constexpr int kLetterWordMax = 19;
inline constexpr int kLetterLineShown = 15;
inline constexpr int kLetterLineX = 8;
inline constexpr int kLetterLineY = 3;
inline constexpr int kLetterLinePitch = 20;
inline constexpr const char* kLetterKeyFont = "bed24.mfa";

// The word typed so far.
struct LetterWord {
    std::string answer;
    std::string word;

    // Appends the letter while fewer than kLetterWordMax are held; false when it was dropped.
    bool Press(char letter);
    bool Matches() const;
    int Shown() const { return static_cast<int>(std::min<size_t>(word.size(), kLetterLineShown)); }
};

class LetterKeyPuzzle : public PointerKeypad {
public:
    LetterKeyPuzzle();
    ~LetterKeyPuzzle() override;

    void OnChar(int ch) override;
    void OnCommand(Window* sender, int code) override;
    void OnOwnerDraw(odstruct* request) override;

    const LetterWord& Word() const { return word_; }
    AAFont* LineFont() const { return lineFont_ != nullptr ? lineFont_ : aaFont_; }

protected:
    bool Load() override;
    bool PaysPoints() const override { return false; }
    bool SavesState() const override { return false; }
    void Init() override;

private:
    void Reset();
    void Wrong();

    std::unique_ptr<Canvas> canvas_;
    AAFont* lineFont_ = nullptr;  // the screen's own, freed with it
    LetterWord word_;
};
