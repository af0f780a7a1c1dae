// Rectangles with both edges inside, and points.
#pragma once

#include <cstdint>

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    Rect() = default;
    // With normalise non-zero the corners are ordered; with 0 they are stored as given.
    Rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int normalise);
    // The rectangle of that size whose top left corner is (x, y); a size of 0 leaves right or
    // bottom one short of the corner.
    static Rect FromSize(int32_t x, int32_t y, int32_t width, int32_t height) {
        return Rect(x, y, x + width - 1, y + height - 1, 0);
    }

    int32_t Width() const { return right - left + 1; }
    int32_t Height() const { return bottom - top + 1; }

    // The part of this rectangle inside (x0, y0, x1, y1), or all -1 when they do not overlap.
    Rect Intersect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
    Rect Intersect(const Rect& r) const { return Intersect(r.left, r.top, r.right, r.bottom); }
    Rect Union(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
    // Whether (x, y) lies inside, both edges counting.
    bool Contains(int32_t x, int32_t y) const {
        return left <= x && x <= right && top <= y && y <= bottom;
    }
    bool IsEmpty() const { return left == -1 && top == -1 && right == -1 && bottom == -1; }
    bool operator==(const Rect&) const = default;

    static Rect Empty() { return Rect(-1, -1, -1, -1, 0); }
};

struct Point {
    int32_t x = 0;
    int32_t y = 0;

    Point() = default;
    Point(int32_t ax, int32_t ay) : x(ax), y(ay) {}
    bool operator==(const Point&) const = default;
};
