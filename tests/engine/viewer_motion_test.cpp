// The viewer of the engine view: the camera record in and out, rates, steps, presets and
// levelling, and the frame's motion through collision and stairs, with and without a world, on
// the virtual clock.
#include "engine/viewer_motion.h"
#include "quiet_rasterizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/debug_log.h"
#include "engine/camera.h"
#include "engine/rasterizer.h"
#include "engine/stairs.h"
#include "engine/world.h"
#include "engine/world_view.h"
#include "game/camera_state.h"
#include "platform/clock.h"
#include "platform/direct_draw.h"
#include "platform/headless_backend.h"
#include "testkit/map_record_writer.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"
#include "tests/engine/world_fixture.h"

namespace {

// Records the listener updates; holds the movement keys it is told to.
class MotionHost final : public WorldViewHost {
public:
    void UpdateListener(const float position[3], const float front[3], const float up[3],
                        World* world) override {
        listener.push_back({position[0], position[1], position[2], front[0], front[1], front[2],
                            up[0], up[1], up[2]});
        worlds.push_back(world);
    }
    void PollMovementKeys() override {
        if (holdForward && pgWorldView) pgWorldView->StepForward(holdFactor);
    }

    std::vector<std::vector<float>> listener;
    std::vector<World*> worlds;
    bool holdForward = false;
    float holdFactor = 1;
};

CameraState Record(int16_t x, int16_t z, int16_t height, int16_t yaw = 0, int16_t pitch = -12) {
    CameraState c;
    c.x = x;
    c.z = z;
    c.height = height;
    c.yaw = yaw;
    c.pitch = pitch;
    c.restHeight = height;
    c.lowerLimit = 0;
    c.upperLimit = 320 * kLimitFromHeight;  // 20 units
    c.stair = 0;
    return c;
}

class ViewerMotionTest : public ::testing::Test {
protected:
    ViewerMotionTest() {
        SetWorldViewHost(&host_);
        viewInstall_.emplace(pgWorldView, &view_);
        ResetFrameTiming();
        gCollisionOn = 1;
    }
    ~ViewerMotionTest() override {
        if (view_.GetRasterizer()) (void)view_.UnloadWorld();
        viewInstall_.reset();
        SetWorldViewHost(nullptr);
        gCollisionOn = 1;
    }

    // The kit's box room (-5 .. 5) with these collision and stair files.
    void LoadRoom(std::optional<testkit::ClsFile> cls, std::optional<testkit::StrFile> str) {
        testkit::WorldFiles room = testkit::MakeBoxRoom();
        room.cls = std::move(cls);
        room.str = std::move(str);
        enginetest::PutWorld(drive_, room, "", "ROOM");
        view_.AttachRasterizer(&raster_, 3);
        ASSERT_EQ(view_.LoadWorld("ROOM", 0, 0), 0);
        ASSERT_NE(view_.GetWorld(), nullptr);
    }

    void Set(const CameraState& c) { ASSERT_EQ(view_.SetCameraState(&c), 0); }
    CameraState Get() {
        CameraState c;
        EXPECT_EQ(view_.GetCameraState(&c), 0);
        return c;
    }
    Vector3 CameraPosition() {
        Vector3 p;
        view_.GetCamera().GetPosition(&p.x, &p.y, &p.z);
        return p;
    }

