/*
 * Decodes a world geometry file from little-endian bytes, reading every field through an LeSpan so
 * a read outside the bytes yields 0 and marks the span failed. Parse checks the header, fills the
 * vertex, texture-coordinate, corner and polygon arrays, and only then reads the object records,
 * because CheckObject tests each object against those filled arrays. Moving objects also get a
 * matrix and path keys, found through a table of per-object offsets.
 */
#include "engine/geometry_file.h"

#include <algorithm>
#include <cmath>

#include "core/debug_log.h"
#include "engine/le_span.h"

namespace {

// Key times later become 32-bit millisecond counts: 2,000,000 s is 2,000,000,000 ms, just under
// the signed limit of 2,147,483,647.
constexpr float kMaxKeySeconds = 2'000'000.0f;

bool Bad(const char* what) {
    DebugPrint(1, "World: geometry file damaged: %s\n", what);
    return false;
}

// The fields read from the first 68 bytes; the words at offsets 0 and 32 and the rest of the
// 96-byte header are not read.
struct Header {
    int32_t idCount, firstObjectId, staticCount, movingCount, keyTableOffset;
    int32_t vertexCount, vertexOffset, uvOffset, polygonCount, polygonOffset;
    int32_t cornerCount, cornerOffset, extraCount, extraOffset, textureCount;
};

Header ReadHeader(LeSpan& r) {
    Header h{};
    h.idCount = r.I32(4);
    h.firstObjectId = r.I32(8);
    h.staticCount = r.I32(12);
    h.movingCount = r.I32(16);
    h.keyTableOffset = r.I32(20);
    h.vertexCount = r.I32(24);
    h.vertexOffset = r.I32(28);
    h.uvOffset = r.I32(36);
    h.polygonCount = r.I32(40);
    h.polygonOffset = r.I32(44);
    h.cornerCount = r.I32(48);
    h.cornerOffset = r.I32(52);
    h.extraCount = r.I32(56);
    h.extraOffset = r.I32(60);
    h.textureCount = r.I32(64);
    return h;
}

// An object record starts with seven 32-bit words and then the centre as three floats, 40 bytes
// from 'at'; moving records begin with the same layout.
WorldObject ReadObject(LeSpan& r, int64_t at) {
    WorldObject o;
    o.vertexCount = r.I32(at);
    o.firstVertex = r.I32(at + 4);
    o.firstTexCoord = r.I32(at + 8);
    o.firstCorner = r.I32(at + 12);
    o.polygonCount = r.I32(at + 16);
    o.firstPolygon = r.I32(at + 20);
    o.flags = r.I32(at + 24);
    o.centre = {r.F32(at + 28), r.F32(at + 32), r.F32(at + 36)};
    return o;
}

// An object's ranges lie inside the arrays and each of its polygons inside its corners.
bool CheckObject(const GeometryFile& g, const WorldObject& o) {
    // Widened to 64 bits so that a start plus a count near the int32 limit cannot wrap before the
    // comparison.
    const int64_t v0 = o.firstVertex, vn = o.vertexCount, p0 = o.firstPolygon, pn = o.polygonCount;
    if (v0 < 0 || vn < 0 || v0 + vn > g.vertexCount) return Bad("object vertices");
    if (p0 < 0 || pn < 0 || p0 + pn > g.polygonCount) return Bad("object polygons");
    if (o.firstCorner < 0 || o.firstCorner > g.cornerCount || o.firstTexCoord < 0 ||
        o.firstTexCoord > g.cornerCount)
        return Bad("object corners");
    // A polygon's first corner is relative to the object's first corner, and each corner value is
    // a vertex index relative to the object's first vertex; e.g. object firstCorner 100 with a
    // 3-corner polygon at 4 reads corners 104 to 106, each below the object's vertexCount.
    for (int64_t p = p0; p < p0 + pn; ++p) {
        const WorldPolygon& poly = g.polygons[p];
        if (poly.cornerCount < 3 || poly.cornerCount > kMaxPolygonCorners)
            return Bad("polygon corner count");
        const int64_t first = poly.firstCorner, n = poly.cornerCount;
        if (o.firstCorner + first + n > g.cornerCount ||
            o.firstTexCoord + first + n > g.cornerCount)
            return Bad("polygon corners");
        for (int64_t c = 0; c < n; ++c) {
            const int32_t v = g.corners[o.firstCorner + first + c];
            if (v < 0 || v >= o.vertexCount) return Bad("corner vertex");
        }
        if (poly.textureIndex < 0 || poly.textureIndex >= g.textureCount)
            return Bad("polygon texture");
        if (poly.ObjectId() >= g.idCount) return Bad("polygon id");
    }
    return true;
}

void StaticCentre(const GeometryFile& g, WorldObject& o) {
    // The box starts inverted at ±99999 so that the first vertex sets both ends; with no vertices
    // the centre comes out as (0, 0, 0). Example: x values -2 and 6 give centre x 2.
    Vector3 lo{99999, 99999, 99999}, hi{-99999, -99999, -99999};
    for (int32_t i = 0; i < o.vertexCount; ++i) {
        const Vector3& v = g.vertices[o.firstVertex + i];
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    o.centre = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
}

}  // namespace

namespace {

bool Parse(std::span<const uint8_t> bytes, GeometryFile& out) {
    LeSpan r(bytes);
    if (bytes.size() < kGeometryHeaderSize) return Bad("short header");
    const Header h = ReadHeader(r);
    // The ids from firstObjectId through all static and moving objects must fit below idCount; the
    // sum is taken in 64 bits so large counts cannot wrap.
    if (h.idCount < 0 || h.idCount > kMaxIdCount || h.firstObjectId < 0 || h.staticCount < 0 ||
        h.movingCount < 0 || h.textureCount < 0 ||
        int64_t{h.firstObjectId} + h.staticCount + h.movingCount > h.idCount)
        return Bad("header counts");
    // Static records are followed directly by moving records, both right after the header, so this
    // one range covers all of them.
    if (!r.Covers(
            kGeometryHeaderSize,
            int64_t{h.staticCount} * kWorldObjectSize + int64_t{h.movingCount} * kMovingObjectSize,
            1))
        return Bad("object records");
    // Item sizes are 12 bytes per vertex (three floats), 8 per texture coordinate and 2 per corner
    // index. A zero count skips the range test, so its offset may be anything.
    if ((h.vertexCount && !r.Covers(h.vertexOffset, h.vertexCount, 12)) || h.vertexCount < 0)
        return Bad("vertex array");
    if ((h.cornerCount && (!r.Covers(h.uvOffset, h.cornerCount, 8) ||
                           !r.Covers(h.cornerOffset, h.cornerCount, 2))) ||
        h.cornerCount < 0)
        return Bad("corner arrays");
    if ((h.polygonCount && !r.Covers(h.polygonOffset, h.polygonCount, kWorldPolygonSize)) ||
        h.polygonCount < 0)
        return Bad("polygon array");
    if (h.movingCount && !r.Covers(h.keyTableOffset, h.movingCount, 4)) return Bad("key table");

    out.idCount = h.idCount;
    out.firstObjectId = h.firstObjectId;
    out.vertexCount = h.vertexCount;
    out.polygonCount = h.polygonCount;
    out.cornerCount = h.cornerCount;
    out.extraCount = h.extraCount;
    out.extraOffset = h.extraOffset;
    out.textureCount = h.textureCount;
    out.vertices.resize(h.vertexCount);
    for (int32_t i = 0; i < h.vertexCount; ++i) {
        const int64_t at = h.vertexOffset + int64_t{12} * i;
        out.vertices[i] = {r.F32(at), r.F32(at + 4), r.F32(at + 8)};
    }
    out.texCoords.resize(h.cornerCount);
    out.corners.resize(h.cornerCount);
    for (int32_t i = 0; i < h.cornerCount; ++i) {
        out.texCoords[i] = {r.F32(h.uvOffset + int64_t{8} * i),
                            r.F32(h.uvOffset + int64_t{8} * i + 4)};
        out.corners[i] = r.I16(h.cornerOffset + int64_t{2} * i);
    }
    out.polygons.resize(h.polygonCount);
    for (int32_t i = 0; i < h.polygonCount; ++i) {
        // Each polygon record holds the corner count, the first corner (read unsigned, so up to
        // 65535), the plane word, the texture index and the 32-bit id word at byte 8.
        const int64_t at = h.polygonOffset + int64_t{kWorldPolygonSize} * i;
        WorldPolygon& p = out.polygons[i];
        p.cornerCount = r.I16(at);
        p.firstCorner = r.U16(at + 2);
        p.planeWord = r.I16(at + 4);
        p.textureIndex = r.I16(at + 6);
        p.idWord = r.I32(at + 8);
    }

    int64_t at = kGeometryHeaderSize;
    for (int32_t i = 0; i < h.staticCount; ++i, at += kWorldObjectSize) {
        WorldObject o = ReadObject(r, at);
        if (!CheckObject(out, o)) return false;
        StaticCentre(out, o);
        out.statics.push_back(o);
    }
    for (int32_t i = 0; i < h.movingCount; ++i, at += kMovingObjectSize) {
        MovingObject m;
        m.object = ReadObject(r, at);
        if (!CheckObject(out, m.object)) return false;
        // The 16 matrix floats sit at record bytes 68 to 131 and the key count at byte 168.
        for (int e = 0; e < 16; ++e)
            m.base.m[e] = r.F32(at + 68 + 4 * e);
        const int32_t keyCount = r.I32(at + 168);
        const int32_t keyOffset = r.I32(h.keyTableOffset + int64_t{4} * i);
        // Every key of a keyed object must lie inside the file; each is kPathKeySize bytes, with
        // time, position, axis and angle at bytes 0, 4, 16 and 28.
        if (keyCount < 0 || (keyCount && !r.Covers(keyOffset, keyCount, kPathKeySize)))
            return Bad("path keys");
        m.keys.resize(keyCount);
        for (int32_t k = 0; k < keyCount; ++k) {
            const int64_t kat = keyOffset + int64_t{kPathKeySize} * k;
            PathKey& key = m.keys[k];
            key.time = r.F32(kat);
            key.position = {r.F32(kat + 4), r.F32(kat + 8), r.F32(kat + 12)};
            key.axis = {r.F32(kat + 16), r.F32(kat + 20), r.F32(kat + 24)};
            key.angle = r.F32(kat + 28);
            // Players count a path's time in whole milliseconds of 32 bits.
            if (!std::isfinite(key.time) || std::fabs(key.time) > kMaxKeySeconds)
                return Bad("path key time");
            // A path starts at time 0; a key before it is shown from the start.
            if (key.time < 0) {
                DebugPrint(2, "World: path key %d of moving object %d at %.3f s taken as 0\n", k, i,
                           static_cast<double>(key.time));
                key.time = 0;
            }
        }
        out.moving.push_back(std::move(m));
    }
    // Catches any read that fell outside the bytes and returned 0 instead of failing one of the
    // checks above.
    if (!r.Ok()) return Bad("read outside the file");
    return true;
}

}  // namespace

// Parses into a local value so that a failure leaves out reset to an empty GeometryFile, never
// half-filled.
bool ParseGeometryFile(std::span<const uint8_t> bytes, GeometryFile& out) {
    GeometryFile parsed;
    if (!Parse(bytes, parsed)) {
        out = GeometryFile{};
        return false;
    }
    out = std::move(parsed);
    return true;
}
