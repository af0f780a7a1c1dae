/*
 * Keeps a target text and a typed text in the same grid of rows and columns, plus a cursor that
 * moves only onto target cells holding a letter or digit. Rows are set in order with SetRow, and
 * lastRow limits movement and checking. Typed characters are stored uppercase. The puzzle is
 * solved when every cell up to the end of lastRow matches, ignoring case. The typed buffer is
 * saved and restored as kCredoCells + 1 bytes, and CellAt turns pixel offsets into a cell.
 */
#include "puzzles/credo_grid.h"

#include <cctype>
#include <cstring>

namespace {

constexpr int kCellGap = 12;  // dx mod 15 above this lies between cells
constexpr int kLastClickColumn = 19;

bool Typable(int ch) {
    return ch == ' ' || (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') ||
           (ch >= 'A' && ch <= 'Z');
}

}  // namespace

CredoGrid::CredoGrid() {
    // Both grids start blank and terminated, so unset cells compare as spaces.
    std::memset(target, ' ', kCredoCells);
    target[kCredoCells] = '\0';
    std::memset(typed, ' ', kCredoCells);
    typed[kCredoCells] = '\0';
}

bool CredoGrid::SetRow(int r, const char* text) {
    // Text starting with "Invalid" is refused, just like null text or a bad row number.
    if (r < 0 || r >= kCredoRows || text == nullptr || std::strncmp(text, "Invalid", 7) == 0)
        return false;
    // Text is capped at one short of the row width, so the last column of each row always stays
    // blank.
    const int length = static_cast<int>(strnlen(text, kCredoColumns - 1));
    char* cells = target + r * kCredoColumns;
    std::memset(cells, ' ', kCredoColumns);
    std::memcpy(cells, text, static_cast<size_t>(length));
    rowLength[r] = length;
    // lastRow is whichever row was set last, so rows must be set in increasing order. The
    // terminator written after the row ends the target there until the next row overwrites it.
    lastRow = r;
    // The target ends after the last row read.
    if ((r + 1) * kCredoColumns < kCredoCells) target[(r + 1) * kCredoColumns] = '\0';
    return true;
}

bool CredoGrid::IsLetter(int r, int c) const {
    if (r < 0 || r > lastRow || c < 0 || c >= kCredoColumns) return false;
    const char ch = target[r * kCredoColumns + c];
    return ch != '\0' && ch != ' ';
}

// Each move tries at most a whole row (or column), so a row without letters cannot hold it.
void CredoGrid::Right() {
    // Moves wrap within the row's text length, and an empty row counts as length 1. With length 5,
    // column 4 wraps to 0.
    const int length = rowLength[row] > 0 ? rowLength[row] : 1;
    int c = column;
    for (int n = 0; n < kCredoColumns; ++n) {
        c = c + 1 >= length ? 0 : c + 1;
        if (IsLetter(row, c)) {
            column = c;
            return;
        }
    }
}

void CredoGrid::Left() {
    const int length = rowLength[row] > 0 ? rowLength[row] : 1;
    int c = column;
    for (int n = 0; n < kCredoColumns; ++n) {
        c = c - 1 < 0 ? length - 1 : c - 1;
        if (IsLetter(row, c)) {
            column = c;
            return;
        }
    }
}

void CredoGrid::Down() {
    int r = row;
    for (int n = 0; n <= lastRow; ++n) {
        // The cursor stays in the same column and cycles through rows 0 to lastRow, skipping rows
        // without a letter there.
        r = r + 1 > lastRow ? 0 : r + 1;
        if (IsLetter(r, column)) {
            row = r;
            return;
        }
    }
}

void CredoGrid::Up() {
    int r = row;
    for (int n = 0; n <= lastRow; ++n) {
        r = r - 1 < 0 ? lastRow : r - 1;
        if (IsLetter(r, column)) {
            row = r;
            return;
        }
    }
}

void CredoGrid::End() {
    column = rowLength[row] > 0 ? rowLength[row] - 1 : 0;
}

void CredoGrid::PageDown() {
    row = lastRow > 0 ? lastRow : 0;
    End();
}

bool CredoGrid::Type(int ch) {
    if (!Typable(ch)) return false;
    typed[row * kCredoColumns + column] = static_cast<char>(std::toupper(ch));
    return true;
}

void CredoGrid::Advance() {
    const int before = column;
    Right();
    // A column smaller than before means Right wrapped around, so the cursor also moves down to
    // the next row with a letter in that column.
    if (column < before) Down();
}

bool CredoGrid::IsSolved() const {
    if (lastRow < 0) return false;
    // Blank cells take part in the comparison, so a typed character where the target is blank
    // fails the check.
    for (int i = 0; i < (lastRow + 1) * kCredoColumns; ++i)
        if (std::toupper(static_cast<unsigned char>(target[i])) !=
            std::toupper(static_cast<unsigned char>(typed[i])))
            return false;
    return true;
}

void CredoGrid::Reveal() {
    for (int i = 0; i < kCredoCells; ++i)
        typed[i] = target[i] == '\0'
                       ? ' '
                       : static_cast<char>(std::toupper(static_cast<unsigned char>(target[i])));
    // Rows after the target's end stay blank.
    for (int i = (lastRow + 1) * kCredoColumns; i < kCredoCells; ++i)
        typed[i] = ' ';
    typed[kCredoCells] = '\0';
}

void CredoGrid::RestoreTyped(const uint8_t* bytes) {
    // The terminator is forced after copying, whatever the saved bytes held.
    std::memcpy(typed, bytes, kCredoCells + 1);
    typed[kCredoCells] = '\0';
}

void CredoGrid::StoreTyped(uint8_t* bytes) const {
    std::memcpy(bytes, typed, kCredoCells + 1);
}

bool CredoGrid::CellAt(int dx, int dy, int* r, int* c) {
    // Offsets falling in the gap past kCellGap within a pitch, rows past the last one, or columns
    // past kLastClickColumn all hit no cell; r and c are written only on success.
    if (dx < 0 || dy < 0 || dx % kCredoPitchX > kCellGap) return false;
    if (dy / kCredoPitchY > kCredoRows - 1 || dx / kCredoPitchX > kLastClickColumn) return false;
    *r = dy / kCredoPitchY;
    *c = dx / kCredoPitchX;
    return true;
}
