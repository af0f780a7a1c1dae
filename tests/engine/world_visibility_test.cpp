// The world's per-frame visibility: zones, hidden ids, object placement bookkeeping.
#include <gtest/gtest.h>

#include "engine/world.h"
#include "platform/backend.h"
#include "platform/headless_backend.h"
#include "tests/engine/world_fixture.h"

namespace {

using testkit::KitPathKey;
using testkit::TempDrive;
using testkit::WorldFiles;

// Each of the five planes gets a zero normal and a distance of -1e6. The tests pass it wherever
// every wall is expected, so it acts as a frustum that culls nothing and leaves facing, zones and
// hidden ids to decide.
struct OpenFrustum {
    FrustumPlane planes[5];
    OpenFrustum() {
        for (FrustumPlane& p : planes)
            p = {{0, 0, 0}, -1e6f};
    }
};

// The box room with its six walls given ids 0-5.
WorldFiles NumberedRoom() {
    WorldFiles room = testkit::MakeBoxRoom({.idCount = 6});
    // Numbering the polygons by their index lets Ids report walls 0 to 5 in polygon order, which
    // the tests compare as ordered vectors.
    for (size_t i = 0; i < room.bsp->polygons.size(); ++i)
        room.bsp->polygons[i].idWord = static_cast<int32_t>(i);
    return room;
}

// Reads the ObjectId of each entry in the visible list in list order, so a change in collection
// order also fails the comparisons.
std::vector<int32_t> Ids(const World& world) {
    std::vector<int32_t> ids;
    for (const WorldPolygon& p : world.VisiblePolygons())
        ids.push_back(p.ObjectId());
    return ids;
}

class WorldVisibilityTest : public ::testing::Test {
protected:
    std::unique_ptr<World> Load(const WorldFiles& files) {
        enginetest::PutWorld(drive_, files, "", "ROOM");
        // Returns null when the files cannot be loaded, which the damaged-BSP test relies on.
        return World::Load("ROOM", 1 << 20, 0, false);
    }
    std::vector<int32_t> Frame(World& world, Vector3 eye = {0, 0, 0}) {
        // Objects are placed before zone visibility and collection, so this frame's placed
        // fragments are already in the BSP when the visible list is built.
        world.UpdateObjects(eye.x, eye.y, eye.z);
        world.UpdateZoneVisibility();
        world.CollectVisiblePolygons(eye.x, eye.y, eye.z, open_.planes);
        return Ids(world);
    }

