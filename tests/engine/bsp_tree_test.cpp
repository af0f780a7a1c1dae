// The BSP tree: walk order, culling, splitting, placement and rollback.
#include "engine/bsp_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/debug_log.h"
#include "engine/world.h"
#include "platform/debug_output.h"
#include "testkit/temp_drive.h"
#include "testkit/world_writer.h"
#include "tests/engine/world_fixture.h"

namespace {

using testkit::BspFile;
using testkit::KitNode;
using testkit::KitPolygon;

// Five planes that contain everything.
struct OpenFrustum {
    FrustumPlane planes[5];
    OpenFrustum() {
        for (FrustumPlane& p : planes)
            p = {{0, 0, 0}, -1e6f};
    }
};

// A quad in the plane x = 'x', facing +x (or -x when 'negative' is set in the plane word).
void AddWall(BspFile& bsp, float x, int16_t planeWord, int32_t id) {
    const int16_t v0 = static_cast<int16_t>(bsp.vertices.size());
    bsp.vertices.push_back({x, -1, -1});
    bsp.vertices.push_back({x, 1, -1});
    bsp.vertices.push_back({x, 1, 1});
    bsp.vertices.push_back({x, -1, 1});
    KitPolygon p;
    p.cornerCount = 4;
    p.firstCorner = static_cast<uint16_t>(bsp.corners.size());
    p.planeWord = planeWord;
    p.idWord = id;
    for (int i = 0; i < 4; ++i) {
        bsp.corners.push_back(static_cast<int16_t>(v0 + i));
        bsp.uvs.push_back({float(i & 1), float(i >> 1)});
    }
    bsp.polygons.push_back(p);
}

// Three nodes across x: root x = 0 (polygon 0, id 0), positive child x = 2 (polygon 1, facing
// -x, id 1), negative child x = -2 (polygon 2, id 2).
BspFile ThreeNodes() {
    BspFile bsp;
    AddWall(bsp, 0, 0, 0);
    AddWall(bsp, 2, static_cast<int16_t>(0x8000), 1);
    AddWall(bsp, -2, 0, 2);
    bsp.planes = {{{1, 0, 0}, 0, 0}, {{1, 0, 0}, 2, 0}, {{1, 0, 0}, -2, 0}};
    const testkit::KitVec3 lo{-10, -10, -10}, hi{10, 10, 10};
    bsp.nodes = {KitNode{0, 1, 2, 1, 0, lo, hi}, KitNode{1, 0, 0, 1, 1, lo, hi},
                 KitNode{2, 0, 0, 1, 2, lo, hi}};
    return bsp;
}

class BspTreeTest : public ::testing::Test {
protected:
    void Load(const BspFile& bsp, int32_t ids = 8) {
        ASSERT_TRUE(tree_.Parse(testkit::WriteBsp(bsp)));
        tree_.SizePools(64, 64, 16, 4);
        ids_.Resize(ids);
        ids_.SetAll();
        tree_.SetVisibleIds(&ids_);
    }
    std::vector<int32_t> Walk(Vector3 eye) {
        tree_.CollectVisible(eye, open_.planes);
        std::vector<int32_t> out;
        for (const WorldPolygon& p : tree_.Visible())
            out.push_back(p.ObjectId());
        return out;
    }
    // A pool polygon from points, appended to the pools.
    WorldPolygon PoolPolygon(const std::vector<Vector3>& points) {
        WorldPolygon p;
        p.cornerCount = static_cast<int16_t>(points.size());
        p.firstCorner = static_cast<uint16_t>(tree_.cornerPoolCount);
        p.idWord = 3 | kPlacedObjectBit;
        for (size_t i = 0; i < points.size(); ++i) {
            tree_.vertexPool[tree_.vertexPoolCount] = points[i];
            tree_.cornerPool[tree_.cornerPoolCount] = static_cast<int16_t>(tree_.vertexPoolCount++);
            tree_.texCoordPool[tree_.cornerPoolCount++] = {float(i), 0};
        }
        return p;
    }

