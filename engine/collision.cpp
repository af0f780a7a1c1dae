/*
 * Parses a collision image into sets that share four flat arrays, and sweeps the viewer's circle
 * through one set's walls. Parse checks every count and run before building the arrays, then
 * points each set's spans at its consecutive share of them. SweepMove rotates the set's vertices
 * into the step's frame and stores them in the work array. NextCandidateEdge, Ends and
 * IsClearOfGroup read that array, so they are only valid after that fill. VertexHit and EdgeHit
 * return a distance along the step and write the sliding rest into the set's slide field.
 */
#include "engine/collision.h"

#include <cmath>
#include <utility>

#include "core/debug_log.h"
#include "engine/le_span.h"

namespace {

// Record sizes in bytes: four int32 counts; a float key and three int32 counts; two int32 vertex
// numbers and a float length; three float coordinates.
constexpr int64_t kClsHeaderSize = 16;
constexpr int64_t kClsSetSize = 16;
constexpr int64_t kClsEdgeSize = 12;
constexpr int64_t kClsVertexSize = 12;

// Returns false so that "return Fail(...), nullptr" logs the reason and still yields a null result
// through the comma operator.
bool Fail(const char* what) {
    DebugPrint(1, "Collision sets: %s\n", what);
    return false;
}

}  // namespace

std::unique_ptr<CollisionData> CollisionData::Parse(std::span<const uint8_t> bytes) {
    LeSpan in(bytes);
    const int32_t setCount = in.I32(0);
    const int32_t groupCount = in.I32(4);
    const int32_t edgeCount = in.I32(8);
    const int32_t vertexCount = in.I32(12);
    if (!in.Ok()) return Fail("file shorter than its header"), nullptr;
    // Offsets are summed in int64, so even the largest int32 counts (2^31-1 sets times 16) cannot
    // overflow before the fit checks run.
    const int64_t groupsAt = kClsHeaderSize + kClsSetSize * int64_t{setCount};
    const int64_t edgesAt = groupsAt + 4 * int64_t{groupCount};
    const int64_t verticesAt = edgesAt + kClsEdgeSize * int64_t{edgeCount};
    if (setCount < 0 || groupCount < 0 || edgeCount < 0 || vertexCount < 0 ||
        !in.Covers(kClsHeaderSize, setCount, kClsSetSize) || !in.Covers(groupsAt, groupCount, 4) ||
        !in.Covers(edgesAt, edgeCount, kClsEdgeSize) ||
        !in.Covers(verticesAt, vertexCount, kClsVertexSize))
        return Fail("counts do not fit the file"), nullptr;

    std::unique_ptr<CollisionData> data(new CollisionData());
    CollisionData& d = *data;
    d.vertices_.resize(static_cast<size_t>(vertexCount));
    for (int32_t v = 0; v < vertexCount; ++v) {
        const int64_t at = verticesAt + kClsVertexSize * v;
        Vector3& p = d.vertices_[static_cast<size_t>(v)];
        p = {in.F32(at), in.F32(at + 4), in.F32(at + 8)};
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return Fail("a vertex is not a finite point"), nullptr;
    }
    // The work array runs parallel to vertices_, so each set's work subspan matches its vertex
    // subspan index for index.
    d.work_.resize(static_cast<size_t>(vertexCount));
    d.edges_.resize(static_cast<size_t>(edgeCount));
    for (int32_t e = 0; e < edgeCount; ++e) {
        const int64_t at = edgesAt + kClsEdgeSize * e;
        d.edges_[static_cast<size_t>(e)] = {in.I32(at), in.I32(at + 4), in.F32(at + 8)};
    }

    // The sets take consecutive runs of groups, edges and vertices.
    d.sets_.resize(static_cast<size_t>(setCount));
    d.groups_.resize(static_cast<size_t>(groupCount));
    int64_t nextGroup = 0, nextEdge = 0, nextVertex = 0;
    for (int32_t n = 0; n < setCount; ++n) {
        const int64_t at = kClsHeaderSize + kClsSetSize * n;
        CollisionSet& s = d.sets_[static_cast<size_t>(n)];
        s.key = in.F32(at);
        s.groupCount = in.I32(at + 4);
        s.edgeCount = in.I32(at + 8);
        s.vertexCount = in.I32(at + 12);
        // The runs are checked cumulatively, so every subspan taken below stays in range. With 10
        // vertices, sets of 6 and then 5 fail on the second, since 6+5 > 10.
        if (s.groupCount < 0 || s.edgeCount < 0 || s.vertexCount < 0 ||
            nextGroup + s.groupCount > groupCount || nextEdge + s.edgeCount > edgeCount ||
            nextVertex + s.vertexCount > vertexCount)
            return Fail("a set's runs exceed the file's counts"), nullptr;
        // This is an absolute edge index; NextCandidateEdge and IsClearOfGroup subtract it to
        // index the set's own edge span.
        s.firstEdge = static_cast<int32_t>(nextEdge);
        s.vertices = std::span<const Vector3>(d.vertices_).subspan(nextVertex, s.vertexCount);
        s.work = std::span<LocalPoint>(d.work_).subspan(nextVertex, s.vertexCount);
        s.edges = std::span<const CollisionEdge>(d.edges_).subspan(nextEdge, s.edgeCount);
        s.groups = std::span<CollisionGroup>(d.groups_).subspan(nextGroup, s.groupCount);
        for (const CollisionEdge& e : s.edges)
            if (e.first < 0 || e.first >= s.vertexCount || e.second < 0 ||
                e.second >= s.vertexCount)
                return Fail("an edge names a vertex outside its set"), nullptr;
        nextGroup += s.groupCount;
        nextEdge += s.edgeCount;
        nextVertex += s.vertexCount;
    }

    // Group g covers the edges from its start to the next group's start; the last one runs to
    // the last edge. Each takes the next unassigned edges.
    int64_t assigned = 0;
    for (int32_t g = 0; g < groupCount; ++g) {
        // The file's starts only set each group's length; its first edge comes from the running
        // total. Starts 0, 3, 7 with 9 edges give lengths 3, 4, 2 and first edges 0, 3, 7.
        const int64_t start = in.I32(groupsAt + 4 * g);
        const int64_t end = g + 1 < groupCount ? in.I32(groupsAt + 4 * (g + 1)) : edgeCount;
        CollisionGroup& group = d.groups_[static_cast<size_t>(g)];
        group.state = kGroupOn;
        group.firstEdge = static_cast<int32_t>(assigned);
        if (end < start || assigned + (end - start) > edgeCount)
            return Fail("group starts are out of order or past the edges"), nullptr;
        group.edgeCount = static_cast<int32_t>(end - start);
        assigned += group.edgeCount;
    }
    // A group may only reach the edges of its own set: their vertex numbers count from it.
    for (const CollisionSet& s : d.sets_)
        for (const CollisionGroup& group : s.groups)
            if (group.firstEdge < s.firstEdge ||
                group.firstEdge + group.edgeCount > s.firstEdge + s.edgeCount)
                return Fail("a group's edges leave its set"), nullptr;
    return data;
}

