// Breaks text into lines by the widths of either kind of font.
#pragma once

#include <cstddef>

constexpr int kWrapDropUnbroken = 1;  // a line with no blank to break at drops its rest
constexpr int kWrapNewlineBlank = 2;  // '\n' counts as a blank, '\r' is ignored

// Copies into line (NUL-terminated, at most lineCapacity bytes with the NUL) the longest
// leading part of text that is at most maxWidth pixels wide, breaking after a blank; stores its
// width and returns where the next line starts. font is an AAFont when antiAliased is non-zero,
// else a Font. A null text gives an empty line and null; without a line buffer the result is
// the end of the text. A line always takes at least one character when the text has one left,
// so a caller looping until the text ends always gets to its end.
const char* WordWrap(const char* text, int maxWidth, int flags, char* line, size_t lineCapacity,
                     int* width, const void* font, int antiAliased);
