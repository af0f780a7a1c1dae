// Long texts stored as runs of consecutive resource strings, since one string-table entry is
// limited in length; and small utilities shared by unrelated modules.
#pragma once

#include <cstdint>

// Appends strings first, first + 1, ... (up to last, or without limit when last is -1) to the
// buffer without separators, terminating it after each; stops at the first missing string or
// at one that would not fit with its terminator. The buffer is not touched before the first
// copy. 'length' gets the characters appended; returns the first id not appended.
int JoinStrings(int first, int last, char* buffer, int size, int* length);

// Summed length of the strings first to last (last -1: no limit), up to the first missing one.
int StringRunLength(int first, int last);

// The first of count 16-bit elements equal to value; null when none (or count ≤ 0).
const int16_t* FindShort(const int16_t* array, int16_t value, int count);
int16_t* FindShort(int16_t* array, int16_t value, int count);

class Window;
// Makes (red, green, blue) entry 3 (the caption text colour) of the window's colours; no repaint.
void SetFaceColorBytes(Window* window, uint8_t red, uint8_t green, uint8_t blue);
