// The letter grid's rules without drawing: the hidden text of five rows in a 5 x 21 grid, the
// typed grid, the cursor that visits only letter cells, and where a click lands.
#pragma once

#include "windows/string_ids.h"

#include <cstdint>

inline constexpr int kCredoRows = 5;
inline constexpr int kCredoColumns = 21;
inline constexpr int kCredoCells = kCredoRows * kCredoColumns;
inline constexpr int kCredoCodedItem = 125;
inline constexpr int kCredoDecodedItem = 126;
// Grid geometry in dialog coordinates: the text origin of cell (r, c) is at
// (kCredoX + kCredoPitchX c, kCredoBaseY + kCredoPitchY r - font height).
inline constexpr int kCredoX = 330;
inline constexpr int kCredoPitchX = 15;
inline constexpr int kCredoBaseY = 195;
inline constexpr int kCredoPitchY = 36;
inline constexpr int kCredoCursorY = 192;
inline constexpr int kCredoCursorWidth = 12;
// The grid area of the background, whose clean copy restores cells.
inline constexpr int kCredoAreaLeft = 311;
inline constexpr int kCredoAreaTop = 162;
inline constexpr int kCredoAreaRight = 639;
inline constexpr int kCredoAreaBottom = 361;

// The grid's rules without drawing: the target, the typed grid and the cursor.
struct CredoGrid {
    char target[kCredoCells + 1];
    char typed[kCredoCells + 1];
    int lastRow = -1;
    int rowLength[kCredoRows] = {};
    int row = 0;
    int column = 0;

    CredoGrid();
    // Row r of the target (at most 20 characters are kept); false, keeping nothing, for a
    // missing text or one beginning with "Invalid" (the text of a missing string), which ends
    // the target.
    bool SetRow(int r, const char* text);
    bool IsLetter(int r, int c) const;
    // The moves wrap and end on a letter cell; a row or column without one leaves the cursor.
    void Right();
    void Left();
    void Down();
    void Up();
    void Home() { column = 0; }
    void PageUp() { row = column = 0; }
    void End();
    void PageDown();
    // The character in upper case at the cursor; false for one that is not typed.
    bool Type(int ch);
    // With auto-advance: right, and on to the next row when that wrapped.
    void Advance();
    // The typed grid equals the target, ignoring case.
    bool IsSolved() const;
    // The target in upper case becomes the typed grid.
    void Reveal();
    // The typed grid from or into kCredoCells + 1 bytes of a saved state (a NUL ends it).
    void RestoreTyped(const uint8_t* bytes);
    void StoreTyped(uint8_t* bytes) const;
    // The cell under (dx, dy) from the first cell's text origin; false on the gaps between
    // cells, below or right of the grid and on the last column.
    static bool CellAt(int dx, int dy, int* r, int* c);
};
