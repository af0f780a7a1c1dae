// The circuit board's wiring without drawing: 16 x 16 cells with fixed links from the board file
// and links the wire pieces add, and the trace that finds each circuit's shortest route from one
// of its start cells to one of its end cells.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "graphics/rect.h"

inline constexpr int kCircuitSide = 16;
inline constexpr int kCircuitCells = kCircuitSide * kCircuitSide;
inline constexpr int kCircuitNoRoute = 100;  // a best length of 100: no route
inline constexpr uint16_t kCircuitUp = 0x0001;
inline constexpr uint16_t kCircuitDown = 0x0002;
inline constexpr uint16_t kCircuitLeft = 0x0004;
inline constexpr uint16_t kCircuitRight = 0x0008;
inline constexpr uint16_t kCircuitEnd = 0x0010;
inline constexpr uint16_t kCircuitVisited = 0x0020;
inline constexpr int kCircuitPieceShift = 8;  // piece links: the fixed bits moved up by 8
inline const Rect kCircuitBoardRect(159, 86, 474, 401, 0);
inline constexpr int kCircuitPitch = 21;

struct CircuitCell {
    int8_t depth = -1;
    uint16_t flags = 0;
};

// A circuit: start and end cells (column, row) and the order of the steps tried at each cell.
struct CircuitLine {
    std::array<std::array<int, 2>, 4> starts;
    std::array<std::array<int, 2>, 4> ends;
    std::array<uint16_t, 4> steps;
};
extern const CircuitLine kCircuitA;  // left to right
extern const CircuitLine kCircuitB;  // top to bottom

// The links of a piece kind (index limited to 3) at a quarter turn: bit n enables slot n.
extern const uint16_t kCircuitLinkMasks[4][4];

struct CircuitRoute {
    int length = kCircuitNoRoute;
    std::vector<int> cells;  // cell indices, start first
};

class CircuitBoard {
public:
    // The low byte of each cell's flags; a short file leaves the rest zero. Fixed links that
    // lead across the board's edge are dropped.
    void Load(std::span<const uint8_t> bytes);
    void ClearPieceLinks();
    // A piece whose top-left corner (dialog coordinates) lies on the board adds its links.
    void MarkPieceLinks(int left, int top, int kind, int orientation);
    // The shortest route of the circuit from any of its start cells; 'route' keeps its length
    // (kCircuitNoRoute: none) and cells; ties keep the first found.
    void Trace(const CircuitLine& circuit, CircuitRoute* route);
    const CircuitCell& Cell(int column, int row) const {
        return cells_[row * kCircuitSide + column];
    }
    CircuitCell& Cell(int column, int row) { return cells_[row * kCircuitSide + column]; }

private:
    void Enter(const CircuitLine& circuit, int cell, CircuitRoute* route);

    std::array<CircuitCell, kCircuitCells> cells_{};
    std::vector<int> stack_;
    int depth_ = 0;
};

// The point of a cell on a drawn route (dialog coordinates).
inline Point CircuitCellPoint(int cell) {
    return Point(161 + kCircuitPitch * (cell % kCircuitSide),
                 88 + kCircuitPitch * (cell / kCircuitSide));
}
