/*
 * A linear congruential generator with a 32-bit state that starts at 1.
 */
#include "core/runtime_random.h"

namespace {
uint32_t gRandState = 1;
}

int RuntimeRand() {
    gRandState = gRandState * 214013u + 2531011u;
    // Bits 16 to 30 of the state: from 1 the state becomes 2745024, which gives 41.
    return static_cast<int>((gRandState >> 16) & kRuntimeRandMax);
}

void SeedRuntimeRand(uint32_t seed) {
    gRandState = seed;
}
