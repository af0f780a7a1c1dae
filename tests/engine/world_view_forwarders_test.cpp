// The engine view's operations for scripts on a loaded fixture room: assembled scripts hide,
// show and move its objects, switch its collision groups and zones; the sound sources, the
// rasterizer switches and the palette change are called as the configuration would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/game_services.h"
#include "engine/anim_texture.h"
#include "engine/collision.h"
#include "engine/rasterizer.h"
#include "engine/texture_library.h"
#include "engine/world.h"
#include "engine/world_view.h"
#include "game/camera_state.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "media/script_media_ops.h"
#include "media/sound_3d.h"
#include "platform/direct_draw.h"
#include "platform/headless_backend.h"
#include "quiet_rasterizer.h"
#include "testkit/scoped_install.h"
#include "testkit/script_assembler.h"
#include "testkit/temp_drive.h"
#include "tests/engine/world_fixture.h"

namespace {

using testkit::KitPathKey;

// Hands out handles 100 + texture, so that a key and a handle differ, and records the switches.
class SwitchRasterizer final : public QuietRasterizer {
public:
    SwitchRasterizer() : QuietRasterizer(100) {}
    // Logs the call, then defers to the base class so the state block still records the setting.
    int32_t SetZBufferOn(int32_t on) override {
        log.push_back("z on " + std::to_string(on));
        return Rasterizer::SetZBufferOn(on);
    }
    // Like the software rasterizer: only "never" and "less".
    int32_t SetZBufferZFunc(int32_t function) override {
        log.push_back("z function " + std::to_string(function));
        // Refused functions are logged but never reach the base class, so the state block keeps
        // the last accepted function.
        if (function != kZNever && function != kZLess) return kRasterBadZCompare;
        return Rasterizer::SetZBufferZFunc(function);
    }
    int32_t SetFilterSettings(int32_t trilinear, int32_t bilinear, int32_t mip) override {
        log.push_back("filters " + std::to_string(trilinear) + " " + std::to_string(bilinear) +
                      " " + std::to_string(mip));
        // filterStatus lets a test check that the view hands this status back unchanged.
        return filterStatus;
    }
    int32_t ResetRenderTarget() override {
        log.push_back("reset target");
        // A distinctive status that the view must pass back as it is.
        return 7;
    }
    // Undoes the 100 offset, so handle 103 gives key 3. Handles below 100, or any handle once
    // texturesGone is set, give -1, which SetObjectPalette reports as kPaletteTextureNotFound.
    int32_t FindTexture(uint32_t handle) override {
        if (texturesGone || handle < 100) return -1;
        return static_cast<int32_t>(handle - 100);
    }
    int32_t ChangeTexturePalette(int32_t key, std::span<const uint8_t> entries) override {
        // Logs the key and the byte count. Sixteen entries arrive as 64 bytes, four bytes per
        // entry.
        log.push_back("palette " + std::to_string(key) + " " + std::to_string(entries.size()));
        return 0;
    }

    // Texture 0 (the walls' and the animation's) is a 64 x 64 8-bit image.
    uint8_t* LockRegisteredTexture(int32_t key, int32_t* pitch) override {
        // Only texture 0 can be locked; any other key gets nullptr.
        if (key != 0) return nullptr;
        *pitch = kSide;
        return texels.data();
    }

