#include "windows/hot_quad.h"

namespace {

// Whether 'difference' (point minus line, converted to a 32-bit float as the shapes were tuned)
// lies on the side an edge wants: sign +1 asks >= 0, -1 asks <= 0.
bool OnSide(double difference, int sign) {
    const float d = static_cast<float>(difference);
    return sign > 0 ? d >= 0.0f : d <= 0.0f;
}

}  // namespace

HotQuad::HotQuad(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                 int32_t y3)
    : x_{x0, x1, x2, x3}, y_{y0, y1, y2, y3} {
    ComputeEdges();
}

HotQuad::HotQuad(const int16_t (&corners)[8])
    : x_{corners[0], corners[2], corners[4], corners[6]},
      y_{corners[1], corners[3], corners[5], corners[7]} {}

void HotQuad::PlaceAt(int32_t dx, int32_t dy) {
    for (int e = 0; e < 4; ++e) {
        const int from = e, to = (e + 1) & 3;
        const double sx = static_cast<double>(x_[from]) + dx,
                     sy = static_cast<double>(y_[from]) + dy;
        const double ex = static_cast<double>(x_[to]) + dx, ey = static_cast<double>(y_[to]) + dy;
        // Top and bottom are functions of x, the sides of y: 'run' is the free coordinate.
        const bool flat = e == 0 || e == 2;
        const double run0 = flat ? sx : sy, run1 = flat ? ex : ey;
        const double rise0 = flat ? sy : sx, rise1 = flat ? ey : ex;
        if (run1 != run0) {
            const double slope = (rise1 - rise0) / (run1 - run0);
            slope_[e] = static_cast<float>(slope);
            intercept_[e] = static_cast<float>(rise0 - run0 * slope);
            degenerate_[e] = kEdgeLine;
            continue;
        }
        // Clockwise on the screen (y down) the inside lies to the walker's right: a top edge
        // walking down keeps x at most its column, walking up at least; a side walking right
        // keeps y at least its row, walking left at most.
        slope_[e] = static_cast<float>(run0);
        intercept_[e] = 0.0f;
        if (rise1 == rise0) {
            degenerate_[e] = kEdgeAnything;
        } else if (flat) {
            degenerate_[e] = rise1 > rise0 ? kEdgeAtMost : kEdgeAtLeast;
        } else {
            degenerate_[e] = rise1 > rise0 ? kEdgeAtLeast : kEdgeAtMost;
        }
    }
}

void HotQuad::Offset(int32_t dx, int32_t dy) {
    for (int i = 0; i < 4; ++i) {
        x_[i] += dx;
        y_[i] += dy;
    }
    ComputeEdges();
}

int HotQuad::Contains(int32_t x, int32_t y) const {
    // The side of each line that is inside: below the top, left of the right side, above the
    // bottom, right of the left side.
    static constexpr int kInside[4] = {+1, -1, -1, +1};
    for (int e = 0; e < 4; ++e) {
        const bool flat = e == 0 || e == 2;
        const double run = flat ? x : y;
        const double rise = flat ? y : x;
        switch (degenerate_[e]) {
            case kEdgeLine:
                if (!OnSide(rise - (double{slope_[e]} * run + intercept_[e]), kInside[e])) return 0;
                break;
            case kEdgeAtMost:
                if (!OnSide(run - slope_[e], -1)) return 0;
                break;
            case kEdgeAtLeast:
                if (!OnSide(run - slope_[e], +1)) return 0;
                break;
            default:
                break;
        }
    }
    return 1;
}
