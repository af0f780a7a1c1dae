/*
 * Computes a moving object's current matrix from the path key it stands on and keeps the result in
 * its 'current' field.
 */
#include "engine/world_records.h"

#include <algorithm>
#include <cmath>

const Matrix4& MovingObject::ComputeMatrix() {
    if (keys.empty()) {
        current = base;
        return current;
    }
    // An out-of-range key number uses the nearest key. For example, 7 with 5 keys takes key 4, and
    // -1 takes key 0.
    const PathKey& k = keys[std::clamp(currentKey, 0, KeyCount() - 1)];
    const float ax = k.axis.x, ay = k.axis.y, az = k.axis.z;
    // This is the axis-angle rotation formula with the axis taken as read, so the result is a pure
    // rotation only when the axis has length 1.
    const float c = std::cos(k.angle), s = std::sin(k.angle), t = 1 - c;
    Matrix4 r;
    r.At(0, 0) = ax * ax * t + c;
    r.At(0, 1) = ay * ax * t + az * s;
    r.At(0, 2) = az * ax * t - ay * s;
    r.At(1, 0) = ay * ax * t - az * s;
    r.At(1, 1) = ay * ay * t + c;
    r.At(1, 2) = az * ay * t + ax * s;
    r.At(2, 0) = az * ax * t + ay * s;
    r.At(2, 1) = az * ay * t - ax * s;
    r.At(2, 2) = az * az * t + c;
    current = base;
    current.Multiply(r);
    current.Translate(k.position);
    current.RotateY(3.14159f);
    current.Scale(1, 1, -1);
    return current;
}
