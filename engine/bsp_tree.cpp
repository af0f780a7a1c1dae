/*
 * Loads a world's BSP file into arrays of vertices, corners, texture coordinates, planes, polygons
 * and nodes, checking every index and that each node is reached exactly once from the root. At run
 * time, SizePools allocates fixed pools, and PlaceObject transforms an object's vertices into
 * them, gives each of its polygons a computed plane, and pushes it down from the root.
 * SplitPolygon cuts polygons at node and fragment planes, and NewFragment hangs each part on an
 * empty child slot as a fragment. CollectVisible then walks nodes and fragments from the eye, far
 * side first, culling node boxes against the frustum. Counts and RollBack save and restore the
 * pool counts, unlinking fragments made since. SizePools must run before PlaceObject, since empty
 * pools make it return at once.
 */
#include "engine/bsp_tree.h"

#include <algorithm>
#include <cmath>

#include "core/debug_log.h"
#include "engine/le_span.h"

namespace {

// Logs the reason and returns false, so each check in Parse can end with return Bad(...).
bool Bad(const char* what) {
    DebugPrint(1, "World: BSP file damaged: %s\n", what);
    return false;
}

// Signed distance of a point from the plane: positive on the side the normal points to, measured
// in normal lengths.
float Distance(const BspPlane& p, const Vector3& v) {
    return Dot3(p.normal, v) - p.distance;
}

// Child and parent references are int16: a fragment reference has bit 15 set and so reads as
// negative, 0 is an empty slot, and a positive value is a node number.
bool IsFragment(int16_t child) {
    return child < 0;
}
// Strips the fragment bit; for example the reference 0x8003, stored as -32765, gives fragment 3.
int32_t FragmentNumber(int16_t reference) {
    return reference & 0x7FFF;
}

}  // namespace