    plat::ScopedBackend backend_{std::make_unique<plat::HeadlessBackend>()};
    testkit::TempDrive drive_;
    MotionHost host_;
    QuietRasterizer raster_;
    WorldView view_;
    std::optional<testkit::ScopedInstall<WorldView>> viewInstall_;
};

// ---- the record ----------------------------------------------------------------------------

TEST_F(ViewerMotionTest, GetTruncatesTowardZero) {
    Set(Record(24, -36, 80, 359, -12));  // eye (1.5, 5.0, -2.25)
    // A turn of 0.9 degrees and a look of -0.7 in one 20 ms frame at preset row 1.
    view_.SetTurnRate(1.0f);
    view_.SetLookRate(-7.0f / 9.0f);
    view_.IntegrateMotion(20);
    EXPECT_NEAR(view_.Heading(), 359.9f, 1e-3);
    EXPECT_NEAR(view_.PitchDegrees(), -12.7f, 1e-3);
    const CameraState c = Get();
    EXPECT_EQ(c.x, 24);
    EXPECT_EQ(c.z, -36);
    EXPECT_EQ(c.height, 80);
    EXPECT_EQ(c.yaw, 359);
    EXPECT_EQ(c.pitch, -12);
    EXPECT_EQ(view_.GetCameraState(nullptr), plat::E_INVALIDARG);
    EXPECT_EQ(view_.SetCameraState(nullptr), plat::E_INVALIDARG);
}

TEST_F(ViewerMotionTest, TheRecordEntriesApplyTheRecordAsSetDoes) {
    using Entry = int (WorldView::*)(const CameraState*);
    for (const Entry entry : {&WorldView::ApplyCameraRecord, &WorldView::RestoreCameraRecord}) {
        Set(Record(0, 0, 16, 0, -12));
        const CameraState record = Record(24, -36, 80, 90, 5);
        EXPECT_EQ((view_.*entry)(&record), 0);
        const CameraState c = Get();
        EXPECT_EQ(c.x, 24);
        EXPECT_EQ(c.z, -36);
        EXPECT_EQ(c.height, 80);
        EXPECT_EQ(c.yaw, 90);
        EXPECT_EQ(c.pitch, 5);
        EXPECT_EQ((view_.*entry)(nullptr), plat::E_INVALIDARG);
    }
}

TEST_F(ViewerMotionTest, AFieldOfMinusOneIsLeftAsItIs) {
    const CameraState before = Record(10, 20, 30, 40, 5);
    struct Case {
        const char* name;
        int16_t CameraState::*field16;
        int32_t CameraState::*field32;
    };
    const Case cases[] = {
        {"x", &CameraState::x, nullptr},
        {"z", &CameraState::z, nullptr},
        {"height", &CameraState::height, nullptr},
        {"heading", &CameraState::yaw, nullptr},
        {"pitch", &CameraState::pitch, nullptr},
        {"rest", &CameraState::restHeight, nullptr},
        {"lower", nullptr, &CameraState::lowerLimit},
        {"upper", nullptr, &CameraState::upperLimit},
    };
    for (const Case& k : cases) {
        Set(before);
        CameraState next = Record(50, 60, 70, 80, -20);
        next.lowerLimit = 16 * kLimitFromHeight;
        next.upperLimit = 640 * kLimitFromHeight;
        if (k.field16) next.*(k.field16) = -1;
        if (k.field32) next.*(k.field32) = -1;
        Set(next);
        const CameraState got = Get();
        for (const Case& other : cases) {
            const CameraState& expected = &other == &k ? before : next;
            if (other.field16)
                EXPECT_EQ(got.*(other.field16), expected.*(other.field16))
                    << k.name << " -1, field " << other.name;
            else
                EXPECT_EQ(got.*(other.field32), expected.*(other.field32))
                    << k.name << " -1, field " << other.name;
        }
    }
    // So an eye at -1/16 cannot be set through the record: -1 keeps the old place.
    Set(Record(-1, 0, 0));
    EXPECT_EQ(Get().x, 50);
}

TEST_F(ViewerMotionTest, TheRecordPassesThroughTheViewByteForByte) {
    CameraState saved = Record(-1234, 567, 89, 271, -30);
    saved.restHeight = 88;
    saved.lowerLimit = -16 * kLimitFromHeight;
    saved.upperLimit = 32767 * kLimitFromHeight;
    const std::vector<uint8_t> bytes = testkit::WriteCameraRecord(saved);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(kCameraStateSize));
    Set(ReadCameraState(bytes.data()));
    // Bytes the record does not use keep what the destination held.
    std::vector<uint8_t> out(kCameraStateSize, 0xAB);
    WriteCameraState(Get(), out.data());
    for (int i = 0; i < kCameraStateSize; ++i) {
        const bool unused = i == 6 || i == 7 || (i >= 22 && i < 26);
        if (unused)
            EXPECT_EQ(out[i], 0xAB) << i;
        else
            EXPECT_EQ(out[i], bytes[i]) << i;
    }
}

