// The colour keypad (special screen 22): six irregular coloured keys, each a four-cornered hot
// region over the background, pressed with the pointer only. The lock opens as soon as the last
// keys pressed spell the answer, whatever came before. Only the third variant (row 12) has a
// dialog; the first two are built and closed unseen. The first visit of a game plays the
// introductory narration; nothing else is kept between visits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "puzzles/puzzle_dlg.h"
#include "windows/hot_quad.h"

inline constexpr int kColourKeyFirst = 2200;  // 2200-2205: red, blue, yellow, green, black, white
inline constexpr int kColourKeyCount = 6;
inline constexpr int kColourKeysMaxStored = 19;
inline constexpr int kColourKeypadFirstRow = 10;
inline constexpr int kColourKeypadShownVariant = 2;

// The corners of each key's hot region in dialog coordinates, clockwise from the top-left.
inline constexpr int16_t kColourKeyCorners[kColourKeyCount][8] = {
    {236, 72, 423, 74, 357, 188, 303, 188},   {359, 189, 425, 74, 515, 237, 386, 237},
    {233, 73, 301, 191, 275, 236, 139, 238},  {304, 287, 356, 287, 422, 400, 235, 402},
    {388, 241, 514, 241, 423, 398, 361, 287}, {139, 240, 273, 240, 301, 285, 235, 399},
};

// The keys pressed so far, each stored as '0' + key.
struct ColourKeys {
    std::string answer;
    std::string entered;

    // Stores the key while fewer than kColourKeysMaxStored are held; false when it was dropped.
    bool Press(int key);
    bool Opens() const { return !answer.empty() && entered == answer; }
    // Keeps the longest run of the last keys that begins the answer.
    void TrimToAnswerPrefix();
};

class KeypadPuzzle : public PuzzleDlg {
public:
    explicit KeypadPuzzle(int variant);

    // Only the shown variant runs; the others close unseen.
    void RunDialog() override;

    void OnCommand(Window* sender, int code) override;
    void OnLBDown(int x, int y) override;

    void TrimToAnswerPrefix() { keys_.TrimToAnswerPrefix(); }
    const ColourKeys& Keys() const { return keys_; }
    int Variant() const { return variant_; }
    int KeyCount() const { return keyCount_; }
    // The key whose region holds the point (dialog coordinates), or -1.
    int KeyAt(int x, int y) const;

protected:
    bool Load() override;
    bool PaysPoints() const override { return false; }
    void Init() override;

private:
    int variant_ = 0;
    int keyCount_ = 0;
    ColourKeys keys_;
    std::vector<HotQuad> regions_;
};
