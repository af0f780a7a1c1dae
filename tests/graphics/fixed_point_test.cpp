/*
 * Checks 16.16 fixed-point arithmetic, in which kFixOne is 1.0 and dividing by 65536.0 gives the
 * real value, together with the fixed and double vector and matrix types. A table pins exact
 * results at the edges: rounding of multiply and divide, saturation when dividing by zero or
 * overflowing, FixAbs of INT_MIN, series-based sine and cosine, and atan2 at the axes and the
 * origin. Other tests compare the series with the standard library within 0.002, take square roots
 * of large 32- and 64-bit values, and check headings, vector length, normalising, cross and dot
 * products, rotation, matrix transform and product, and conversions between the fixed and double
 * vectors.
 */
#include "graphics/fixed_point.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "graphics/fix_vec3.h"
#include "graphics/vec3d.h"

namespace {

struct FixCase {
    const char* name;
    Fixed got;
    Fixed want;
};

TEST(FixedPointTest, PrimitivesAndLibraryEdgeValues) {
    // Worked values: −98304 is −1.5 × 65536, so times 2.0 gives −3.0; FixDiv(1, 3) is 65536 / 3 =
    // 21845.33, cut to 21845; 0x40000000 / 0x100 is 16384.0 / (1/256) = 4194304.0, beyond the
    // 32767 a 16.16 value can hold, so it saturates.
    const FixCase cases[] = {
        {"FixMul(-1,1) rounds down", FixMul(-1, 1), -1},
        {"FixMul(1.0,1.0)", FixMul(kFixOne, kFixOne), kFixOne},
        {"FixMul(-1.5,2.0)", FixMul(-98304, 2 * kFixOne), -3 * kFixOne},
        {"FixDiv(1,3)", FixDiv(1, 3), 21845},
        {"FixDiv(-1,3) towards zero", FixDiv(-1, 3), -21845},
        {"FixDiv by zero saturates", FixDiv(5, 0), 0x7FFFFFFF},
        {"FixDiv negative by zero", FixDiv(-5, 0), -0x7FFFFFFF},
        {"FixDiv zero by zero", FixDiv(0, 0), 0},
        {"FixDiv overflow saturates", FixDiv(0x40000000, 0x100), 0x7FFFFFFF},
        {"FixDiv negative overflow", FixDiv(-0x40000000, 0x100), -0x7FFFFFFF},
        {"FixAbs(INT_MIN) unchanged", FixAbs(INT_MIN), INT_MIN},
        {"FixAbs(-7)", FixAbs(-7), 7},
        {"FixSqrt(1.0)", FixSqrt(kFixOne), kFixOne},
        {"FixSqrt(4.0)", FixSqrt(4 * kFixOne), 2 * kFixOne},
        {"FixSqrt(-4.0) uses magnitude", FixSqrt(-4 * kFixOne), 2 * kFixOne},
        {"FixSqrt(0)", FixSqrt(0), 0},
        {"FixCos(0)", FixCos(0), kFixOne},
        {"FixCos(pi)", FixCos(kFixHalfTurn), -kFixOne},
        {"FixSin(pi/2) series cut", FixSin(kFixQuarterTurn), 65526},
        {"FixCos of three turns", FixCos(3 * kFixFullTurn), FixCos(0)},
        {"FixSin of -pi/2", FixSin(-kFixQuarterTurn), FixSin(3 * kFixQuarterTurn)},
        {"FixSin(pi + pi/2) negative", FixSin(kFixHalfTurn + kFixQuarterTurn), -65526},
        {"FixAtan2(0,-1.0)", FixAtan2(0, -kFixOne), 205887},
        {"FixAtan2(-1.0,0)", FixAtan2(-kFixOne, 0), -102943},
        {"FixAtan2(0,0)", FixAtan2(0, 0), 102943},
        {"FixAtan(1.0)", FixAtan(kFixOne), 51471},
        {"FixAtan(-1.0)", FixAtan(-kFixOne), -51471},
        {"FixAtan(0)", FixAtan(0), 0},
    };
    for (const FixCase& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(FixedPointTest, SeriesStayNearTheTrueFunctions) {
    for (int degrees = -720; degrees <= 720; degrees += 15) {
        // Whole degrees from −720 to 720 are converted to fixed radians, so the comparison also
        // covers angles past a full turn in both directions.
        const Fixed angle = FixMul(degrees * kFixOne, kFixDegreesToRadians);
        const double radians = angle / 65536.0;
        EXPECT_NEAR(FixCos(angle) / 65536.0, std::cos(radians), 0.002) << degrees;
        EXPECT_NEAR(FixSin(angle) / 65536.0, std::sin(radians), 0.002) << degrees;
    }
    // Arguments on both sides of 1 and below 0 exercise the series across its whole range.
    for (double t : {0.1, 0.3, 0.7, 1.5, 2.0, 3.0, 10.0, -0.5, -4.0}) {
        const Fixed got = FixAtan(static_cast<Fixed>(t * 65536));
        EXPECT_NEAR(got / 65536.0, std::atan(t), 0.002) << t;
    }
}

TEST(FixedPointTest, SquareRootsOfLargeValues) {
    // (3² + 4²) × 65536² has root 5 × 65536 in the 64-bit input.
    const int64_t squares =
        int64_t{3 * kFixOne} * (3 * kFixOne) + int64_t{4 * kFixOne} * (4 * kFixOne);
    EXPECT_EQ(FixSqrt64(&squares), static_cast<uint32_t>(5 * kFixOne));
    // The root is taken of the magnitude: √(2⁴⁰) = 2²⁰.
    const int64_t negative = -int64_t{1} << 40;
    EXPECT_EQ(FixSqrt64(&negative), 1u << 20);
    const int64_t small = 1000000;
    EXPECT_EQ(FixSqrt64(&small), 1000u);
    // The largest value and INT_MIN both hold about 32768.0, so both roots come out near √32768.
    EXPECT_NEAR(FixSqrt(0x7FFFFFFF) / 65536.0, std::sqrt(32768.0), 0.01);
    EXPECT_NEAR(FixSqrt(INT_MIN) / 65536.0, std::sqrt(32768.0), 0.01);
}

TEST(FixedPointTest, HeadingsFromZTowardsX) {
    // Headings are in degrees, measured from +z turning towards +x: +x gives 90 and −z gives 180.
    EXPECT_NEAR(FixHeading(0, 0, 0, kFixOne, 0, 0) / 65536.0, 90.0, 0.1);
    EXPECT_NEAR(FixHeading(0, 0, 0, 0, 0, -kFixOne) / 65536.0, 180.0, 0.1);
    EXPECT_NEAR(VecHeading(0, 0, 0, -1, 0, 0), 270.0, 1e-9);
    EXPECT_NEAR(VecHeading(0, 0, 0, 0, 0, 1), 0.0, 1e-9);
}

TEST(FixVec3Test, LengthNormaliseAndCross) {
    FixVec3 v(3 * kFixOne, 4 * kFixOne, 0);
    // A tolerance of 8 units allows for rounding in the fixed-point square root.
    EXPECT_NEAR(v.Length(), 5 * kFixOne, 8);
    EXPECT_EQ(FixVec3().Length(), 0);
    v.Normalise();
    EXPECT_NEAR(v.x, FixDiv(3, 5), 8);
    EXPECT_NEAR(v.y, FixDiv(4, 5), 8);
    // x × y = z, and (1, 2, 0) · (1, 1, 7) = 1 + 2 + 0 = 3.
    EXPECT_EQ(FixVec3(kFixOne, 0, 0).Cross(0, kFixOne, 0), FixVec3(0, 0, kFixOne));
    EXPECT_EQ(FixVec3(kFixOne, 2 * kFixOne, 0).Dot(kFixOne, kFixOne, 7), 3 * kFixOne);
    EXPECT_NEAR(FixVec3::PlanarLength(-3 * kFixOne, 4 * kFixOne), 5 * kFixOne, 8);
    // Components near the limit still measure without overflow.
    EXPECT_NEAR(FixVec3(30000 * kFixOne, 0, 0).Length() / 65536.0, 30000.0, 1.0);
}

TEST(FixVec3Test, RotationsTurnByMinusTheAngle) {
    FixVec3 v(kFixOne, 0, 0);
    // A positive angle turns +x towards −y, the reverse of the usual rotation.
    v.RotateZ(90 * kFixOne);
    // 1143 is 0.01744 radians per degree, so 90 degrees falls a little short of a quarter turn.
    EXPECT_NEAR(v.x, 0, 128);
    EXPECT_NEAR(v.y, -kFixOne, 128);
    Vec3d d(1, 0, 0);
    d.RotateZ(90);
    EXPECT_NEAR(d.x, 0, 1e-12);
    EXPECT_NEAR(d.y, -1, 1e-12);
}

TEST(FixMatrixTest, IdentityTranslationAndPerspective) {
    FixMatrix m;
    // The default matrix is the identity; the translation sits in the bottom row, so the 5.0 is
    // added to x.
    m.m[12] = 5 * kFixOne;  // translation row
    EXPECT_EQ(FixVec3(kFixOne, 2 * kFixOne, 3 * kFixOne).Transformed(m),
              FixVec3(6 * kFixOne, 2 * kFixOne, 3 * kFixOne));
    FixMatrix p;
    p.m[15] = 2 * kFixOne;  // w = 2: x and y halved, z kept
    EXPECT_EQ(FixVec3(4 * kFixOne, 2 * kFixOne, 8 * kFixOne).Transformed(p),
              FixVec3(2 * kFixOne, kFixOne, 8 * kFixOne));
    FixMatrix a;
    a.m[0] = 2 * kFixOne;
    FixMatrix b;
    b.m[0] = 3 * kFixOne;
    // With only m[0] set away from the identity, the product's m[0] is 2.0 × 3.0, and Multiply in
    // place gives the same as Multiplied.
    EXPECT_EQ(a.Multiplied(b).m[0], 6 * kFixOne);
    a.Multiply(b);
    EXPECT_EQ(a.m[0], 6 * kFixOne);
}

TEST(Vec3dTest, ConversionsAndZeroNormalise) {
    Vec3d zero;
    EXPECT_EQ(zero.Normalise(), Vec3d());
    // 1.5, −2 and 0.25 are exact in 16.16 (98304, −131072 and 16384), so the round trip compares
    // exactly.
    EXPECT_EQ(Vec3d(1.5, -2, 0.25).ToFixVec3(), FixVec3(98304, -131072, 16384));
    const Vec3d back = FixVec3(98304, -131072, 16384).ToVec3d();
    EXPECT_EQ(back, Vec3d(1.5, -2, 0.25));
    Vec3d s;
    // Radius 2 at 90 degrees ends on +x with z 0, matching headings measured from z towards x.
    s.FromSpherical(2, 90, 0);
    EXPECT_NEAR(s.x, 2, 1e-12);
    EXPECT_NEAR(s.z, 0, 1e-12);
}

}  // namespace