TEST_F(ViewerMotionTest, HeightLimitsAndRestHeightConvert) {
    view_.SetLowerHeightLimit(80);
    EXPECT_NEAR(Get().lowerLimit / 65535.0, 5.00008, 1e-5);
    EXPECT_EQ(Get().lowerLimit, 327680);
    EXPECT_EQ(view_.GetLowerHeightLimit(), 80);
    CameraState c = Record(0, 0, 0);
    c.lowerLimit = 327680;
    Set(c);
    EXPECT_EQ(view_.GetLowerHeightLimit(), 80);
    // Every height comes back unchanged through the limit's float.
    for (const int16_t h :
         {int16_t{-32768}, int16_t{-7}, int16_t{0}, int16_t{1}, int16_t{5000}, int16_t{32767}}) {
        view_.SetUpperHeightLimit(h);
        EXPECT_EQ(Get().upperLimit, h * 4096) << h;
        EXPECT_EQ(view_.GetUpperHeightLimit(), h) << h;
    }
    view_.SetRestHeight(-40);
    EXPECT_EQ(Get().restHeight, -40);
    EXPECT_EQ(view_.GetRestHeight(), -40);
}

TEST_F(ViewerMotionTest, WithoutAWorldTheEyeAndCameraStillMove) {
    Set(Record(32, 48, 16, 90, 0));
    EXPECT_EQ(view_.GetWorld(), nullptr);
    const Vector3 p = CameraPosition();
    EXPECT_FLOAT_EQ(p.x, 2);
    EXPECT_FLOAT_EQ(p.y, 1);
    EXPECT_FLOAT_EQ(p.z, 3);
    float front[3];
    view_.GetCamera().GetFrontVector(front);
    EXPECT_NEAR(front[0], -1, 1e-5);  // heading 90: facing -x
    EXPECT_NEAR(front[2], 0, 1e-5);
    // The listener stands at the eye facing +z, with no world to place the emitters.
    ASSERT_EQ(host_.listener.size(), 1u);
    EXPECT_EQ(host_.listener[0], (std::vector<float>{2, 1, 3, 0, 0, 1, 0, 1, 0}));
    EXPECT_EQ(host_.worlds[0], nullptr);
    // The stair field is not written without a world.
    CameraState c;
    c.stair = 77;
    ASSERT_EQ(view_.GetCameraState(&c), 0);
    EXPECT_EQ(c.stair, 77);
    // Motion without collision data.
    view_.SetMoveRate(1);
    view_.IntegrateMotion(250);
    EXPECT_NEAR(CameraPosition().x, 0, 1e-5);
}

// ---- rates, steps and presets --------------------------------------------------------------

TEST_F(ViewerMotionTest, RatesFollowTheSpeedsAndTheLookAndTurnLimit) {
    struct Case {
        const char* name;
        void (WorldView::*step)(float);
        float factor;
        float MotionRates::*rate;
        float expected;
    };
    // Preset row 1: move and slide 8, look and turn 45, rise 5.
    const Case cases[] = {
        {"forward x3", &WorldView::StepForward, 3, &MotionRates::move, 24},
        {"backward", &WorldView::StepBackward, 1, &MotionRates::move, -8},
        {"slide left", &WorldView::StepSlideLeft, 0.25f, &MotionRates::slide, -2},
        {"slide right", &WorldView::StepSlideRight, 2, &MotionRates::slide, 16},
        {"turn left x3", &WorldView::StepTurnLeft, 3, &MotionRates::turn, 90},
        {"turn right x3", &WorldView::StepTurnRight, 3, &MotionRates::turn, -135},
        {"look up x3", &WorldView::StepLookUp, 3, &MotionRates::look, 90},
        {"look down x3", &WorldView::StepLookDown, 3, &MotionRates::look, -135},
        {"rise", &WorldView::StepRise, 2, &MotionRates::rise, 10},
        {"lower", &WorldView::StepLower, 3, &MotionRates::rise, -15},
        {"move rate x5", &WorldView::SetMoveRate, 5, &MotionRates::move, 40},
        {"turn rate x3", &WorldView::SetTurnRate, 3, &MotionRates::turn, 90},
        {"look rate -3", &WorldView::SetLookRate, -3, &MotionRates::look, -135},
    };
    for (const Case& k : cases) {
        view_.StopMotion();
        (view_.*k.step)(k.factor);
        EXPECT_FLOAT_EQ(view_.Rates().*k.rate, k.expected) << k.name;
    }
    view_.StopMotion();
    const MotionRates& r = view_.Rates();
    EXPECT_EQ(r.move + r.slide + r.look + r.turn + r.rise, 0);
}

