// The geometry file (.XYZ) of a world, parsed and checked into native records: the header
// counts, the vertex, texture-coordinate, polygon and corner arrays, the static objects and the
// moving objects with their path keys.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/world_records.h"

inline constexpr int kGeometryHeaderSize = 96;
// Object ids are the 15 low bits of a polygon's id word.
inline constexpr int32_t kMaxIdCount = 0x8000;

struct GeometryFile {
    int32_t idCount = 0;
    int32_t firstObjectId = 0;
    int32_t vertexCount = 0;
    int32_t polygonCount = 0;
    int32_t cornerCount = 0;
    int32_t extraCount = 0;  // the table at header offsets 56 and 60: kept, not used
    int32_t extraOffset = 0;
    int32_t textureCount = 0;

    std::vector<Vector3> vertices;
    std::vector<TexCoord> texCoords;  // one per corner
    std::vector<WorldPolygon> polygons;
    std::vector<int16_t> corners;
    std::vector<WorldObject> statics;  // centres recomputed from the vertices
    std::vector<MovingObject> moving;  // centres as stored

    int32_t StaticCount() const { return static_cast<int32_t>(statics.size()); }
    int32_t MovingCount() const { return static_cast<int32_t>(moving.size()); }
};

// Parses and checks the file: every count, offset and index against the file size and against
// each other (object ranges inside the arrays, 3 to 99 corners per object polygon, corners
// inside their object, ids below idCount, texture indices below textureCount, object ids
// inside idCount). False, with a debug line, when anything is out of range.
[[nodiscard]] bool ParseGeometryFile(std::span<const uint8_t> bytes, GeometryFile& out);
