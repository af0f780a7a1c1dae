// The run-time library's pseudo-random generator as the game used it: a linear congruential
// sequence that the game never seeds, so the numbers scripts draw repeat from run to run.
#pragma once

#include <cstdint>

inline constexpr int kRuntimeRandMax = 0x7FFF;

// The next number, 0 to kRuntimeRandMax.
int RuntimeRand();
// Starts the sequence over from 'seed' (1 is where an unseeded run starts).
void SeedRuntimeRand(uint32_t seed);