// The header holds the file size at byte 4 and, from byte 8, six (offset, byte length) pairs for
// vertices, corners, texture coordinates, planes, polygons and nodes. Each count is the byte
// length divided by the item size, with any remainder dropped; for example 40 bytes of vertices
// give 3 vertices.
bool BspTree::Parse(std::span<const uint8_t> bytes) {
    LeSpan r(bytes);
    if (bytes.size() < kBspHeaderSize) return Bad("short header");
    const int32_t fileSize = r.I32(4);
    if (fileSize < kBspHeaderSize || static_cast<size_t>(fileSize) > bytes.size())
        return Bad("file size");
    // All later reads go through f, so bytes past the declared file size are never read.
    LeSpan f(bytes.first(static_cast<size_t>(fileSize)));
    const int64_t itemSizes[6] = {12, 2, 8, kBspPlaneSize, kWorldPolygonSize, kBspNodeSize};
    int64_t offsets[6], counts[6];
    for (int i = 0; i < 6; ++i) {
        offsets[i] = f.I32(8 + 8 * i);
        counts[i] = f.U32(12 + 8 * i) / itemSizes[i];
        // Arrays referenced by int16 numbers are limited to 0x7FFF items. Corners and texture
        // coordinates are excepted here and limited to 0xFFFF below.
        if (counts[i] > 0x7FFF && i != 1 && i != 2) return Bad("array count");
        if (counts[i] && !f.Covers(offsets[i], counts[i], itemSizes[i]))
            return Bad("array outside the file");
    }
    if (counts[1] > 0xFFFF || counts[2] > 0xFFFF) return Bad("corner count");
    vertices.resize(counts[0]);
    for (int64_t i = 0; i < counts[0]; ++i) {
        const int64_t at = offsets[0] + 12 * i;
        vertices[i] = {f.F32(at), f.F32(at + 4), f.F32(at + 8)};
    }
    corners.resize(counts[1]);
    for (int64_t i = 0; i < counts[1]; ++i)
        corners[i] = f.I16(offsets[1] + 2 * i);
    texCoords.resize(counts[2]);
    for (int64_t i = 0; i < counts[2]; ++i)
        texCoords[i] = {f.F32(offsets[2] + 8 * i), f.F32(offsets[2] + 8 * i + 4)};
    planes.resize(counts[3]);
    for (int64_t i = 0; i < counts[3]; ++i) {
        const int64_t at = offsets[3] + kBspPlaneSize * i;
        planes[i] = {{f.F32(at), f.F32(at + 4), f.F32(at + 8)}, f.F32(at + 12), f.I32(at + 16)};
    }
    polygons.resize(counts[4]);
    for (int64_t i = 0; i < counts[4]; ++i) {
        const int64_t at = offsets[4] + kWorldPolygonSize * i;
        WorldPolygon& p = polygons[i];
        p = {f.I16(at), f.U16(at + 2), f.I16(at + 4), f.I16(at + 6), f.I32(at + 8)};
        // Corner indices must lie inside both the corner and texture coordinate arrays, because
        // one first-corner number indexes both.
        if (p.cornerCount < 3 || p.cornerCount > kMaxPolygonCorners) return Bad("corner count");
        if (p.firstCorner + p.cornerCount > std::min(counts[1], counts[2]))
            return Bad("polygon corners");
        for (int c = 0; c < p.cornerCount; ++c) {
            const int16_t v = corners[p.firstCorner + c];
            if (v < 0 || v >= counts[0]) return Bad("corner vertex");
        }
        // The placed-object bit marks pool polygons made at run time; the camera uses it to read
        // corners from the pools instead of the architecture.
        if (p.idWord & kPlacedObjectBit) return Bad("placed-object polygon in the tree");
    }
    nodes.resize(counts[5]);
    // Node 0 is the root for the walk, for insertion and for CheckTree, so at least one node is
    // required.
    if (nodes.empty()) return Bad("no root node");
    for (int64_t i = 0; i < counts[5]; ++i) {
        const int64_t at = offsets[5] + kBspNodeSize * i;
        BspNode& n = nodes[i];
        n.plane = f.I16(at);
        n.positive = f.I16(at + 2);
        n.negative = f.I16(at + 4);
        n.polygonCount = f.I16(at + 6);
        n.firstPolygon = f.I32(at + 8);
        n.boxMin = {f.F32(at + 12), f.F32(at + 16), f.F32(at + 20)};
        n.boxMax = {f.F32(at + 24), f.F32(at + 28), f.F32(at + 32)};
        // A file's children must be node numbers; fragment references only appear at run time. A
        // child of 0 is read as empty, since the root is never anyone's child.
        if (n.plane < 0 || n.plane >= counts[3]) return Bad("node plane");
        if (n.positive < 0 || n.positive >= counts[5] || n.negative < 0 || n.negative >= counts[5])
            return Bad("node child");
        if (n.polygonCount < 0 || n.firstPolygon < 0 ||
            int64_t{n.firstPolygon} + n.polygonCount > counts[4])
            return Bad("node polygons");
    }
    // Reads that fell outside the file are checked once here, after all arrays are filled.
    if (!f.Ok()) return Bad("read outside the file");
    return CheckTree();
}

// Every node once from the root: a child that leads back up, or two links to one node, would
// list the same polygons again in a walk.
bool BspTree::CheckTree() const {
    // Depth-first search with an explicit stack from the root, marking each node when it is first
    // pushed, so a second link to any node is caught when it is met.
    std::vector<bool> reached(nodes.size(), false);
    std::vector<int16_t> pending{0};
    reached[0] = true;
    while (!pending.empty()) {
        // The parent number is taken before pop_back, for the message below.
        const BspNode& n = nodes[static_cast<size_t>(pending.back())];
        const int32_t parent = pending.back();
        pending.pop_back();
        for (const int16_t child : {n.positive, n.negative}) {
            if (child == 0) continue;
            if (reached[static_cast<size_t>(child)]) {
                DebugPrint(1, "World: BSP file damaged: node %d links to node %d a second time\n",
                           parent, child);
                return false;
            }
            reached[static_cast<size_t>(child)] = true;
            pending.push_back(child);
        }
    }
    // Any node still unmarked has no path from the root.
    const auto unreached = std::find(reached.begin(), reached.end(), false);
    if (unreached != reached.end()) {
        DebugPrint(1, "World: BSP file damaged: node %d is not reached from the root\n",
                   static_cast<int>(unreached - reached.begin()));
        return false;
    }
    return true;
}

