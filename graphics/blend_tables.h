// Eight 256-byte tables shared by the anti-aliased fonts and the animation decoder: table k
// (0-7) maps a colour component v to k × v / 8. They live while someone holds them.
#pragma once

#include <cstdint>

using BlendTable = uint8_t[256];

// Builds the tables when none exist and counts a user; returns them.
const BlendTable* AcquireBlendTables();
// Drops a user; the last one frees the tables. A release without a user does nothing.
void ReleaseBlendTables();
// The tables, or null while nobody holds them.
const BlendTable* BlendTables();
int BlendTableUsers();