TEST_F(ViewerMotionTest, HeldKeysMoveAtTheSpeedForOneFrameOnly) {
    Set(Record(0, 0, 0, 0, 0));
    view_.StepForward(3);
    view_.IntegrateMotion(1000);
    EXPECT_NEAR(CameraPosition().z, 24, 1e-4);
    view_.StopMotion();
    view_.StepTurnLeft(3);
    view_.IntegrateMotion(1000);
    EXPECT_NEAR(view_.Heading(), 90, 1e-3);
    view_.StopMotion();
    view_.StepTurnRight(3);
    view_.IntegrateMotion(1000);
    EXPECT_NEAR(view_.Heading(), 315, 1e-3);  // 90 - 135, wrapped
}

TEST_F(ViewerMotionTest, TheHeadingWrapsOnce) {
    view_.SetSpeedPreset(2);  // turn 50 degrees a second: 2 in 40 ms
    Set(Record(0, 0, 0, 359, 0));
    view_.SetTurnRate(1);
    view_.IntegrateMotion(40);
    EXPECT_EQ(Get().yaw, 1);
    view_.SetTurnRate(-1);
    view_.IntegrateMotion(40);
    EXPECT_EQ(Get().yaw, 359);
}

TEST_F(ViewerMotionTest, SpeedPresetsAndRowsOutsideTheTable) {
    const float rows[3][5] = {{4, 4, 30, 30, 4}, {8, 8, 45, 45, 5}, {12, 12, 50, 50, 6}};
    EXPECT_EQ(view_.Speeds().move, 8);  // row 1 from the start
    for (int row = 0; row < 3; ++row) {
        view_.SetSpeedPreset(row);
        const MotionRates& s = view_.Speeds();
        EXPECT_EQ((std::vector<float>{s.move, s.slide, s.look, s.turn, s.rise}),
                  (std::vector<float>(rows[row], rows[row] + 5)))
            << row;
    }
    for (const int bad : {-1, 3, 1000}) {
        view_.SetSpeedPreset(bad);
        EXPECT_EQ(view_.Speeds().move, 12) << bad;
        EXPECT_EQ(view_.Speeds().turn, 50) << bad;
    }
}

TEST_F(ViewerMotionTest, LevelViewReturnsToRestAtHalfSpeedForTheLastTenDegrees) {
    Set(Record(0, 0, 0, 30, -12));
    view_.LevelView();
    EXPECT_EQ(view_.PitchLevelling(), 0);  // already at rest
    Set(Record(0, 0, 0, 30, 20));
    view_.LevelView();
    EXPECT_EQ(view_.PitchLevelling(), -1);
    std::vector<float> steps;
    float last = view_.PitchDegrees();
    for (int frame = 0; frame < 40 && view_.PitchLevelling() != 0; ++frame) {
        view_.IntegrateMotion(100);
        steps.push_back(view_.PitchDegrees() - last);
        last = view_.PitchDegrees();
    }
    EXPECT_EQ(view_.PitchDegrees(), -12);  // exactly
    EXPECT_EQ(view_.Rates().look, 0);
    // 45 degrees a second: 4.5 a frame from 20 down to -2.5, then 2.25 a frame, then the rest.
    ASSERT_GE(steps.size(), 8u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(steps[i], -4.5f, 1e-4) << i;
    for (size_t i = 5; i + 1 < steps.size(); ++i)
        EXPECT_NEAR(steps[i], -2.25f, 1e-4) << i;
    EXPECT_GT(steps.back(), -2.25f);
    // The camera looks as one set at heading 30, pitch -12 does.
    Camera expected;
    expected.ResetToPosition(0, 0, 0);
    expected.Yaw(30 * kDegreesToRadians);
    expected.Pitch(-12 * kDegreesToRadians);
    float a[3], b[3];
    expected.GetFrontVector(a);
    view_.GetCamera().GetFrontVector(b);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], 1e-5) << i;
    // Setting a look rate ends a levelling.
    Set(Record(0, 0, 0, 30, 20));
    view_.LevelView();
    view_.SetLookRate(0);
    EXPECT_EQ(view_.PitchLevelling(), 0);
}