    BspTree tree_;
    BitSet ids_;
    OpenFrustum open_;
};

TEST_F(BspTreeTest, WalkIsBackToFrontAndDropsFacesTurnedAway) {
    Load(ThreeNodes());
    EXPECT_EQ(Walk({1, 0, 0}), (std::vector<int32_t>{2, 0, 1}));
    EXPECT_EQ(Walk({3, 0, 0}), (std::vector<int32_t>{2, 0}));  // the wall at 2 faces away
    EXPECT_EQ(Walk({-3, 0, 0}), (std::vector<int32_t>{1}));    // 0 and 2 face away
    ids_.Clear(2);
    EXPECT_EQ(Walk({1, 0, 0}), (std::vector<int32_t>{0, 1}));  // hidden ids are not listed
}

TEST_F(BspTreeTest, EyeInANodePlaneWalksNegativeFirstAndShowsNoneOfItsPolygons) {
    Load(ThreeNodes());
    EXPECT_EQ(Walk({0, 0, 0}), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(Walk({0.0005f, 0, 0}), (std::vector<int32_t>{2, 1}));
}

TEST_F(BspTreeTest, BoxTestUsesTheBoundingSphere) {
    Load(ThreeNodes());
    FrustumPlane planes[5];
    for (FrustumPlane& p : planes)
        p = {{0, 0, 0}, -1e6f};
    // A 2-unit box around the origin: r = 2 x 1.73 / 2 = 1.73.
    const Vector3 lo{-1, -1, -1}, hi{1, 1, 1};
    const struct {
        float distance;
        int expected;
    } cases[] = {{1.73f, -1}, {1.74f, 0}, {-1.74f, 1}, {0, -1}};
    for (const auto& c : cases) {
        planes[0] = {{1, 0, 0}, c.distance};
        tree_.SetFrustum(planes);
        EXPECT_EQ(tree_.TestBox(lo, hi), c.expected) << c.distance;
        // The record form reads the same box from words 2 to 7 and nothing else.
        const float record[8] = {99, -99, -1, -1, -1, 1, 1, 1};
        EXPECT_EQ(tree_.TestBox(std::span<const float, 8>(record)), c.expected) << c.distance;
    }
    // A box far along the plane's normal, read from a record, is inside.
    planes[0] = {{1, 0, 0}, 0};
    tree_.SetFrustum(planes);
    const float far[8] = {0, 0, 10, -1, -1, 12, 1, 1};
    EXPECT_EQ(tree_.TestBox(std::span<const float, 8>(far)), 1);
}

TEST_F(BspTreeTest, CulledSubtreesAreSkipped) {
    Load(ThreeNodes());
    FrustumPlane planes[5];
    for (FrustumPlane& p : planes)
        p = {{0, 0, 0}, -1e6f};
    planes[0] = {{1, 0, 0}, 100};  // everything lies outside
    EXPECT_EQ(tree_.CollectVisible({1, 0, 0}, planes), 0);
}

TEST_F(BspTreeTest, CornersNearThePlaneGoWholeBySignOfTheirSum) {
    Load(ThreeNodes());
    const BspPlane plane{{0, 1, 0}, 0, 0};
    WorldPolygon up = PoolPolygon({{0, 0.01f, 0}, {1, 0.02f, 0}, {1, -0.01f, 1}});
    BspTree::Parts a = tree_.SplitPolygon(up, plane);
    EXPECT_TRUE(a.hasPositive);
    EXPECT_FALSE(a.hasNegative);
    EXPECT_EQ(a.positive.firstCorner, up.firstCorner);
    WorldPolygon down = PoolPolygon({{0, -0.01f, 0}, {1, -0.02f, 0}, {1, 0.01f, 1}});
    BspTree::Parts b = tree_.SplitPolygon(down, plane);
    EXPECT_FALSE(b.hasPositive);
    EXPECT_TRUE(b.hasNegative);
}

TEST_F(BspTreeTest, TriangleWithACornerOnThePlaneSplitsIntoTwoTriangles) {
    Load(ThreeNodes());
    WorldPolygon tri = PoolPolygon({{0, 0, 0}, {1, 1, 0}, {1, -1, 0}});
    const int32_t vertices = tree_.vertexPoolCount, corners = tree_.cornerPoolCount;
    BspTree::Parts parts = tree_.SplitPolygon(tri, BspPlane{{0, 1, 0}, 0, 0});
    ASSERT_TRUE(parts.hasPositive && parts.hasNegative);
    EXPECT_EQ(parts.positive.cornerCount, 3);
    EXPECT_EQ(parts.negative.cornerCount, 3);
    EXPECT_EQ(tree_.vertexPoolCount, vertices + 1);
    const Vector3 cut = tree_.vertexPool[vertices];
    EXPECT_FLOAT_EQ(cut.x, 1);
    EXPECT_FLOAT_EQ(cut.y, 0);
    // Equal parts: the negative one is laid out at the end of the pools, the positive one takes
    // the input's corners.
    EXPECT_EQ(parts.negative.firstCorner, corners);
    EXPECT_EQ(parts.positive.firstCorner, tri.firstCorner);
    EXPECT_EQ(tree_.cornerPoolCount, corners + 3);
    EXPECT_FLOAT_EQ(tree_.texCoordPool[corners + 1].u, 1.5f);  // half way from corner 1 to 2
}

TEST_F(BspTreeTest, QuadCutThroughOppositeEdgesMakesTwoQuads) {
    Load(ThreeNodes());
    WorldPolygon quad = PoolPolygon({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
    const int32_t vertices = tree_.vertexPoolCount, corners = tree_.cornerPoolCount;
    BspTree::Parts parts = tree_.SplitPolygon(quad, BspPlane{{1, 0, 0}, 0, 0});
    ASSERT_TRUE(parts.hasPositive && parts.hasNegative);
    EXPECT_EQ(parts.positive.cornerCount, 4);
    EXPECT_EQ(parts.negative.cornerCount, 4);
    EXPECT_EQ(tree_.vertexPoolCount, vertices + 2);
    EXPECT_EQ(parts.negative.firstCorner, corners);
    for (int i = 0; i < 4; ++i) {
        EXPECT_LE(tree_.vertexPool[tree_.cornerPool[parts.negative.firstCorner + i]].x, 0);
        EXPECT_GE(tree_.vertexPool[tree_.cornerPool[parts.positive.firstCorner + i]].x, 0);
    }
}

TEST_F(BspTreeTest, NewellPlaneOfAWallFacesTheEye) {
    Load(ThreeNodes());
    WorldPolygon wall = PoolPolygon({{-1, 1, 5}, {1, 1, 5}, {1, -1, 5}, {-1, -1, 5}});
    const BspPlane p = tree_.ComputePlane(wall);
    EXPECT_FLOAT_EQ(p.normal.z, -1);
    EXPECT_FLOAT_EQ(p.distance, -5);
    EXPECT_EQ(p.kind, 6);
}

// A cube object of side 1 around 'centre' in a small geometry.
struct CubeGeometry {
    std::vector<Vector3> vertices;
    std::vector<TexCoord> uvs;
    std::vector<WorldPolygon> polygons;
    std::vector<int16_t> corners;
    WorldObject object;
    explicit CubeGeometry(Vector3 centre, int32_t flags = 0, int32_t id = 3) {
        testkit::XyzFile xyz;
        xyz.firstObjectId = id;
        testkit::AddCubeObject(xyz, {centre.x, centre.y, centre.z}, 0.5f, flags);
        for (const testkit::KitVec3& v : xyz.vertices)
            vertices.push_back({v.x, v.y, v.z});
        for (const testkit::KitUv& uv : xyz.uvs)
            uvs.push_back({uv.u, uv.v});
        for (const KitPolygon& p : xyz.polygons)
            polygons.push_back({p.cornerCount, p.firstCorner, 0, 0, p.idWord});
        corners = xyz.corners;
        object = {8, 0, 0, 0, 6, 0, flags, centre};
    }
};

TEST_F(BspTreeTest, PlacedObjectIsSplitShownFrontFacesOnlyAndRolledBack) {
    Load(ThreeNodes());
    CubeGeometry cube({1, 0, 0});  // x from 0.5 to 1.5: between the walls at 0 and 2
    const PoolState before = tree_.Counts();
    tree_.PlaceObject({5, 0, 0}, cube.object, nullptr, cube.vertices, cube.uvs, cube.polygons,
                      cube.corners);
    EXPECT_EQ(tree_.vertexPoolCount, 8);
    EXPECT_EQ(tree_.planePoolCount, 6);
    EXPECT_EQ(tree_.fragmentCount, 6);
    // From x = 5 the cube shows its +x face only, drawn after the wall at 0 it stands before.
    std::vector<int32_t> seen = Walk({5, 0, 0});
    EXPECT_EQ(seen, (std::vector<int32_t>{2, 0, 3}));
    EXPECT_TRUE(tree_.Visible().back().idWord & kPlacedObjectBit);
    tree_.RollBack(before);
    EXPECT_EQ(tree_.vertexPoolCount, 0);
    EXPECT_EQ(tree_.fragmentCount, 0);
    for (const BspNode& n : tree_.nodes) {
        EXPECT_GE(n.positive, 0);
        EXPECT_GE(n.negative, 0);
    }
    EXPECT_EQ(Walk({5, 0, 0}), (std::vector<int32_t>{2, 0}));
}

TEST_F(BspTreeTest, ObjectAcrossAPlaneIsCutAndBothHalvesShow) {
    Load(ThreeNodes());
    CubeGeometry cube({2, 0, 0});  // cut by the plane x = 2
    tree_.PlaceObject({5, 0, 0.2f}, cube.object, nullptr, cube.vertices, cube.uvs, cube.polygons,
                      cube.corners);
    EXPECT_GT(tree_.vertexPoolCount, 8);
    EXPECT_GT(tree_.fragmentCount, 6);
    tree_.CollectVisible({5, 1, 1}, open_.planes);
    int objectParts = 0;
    for (const WorldPolygon& p : tree_.Visible())
        objectParts += p.ObjectId() == 3;
    EXPECT_EQ(objectParts, 5);  // the +x face, and the +y and +z faces cut in two
    EXPECT_LE(tree_.Visible().size(), tree_.VisibleCapacity());
}

TEST_F(BspTreeTest, ViewerFacingObjectTurnsToTheEye) {
    Load(ThreeNodes());
    CubeGeometry cube({0, 5, 0}, 4);
    for (const Vector3& eye : {Vector3{0, 5, -10}, Vector3{10, 5, 0}, Vector3{-7, 5, 7}}) {
        tree_.RollBack({});
        tree_.PlaceObject(eye, cube.object, nullptr, cube.vertices, cube.uvs, cube.polygons,
                          cube.corners);
        // Vertex 0 sits at (-0.5, -0.5, -0.5) from the centre; turned to the eye it keeps its
        // distance from the centre and moves with the eye's direction.
        const Vector3 d = cube.object.centre - eye;
        const float len = std::sqrt(d.x * d.x + d.z * d.z);
        const float s = d.x / len, c = d.z / len;
        const Vector3 v = tree_.vertexPool[0] - cube.object.centre;
        EXPECT_NEAR(v.x, -0.5f * c + -0.5f * s, 1e-5f);
        EXPECT_NEAR(v.z, -0.5f * c - -0.5f * s, 1e-5f);
        // The object's own +z axis points from the eye through its centre: its -z side faces
        // the eye.
        const Vector3 axis = tree_.vertexPool[4] - tree_.vertexPool[0];
        EXPECT_NEAR(axis.x, s, 1e-5f);
        EXPECT_NEAR(axis.z, c, 1e-5f);
    }
    // Straight above the centre the object stays as it is.
    tree_.RollBack({});
    tree_.PlaceObject({0, 10, 0}, cube.object, nullptr, cube.vertices, cube.uvs, cube.polygons,
                      cube.corners);
    EXPECT_FLOAT_EQ(tree_.vertexPool[0].x, -0.5f);
    EXPECT_FALSE(std::isnan(tree_.vertexPool[0].z));
}

TEST_F(BspTreeTest, MovingObjectSavesItsPoolStateAndUsesItsKey) {
    Load(ThreeNodes());
    CubeGeometry cube({0, 0, 0});
    MovingObject moving;
    moving.object = cube.object;
    moving.keys.resize(1);
    moving.keys[0].position = {1, 0, 5};
    tree_.vertexPoolCount = 3;
    tree_.PlaceObject({9, 0, 0}, moving.object, &moving, cube.vertices, cube.uvs, cube.polygons,
                      cube.corners);
    EXPECT_EQ(moving.saved.vertices, 3);
    // The key's position under the turn by pi and the x mirror lands at (1, 0, -5).
    Vector3 centre{0, 0, 0};
    for (int i = 0; i < 8; ++i)
        centre = centre + tree_.vertexPool[3 + i] * 0.125f;
    EXPECT_NEAR(centre.x, 1, 1e-4f);
    EXPECT_NEAR(centre.z, -5, 1e-4f);
}

TEST_F(BspTreeTest, PoolsThatAreFullDropObjects) {
    Load(ThreeNodes());
    tree_.SizePools(1, 64, 16, 4);  // room for 8 vertices
    CubeGeometry cube({1, 0, 0});
    tree_.PlaceObject({5, 0, 0}, cube.object, nullptr, cube.vertices, cube.uvs, cube.polygons,
                      cube.corners);
    tree_.PlaceObject({5, 0, 0}, cube.object, nullptr, cube.vertices, cube.uvs, cube.polygons,
                      cube.corners);
    EXPECT_EQ(tree_.vertexPoolCount, 8);
}

TEST(BspParseTest, DamagedFilesFail) {
    const struct {
        const char* what;
        void (*edit)(BspFile&);
    } cases[] = {
        {"file size below the header", [](BspFile& b) { b.fileSizeOverride = 40; }},
        {"file size past the end", [](BspFile& b) { b.fileSizeOverride = 1 << 20; }},
        {"node plane", [](BspFile& b) { b.nodes[0].plane = 3; }},
        {"negative node plane", [](BspFile& b) { b.nodes[0].plane = -1; }},
        {"child beyond the nodes", [](BspFile& b) { b.nodes[0].positive = 3; }},
        {"fragment child in the file", [](BspFile& b) { b.nodes[0].negative = -5; }},
        {"node polygons past the array",
         [](BspFile& b) {
             b.nodes[2].firstPolygon = 2;
             b.nodes[2].polygonCount = 2;
         }},
        {"two corners", [](BspFile& b) { b.polygons[1].cornerCount = 2; }},
        {"corners past the array", [](BspFile& b) { b.polygons[2].firstCorner = 10; }},
        {"corner vertex", [](BspFile& b) { b.corners[3] = 12; }},
        {"placed object bit", [](BspFile& b) { b.polygons[0].idWord = 0x8000; }},
        {"no nodes", [](BspFile& b) { b.nodes.clear(); }},
    };
    for (const auto& c : cases) {
        BspFile bsp = ThreeNodes();
        c.edit(bsp);
        BspTree tree;
        EXPECT_FALSE(tree.Parse(testkit::WriteBsp(bsp))) << c.what;
    }
    const std::vector<uint8_t> good = testkit::WriteBsp(ThreeNodes());
    for (size_t size = 0; size < good.size(); ++size) {
        BspTree tree;
        EXPECT_FALSE(tree.Parse(std::span(good.data(), size))) << size;
    }
}

// A tree whose links loop or join, or that leaves a node out, is refused at load with a debug
// line naming the node; a walk would list the same floor and walls again.
TEST(BspParseTest, TreesWhoseLinksLoopOrJoinAreRefused) {
    const struct {
        const char* what;
        void (*edit)(BspFile&);
        const char* line;
    } cases[] = {
        {"child of itself", [](BspFile& b) { b.nodes[1].positive = 1; },
         "node 1 links to node 1 a second time"},
        {"child leading back up", [](BspFile& b) { b.nodes[2].negative = 1; },
         "links to node 1 a second time"},
        {"one node under both sides", [](BspFile& b) { b.nodes[0].negative = 1; },
         "node 0 links to node 1 a second time"},
        {"a node outside the tree", [](BspFile& b) { b.nodes.push_back(b.nodes[2]); },
         "node 3 is not reached from the root"},
    };
    const int level = gnDebugLevel;
    gnDebugLevel = 1;
    for (const auto& c : cases) {
        BspFile bsp = ThreeNodes();
        c.edit(bsp);
        plat::ScopedDebugCapture debug;
        BspTree tree;
        EXPECT_FALSE(tree.Parse(testkit::WriteBsp(bsp))) << c.what;
        EXPECT_TRUE(debug.Contains(c.line)) << c.what << ": " << debug.Text();
    }
    gnDebugLevel = level;
    BspTree tree;
    EXPECT_TRUE(tree.Parse(testkit::WriteBsp(ThreeNodes())));
}

// The same refusal ends the loading of a room whose tree loops, with the kit's box room.
TEST(BspParseTest, ARoomWhoseTreeLoopsDoesNotLoad) {
    testkit::WorldFiles room = testkit::MakeBoxRoom();
    ASSERT_TRUE(room.bsp.has_value());
    room.bsp->nodes.push_back(room.bsp->nodes[0]);
    room.bsp->nodes.back().positive = room.bsp->nodes.back().negative = 0;
    room.bsp->nodes[0].positive = static_cast<int16_t>(room.bsp->nodes.size() - 1);
    room.bsp->nodes.back().negative = static_cast<int16_t>(room.bsp->nodes.size() - 1);
    testkit::TempDrive drive;
    enginetest::PutWorld(drive, room, "", "ROOM");
    const int level = gnDebugLevel;
    gnDebugLevel = 1;
    plat::ScopedDebugCapture debug;
    EXPECT_EQ(World::Load("ROOM", 1 << 20, 0, false), nullptr);
    gnDebugLevel = level;
    EXPECT_TRUE(debug.Contains("a second time")) << debug.Text();
}

}  // namespace
