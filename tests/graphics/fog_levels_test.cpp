/*
 * ComputeFogLevels fills kFogLevelDepths bytes of fog strength from a density and a mode. The
 * tests check the ends of the table, that large densities cap at 255, and that mode 1 lowers the
 * plain levels by (255 − 120) / 8.
 */
#include "graphics/fog_levels.h"

#include <gtest/gtest.h>

namespace {

TEST(FogLevelsTest, DensityZeroRunsFromNothingToAFifth) {
    uint8_t levels[kFogLevelDepths];
    ComputeFogLevels(0, 0, levels);
    EXPECT_EQ(levels[4095], 0);  // distance 16
    // 0.2 × 256 = 51.2, stored as 51.
    EXPECT_EQ(levels[1], 51);    // distance capped at 2000: 0.2 × 256
    EXPECT_EQ(levels[0], levels[1]);
}

TEST(FogLevelsTest, DenseFogAndTheDimmedMode) {
    uint8_t levels[kFogLevelDepths], dimmed[kFogLevelDepths];
    ComputeFogLevels(255, 0, levels);
    ComputeFogLevels(40, 1, dimmed);
    EXPECT_EQ(levels[1], 255);  // far 1.0 at the limit, capped
    uint8_t plain[kFogLevelDepths];
    ComputeFogLevels(40, 0, plain);
    // (255 − 120) / 8 = 16 in integer division.
    const int dim = (255 - 120) / 8;
    EXPECT_EQ(dimmed[1], plain[1] - dim);
    EXPECT_EQ(dimmed[4095], 0);
    uint8_t beyond[kFogLevelDepths];
    ComputeFogLevels(1000, 0, beyond);
    EXPECT_EQ(beyond[1], levels[1]);
}

}  // namespace
