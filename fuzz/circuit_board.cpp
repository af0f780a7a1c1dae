// The circuit board's "circuit.dat": cell flags read into the board, pieces laid on it, and both
// circuits traced. The first eight bytes place the four pieces (left, top and orientation from
// each pair); the rest is the file. Every route found runs from a start cell to an end cell
// through neighbouring cells.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "puzzles/circuit_board.h"

namespace {

bool IsStart(const CircuitLine& circuit, int cell) {
    return std::any_of(circuit.starts.begin(), circuit.starts.end(),
                       [&](const auto& s) { return s[1] * kCircuitSide + s[0] == cell; });
}

bool IsEnd(const CircuitLine& circuit, int cell) {
    return std::any_of(circuit.ends.begin(), circuit.ends.end(),
                       [&](const auto& e) { return e[1] * kCircuitSide + e[0] == cell; });
}

void Check(const CircuitLine& circuit, const CircuitRoute& route) {
    if (route.length == kCircuitNoRoute) return;
    if (route.length <= 0 || route.length > kCircuitNoRoute ||
        route.cells.size() != static_cast<size_t>(route.length) ||
        !IsStart(circuit, route.cells.front()) || !IsEnd(circuit, route.cells.back()))
        std::abort();
    for (size_t i = 1; i < route.cells.size(); ++i) {
        const int a = route.cells[i - 1], b = route.cells[i];
        if (a < 0 || a >= kCircuitCells || b < 0 || b >= kCircuitCells) std::abort();
        const int dx = std::abs(a % kCircuitSide - b % kCircuitSide);
        const int dy = std::abs(a / kCircuitSide - b / kCircuitSide);
        if (dx + dy != 1) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8 || size > 4096) return 0;
    // A copy of exactly the file's length, so that any read past it is caught.
    const std::vector<uint8_t> file(data + 8, data + size);
    CircuitBoard board;
    board.Load(file);
    const Rect& area = kCircuitBoardRect;
    for (int kind = 0; kind < 4; ++kind) {
        const uint8_t a = data[2 * kind], b = data[2 * kind + 1];
        const int left = area.left - kCircuitPitch + (a & 0x7F) * 3;
        const int top = area.top - kCircuitPitch + (b & 0x7F) * 3;
        board.MarkPieceLinks(left, top, kind, (a >> 7) | ((b >> 6) & 2) | (b & 4));
    }
    for (const CircuitLine* circuit : {&kCircuitA, &kCircuitB}) {
        CircuitRoute route;
        board.Trace(*circuit, &route);
        Check(*circuit, route);
    }
    return 0;
}
