/*
 * Checks that a World loads from room files written to a temporary drive, and that its accessors
 * report what those files hold. Each World test builds room files with testkit, writes them with
 * enginetest::PutWorld and loads them back through LoadStem. The checks cover file names built
 * from a stem, the hidden and visible id sets, static and moving object records and their path
 * players, and gamma clamping and wrapping. The brightness tables and BitSet are also checked
 * directly, without loading a world. The test that drives paths installs a headless backend before
 * it loads the world.
 */
#include "engine/world.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/world_files.h"
#include "platform/backend.h"
#include "platform/headless_backend.h"
#include "tests/engine/world_fixture.h"

namespace {

using testkit::KitPathKey;
using testkit::TempDrive;
using testkit::WorldFiles;

// Fixes every World::Load argument except the stem and the flags, so tests differ only in those
// two.
std::unique_ptr<World> LoadStem(const std::string& stem, uint32_t flags = 0) {
    return World::Load(stem, 1 << 20, flags, false);
}

// Only the name's last extension is replaced, so "D:hall.x.y" keeps ".x". A dot in the directory,
// as in "dir.v\\hall", is not taken as an extension.
TEST(WorldFileNameTest, StemKeepsDriveAndDirectoryAndDropsTheExtension) {
    const struct {
        const char* stem;
        const char* expected;
    } cases[] = {
        {"C:\\ROOMS\\hall.dat", "C:\\ROOMS\\hall.BSP"},
        {"rooms/hall", "rooms/hall.BSP"},
        {"hall", "hall.BSP"},
        {"D:hall.x.y", "D:hall.x.BSP"},
        {"dir.v\\hall", "dir.v\\hall.BSP"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WorldFileName(c.stem, ".BSP"), c.expected) << c.stem;
    // The drive keeps its colon, the directory keeps its leading and trailing separators, and the
    // extension keeps its dot.
    const PathParts p = SplitPath("C:\\A\\B\\name.ext");
    EXPECT_EQ(p.drive, "C:");
    EXPECT_EQ(p.directory, "\\A\\B\\");
    EXPECT_EQ(p.name, "name");
    EXPECT_EQ(p.extension, ".ext");
}

TEST(WorldTest, BoxRoomLoadsWithIdSetsAndDefaults) {
    TempDrive drive;
    // The files are written in upper case under "ROOMS", while the load below asks in lower case.
    enginetest::PutWorld(drive, testkit::MakeBoxRoom(), "ROOMS", "HALL");
    // The stem's directory is kept, its extension dropped, and names are found in any case.
    std::unique_ptr<World> world = LoadStem("C:\\rooms\\hall.room");
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->IdCount(), 1);
    EXPECT_EQ(world->FirstObjectId(), 1);
    EXPECT_EQ(world->ObjectCount(), 0);
    EXPECT_EQ(world->TextureCount(), 1);
    // There is one bit per id, so an id count of 1 gives a one-bit set, and both sets start with
    // that bit clear.
    EXPECT_EQ(world->HiddenIds().BitCount(), 1);
    EXPECT_EQ(world->VisibleIds().BitCount(), 1);
    EXPECT_EQ(world->HiddenIds().Words(), std::vector<uint32_t>{0});
    EXPECT_EQ(world->VisibleIds().Words(), std::vector<uint32_t>{0});
    EXPECT_EQ(world->GetGamma(), 3);
    EXPECT_FLOAT_EQ(world->FarDistance(), std::sqrt(200.0f));  // the root box's floor diagonal
    EXPECT_FALSE(world->ZonesPresent());
    EXPECT_EQ(world->MaxTextureSide(), 512);
}

TEST(WorldTest, TextureFlagsSelectFormatSquareAndSide) {
    TempDrive drive;
    enginetest::PutWorld(drive, testkit::MakeBoxRoom(), "", "HALL");
    const struct {
        uint32_t flags;
        int format;
        bool square;
        int side;
    } cases[] = {{0, 0, false, 512}, {1 | 4, 4, true, 512}, {2 | 8, 2, false, 256}};
    for (const auto& c : cases) {
        std::unique_ptr<World> world = LoadStem("HALL", c.flags);
        ASSERT_NE(world, nullptr);
        EXPECT_EQ(world->TextureFormat(), c.format);
        EXPECT_EQ(world->SquareTextures(), c.square);
        EXPECT_EQ(world->MaxTextureSide(), c.side);
    }
}

// The room keeps ids 0 to 2 for its BSP regions, and objects start at id 3. The two static cubes
// take ids 3 and 4 and the moving cube takes 5. Its five keys fall at 0.5 s to 2.5 s, at x = 0 to
// 4.
WorldFiles RoomWithObjects() {
    WorldFiles room = testkit::MakeBoxRoom({.idCount = 3});
    testkit::XyzFile& xyz = *room.xyz;
    xyz.firstObjectId = 3;
    // This cube's last argument is 4 and the next cube's is 0; the test below ties these to
    // IsViewerFacing being true and false.
    testkit::AddCubeObject(xyz, {1, -2, 3}, 0.5f, 4);
    testkit::AddCubeObject(xyz, {-1, 0, 0}, 1, 0);
    std::vector<KitPathKey> keys;
    for (int i = 0; i < 5; ++i)
        keys.push_back(KitPathKey{0.5f * (i + 1), {float(i), 0, 0}, {0, 1, 0}, 0});
    testkit::AddMovingCube(xyz, {0, 1, 0}, 0.25f, keys);
    return room;
}

TEST(WorldTest, ObjectsHoldTheirRecordsAndCentres) {
    TempDrive drive;
    enginetest::PutWorld(drive, RoomWithObjects(), "", "HALL");
    std::unique_ptr<World> world = LoadStem("HALL");
    ASSERT_NE(world, nullptr);
    // Six ids: three BSP regions plus three objects. The hidden set therefore has six bits.
    EXPECT_EQ(world->IdCount(), 6);
    EXPECT_EQ(world->StaticCount(), 2);
    EXPECT_EQ(world->MovingCount(), 1);
    EXPECT_EQ(world->HiddenIds().BitCount(), 6);
    const WorldObject& s0 = world->Object(0);
    EXPECT_EQ(s0.vertexCount, 8);
    EXPECT_EQ(s0.polygonCount, 6);
    EXPECT_TRUE(s0.IsViewerFacing());
    // Static centres are recomputed as the middle of the vertices' box.
    EXPECT_EQ(s0.centre, Vector3(1, -2, 3));
    EXPECT_EQ(world->Object(1).centre, Vector3(-1, 0, 0));
    EXPECT_FALSE(world->Object(1).IsViewerFacing());
    const WorldObject& m = world->Object(2);
    // The moving cube comes after two static cubes: 2 × 8 = 16 vertices and 2 × 6 = 12 polygons.
    EXPECT_EQ(m.firstVertex, 16);
    EXPECT_EQ(m.firstPolygon, 12);
    EXPECT_EQ(m.centre, Vector3(0, 1, 0));  // moving centres are used as stored
    const GeometryFile& g = world->Geometry();
    const WorldPolygon& p = g.polygons[m.firstPolygon];
    EXPECT_EQ(p.ObjectId(), 5);
    EXPECT_EQ(p.cornerCount, 4);
    EXPECT_EQ(world->Moving(0).KeyCount(), 5);
    EXPECT_FLOAT_EQ(world->Moving(0).keys[4].time, 2.5f);
    EXPECT_EQ(world->Moving(0).keys[3].position, Vector3(3, 0, 0));
    // A freshly loaded moving object sits at its first key.
    EXPECT_EQ(world->Moving(0).currentKey, 0);
    // A last key at 2.5 s gives a 2500 ms path.
    EXPECT_EQ(world->Player(0).Duration(), 2500);
    EXPECT_EQ(world->Player(0).GetKeyCount(), 5);
    EXPECT_FALSE(world->Player(0).IsRunning());
}

// A static object with no vertices has an empty box, so its stored centre of (7, 7, 7) is replaced
// by the origin. The id count of 2 covers one BSP region plus this object.
TEST(WorldTest, ObjectWithoutVerticesIsCentredAtTheOrigin) {
    WorldFiles room = testkit::MakeBoxRoom();
    room.xyz->statics.push_back(testkit::KitObject{});
    room.xyz->statics.back().centre = {7, 7, 7};
    room.xyz->idCount = 2;
    TempDrive drive;
    enginetest::PutWorld(drive, room, "", "HALL");
    std::unique_ptr<World> world = LoadStem("HALL");
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->Object(0).centre, Vector3(0, 0, 0));
}

