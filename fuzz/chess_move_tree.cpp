// The chess-board's move tree: the input is the file; the walk follows every offered move from
// every node it reaches (each node once), as a sequence of plays would, and every offset handed
// out must lie inside the bytes held.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "puzzles/chess_move_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const std::vector<uint8_t> bytes(data, data + size);
    ChessMoveTree tree;
    tree.Load(bytes);
    if (tree.Size() > kChessTreeMax) std::abort();
    std::vector<int> nodes{kChessFirstNode};
    std::set<int> seen;
    while (!nodes.empty()) {
        const int at = nodes.back();
        nodes.pop_back();
        if (!seen.insert(at).second) continue;
        const ChessChoice choice = tree.Choice(at);
        for (int m = -1; m <= kChessMoves; ++m) {
            if (!choice.Offered(m)) continue;
            const int record = choice.at[static_cast<size_t>(m)];
            if (record < 0 || record >= tree.Size()) std::abort();
            const ChessOutcome o = tree.Outcome(record);
            if (o.result < 0 || o.result > kChessMate || o.replyResult < 0 ||
                o.replyResult > kChessMate || o.reply >= kChessMoves)
                std::abort();
            if (o.next >= tree.Size()) std::abort();
            if (o.next >= 0) nodes.push_back(o.next);
        }
        if (choice.Label(4) != 4 && choice.Label(4) != 8) std::abort();
    }
    return 0;
}