// A linear scan. Keys 1, 5, 9 with key 6 give 2, and key 12 also gives 2; with no sets the result
// is SetCount()-1 = -1.
int32_t CollisionData::FindSet(float key) const {
    for (int32_t n = 0; n < SetCount(); ++n)
        if (sets_[static_cast<size_t>(n)].key >= key) return n;
    return SetCount() - 1;
}

// Swapping when b lies left makes the cross-product signs below independent of the edge's stored
// direction.
void CollisionSet::Ends(const CollisionEdge& edge, LocalPoint* a, LocalPoint* b) const {
    *a = work[static_cast<size_t>(edge.first)];
    *b = work[static_cast<size_t>(edge.second)];
    if (b->x < a->x) std::swap(*a, *b);
}

Vector3 CollisionSet::SweepMove(const Vector3& p, const Vector3& m, Vector3* remainder) {
    *remainder = Vector3();
    const float len = std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z);
    // Too short to sweep, or no step at all (a step that is not finite included).
    if (!(len >= kShortestSweptStep) || !std::isfinite(len)) return Vector3();
    // Dividing by the 3D length rotates by the step's heading. For m = (0,0,2), ux = 0 and uz = 1,
    // so a vertex 1 right and 3 ahead becomes (x 1, z 3).
    const float ux = m.x / len;
    const float uz = m.z / len;
    for (size_t i = 0; i < vertices.size(); ++i) {
        const float dx = vertices[i].x - p.x;
        const float dz = vertices[i].z - p.z;
        work[i] = {dx * uz - dz * ux, dx * ux + dz * uz};
    }
    slide = Vector3();
    // Starts at the full step and shrinks with each nearer hit; NextCandidateEdge also prunes
    // edges against it.
    float reach = len;
    for (currentGroup = 0; currentGroup < groupCount; ++currentGroup) {
        CollisionGroup& group = groups[static_cast<size_t>(currentGroup)];
        if (group.state == kGroupOff) continue;
        if (group.state == kGroupPending) {
            // A pending group is skipped entirely until the viewer clears it, and only then starts
            // blocking.
            if (!IsClearOfGroup(group)) continue;
            group.state = kGroupOn;
        }
        for (int32_t e = NextCandidateEdge(-1, reach); e >= 0; e = NextCandidateEdge(e, reach)) {
            const CollisionEdge& edge = edges[static_cast<size_t>(e)];
            LocalPoint a, b;
            Ends(edge, &a, &b);
            auto near = [len](LocalPoint w) {
                return w.x >= -kViewerRadius && w.x <= kViewerRadius && w.z >= 0 &&
                       w.z <= len + kViewerRadius;
            };
            bool aNear = near(a);
            bool bNear = near(b);
            // When both ends lie in the corridor, only the one with the smaller z (met first along
            // the step) is treated as a vertex contact.
            if (aNear && bNear) {
                aNear = !(b.z < a.z);
                bNear = !aNear;
            }
            // True when both ends lie on the same side of the line of motion.
            const bool same = (a.x >= 0) == (b.x >= 0);
            // The end that is near is touched as a vertex unless the circle, at that contact,
            // would already be past the edge's line: then the edge stops it.
            auto endHit = [&](LocalPoint w, LocalPoint other) {
                const float ex = other.x - w.x;
                const float ez = other.z - w.z;
                if (same) {
                    const float t = VertexHit(len, w);
                    return -ex * w.x + (t - w.z) * ez > 0 ? EdgeHit(len, edge) : t;
                }
                return -ex * w.x - ez * w.z <= 0 ? VertexHit(len, w) : EdgeHit(len, edge);
            };
            const float t = aNear ? endHit(a, b) : bNear ? endHit(b, a) : EdgeHit(len, edge);
            // Only a strictly nearer stop replaces reach. The remainder applies the inverse
            // rotation to the slide, taking it from the sweep frame back to world axes.
            if (t < reach) {
                reach = t;
                *remainder = {slide.x * uz + slide.z * ux, 0, slide.z * uz - slide.x * ux};
            }
        }
    }
    // The vertical component scales with the same fraction. A stop at 1.5 on m = (0,0,2) returns
    // (0,0,1.5).
    return {ux * reach, m.y / len * reach, uz * reach};
}

