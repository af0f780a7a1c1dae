/*
 * Builds, clips and merges rectangles whose edges are inclusive; clipping and merging both go
 * through the normalising constructor, so their corners come out ordered.
 */
#include "graphics/rect.h"

#include <algorithm>

Rect::Rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int normalise) {
    if (normalise) {
        left = std::min(x0, x1);
        right = std::max(x0, x1);
        top = std::min(y0, y1);
        bottom = std::max(y0, y1);
    } else {
        left = x0;
        top = y0;
        right = x1;
        bottom = y1;
    }
}

// Ranges that share even one edge count as overlapping: (0,0,5,5) clipped to (5,5,9,9) gives the
// one-pixel (5,5,5,5).
Rect Rect::Intersect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    if (x1 >= left && right >= x0 && bottom >= y0 && y1 >= top) {
        return Rect(std::max(x0, left), std::max(y0, top), std::min(x1, right),
                    std::min(y1, bottom), 1);
    }
    return Empty();
}

Rect Rect::Union(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    return Rect(std::min(left, x0), std::min(top, y0), std::max(right, x1), std::max(bottom, y1),
                1);
}
