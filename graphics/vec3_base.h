// What the two three-component vectors (16.16 FixVec3 and double Vec3d) do alike: components,
// setting and adding in place, sums, differences, negation and comparison. Each vector adds the
// arithmetic of its own number type.
#pragma once

template <typename Vector, typename T>
struct Vec3Base {
    T x = 0;
    T y = 0;
    T z = 0;

    Vec3Base() = default;
    Vec3Base(T ax, T ay, T az) : x(ax), y(ay), z(az) {}

    Vector Set(T a, T b, T c) {
        x = a, y = b, z = c;
        return Self();
    }
    Vector Add(T a, T b, T c) {
        x += a, y += b, z += c;
        return Self();
    }
    Vector Sum(T a, T b, T c) const { return Vector(x + a, y + b, z + c); }
    Vector Difference(T a, T b, T c) const { return Vector(x - a, y - b, z - c); }
    Vector operator+(const Vector& o) const { return Sum(o.x, o.y, o.z); }
    Vector operator-(const Vector& o) const { return Difference(o.x, o.y, o.z); }
    Vector operator-() const { return Vector(-x, -y, -z); }
    bool Equals(T a, T b, T c) const { return x == a && y == b && z == c; }
    bool operator==(const Vector& o) const { return Equals(o.x, o.y, o.z); }
    bool operator!=(const Vector& o) const { return !Equals(o.x, o.y, o.z); }

private:
    Vector Self() const { return Vector(x, y, z); }
};