    static constexpr int kSide = 64;
    // Texels start at 0. The animation's frames write their colour here, and Shown reads texel 0.
    std::vector<uint8_t> texels = std::vector<uint8_t>(kSide * kSide, 0);
    std::vector<std::string> log;
    int32_t filterStatus = 0;
    bool texturesGone = false;
};

// Ids: 0 the box room's walls, 1 a static cube, 2 a moving cube of nine keys, 3 one of five.
constexpr int kStatic = 1;
constexpr int kNineKeys = 2;
constexpr int kFiveKeys = 3;
constexpr int kIdCount = 4;
// The animation has four frames and moves one frame per kPeriod passed to StepAnimTextures. Frame
// f leaves colour 10 + f - 1 in texel 0.
constexpr int kFrames = 4;
constexpr int kPeriod = 100;

// Key i falls at 0.1 × (i + 1) s, and every key stands at (0, 0, 2), so a moving cube sits two
// units along z whatever its key. Nine keys end at 0.9 s and five at 0.5 s.
std::vector<KitPathKey> Keys(int count) {
    std::vector<KitPathKey> keys;
    for (int i = 0; i < count; ++i)
        keys.push_back(KitPathKey{0.1f * static_cast<float>(i + 1), {0, 0, 2}, {0, 1, 0}, 0});
    return keys;
}

// The order of the adds fixes the ids: after the walls' id 0, the static cube gets 1 and the
// moving cubes get 2 and 3.
testkit::WorldFiles FixtureRoom() {
    testkit::WorldFiles room = testkit::MakeBoxRoom();
    testkit::XyzFile& xyz = *room.xyz;
    testkit::AddCubeObject(xyz, {0, 0, 3}, 0.5f);
    testkit::AddMovingCube(xyz, {0, 0, 0}, 0.5f, Keys(9));
    testkit::AddMovingCube(xyz, {0, 0, 0}, 0.5f, Keys(5));
    // Zone 0 holds the static cube, zone 1 the five-key cube; the walls are always visible.
    testkit::GzaFile gza;
    // idBits equals the world's id count, so each zone set covers every id.
    gza.idBits = kIdCount;
    gza.boxes.resize(2);
    gza.zoneSets.resize(2);
    testkit::SetIdBit(gza.zoneSets[0], kStatic);
    testkit::SetIdBit(gza.zoneSets[1], kFiveKeys);
    testkit::SetIdBit(gza.always, 0);
    room.gza = gza;
    enginetest::AnimateFirstImage(room, kPeriod);
    // The second sound source follows the five-key cube, and the first stands at a fixed place.
    room.snd = testkit::TwoSoundSources(kFiveKeys);
    room.cls = testkit::TwoGroupCollision();
    return room;
}

class WorldViewForwardersTest : public testing::Test {
protected:
    WorldViewForwardersTest() {
        gGameState.ResetGame();
        gGameState.SetWord(kRoomOffset, 5);
        // Script objects: 0 the static cube, 1 and 2 the moving cubes, 3 absent, 4 an id the
        // world does not have.
        const uint8_t objects[] = {1, 0, 2, 0, 3, 0, 0xFE, 0xFF, 99, 0, 0xFF, 0xFF};
        // Entries are two-byte little-endian world ids, so script objects 0 to 2 map to ids 1 to
        // 3; the table ends with 0xFF 0xFF.
        EXPECT_GT(vm_.LoadObjectTable(objects, sizeof objects), 0);
        // Script groups 0, 1 and 2 name collision groups 0, 1 and 7, and 255 ends the table.
        const uint8_t groups[] = {0, 1, 7, 255};
        EXPECT_GT(vm_.LoadCollisionGroupTable(groups, sizeof groups), 0);
        // Animations: 0 the world's, 1 one it does not have.
        const uint8_t anims[] = {0, 9, 255};
        EXPECT_GT(vm_.LoadAnimTextureTable(anims, sizeof anims), 0);
        enginetest::PutWorld(drive_, FixtureRoom(), "", "ROOM");
        view_.AttachRasterizer(&raster_, 3);
        // LoadWorld answers 0 when the room loads, after the rasterizer has been attached.
        EXPECT_EQ(view_.LoadWorld("ROOM", 3, 6), 0);
        world_ = view_.GetWorld();
    }
    // The world is unloaded while the view and the backend it may use still exist.
    ~WorldViewForwardersTest() override { (void)view_.UnloadWorld(); }

    // Runs one entry of a program; true when it reached the "yes" branch (byte variable 60).
    bool Runs(const std::string& code) {
        // Code that falls through sets byte 60 to 0, and a jump to the "yes" label sets it to 1.
        const std::string text = "entry 0\n" + code + "\nSETB 60 0\nSTOP\nyes: SETB 60 1\nSTOP\n";
        const ScriptAssembly a = AssembleScript(text);
        EXPECT_TRUE(a.ok) << a.error;
        EXPECT_EQ(vm_.LoadProgramBytes(a.program.data(), a.program.size()), 1);
        // Presetting 7 lets the next check spot a run that stopped before either STOP.
        gGameState.SetByteVar(60, 7);
        EXPECT_EQ(vm_.GotoEntry(0, 1), 1);
        vm_.Run();
        EXPECT_NE(gGameState.GetByteVar(60), 7) << code << ": the run did not reach its end";
        return gGameState.GetByteVar(60) == 1;
    }
    std::vector<uint32_t> HiddenWords() { return world_->HiddenIds().Words(); }
    // The colour the animation's frames left in the texture.
    int Shown() const { return raster_.texels[0]; }
    int Flags() const { return world_->GetAnimTexture(0)->PlayFlags(); }

