// Puzzle pictures that say what they are, for the sample laid out for play: keys with their
// letters and digits, Exit and Reset labels, the name grille's chart of letters, the cell door's
// tracks, the circuit board's wiring, the eight-brick board's squares, the braille word in raised
// dots, the letter grid's cells and clue, and under every Exit label a face its colour reads on,
// drawn over the kit's plain stand-ins (testkit/puzzle_data.h) with the outline fonts. The tests
// keep the plain pictures, whose cells they tell apart by a pixel.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "testkit/font_writer.h"
#include "testkit/library_writer.h"

namespace testkit {

// The briefcase wheels' frame pictures fill the wheel buttons: 39 x 105 a frame.
inline constexpr int kBriefcaseWheelWidth = 39;
inline constexpr int kBriefcaseWheelHeight = 105;

// Braille's dots of a letter (either case): bit n - 1 for dot n, dots 1-3 down the left column
// and 4-6 down the right; 0 for a character that is not a letter.
int BrailleLetterDots(char letter);
// The centre of dot 'dot' (1-6) of the braille cell that the labelled braille screen of
// 'variant' (0 or 1) raises above its letter cell 'cell' (0-4).
std::pair<int, int> BrailleDotCentre(int variant, int cell, int dot);

// The letter keypad's clue, the two lines of the card above its keys, and the font they are
// written in (nullopt when the fonts cannot be made).
inline constexpr const char* kLetterKeypadClue[] = {
    "Spell what the keeper of Wardhall wants lit again,", "then press Enter."};
std::optional<AaFontGlyphs> LetterKeypadClueFont();

// Replaces the members of a puzzle library that have a labelled form; false (members untouched)
// when the fonts cannot be made.
bool LabelPuzzlePictures(std::vector<LibraryMember>& members);

}  // namespace testkit
