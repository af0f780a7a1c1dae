// The BSP tree of a world's architecture (.BSP) with the run-time pools that objects are cut
// into every frame, and the back-to-front walk that lists the visible polygons.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/bit_set.h"
#include "engine/matrix4.h"
#include "engine/world_records.h"

inline constexpr int kBspHeaderSize = 56;
inline constexpr int kBspPlaneSize = 20;
inline constexpr int kBspNodeSize = 36;
// A child or parent with this bit set is a fragment reference (fragment number | 0x8000).
inline constexpr int32_t kFragmentBit = 0x8000;
// Plane kind of planes computed at run time.
inline constexpr int32_t kComputedPlaneKind = 6;
// Distances within this of a node's plane show none of its polygons.
inline constexpr float kWalkTolerance = 0.001f;
// Corners within this of a splitting plane lie on it.
inline constexpr float kSplitTolerance = 0.05f;

struct BspPlane {
    Vector3 normal;
    float distance = 0;
    int32_t kind = 0;
};

struct BspNode {
    int16_t plane = 0;
    int16_t positive = 0;  // node number > 0, fragment reference (negative), or 0
    int16_t negative = 0;
    int16_t polygonCount = 0;
    int32_t firstPolygon = 0;
    Vector3 boxMin;
    Vector3 boxMax;
};

struct FragmentNode {
    int16_t positive = 0;
    int16_t negative = 0;
    int16_t parent = 0;    // a node number, or a fragment reference
    WorldPolygon polygon;  // its plane word is the number of its plane in the plane pool
};

// One of the camera's five frustum planes: a point is inside when normal . p - distance > 0.
struct FrustumPlane {
    Vector3 normal;
    float distance = 0;
};

// Pool capacities, from the geometry's counts.
struct PoolSizes {
    int32_t vertices = 0;
    int32_t corners = 0;  // corners and texture coordinates alike
    int32_t planes = 0;
    int32_t fragments = 0;
};

class BspTree {
public:
    // Parses and checks the file: header, the six arrays inside the file, node planes, children
    // and polygon ranges, polygon corners (3 to 99) and their vertices. False, with a debug line,
    // when anything is out of range.
    [[nodiscard]] bool Parse(std::span<const uint8_t> bytes);
    // Sizes the pools (vertices 8 x vertexCount; corners 4 x cornerCount + 8 x polygonCount;
    // planes 4 x staticCount + polygonCount; fragments 5 x polygonCount) and the visible list.
    void SizePools(int32_t vertexCount, int32_t cornerCount, int32_t polygonCount,
                   int32_t staticCount);
    void SetVisibleIds(const BitSet* ids) { visibleIds_ = ids; }

    // The walk: every visible polygon in painter's order into the visible list; the count.
    int32_t CollectVisible(const Vector3& eye, const FrustumPlane planes[5]);
    const std::vector<WorldPolygon>& Visible() const { return visible_; }
    size_t VisibleCapacity() const { return visibleCapacity_; }
    // 0 outside one of the planes, 1 inside all, -1 crossing.
    int TestBox(const Vector3& boxMin, const Vector3& boxMax) const;
    // Not called by the game: the same for a box kept in a record, minimum x, y, z and maximum
    // x, y, z in words 2 to 7.
    int TestBox(std::span<const float, 8> record) const {
        return TestBox({record[2], record[3], record[4]}, {record[5], record[6], record[7]});
    }
    void SetFrustum(const FrustumPlane planes[5]);

    // Cuts an object into the tree. Viewer-facing objects turn about y to face the eye; a moving
    // object (given) saves the pool counts in itself and uses its current key's matrix; other
    // static objects are placed as they are. An object that does not fit the pools is dropped.
    void PlaceObject(const Vector3& eye, const WorldObject& object, MovingObject* moving,
                     const std::vector<Vector3>& vertices, const std::vector<TexCoord>& texCoords,
                     const std::vector<WorldPolygon>& polygons,
                     const std::vector<int16_t>& corners);
    // Restores the pool counts and detaches the fragments made since.
    void RollBack(const PoolState& saved);
    PoolState Counts() const;

    // Newell's plane of a pool polygon, normalised unless zero; kind 6.
    BspPlane ComputePlane(const WorldPolygon& polygon) const;
    // Splits a pool polygon; each part present or not. False when the pools cannot hold it.
    struct Parts {
        bool hasPositive = false;
        bool hasNegative = false;
        WorldPolygon positive;
        WorldPolygon negative;
    };
    Parts SplitPolygon(WorldPolygon& polygon, const BspPlane& plane);

    // The architecture.
    std::vector<Vector3> vertices;
    std::vector<int16_t> corners;
    std::vector<TexCoord> texCoords;
    std::vector<BspPlane> planes;
    std::vector<WorldPolygon> polygons;
    std::vector<BspNode> nodes;
    // The pools, allocated at their capacities once; the counts say how much is in use.
    int32_t vertexPoolCount = 0;
    int32_t cornerPoolCount = 0;  // corners and texture coordinates move together
    int32_t planePoolCount = 0;
    int32_t fragmentCount = 0;
    std::vector<Vector3> vertexPool;
    std::vector<int16_t> cornerPool;
    std::vector<TexCoord> texCoordPool;
    std::vector<BspPlane> planePool;
    std::vector<FragmentNode> fragments;
    PoolSizes capacity;
    // Root box diagonal in the floor plane, at most 2500.
    float FarDistance() const;

private:
    // Every node reached exactly once from the root; a debug line names the first that is not.
    [[nodiscard]] bool CheckTree() const;
    void WalkNode(int32_t node, bool cull, int depth);
    void WalkFragment(int32_t fragment, int depth);
    void Output(const WorldPolygon& polygon);
    bool IdVisible(const WorldPolygon& polygon) const;
    void InsertIntoNode(int32_t node, WorldPolygon polygon, int depth);
    void InsertIntoFragment(int32_t fragment, WorldPolygon polygon, int depth);
    // Hands a part to a child slot: a node, a fragment, or a new fragment with 'parent'.
    void InsertIntoChild(int16_t& child, int16_t parent, const WorldPolygon& part, int depth);
    int16_t NewFragment(int16_t parent, const WorldPolygon& polygon);

    Vector3 eye_;
    FrustumPlane frustum_[5];
    const BitSet* visibleIds_ = nullptr;
    std::vector<WorldPolygon> visible_;
    size_t visibleCapacity_ = 0;
};