TEST_F(ViewerMotionTest, LevelHeightReturnsTheEyeToItsRest) {
    CameraState c = Record(0, 0, 160);  // eye at 10
    c.restHeight = 80;                  // rest at 5
    Set(c);
    view_.LevelHeight();
    EXPECT_EQ(view_.HeightLevelling(), -1);
    for (int frame = 0; frame < 40 && view_.HeightLevelling() != 0; ++frame)
        view_.IntegrateMotion(200);
    EXPECT_EQ(view_.HeightLevelling(), 0);
    EXPECT_FLOAT_EQ(CameraPosition().y, 5);
    EXPECT_EQ(Get().height, 80);
    // At the rest height nothing starts; a rise rate ends a levelling.
    view_.LevelHeight();
    EXPECT_EQ(view_.HeightLevelling(), 0);
    c.height = 0;
    Set(c);
    view_.LevelHeight();
    EXPECT_EQ(view_.HeightLevelling(), 1);
    view_.SetRiseRate(0);
    EXPECT_EQ(view_.HeightLevelling(), 0);
    // Coming down exactly onto the rest height ends the levelling there: 5 a second, from 8 to
    // 5 in three 200 ms frames, then no bobbing about it.
    c.height = 128;
    Set(c);
    view_.LevelHeight();
    for (int frame = 0; frame < 3; ++frame)
        view_.IntegrateMotion(200);
    EXPECT_FLOAT_EQ(CameraPosition().y, 5);
    EXPECT_EQ(view_.HeightLevelling(), -1);
    view_.IntegrateMotion(200);
    EXPECT_EQ(view_.HeightLevelling(), 0);
    for (int frame = 0; frame < 3; ++frame) {
        view_.IntegrateMotion(200);
        EXPECT_FLOAT_EQ(CameraPosition().y, 5) << frame;
    }
}

TEST_F(ViewerMotionTest, APitchStepPastStraightUpIsDropped) {
    Set(Record(0, 0, 0, 0, 85));
    view_.SetLookRate(1);  // 45 a second: 9 in 200 ms would pass 90
    view_.IntegrateMotion(200);
    EXPECT_EQ(view_.PitchDegrees(), 85);
    view_.IntegrateMotion(100);
    EXPECT_NEAR(view_.PitchDegrees(), 89.5f, 1e-4);
}

TEST_F(ViewerMotionTest, ARiseOutsideTheLimitsIsDroppedWhileCollisionIsOn) {
    struct Case {
        int16_t eye;  // 1/16 units; the limits are 0 and 10 units
        float factor;
        int collision;
        float expected;
    };
    // Preset row 1: rise 5 a second, 0.5 in 100 ms.
    const Case cases[] = {
        {32, 1, 1, 2.5f},    // inside
        {16, -1, 1, 1},      // 0.5 below the limit + 1: dropped
        {24, -1, 1, 1},      // to lower + 1 exactly: allowed
        {152, 1, 1, 10},     // to 10.0, below the limit of 10.00015: allowed
        {160, 1, 1, 10},     // above the upper limit: dropped
        {160, 1, 0, 10.5f},  // collision off
        {16, -1, 0, 0.5f},
    };
    for (const Case& k : cases) {
        gCollisionOn = k.collision;
        CameraState c = Record(0, 0, k.eye);
        c.upperLimit = 160 * kLimitFromHeight;
        Set(c);
        view_.SetRiseRate(k.factor);
        view_.IntegrateMotion(100);
        EXPECT_NEAR(CameraPosition().y, k.expected, 1e-5) << k.eye << " " << k.factor;
    }
}

