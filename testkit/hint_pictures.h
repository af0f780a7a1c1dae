// The hint dialog's pictures for graphics.ls: the background "hint.gif" (black score, title,
// text and marker areas on a framed face), the page arrows "hint03.gif" and "hint04.gif", the
// row button "hint05.gif" (two frames each, stacked downwards) and the marker "hint06.gif" (a
// tick on the see-through colour).
#pragma once

#include <vector>

#include "testkit/library_writer.h"

namespace testkit {

std::vector<LibraryMember> HintPictures();

}  // namespace testkit
