/*
 * Implements the row-vector matrix algebra. Every in-place change builds a factor matrix and
 * post-multiplies it through Multiply, which forms the product in double via Product and rounds
 * once per element. The free functions apply a matrix to vectors, each computing into a temporary
 * before writing the destination so that it may alias the input.
 */
#include "engine/matrix4.h"

#include <cmath>

// Default-constructed, so it holds the identity from the member initialiser.
const Matrix4 kIdentityMatrix;

namespace {

Matrix4 Product(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // Accumulated in double and rounded to float once, and written to a separate result so
            // that a or b may be the destination.
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += double(a.At(i, k)) * b.At(k, j);
            r.At(i, j) = static_cast<float>(sum);
        }
    return r;
}

Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Unit length, or unchanged when the length is 0.
Vector3 Normalised(const Vector3& v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return len == 0 ? v : Vector3{v.x / len, v.y / len, v.z / len};
}

}  // namespace

Matrix4& Matrix4::Identity() {
    *this = kIdentityMatrix;
    return *this;
}

Matrix4& Matrix4::Transpose() {
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c) {
            const float t = At(r, c);
            At(r, c) = At(c, r);
            At(c, r) = t;
        }
    return *this;
}

Matrix4& Matrix4::Multiply(const Matrix4& other) {
    *this = Product(*this, other);
    return *this;
}

Matrix4& Matrix4::Translate(float x, float y, float z) {
    Matrix4 t;
    // Row 3 holds the translation under p' = p x M, so this moves points after the current
    // transform.
    t.At(3, 0) = x;
    t.At(3, 1) = y;
    t.At(3, 2) = z;
    return Multiply(t);
}

Matrix4& Matrix4::RotateXSinCos(float s, float c) {
    Matrix4 r;
    r.At(1, 1) = c;
    r.At(1, 2) = -s;
    r.At(2, 1) = s;
    r.At(2, 2) = c;
    return Multiply(r);
}

Matrix4& Matrix4::RotateYSinCos(float s, float c) {
    Matrix4 r;
    r.At(0, 0) = c;
    r.At(0, 2) = -s;
    r.At(2, 0) = s;
    r.At(2, 2) = c;
    return Multiply(r);
}

// With row vectors, a quarter turn (s = 1, c = 0) takes (1, 0, 0) to (0, -1, 0) and (0, 1, 0) to
// (1, 0, 0).
Matrix4& Matrix4::RotateZSinCos(float s, float c) {
    Matrix4 r;
    r.At(0, 0) = c;
    r.At(0, 1) = -s;
    r.At(1, 0) = s;
    r.At(1, 1) = c;
    return Multiply(r);
}

Matrix4& Matrix4::RotateX(float angle) {
    return RotateXSinCos(std::sin(angle), std::cos(angle));
}
Matrix4& Matrix4::RotateY(float angle) {
    return RotateYSinCos(std::sin(angle), std::cos(angle));
}
Matrix4& Matrix4::RotateZ(float angle) {
    return RotateZSinCos(std::sin(angle), std::cos(angle));
}

Matrix4& Matrix4::Scale(float, float, float c) {
    Matrix4 s;
    s.At(0, 0) = c;
    return Multiply(s);
}

// Applies T, then the turn about z, then the inverse of T, where T is the Y and X factors and each
// inverse uses the negated sine. The X step takes axis.y and d as its sine and cosine, which needs
// a unit axis (y² + d² = 1); for an axis on the y line d is 0 and the Y factors are skipped.
Matrix4& Matrix4::RotateAxis(const Vector3& axis, float angle) {
    const float d = std::sqrt(axis.x * axis.x + axis.z * axis.z);
    if (d != 0) RotateYSinCos(axis.x / d, axis.z / d);
    RotateXSinCos(axis.y, d);
    RotateZ(angle);
    RotateXSinCos(-axis.y, d);
    if (d != 0) RotateYSinCos(-axis.x / d, axis.z / d);
    return *this;
}

Matrix4& Matrix4::SetRotation(float a, float b, float c) {
    Identity();
    if (c != 0) RotateZ(c);
    if (b != 0) RotateAxis(Vector3{At(0, 0), At(1, 0), At(2, 0)}, b);
    if (a != 0) RotateAxis(Vector3{At(0, 1), At(1, 1), At(2, 1)}, a);
    return *this;
}

Matrix4& Matrix4::Perspective(float fov, float nearZ, float farZ) {
    const float c = std::cos(fov / 2), s = std::sin(fov / 2);
    const float n = 1 / nearZ, q = n - 1 / farZ;
    Matrix4 p;
    // A new Matrix4 is the identity, so every element is cleared before the projection terms are
    // set.
    for (float& e : p.m)
        e = 0;
    p.At(0, 0) = q * c;
    p.At(1, 1) = q * c;
    p.At(2, 2) = s * n;
    p.At(2, 3) = s * q;
    p.At(3, 2) = -s;
    return Multiply(p);
}

