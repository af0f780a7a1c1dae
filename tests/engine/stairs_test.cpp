/*
 * Drives StairData, parsed from kit-written stair bytes, with a Viewer that walks along z and lets
 * Update shift its floor, ceiling and rest heights by the change it returns. The tests trace
 * entering at a stair's foot and climbing each step's ramp, coming down from the top, the moves
 * that enter no stair, and the selector that names the current stair and step. They also cover the
 * parse checks on counts and values. StairData keeps the current stair between Update calls, so
 * each walk depends on the ones before it.
 */
#include "engine/stairs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "testkit/world_writer.h"

namespace {

using testkit::StrFile;

// Writes the kit's description to bytes and parses them, so each test sees what a real file would
// give.
std::unique_ptr<StairData> Parse(const StrFile& file) {
    return StairData::Parse(testkit::WriteStr(file));
}

// The viewer's floor, ceiling and rest height, walked along z at a given x.
struct Viewer {
    // Floor, ceiling and rest start 10 and 5 apart, so after a change all three must still differ
    // by those amounts.
    float lower = 0, upper = 10, rest = 5;
    Vector3 at;

    // Passes both the old and the new position so Update can tell which edge was crossed and in
    // which direction.
    float WalkTo(StairData& stairs, float x, float z) {
        const Vector3 next{x, 0, z};
        const float change = stairs.Update(&lower, &upper, &rest, at, next);
        // Stored after Update so the next call sees its move as starting here.
        at = next;
        return change;
    }
};

// The second stair's base height of 2 is checked alongside its steps, which only reads right if
// the first stair's records were skipped correctly.
TEST(StairsTest, StairsFollowEachOtherAfterTheirSteps) {
    std::unique_ptr<StairData> stairs = Parse(testkit::TwoThreeStepStairs());
    ASSERT_NE(stairs, nullptr);
    ASSERT_EQ(stairs->StairCount(), 2);
    EXPECT_FALSE(stairs->OnStair());
    const Stair& second = stairs->GetStair(1);
    EXPECT_FLOAT_EQ(second.baseHeight, 2);
    ASSERT_EQ(second.StepCount(), 3);
    EXPECT_FLOAT_EQ(second.steps[0].x1, 9);
    EXPECT_FLOAT_EQ(second.steps[2].height, 3.5f);
    EXPECT_FLOAT_EQ(stairs->GetStair(0).steps[1].z1, 2);
}

TEST(StairsTest, EnteringAtTheFootRampsUpAndTheTopLeavesAtTheTopHeight) {
    std::unique_ptr<StairData> stairs = Parse(testkit::TwoThreeStepStairs());
    ASSERT_NE(stairs, nullptr);
    Viewer v;
    v.at = {0, 0, 0.5f};
    // z 0.9 is still short of step 0's front edge at z 1, so nothing changes.
    EXPECT_EQ(v.WalkTo(*stairs, 0, 0.9f), 0);
    EXPECT_FALSE(stairs->OnStair());
    // 0.1 past step 0's front edge: a quarter of the way up its 0.4 ramp.
    EXPECT_NEAR(v.WalkTo(*stairs, 0, 1.1f), 0.125f, 1e-5);
    EXPECT_TRUE(stairs->OnStair());
    EXPECT_EQ(stairs->CurrentStep(), 1);
    // The selector agrees with CurrentStep: high byte 1 for stair 0 and low byte 2 for step 1,
    // each index plus one.
    EXPECT_EQ(stairs->GetSelector(), (1 << 8) | 2);
    // All three heights move together by the returned 0.125.
    EXPECT_NEAR(v.lower, 0.125f, 1e-5);
    EXPECT_NEAR(v.upper, 10.125f, 1e-5);
    EXPECT_NEAR(v.rest, 5.125f, 1e-5);
    // At z 1.3, 0.3 into the ramp, the height is 0.375, so the change from 0.125 is 0.25.
    EXPECT_NEAR(v.WalkTo(*stairs, 0, 1.3f), 0.25f, 1e-5);
    // The ramp ends at z 1.4, so at 1.6 the height is the full 0.5, and the change is the
    // remaining 0.125.
    EXPECT_NEAR(v.WalkTo(*stairs, 0, 1.6f), 0.125f, 1e-5);  // past the ramp: the step's height
    EXPECT_NEAR(v.lower, 0.5f, 1e-5);
    EXPECT_EQ(v.WalkTo(*stairs, 0, 1.9f), 0);
    // z 2.2 is 0.2 past step 1's edge at z1 = 2: half its ramp, 0.25 up.
    EXPECT_NEAR(v.WalkTo(*stairs, 0, 2.2f), 0.25f, 1e-5);
    EXPECT_EQ(stairs->CurrentStep(), 2);
    // Over the top step's front edge and on: off the stair at the top step's height.
    v.WalkTo(*stairs, 0, 3.5f);
    EXPECT_FALSE(stairs->OnStair());
    EXPECT_NEAR(v.lower, 1.5f, 1e-5);
    EXPECT_NEAR(v.upper, 11.5f, 1e-5);
    EXPECT_EQ(stairs->GetSelector(), 0);
    // Once off, moving farther changes nothing and the floor stays at the top height.
    EXPECT_EQ(v.WalkTo(*stairs, 0, 5), 0);
    EXPECT_NEAR(v.lower, 1.5f, 1e-5);
}

TEST(StairsTest, ComingDownFromTheTopAndLeavingAtTheFoot) {
    std::unique_ptr<StairData> stairs = Parse(testkit::TwoThreeStepStairs());
    ASSERT_NE(stairs, nullptr);
    Viewer v;
    // Starts off the stair at the top step's height of 1.5.
    v.lower = 1.5f;
    v.at = {0, 0, 3.2f};
    // Back over the top step's front edge: on the stair, one step down, past its ramp.
    EXPECT_NEAR(v.WalkTo(*stairs, 0, 2.9f), -0.5f, 1e-5);
    EXPECT_TRUE(stairs->OnStair());
    EXPECT_EQ(stairs->CurrentStep(), 2);
    // Each step down takes the full -0.5 at once, here from 1.0 to 0.5.
    EXPECT_NEAR(v.WalkTo(*stairs, 0, 1.5f), -0.5f, 1e-5);
    EXPECT_EQ(stairs->CurrentStep(), 1);
    // Over step 0's front edge the other way: off at the foot, at the base height.
    EXPECT_NEAR(v.WalkTo(*stairs, 0, 0.5f), -0.5f, 1e-5);
    EXPECT_FALSE(stairs->OnStair());
    EXPECT_NEAR(v.lower, 0, 1e-5);
    // The rest height fell by the same 1.5 as the floor, from 5 to 3.5.
    EXPECT_NEAR(v.rest, 3.5f, 1e-5);
}

TEST(StairsTest, AStairIsEnteredOnlyAtTheViewersFloorAndAcrossItsEdge) {
    std::unique_ptr<StairData> stairs = Parse(testkit::TwoThreeStepStairs());
    ASSERT_NE(stairs, nullptr);
    const struct {
        const char* what;
        float lower, x0, z0, x1, z1;
    } cases[] = {
        {"foot 1.0 or more below the floor", 1.0f, 0, 0.5f, 0, 1.1f},
        {"beside the front edge", 0, 1.5f, 0.5f, 1.5f, 1.1f},
        {"away from the step", 0, 0, 1.1f, 0, 0.5f},
        {"top not within 1.0 of the floor", 3.0f, 0, 3.2f, 0, 2.9f},
        {"across the top the wrong way", 1.5f, 0, 2.9f, 0, 3.2f},
    };
    // The same StairData serves every case, so each must also leave it off the stair for the next
    // one.
    for (const auto& c : cases) {
        Viewer v;
        v.lower = c.lower;
        v.at = {c.x0, 0, c.z0};
        EXPECT_EQ(v.WalkTo(*stairs, c.x1, c.z1), 0) << c.what;
        EXPECT_FALSE(stairs->OnStair()) << c.what;
    }
}

TEST(StairsTest, SelectorsNameStairAndStep) {
    std::unique_ptr<StairData> stairs = Parse(testkit::TwoThreeStepStairs());
    ASSERT_NE(stairs, nullptr);
    // 513 is (2 << 8) | 1: stair 1, step 0, each index plus one.
    stairs->SetSelector(513);
    EXPECT_TRUE(stairs->OnStair());
    EXPECT_EQ(stairs->CurrentStair(), 1);
    EXPECT_EQ(stairs->CurrentStep(), 0);
    EXPECT_EQ(stairs->GetSelector(), 513);
    // From step 0 of the second stair, over its first front edge up the ramp.
    Viewer v;
    v.lower = 2;
    v.at = {10, 0, 0.9f};
    EXPECT_NEAR(v.WalkTo(*stairs, 10, 1.2f), 0.25f, 1e-5);
    EXPECT_EQ(stairs->GetSelector(), (2 << 8) | 2);
    stairs->SetSelector(0);
    EXPECT_FALSE(stairs->OnStair());
    EXPECT_EQ(stairs->GetSelector(), 0);
    // Selectors naming no stair or step of the room leave every stair.
    for (uint16_t bad : {(3 << 8) | 1, (2 << 8) | 4, (2 << 8) | 0, 0x0001, 0xFFFF}) {
        stairs->SetSelector(513);
        stairs->SetSelector(bad);
        EXPECT_FALSE(stairs->OnStair()) << bad;
    }
}

// Same copy-and-patch as for the sound file, with a float.
std::vector<uint8_t> WithFloat(std::vector<uint8_t> b, size_t at, float value) {
    std::memcpy(&b[at], &value, 4);
    return b;
}

TEST(StairsTest, StepCountsAreTruncatedAndCheckedAgainstTheFile) {
    StrFile file = testkit::TwoThreeStepStairs();
    // The 3.7 is truncated to 3, and the second stair's base still reads 2, so the records after
    // it are found from the truncated count.
    file.stairs[0].storedStepCount = 3.7f;
    std::unique_ptr<StairData> truncated = Parse(file);
    ASSERT_NE(truncated, nullptr);
    EXPECT_EQ(truncated->GetStair(0).StepCount(), 3);
    EXPECT_FLOAT_EQ(truncated->GetStair(1).baseHeight, 2);

    const std::vector<uint8_t> good = testkit::WriteStr(testkit::TwoThreeStepStairs());
    const struct {
        const char* what;
        size_t at;
        float value;
    } cases[] = {
        {"negative step count", 4, -1},
        {"steps past the file", 4 + 96, 4},
        {"huge step count", 4, 1e30f},
        {"step count not a number", 4, std::nanf("")},
        {"more steps than a selector holds", 4, 255},
        {"step value not finite", 4 + 24 + 8, INFINITY},
        {"base height not finite", 4 + 96 + 20, std::nanf("")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StairData::Parse(WithFloat(good, c.at, c.value)), nullptr) << c.what;
    std::vector<uint8_t> counted = good;
    // Stair counts at offset 0: 3 names a stair the file does not hold, and -1 and 256 are both
    // refused.
    const int32_t three = 3, negative = -1, many = 256;
    for (int32_t count : {three, negative, many}) {
        std::memcpy(&counted[0], &count, 4);
        EXPECT_EQ(StairData::Parse(counted), nullptr) << count;
    }
    // Three bytes cannot hold the 4-byte stair count.
    EXPECT_EQ(StairData::Parse(std::span(good).first(3)), nullptr);
    EXPECT_EQ(StairData::Parse(std::span(good).first(good.size() - 1)), nullptr);
}

TEST(StairsTest, AStairWithoutStepsIsNeverEntered) {
    // A default StrFile with one stair, resized but given no steps.
    StrFile file;
    file.stairs.resize(1);
    std::unique_ptr<StairData> stairs = Parse(file);
    ASSERT_NE(stairs, nullptr);
    Viewer v;
    v.at = {0, 0, -1};
    EXPECT_EQ(v.WalkTo(*stairs, 0, 1), 0);
    EXPECT_FALSE(stairs->OnStair());
    // 257 names step 0 of stair 0, which has no steps, so it leaves the stair.
    stairs->SetSelector(257);
    EXPECT_FALSE(stairs->OnStair());
}

}  // namespace
