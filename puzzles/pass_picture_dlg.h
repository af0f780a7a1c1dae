// The pass picture (special screen 28): a numbered pass or card shown on its frame until the
// player leaves. It borrows the dialog puzzle base for the background, centring, surround, Exit
// label, Esc and the skip sequence; it scores nothing and keeps no state.
#pragma once

#include <cstdint>

#include "puzzles/puzzle_dlg.h"

inline constexpr int kPassPictureRow = 18;
inline constexpr int kPassPictureX = 368;
inline constexpr int kPassPictureY = 67;

class PassPictureDlg : public PuzzleDlg {
public:
    // picture: the number of "passNN.gif"; a missing one leaves the frame bare.
    explicit PassPictureDlg(int picture);

    void OnCommand(Window* sender, int code) override;

protected:
    bool Load() override;
    bool PaysPoints() const override { return false; }
    bool SavesState() const override { return false; }

private:
    int picture_;  // the number of the pass picture laid on the background
};