// ---- frames on the virtual clock -----------------------------------------------------------

TEST_F(ViewerMotionTest, FramesStepByTheMeasuredTimeAndEndOneFrameSteps) {
    LoadRoom(std::nullopt, std::nullopt);
    Set(Record(0, 0, 0, 0, 0));
    auto& clock = static_cast<plat::HeadlessBackend&>(plat::GetBackend()).Time();
    clock.Set(10000);
    host_.holdForward = true;
    for (int i = 0; i < 11; ++i)
        view_.RenderFrame();  // no time measured yet
    EXPECT_FLOAT_EQ(CameraPosition().z, 0);
    EXPECT_EQ(view_.Rates().move, 0);  // the held key's step ends with its frame
    view_.RenderFrame();               // the 11th frame measured 500 ms
    EXPECT_NEAR(CameraPosition().z, 4, 1e-5);
    clock.Advance(100);
    view_.RenderFrame();
    EXPECT_NEAR(CameraPosition().z, 4, 1e-5);  // this frame used the 12th's 0 ms
    clock.Advance(100);
    view_.RenderFrame();
    EXPECT_NEAR(CameraPosition().z, 4.8f, 1e-4);
    host_.holdForward = false;
    clock.Advance(100);
    view_.RenderFrame();
    EXPECT_NEAR(CameraPosition().z, 4.8f, 1e-4);  // key released: no motion
    // A lasting rate goes on from frame to frame.
    view_.SetSlideRate(1);
    clock.Advance(100);
    view_.RenderFrame();
    clock.Advance(100);
    view_.RenderFrame();
    EXPECT_NEAR(CameraPosition().x, 1.6f, 1e-4);
    EXPECT_EQ(Get().z, static_cast<int16_t>(CameraPosition().z * 16));
    EXPECT_EQ(host_.worlds.back(), view_.GetWorld());
}

TEST_F(ViewerMotionTest, AFrameAtTheLongestStepSweepsThroughTheWallsInTwoPassesAtMost) {
    LoadRoom(testkit::WallCollision(), std::nullopt);  // wall along x at z = 2
    view_.SetSpeedPreset(2);
    Set(Record(0, 0, 16));
    // Head on: 6 units asked, stopped 0.604 before the wall.
    view_.SetMoveRate(1);
    view_.IntegrateMotion(500);
    EXPECT_NEAR(CameraPosition().z, 2 - 0.604f, 1e-4);
    EXPECT_NEAR(CameraPosition().x, 0, 1e-4);
    // At 45 degrees: stopped at the wall, then sliding along it for the rest of the step.
    Set(Record(0, 0, 16, 45));
    view_.SetMoveRate(1);
    view_.IntegrateMotion(500);
    const float leg = 6 * std::sqrt(0.5f);
    EXPECT_NEAR(CameraPosition().z, 2 - 0.604f, 1e-3);
    EXPECT_NEAR(CameraPosition().x, -leg, 1e-3);
    // With collision off the step goes through.
    gCollisionOn = 0;
    Set(Record(0, 0, 16));
    view_.IntegrateMotion(500);
    EXPECT_NEAR(CameraPosition().z, 6, 1e-4);
}

TEST_F(ViewerMotionTest, WalkingOntoAStairRaisesTheFloorTheEyeAndTheLimits) {
    LoadRoom(std::nullopt, testkit::TwoThreeStepStairs());
    view_.SetSpeedPreset(0);           // move 4 a second
    CameraState c = Record(0, 8, 80);  // z 0.5, eye 5
    c.upperLimit = 160 * kLimitFromHeight;
    Set(c);
    view_.SetMoveRate(1);
    view_.IntegrateMotion(175);  // to z 1.2: 0.2 past the first step's front edge
    const CameraState got = Get();
    // Halfway up the 0.4 ramp to the first step's 0.5: the floor rose by 0.25.
    EXPECT_NEAR(CameraPosition().y, 5.25f, 1e-4);
    EXPECT_NEAR(got.lowerLimit / 65535.0, 0.25, 1e-4);
    EXPECT_NEAR(got.upperLimit / 65535.0, 160 * 4096 / 65535.0 + 0.25, 1e-4);
    EXPECT_EQ(got.restHeight, 84);
    EXPECT_EQ(got.stair, (1 << 8) | 2);  // stair 1, current step 1
    // With collision off the stairs are not consulted.
    gCollisionOn = 0;
    Set(c);
    view_.IntegrateMotion(175);
    EXPECT_NEAR(CameraPosition().y, 5, 1e-5);
}

