// The double-precision companion of FixVec3.
#pragma once

#include "graphics/fix_vec3.h"
#include "graphics/vec3_base.h"

struct Vec3d : Vec3Base<Vec3d, double> {
    using Vec3Base::Vec3Base;

    Vec3d Cross(double a, double b, double c) const;
    double Dot(double a, double b, double c) const { return x * a + y * b + z * c; }
    double Length() const;
    static double PlanarLength(double a, double b);
    // A zero vector stays zero.
    Vec3d Normalise();
    Vec3d FromSpherical(double r, double yawDegrees, double pitchDegrees);
    Vec3d RotateX(double degrees);
    Vec3d RotateY(double degrees);
    Vec3d RotateZ(double degrees);

    Vec3d operator*(double s) const { return {x * s, y * s, z * s}; }
    Vec3d operator/(double s) const { return {x / s, y / s, z / s}; }
    Vec3d DivideInto(double s) const { return {s / x, s / y, s / z}; }

    // Each component × 65536, truncated.
    FixVec3 ToFixVec3() const;
};

inline Vec3d operator*(double s, const Vec3d& v) {
    return v * s;
}

// Heading in degrees 0 up to 360 from the first point to the second, from z towards x.
double VecHeading(double x1, double y1, double z1, double x2, double y2, double z2);
