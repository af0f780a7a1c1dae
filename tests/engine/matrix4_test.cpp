#include "engine/matrix4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;

void ExpectNear(const Vector3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

TEST(Matrix4Test, ElementaryRotationsMoveUnitPointsAsTabled) {
    Vector3 p;
    Matrix4 x;
    x.RotateX(0.3f);
    ExpectNear(TransformPoint(p, {0, 1, 0}, x), 0, std::cos(0.3f), -std::sin(0.3f));
    Matrix4 y;
    y.RotateY(0.3f);
    ExpectNear(TransformPoint(p, {1, 0, 0}, y), std::cos(0.3f), 0, -std::sin(0.3f));
    Matrix4 z;
    z.RotateZ(kPi / 2);
    ExpectNear(TransformPoint(p, {1, 0, 0}, z), 0, -1, 0);
}

TEST(Matrix4Test, CompositionAppliesTheFirstOperationFirst) {
    Vector3 p;
    Matrix4 a;
    a.Translate(1, 2, 3).RotateY(kPi);
    ExpectNear(TransformPoint(p, {0, 0, 0}, a), -1, 2, -3);
    Matrix4 b;
    b.RotateY(kPi).Translate(Vector3{1, 2, 3});
    ExpectNear(TransformPoint(p, {0, 0, 0}, b), 1, 2, 3);
}

// Both forms, three floats and a vector.
TEST(Matrix4Test, ScaleChangesOnlyTheFirstElementToTheThirdFactor) {
    Matrix4 floats, vector;
    floats.Scale(2, 3, 4);
    vector.Scale(Vector3{2, 3, 4});
    for (const Matrix4* m : {&floats, &vector})
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(m->At(r, c), (r == 0 && c == 0) ? 4.0f : (r == c ? 1.0f : 0.0f));
}

TEST(Matrix4Test, OrthonormalizeWithParallelRowsLeavesZeroRows) {
    Matrix4 m;
    m.At(0, 0) = 2;
    m.At(0, 1) = 0;
    m.At(1, 0) = 1;
    m.At(1, 1) = 0;
    m.At(3, 0) = 7;
    m.Orthonormalize();
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(m.At(2, c), 0.0f);
        EXPECT_EQ(m.At(0, c), 0.0f);
    }
    EXPECT_EQ(m.At(1, 0), 1.0f);
    EXPECT_EQ(m.At(3, 0), 7.0f);
}

TEST(Matrix4Test, OrthonormalizeRebuildsRowsFromRowOne) {
    Matrix4 m;
    m.At(0, 0) = 2;
    m.At(0, 1) = 0.1f;
    m.Orthonormalize();
    Vector3 r0{m.At(0, 0), m.At(0, 1), m.At(0, 2)}, r1{m.At(1, 0), m.At(1, 1), m.At(1, 2)};
    Vector3 r2{m.At(2, 0), m.At(2, 1), m.At(2, 2)};
    EXPECT_NEAR(Dot3(r0, r0), 1, 1e-6);
    EXPECT_NEAR(Dot3(r0, r1), 0, 1e-6);
    ExpectNear(r2, 0, 0, 1);
}

TEST(Matrix4Test, MultiplyWithAliasedDestinationMatchesSeparateOne) {
    Matrix4 a, b;
    a.RotateX(0.4f).Translate(1, -2, 5);
    b.RotateZ(-1.1f).Translate(3, 0, 1);
    Matrix4 separate;
    Matrix4Multiply(separate, a, b);
    Matrix4 left = a;
    Matrix4Multiply(left, left, b);
    Matrix4 right = b;
    Matrix4Multiply(right, a, right);
    Matrix4 self = a;
    self.Multiply(self);
    Matrix4 squared;
    Matrix4Multiply(squared, a, a);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(left.m[i], separate.m[i]);
        EXPECT_EQ(right.m[i], separate.m[i]);
        EXPECT_EQ(self.m[i], squared.m[i]);
    }
}

TEST(Matrix4Test, VectorFunctions) {
    Matrix4 m;
    m.RotateY(0.7f).Translate(4, 5, 6);
    Vector3 p, back, dir;
    TransformPoint(p, {1, 2, 3}, m);
    InverseTransformPoint(back, p, m);
    ExpectNear(back, 1, 2, 3);
    RotateVector(dir, {1, 0, 0}, m);
    ExpectNear(dir, std::cos(0.7f), 0, -std::sin(0.7f));
    float four[4];
    TransformPoint4(four, {1, 2, 3}, m);
    EXPECT_FLOAT_EQ(four[0], p.x);
    EXPECT_FLOAT_EQ(four[3], 1.0f);
    Matrix4 t = m;
    Transpose(t);
    float four2[4];
    TransformPoint4Transposed(four2, t, {1, 2, 3});
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(four2[i], four[i]);
    Vector3 n;
    ExpectNear(TriangleNormal(n, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}), 0, 0, 1);
    EXPECT_FLOAT_EQ(Dot3({1, 2, 3}, {4, 5, 6}), 32.0f);
    Matrix4 proj;
    proj.At(3, 3) = 2;
    Vector3 q;
    ExpectNear(TransformProject(q, {2, 4, 6}, proj), 1, 2, 3);
}

