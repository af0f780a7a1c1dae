// Three-component 16.16 vectors and 4 × 4 16.16 matrices of the fixed-point library.
#pragma once

#include "graphics/fixed_point.h"
#include "graphics/vec3_base.h"

struct Vec3d;

// Row-major: element (row r, column c) at index 4r + c. A new matrix is the identity.
struct FixMatrix {
    Fixed m[16];

    FixMatrix();
    // this × other, stored in this; returns a copy.
    FixMatrix Multiply(const FixMatrix& other);
    // this × other, this unchanged.
    FixMatrix Multiplied(const FixMatrix& other) const;
};

struct FixVec3 : Vec3Base<FixVec3, Fixed> {
    using Vec3Base::Vec3Base;

    FixVec3 Cross(Fixed a, Fixed b, Fixed c) const;
    Fixed Dot(Fixed a, Fixed b, Fixed c) const;
    // Scaled by the largest component so that the squares cannot overflow.
    Fixed Length() const;
    static Fixed PlanarLength(Fixed a, Fixed b);
    FixVec3 Normalise();
    // Radius and angles in 16.16 degrees.
    FixVec3 FromSpherical(Fixed r, Fixed yawDegrees, Fixed pitchDegrees);
    // Rotations by -degrees about one axis, in place.
    FixVec3 RotateX(Fixed degrees);
    FixVec3 RotateY(Fixed degrees);
    FixVec3 RotateZ(Fixed degrees);

    FixVec3 operator*(Fixed s) const { return {FixMul(x, s), FixMul(y, s), FixMul(z, s)}; }
    FixVec3 operator/(Fixed s) const { return {FixDiv(x, s), FixDiv(y, s), FixDiv(z, s)}; }
    // s divided by each component.
    FixVec3 DivideInto(Fixed s) const { return {FixDiv(s, x), FixDiv(s, y), FixDiv(s, z)}; }

    // x' = x·m00 + y·m10 + z·m20 + m30 and so on, x' and y' divided by w unless w is 0 or 1.0.
    FixVec3 Transform(const FixMatrix& matrix);
    FixVec3 Transformed(const FixMatrix& matrix) const;

    Vec3d ToVec3d() const;
};

inline FixVec3 operator*(Fixed s, const FixVec3& v) {
    return v * s;
}
