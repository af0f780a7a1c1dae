// The multiply and scale tables that canvases and the span routines share.
#pragma once

#include <cstdint>

// entry (i, j) = (i × j) >> 8, built once with the first canvas (or the first routine made).
extern uint8_t MulTable[256][256];
void BuildMultiplyTable();

// Scale of a pixel by level / 128 (levels 0-127). For 15/16-bit pixels p:
// hi[L][p >> 8] + lo[L][p & 0xFF]; for 24/32-bit each colour byte b: lo[L][b].
struct ScaleTables {
    uint16_t hi[128][256];
    uint8_t lo[128][256];
};
// The tables of a destination kind's own layout, built once.
const ScaleTables& ScaleTablesFor(int destKind);
