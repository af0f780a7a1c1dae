// A four-cornered hot region, for shapes a rectangle fits too coarsely: panels and their buttons,
// notebook lines, tabs, keypad keys. The corners go clockwise from the top-left; edge 0 runs from
// corner 0 to 1 (top), 1 from 1 to 2 (right), 2 from 2 to 3 (bottom), 3 from 3 to 0 (left). The
// top and bottom edges are kept as lines y = slope x + intercept, the sides as x = slope y +
// intercept, all as 32-bit floats, which is the precision the shapes were tuned against.
#pragma once

#include <cstdint>

class HotQuad {
public:
    // What Contains asks of an edge. A top or bottom edge that runs vertically, or a side that
    // runs flat, has no slope: its constant coordinate is kept in its slope, and the clockwise
    // order decides which side of it is inside. An edge of no length asks nothing.
    enum Edge : int32_t {
        kEdgeLine = 0,
        kEdgeAtMost = 1,   // the constant coordinate (x of a top or bottom, y of a side) <= it
        kEdgeAtLeast = 2,  // ... >= it
        kEdgeAnything = 3,
    };

    HotQuad() = default;
    // Corners as given; the edges are computed now.
    HotQuad(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
            int32_t y3);
    // Corners (x0, y0, ... x3, y3) from a 16-bit table, relative to an owner that places the
    // region later (PlaceAt); until then the edges are all zero.
    explicit HotQuad(const int16_t (&corners)[8]);

    void ComputeEdges() { PlaceAt(0, 0); }
    // The edges of the region moved by (dx, dy); the corners stay as they are.
    void PlaceAt(int32_t dx, int32_t dy);
    // Not called by the game: moves the corners and recomputes the edges.
    void Offset(int32_t dx, int32_t dy);
    // 1 when (x, y) is inside or on an edge, else 0.
    int Contains(int32_t x, int32_t y) const;

    int32_t X(int corner) const { return x_[corner & 3]; }
    int32_t Y(int corner) const { return y_[corner & 3]; }
    float Slope(int edge) const { return slope_[edge & 3]; }
    float Intercept(int edge) const { return intercept_[edge & 3]; }
    int32_t Degenerate(int edge) const { return degenerate_[edge & 3]; }

private:
    int32_t x_[4] = {};
    int32_t y_[4] = {};
    float slope_[4] = {};
    float intercept_[4] = {};
    int32_t degenerate_[4] = {};
};
