/*
 * Holds the 16 x 16 wiring grid and finds circuit routes through it. Load fills each cell's low
 * byte with fixed links. MarkPieceLinks ORs piece links into the high byte after ClearPieceLinks
 * has wiped them. Trace then runs a depth-first search from each start cell, with Enter keeping
 * the current path in stack_ and its cell count in depth_. Links must be marked before Trace,
 * since Enter reads both link bytes.
 */
#include "puzzles/circuit_board.h"

#include <algorithm>

namespace {

// One link a piece can add, at offset (dx, dy) from the cell under the piece's top-left corner. A
// horizontal slot joins that cell to the one on its right, a vertical one to the one below; the
// offsets stay inside a 3 x 3 block of cells.
struct Slot {
    int dx, dy;
    bool horizontal;
};
// The order is the bit order of the masks: bit n of a mask enables kSlots[n].
constexpr Slot kSlots[10] = {{0, 0, true},  {1, 0, true}, {0, 1, true},  {1, 1, true},
                             {0, 2, true},  {1, 2, true}, {0, 0, false}, {0, 1, false},
                             {1, 0, false}, {1, 1, false}};

}  // namespace

// Starts and ends are (column, row): the start {0, 3} is cell 3 * 16 + 0 = 48. The steps give the
// order in which Enter tries neighbours, which decides which of two equally short routes is found
// first.
const CircuitLine kCircuitA = {{{{0, 3}, {0, 6}, {0, 9}, {0, 12}}},
                               {{{15, 3}, {15, 6}, {15, 9}, {15, 12}}},
                               {kCircuitRight, kCircuitUp, kCircuitDown, kCircuitLeft}};
const CircuitLine kCircuitB = {{{{3, 0}, {6, 0}, {9, 0}, {12, 0}}},
                               {{{3, 15}, {6, 15}, {9, 15}, {12, 15}}},
                               {kCircuitDown, kCircuitLeft, kCircuitRight, kCircuitUp}};

// For example, 0x030C sets bits 2, 3, 8 and 9: the horizontal slots at (0, 1) and (1, 1) and the
// vertical ones at (1, 0) and (1, 1).
const uint16_t kCircuitLinkMasks[4][4] = {
    {0x030C, 0x030C, 0x030C, 0x030C},
    {0x00C4, 0x0103, 0x0304, 0x010C},
    {0x0044, 0x0041, 0x0101, 0x0104},
    {0x0001, 0x0040, 0x0001, 0x0040},
};

void CircuitBoard::Load(std::span<const uint8_t> bytes) {
    for (int i = 0; i < kCircuitCells; ++i) {
        // Cells past the end of a short file get no links.
        uint16_t f = i < static_cast<int>(bytes.size()) ? bytes[static_cast<size_t>(i)] : 0;
        // Only the link and end bits survive, so file bytes cannot set the visited bit or any
        // piece link.
        f &= kCircuitUp | kCircuitDown | kCircuitLeft | kCircuitRight | kCircuitEnd;
        const int column = i % kCircuitSide, row = i / kCircuitSide;
        if (row == 0) f &= ~kCircuitUp;
        if (row == kCircuitSide - 1) f &= ~kCircuitDown;
        if (column == 0) f &= ~kCircuitLeft;
        if (column == kCircuitSide - 1) f &= ~kCircuitRight;
        cells_[static_cast<size_t>(i)] = CircuitCell{-1, f};
    }
}

void CircuitBoard::ClearPieceLinks() {
    // Keeps the fixed byte, kCircuitVisited included; Trace resets that bit itself.
    for (CircuitCell& c : cells_)
        c.flags &= 0x00FF;
}

