/*
 * Double-precision vector math: cross product, length, normalising, building from spherical
 * angles, rotating about each axis by degrees, conversion to 16.16 fixed point, and a heading
 * between two points. Normalise, FromSpherical and the rotations change this vector in place and
 * return a copy of the result.
 */
#include "graphics/vec3d.h"

#include <cmath>

namespace {
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kTwoPi = 6.283185307179586;
}  // namespace

Vec3d Vec3d::Cross(double a, double b, double c) const {
    // The usual cross product of this vector with (a, b, c); for example (1,0,0)×(0,1,0) gives
    // (0,0,1).
    return {y * c - z * b, z * a - x * c, x * b - y * a};
}

double Vec3d::Length() const {
    return std::sqrt(x * x + y * y + z * z);
}

double Vec3d::PlanarLength(double a, double b) {
    return std::sqrt(a * a + b * b);
}

Vec3d Vec3d::Normalise() {
    const double length = Length();
    if (length != 0) *this = *this / length;
    return *this;
}

Vec3d Vec3d::FromSpherical(double r, double yawDegrees, double pitchDegrees) {
    const double yaw = yawDegrees * kDegreesToRadians;
    // Pitch is negated, so a positive pitch gives a negative y; with pitch 0, yaw 0 points along
    // +z and yaw 90 along +x.
    const double pitch = -pitchDegrees * kDegreesToRadians;
    x = r * std::sin(yaw) * std::cos(pitch);
    y = r * std::sin(pitch);
    z = r * std::cos(yaw) * std::cos(pitch);
    return *this;
}

Vec3d Vec3d::RotateX(double degrees) {
    const double a = degrees * kDegreesToRadians, c = std::cos(a), s = std::sin(a);
    // The new y is held aside because the new z must still be computed from the old y.
    const double ny = y * c + z * s;
    z = z * c - y * s;
    y = ny;
    return *this;
}

Vec3d Vec3d::RotateY(double degrees) {
    const double a = degrees * kDegreesToRadians, c = std::cos(a), s = std::sin(a);
    const double nx = x * c - z * s;
    z = x * s + z * c;
    x = nx;
    return *this;
}

Vec3d Vec3d::RotateZ(double degrees) {
    const double a = degrees * kDegreesToRadians, c = std::cos(a), s = std::sin(a);
    const double nx = x * c + y * s;
    y = y * c - x * s;
    x = nx;
    return *this;
}

FixVec3 Vec3d::ToFixVec3() const {
    // Truncates toward zero: 1.5 becomes 98304.
    return {static_cast<Fixed>(x * 65536.0), static_cast<Fixed>(y * 65536.0),
            static_cast<Fixed>(z * 65536.0)};
}

double VecHeading(double x1, double, double z1, double x2, double, double z2) {
    // atan2 of (dx, dz) is 0 along +z and 90 degrees along +x; a negative angle is wrapped by
    // adding 2π, so dx = -1, dz = 0 gives 270.
    double a = std::atan2(x2 - x1, z2 - z1);
    if (a < 0) a += kTwoPi;
    return a * kRadiansToDegrees;
}