TEST(WorldTest, ForwardersIgnoreIdsThatAreNotMovingObjects) {
    plat::ScopedBackend backend(std::make_unique<plat::HeadlessBackend>());
    TempDrive drive;
    enginetest::PutWorld(drive, RoomWithObjects(), "", "HALL");
    std::unique_ptr<World> world = LoadStem("HALL");
    ASSERT_NE(world, nullptr);
    // Each rejected id must leave the outputs at 9, report -1 for key queries and 0 for moving.
    for (int32_t id : {2, 3, 4, 6, -1}) {  // BSP region, static objects, beyond the ids
        world->StartObjectPath(id, 3);
        EXPECT_EQ(world->IsObjectMoving(id), 0) << id;
        EXPECT_EQ(world->GetObjectKeyCount(id), -1) << id;
        EXPECT_EQ(world->GetObjectKey(id), -1) << id;
        world->SetObjectKey(id, 2);
        float x = 9, y = 9, z = 9;
        world->GetObjectPosition(id, &x, &y, &z);
        EXPECT_EQ(x, 9.0f);
    }
    EXPECT_FALSE(world->Player(0).IsRunning());
    EXPECT_EQ(world->GetObjectKeyCount(5), 5);
    world->StartObjectPath(5, 3);
    EXPECT_EQ(world->IsObjectMoving(5), 1);
    world->StopObjectPath(5);
    EXPECT_EQ(world->IsObjectMoving(5), 0);
    // Key 99 is clamped to the last of five keys, index 4.
    world->SetObjectKey(5, 99);
    EXPECT_EQ(world->GetObjectKey(5), 4);
    // 1000 ms spread evenly over five keys puts key i at (i + 1) × 0.2 s, so key 0 is at 0.2 s.
    world->SetObjectPathDuration(5, 1000);
    EXPECT_FLOAT_EQ(world->Moving(0).keys[0].time, 0.2f);
    // Key 4 puts the object at x = 4; the object matrix turns by pi about y and mirrors x.
    float x = 0, y = 0, z = 0;
    world->GetObjectPosition(5, &x, &y, &z);
    EXPECT_NEAR(x, 4, 1e-4);
    EXPECT_NEAR(y, 1, 1e-4);
    EXPECT_NEAR(z, 0, 1e-4);
}

