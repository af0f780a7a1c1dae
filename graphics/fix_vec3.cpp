/*
 * Implements 16.16 fixed-point matrix and vector arithmetic on top of FixMul and FixDiv. Matrices
 * multiply row by column. Vectors rotate and convert from spherical angles through FixSin and
 * FixCos on degrees turned into radians. Transformed multiplies the row vector by a matrix and
 * then divides by w. Non-const methods change the vector in place and return the result.
 */
#include "graphics/fix_vec3.h"

#include <algorithm>

#include "graphics/vec3d.h"

FixMatrix::FixMatrix() {
    // Index i is on the diagonal when it is 0, 5, 10 or 15, the multiples of 5 below 16, which
    // gives the identity.
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? kFixOne : 0;
}

FixMatrix FixMatrix::Multiplied(const FixMatrix& other) const {
    FixMatrix out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            Fixed sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += FixMul(m[4 * r + k], other.m[4 * k + c]);
            out.m[4 * r + c] = sum;
        }
    }
    return out;
}

FixMatrix FixMatrix::Multiply(const FixMatrix& other) {
    *this = Multiplied(other);
    return *this;
}

FixVec3 FixVec3::Cross(Fixed a, Fixed b, Fixed c) const {
    return {FixMul(y, c) - FixMul(z, b), FixMul(z, a) - FixMul(x, c), FixMul(x, b) - FixMul(y, a)};
}

Fixed FixVec3::Dot(Fixed a, Fixed b, Fixed c) const {
    return FixMul(x, a) + FixMul(y, b) + FixMul(z, c);
}

Fixed FixVec3::Length() const {
    // Dividing by the largest magnitude keeps each scaled part within ±1.0, so the sum of squares
    // is at most 3.0. E.g. (300, 400, 0) scales to (0.75, 1, 0); its root is 1.25, times 400 gives
    // 500.
    const Fixed m = std::max({FixAbs(x), FixAbs(y), FixAbs(z)});
    if (m == 0) return 0;
    const Fixed sx = FixDiv(x, m), sy = FixDiv(y, m), sz = FixDiv(z, m);
    return FixMul(m, FixSqrt(FixMul(sx, sx) + FixMul(sy, sy) + FixMul(sz, sz)));
}

Fixed FixVec3::PlanarLength(Fixed a, Fixed b) {
    const Fixed m = std::max(FixAbs(a), FixAbs(b));
    if (m == 0) return 0;
    const Fixed sa = FixDiv(a, m), sb = FixDiv(b, m);
    return FixMul(m, FixSqrt(FixMul(sa, sa) + FixMul(sb, sb)));
}

FixVec3 FixVec3::Normalise() {
    const Fixed length = Length();
    // A zero vector is returned unchanged rather than divided by zero.
    if (length != 0) *this = *this / length;
    return *this;
}

FixVec3 FixVec3::FromSpherical(Fixed r, Fixed yawDegrees, Fixed pitchDegrees) {
    const Fixed yaw = FixMul(yawDegrees, kFixDegreesToRadians);
    // Pitch is negated, so a positive pitch gives a negative y.
    const Fixed pitch = -FixMul(pitchDegrees, kFixDegreesToRadians);
    const Fixed cosPitch = FixCos(pitch);
    // Yaw 0 points along +z and yaw 90 along +x.
    x = FixMul(FixMul(r, FixSin(yaw)), cosPitch);
    y = FixMul(r, FixSin(pitch));
    z = FixMul(FixMul(r, FixCos(yaw)), cosPitch);
    return *this;
}

FixVec3 FixVec3::RotateX(Fixed degrees) {
    const Fixed a = FixMul(degrees, kFixDegreesToRadians);
    const Fixed c = FixCos(a), s = FixSin(a);
    // The new y is held aside so that z is computed from the old y.
    const Fixed ny = FixMul(y, c) + FixMul(z, s);
    z = FixMul(z, c) - FixMul(y, s);
    y = ny;
    return *this;
}

FixVec3 FixVec3::RotateY(Fixed degrees) {
    const Fixed a = FixMul(degrees, kFixDegreesToRadians);
    const Fixed c = FixCos(a), s = FixSin(a);
    const Fixed nx = FixMul(x, c) - FixMul(z, s);
    z = FixMul(x, s) + FixMul(z, c);
    x = nx;
    return *this;
}

FixVec3 FixVec3::RotateZ(Fixed degrees) {
    const Fixed a = FixMul(degrees, kFixDegreesToRadians);
    const Fixed c = FixCos(a), s = FixSin(a);
    const Fixed nx = FixMul(x, c) + FixMul(y, s);
    y = FixMul(y, c) - FixMul(x, s);
    x = nx;
    return *this;
}

FixVec3 FixVec3::Transformed(const FixMatrix& matrix) const {
    const Fixed* m = matrix.m;
    FixVec3 out;
    out.x = FixMul(x, m[0]) + FixMul(y, m[4]) + FixMul(z, m[8]) + m[12];
    out.y = FixMul(x, m[1]) + FixMul(y, m[5]) + FixMul(z, m[9]) + m[13];
    out.z = FixMul(x, m[2]) + FixMul(y, m[6]) + FixMul(z, m[10]) + m[14];
    const Fixed w = FixMul(x, m[3]) + FixMul(y, m[7]) + FixMul(z, m[11]) + m[15];
    // A w of 0 skips the divide, and a w of exactly 1.0 would change nothing; z is never divided.
    if (w != 0 && w != kFixOne) {
        out.x = FixDiv(out.x, w);
        out.y = FixDiv(out.y, w);
    }
    return out;
}

FixVec3 FixVec3::Transform(const FixMatrix& matrix) {
    *this = Transformed(matrix);
    return *this;
}

Vec3d FixVec3::ToVec3d() const {
    // 65536 is 1.0 in 16.16.
    return {x / 65536.0, y / 65536.0, z / 65536.0};
}