Matrix4& Matrix4::Orthonormalize() {
    const Vector3 r0{At(0, 0), At(0, 1), At(0, 2)};
    const Vector3 r1{At(1, 0), At(1, 1), At(1, 2)};
    // Row 2 is taken from the old rows 0 and 1 before row 0 is replaced, and row 1 is not
    // normalised. Parallel rows give zero rows, since Normalised returns a zero vector unchanged.
    const Vector3 r2 = Normalised(Cross(r0, r1));
    const Vector3 n0 = Normalised(Cross(r1, r2));
    At(2, 0) = r2.x;
    At(2, 1) = r2.y;
    At(2, 2) = r2.z;
    At(0, 0) = n0.x;
    At(0, 1) = n0.y;
    At(0, 2) = n0.z;
    return *this;
}

Matrix4& Identity(Matrix4& matrix) {
    return matrix.Identity();
}
Matrix4& Transpose(Matrix4& matrix) {
    return matrix.Transpose();
}

Matrix4& Matrix4Multiply(Matrix4& destination, const Matrix4& a, const Matrix4& b) {
    destination = Product(a, b);
    return destination;
}

Vector3& TransformPoint(Vector3& d, const Vector3& p, const Matrix4& m) {
    const Vector3 r{p.x * m.At(0, 0) + p.y * m.At(1, 0) + p.z * m.At(2, 0) + m.At(3, 0),
                    p.x * m.At(0, 1) + p.y * m.At(1, 1) + p.z * m.At(2, 1) + m.At(3, 1),
                    p.x * m.At(0, 2) + p.y * m.At(1, 2) + p.z * m.At(2, 2) + m.At(3, 2)};
    d = r;
    return d;
}

Vector3& RotateVector(Vector3& d, const Vector3& v, const Matrix4& m) {
    const Vector3 r{v.x * m.At(0, 0) + v.y * m.At(1, 0) + v.z * m.At(2, 0),
                    v.x * m.At(0, 1) + v.y * m.At(1, 1) + v.z * m.At(2, 1),
                    v.x * m.At(0, 2) + v.y * m.At(1, 2) + v.z * m.At(2, 2)};
    d = r;
    return d;
}

Vector3& RotateByTranspose(Vector3& d, const Vector3& v, const Matrix4& m) {
    const Vector3 r{m.At(0, 0) * v.x + m.At(0, 1) * v.y + m.At(0, 2) * v.z,
                    m.At(1, 0) * v.x + m.At(1, 1) * v.y + m.At(1, 2) * v.z,
                    m.At(2, 0) * v.x + m.At(2, 1) * v.y + m.At(2, 2) * v.z};
    d = r;
    return d;
}

float* TransformPoint4(float* d, const Vector3& p, const Matrix4& m) {
    float r[4];
    for (int c = 0; c < 4; ++c)
        r[c] = p.x * m.At(0, c) + p.y * m.At(1, c) + p.z * m.At(2, c) + m.At(3, c);
    for (int c = 0; c < 4; ++c)
        d[c] = r[c];
    return d;
}

float* TransformPoint4Transposed(float* d, const Matrix4& m, const Vector3& p) {
    float r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = m.At(i, 0) * p.x + m.At(i, 1) * p.y + m.At(i, 2) * p.z + m.At(i, 3);
    for (int i = 0; i < 4; ++i)
        d[i] = r[i];
    return d;
}

Vector3& TransformProject(Vector3& d, const Vector3& p, const Matrix4& m) {
    float r[4];
    TransformPoint4(r, p, m);
    d = Vector3{r[0] / r[3], r[1] / r[3], r[2] / r[3]};
    return d;
}

Vector3& InverseTransformPoint(Vector3& d, const Vector3& p, const Matrix4& m) {
    // Removes the translation, then multiplies by the transposed 3 x 3 part, which is its inverse
    // only when that part is orthonormal.
    const Vector3 t{p.x - m.At(3, 0), p.y - m.At(3, 1), p.z - m.At(3, 2)};
    return RotateByTranspose(d, t, m);
}

float Dot3(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector3& TriangleNormal(Vector3& d, const Vector3& p1, const Vector3& p2, const Vector3& p3) {
    // Example: (0, 0, 0), (1, 0, 0), (1, 1, 0) give (1, 0, 0) x (0, 1, 0) = (0, 0, 1).
    d = Cross(p2 - p1, p3 - p2);
    return d;
}
