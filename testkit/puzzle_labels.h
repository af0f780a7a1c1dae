// Puzzle pictures that say what they are, for the sample laid out for play: keys with their
// letters and digits, Exit and Reset labels, the name grille's chart of letters, the cell door's
// tracks, the circuit board's wiring and the eight-brick board's squares, drawn over the kit's
// plain stand-ins (testkit/puzzle_data.h) with the outline fonts. The tests keep the plain
// pictures, whose cells they tell apart by a pixel.
#pragma once

#include <vector>

#include "testkit/library_writer.h"

namespace testkit {

// Replaces the members of a puzzle library that have a labelled form; false (members untouched)
// when the fonts cannot be made.
bool LabelPuzzlePictures(std::vector<LibraryMember>& members);

}  // namespace testkit
