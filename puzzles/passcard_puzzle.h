// The torn passcard: the two-sided pieces of a card put together either way up. Variant 0 is
// the seven-piece card, any other the ten-piece one; once solved or skipped the larger card is
// shown whole for two seconds, and the cards exchange the player's items.
#pragma once

#include <cstdint>

#include "puzzles/jigsaw_dlg.h"

inline constexpr int kPasscardRow = 3;
inline constexpr int kPasscardLargeRow = 5;
inline constexpr int kPasscardWholeX = 170;
inline constexpr int kPasscardWholeY = 146;
inline constexpr int kPasscardWholeMs = 2000;

class PasscardPuzzle : public JigsawDlg {
public:
    // Only the low 16 bits of the variant count.
    explicit PasscardPuzzle(uint32_t variant);

    uint32_t Variant() const { return variant_; }
    void ShowWholeCard();
    void GiveItems();

protected:
    // After the state: the whole card shown (the large one, solved or skipped), the items given.
    void AfterSave() override;
    void Init() override;

private:
    uint32_t variant_;
};
