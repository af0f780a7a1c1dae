// The opcodes on the world's objects, the viewer, heights, collision groups, animated textures
// and zones, run from assembled programs against a scripted world view.
#include "engine/script_world_ops.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/game_services.h"
#include "engine/world_view.h"
#include "game/camera_state.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "platform/headless_backend.h"
#include "testkit/scoped_install.h"
#include "testkit/script_assembler.h"

namespace {

// Moving objects, animations and answers the test chooses; every action kept as text.
class ScriptedWorld : public WorldView {
public:
    // Each action override appends one text line to calls. Each query answers from the maps below.
    void StartObjectPath(int id, int key) override { Log("path", id, key); }
    void SetObjectKey(int id, int key) override { Log("key", id, key); }
    void StopObjectPath(int id) override { Log("stop", id); }
    void SetObjectPathDuration(int id, int ms) override { Log("duration", id, ms); }
    // An id missing from its map gets the default passed to Find: -1 for keys and key counts, 1
    // for path and animation completion, and 0 for a frame.
    int GetObjectKey(int id) override { return Find(keys, id, -1); }
    int GetObjectKeyCount(int id) override { return Find(keyCounts, id, -1); }
    int IsObjectPathDone(int id) override { return Find(done, id, 1); }
    // Only ids in positions fill the record, with x, z and height; any other id leaves the record
    // as it was. Both cases return 0.
    int GetObjectPosition(int id, CameraState* record) override {
        const auto found = positions.find(id);
        if (found == positions.end()) return 0;
        record->x = found->second.x;
        record->z = found->second.z;
        record->height = found->second.height;
        return 0;
    }
    void ShowObject(int id) override { Log("show", id); }
    void HideObject(int id) override { Log("hide", id); }
    void StopMotion() override { Log("stop motion"); }
    void RestartAnimTexture(int n) override { Log("restart", n); }
    void PauseAnimTexture(int n) override { Log("pause", n); }
    void ResumeAnimTexture(int n) override { Log("resume", n); }
    void ReplayAnimTexture(int n) override { Log("replay", n); }
    void SetAnimTextureMode(int n, int mode) override { Log("mode", n, mode); }
    int GetAnimTextureFrame(int n) override { return Find(frames, n, 0); }
    int IsAnimTextureDone(int n) override { return Find(animDone, n, 1); }
    void SetCollisionGroup(int group, int on) override { Log("group", group, on); }
    void SetZoneFlag(int zone, int value) override { Log("zone", zone, value); }
    // The callback is never called; the frame is logged and 1 returned.
    int RenderFrame(int (*)(void*), void*) override {
        Log("frame");
        return 1;
    }

    // -99 marks an omitted argument, so Log("path", 40, 3) gives "path 40 3" and Log("frame")
    // gives "frame". A real argument of -99 would be left off the line.
    void Log(const char* what, int a = -99, int b = -99) {
        std::string line = what;
        if (a != -99) line += " " + std::to_string(a);
        if (b != -99) line += " " + std::to_string(b);
        calls.push_back(line);
    }
    static int Find(const std::map<int, int>& map, int key, int otherwise) {
        const auto found = map.find(key);
        return found == map.end() ? otherwise : found->second;
    }

