// The engine's single-precision geometry: a 3-vector and a row-major 4 x 4 matrix. Points are
// row vectors multiplied from the left (p' = p x M), the translation sits in row 3 and angles
// are radians. Every operation that changes a matrix post-multiplies it, so A.Multiply(B)
// transforms by A first and then by B. (The 2-D graphics keep their own double and 16.16
// vectors, graphics/vec3d.h and graphics/fix_vec3.h, which work in degrees; ToVec3d links them.)
#pragma once

#include "graphics/vec3d.h"

struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;

    Vector3() = default;
    Vector3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
};

inline Vec3d ToVec3d(const Vector3& v) {
    return {v.x, v.y, v.z};
}

struct Matrix4 {
    // Element [r][c] is m[4 * r + c]. A new matrix is the identity.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& At(int r, int c) { return m[4 * r + c]; }
    float At(int r, int c) const { return m[4 * r + c]; }

    Matrix4& Identity();
    // Not called by the game: the full 4 x 4 transpose in place.
    Matrix4& Transpose();
    // this = this x other, every element from the old values (other may be this).
    Matrix4& Multiply(const Matrix4& other);
    Matrix4& Translate(const Vector3& v) { return Translate(v.x, v.y, v.z); }
    Matrix4& Translate(float x, float y, float z);
    Matrix4& RotateX(float angle);
    Matrix4& RotateY(float angle);
    Matrix4& RotateZ(float angle);
    Matrix4& RotateXSinCos(float s, float c);
    Matrix4& RotateYSinCos(float s, float c);
    Matrix4& RotateZSinCos(float s, float c);
    // Post-multiplies by the identity with element [0][0] = c; a and b have no effect. The object
    // matrices of moving objects depend on exactly this.
    Matrix4& Scale(const Vector3& v) { return Scale(v.x, v.y, v.z); }
    Matrix4& Scale(float a, float b, float c);
    // Rotation about a unit axis through the origin.
    Matrix4& RotateAxis(const Vector3& axis, float angle);
    // Not called by the game: the identity turned by c about z, then by b about the axis of
    // column 0 as it then stands, then by a about the axis of column 1.
    Matrix4& SetRotation(float a, float b, float c);
    // Not called by the game: post-multiplies by a projection of this field of view between
    // the near and far planes.
    Matrix4& Perspective(float fov, float nearZ, float farZ);
    // Rebuilds rows 2 and 0 from rows 0 and 1 as unit cross products; row 1 stays.
    Matrix4& Orthonormalize();
};

// The one shared identity; every identity is a copy of it.
extern const Matrix4 kIdentityMatrix;

Matrix4& Identity(Matrix4& matrix);
// Not called by the game: the matrix transposed in place.
Matrix4& Transpose(Matrix4& matrix);
// destination = a x b; the destination may be a or b.
Matrix4& Matrix4Multiply(Matrix4& destination, const Matrix4& a, const Matrix4& b);

// (x, y, z, 1) x M, first three components.
Vector3& TransformPoint(Vector3& destination, const Vector3& point, const Matrix4& matrix);
// (x, y, z, 0) x M: no translation.
Vector3& RotateVector(Vector3& destination, const Vector3& vector, const Matrix4& matrix);
// Component i = row i of the 3 x 3 part dotted with the vector.
Vector3& RotateByTranspose(Vector3& destination, const Vector3& vector, const Matrix4& matrix);
// Not called by the game: (x, y, z, 1) x M, all four components.
float* TransformPoint4(float* destination, const Vector3& point, const Matrix4& matrix);
// Not called by the game: M x (x, y, z, 1), all four components.
float* TransformPoint4Transposed(float* destination, const Matrix4& matrix, const Vector3& point);
// Not called by the game: (x, y, z, 1) x M divided by its fourth component.
Vector3& TransformProject(Vector3& destination, const Vector3& point, const Matrix4& matrix);
// Not called by the game: the inverse of TransformPoint for a matrix whose 3 x 3 part is
// orthonormal.
Vector3& InverseTransformPoint(Vector3& destination, const Vector3& point, const Matrix4& matrix);
float Dot3(const Vector3& a, const Vector3& b);
// Not called by the game: (p2 - p1) x (p3 - p2), not normalised.
Vector3& TriangleNormal(Vector3& destination, const Vector3& p1, const Vector3& p2,
                        const Vector3& p3);