// Twelve tables exist, so 15 clamps to 11 and the next after 11 wraps to 0, which is table 0. -2
// clamps to 0, and the next after 0 is 1.
TEST(WorldTest, GammaClampsAndWraps) {
    TempDrive drive;
    enginetest::PutWorld(drive, testkit::MakeBoxRoom(), "", "HALL");
    std::unique_ptr<World> world = LoadStem("HALL");
    ASSERT_NE(world, nullptr);
    world->SetGamma(15);
    EXPECT_EQ(world->GetGamma(), 11);
    EXPECT_EQ(world->NextGamma(), 0);
    EXPECT_EQ(&world->GetGammaTable(), &GetBrightnessTable(0));
    world->SetGamma(-2);
    EXPECT_EQ(world->GetGamma(), 0);
    EXPECT_EQ(world->NextGamma(), 1);
}

// Table t maps i to floor(255 × (i / 255)^(1 / g)), within 1, with g taken from the array. Table 3
// (g = 1) is the identity, tables below it darken and tables above it brighten.
TEST(BrightnessTablesTest, TablesFollowThePowerCurve) {
    const float gammas[12] = {0.5f, 0.75f, 0.9f, 1.0f,  1.1f, 1.2f,
                              1.3f, 1.4f,  1.5f, 1.75f, 2.0f, 2.5f};
    for (int t = 0; t < 12; ++t) {
        const BrightnessTable& table = GetBrightnessTable(t);
        EXPECT_EQ(table[0], 0) << t;
        EXPECT_EQ(table[255], 255) << t;
        for (int i : {1, 64, 128, 200})
            EXPECT_NEAR(table[i], std::floor(255 * std::pow(i / 255.0, 1 / gammas[t])), 1) << t;
    }
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(GetBrightnessTable(3)[i], i);
    EXPECT_EQ(GetBrightnessTable(0)[128], 64);   // (128/255)^2 x 255 = 64.25
    EXPECT_EQ(GetBrightnessTable(10)[64], 127);  // sqrt(64/255) x 255 = 127.75
    EXPECT_LT(GetBrightnessTable(2)[100], 100);
    EXPECT_GT(GetBrightnessTable(4)[100], 100);
}

// Without the object file, no objects are loaded.
TEST(WorldTest, MissingGeometryLeavesItEmpty) {
    WorldFiles room = testkit::MakeBoxRoom();
    room.xyz.reset();
    TempDrive drive;
    enginetest::PutWorld(drive, room, "", "HALL");
    std::unique_ptr<World> world = LoadStem("HALL");
    ASSERT_NE(world, nullptr);
    // The ids then cover the BSP regions (every wall has id 0).
    EXPECT_EQ(world->IdCount(), 1);
    EXPECT_EQ(world->FirstObjectId(), 1);
    EXPECT_EQ(world->VisibleIds().BitCount(), 1);
    EXPECT_EQ(world->ObjectCount(), 0);
}

// A default BitSet reports -1 for both counts. A 40-bit set needs two 32-bit words. Bit 33 is bit
// 1 of word 1, giving value 2, and bit 0 gives word 0 the value 1. Test(-1) answers false.
TEST(BitSetTest, BitsAndWords) {
    BitSet empty;
    EXPECT_EQ(empty.BitCount(), -1);
    EXPECT_EQ(empty.WordCount(), -1);
    BitSet s(40);
    EXPECT_EQ(s.WordCount(), 2);
    s.Set(33);
    s.Set(0);
    s.Set(40);  // outside: not stored
    EXPECT_EQ(s.Words()[1], 2u);
    EXPECT_EQ(s.Words()[0], 1u);
    EXPECT_TRUE(s.Test(33));
    EXPECT_FALSE(s.Test(40));
    EXPECT_FALSE(s.Test(-1));
    s.Clear(33);
    EXPECT_FALSE(s.Test(33));
}

}  // namespace
