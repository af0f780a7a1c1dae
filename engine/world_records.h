// The native records of a world's geometry: polygons, objects, moving objects and their path
// keys, read from the little-endian files into these (indices instead of the file's offsets).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/matrix4.h"

inline constexpr int kWorldPolygonSize = 12;
inline constexpr int kWorldObjectSize = 68;
inline constexpr int kMovingObjectSize = 284;
inline constexpr int kPathKeySize = 32;
// Bits 0-14 of a polygon's id word; bit 15 marks a placed object's polygon.
inline constexpr int32_t kObjectIdMask = 0x7FFF;
inline constexpr int32_t kPlacedObjectBit = 0x8000;
// The clipper's buffers hold at most this many corners of one polygon.
inline constexpr int kMaxPolygonCorners = 99;

struct TexCoord {
    float u = 0;
    float v = 0;
};

// The texture of a polygon whose own texture the library cannot give: the walk lists it not.
inline constexpr int16_t kNoTexture = -1;

struct WorldPolygon {
    int16_t cornerCount = 0;
    uint16_t firstCorner = 0;
    int16_t planeWord = 0;  // BSP: bit 15 faces the negative side; placed: plane pool number
    int16_t textureIndex = 0;
    int32_t idWord = 0;

    int32_t ObjectId() const { return idWord & kObjectIdMask; }
};

// The pool counts before an object was placed, so the tree can be rolled back to them.
struct PoolState {
    int32_t vertices = 0;
    int32_t corners = 0;
    int32_t texCoords = 0;
    int32_t fragments = 0;
    int32_t planes = 0;
};

// An object of the geometry file. Its fields index the world's arrays: vertices from
// firstVertex, polygons from firstPolygon; a polygon's firstCorner counts from the object's
// firstCorner (corner vertex numbers) and firstTexCoord (texture coordinates), and each corner
// is a vertex number counted from firstVertex.
struct WorldObject {
    int32_t vertexCount = 0;
    int32_t firstVertex = 0;
    int32_t firstTexCoord = 0;
    int32_t firstCorner = 0;
    int32_t polygonCount = 0;
    int32_t firstPolygon = 0;
    int32_t flags = 0;
    Vector3 centre;

    // Turned about the vertical axis to face the eye every frame.
    bool IsViewerFacing() const { return (flags & 6) == 4; }
};

struct PathKey {
    float time = 0;  // seconds from the start of the path
    Vector3 position;
    Vector3 axis;
    float angle = 0;  // radians
};

struct MovingObject {
    WorldObject object;
    Matrix4 base;
    int32_t currentKey = 0;
    PoolState saved;
    std::vector<PathKey> keys;
    Matrix4 current;

    int32_t KeyCount() const { return static_cast<int32_t>(keys.size()); }
    // The current matrix from the current key: base x R(axis, angle), translated to the key's
    // position, turned by 3.14159 about y and mirrored in x. Without keys, the base matrix.
    const Matrix4& ComputeMatrix();
};