    // Before the backend, whose initialiser sets it.
    plat::VirtualClock* clock_ = nullptr;
    // The virtual clock starts at 100000 ms, and tests advance it through clock_. Members are
    // destroyed in reverse order, so the view goes before this backend.
    std::unique_ptr<plat::ScopedBackend> backend_ = [this] {
        auto headless = std::make_unique<plat::HeadlessBackend>(
            plat::HeadlessBackend::Options{.startMs = 100000});
        clock_ = &headless->Time();
        return std::make_unique<plat::ScopedBackend>(std::move(headless));
    }();
    testkit::TempDrive drive_;
    ScopedGameServices services_;
    SwitchRasterizer raster_;
    WorldView view_;
    // Installs view_ as pgWorldView for the fixture's lifetime, and installVm_ does the same for
    // vm_.
    testkit::ScopedInstall<WorldView> installView_{pgWorldView, &view_};
    ScriptVM vm_;
    testkit::ScopedInstall<ScriptVM> installVm_{pgScriptVM, &vm_};
    World* world_ = nullptr;
};

TEST_F(WorldViewForwardersTest, TheFixtureRoomHasItsParts) {
    ASSERT_NE(world_, nullptr);
    EXPECT_EQ(world_->IdCount(), kIdCount);
    // The walls take only id 0, so objects start at id 1.
    EXPECT_EQ(world_->FirstObjectId(), kStatic);
    EXPECT_EQ(view_.GetZoneCount(), 2);
    EXPECT_EQ(view_.GetObjectKeyCount(kNineKeys), 9);
    EXPECT_EQ(view_.GetObjectKeyCount(kFiveKeys), 5);
}

TEST_F(WorldViewForwardersTest, ScriptsHideAndShowObjects) {
    ASSERT_NE(world_, nullptr);
    // Script objects 0 and 2 are world ids 1 and 3. RENDER is what brings the visible set into
    // line with the hidden set.
    Runs("OBJ_HIDE 0\nOBJ_HIDE 2\nRENDER");
    EXPECT_TRUE(world_->HiddenIds().Test(kStatic));
    EXPECT_TRUE(world_->HiddenIds().Test(kFiveKeys));
    EXPECT_FALSE(world_->VisibleIds().Test(kStatic));
    EXPECT_FALSE(world_->VisibleIds().Test(kFiveKeys));
    EXPECT_TRUE(world_->VisibleIds().Test(kNineKeys));
    // Showing one object leaves the other one hidden.
    Runs("OBJ_SHOW 0\nRENDER");
    EXPECT_FALSE(world_->HiddenIds().Test(kStatic));
    EXPECT_TRUE(world_->VisibleIds().Test(kStatic));
    EXPECT_FALSE(world_->VisibleIds().Test(kFiveKeys));
    // ResetWorldState clears every hidden bit.
    view_.ResetWorldState();
    EXPECT_EQ(HiddenWords(), std::vector<uint32_t>{0u});
}

// The interpreter passes -1 for an object the world does not have; ids past the id count come
// from tables that name more than the world holds. Neither touches the set.
TEST_F(WorldViewForwardersTest, IdsOutsideTheWorldNeitherHideNorShow) {
    ASSERT_NE(world_, nullptr);
    // Script object 3 maps to 0xFFFE and object 4 to 99, and neither is a world id.
    Runs("OBJ_HIDE 3\nOBJ_HIDE 4\nOBJ_SHOW 4");
    EXPECT_EQ(HiddenWords(), std::vector<uint32_t>{0u});
    // With four ids only one word exists. Bit 31 is inside that word but past the id count, and 32
    // is past the word.
    for (const int id : {-1, -33, kIdCount, 31, 32, 1000}) {
        view_.HideObject(id);
        EXPECT_EQ(HiddenWords(), std::vector<uint32_t>{0u}) << id;
    }
    // SetAll fills all 32 bits of the word, not just the four ids, and the out-of-range shows
    // below clear none of them.
    world_->HiddenIds().SetAll();
    for (const int id : {-1, kIdCount, 32})
        view_.ShowObject(id);
    EXPECT_EQ(HiddenWords(), std::vector<uint32_t>{~0u});
}

TEST_F(WorldViewForwardersTest, TheMiddleKeyOfNineIsFourAndThePathStopsThere) {
    ASSERT_NE(world_, nullptr);
    // Script object 1 is the nine-key cube. Mode 1 sets the stop key to the middle key, (9 - 1) /
    // 2 = 4.
    Runs("OBJ_PATH 1 1");
    EXPECT_EQ(world_->Player(0).StopKey(), 4);
    EXPECT_EQ(view_.IsObjectPathRunning(kNineKeys), 1);
    // While the path runs, JOBJDONE does not jump.
    EXPECT_FALSE(Runs("JOBJDONE 1 yes"));
    // 1000 ms covers the whole 0.9 s path, and the RENDER that follows brings the object to its
    // stop key.
    clock_->Advance(1000);
    Runs("RENDER");
    EXPECT_EQ(view_.GetObjectKey(kNineKeys), 4);
    EXPECT_EQ(view_.IsObjectPathRunning(kNineKeys), 0);
    EXPECT_TRUE(Runs("JOBJDONE 1 yes"));
    EXPECT_TRUE(Runs("JOBJKEY 1 4 yes"));
    EXPECT_FALSE(Runs("JOBJKEY 1 3 yes"));
}

TEST_F(WorldViewForwardersTest, ScriptsSetKeysDurationsAndStopPaths) {
    ASSERT_NE(world_, nullptr);
    // Key 99 on the five-key cube clamps to 4, and OBJ_MIDKEY puts the nine-key cube on its middle
    // key, 4.
    Runs("OBJ_SETKEY 2 99\nOBJ_MIDKEY 1");
    EXPECT_EQ(view_.GetObjectKey(kFiveKeys), 4);  // clamped to the last key
    EXPECT_EQ(view_.GetObjectKey(kNineKeys), 4);
    Runs("OBJ_DURATION 2 20");  // 2000 ms over five keys
    const float expected[5] = {0.4f, 0.8f, 1.2f, 1.6f, 2.0f};
    // Key times step evenly by 2000 / 5 = 400 ms.
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(world_->Moving(1).keys[i].time, expected[i]) << i;
    Runs("OBJ_PATH 2 -1");
    EXPECT_EQ(view_.IsObjectPathRunning(kFiveKeys), 1);
    // Stopping leaves the object at key 4.
    Runs("OBJ_STOP 2");
    EXPECT_EQ(view_.IsObjectPathRunning(kFiveKeys), 0);
    EXPECT_EQ(view_.GetObjectKey(kFiveKeys), 4);
}

TEST_F(WorldViewForwardersTest, IdsThatAreNotMovingObjectsAreAnsweredAsSuch) {
    ASSERT_NE(world_, nullptr);
    // -1, the walls, the static cube, the id count and 99 are not moving objects. Each must come
    // back as -1 keys, done and not running.
    for (const int id : {-1, 0, kStatic, kIdCount, 99}) {
        view_.StartObjectPath(id, 2);
        view_.SetObjectKey(id, 2);
        view_.StopObjectPath(id);
        view_.SetObjectPathDuration(id, 500);
        EXPECT_EQ(view_.GetObjectKey(id), -1) << id;
        EXPECT_EQ(view_.GetObjectKeyCount(id), -1) << id;
        EXPECT_EQ(view_.IsObjectPathDone(id), 1) << id;
        EXPECT_EQ(view_.IsObjectPathRunning(id), 0) << id;
    }
    // The loop left the nine-key cube untouched.
    EXPECT_EQ(view_.GetObjectKey(kNineKeys), 0);
    EXPECT_EQ(view_.IsObjectPathRunning(kNineKeys), 0);
    // A negative duration is refused rather than turned into weeks.
    view_.SetObjectPathDuration(kFiveKeys, -1000);
    // The last of five keys keeps its 0.5 s time from Keys.
    EXPECT_FLOAT_EQ(world_->Moving(1).keys[4].time, 0.5f);
}

TEST_F(WorldViewForwardersTest, AMovingObjectsPlaceFillsOnlyThePlaceOfTheRecord) {
    ASSERT_NE(world_, nullptr);
    view_.SetObjectKey(kNineKeys, 3);
    float x = 0, y = 0, z = 0;
    world_->GetObjectPosition(kNineKeys, &x, &y, &z);
    ASSERT_NE(z, 0.0f);  // the keys stand two units along z
    CameraState record;
    record.x = record.z = record.height = 7;
    record.yaw = 77;
    record.stair = 5;
    // Position is written as int16 in sixteenths, so z = ±2 gives ±32. Yaw and stair are left as
    // they were.
    EXPECT_EQ(view_.GetObjectPosition(kNineKeys, &record), 0);
    EXPECT_EQ(record.x, static_cast<int16_t>(x * 16));
    EXPECT_EQ(record.z, static_cast<int16_t>(z * 16));
    EXPECT_EQ(std::abs(record.z), 32);
    EXPECT_EQ(record.height, static_cast<int16_t>(y * 16));
    EXPECT_EQ(record.yaw, 77);
    EXPECT_EQ(record.stair, 5);
    // Ids outside the world answer 0 and leave the record as it was.
    for (const int id : {-1, 0, kStatic, kIdCount, kIdCount + 1, 0x7FFF, 0x10000}) {
        CameraState untouched;
        untouched.x = untouched.z = untouched.height = 9;
        EXPECT_EQ(view_.GetObjectPosition(id, &untouched), 0) << id;
        EXPECT_EQ(untouched.x, 9) << id;
        EXPECT_EQ(untouched.z, 9) << id;
        EXPECT_EQ(untouched.height, 9) << id;
    }
    // A null record is refused whatever the id, even one outside the world.
    EXPECT_EQ(view_.GetObjectPosition(kNineKeys, nullptr), plat::E_INVALIDARG);
    EXPECT_EQ(view_.GetObjectPosition(-1, nullptr), plat::E_INVALIDARG);
}

TEST_F(WorldViewForwardersTest, WithoutAWorldNothingMovesAndEveryPathIsDone) {
    // A view without a loaded world answers every query as empty and ignores every command.
    WorldView idle;
    for (const int id : {-1, 0, kNineKeys}) {
        idle.StartObjectPath(id, 1);
        idle.SetObjectKey(id, 1);
        idle.StopObjectPath(id);
        idle.SetObjectPathDuration(id, 100);
        idle.ShowObject(id);
        idle.HideObject(id);
        EXPECT_EQ(idle.GetObjectKey(id), -1);
        EXPECT_EQ(idle.GetObjectKeyCount(id), -1);
        EXPECT_EQ(idle.IsObjectPathDone(id), 1);
        EXPECT_EQ(idle.IsObjectPathRunning(id), 0);
        CameraState record;
        record.x = 3;
        EXPECT_EQ(idle.GetObjectPosition(id, &record), 0);
        EXPECT_EQ(record.x, 3);
    }
    EXPECT_EQ(idle.GetSoundSource(0), nullptr);
    idle.SetCollisionGroup(0, 0);
    EXPECT_EQ(idle.GetCollisionGroup(0), kGroupOff);
    idle.SetZoneFlag(0, 0);
    idle.SetZoneUnionMode();
    idle.SetZoneMaskMode();
    EXPECT_EQ(idle.GetZoneCount(), 0);
}

TEST_F(WorldViewForwardersTest, SoundSourcesByNumber) {
    ASSERT_NE(world_, nullptr);
    // Record 0 stands at z = 3, and record 1 follows the five-key cube. -1 and 2 fall outside the
    // two records.
    const SoundSource3D* placed = view_.GetSoundSource(0);
    ASSERT_NE(placed, nullptr);
    EXPECT_FLOAT_EQ(placed->position.z, 3);
    const SoundSource3D* following = view_.GetSoundSource(1);
    ASSERT_NE(following, nullptr);
    EXPECT_EQ(following->object, kFiveKeys);
    EXPECT_EQ(view_.GetSoundSource(-1), nullptr);
    EXPECT_EQ(view_.GetSoundSource(2), nullptr);
}

TEST_F(WorldViewForwardersTest, CollisionGroupsOffThenPendingThenOn) {
    ASSERT_NE(world_, nullptr);
    // A group starts on. COLL_OFF turns it off, the first COLL_ON makes it pending, and a second
    // COLL_ON sets it to 1.
    EXPECT_EQ(view_.GetCollisionGroup(1), kGroupOn);
    Runs("COLL_OFF 1");
    EXPECT_EQ(view_.GetCollisionGroup(1), kGroupOff);
    EXPECT_EQ(view_.GetCollisionGroup(0), kGroupOn);
    Runs("COLL_ON 1");
    EXPECT_EQ(view_.GetCollisionGroup(1), kGroupPending);
    Runs("COLL_ON 1");
    EXPECT_EQ(view_.GetCollisionGroup(1), 1);
    Runs("COLL_OFF 2\nCOLL_ON 2");  // group 7: the file has two
    // Script group 2 names group 7, which the two-group file does not have, so it stays off; -1 is
    // also off.
    EXPECT_EQ(view_.GetCollisionGroup(7), kGroupOff);
    EXPECT_EQ(view_.GetCollisionGroup(-1), kGroupOff);
    EXPECT_EQ(view_.GetCollisionGroup(0), kGroupOn);
}

TEST_F(WorldViewForwardersTest, ScriptsSwitchZonesAndTheModesCombineThem) {
    ASSERT_NE(world_, nullptr);
    // ZONE 0 0 clears zone 0's flag, so the static cube drops out. The five-key cube in zone 1
    // stays, and the walls are always visible.
    Runs("ZONE 0 0\nRENDER");
    EXPECT_FALSE(world_->VisibleIds().Test(kStatic));
    EXPECT_TRUE(world_->VisibleIds().Test(kFiveKeys));
    EXPECT_TRUE(world_->VisibleIds().Test(0));
    Runs("ZONE 9 0\nZONE 255 0\nRENDER");  // no such zones
    EXPECT_TRUE(world_->VisibleIds().Test(kFiveKeys));
    // In union mode only the always-visible ids and the flagged zones' ids are shown, so the
    // nine-key cube, in no zone, drops out.
    view_.SetZoneUnionMode();
    Runs("RENDER");
    // Union: the walls and the flagged zone 1 only.
    EXPECT_TRUE(world_->VisibleIds().Test(0));
    EXPECT_TRUE(world_->VisibleIds().Test(kFiveKeys));
    EXPECT_FALSE(world_->VisibleIds().Test(kNineKeys));
    // Mask mode with zone 0 flagged again shows the static cube, and also the nine-key cube that
    // no zone holds.
    view_.SetZoneMaskMode();
    Runs("ZONE 0 1\nRENDER");
    EXPECT_TRUE(world_->VisibleIds().Test(kStatic));
    EXPECT_TRUE(world_->VisibleIds().Test(kNineKeys));
}

TEST_F(WorldViewForwardersTest, RasterizerSwitchesForwardAndReportTheStatus) {
    // The log reads "z on 0" then "z on 1", so the z-buffer starts on and each toggle flips it.
    EXPECT_EQ(view_.ToggleZBuffer(), 0);
    EXPECT_EQ(view_.ToggleZBuffer(), 0);
    // From 4 on: 5 .. 8, then 1, 2; refused functions still count.
    std::vector<int> results;
    for (int i = 0; i < 6; ++i)
        results.push_back(view_.NextZFunction());
    // Functions 5 to 8 are refused and 1 and 2 accepted, so 1 and 2 are kZNever and kZLess. The
    // state block ends at kZLess, the last accepted function.
    const std::vector<int> statuses = {
        kRasterBadZCompare, kRasterBadZCompare, kRasterBadZCompare, kRasterBadZCompare, 0, 0};
    EXPECT_EQ(results, statuses);
    raster_.filterStatus = 0x1234;
    EXPECT_EQ(view_.SetFilterSettings(1, 0, 1), 0x1234);
    EXPECT_EQ(view_.ResetRenderTarget(), 7);
    const std::vector<std::string> expected = {
        "z on 0",       "z on 1",       "z function 5", "z function 6",  "z function 7",
        "z function 8", "z function 1", "z function 2", "filters 1 0 1", "reset target"};
    EXPECT_EQ(raster_.log, expected);
    EXPECT_EQ(raster_.StateBlock().values[RenderStateBlock::kZFunction], kZLess);

    // A view with no rasterizer refuses the switches that need one, and answers 0 for the reset
    // and the reserved operations.
    WorldView bare;
    EXPECT_EQ(bare.ToggleZBuffer(), plat::E_INVALIDARG);
    EXPECT_EQ(bare.NextZFunction(), plat::E_INVALIDARG);
    EXPECT_EQ(bare.SetFilterSettings(0, 0, 0), plat::E_INVALIDARG);
    EXPECT_EQ(bare.ResetRenderTarget(), 0);
    EXPECT_EQ(bare.QueryObject(5), 0);
    EXPECT_EQ(bare.ReservedOperation(1, 2), 0);
    EXPECT_EQ(bare.ReservedOperationA(), 0);
    EXPECT_EQ(bare.ReservedOperationB(), 0);
}

TEST_F(WorldViewForwardersTest, ObjectPaletteGoesToTheTextureOfItsFirstPolygon) {
    ASSERT_NE(world_, nullptr);
    const std::vector<uint8_t> entries(16 * 4, 9);
    // Both objects' first polygons use texture 0, so the key logged is 0. The byte count is count
    // × 4: 16 gives 64 and 3 gives 12.
    EXPECT_EQ(view_.SetObjectPalette(kStatic, entries, 16), 0);
    EXPECT_EQ(view_.SetObjectPalette(kFiveKeys, entries, 3), 0);
    const std::vector<std::string> expected = {"palette 0 64", "palette 0 12"};
    EXPECT_EQ(raster_.log, expected);

    const struct {
        int id;
        size_t entryBytes;
        int count;
        int result;
    } cases[] = {
        {kStatic, 0, 4, plat::E_INVALIDARG},    // no entries
        {kStatic, 64, 0, plat::E_INVALIDARG},   // no count
        {kStatic, 64, 17, plat::E_INVALIDARG},  // more than given
        {0, 64, 4, plat::E_INVALIDARG},         // a wall, not an object
        {-1, 64, 4, plat::E_INVALIDARG},       {kIdCount, 64, 4, plat::E_INVALIDARG},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes(c.entryBytes, 1);
        EXPECT_EQ(view_.SetObjectPalette(c.id, bytes, c.count), c.result) << c.id << " " << c.count;
    }
    // Once FindTexture fails, the call stops before ChangeTexturePalette, so the log keeps its two
    // entries.
    raster_.texturesGone = true;
    EXPECT_EQ(view_.SetObjectPalette(kStatic, entries, 4), kPaletteTextureNotFound);
    EXPECT_EQ(kPaletteTextureNotFound, plat::DDERR_NOTFOUND);
    EXPECT_EQ(raster_.log.size(), 2u);
    WorldView bare;
    EXPECT_EQ(bare.SetObjectPalette(kStatic, entries, 4), plat::E_INVALIDARG);
}

TEST_F(WorldViewForwardersTest, TheLoadDrawsTheFirstFrame) {
    ASSERT_NE(world_, nullptr);
    // Loading shows frame 1, which leaves colour 10.
    EXPECT_EQ(view_.GetAnimTextureCount(), 1);
    EXPECT_EQ(view_.GetAnimTextureFrame(0), 1);
    EXPECT_EQ(Shown(), 10);
    EXPECT_EQ(view_.IsAnimTextureDone(0), 0);
}

// Mode 2 on a paused animation keeps it paused; the replay that follows in opcode 152 unpauses
// it and plays it from the first frame to its last, where it stops.
TEST_F(WorldViewForwardersTest, PlayOnceAfterAPauseRunsToTheLastFrameAndStops) {
    ASSERT_NE(world_, nullptr);
    Runs("ATEX_PAUSE 0");
    // Pausing adds the paused flag to the looping one.
    EXPECT_EQ(Flags(), kAnimLoop | kAnimPaused);
    // Mode 2 swaps loop for play-once and keeps the pause.
    view_.SetAnimTextureMode(0, 2);
    EXPECT_EQ(Flags(), kAnimPlayOnce | kAnimPaused);
    view_.StepAnimTextures(kPeriod * 3);
    EXPECT_EQ(view_.GetAnimTextureFrame(0), 1) << "still paused";
    // After this run only play-once is left and the frame is back at 1.
    Runs("ATEX_PAUSE 0\nATEX_MODE 0 2");
    EXPECT_EQ(Flags(), kAnimPlayOnce);
    EXPECT_EQ(view_.GetAnimTextureFrame(0), 1);
    EXPECT_EQ(Shown(), 10);
    EXPECT_FALSE(Runs("JATEX_DONE 0 yes"));
    // Each period moves one frame, leaving colours 11, 12 and 13.
    for (int f = 2; f <= kFrames; ++f) {
        view_.StepAnimTextures(kPeriod);
        EXPECT_EQ(view_.GetAnimTextureFrame(0), f);
        EXPECT_EQ(Shown(), 10 + f - 1);
    }
    EXPECT_TRUE(Runs("JATEX_DONE 0 yes"));
    EXPECT_TRUE(Runs("JATEX_FRAME 0 4 yes"));
    // On reaching the last frame, play-once turns into a plain pause, so further steps keep frame
    // 4.
    EXPECT_EQ(Flags(), kAnimPaused);
    view_.StepAnimTextures(kPeriod * 5);
    EXPECT_EQ(view_.GetAnimTextureFrame(0), kFrames);
    EXPECT_EQ(Shown(), 13);
}

TEST_F(WorldViewForwardersTest, ScriptsRestartPauseAndResumeAnimations) {
    ASSERT_NE(world_, nullptr);
    // Two periods take frame 1 to frame 3.
    view_.StepAnimTextures(kPeriod);
    view_.StepAnimTextures(kPeriod);
    EXPECT_EQ(view_.GetAnimTextureFrame(0), 3);
    EXPECT_EQ(Shown(), 12);
    // Restarting returns to frame 1 and refills the countdown to a full period.
    Runs("ATEX_RESTART 0");
    EXPECT_EQ(view_.GetAnimTextureFrame(0), 1);
    EXPECT_EQ(Shown(), 10);
    EXPECT_EQ(world_->GetAnimTexture(0)->Countdown(), kPeriod);
    Runs("ATEX_PAUSE 0");
    view_.StepAnimTextures(kPeriod * 4);
    EXPECT_EQ(view_.GetAnimTextureFrame(0), 1);
    // Resuming restores looping with a full countdown, so 99 units stay on frame 1 and one more
    // reaches frame 2.
    Runs("ATEX_RESUME 0");
    EXPECT_EQ(Flags(), kAnimLoop);
    EXPECT_EQ(world_->GetAnimTexture(0)->Countdown(), kPeriod);
    view_.StepAnimTextures(kPeriod - 1);
    EXPECT_EQ(view_.GetAnimTextureFrame(0), 1);
    view_.StepAnimTextures(1);
    EXPECT_EQ(view_.GetAnimTextureFrame(0), 2);
    // Looping: after the last frame the first comes again.
    for (int i = 0; i < 3; ++i)
        view_.StepAnimTextures(kPeriod);
    EXPECT_EQ(view_.GetAnimTextureFrame(0), 1);
    EXPECT_EQ(Shown(), 10);
    // Position 1 names an animation the world does not have: nothing changes.
    Runs("ATEX_PAUSE 1\nATEX_RESTART 1\nATEX_MODE 1 2");
    EXPECT_EQ(Flags(), kAnimLoop);
    EXPECT_TRUE(Runs("JATEX_DONE 1 yes"));
    EXPECT_TRUE(Runs("JATEX_FRAME 1 0 yes"));
}

TEST_F(WorldViewForwardersTest, SeekingPausesAtTheFrame) {
    ASSERT_NE(world_, nullptr);
    // Seeking pauses on the frame it reaches.
    view_.SeekAnimTexture(0, 3);
    EXPECT_EQ(view_.GetAnimTextureFrame(0), 3);
    EXPECT_EQ(Shown(), 12);
    EXPECT_EQ(Flags(), kAnimLoop | kAnimPaused);
    view_.SeekAnimTexture(0, 2);  // behind: from the first frame
    EXPECT_EQ(view_.GetAnimTextureFrame(0), 2);
    EXPECT_EQ(Shown(), 11);
    // Seeking the current frame leaves it there.
    view_.SeekAnimTexture(0, 2);
    EXPECT_EQ(view_.GetAnimTextureFrame(0), 2);
    // The pause set by the seek keeps steps from moving the frame.
    view_.StepAnimTextures(kPeriod * 3);
    EXPECT_EQ(view_.GetAnimTextureFrame(0), 2);
}

TEST_F(WorldViewForwardersTest, AnimationsOutOfRangeAreDoneAtFrameZero) {
    ASSERT_NE(world_, nullptr);
    // The world has one animation, so -1, 1 and 9 are outside it. Each answers done at frame 0,
    // and each command leaves animation 0 untouched.
    for (const int n : {-1, 1, 9}) {
        EXPECT_EQ(view_.IsAnimTextureDone(n), 1) << n;
        EXPECT_EQ(view_.GetAnimTextureFrame(n), 0) << n;
        view_.RestartAnimTexture(n);
        view_.PauseAnimTexture(n);
        view_.ResumeAnimTexture(n);
        view_.ReplayAnimTexture(n);
        view_.SetAnimTextureMode(n, 2);
        view_.SeekAnimTexture(n, 2);
    }
    EXPECT_EQ(Flags(), kAnimLoop);
    EXPECT_EQ(view_.GetAnimTextureFrame(0), 1);
    WorldView idle;
    EXPECT_EQ(idle.IsAnimTextureDone(0), 1);
    EXPECT_EQ(idle.GetAnimTextureFrame(0), 0);
    EXPECT_EQ(idle.GetAnimTextureCount(), 0);
    idle.ReplayAnimTexture(0);
    idle.SeekAnimTexture(0, 1);
}

// Opcode 23 finds its sound through the world view: the room's record n, nothing past them.
TEST_F(WorldViewForwardersTest, ScriptSoundEffectsPlayTheWorldsSoundSources) {
    ASSERT_NE(world_, nullptr);
    Sound3D::Options manual;
    // Without the refill thread, nothing runs outside the test's own calls.
    manual.startRefillThread = false;
    Sound3D sound{3, manual};
    testkit::ScopedInstall<Sound3D> installSound{pgSound3D, &sound};
    ResetScriptMediaState();
    // Script sounds 0, 1 and 2 name world records 1, 0 and 2. SFX 0 takes channel 0 with record 1
    // and SFX 1 takes channel 1 with record 0. SFX 2 names a record past the two, so channel 2
    // stays free.
    vm_.soundTable[0] = 1;
    vm_.soundTable[1] = 0;
    vm_.soundTable[2] = 2;
    vm_.soundCount = 3;
    Runs("SFX 0\nSFX 2\nSFX 1");
    EXPECT_EQ(ScriptSoundOnChannel(0), 1);
    EXPECT_EQ(ScriptSoundOnChannel(1), 0);
    EXPECT_EQ(ScriptSoundOnChannel(2), kScriptChannelFree);
    // Channels are freed and the script media state is reset before the local Sound3D goes away.
    sound.FreeAll();
    ResetScriptMediaState();
}

}  // namespace