    // Members are built in declaration order, so the headless backend is in place before the temp
    // drive and outlives it.
    plat::ScopedBackend backend_{std::make_unique<plat::HeadlessBackend>()};
    TempDrive drive_;
    OpenFrustum open_;
};

TEST_F(WorldVisibilityTest, BoxRoomListsAllSixWallsFromInside) {
    std::unique_ptr<World> world = Load(NumberedRoom());
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(Frame(*world), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    // Hiding id 2 removes only that wall; clearing it brings back all six on the next frame.
    world->HiddenIds().Set(2);
    EXPECT_EQ(Frame(*world), (std::vector<int32_t>{0, 1, 3, 4, 5}));
    world->HiddenIds().Clear(2);
    EXPECT_EQ(Frame(*world).size(), 6u);
    // Beyond the wall at x = -5 that wall turns its back; the others still face the eye.
    EXPECT_EQ(Frame(*world, {-20, 0, 0}), (std::vector<int32_t>{1, 2, 3, 4, 5}));
}

TEST_F(WorldVisibilityTest, MissingOrDamagedBspFailsTheLoad) {
    WorldFiles room = NumberedRoom();
    // Both a missing BSP and a node whose plane index is 50 must make Load return null rather than
    // a partial world.
    room.bsp.reset();
    EXPECT_EQ(Load(room), nullptr);
    room = NumberedRoom();
    room.bsp->nodes[0].plane = 50;
    EXPECT_EQ(Load(room), nullptr);
}

WorldFiles ZonedRoom() {
    // Zone 0 holds ids 1 and 2 and zone 1 holds id 3, while id 2 is always visible; idBits of 6
    // matches the six numbered walls.
    WorldFiles room = NumberedRoom();
    testkit::GzaFile gza;
    gza.idBits = 6;
    gza.zoneSets.resize(2);
    testkit::SetIdBit(gza.zoneSets[0], 1);
    testkit::SetIdBit(gza.zoneSets[0], 2);
    testkit::SetIdBit(gza.zoneSets[1], 3);
    testkit::SetIdBit(gza.always, 2);
    gza.boxes.resize(2);
    room.gza = gza;
    return room;
}

TEST_F(WorldVisibilityTest, MaskModeHidesUnflaggedZonesButNotAlwaysVisibleIds) {
    std::unique_ptr<World> world = Load(ZonedRoom());
    ASSERT_NE(world, nullptr);
    EXPECT_TRUE(world->ZonesPresent());
    EXPECT_EQ(world->GetZoneCount(), 2);
    EXPECT_EQ(Frame(*world).size(), 6u);  // every flag starts at 1
    // In mask mode, clearing zone 0 hides its ids less the always-visible ones: {1, 2} minus {2}
    // leaves only wall 1 hidden.
    world->SetZoneFlag(0, 0);
    EXPECT_EQ(Frame(*world), (std::vector<int32_t>{0, 2, 3, 4, 5}));
    // An out-of-range zone index is ignored, so the count stays at five.
    world->SetZoneFlag(7, 0);  // no such zone
    EXPECT_EQ(Frame(*world).size(), 5u);
}

TEST_F(WorldVisibilityTest, UnionModeShowsAlwaysVisibleAndFlaggedZonesOnly) {
    std::unique_ptr<World> world = Load(ZonedRoom());
    ASSERT_NE(world, nullptr);
    // In union mode only always-visible ids and ids of flagged zones show. With zone 0 off that is
    // {2} and zone 1's {3}, giving {2, 3}; with both off only {2} remains. Back in mask mode both
    // flags stay cleared, so ids 1 and 3 hide and id 2 survives.
    world->SetZoneUnionMode();
    world->SetZoneFlag(0, 0);
    EXPECT_EQ(Frame(*world), (std::vector<int32_t>{2, 3}));
    world->SetZoneFlag(1, 0);
    EXPECT_EQ(Frame(*world), (std::vector<int32_t>{2}));
    world->SetZoneMaskMode();
    EXPECT_EQ(Frame(*world), (std::vector<int32_t>{0, 2, 4, 5}));
}

TEST_F(WorldVisibilityTest, ZonesOfTheWrongSizeAreIgnored) {
    const struct {
        int32_t idBits;
        int32_t words;
    } cases[] = {{7, -1}, {6, 2}, {6, 0}};
    for (const auto& c : cases) {
        WorldFiles room = ZonedRoom();
        room.gza->idBits = c.idBits;
        room.gza->words = c.words;
        std::unique_ptr<World> world = Load(room);
        ASSERT_NE(world, nullptr);
        EXPECT_FALSE(world->ZonesPresent()) << c.idBits << " " << c.words;
        EXPECT_EQ(world->GetZoneCount(), 0);
        world->SetZoneUnionMode();  // does nothing without zones
        EXPECT_EQ(Frame(*world).size(), 6u);
    }
}

WorldFiles RoomWithMovingAndStatic(bool withMoving) {
    WorldFiles room = NumberedRoom();
    testkit::XyzFile& xyz = *room.xyz;
    // With the first object id at 6, the static cube is id 6 and the moving cube is the one the
    // test addresses as 7.
    xyz.firstObjectId = 6;
    testkit::AddCubeObject(xyz, {0, 0, 3}, 0.5f);
    if (withMoving) {
        std::vector<KitPathKey> keys;
        // Key i has time 0.4 * (i + 1) and x = i - 2 at z = -3, so the keys run from x = -2 at key
        // 0 to x = 2 at key 4.
        for (int i = 0; i < 5; ++i)
            keys.push_back(KitPathKey{0.4f * (i + 1), {float(i) - 2, 0, -3}, {0, 1, 0}, 0});
        testkit::AddMovingCube(xyz, {0, 0, 0}, 0.5f, keys);
    }
    return room;
}

TEST_F(WorldVisibilityTest, WithoutMovingObjectsEveryFrameRollsBackAndPlacesTheStatics) {
    std::unique_ptr<World> world = Load(RoomWithMovingAndStatic(false));
    ASSERT_NE(world, nullptr);
    // The counts hold at 8 vertices and 6 fragments across three frames, so placement is redone
    // each frame instead of piling up.
    for (int frame = 0; frame < 3; ++frame) {
        Frame(*world);
        EXPECT_EQ(world->Bsp().vertexPoolCount, 8) << frame;
        EXPECT_EQ(world->Bsp().fragmentCount, 6) << frame;
    }
    // The static cube at z = 3 shows its -z face to the eye at the centre.
    const std::vector<int32_t> ids = Frame(*world);
    // Exactly one fragment with id 6 is visible: only the cube's facing side.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 6), 1);
}

TEST_F(WorldVisibilityTest, StillMovingObjectsStayBakedAndMovingOnesArePlacedAgain) {
    std::unique_ptr<World> world = Load(RoomWithMovingAndStatic(true));
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(world->MovingCount(), 1);
    Frame(*world);
    // A moving object whose path has not started is baked after the first frame, which puts 16
    // vertices in the pool.
    EXPECT_EQ(world->BakedCount(), 1);
    EXPECT_EQ(world->Bsp().vertexPoolCount, 16);
    const Vector3 placed = world->Bsp().vertexPool[0];
    // Jumping to another key does not start the path: the baked placement stays.
    world->SetObjectKey(7, 4);
    Frame(*world);
    EXPECT_EQ(world->Bsp().vertexPool[0], placed);
    EXPECT_EQ(world->Bsp().vertexPoolCount, 16);
    // A full placement puts it at key 4 (x = 2 before the turn and mirror).
    world->ResetPlacement();
    Frame(*world);
    // The vertex moves by 4 in x, which is key 4's x of 2 minus key 0's x of -2, with the pool
    // size unchanged.
    EXPECT_NEAR(world->Bsp().vertexPool[0].x - placed.x, 4, 1e-4);
    EXPECT_EQ(world->Bsp().vertexPoolCount, 16);
    // A running path is re-placed every frame.
    world->StartObjectPath(7, 0);
    EXPECT_EQ(world->IsObjectMoving(7), 1);
    Frame(*world);
    // Once its path runs the object is no longer baked but is placed again each frame, and the
    // fragment count rises to 12.
    EXPECT_EQ(world->BakedCount(), 0);
    EXPECT_EQ(world->Bsp().vertexPoolCount, 16);
    EXPECT_EQ(world->Bsp().fragmentCount, 12);
}

TEST_F(WorldVisibilityTest, VisibleListHoldsObjectFragmentsBeyondTheBspCount) {
    WorldFiles room = NumberedRoom();
    room.xyz->firstObjectId = 6;
    for (int i = 0; i < 4; ++i)
        testkit::AddCubeObject(*room.xyz, {-3.0f + 2 * i, 0, 3}, 0.4f);
    std::unique_ptr<World> world = Load(room);
    ASSERT_NE(world, nullptr);
    const std::vector<int32_t> ids = Frame(*world, {0, 2, -4});
    // Seen from (0, 2, -4), more ids show than the six walls. The list must still fit the BSP's
    // visible capacity even though it holds object fragments beyond the BSP's own count.
    EXPECT_GT(ids.size(), 6u);
    EXPECT_LE(world->VisiblePolygons().size(), world->Bsp().VisibleCapacity());
}

}  // namespace
