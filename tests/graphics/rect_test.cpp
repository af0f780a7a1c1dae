/*
 * Checks Rect construction with and without normalising, inclusive-edge intersection and union,
 * and FromSize together with Width and Height.
 */
#include "graphics/rect.h"

#include <gtest/gtest.h>

namespace {

TEST(RectTest, ConstructionNormalisesOnRequest) {
    // A fifth argument of 1 swaps the corners so that left ≤ right and top ≤ bottom; 0 keeps the
    // four values as given, even when reversed.
    EXPECT_EQ(Rect(5, 8, 1, 2, 1), Rect(1, 2, 5, 8, 0));
    const Rect raw(5, 8, 1, 2, 0);
    EXPECT_EQ(raw.left, 5);
    EXPECT_EQ(raw.top, 8);
    EXPECT_EQ(raw.right, 1);
    EXPECT_EQ(raw.bottom, 2);
    EXPECT_EQ(Rect(), Rect(0, 0, 0, 0, 0));
    EXPECT_EQ(Point(), Point(0, 0));
}

TEST(RectTest, IntersectAndUnion) {
    struct Case {
        Rect a;
        Rect b;
        Rect want;
    } cases[] = {
        {{0, 0, 9, 9, 0}, {5, 5, 20, 20, 0}, {5, 5, 9, 9, 0}},
        {{0, 0, 9, 9, 0}, {10, 0, 20, 9, 0}, {-1, -1, -1, -1, 0}},
        {{0, 0, 9, 9, 0}, {9, 9, 9, 9, 0}, {9, 9, 9, 9, 0}},
        {{0, 0, 9, 9, 0}, {0, 10, 9, 12, 0}, {-1, -1, -1, -1, 0}},
        {{2, 2, 4, 4, 0}, {0, 0, 9, 9, 0}, {2, 2, 4, 4, 0}},
    };
    // Edges are inclusive. Sharing corner (9, 9) leaves a one-pixel rect, while columns 9 and 10
    // only abut and give the empty marker (-1, -1, -1, -1).
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Intersect(c.b.left, c.b.top, c.b.right, c.b.bottom), c.want);
    }
    EXPECT_TRUE(Rect(0, 0, 1, 1, 0).Intersect(5, 5, 6, 6).IsEmpty());
    EXPECT_EQ(Rect(0, 0, 9, 9, 0).Union(5, -3, 20, 4), Rect(0, -3, 20, 9, 0));
}

TEST(RectTest, FromSizeKeepsBothEdgesInside) {
    struct Case {
        int32_t x, y, width, height;
        Rect want;
    } cases[] = {
        {80, 60, 640, 480, {80, 60, 719, 539, 0}},
        {-10, 500, 900, 400, {-10, 500, 889, 899, 0}},
        {3, 4, 1, 1, {3, 4, 3, 4, 0}},
        {3, 4, 0, 0, {3, 4, 2, 3, 0}},
    };
    // Right is x + width − 1, so 80 + 640 − 1 = 719. A width of 0 gives right = x − 1, and Width()
    // still returns 0.
    for (const Case& c : cases) {
        const Rect r = Rect::FromSize(c.x, c.y, c.width, c.height);
        EXPECT_EQ(r, c.want);
        EXPECT_EQ(r.Width(), c.width);
        EXPECT_EQ(r.Height(), c.height);
    }
}

}  // namespace