    std::vector<std::string> calls;
    std::map<int, int> keys, keyCounts, done, frames, animDone;
    std::map<int, CameraState> positions;
};

// Height comes second, as in StoreViewer; every other field keeps its CameraState default.
CameraState At(int16_t x, int16_t height, int16_t z) {
    CameraState c;
    c.x = x;
    c.height = height;
    c.z = z;
    return c;
}

class ScriptWorldOpsTest : public testing::Test {
protected:
    ScriptWorldOpsTest() {
        gGameState.ResetGame();
        // Room 5 is not room 0, so RENDER draws a frame unless a test changes the room.
        gGameState.SetWord(kRoomOffset, 5);
        // Little-endian 16-bit words ending at 0xFFFF. Script object n is entry n, so 0 is 40, 1
        // is the absent -2, 2 is 41 and 3 is 42. Numbers past the end, such as 9, name no object.
        const uint8_t objects[] = {40, 0, 0xFE, 0xFF, 41, 0, 42, 0, 0xFF, 0xFF};  // 40, -2, 41, 42
        EXPECT_GT(vm_.LoadObjectTable(objects, sizeof objects), 0);
        // Byte tables ending at 255: collision group 0 is 7 and 1 is 8, animated texture 0 is 3
        // and 1 is 4.
        const uint8_t groups[] = {7, 8, 255};
        EXPECT_GT(vm_.LoadCollisionGroupTable(groups, sizeof groups), 0);
        const uint8_t anims[] = {3, 4, 255};
        EXPECT_GT(vm_.LoadAnimTextureTable(anims, sizeof anims), 0);
        // Object 40 has seven keys and 41 has four. Only 40 has a position, (100, 50, 200), so 42
        // exists but cannot be placed.
        world_.keyCounts = {{40, 7}, {41, 4}};
        world_.positions = {{40, At(100, 50, 200)}};
    }

    // Runs one entry of a program; true when it reached the "yes" branch (byte variable 60).
    bool Runs(const std::string& code) {
        // Code that falls through stores 0 in byte 60 and stops; a jump to "yes" stores 1.
        const std::string text = "entry 0\n" + code + "\nSETB 60 0\nSTOP\nyes: SETB 60 1\nSTOP\n";
        const ScriptAssembly a = AssembleScript(text);
        EXPECT_TRUE(a.ok) << a.error;
        EXPECT_EQ(vm_.LoadProgramBytes(a.program.data(), a.program.size()), 1);
        // Presetting 7 lets the check below catch a run that reached neither STOP.
        gGameState.SetByteVar(60, 7);
        EXPECT_EQ(vm_.GotoEntry(0, 1), 1);
        vm_.Run();
        EXPECT_NE(gGameState.GetByteVar(60), 7) << code << ": the run did not reach its end";
        return gGameState.GetByteVar(60) == 1;
    }
    void StoreViewer(int16_t x, int16_t height, int16_t z) {
        // The viewer lives in the game-state record at kCameraOffset; Stored reads the same bytes
        // back.
        WriteCameraState(At(x, height, z), gGameState.Record() + kCameraOffset);
    }
    CameraState Stored() const { return ReadCameraState(gGameState.Record() + kCameraOffset); }

