// The walls the viewer collides with (.CLS) and the sweep that stops him at them. The viewer is
// a circle of radius 0.6 in the floor plane (x, z); a step is swept through the walls of the
// current set, shortened at the first one it would touch, and the part of the rest that runs
// along that wall is handed back so the caller can slide once.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/matrix4.h"

inline constexpr float kViewerRadius = 0.6f;
inline constexpr float kShortestSweptStep = 0.0052f;
inline constexpr float kContactMargin = 0.004f;
inline constexpr float kWallStopDistance = 0.604f;

// Group states: scripts switch groups off and on; one switched on from off waits until the
// viewer is clear of it before it blocks, so a door closing on him does not trap him.
inline constexpr int32_t kGroupOff = 0;
inline constexpr int32_t kGroupOn = 1;
inline constexpr int32_t kGroupPending = -1;

struct CollisionEdge {
    int32_t first = 0;  // vertex numbers counted from the set's first vertex
    int32_t second = 0;
    float length = 0;  // in the floor plane
};

struct CollisionGroup {
    int32_t state = kGroupOn;
    int32_t edgeCount = 0;
    int32_t firstEdge = 0;  // in the file's edge array
};

// A vertex in the frame of one sweep: origin at the viewer, z along the step, x to its right.
struct LocalPoint {
    float x = 0;
    float z = 0;
};

class CollisionSet {
public:
    // Sweeps the viewer's circle from p along m through the set's walls. Returns the step that
    // is allowed and leaves in 'remainder' the rest of the step projected on the wall that
    // stopped it (zero when nothing did). Steps shorter than 0.0052 give zero for both. Groups
    // that are pending and clear of the viewer are switched on.
    Vector3 SweepMove(const Vector3& p, const Vector3& m, Vector3* remainder);

    float key = 0;
    int32_t vertexCount = 0;
    int32_t edgeCount = 0;
    int32_t groupCount = 0;
    int32_t firstEdge = 0;  // of the set in the file's edge array
    std::span<const Vector3> vertices;
    std::span<LocalPoint> work;  // the set's share of the collision data's work array
    Vector3 slide;               // rest of the step along the contact, in the sweep's frame
    std::span<const CollisionEdge> edges;
    std::span<CollisionGroup> groups;
    int32_t currentGroup = 0;

private:
    // The next edge of the current group after 'previous' (from its first edge when -1) that
    // the swept corridor up to 'reach' can meet; -1 when none is left.
    int32_t NextCandidateEdge(int32_t previous, float reach) const;
    // Distance along the step at which the circle touches local vertex w; len when it does not.
    float VertexHit(float len, LocalPoint w);
    // Distance along the step at which the circle stops before the edge's line; len when not.
    float EdgeHit(float len, const CollisionEdge& edge);
    bool IsClearOfGroup(const CollisionGroup& group) const;
    // The edge's local end points ordered by x (the first unless the second lies further left).
    void Ends(const CollisionEdge& edge, LocalPoint* a, LocalPoint* b) const;
};

class CollisionData {
public:
    // Parses a .CLS image. Null, with a debug line, when a count is negative, the arrays do not
    // fit the file, the sets' runs exceed the counts, a group's edges leave its set, an edge
    // names a vertex outside its set or a vertex is not finite.
    [[nodiscard]] static std::unique_ptr<CollisionData> Parse(std::span<const uint8_t> bytes);

    CollisionData(const CollisionData&) = delete;
    CollisionData& operator=(const CollisionData&) = delete;

    // The first set whose key is at least 'key', else the last set; -1 when there is no set.
    int32_t FindSet(float key) const;

    int32_t SetCount() const { return static_cast<int32_t>(sets_.size()); }
    int32_t GroupCount() const { return static_cast<int32_t>(groups_.size()); }
    CollisionSet& Set(int32_t n) { return sets_[static_cast<size_t>(n)]; }
    const CollisionSet& Set(int32_t n) const { return sets_[static_cast<size_t>(n)]; }
    CollisionGroup& Group(int32_t n) { return groups_[static_cast<size_t>(n)]; }
    const CollisionGroup& Group(int32_t n) const { return groups_[static_cast<size_t>(n)]; }

private:
    CollisionData() = default;
    // The sets' spans point into these, which are never resized after parsing.
    std::vector<CollisionSet> sets_;
    std::vector<CollisionGroup> groups_;
    std::vector<CollisionEdge> edges_;
    std::vector<Vector3> vertices_;
    std::vector<LocalPoint> work_;
};
