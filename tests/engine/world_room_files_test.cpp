// The world's optional room files: positioned sounds, collision sets and stairs.
#include <gtest/gtest.h>

#include "engine/world.h"
#include "platform/backend.h"
#include "platform/headless_backend.h"
#include "tests/engine/world_fixture.h"

namespace {

using testkit::KitPathKey;
using testkit::TempDrive;
using testkit::WorldFiles;

// Each test writes its room under the stem HALL at the drive's root, so the load finds it by that
// bare name; the tests treat a null result as a failed load.
std::unique_ptr<World> LoadHall() {
    return World::Load("HALL", 1 << 20, 0, false);
}

// The box room with a moving cube (object id 2 after one static id) and all three files.
WorldFiles FurnishedRoom() {
    WorldFiles room = testkit::MakeBoxRoom({.idCount = 2});
    room.xyz->firstObjectId = 2;
    // The cube's two path keys place it at x 2 and x 3. The sound-following checks at 703 and 706
    // read exactly these positions back, so changing a key here changes those expectations.
    testkit::AddMovingCube(
        *room.xyz, {0, 0, 0}, 0.25f,
        {KitPathKey{1, {2, 0, 0}, {0, 1, 0}, 0}, KitPathKey{2, {3, 0, 0}, {0, 1, 0}, 0}});
    // The test below expects source 0 to stand at z 3 with no object (-1), and source 1 to follow
    // the cube.
    room.snd = testkit::TwoSoundSources(2);
    room.cls = testkit::TwoGroupCollision();
    room.str = testkit::TwoThreeStepStairs();
    return room;
}

TEST(WorldRoomFilesTest, TheThreeFilesLoadWithTheRoom) {
    plat::ScopedBackend backend(std::make_unique<plat::HeadlessBackend>());
    TempDrive drive;
    enginetest::PutWorld(drive, FurnishedRoom(), "", "HALL");
    std::unique_ptr<World> world = LoadHall();
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(world->SoundSourceCount(), 2);
    // Indices run from 0 to SoundSourceCount() - 1, so index 2, equal to the count, gives null.
    EXPECT_EQ(world->GetSoundSource(2), nullptr);
    const SoundSource3D* placed = world->GetSoundSource(0);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->object, -1);
    EXPECT_EQ(placed->position.z, 3);
    EXPECT_EQ(placed->data.size(), testkit::CompressedRiffWave().size());
    // A source that follows an object finds it through the object's position.
    const SoundSource3D* following = world->GetSoundSource(1);
    ASSERT_NE(following, nullptr);
    float x = 0, y = 0, z = 0;
    world->GetObjectPosition(following->object, &x, &y, &z);
    EXPECT_NEAR(x, 2, 1e-4);
    // Key 1 is the cube's second path entry. Its position moves from x 2, read at 703 with no key
    // set, to x 3.
    world->SetObjectKey(following->object, 1);
    world->GetObjectPosition(following->object, &x, &y, &z);
    EXPECT_NEAR(x, 3, 1e-4);

    ASSERT_NE(world->Collision(), nullptr);
    // Before any selection, the current set is the file's first.
    EXPECT_EQ(world->CurrentCollisionSet(), &world->Collision()->Set(0));
    ASSERT_NE(world->Stairs(), nullptr);
    EXPECT_EQ(world->Stairs()->StairCount(), 2);
    EXPECT_FALSE(world->Stairs()->OnStair());
}

TEST(WorldRoomFilesTest, GroupsSwitchOffOnAndKeepTheValuePassed) {
    TempDrive drive;
    enginetest::PutWorld(drive, FurnishedRoom(), "", "HALL");
    std::unique_ptr<World> world = LoadHall();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->GetCollisionGroup(1), kGroupOn);
    // Passing 0 switches a group off and passing 1 marks it pending. Any other value, such as 3,
    // is stored as passed and read back unchanged.
    world->SetCollisionGroup(1, 0);
    EXPECT_EQ(world->GetCollisionGroup(1), kGroupOff);
    world->SetCollisionGroup(1, 1);
    EXPECT_EQ(world->GetCollisionGroup(1), kGroupPending);
    world->SetCollisionGroup(1, 3);
    EXPECT_EQ(world->GetCollisionGroup(1), 3);
    EXPECT_EQ(world->GetCollisionGroup(0), kGroupOn);
    // Groups the file does not have are neither read nor written.
    for (int32_t group : {2, -1, 1000}) {
        world->SetCollisionGroup(group, 0);
        EXPECT_EQ(world->GetCollisionGroup(group), 0) << group;
    }
    EXPECT_EQ(world->GetCollisionGroup(0), kGroupOn);
    EXPECT_EQ(world->GetCollisionGroup(1), 3);
}

