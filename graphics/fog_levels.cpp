/*
 * Turns a fog density into a fog level per depth. The density picks a point between two of nine
 * rows of far level, near level and distance limit. Each depth's distance is then mapped linearly
 * between the near and far levels. Fog mode 1 lowers every level.
 */
#include "graphics/fog_levels.h"

#include <algorithm>

namespace {

// Per density eighth: the fog at the distance limit, the fog nearest, and the distance limit.
constexpr double kFar[9] = {0.2, 0.35, 0.5, 0.625, 0.75, 0.875, 1.0, 1.0, 1.0};
constexpr double kNear[9] = {0.0, 0.05, 0.1, 0.1375, 0.175, 0.2125, 0.25, 0.275, 0.3};
constexpr double kLimit[9] = {2000, 2000, 2000, 2000, 2000, 2000, 2000, 1500, 1000};

double Lerp(const double (&table)[9], int i, double t) {
    return table[i] + (table[i + 1] - table[i]) * t;
}

}  // namespace

void ComputeFogLevels(int density, int fogMode, uint8_t (&out)[kFogLevelDepths]) {
    density = std::clamp(density, 0, 255);
    // Density 255 gives i 7 and t 0.96875, so Lerp reads index 8 at most, which is why the rows
    // have nine entries.
    const int i = density >> 5;
    const double t = density / 32.0 - i;
    const double far = Lerp(kFar, i, t), near = Lerp(kNear, i, t);
    const int limit = static_cast<int>(Lerp(kLimit, i, t));
    const double slope = (far - near) / (limit - 16);
    const int dim = fogMode == 1 ? std::max((255 - std::min(3 * density, 255)) / 8, 0) : 0;
    for (int d = 1; d < kFogLevelDepths; ++d) {
        const int z = std::min(static_cast<int>(65536.0 / d), limit);
        int level = std::min(static_cast<int>(((z - 16) * slope + near) * 256), 255);
        level = std::max(level - dim, 0);
        out[d] = static_cast<uint8_t>(level);
    }
    out[0] = out[1];
}