void BspTree::SizePools(int32_t vertexCount, int32_t cornerCount, int32_t polygonCount,
                        int32_t staticCount) {
    // Pool vertex and fragment numbers are 15-bit in the records that refer to them.
    capacity.vertices = std::min<int64_t>(8 * int64_t{vertexCount}, 0x7FFF);
    // The corner cap is 0xFFFF because a polygon's first-corner field is 16-bit unsigned. For
    // example, 1000 vertices give 8000 pool vertices, while 5000 would give 40000 and are capped
    // at 0x7FFF.
    capacity.corners =
        std::min<int64_t>(4 * int64_t{cornerCount} + 8 * int64_t{polygonCount}, 0xFFFF);
    capacity.planes = std::min<int64_t>(4 * int64_t{staticCount} + polygonCount, 0x7FFF);
    capacity.fragments = std::min<int64_t>(5 * int64_t{polygonCount}, 0x7FFF);
    vertexPool.assign(capacity.vertices, Vector3{});
    cornerPool.assign(capacity.corners, 0);
    texCoordPool.assign(capacity.corners, TexCoord{});
    planePool.assign(capacity.planes, BspPlane{});
    fragments.assign(capacity.fragments, FragmentNode{});
    // All four counts restart at zero, emptying the pools; fragments left in node child slots are
    // not unlinked here.
    vertexPoolCount = cornerPoolCount = planePoolCount = fragmentCount = 0;
    // Placed objects' fragments are listed too.
    visibleCapacity_ = polygons.size() + static_cast<size_t>(capacity.fragments);
    visible_.clear();
    visible_.reserve(visibleCapacity_);
}

// Needs at least one node, as a successful Parse ensures. For example, a root box 300 wide in x
// and 400 in z gives 500.
float BspTree::FarDistance() const {
    const BspNode& root = nodes.front();
    const float dx = root.boxMax.x - root.boxMin.x, dz = root.boxMax.z - root.boxMin.z;
    return std::min(2500.0f, std::sqrt(dx * dx + dz * dz));
}

// The corner count fills two slots because corners and texture coordinates share one count.
PoolState BspTree::Counts() const {
    return {vertexPoolCount, cornerPoolCount, cornerPoolCount, fragmentCount, planePoolCount};
}

void BspTree::SetFrustum(const FrustumPlane planes[5]) {
    for (int i = 0; i < 5; ++i)
        frustum_[i] = planes[i];
}

// Tests a sphere around the box instead of the box: its radius is the largest extent times about
// the square root of 3, halved. For example, a 2 x 4 x 6 box gives r = 5.19. A NaN distance fails
// d > r and counts as crossing.
int BspTree::TestBox(const Vector3& boxMin, const Vector3& boxMax) const {
    const Vector3 centre{(boxMin.x + boxMax.x) / 2, (boxMin.y + boxMax.y) / 2,
                         (boxMin.z + boxMax.z) / 2};
    const float e = std::max({boxMax.x - boxMin.x, boxMax.y - boxMin.y, boxMax.z - boxMin.z});
    const float r = e * 1.73f / 2;
    bool inside = true;
    for (const FrustumPlane& p : frustum_) {
        const float d = Dot3(p.normal, centre) - p.distance;
        if (d < -r) return 0;
        if (!(d > r)) inside = false;
    }
    return inside ? 1 : -1;
}

bool BspTree::IdVisible(const WorldPolygon& polygon) const {
    // With no id set given, every polygon counts as hidden.
    return visibleIds_ && visibleIds_->Test(polygon.ObjectId());
}

void BspTree::Output(const WorldPolygon& polygon) {
    // A polygon without a texture is drawn by neither rasterizer.
    if (polygon.textureIndex == kNoTexture) return;
    // Polygons beyond the capacity are dropped without notice; SizePools sized the list for every
    // architecture polygon plus every fragment.
    if (visible_.size() < visibleCapacity_) visible_.push_back(polygon);
}

int32_t BspTree::CollectVisible(const Vector3& eye, const FrustumPlane planes[5]) {
    // The eye is kept for the Distance calls made during the walk.
    eye_ = eye;
    SetFrustum(planes);
    visible_.clear();
    if (!nodes.empty()) WalkNode(0, true, 0);
    return static_cast<int32_t>(visible_.size());
}