TEST(WorldRoomFilesTest, TheCurrentSetIsChosenByKey) {
    WorldFiles room = FurnishedRoom();
    testkit::ClsSet upper = testkit::WallCollision().sets[0];
    room.cls->sets[0].key = 0;
    upper.key = 5;
    room.cls->sets.push_back(upper);
    TempDrive drive;
    enginetest::PutWorld(drive, room, "", "HALL");
    std::unique_ptr<World> world = LoadHall();
    ASSERT_NE(world, nullptr);
    // Set 0 has key 0 and set 1 has key 5, so neither 3 nor -1 matches a key exactly. These
    // expectations fix which set each one falls to.
    world->SelectCollisionSet(3);
    EXPECT_EQ(world->CurrentCollisionSet(), &world->Collision()->Set(1));
    world->SelectCollisionSet(-1);
    EXPECT_EQ(world->CurrentCollisionSet(), &world->Collision()->Set(0));
    // Walls stop the viewer in the set chosen.
    world->SelectCollisionSet(5);
    Vector3 rest;
    // The wall in this set stands at z 2. A 3-unit sweep from the origin stops 0.604 short of it,
    // at 1.396, the same distance the viewer tests measure.
    const Vector3 step = world->CurrentCollisionSet()->SweepMove({0, 0, 0}, {0, 0, 3}, &rest);
    EXPECT_NEAR(step.z, 1.396f, 1e-4);
}

TEST(WorldRoomFilesTest, MissingOrDamagedFilesLeaveTheirPartsEmpty) {
    // Built once so that variant 2 can write truncated copies of a full, valid set of room files.
    WorldFiles damaged = FurnishedRoom();
    // Variant 0 writes no room files, variant 1 writes a few junk bytes for each, and variant 2
    // writes each file one byte short.
    for (int variant = 0; variant < 3; ++variant) {
        WorldFiles room = testkit::MakeBoxRoom();
        TempDrive drive;
        enginetest::PutWorld(drive, room, "", "HALL");
        if (variant == 1) {
            enginetest::PutFile(drive, "HALL.SND", {1, 2, 3});
            enginetest::PutFile(drive, "HALL.CLS", {1, 0, 0, 0});
            enginetest::PutFile(drive, "HALL.STR", {0xFF, 0xFF, 0xFF, 0xFF});
        } else if (variant == 2) {
            // Cut short: every count points past the end.
            std::vector<uint8_t> snd = testkit::WriteSnd(*damaged.snd);
            std::vector<uint8_t> cls = testkit::WriteCls(*damaged.cls);
            std::vector<uint8_t> str = testkit::WriteStr(*damaged.str);
            snd.pop_back();
            cls.pop_back();
            str.pop_back();
            enginetest::PutFile(drive, "HALL.SND", snd);
            enginetest::PutFile(drive, "HALL.CLS", cls);
            enginetest::PutFile(drive, "HALL.STR", str);
        }
        std::unique_ptr<World> world = LoadHall();
        ASSERT_NE(world, nullptr) << variant;
        EXPECT_EQ(world->SoundSourceCount(), 0) << variant;
        EXPECT_EQ(world->GetSoundSource(0), nullptr) << variant;
        EXPECT_EQ(world->Collision(), nullptr) << variant;
        EXPECT_EQ(world->CurrentCollisionSet(), nullptr) << variant;
        // With no collision data, setting a group or choosing a set does nothing, and any group
        // reads back as 0.
        world->SetCollisionGroup(0, 0);
        world->SelectCollisionSet(1);
        EXPECT_EQ(world->GetCollisionGroup(0), 0) << variant;
        EXPECT_EQ(world->Stairs(), nullptr) << variant;
    }
}

}  // namespace
