// The circuit board's wiring: the board file read within its bytes with links off the edge
// dropped, the piece links at the board's edges, and the trace: the route length limit, a shorter
// re-entry traced again, the first of two equal routes kept, the kit's board bridged by pieces.
#include "puzzles/circuit_board.h"

#include <gtest/gtest.h>

#include "testkit/puzzle_data.h"

namespace {

int Index(int column, int row) {
    return row * kCircuitSide + column;
}

// Links both ways along the cells of a path, the end marker on the last.
std::vector<uint8_t> PathBoard(const std::vector<int>& path) {
    std::vector<uint8_t> bytes(kCircuitCells, 0);
    for (size_t k = 0; k + 1 < path.size(); ++k) {
        const int a = path[k], b = path[k + 1];
        const uint8_t there = b == a + 1    ? kCircuitRight
                              : b == a - 1  ? kCircuitLeft
                              : b == a + 16 ? kCircuitDown
                                            : kCircuitUp;
        const uint8_t back = there == kCircuitRight  ? kCircuitLeft
                             : there == kCircuitLeft ? kCircuitRight
                             : there == kCircuitDown ? kCircuitUp
                                                     : kCircuitDown;
        bytes[static_cast<size_t>(a)] |= there;
        bytes[static_cast<size_t>(b)] |= back;
    }
    bytes[static_cast<size_t>(path.back())] |= kCircuitEnd;
    return bytes;
}

CircuitLine From(int start, int end) {
    CircuitLine c = kCircuitA;
    for (auto& s : c.starts)
        s = {start % 16, start / 16};
    for (auto& e : c.ends)
        e = {end % 16, end / 16};
    return c;
}

// Cell k of a serpentine through the rows from (0, 0).
int Serpentine(int k) {
    const int row = k / 16;
    return Index(row % 2 == 0 ? k % 16 : 15 - k % 16, row);
}

TEST(CircuitBoardTest, TheFileIsReadWithinItsBytesAndEdgeLinksAreDropped) {
    std::vector<uint8_t> bytes(20, 0xFF);
    CircuitBoard board;
    board.Load(bytes);
    EXPECT_EQ(board.Cell(0, 0).flags, kCircuitDown | kCircuitRight | kCircuitEnd);
    EXPECT_EQ(board.Cell(15, 0).flags, kCircuitDown | kCircuitLeft | kCircuitEnd);
    EXPECT_EQ(board.Cell(3, 1).flags, 0x1F);
    EXPECT_EQ(board.Cell(4, 1).flags, 0);  // beyond the 20 bytes
    std::vector<uint8_t> full(kCircuitCells, kCircuitDown | kCircuitRight);
    board.Load(full);
    EXPECT_EQ(board.Cell(15, 15).flags, 0);
    EXPECT_EQ(board.Cell(15, 4).flags, kCircuitDown);
    EXPECT_EQ(board.Cell(4, 15).flags, kCircuitRight);
}

TEST(CircuitBoardTest, PieceLinksStopAtTheBoardsEdgesAndNeedTheCornerOnIt) {
    constexpr uint16_t kPieceRight = kCircuitRight << 8, kPieceLeft = kCircuitLeft << 8;
    constexpr uint16_t kPieceDown = kCircuitDown << 8, kPieceUp = kCircuitUp << 8;
    CircuitBoard board;
    board.Load({});
    // A straight piece (kind 3, upright: slot 0, horizontal) at column 15: no right link.
    board.MarkPieceLinks(159 + 21 * 15, 86 + 21 * 4, 3, 0);
    EXPECT_EQ(board.Cell(15, 4).flags, 0);
    board.MarkPieceLinks(159 + 21 * 14 + 5, 86 + 21 * 4, 3, 0);
    EXPECT_EQ(board.Cell(14, 4).flags, kPieceRight);
    EXPECT_EQ(board.Cell(15, 4).flags, kPieceLeft);
    // Turned a quarter (slot 6, vertical) at row 15: no down link.
    board.MarkPieceLinks(159 + 21 * 2, 86 + 21 * 15, 3, 2);
    EXPECT_EQ(board.Cell(2, 15).flags, 0);
    board.MarkPieceLinks(159 + 21 * 2, 86 + 21 * 14, 3, 3);
    EXPECT_EQ(board.Cell(2, 14).flags, kPieceDown);
    EXPECT_EQ(board.Cell(2, 15).flags, kPieceUp);
    // A corner left of or above the board adds nothing, though the piece covers it.
    CircuitBoard other;
    other.Load({});
    other.MarkPieceLinks(150, 100, 0, 0);
    other.MarkPieceLinks(200, 80, 0, 0);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
            EXPECT_EQ(other.Cell(c, r).flags, 0) << c << "," << r;
    board.ClearPieceLinks();
    EXPECT_EQ(board.Cell(14, 4).flags, 0);
}

TEST(CircuitBoardTest, ARouteOf99CellsIsRecordedOneOf100Never) {
    for (int n : {99, 100}) {
        std::vector<int> path;
        for (int k = 0; k < n; ++k)
            path.push_back(Serpentine(k));
        CircuitBoard board;
        board.Load(PathBoard(path));
        CircuitRoute route;
        board.Trace(From(path.front(), path.back()), &route);
        if (n == 99) {
            EXPECT_EQ(route.length, 99);
            EXPECT_EQ(route.cells, path);
        } else {
            EXPECT_EQ(route.length, kCircuitNoRoute);
            EXPECT_TRUE(route.cells.empty());
        }
    }
}

TEST(CircuitBoardTest, AShorterReentryIsTracedAgainAndEqualRoutesKeepTheFirst) {
    // Right first: 0 -> 1 -> 17 -> 33 -> 32 (X) -> 48 (end), six cells; then down: 0 -> 16 ->
    // 32 (X, now at a smaller depth) -> 48, four cells.
    std::vector<uint8_t> bytes = PathBoard({0, 1, 17, 33, 32, 48});
    const std::vector<uint8_t> second = PathBoard({0, 16, 32, 48});
    for (int i = 0; i < kCircuitCells; ++i)
        bytes[static_cast<size_t>(i)] |= second[static_cast<size_t>(i)];
    CircuitBoard board;
    board.Load(bytes);
    CircuitRoute route;
    board.Trace(From(0, 48), &route);
    EXPECT_EQ(route.length, 4);
    EXPECT_EQ(route.cells, (std::vector<int>{0, 16, 32, 48}));

    // Two routes of three cells: the one found first (right, then down) stays.
    std::vector<uint8_t> square = PathBoard({0, 1, 17});
    const std::vector<uint8_t> other = PathBoard({0, 16, 17});
    for (int i = 0; i < kCircuitCells; ++i)
        square[static_cast<size_t>(i)] |= other[static_cast<size_t>(i)];
    board.Load(square);
    CircuitRoute tie;
    board.Trace(From(0, 17), &tie);
    EXPECT_EQ(tie.cells, (std::vector<int>{0, 1, 17}));
}

TEST(CircuitBoardTest, TheKitsBoardIsOpenUntilPiecesBridgeItsGaps) {
    const std::string file = testkit::WriteCircuitBoard();
    CircuitBoard board;
    board.Load(std::vector<uint8_t>(file.begin(), file.end()));
    CircuitRoute a, b;
    board.Trace(kCircuitA, &a);
    board.Trace(kCircuitB, &b);
    EXPECT_EQ(a.length, kCircuitNoRoute);
    EXPECT_EQ(b.length, kCircuitNoRoute);
    // Two crosses with their top-left cells at (5, 2) and (7, 2): their middle rows' links
    // bridge row 3 from column 5 to column 9.
    board.MarkPieceLinks(159 + 21 * 5, 86 + 21 * 2, 0, 0);
    board.MarkPieceLinks(159 + 21 * 7, 86 + 21 * 2, 0, 0);
    CircuitRoute bridged;
    board.Trace(kCircuitA, &bridged);
    EXPECT_EQ(bridged.length, 16);
    EXPECT_EQ(bridged.cells.front(), Index(0, 3));
    EXPECT_EQ(bridged.cells.back(), Index(15, 3));
}

}  // namespace