TEST_F(ViewerMotionTest, TheStairFieldIsAppliedOnlyWhenItNamesAStep) {
    LoadRoom(std::nullopt, testkit::TwoThreeStepStairs());
    const StairData* stairs = view_.GetWorld()->Stairs();
    ASSERT_NE(stairs, nullptr);
    struct Case {
        int16_t selector;
        bool onStair;
        int16_t expected;
    };
    const Case cases[] = {
        {513, true, 513},    // stair 2, step 0
        {-1, false, 0},      // "unchanged" names stair 255 step 254: off the stairs
        {0x0104, false, 0},  // stair 1 has no fourth step
        {0x0301, false, 0},  // no third stair
        {0x0103, true, 0x0103}, {0, false, 0},
    };
    for (const Case& k : cases) {
        CameraState c = Record(0, 0, 16);
        c.stair = k.selector;
        Set(c);
        EXPECT_EQ(stairs->OnStair(), k.onStair) << k.selector;
        EXPECT_EQ(Get().stair, k.expected) << k.selector;
    }
}

TEST_F(ViewerMotionTest, TheCollisionSetFollowsTheLowerLimit) {
    testkit::ClsFile cls = testkit::WallCollision();
    cls.sets[0].key = 0;
    testkit::ClsSet upstairs = cls.sets[0];
    upstairs.key = 3;
    for (auto& v : upstairs.vertices)
        v.z = 4;  // the wall of the upper floor is further away
    cls.sets.push_back(upstairs);
    LoadRoom(cls, std::nullopt);
    view_.SetSpeedPreset(2);
    CameraState c = Record(0, 0, 16);
    c.lowerLimit = 48 * kLimitFromHeight;  // 3 units: the upper floor's set
    Set(c);
    view_.SetMoveRate(1);
    view_.IntegrateMotion(500);
    EXPECT_NEAR(CameraPosition().z, 4 - 0.604f, 1e-4);
    c.lowerLimit = 0;
    Set(c);
    view_.IntegrateMotion(500);
    EXPECT_NEAR(CameraPosition().z, 2 - 0.604f, 1e-4);
}

// The levelling rules alone, without an engine view.
TEST(ViewerMotionRules, LevellingDirectionArrivalAndRate) {
    struct Case {
        float difference;
        int direction;
        bool arrivedRaising;
        bool arrivedLowering;
        float rate;  // at speed 8 with a slow zone of 10
    };
    for (const Case& c :
         {Case{25, 1, false, true, 8}, Case{9.5f, 1, false, true, 4}, Case{0, 0, true, true, 4},
          Case{-9.5f, -1, true, false, -4}, Case{-10, -1, true, false, -8}}) {
        EXPECT_EQ(LevellingDirection(c.difference), c.direction) << c.difference;
        EXPECT_EQ(LevellingArrived(1, c.difference), c.arrivedRaising) << c.difference;
        EXPECT_EQ(LevellingArrived(-1, c.difference), c.arrivedLowering) << c.difference;
        EXPECT_FLOAT_EQ(LevellingRate(8, c.difference, 10), c.rate) << c.difference;
    }
    EXPECT_FALSE(LevellingArrived(0, 0));
}

TEST(ViewerMotionRules, SpeedsAreCappedAtThreeTimesTheFastestPreset) {
    MotionRates speeds{100, 1, 1000, 150, 18};
    CapSpeeds(speeds);
    EXPECT_FLOAT_EQ(speeds.move, 36);
    EXPECT_FLOAT_EQ(speeds.slide, 1);
    EXPECT_FLOAT_EQ(speeds.look, 150);
    EXPECT_FLOAT_EQ(speeds.turn, 150);
    EXPECT_FLOAT_EQ(speeds.rise, 18);
}

}  // namespace