// Far side, the polygons in the plane facing the eye, near side. The tree was checked at load;
// the depth limit is a last guard against a recursion without end.
void BspTree::WalkNode(int32_t index, bool cull, int depth) {
    // Depth is bounded by the node count; a depth greater than that cannot occur in a tree that
    // passed CheckTree.
    if (depth > static_cast<int>(nodes.size())) return;
    const BspNode& n = nodes[index];
    if (cull) {
        const int box = TestBox(n.boxMin, n.boxMax);
        if (box == 0) return;
        // Once a box is wholly inside the frustum, its whole subtree skips the box test.
        if (box == 1) cull = false;
    }
    // Positive children are nodes and negative ones fragments; 0 is an empty slot and is skipped.
    // Each fragment chain starts again at depth 0.
    auto walk = [&](int16_t child) {
        if (child > 0)
            WalkNode(child, cull, depth + 1);
        else if (IsFragment(child))
            WalkFragment(FragmentNumber(child), 0);
    };
    // With the eye on the positive side, the negative subtree is drawn first. Next come the
    // polygons without the 0x8000 plane bit, which face positive, and then the positive subtree.
    // The negative case mirrors this for polygons with the bit. Within kWalkTolerance of the plane
    // the eye sees them edge-on, and none are drawn.
    const float d = Distance(planes[n.plane], eye_);
    if (d >= 0) {
        walk(n.negative);
        if (d > kWalkTolerance)
            for (int32_t i = 0; i < n.polygonCount; ++i) {
                const WorldPolygon& p = polygons[n.firstPolygon + i];
                if (!(p.planeWord & 0x8000) && IdVisible(p)) Output(p);
            }
        walk(n.positive);
    } else {
        walk(n.positive);
        if (d < -kWalkTolerance)
            for (int32_t i = 0; i < n.polygonCount; ++i) {
                const WorldPolygon& p = polygons[n.firstPolygon + i];
                if ((p.planeWord & 0x8000) && IdVisible(p)) Output(p);
            }
        walk(n.negative);
    }
}

void BspTree::WalkFragment(int32_t index, int depth) {
    // References at or past fragmentCount are ignored, and depth is bounded by the fragment count.
    if (index >= fragmentCount || depth > fragmentCount) return;
    const FragmentNode& f = fragments[index];
    auto walk = [&](int16_t child) {
        if (IsFragment(child)) WalkFragment(FragmentNumber(child), depth + 1);
    };
    // A fragment's plane word is its plane's number in the plane pool, not a file plane.
    const float d = Distance(planePool[f.polygon.planeWord], eye_);
    if (d >= 0) {
        walk(f.negative);
        if (d > kWalkTolerance && IdVisible(f.polygon)) Output(f.polygon);
        walk(f.positive);
    } else {
        // Objects show their front faces only.
        walk(f.positive);
        walk(f.negative);
    }
}

// Sums, over each edge from the previous corner to the current one, products of coordinate
// differences and sums, in double precision. For example, the square (0,0,0), (1,0,0), (1,1,0),
// (0,1,0) gives (0,0,2), which normalises to (0,0,1) with distance 0 through the last corner. A
// polygon with no area keeps a zero normal.
BspPlane BspTree::ComputePlane(const WorldPolygon& polygon) const {
    double nx = 0, ny = 0, nz = 0;
    const int n = polygon.cornerCount;
    auto corner = [&](int i) -> const Vector3& {
        return vertexPool[cornerPool[polygon.firstCorner + i]];
    };
    for (int i = 0; i < n; ++i) {
        const Vector3& p = corner((i + n - 1) % n);
        const Vector3& c = corner(i);
        nx -= (double(c.y) - p.y) * (double(c.z) + p.z);
        ny += (double(c.x) - p.x) * (double(c.z) + p.z);
        nz -= (double(c.x) - p.x) * (double(c.y) + p.y);
    }
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (len != 0) {
        nx /= len;
        ny /= len;
        nz /= len;
    }
    BspPlane plane;
    plane.normal = {float(nx), float(ny), float(nz)};
    plane.distance = Dot3(plane.normal, corner(n - 1));
    plane.kind = kComputedPlaneKind;
    return plane;
}

