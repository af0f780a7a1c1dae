// The letter grid's saved typed grid and its cursor: the first 106 bytes are the grid as a saved
// game brings it back, then up to five target rows ended by '\n', then keys. Every key must
// leave the cursor inside the grid, and no move may loop for ever on a target without letters.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "puzzles/credo_grid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kCredoCells + 1 || size > 4096) return 0;
    // A copy of exactly the saved bytes, so that any read past them is caught.
    const std::vector<uint8_t> saved(data, data + kCredoCells + 1);
    CredoGrid grid;
    grid.RestoreTyped(saved.data());
    size_t at = kCredoCells + 1;
    for (int r = 0; r < kCredoRows && at < size; ++r) {
        std::string row;
        while (at < size && data[at] != '\n')
            row.push_back(static_cast<char>(data[at++]));
        ++at;
        if (!grid.SetRow(r, row.c_str())) break;
    }
    for (; at < size; ++at) {
        const uint8_t key = data[at];
        switch (key % 11) {
            case 0:
                grid.Right();
                break;
            case 1:
                grid.Left();
                break;
            case 2:
                grid.Up();
                break;
            case 3:
                grid.Down();
                break;
            case 4:
                grid.Home();
                break;
            case 5:
                grid.PageUp();
                break;
            case 6:
                grid.End();
                break;
            case 7:
                grid.PageDown();
                break;
            case 8:
                grid.Advance();
                break;
            case 9:
                grid.Reveal();
                break;
            default:
                (void)grid.Type(key / 11 + ' ');
                break;
        }
        if (grid.row < 0 || grid.row >= kCredoRows || grid.column < 0 ||
            grid.column >= kCredoColumns)
            std::abort();
        (void)grid.IsSolved();
    }
    uint8_t out[kCredoCells + 1];
    grid.StoreTyped(out);
    if (out[kCredoCells] != 0) std::abort();
    return 0;
}