TEST(Matrix4Test, RotateAxisAboutCoordinateAxes) {
    Matrix4 a, b;
    a.RotateAxis({0, 1, 0}, 0.5f);
    b.RotateY(0.5f);
    Vector3 pa, pb;
    TransformPoint(pa, {1, 2, 3}, a);
    TransformPoint(pb, {1, 2, 3}, b);
    ExpectNear(pa, pb.x, pb.y, pb.z);
    // About z the framing rotations are identities: the result is RotateZ.
    Matrix4 c, d;
    c.RotateAxis({0, 0, 1}, 1.2f);
    d.RotateZ(1.2f);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(c.m[i], d.m[i], 1e-6f);
}

// SetRotation turns by c about z, then by b about the axis the matrix's column 0 names at
// that moment, then by a about its column 1 at that moment. With one angle alone the axes are
// those of the identity: a about y, b about x the other way round, c about z.
TEST(Matrix4Test, SetRotationWithOneAngleTurnsAboutOneAxis) {
    const float t = 0.3f, c = std::cos(t), s = std::sin(t);
    struct Case {
        float a, b, c;
        Vector3 point;
        Vector3 expected;
    } cases[] = {
        {t, 0, 0, {1, 0, 0}, {c, 0, -s}}, {t, 0, 0, {0, 1, 0}, {0, 1, 0}},
        {0, t, 0, {0, 1, 0}, {0, c, s}},  {0, t, 0, {1, 0, 0}, {1, 0, 0}},
        {0, 0, t, {1, 0, 0}, {c, -s, 0}}, {0, 0, t, {0, 0, 1}, {0, 0, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.a << " " << k.b << " " << k.c);
        Matrix4 m;
        m.Translate(5, 6, 7);  // replaced: the rotation starts from the identity
        m.SetRotation(k.a, k.b, k.c);
        Vector3 p;
        ExpectNear(TransformPoint(p, k.point, m), k.expected.x, k.expected.y, k.expected.z);
    }
}

// Three quarter turns, worked by hand: c = 90 degrees about z leaves column 0 at (0, 1, 0), so b
// turns about y; after that column 1 is (-1, 0, 0), so a turns about -x. The product
// Rz(90) Ry(90) Rx(90) has the rows below; axes fixed in advance would give another matrix.
TEST(Matrix4Test, SetRotationTurnsAboutTheAxesTheEarlierTurnsLeft) {
    Matrix4 m;
    m.SetRotation(kPi / 2, kPi / 2, kPi / 2);
    const float expected[16] = {0, 0, 1, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.m[i], expected[i], 1e-6f) << "element [" << i / 4 << "][" << i % 4 << "]";
}

// Perspective post-multiplies by the matrix whose only nonzero elements are [0][0] = [1][1] =
// q cos(fov / 2), [2][2] = sin(fov / 2) / near, [2][3] = q sin(fov / 2) and
// [3][2] = -sin(fov / 2), with q = 1 / near - 1 / far. A field of view of 90 degrees, near 2 and
// far 10: q = 0.4 and sin = cos = sqrt(0.5).
TEST(Matrix4Test, PerspectivePostMultipliesByTheProjection) {
    const float h = std::sqrt(0.5f);
    Matrix4 p;
    p.Perspective(kPi / 2, 2, 10);
    const float expected[16] = {0.4f * h, 0, 0,        0,        0, 0.4f * h, 0,  0,
                                0,        0, 0.5f * h, 0.4f * h, 0, 0,        -h, 0};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(p.m[i], expected[i], 1e-6f) << "element [" << i / 4 << "][" << i % 4 << "]";

    // After a translation the projection applies to the translated point: row 3 becomes
    // (1, 2, 3, 1) x P = (0.4 h, 0.8 h, 1.5 h - h, 1.2 h).
    Matrix4 moved;
    moved.Translate(1, 2, 3).Perspective(kPi / 2, 2, 10);
    EXPECT_NEAR(moved.At(3, 0), 0.4f * h, 1e-6f);
    EXPECT_NEAR(moved.At(3, 1), 0.8f * h, 1e-6f);
    EXPECT_NEAR(moved.At(3, 2), 0.5f * h, 1e-6f);
    EXPECT_NEAR(moved.At(3, 3), 1.2f * h, 1e-6f);
    EXPECT_NEAR(moved.At(0, 0), 0.4f * h, 1e-6f);
    EXPECT_EQ(moved.At(0, 3), 0.0f);
}

TEST(Matrix4Test, IdentityIsACopyOfTheSharedOne) {
    Matrix4 m;
    m.RotateX(1).Identity();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.m[i], kIdentityMatrix.m[i]);
    EXPECT_EQ(ToVec3d(Vector3{1, 2, 3}), Vec3d(1, 2, 3));
}

}  // namespace