// Each corner is placed on the positive side, on the negative side, or on the plane. A crossing is
// an edge whose ends lie strictly on opposite sides.
BspTree::Parts BspTree::SplitPolygon(WorldPolygon& polygon, const BspPlane& plane) {
    Parts parts;
    const int n = polygon.cornerCount;
    float d[kMaxPolygonCorners];
    int side[kMaxPolygonCorners];  // 1 positive, -1 negative, 0 on the plane
    int pos = 0, neg = 0, on = 0, crossings = 0;
    float sumOn = 0;
    for (int i = 0; i < n; ++i) {
        d[i] = Distance(plane, vertexPool[cornerPool[polygon.firstCorner + i]]);
        if (std::fabs(d[i]) < kSplitTolerance) {
            side[i] = 0;
            ++on;
            sumOn += d[i];
        } else {
            side[i] = d[i] >= 0 ? 1 : -1;
            ++(side[i] > 0 ? pos : neg);
        }
    }
    for (int i = 0; i < n; ++i)
        if (side[i] * side[(i + 1) % n] < 0) ++crossings;
    // A polygon lying wholly in the plane goes to the side given by the sign of its corners'
    // summed small distances; for example, a sum of -0.01 sends it negative.
    if (pos == 0 && neg == 0) {
        (std::signbit(sumOn) ? parts.hasNegative : parts.hasPositive) = true;
        (std::signbit(sumOn) ? parts.negative : parts.positive) = polygon;
        return parts;
    }
    // When only one side has corners, the whole polygon goes there with its corners unchanged,
    // on-plane corners included.
    if (pos == 0 || neg == 0) {
        (pos == 0 ? parts.hasNegative : parts.hasPositive) = true;
        (pos == 0 ? parts.negative : parts.positive) = polygon;
        return parts;
    }
    // Each part has its own side's corners, every on-plane corner, and one new vertex per
    // crossing. For example, a square at +1, +1, -1, -1 has two crossings, and each part gets 2 +
    // 0 + 2 = 4 corners.
    const int posCount = pos + on + crossings, negCount = neg + on + crossings;
    const bool negativeFirst = negCount >= posCount;
    const int larger = std::max(posCount, negCount), smaller = std::min(posCount, negCount);
    // Both parts are laid out at the end of the pools; a part beyond the clipper's corner limit
    // or the pools' room drops the polygon.
    if (larger > kMaxPolygonCorners || cornerPoolCount + larger + smaller > capacity.corners ||
        vertexPoolCount + crossings > capacity.vertices)
        return parts;
    // The larger part is laid out first at the end of the corner pool and the smaller right after
    // it; ties put the negative part first.
    const int32_t largeStart = cornerPoolCount, smallStart = cornerPoolCount + larger;
    const int32_t posStart = negativeFirst ? smallStart : largeStart;
    const int32_t negStart = negativeFirst ? largeStart : smallStart;
    int posAt = 0, negAt = 0;
    auto put = [&](int32_t start, int& at, int16_t vertex, const TexCoord& uv) {
        cornerPool[start + at] = vertex;
        texCoordPool[start + at] = uv;
        ++at;
    };
    for (int i = 0; i < n; ++i) {
        const int32_t ci = polygon.firstCorner + i;
        const int16_t v = cornerPool[ci];
        const TexCoord uv = texCoordPool[ci];
        // An on-plane corner satisfies both tests and goes into both parts.
        if (side[i] >= 0) put(posStart, posAt, v, uv);
        if (side[i] <= 0) put(negStart, negAt, v, uv);
        const int next = (i + 1) % n;
        if (side[i] * side[next] < 0) {
            const int32_t cn = polygon.firstCorner + next;
            // For example, d = +1 at a and -3 at b gives t = 0.25, a quarter of the way from a to
            // b; the texture coordinates use the same t.
            const float t = d[i] / (d[i] - d[next]);
            const Vector3& a = vertexPool[cornerPool[ci]];
            const Vector3& b = vertexPool[cornerPool[cn]];
            // The vertex capacity is at most 0x7FFF, so a new vertex number fits an int16.
            const int16_t nv = static_cast<int16_t>(vertexPoolCount);
            vertexPool[vertexPoolCount++] = a + (b - a) * t;
            const TexCoord& ub = texCoordPool[cn];
            const TexCoord nuv{uv.u + (ub.u - uv.u) * t, uv.v + (ub.v - uv.v) * t};
            put(posStart, posAt, nv, nuv);
            put(negStart, negAt, nv, nuv);
        }
    }
    parts.hasPositive = parts.hasNegative = true;
    parts.positive = parts.negative = polygon;
    parts.positive.cornerCount = static_cast<int16_t>(posCount);
    parts.negative.cornerCount = static_cast<int16_t>(negCount);
    parts.positive.firstCorner = static_cast<uint16_t>(posStart);
    parts.negative.firstCorner = static_cast<uint16_t>(negStart);
    WorldPolygon& small = negativeFirst ? parts.positive : parts.negative;
    // The input's corners have all been read by now, so its slots can be reused; otherwise both
    // new ranges stay in use.
    if (smaller <= n) {
        // The smaller part takes the input polygon's corners; the pools keep only the larger.
        for (int i = 0; i < smaller; ++i) {
            cornerPool[polygon.firstCorner + i] = cornerPool[smallStart + i];
            texCoordPool[polygon.firstCorner + i] = texCoordPool[smallStart + i];
        }
        small.firstCorner = polygon.firstCorner;
        cornerPoolCount += larger;
    } else {
        cornerPoolCount += larger + smaller;
    }
    return parts;
}

