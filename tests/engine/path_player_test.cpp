// Path players on a virtual clock.
#include "engine/path_player.h"

#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/headless_backend.h"

namespace {

class PathPlayerTest : public ::testing::Test {
protected:
    PathPlayerTest() {
        auto headless = std::make_unique<plat::HeadlessBackend>(
            plat::HeadlessBackend::Options{.startMs = 100000});
        clock_ = &headless->Time();
        backend_ = std::make_unique<plat::ScopedBackend>(std::move(headless));
        object_.keys.resize(5);
        for (int i = 0; i < 5; ++i)
            object_.keys[i].position = {float(i), 0, 0};
        player_ = PathPlayer(&object_);
        player_.SetDuration(2000);
    }

    // Moves the clock and advances the player; the key the object shows.
    int32_t After(uint32_t ms) {
        clock_->Advance(ms);
        player_.Advance();
        return object_.currentKey;
    }

    std::unique_ptr<plat::ScopedBackend> backend_;
    plat::VirtualClock* clock_ = nullptr;
    MovingObject object_;
    PathPlayer player_;
};

TEST_F(PathPlayerTest, SetDurationSpreadsTheKeys) {
    const float expected[5] = {0.4f, 0.8f, 1.2f, 1.6f, 2.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(object_.keys[i].time, expected[i]);
    player_.SetDuration(0);
    EXPECT_FLOAT_EQ(object_.keys[4].time, 2.0f);
}

TEST_F(PathPlayerTest, PlaysToTheLastKeyThenShowsKeyZero) {
    player_.Start(4);
    EXPECT_TRUE(player_.IsRunning());
    EXPECT_EQ(After(600), 2);  // path time 1.0 s
    EXPECT_TRUE(player_.IsRunning());
    EXPECT_EQ(After(600), 0);  // path time 1.6 s: key 4 reached, the last one
    EXPECT_FALSE(player_.IsRunning());
}

TEST_F(PathPlayerTest, StopsAtAnInnerTarget) {
    player_.Start(2);
    EXPECT_EQ(After(300), 1);
    EXPECT_EQ(After(500), 2);
    EXPECT_FALSE(player_.IsRunning());
    EXPECT_EQ(player_.GetKey(), 2);
}

TEST_F(PathPlayerTest, TargetBehindWrapsThroughTheEnd) {
    player_.SetKey(2);
    EXPECT_EQ(object_.currentKey, 2);
    player_.Start(1);
    EXPECT_EQ(player_.StopKey(), 4);
    EXPECT_EQ(After(100), 3);  // path time 1.3 s
    EXPECT_EQ(After(300), 0);  // 1.6 s: the last key reached, restarted from key 0 towards 1
    EXPECT_TRUE(player_.IsRunning());
    EXPECT_EQ(player_.StopKey(), 1);
    EXPECT_EQ(After(100), 1);  // 0.5 s
    EXPECT_FALSE(player_.IsRunning());
}

TEST_F(PathPlayerTest, LoopStartsAgainAfterTheLastKey) {
    player_.Start(-1);
    EXPECT_EQ(After(1000), 3);  // path time 1.4 s
    EXPECT_EQ(After(700), 0);   // 2.1 s: past the end, time taken modulo 2000 ms
    EXPECT_TRUE(player_.IsRunning());
    EXPECT_EQ(After(700), 1);  // 0.8 s
    EXPECT_TRUE(player_.IsRunning());
}

TEST_F(PathPlayerTest, StartTowardsTheShownKeyStops) {
    player_.SetKey(2);
    player_.Start(2);
    EXPECT_FALSE(player_.IsRunning());
    EXPECT_EQ(After(1000), 2);
}

TEST_F(PathPlayerTest, SetKeyClampsAndIgnoresNegativeKeys) {
    player_.SetKey(99);
    EXPECT_EQ(player_.GetKey(), 4);
    EXPECT_EQ(object_.currentKey, 4);
    player_.SetKey(-3);
    EXPECT_EQ(player_.GetKey(), 4);
    player_.Start(-5);
    EXPECT_FALSE(player_.IsRunning());
}

TEST_F(PathPlayerTest, LoopWithZeroDurationDoesNotDivideByZero) {
    for (PathKey& k : object_.keys)
        k.time = 0;
    player_ = PathPlayer(&object_);
    EXPECT_EQ(player_.Duration(), 0);
    player_.Start(-1);
    After(10);
    After(10);
    EXPECT_TRUE(player_.IsRunning());
    EXPECT_EQ(object_.currentKey, 0);
}

TEST_F(PathPlayerTest, FirstKeyAtTimeZeroShowsTheNextKeyNotPassed) {
    const float times[5] = {0, 1, 2, 3, 4};
    for (int i = 0; i < 5; ++i)
        object_.keys[i].time = times[i];
    player_ = PathPlayer(&object_);
    player_.Start(4);
    EXPECT_EQ(After(1500), 2);
    EXPECT_EQ(After(1000), 3);
    EXPECT_EQ(After(2000), 0);
    EXPECT_FALSE(player_.IsRunning());
}

// Times no world file gives (it reads them as 0 to 2,000,000 s) still start at a defined time.
TEST_F(PathPlayerTest, KeyTimeBeforeThePathStartsAtTimeZero) {
    object_.keys[0].time = -0.5f;
    player_.Start(4);
    EXPECT_EQ(After(0), 1);  // the first key not yet passed
    EXPECT_EQ(After(1300), 3);
    EXPECT_EQ(After(800), 0);  // past the last key: the path ended
    EXPECT_FALSE(player_.IsRunning());
}

TEST(PathPlayerInertTest, ObjectWithoutKeysIsInert) {
    plat::ScopedBackend backend(std::make_unique<plat::HeadlessBackend>());
    MovingObject object;
    object.base.Translate(1, 2, 3);
    PathPlayer player(&object);
    player.Start(2);
    player.Start(-1);
    player.SetKey(1);
    player.SetDuration(100);
    player.Advance();
    EXPECT_FALSE(player.IsRunning());
    EXPECT_EQ(player.GetKeyCount(), 0);
    EXPECT_EQ(object.currentKey, 0);
    Vector3 p;
    player.GetPosition(&p);
    EXPECT_EQ(p, Vector3(1, 2, 3));
}

TEST(MovingObjectTest, MatrixOfAKnownKey) {
    MovingObject object;
    object.keys.resize(1);
    object.keys[0].position = {1, 2, 3};
    object.keys[0].axis = {0, 0, 1};
    object.keys[0].angle = 3.14159265f / 2;
    object.base.Translate(10, 0, 0);
    const Matrix4& m = object.ComputeMatrix();
    // (0,1,0): base -> (10,1,0); R about z by 90 degrees (rows as in the key formula):
    // row 1 = (-s, c, 0) -> (10 * c - 1 * s, ...) = (-1, 10, 0); translate -> (0, 12, 3);
    // turn by pi about y -> (0, 12, -3); mirror x -> (0, 12, -3).
    Vector3 p;
    TransformPoint(p, {0, 1, 0}, m);
    EXPECT_NEAR(p.x, 0, 1e-4);
    EXPECT_NEAR(p.y, 12, 1e-4);
    EXPECT_NEAR(p.z, -3, 1e-4);
    EXPECT_EQ(&m, &object.current);
}

}  // namespace