    // Members are built in this order and destroyed in reverse. Each install is therefore undone
    // before the world or VM it points to goes away.
    plat::ScopedBackend backend_{std::make_unique<plat::HeadlessBackend>()};
    ScopedGameServices services_;
    ScriptedWorld world_;
    testkit::ScopedInstall<WorldView> installWorld_{pgWorldView, &world_};
    ScriptVM vm_;
    testkit::ScopedInstall<ScriptVM> installVm_{pgScriptVM, &vm_};
};

TEST_F(ScriptWorldOpsTest, MovingObjects) {
    Runs(
        "OBJ_PATH 0 1\nOBJ_PATH 0 -1\nOBJ_PATH 2 6\nOBJ_PATH 1 3\nOBJ_SETKEY 2 9\n"
        "OBJ_MIDKEY 0\nOBJ_DURATION 0 25\nOBJ_STOP 0\nOBJ_HIDE 2\nOBJ_SHOW 2\nOBJ_HIDE 1\n"
        "OBJ_SHOW 9");
    // Twelve opcodes give nine lines. OBJ_PATH 1, OBJ_HIDE 1 and OBJ_SHOW 9 name no present object
    // and log nothing. OBJ_DURATION's 25 arrives as 2500.
    const std::vector<std::string> expected = {"path 40 3", "path 40 -1", "path 41 6",
                                               "key 41 9",  "key 40 3",   "duration 40 2500",
                                               "stop 40",   "hide 41",    "show 41"};
    EXPECT_EQ(world_.calls, expected);
}

TEST_F(ScriptWorldOpsTest, KeyTests) {
    world_.keys = {{40, 3}, {41, 11}};
    world_.done = {{40, 0}, {41, 1}};
    EXPECT_TRUE(Runs("JOBJKEY 0 3 yes"));
    EXPECT_FALSE(Runs("JOBJKEY 0 4 yes"));
    EXPECT_FALSE(Runs("JOBJKEY 0 65535 yes"));  // zero-extended: never the key -1
    // Object 0 is 40, whose path is not done; object 2 is 41, which is done.
    EXPECT_FALSE(Runs("JOBJDONE 0 yes"));
    EXPECT_TRUE(Runs("JOBJDONE 2 yes"));
    // Object 1 is absent, so it falls through rather than taking the done default of 1.
    EXPECT_FALSE(Runs("JOBJDONE 1 yes"));
    // A range that wraps past the last key.
    for (int key : {10, 11, 0, 1, 2, 5}) {
        world_.keys[40] = key;
        // From 10 the range wraps through 11 and 0 to 2, so only key 5 lies outside it.
        EXPECT_EQ(Runs("JOBJRANGE 0 10 2 yes"), key != 5) << key;
        // A range whose start is below its end covers 1 to 3 inclusive.
        EXPECT_EQ(Runs("JOBJRANGE 0 1 3 yes"), key >= 1 && key <= 3) << key;
        // BETWEEN takes its bounds in either order: 10 and 2 cover 2 to 10 inclusive, with no
        // wrap.
        EXPECT_EQ(Runs("JOBJBETWEEN 0 10 2 yes"), key >= 2 && key <= 10) << key;
    }
}

// Absent objects (not in the table, or -2) skip their operands and fall through; a static
// object has no position and counts as absent where one is compared.
TEST_F(ScriptWorldOpsTest, AbsentObjectsFallThrough) {
    // The viewer sits at object 40's position and 42's key is 0. These absent objects would have
    // matched if they counted as present.
    StoreViewer(100, 50, 200);
    gGameState.SetUpperHeightLimit(400);
    world_.keys = {{42, 0}};
    for (int object : {1, 9, 3}) {
        const std::string o = std::to_string(object);
        // Object 3 is 42, whose key 0 would match, so only its position tests apply.
        if (object != 3) {
            EXPECT_FALSE(Runs("JOBJKEY " + o + " 0 yes")) << o;
            EXPECT_FALSE(Runs("JOBJRANGE " + o + " 0 5 yes")) << o;
            EXPECT_FALSE(Runs("JOBJBETWEEN " + o + " 0 5 yes")) << o;
        }
        EXPECT_FALSE(Runs("JOBJHIGH " + o + " -100 yes")) << o;
        EXPECT_FALSE(Runs("JNEAROBJ " + o + " 5 5 5 5 5 5 yes")) << o;
        // CEILING has no jump, so the point is the unchanged limit. Limits are stored as heights
        // times 4096.
        EXPECT_FALSE(Runs("CEILING " + o + " 0 0")) << o;
        EXPECT_EQ(Stored().upperLimit, 400 * 4096) << o;
    }
}

TEST_F(ScriptWorldOpsTest, ObjectPositionTests) {
    // Object 40 is at height 50, so the test is strictly above: 49 jumps and 50 does not.
    EXPECT_TRUE(Runs("JOBJHIGH 0 49 yes"));
    EXPECT_FALSE(Runs("JOBJHIGH 0 50 yes"));
    StoreViewer(104, 52, 197);
    // The viewer is offset by +4 in x, +2 in height and -3 in z, each strictly inside its bound of
    // 5.
    EXPECT_TRUE(Runs("JNEAROBJ 0 5 5 5 5 5 5 yes"));
    EXPECT_FALSE(Runs("JNEAROBJ 0 5 4 5 5 5 5 yes"));  // x + 4: on the edge is outside
    EXPECT_FALSE(Runs("JNEAROBJ 0 5 5 5 5 3 5 yes"));  // z - 3: on the edge is outside
}

TEST_F(ScriptWorldOpsTest, ACeilingOverTheViewer) {
    StoreViewer(0, 300, 0);
    gGameState.SetUpperHeightLimit(400);
    // Object at 50: 50 - 0 < 400, so the limit comes down to 400 - 150 and the eye with it.
    Runs("CEILING 0 0 150");
    EXPECT_EQ(Stored().upperLimit, 250 * 4096);
    EXPECT_EQ(Stored().height, 250);
    // 50 - 300 < 250 again: 250 - 10, the eye at 250 goes down to 240.
    Runs("CEILING 0 300 10");
    EXPECT_EQ(Stored().upperLimit, 240 * 4096);
    EXPECT_EQ(Stored().height, 240);
    // 50 - (-200) = 250 is not below 240: nothing changes.
    Runs("CEILING 0 -200 10");
    EXPECT_EQ(Stored().upperLimit, 240 * 4096);
}

TEST_F(ScriptWorldOpsTest, ViewerTests) {
    StoreViewer(10, 60, 20);
    // The viewer's height is 60, and the test is strict.
    EXPECT_TRUE(Runs("JHEIGHT 59 yes"));
    EXPECT_FALSE(Runs("JHEIGHT 60 yes"));
    // The viewer is at x 10, z 20. Corners come in either order and the edges are inclusive, so
    // boxes touching 10 or 20 hold it.
    for (const char* box : {"JBOX 10 20 30 40 yes", "JBOX 30 40 10 20 yes", "JBOX 30 20 10 40 yes",
                            "JBOX 0 0 10 20 yes"})
        EXPECT_TRUE(Runs(box)) << box;
    EXPECT_FALSE(Runs("JBOX 11 20 30 40 yes"));
    EXPECT_FALSE(Runs("JBOX 0 0 9 30 yes"));
    // (13 - 10)² + (24 - 20)² = 25.
    EXPECT_FALSE(Runs("JNEAR 13 24 5 yes"));
    EXPECT_TRUE(Runs("JNEAR 13 24 6 yes"));
    // A radius whose square does not fit 32 signed bits.
    StoreViewer(-30000, 0, 0);
    // dx is 60000, and 60000² = 3.6e9. 65535² is about 4.29e9, which is larger, while 59999² =
    // 3599880001 is not. The comparison is made in a width that holds both.
    EXPECT_TRUE(Runs("JNEAR 30000 0 65535 yes"));
    EXPECT_FALSE(Runs("JNEAR 30000 0 59999 yes"));
}

TEST_F(ScriptWorldOpsTest, CameraAndHeights) {
    Runs("SETCAM 11 22 33 44");
    CameraState camera;
    // SETCAM writes to the world view's camera, not to the stored record.
    ASSERT_EQ(world_.GetCameraState(&camera), 0);
    EXPECT_EQ(camera.x, 11);
    EXPECT_EQ(camera.height, 22);
    EXPECT_EQ(camera.z, 33);
    EXPECT_EQ(camera.yaw, 44);

    StoreViewer(0, 100, 0);
    Runs("LOWLIMIT 120");  // above the eye: the eye goes up
    EXPECT_EQ(Stored().lowerLimit, 120 * 4096);
    EXPECT_EQ(Stored().height, 120);
    Runs("UPLIMIT 150");  // above the eye: the eye stays
    EXPECT_EQ(Stored().upperLimit, 150 * 4096);
    EXPECT_EQ(Stored().height, 120);
    // A ceiling below the eye at 120 pulls the eye down to it.
    Runs("UPLIMIT 110");
    EXPECT_EQ(Stored().height, 110);
    Runs("EYE 130");
    EXPECT_EQ(Stored().height, 130);

    gGameState.SetRestHeight(100);
    // Every height drops by 10: lower 120 to 110, upper 110 to 100, rest 100 to 90, eye 130 to
    // 120.
    Runs("LOWER_ALL 10");
    EXPECT_EQ(Stored().lowerLimit, 110 * 4096);
    EXPECT_EQ(Stored().upperLimit, 100 * 4096);
    EXPECT_EQ(Stored().restHeight, 90);
    EXPECT_EQ(Stored().height, 120);
    Runs("RAISE_ALL 30");
    EXPECT_EQ(Stored().lowerLimit, 140 * 4096);
    EXPECT_EQ(Stored().upperLimit, 130 * 4096);
    EXPECT_EQ(Stored().restHeight, 120);
    EXPECT_EQ(Stored().height, 150);
    // After RAISE_ALL the world view's camera holds the new eye height too.
    ASSERT_EQ(world_.GetCameraState(&camera), 0);
    EXPECT_EQ(camera.height, 150);
}

TEST_F(ScriptWorldOpsTest, RenderRememberAndRecall) {
    const CameraState first = At(7, 8, 9);
    world_.SetCameraState(&first);
    // RENDER logs one frame and copies the current camera into the stored record.
    Runs("RENDER");
    EXPECT_EQ(world_.calls, std::vector<std::string>{"frame"});
    EXPECT_EQ(Stored().x, 7);  // the stored camera is current

    gGameState.SetByte(kSceneActiveOffset, 1);
    Runs("RENDER");
    gGameState.SetByte(kSceneActiveOffset, 0);
    gGameState.SetWord(kRoomOffset, 0);
    Runs("RENDER");
    // Only the first RENDER drew: neither an active scene nor room 0 adds a frame.
    EXPECT_EQ(world_.calls.size(), 1u);  // no frame in a scene or the test room

    gGameState.SetWord(kRoomOffset, 12);
    Runs("REMEMBER");
    EXPECT_EQ(gGameState.Word(kRememberedRoomOffset), 12);
    const CameraState second = At(1, 2, 3);
    world_.SetCameraState(&second);
    // The stored record still holds 7, 8, 9 from the first RENDER, and recalling it overwrites the
    // camera set to 1, 2, 3.
    Runs("RECALL_CAM");
    CameraState camera;
    ASSERT_EQ(world_.GetCameraState(&camera), 0);
    EXPECT_EQ(camera.x, 7);
    EXPECT_EQ(camera.z, 9);
    Runs("STOPMOTION");
    EXPECT_EQ(world_.calls.back(), "stop motion");
}

TEST_F(ScriptWorldOpsTest, GroupsAnimationsAndZones) {
    world_.frames = {{4, 12}};
    world_.animDone = {{3, 0}, {4, 1}};
    Runs(
        "COLL_ON 1\nCOLL_OFF 0\nCOLL_ON 5\nATEX_RESTART 0\nATEX_PAUSE 1\nATEX_RESUME 0\n"
        "ATEX_MODE 1 2\nATEX_PAUSE 9\nZONE 6 1");
    const std::vector<std::string> expected = {"group 8 1", "group 7 0", "restart 3", "pause 4",
                                               "resume 3",  "mode 4 2",  "replay 4",  "zone 6 1"};
    EXPECT_EQ(world_.calls, expected);
    // Position 1 is texture 4 at frame 12; position 0 is texture 3 at the default frame 0.
    EXPECT_TRUE(Runs("JATEX_FRAME 1 12 yes"));
    EXPECT_FALSE(Runs("JATEX_FRAME 0 12 yes"));
    EXPECT_FALSE(Runs("JATEX_DONE 0 yes"));
    EXPECT_TRUE(Runs("JATEX_DONE 1 yes"));
    // Position 7 falls through even though a missing texture's done default would be 1.
    EXPECT_FALSE(Runs("JATEX_DONE 7 yes"));  // no such position in the table
}

}  // namespace
