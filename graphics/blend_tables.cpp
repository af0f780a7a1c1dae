/*
 * Builds the eight shared blend tables on first acquire and counts users, so BlendTables stays
 * null until then and after the last release.
 */
#include "graphics/blend_tables.h"

namespace {

// Interface thread only, as every user is.
BlendTable* gTables = nullptr;
int gUsers = 0;

}  // namespace

const BlendTable* AcquireBlendTables() {
    if (gTables == nullptr) {
        gTables = new BlendTable[8];
        for (int k = 0; k < 8; ++k)
            for (int v = 0; v < 256; ++v)
                gTables[k][v] = static_cast<uint8_t>(k * v / 8);
    }
    ++gUsers;
    return gTables;
}

void ReleaseBlendTables() {
    // Keeps the user count from going below zero.
    if (gUsers == 0) return;
    if (--gUsers == 0) {
        delete[] gTables;
        gTables = nullptr;
    }
}

const BlendTable* BlendTables() {
    return gTables;
}

int BlendTableUsers() {
    return gUsers;
}