int16_t BspTree::NewFragment(int16_t parent, const WorldPolygon& polygon) {
    // When the fragment pool is full this returns 0, which InsertIntoChild writes into an empty
    // slot, so the part is dropped.
    if (fragmentCount >= capacity.fragments) return 0;
    FragmentNode& f = fragments[fragmentCount];
    f = FragmentNode{};
    f.parent = parent;
    f.polygon = polygon;
    // The fragment capacity is at most 0x7FFF, so the number with the fragment bit set fits in 16
    // bits.
    return static_cast<int16_t>(fragmentCount++ | kFragmentBit);
}

// The slot is taken by reference so a new fragment is linked straight into its parent's child
// field.
void BspTree::InsertIntoChild(int16_t& child, int16_t parent, const WorldPolygon& part, int depth) {
    if (child > 0)
        InsertIntoNode(child, part, depth + 1);
    else if (child == 0)
        child = NewFragment(parent, part);
    else
        InsertIntoFragment(FragmentNumber(child), part, depth + 1);
}

void BspTree::InsertIntoNode(int32_t index, WorldPolygon polygon, int depth) {
    // The depth is bounded by the node count; the node array never changes size during insertion,
    // so references to its entries stay valid.
    if (depth > static_cast<int>(nodes.size())) return;
    Parts parts = SplitPolygon(polygon, planes[nodes[index].plane]);
    // Children are re-read after each insertion: inserting may have made a fragment.
    if (parts.hasPositive)
        InsertIntoChild(nodes[index].positive, static_cast<int16_t>(index), parts.positive, depth);
    if (parts.hasNegative)
        InsertIntoChild(nodes[index].negative, static_cast<int16_t>(index), parts.negative, depth);
}

void BspTree::InsertIntoFragment(int32_t index, WorldPolygon polygon, int depth) {
    // Fragment chains can be as long as the fragment count, so the bound here adds it to the node
    // count.
    if (index >= fragmentCount || depth > static_cast<int>(nodes.size()) + fragmentCount) return;
    // The plane is copied before the split, which may add pool entries but never moves the plane
    // pool.
    const BspPlane plane = planePool[fragments[index].polygon.planeWord];
    Parts parts = SplitPolygon(polygon, plane);
    const int16_t self = static_cast<int16_t>(index | kFragmentBit);
    if (parts.hasPositive) InsertIntoChild(fragments[index].positive, self, parts.positive, depth);
    if (parts.hasNegative) InsertIntoChild(fragments[index].negative, self, parts.negative, depth);
}

