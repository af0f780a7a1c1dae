// The piece puzzles' saved state: a puzzle-state buffer as a saved game brings it back, checked
// for a piece count of its own and read into pieces and their stacking order, and the cash
// machine's words behind the pieces. The first byte picks the count; the rest is the buffer.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "puzzles/atm_puzzle.h"
#include "puzzles/jigsaw_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    const int n = data[0] % (kJigsawMaxPieces + 1);
    // A copy of exactly the buffer's length, so that any read past it is caught.
    const std::vector<uint8_t> buffer(data + 1, data + size);
    const int length = static_cast<int>(buffer.size());
    AtmSaved saved;
    if (AtmReadSaved(buffer, n, &saved)) {
        std::vector<uint8_t> copy(buffer.size());
        AtmSaved again;
        if (!AtmWriteSaved(copy, n, saved) || !AtmReadSaved(copy, n, &again) ||
            again.used != saved.used || again.slots != saved.slots)
            std::abort();
    }
    if (JigsawCheckState(buffer.data(), length, n) != JigsawStateKind::Stored) return 0;
    const std::vector<JigsawStored> pieces =
        JigsawReadRecords(buffer.data() + kJigsawRecordsOffset, n);
    std::vector<int> order = JigsawStackFromZ(pieces);
    // Every piece is in the order once, whatever z values were stored.
    std::sort(order.begin(), order.end());
    for (int i = 0; i < n; ++i)
        if (static_cast<size_t>(i) >= order.size() || order[static_cast<size_t>(i)] != i)
            std::abort();
    if (order.size() != static_cast<size_t>(n)) std::abort();
    return 0;
}