int32_t CollisionSet::NextCandidateEdge(int32_t previous, float reach) const {
    const CollisionGroup& group = groups[static_cast<size_t>(currentGroup)];
    const int32_t first = group.firstEdge - firstEdge;
    const int32_t end = first + group.edgeCount;
    for (int32_t e = previous < 0 ? first : previous + 1; e < end; ++e) {
        const CollisionEdge& edge = edges[static_cast<size_t>(e)];
        const LocalPoint a = work[static_cast<size_t>(edge.first)];
        const LocalPoint b = work[static_cast<size_t>(edge.second)];
        // Cheap rejections: both ends left of the corridor, right of it, behind the viewer, or
        // beyond reach plus the radius.
        if (a.x < -kViewerRadius && b.x < -kViewerRadius) continue;
        if (a.x > kViewerRadius && b.x > kViewerRadius) continue;
        if (a.z < 0 && b.z < 0) continue;
        if (a.z > reach + kViewerRadius && b.z > reach + kViewerRadius) continue;
        // The edge's line must meet the line of motion at or ahead of the viewer.
        const float c = a.x <= b.x ? a.z * b.x - b.z * a.x : b.z * a.x - a.z * b.x;
        if (c >= 0) return e;
    }
    return -1;
}

float CollisionSet::VertexHit(float len, LocalPoint w) {
    // Solves |(w.x, w.z - t)| = R for the nearer t, which is w.z - sqrt(R² - w.x²). For w = (0.3,
    // 2) that is 2 - 0.52 = 1.48. When |w.x| > R there is no root and t falls back to w.z.
    const float c = (w.x * w.x + w.z * w.z - kViewerRadius * kViewerRadius) * 4;
    const float b = 2 * w.z;
    const float t = c <= b * b ? (b - std::sqrt(b * b - c)) / 2 : w.z;
    if (len <= t) return len;
    const float k = -(len - t) * w.x / kViewerRadius;
    slide = {(w.z - t) * k / kViewerRadius, 0, -(w.x * k) / kViewerRadius};
    return t + kContactMargin;
}

float CollisionSet::EdgeHit(float len, const CollisionEdge& edge) {
    LocalPoint a, b;
    Ends(edge, &a, &b);
    const float dx = b.x - a.x;
    const float length = edge.length;
    // Nearly parallel to the step, or a stored length that cannot be divided by.
    if (dx < kContactMargin || !(length > 0)) return len;
    // d is the signed distance from the step's end point (0, len) to the edge's line. For a =
    // (-1,2), b = (1,2), len 3: d = -1, s = 3 - 1.604 = 1.396, leaving the centre 0.604 short of
    // the wall. Since dz = 0, the slide is zero.
    const float d = (b.x * (a.z - len) - a.x * (b.z - len)) / length;
    if (d >= kViewerRadius) return len;
    const float s = len - (kWallStopDistance - d) * length / dx;
    const float dz = b.z - a.z;
    const float k = (len - s) * dz / length;
    slide = {k * dx / length, 0, dz * k / length};
    return s;
}

bool CollisionSet::IsClearOfGroup(const CollisionGroup& group) const {
    const int32_t first = group.firstEdge - firstEdge;
    for (int32_t e = first; e < first + group.edgeCount; ++e) {
        const CollisionEdge& edge = edges[static_cast<size_t>(e)];
        const LocalPoint a = work[static_cast<size_t>(edge.first)];
        const LocalPoint b = work[static_cast<size_t>(edge.second)];
        // The signed distance from the viewer to the edge's line, using the stored end order. One
        // edge with the viewer more than the radius on its negative side counts as clear.
        if (edge.length > 0 && (b.x * a.z - b.z * a.x) / edge.length < -kViewerRadius) return true;
    }
    return false;
}