void BspTree::PlaceObject(const Vector3& eye, const WorldObject& object, MovingObject* moving,
                          const std::vector<Vector3>& objVertices,
                          const std::vector<TexCoord>& objTexCoords,
                          const std::vector<WorldPolygon>& objPolygons,
                          const std::vector<int16_t>& objCorners) {
    // Object corner numbers are local to the object, and base turns them into pool vertex numbers.
    const int32_t base = vertexPoolCount;
    Matrix4 transform;
    // A moving object always records where it starts, so rolling back to it is exact even when
    // it also turns to face the eye.
    if (moving) moving->saved = Counts();
    // Viewer-facing objects turn about the vertical axis through their centre, using the
    // eye-to-centre direction in x and z. For example, dx = 3 and dz = 4 pass 0.6 and 0.8.
    if (object.IsViewerFacing()) {
        const float dx = object.centre.x - eye.x, dz = object.centre.z - eye.z;
        const float len = std::sqrt(dx * dx + dz * dz);
        // Straight above the centre there is no direction to face: keep the object as it is.
        if (len != 0)
            transform.Translate(object.centre * -1)
                .RotateYSinCos(dx / len, dz / len)
                .Translate(object.centre);
    } else if (moving) {
        transform = moving->ComputeMatrix();
    }
    // If the vertices do not all fit, nothing of the object is added.
    if (vertexPoolCount + object.vertexCount > capacity.vertices) return;
    for (int32_t i = 0; i < object.vertexCount; ++i)
        TransformPoint(vertexPool[vertexPoolCount++], objVertices[object.firstVertex + i],
                       transform);
    for (int32_t p = 0; p < object.polygonCount; ++p) {
        const WorldPolygon& src = objPolygons[object.firstPolygon + p];
        // Stops at the first polygon that does not fit; polygons already inserted stay in the
        // tree.
        if (cornerPoolCount + src.cornerCount > capacity.corners ||
            planePoolCount >= capacity.planes)
            return;
        WorldPolygon poly;
        poly.cornerCount = src.cornerCount;
        poly.firstCorner = static_cast<uint16_t>(cornerPoolCount);
        // The new plane goes at the current plane pool count; fragments and WalkFragment look it
        // up by this number.
        poly.planeWord = static_cast<int16_t>(planePoolCount);
        poly.textureIndex = src.textureIndex;
        poly.idWord = src.idWord | kPlacedObjectBit;
        for (int32_t c = 0; c < src.cornerCount; ++c) {
            cornerPool[cornerPoolCount] =
                static_cast<int16_t>(objCorners[object.firstCorner + src.firstCorner + c] + base);
            texCoordPool[cornerPoolCount] =
                objTexCoords[object.firstTexCoord + src.firstCorner + c];
            ++cornerPoolCount;
        }
        // The plane is computed only after the corners are written, because ComputePlane reads
        // them from the pools.
        planePool[planePoolCount++] = ComputePlane(poly);
        // Each polygon is inserted from the root at depth 0 and may end up split into several
        // fragments.
        InsertIntoNode(0, poly, 0);
    }
}

void BspTree::RollBack(const PoolState& saved) {
    // Using min means a rollback to a state later than the present never grows a count.
    vertexPoolCount = std::min(saved.vertices, vertexPoolCount);
    cornerPoolCount = std::min(saved.corners, cornerPoolCount);
    planePoolCount = std::min(saved.planes, planePoolCount);
    // Each fragment made after the saved state is unlinked from its parent's child slot. A node
    // parent, or a fragment parent that is kept, has its slot cleared. A parent fragment that is
    // itself being removed needs nothing, as it goes too.
    const int32_t keep = std::max(0, saved.fragments);
    for (int32_t f = keep; f < fragmentCount; ++f) {
        const int16_t self = static_cast<int16_t>(f | kFragmentBit);
        const int16_t parent = fragments[f].parent;
        int16_t* positive = nullptr;
        int16_t* negative = nullptr;
        if (!IsFragment(parent)) {
            positive = &nodes[parent].positive;
            negative = &nodes[parent].negative;
        } else if (FragmentNumber(parent) < keep) {
            positive = &fragments[FragmentNumber(parent)].positive;
            negative = &fragments[FragmentNumber(parent)].negative;
        }
        if (!positive) continue;
        if (*positive == self)
            *positive = 0;
        else if (*negative == self)
            *negative = 0;
    }
    fragmentCount = std::min(keep, fragmentCount);
}
