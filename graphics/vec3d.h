// The double-precision companion of FixVec3.
#pragma once

#include "graphics/fix_vec3.h"

struct Vec3d {
    double x = 0;
    double y = 0;
    double z = 0;

    Vec3d() = default;
    Vec3d(double ax, double ay, double az) : x(ax), y(ay), z(az) {}

    Vec3d Set(double a, double b, double c);
    Vec3d Add(double a, double b, double c);
    Vec3d Sum(double a, double b, double c) const { return {x + a, y + b, z + c}; }
    Vec3d Difference(double a, double b, double c) const { return {x - a, y - b, z - c}; }
    Vec3d operator+(const Vec3d& o) const { return Sum(o.x, o.y, o.z); }
    Vec3d operator-(const Vec3d& o) const { return Difference(o.x, o.y, o.z); }
    Vec3d operator-() const { return {-x, -y, -z}; }
    bool operator==(const Vec3d& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vec3d& o) const { return !(*this == o); }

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
