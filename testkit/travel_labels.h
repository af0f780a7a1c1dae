// Travel pictures that say where they lead, for the sample laid out for play: each destination's
// strip picture and large picture named (with the location name the program gives it, string
// 5000 + id) on its colour, and the travel panel's five buttons with their signs, drawn with the
// outline fonts in place of the kit's plain ones (testkit/travel_data.h), which the tests keep.
#pragma once

#include <vector>

#include "testkit/library_writer.h"

namespace testkit {

// The large picture, drawn 1:1 into the info area of a 640 x 480 screen.
inline constexpr int kTravelInfoSide = 169;

// Replaces the members that have a labelled form: "trav%03d.gif", "pict%03d.gif" and the buttons
// "travup.gif", "travdn.gif", "travlk.gif", "travex.gif", "travgo.gif" of the layout at that
// screen width (640 or 800). False (members untouched) when the fonts cannot be made.
bool LabelTravelPictures(std::vector<LibraryMember>& members, int screenWidth = 640);

}  // namespace testkit
