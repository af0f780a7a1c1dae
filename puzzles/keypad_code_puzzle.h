// The number keypad (special screen 0): digits, Clear, Enter and a one-line display. Variant 0
// (row 0) opens when the digits typed equal the answer; variant 1 (row 19) when exactly three
// digits were typed and each answer digit is among them. No points, no saved state.
#pragma once

#include <cstdint>
#include <string>

#include "puzzles/pointer_keypad.h"
#include "windows/string_ids.h"

inline constexpr int kKeypadDigitFirst = 2200;  // 2200-2209: digits 0-9
inline constexpr int kKeypadClear = 2210;
inline constexpr int kKeypadEnter = 2211;
inline constexpr int kKeypadMaxStored = 19;

// The keypad's rules without drawing.
struct KeypadCode {
    int variant = 0;
    std::string answer;
    std::string entered;  // at most kKeypadMaxStored digits
    int shown = 0;
    int shownMax = 10;

    // Stores the digit while there is room; true when it is also shown.
    bool Press(int digit);
    void Clear();
    bool CheckCode() const;
};

class KeypadCodePuzzle : public PointerKeypad {
public:
    // Variant 0 on row 0, any other as variant 1 on row 19.
    explicit KeypadCodePuzzle(int variant);

    void OnCommand(Window* sender, int code) override;
    void OnChar(int ch) override;

    const KeypadCode& Code() const { return code_; }

protected:
    bool Load() override;
    bool PaysPoints() const override { return false; }
    bool SavesState() const override { return false; }
    void Init() override;

private:
    void Wrong();

    KeypadCode code_;
    int displayX_ = 0;
};