void CircuitBoard::MarkPieceLinks(int left, int top, int kind, int orientation) {
    const Rect& b = kCircuitBoardRect;
    // The edges are inclusive: left 474 still lands, giving column (474 - 159) / 21 = 15.
    if (left < b.left || left > b.right || top < b.top || top > b.bottom) return;
    const int cx = (left - b.left) / kCircuitPitch;
    const int cy = (top - b.top) / kCircuitPitch;
    // Kinds outside 0-3 take row 0 or row 3. Orientations pair up into quarter turns: 5 gives (5 &
    // 7) / 2 = 2.
    const uint16_t mask = kCircuitLinkMasks[std::clamp(kind, 0, 3)][(orientation & 7) / 2];
    constexpr int last = kCircuitSide - 1;
    for (int n = 0; n < 10; ++n) {
        if (!((mask >> n) & 1)) continue;
        const int c = cx + kSlots[n].dx, r = cy + kSlots[n].dy;
        // Each link is marked on both of its cells, so a trace in either direction can cross it. A
        // slot whose far cell lies past the last row or column adds nothing.
        if (kSlots[n].horizontal) {
            if (c < last && r <= last) Cell(c, r).flags |= kCircuitRight << kCircuitPieceShift;
            if (c + 1 <= last && r <= last)
                Cell(c + 1, r).flags |= kCircuitLeft << kCircuitPieceShift;
        } else {
            if (c <= last && r < last) Cell(c, r).flags |= kCircuitDown << kCircuitPieceShift;
            if (c <= last && r + 1 <= last)
                Cell(c, r + 1).flags |= kCircuitUp << kCircuitPieceShift;
        }
    }
}

void CircuitBoard::Trace(const CircuitLine& circuit, CircuitRoute* route) {
    // The route is shared by all the starts. A length found from an earlier start bounds the later
    // searches, so the best over all starts remains.
    for (const auto& start : circuit.starts) {
        // Visited marks and depths belong to one search: a cell reached from one start must not
        // block the search from another.
        for (CircuitCell& c : cells_) {
            c.flags &= ~kCircuitVisited;
            c.depth = -1;
        }
        depth_ = 0;
        stack_.clear();
        Enter(circuit, start[1] * kCircuitSide + start[0], route);
    }
}

void CircuitBoard::Enter(const CircuitLine& circuit, int cell, CircuitRoute* route) {
    // depth_ counts the cells on the path, so adding this one gives depth_ + 1, which must be
    // shorter than the best route. With the initial 100 no route over 99 cells is kept; with a
    // best of 20, a path of 19 cells stops here.
    if (depth_ + 1 >= route->length) return;
    CircuitCell& c = cells_[static_cast<size_t>(cell)];
    // A cell already reached at the same or a smaller depth can lead to nothing shorter; a cell
    // reached deeper before is entered again.
    if ((c.flags & kCircuitVisited) && c.depth <= depth_) return;
    stack_.push_back(cell);
    c.depth = static_cast<int8_t>(depth_);
    ++depth_;
    c.flags |= kCircuitVisited;
    if (c.flags & kCircuitEnd) {
        for (const auto& end : circuit.ends) {
            if (end[1] * kCircuitSide + end[0] != cell) continue;
            // Only a strictly shorter route replaces the kept one, so a tie keeps the route found
            // first. The search goes on past an end cell.
            if (route->length > depth_) {
                route->cells = stack_;
                route->length = depth_;
            }
            break;
        }
    }
    const int column = cell % kCircuitSide, row = cell / kCircuitSide;
    for (uint16_t step : circuit.steps) {
        // A step is taken when the cell has either the fixed link or a piece link in that
        // direction.
        if (!(c.flags & (step | (step << kCircuitPieceShift)))) continue;
        // Links never lead off the board, whatever the flags say.
        int next = -1;
        if (step == kCircuitRight && column < kCircuitSide - 1) next = cell + 1;
        if (step == kCircuitLeft && column > 0) next = cell - 1;
        if (step == kCircuitUp && row > 0) next = cell - kCircuitSide;
        if (step == kCircuitDown && row < kCircuitSide - 1) next = cell + kCircuitSide;
        if (next >= 0) Enter(circuit, next, route);
    }
    // Popping restores the path and depth for the caller's next step.
    stack_.pop_back();
    --depth_;
}
