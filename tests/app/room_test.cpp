// Rooms: the load sequence watched through recording services, the room section's tables, the
// world kept or loaded, the fatal world failure, the step, the pick and the flags.
#include "app/room.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_services.h"
#include "app/room_services.h"
#include "core/debug_log.h"
#include "core/disc_locator.h"
#include "core/file_manager.h"
#include "core/game_settings.h"
#include "game/camera_state.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "platform/headless_backend.h"
#include "platform/message_box.h"
#include "platform/resource_module.h"
#include "testkit/library_writer.h"
#include "testkit/map_record_writer.h"
#include "testkit/program_strings.h"
#include "testkit/scoped_install.h"
#include "testkit/script_assembler.h"
#include "testkit/temp_drive.h"
#include "windows/resource32.h"

namespace {

using testkit::LibraryMember;

// Every call is kept as a line of text; the world's answers are the test's to choose.
class RecordingPlaces : public RoomServices {
public:
    // The width decides where the caption box goes: the expected boxes fit x = (width - 520) / 2,
    // so 640 gives 60 and 800 gives 140.
    int ScreenWidth() override { return width; }
    void CloseMciDevice(int repaint) override { Log("close mci " + std::to_string(repaint)); }
    void PlaceCaptionBox(int x, int y, int w, int h, int frameFlags) override {
        Log("captions " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) +
            " " + std::to_string(h) + " " + std::to_string(frameFlags));
    }
    void StopCaptions() override { Log("stop captions"); }
    void FreeAllSounds() override { Log("free sounds"); }
    void StopMusic() override { Log("stop music"); }
    int HasWorld() override { return hasWorld; }
    // A world counts as loaded only when loadResult is 0, so a failed load leaves HasWorld at 0.
    int LoadWorld(const char* stem, int room, int gamma) override {
        Log(std::string("load world ") + stem + " " + std::to_string(room) + " " +
            std::to_string(gamma));
        if (loadResult == 0) hasWorld = 1;
        return loadResult;
    }
    // Unloading always clears the world, so a second unload in a row is only logged.
    void UnloadWorld() override {
        Log("unload world");
        hasWorld = 0;
    }
    void ResetWorldState() override { Log("reset world"); }
    void SetCameraState(const CameraState& camera) override {
        Log("camera " + std::to_string(camera.x) + " " + std::to_string(camera.z) + " " +
            std::to_string(camera.yaw));
    }
    void RenderFrame() override { Log("frame"); }
    int PickAtPoint(int x, int y) override {
        Log("pick " + std::to_string(x) + " " + std::to_string(y));
        return pickResult;
    }
    void EnterPlayMode() override { Log("play mode"); }
    void SetPanelsSaveUnder(int on) override { Log("save under " + std::to_string(on)); }
    void HidePlayPanels() override { Log("hide panels"); }
    // The box always answers 1, whatever its type.
    int ShowMessage(const char* text, const char* caption, int type) override {
        Log(std::string("box ") + caption + ": " + text + " " + std::to_string(type));
        return 1;
    }
    // Exit is only logged, so Load carries on and returns after a world failure.
    void ShutdownAndExit(int code) override { Log("exit " + std::to_string(code)); }

    void Log(std::string line) { calls.push_back(std::move(line)); }

    // The defaults are a 640-wide screen, no world loaded, loads that succeed and picks that hit
    // nothing.
    std::vector<std::string> calls;
    int width = 640;
    int hasWorld = 0;
    int loadResult = 0;
    int pickResult = -1;
};

// On a failed assembly the failure is reported, but the bytes are still returned, so the caller
// goes on with them.
std::string Program(const char* text) {
    const ScriptAssembly a = AssembleScript(text);
    EXPECT_TRUE(a.ok) << a.error;
    return std::string(a.program.begin(), a.program.end());
}

std::string Bytes(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The height is always 100; the recorded camera line shows only x, z and yaw.
CameraState Viewpoint(int16_t x, int16_t z, int16_t yaw) {
    CameraState camera;
    camera.x = x;
    camera.z = z;
    camera.height = 100;
    camera.yaw = yaw;
    return camera;
}

// Room 5: program 7, world in directory 61 (R05), three viewpoints.
testkit::RoomSectionSpec RoomFive() {
    testkit::RoomSectionSpec s;
    s.firstList = {1, 2, 3};
    s.secondList = {};
    s.script = 7;
    s.world = 61;
    s.sounds = {4, 9};
    s.speech = {{61, 1}, {61, 2}};
    s.movies = {{62, 5}};
    s.collisionGroups = {3};
    s.animatedTextures = {1, 2, 7};
    s.objects = {40, -2, 41};
    s.gamma = 3;
    return s;
}

class RoomTest : public testing::Test {
protected:
    // gLastSpeechLine starts at 12, so the -1 after a load shows that Load cleared it. Disc map
    // 'C' with one disc is why world paths begin with C:\DATA.
    RoomTest() {
        gGameState.ResetGame();
        gLastSpeechLine = 12;
        gLastPickedWorldId = gLastPickedObject = -1;
        settings_.discMap[0] = 'C';
        settings_.discCount = 1;
        ScanDiscDrives();
        WriteLibraries(RoomFive());
    }
    // Every file is closed, so no open file carries over to the next test.
    ~RoomTest() override { files_.CloseAll(); }

    // Room 6 differs from room 5 only in program 8 and world 62. Room 0 names program 55, the test
    // room. Room 3 names program 9, which ROOM.LS does not hold. Member r04 is 20 zero bytes and
    // r08 is one byte over Room::kRecordCapacity.
    void WriteLibraries(const testkit::RoomSectionSpec& five) {
        testkit::RoomSectionSpec six = RoomFive();
        six.script = 8;
        six.world = 62;
        testkit::RoomSectionSpec test = RoomFive();
        test.script = 55;
        testkit::RoomSectionSpec lost = RoomFive();
        lost.script = 9;  // no such program
        const std::vector<CameraState> views = {Viewpoint(0, 0, 0), Viewpoint(10, 20, 90),
                                                Viewpoint(30, 40, 180)};
        ASSERT_TRUE(testkit::WriteLibraryFile(
            drive_.Host("RMAP.LS"),
            {{"r05.dat", Bytes(testkit::WriteRoomMap(views, five))},
             LibraryMember("r06.dat", Bytes(testkit::WriteRoomMap(views, six)), true),
             {"r00.dat", Bytes(testkit::WriteRoomMap(views, test))},
             {"r03.dat", Bytes(testkit::WriteRoomMap(views, lost))},
             {"r04.dat", std::string(20, '\0')},
             {"r08.dat", std::string(Room::kRecordCapacity + 1, '\0')}}));
        // Room 5's program 7 is member r07.dat. Its entry 0 adds to byte variable 10 and its entry
        // 1 adds to byte variable 11, so the two counts show how often each entry ran.
        ASSERT_TRUE(testkit::WriteLibraryFile(
            drive_.Host("ROOM.LS"),
            {{"r07.dat", Program("entry 0\nADDB 10 1\nSTOP\nentry 1\nADDB 11 1\nSTOP\n")},
             {"r08.dat", Program("entry 0\nSETB 12 1\nSTOP\n")}}));
        // The test room's program sets byte variable 13, so a run of it can be told apart from a
        // run of a room's program.
        ASSERT_TRUE(testkit::WriteLibraryFile(
            drive_.Host("TEST.LS"), {{"test.dat", Program("entry 0\nSETB 13 1\nSTOP\n")}}));
    }
    // The camera is written into the game state record, where a load at viewpoint 0 takes its
    // place from.
    void StoreCamera(int16_t x, int16_t z, int16_t yaw) {
        WriteCameraState(Viewpoint(x, z, yaw), gGameState.Record() + kCameraOffset);
    }

    // Members are built in this order and destroyed in reverse, so every install follows its
    // object and is undone before the object goes.
    plat::ScopedBackend backend_{std::make_unique<plat::HeadlessBackend>()};
    testkit::TempDrive drive_;
    GameSettings settings_{"Dak.ini"};
    testkit::ScopedInstall<GameSettings> installSettings_{pgUserSettings, &settings_};
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
    testkit::ScopedProgramStrings strings_;  // the boxes' texts as the program ships them
    ScriptVM vm_;
    testkit::ScopedInstall<ScriptVM> installVm_{pgScriptVM, &vm_};
    Room room_;
    testkit::ScopedInstall<Room> installRoom_{pgRoom, &room_};
    ScopedGameServices services_;
    RecordingPlaces places_;
    ScopedRoomServices installPlaces_{places_};
};

TEST_F(RoomTest, LoadingARoomFollowsItsSequence) {
    // Variables 353 and 520 and the scene flag start set, so their values after the load show what
    // Load clears.
    gGameState.SetByteVar(353, 9);
    gGameState.SetByteVar(520, 9);
    gGameState.SetByte(kSceneActiveOffset, 1);
    vm_.pendingPositionFlag = 1;
    vm_.SetNextVolume(30);
    places_.width = 800;
    // Viewpoint 2 is the third view, (30, 40, 180). The world path joins the disc, DATA, the R05
    // directory and the stem, and the 3 after room 5 is the section's gamma.
    ASSERT_EQ(room_.Load(5, 2), 1);
    const std::vector<std::string> expected = {
        "close mci 0",  "captions 140 5 520 105 0",          "free sounds",      "unload world",
        "unload world", "load world C:\\DATA\\R05\\R05 5 3", "camera 30 40 180", "play mode"};
    EXPECT_EQ(places_.calls, expected);
    EXPECT_EQ(gLastSpeechLine, -1);
    EXPECT_EQ(gGameState.GetByteVar(353), 0);
    EXPECT_EQ(gGameState.GetByteVar(520), 0);
    EXPECT_EQ(gGameState.GetByteVar(471), 0);
    // A new room puts the default volume at 100, and the one-shot volume of 30 is dropped.
    EXPECT_EQ(gGameState.GetByteVar(kDefaultVolumeVar), 100);
    EXPECT_EQ(vm_.NextVolume(), 100);  // the one-shot volume was cleared
    EXPECT_EQ(gGameState.Word(kRoomOffset), 5);
    EXPECT_EQ(gGameState.Byte(kViewpointOffset), 2);
    EXPECT_EQ(gGameState.Byte(kSceneActiveOffset), 0);
    EXPECT_EQ(gGameState.gameActive, 1);
    EXPECT_EQ(gGameState.stateChanged, 1);
    EXPECT_EQ(vm_.pendingPositionFlag, 0);
    EXPECT_EQ(vm_.runRequest, 1);
    // A program counter of 0 or more means a program is loaded; -1 means none.
    EXPECT_GE(vm_.Pc(), 0);
    EXPECT_EQ(room_.currentRoom, 5);
    EXPECT_EQ(room_.flags, Room::kLoaded);

    // The tables in the order of the section.
    ASSERT_EQ(vm_.soundCount, 2);
    EXPECT_EQ(vm_.SoundId(1), 9);
    EXPECT_EQ(vm_.speechFiles[1].file, 2);
    EXPECT_EQ(vm_.speechFiles[2].directory, -1);
    EXPECT_EQ(vm_.movieFiles[0].directory, 62);
    EXPECT_EQ(vm_.movieFiles[1].directory, -1);
    EXPECT_EQ(vm_.CollisionGroupId(0), 3);
    EXPECT_EQ(vm_.animCount, 3);
    EXPECT_EQ(vm_.ObjectId(0), 40);
    EXPECT_EQ(vm_.ObjectId(1), -1);
    EXPECT_EQ(vm_.ObjectId(2), 41);

    // The set-up entry runs at the next run; the room is started, then stepped.
    vm_.Run();
    EXPECT_EQ(gGameState.GetByteVar(10), 1);
    EXPECT_EQ(room_.flags, Room::kStarted);
    places_.calls.clear();
    // Each step renders one frame when a world is present and runs entry 1 once, so variable 11
    // counts the steps.
    room_.Step();
    EXPECT_EQ(places_.calls, std::vector<std::string>{"frame"});
    EXPECT_EQ(room_.flags, Room::kStarted | Room::kStepped);
    EXPECT_EQ(room_.IsStarted(), 1);
    EXPECT_EQ(room_.HasStepped(), 1);
    EXPECT_EQ(gGameState.GetByteVar(11), 1);
    room_.Step();
    EXPECT_EQ(gGameState.GetByteVar(11), 2);
    EXPECT_EQ(gGameState.GetByteVar(10), 1);  // entry 0 ran once
}

// Loading the same room again with a world present resets that world instead of reloading it.
// Viewpoint 0 takes the camera stored in the game state, and the default volume is kept.
TEST_F(RoomTest, TheSameRoomResetsItsWorldAndViewpointZeroKeepsThePlace) {
    ASSERT_EQ(room_.Load(5, 1), 1);
    StoreCamera(77, 88, 45);
    gGameState.SetByteVar(kDefaultVolumeVar, 40);
    places_.calls.clear();
    ASSERT_EQ(room_.Load(5, 0), 1);
    const std::vector<std::string> expected = {"close mci 0",     "captions 60 5 520 105 0",
                                               "free sounds",     "reset world",
                                               "camera 77 88 45", "play mode"};
    EXPECT_EQ(places_.calls, expected);
    EXPECT_EQ(gGameState.GetByteVar(kDefaultVolumeVar), 40);
    // Byte variable 471 is 1 only after a reload of the same room; a new room left it 0 in the
    // first test.
    EXPECT_EQ(gGameState.GetByteVar(471), 1);
    EXPECT_EQ(gGameState.Byte(kViewpointOffset), 0);

    // Another room: the old world goes before the new one loads.
    places_.calls.clear();
    // A different room unloads the old world before it loads its own, and the volume goes back to
    // 100.
    ASSERT_EQ(room_.Load(6, 1), 1);
    const std::vector<std::string> other = {
        "close mci 0",  "captions 60 5 520 105 0",           "free sounds",     "unload world",
        "unload world", "load world C:\\DATA\\R06\\R06 6 3", "camera 10 20 90", "play mode"};
    EXPECT_EQ(places_.calls, other);
    EXPECT_EQ(gGameState.GetByteVar(kDefaultVolumeVar), 100);
}

TEST_F(RoomTest, ARecordThatCannotBeReadChangesNothing) {
    ASSERT_EQ(room_.Load(5, 1), 1);
    const size_t programSize = vm_.ProgramSize();
    const int32_t pc = vm_.Pc();
    room_.flags = Room::kStarted | Room::kStepped;
    gGameState.stateChanged = 0;
    struct Case {
        int room;
        const char* why;
    };
    // Each case fails in reading the record: no member, a record too short or too long, a room
    // number outside two digits, and a negative room.
    for (const Case& c : {Case{9, "no member"}, Case{4, "shorter than its first viewpoint"},
                          Case{8, "larger than the buffer"}, Case{100, "no two-digit name"},
                          Case{-1, "negative"}}) {
        places_.calls.clear();
        EXPECT_EQ(room_.Load(c.room, 1), 0) << c.why;
        // Only the steps before the record is read have happened: the video device was closed and
        // the captions were placed.
        EXPECT_EQ(places_.calls.size(), 2u) << c.why;  // the video device and the captions
        EXPECT_EQ(room_.currentRoom, 5) << c.why;
        EXPECT_EQ(room_.flags, Room::kStarted | Room::kStepped) << c.why;
        EXPECT_EQ(gGameState.Word(kRoomOffset), 5) << c.why;
        EXPECT_EQ(gGameState.stateChanged, 0) << c.why;
        EXPECT_EQ(vm_.ProgramSize(), programSize) << c.why;
        EXPECT_EQ(vm_.Pc(), pc) << c.why;
    }
    // A failed read leaves no file open.
    EXPECT_EQ(files_.OpenCount(), 0);
}

TEST_F(RoomTest, TheTestRoomRunsTheTestProgramWithoutAWorld) {
    // Room 0 loads no world, so none of the world calls are made.
    ASSERT_EQ(room_.Load(0, 1), 1);
    const std::vector<std::string> expected = {"close mci 0", "captions 60 5 520 105 0",
                                               "free sounds", "play mode"};
    EXPECT_EQ(places_.calls, expected);
    vm_.Run();
    EXPECT_EQ(gGameState.GetByteVar(13), 1);
    places_.calls.clear();
    room_.Step();  // no world: no frame
    EXPECT_TRUE(places_.calls.empty());
    EXPECT_EQ(room_.HasStepped(), 1);
}

// The previous room's program does not run under a room whose own program is missing.
TEST_F(RoomTest, AMissingProgramRunsNothing) {
    // After room 5 loads, room 3 clears room 5's program, leaving an empty program and a counter
    // of -1.
    ASSERT_EQ(room_.Load(5, 1), 1);
    ASSERT_EQ(room_.Load(3, 1), 1);
    EXPECT_EQ(vm_.ProgramSize(), 0u);
    EXPECT_EQ(vm_.Pc(), -1);
    vm_.Run();
    room_.Step();
    EXPECT_EQ(gGameState.GetByteVar(10), 0);
    EXPECT_EQ(gGameState.GetByteVar(11), 0);
    // A missing program shows no message box; the report goes to standard error, as the later test
    // checks.
    EXPECT_EQ(
        dynamic_cast<plat::HeadlessBackend&>(plat::GetBackend()).MessageBoxes().History().size(),
        0u);
}

TEST_F(RoomTest, AProgramWithoutAPerPassEntryReportsOnceThenStaysSilent) {
    // With one declared entry the per-pass entry 1 is out of range; the first step reports it and
    // sets the counter to -1, so later steps report nothing.
    ASSERT_TRUE(testkit::WriteLibraryFile(drive_.Host("ROOM.LS"),
                                          {{"r07.dat", Program("entries 1\nentry 0\nSTOP\n")}}));
    ASSERT_EQ(room_.Load(5, 1), 1);
    vm_.Run();
    auto& boxes = dynamic_cast<plat::HeadlessBackend&>(plat::GetBackend()).MessageBoxes();
    room_.Step();
    ASSERT_EQ(boxes.History().size(), 1u);
    EXPECT_EQ(boxes.History()[0].request.text, "Script entrypoint# 1      Out of range.");
    EXPECT_EQ(vm_.Pc(), -1);
    room_.Step();
    room_.Step();
    EXPECT_EQ(boxes.History().size(), 1u);
}

TEST_F(RoomTest, APerPassEntryThatWaitsInsideItsRunRunsAgainNextPass) {
    // Entry 1 counts its runs, then waits for a flag that nothing sets.
    ASSERT_TRUE(testkit::WriteLibraryFile(
        drive_.Host("ROOM.LS"),
        {{"r07.dat", Program("entry 0\nSTOP\nentry 1\nADDB 11 1\nwait: JMP wait\n")}}));
    ASSERT_EQ(room_.Load(5, 1), 1);
    vm_.Run();
    // The endless wait does not hang the step: each pass runs entry 1 again from its start, and
    // the counter stays valid.
    for (int pass = 1; pass <= 3; ++pass) {
        room_.Step();
        EXPECT_EQ(gGameState.GetByteVar(11), pass);
        EXPECT_GE(vm_.Pc(), 0);
    }
}

TEST_F(RoomTest, AWorldThatDoesNotLoadSavesTellsAndExits) {
    // The games directory must exist for the emergency save to be written.
    std::filesystem::create_directories(drive_.Host("games"));
    places_.loadResult = -1;
    gGameState.stateChanged = 1;
    EXPECT_EQ(room_.Load(5, 1), 1);
    const auto exit = std::find(places_.calls.begin(), places_.calls.end(), "exit -1");
    ASSERT_NE(exit, places_.calls.end());
    // The box comes right after the failed load and right before the exit, so the two calls before
    // the exit are checked.
    ASSERT_GE(exit - places_.calls.begin(), 2);
    EXPECT_EQ(exit[-2], "load world C:\\DATA\\R05\\R05 5 3");
    EXPECT_EQ(exit[-1],
              "box Room Load Error: The VR Room could not be Loaded.  An Emergency Saved Game has "
              "been saved.  The game will now Exit. 2");
    EXPECT_TRUE(drive_.Exists("games/SAVEGAME.000"));
}

// The game tells the player nothing of a damaged room: the reason is printed on standard error
// even without debug output. Each case runs in a fresh process, whose standard error is matched.
TEST_F(RoomTest, ADamagedRoomIsReportedOnStandardErrorWithoutDebugOutput) {
    // The threadsafe style starts each child as a fresh run of the test binary.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        int room;
        const char* printed;
    };
    for (const Case& c : {Case{4, "Wardhall: Room: .* is too short"},
                          Case{8, "Wardhall: Room: .* cannot be read or exceeds"},
                          Case{3, "Wardhall: Room: program .* is missing"}}) {
        // std::_Exit ends the child at once without destructors or atexit handlers, so only what
        // Load printed is matched on standard error.
        EXPECT_EXIT(
            {
                gnDebugLevel = 0;
                (void)room_.Load(c.room, 1);
                std::_Exit(0);
            },
            testing::ExitedWithCode(0), c.printed)
            << c.room;
    }
}

TEST_F(RoomTest, AWorldFailureEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The parent's services are cleared here and put back after the child, so the child installs
    // services of its own.
    SetRoomServices(nullptr);
    EXPECT_EXIT(
        {
            // The shutdown before the exit deletes what it finds installed: the child hands it
            // objects of its own rather than the fixture's members.
            testkit::ScopedHandOvers objects;
            objects.Give(pgUserSettings, std::make_unique<GameSettings>("Dak.ini"));
            objects.Give(pgFileManager, std::make_unique<FileManager>(16));
            objects.Give(pgRes, std::make_unique<Resource32>(plat::GetModuleHandle(nullptr)));
            objects.Give(pgScriptVM, std::make_unique<ScriptVM>());
            Room* room = objects.Give(pgRoom, std::make_unique<Room>());
            ScopedRoomServices program(Places());
            room->Load(5, 1);  // no world view: the world cannot load
        },
        testing::ExitedWithCode(255), "");
    // The recording services go back in for the fixture's remaining members.
    SetRoomServices(&places_);
}

TEST_F(RoomTest, PickingKeepsTheLastPick) {
    ASSERT_EQ(room_.Load(5, 1), 1);
    // While no game is active a pick returns -1 and leaves the last pick as it was.
    gGameState.gameActive = 0;
    EXPECT_EQ(room_.PickHotspot(5, 5), -1);
    EXPECT_EQ(gLastPickedWorldId, -1);
    gGameState.gameActive = 1;
    struct Case {
        int world;
        int object;
    };
    // A picked world id returns its index in the room's object list: 41 is index 2 and 40 is index
    // 0. An id not in the list, 77, and a miss, -1, both give -1, and the last pick is recorded
    // either way.
    for (const Case& c : {Case{41, 2}, Case{40, 0}, Case{77, -1}, Case{-1, -1}}) {
        places_.pickResult = c.world;
        EXPECT_EQ(room_.PickHotspot(100, 200), c.object) << c.world;
        EXPECT_EQ(gLastPickedWorldId, c.world);
        EXPECT_EQ(gLastPickedObject, c.object);
    }
    EXPECT_EQ(places_.calls.back(), "pick 100 200");
}

TEST_F(RoomTest, FlagsGoFromLoadedToStartedToStepped) {
    ASSERT_EQ(room_.Load(5, 1), 1);
    EXPECT_EQ(room_.IsStarted(), 0);
    EXPECT_EQ(room_.HasStepped(), 0);
    room_.MarkStarted();
    EXPECT_EQ(room_.flags, Room::kStarted);
    // Starting again does nothing, since only a room in the loaded state moves to started.
    room_.MarkStarted();  // only a loaded room changes
    EXPECT_EQ(room_.flags, Room::kStarted);
    room_.Step();
    EXPECT_EQ(room_.flags, Room::kStarted | Room::kStepped);
    room_.MarkStarted();
    EXPECT_EQ(room_.flags, Room::kStarted | Room::kStepped);
    // A new load brings the flags back to loaded alone.
    ASSERT_EQ(room_.Load(5, 1), 1);
    EXPECT_EQ(room_.flags, Room::kLoaded);
}

TEST_F(RoomTest, DamagedSectionsAreReadWithinTheRecord) {
    // The section offset points past the record: no program, nothing runs.
    std::vector<uint8_t> far = testkit::WriteRoomMap({Viewpoint(1, 1, 1)}, RoomFive());
    far[4] = 0xFF;
    far[5] = 0x7F;
    // Lists without end marks: the record ends inside the first list.
    std::vector<uint8_t> cut = testkit::WriteRoomMap({Viewpoint(1, 1, 1)}, RoomFive());
    cut.resize(8 + 28 + 4);
    ASSERT_TRUE(testkit::WriteLibraryFile(drive_.Host("RMAP.LS"),
                                          {{"r05.dat", Bytes(far)}, {"r06.dat", Bytes(cut)}}));
    for (int room : {5, 6}) {
        // Both damaged records still load, but neither yields a program.
        ASSERT_EQ(room_.Load(room, 0), 1) << room;
        EXPECT_EQ(vm_.ProgramSize(), 0u) << room;
        EXPECT_EQ(vm_.Pc(), -1) << room;
    }
    // A viewpoint past the ones the record holds leaves the viewer alone.
    ASSERT_TRUE(testkit::WriteLibraryFile(
        drive_.Host("RMAP.LS"),
        {{"r05.dat", Bytes(testkit::WriteRoomMap({Viewpoint(1, 1, 1)}, RoomFive()))}}));
    places_.calls.clear();
    // Room 5 now holds a single view, so viewpoint 200 leaves the camera unset.
    ASSERT_EQ(room_.Load(5, 200), 1);
    for (const std::string& call : places_.calls)
        EXPECT_NE(call.rfind("camera", 0), 0u) << call;
}

}  // namespace

namespace {

// Opcode 19 inside a run: the new room's set-up entry continues in the same run; a room that
// cannot be read leaves the program and the script goes on after the opcode.
TEST_F(RoomTest, ARoomChangeInsideARunContinuesWithTheNewSetUpEntry) {
    ASSERT_TRUE(testkit::WriteLibraryFile(
        drive_.Host("ROOM.LS"),
        {{"r07.dat", Program("entries 4\n"
                             "entry 0\nADDB 10 1\nSTOP\n"
                             "entry 1\nSTOP\n"
                             "entry 2\nROOM 9 1\nSETB 14 1\nROOM 6 2\nSETB 15 1\nSTOP\n"
                             "entry 3\nROOM 5 0\nSTOP\n")},
         {"r08.dat", Program("entry 0\nSETB 12 1\nSTOP\n")}}));
    ASSERT_EQ(room_.Load(5, 1), 1);
    vm_.Run();
    EXPECT_EQ(gGameState.GetByteVar(10), 1);

    // The same room again: its world is reset, not reloaded, and entry 0 runs again.
    places_.hasWorld = 1;
    places_.calls.clear();
    ASSERT_EQ(vm_.RunEntry(1), 1);
    EXPECT_EQ(gGameState.GetByteVar(10), 2);
    EXPECT_NE(std::find(places_.calls.begin(), places_.calls.end(), "reset world"),
              places_.calls.end());
    EXPECT_EQ(std::count_if(places_.calls.begin(), places_.calls.end(),
                            [](const std::string& c) { return c.rfind("load world", 0) == 0; }),
              0);
    // The set-up entry ran inside the run, so the room is already started.
    EXPECT_EQ(room_.flags, Room::kStarted);

    ASSERT_EQ(vm_.RunEntry(0), 1);
    // The failed change to room 9 returns to the script, which sets variable 14 and goes on to
    // room 6.
    EXPECT_EQ(gGameState.GetByteVar(14), 1);  // room 9 has no record: the script went on
    EXPECT_EQ(gGameState.GetByteVar(12), 1);  // room 6's set-up entry ran in the same run
    EXPECT_EQ(gGameState.GetByteVar(15), 0);  // the old program's rest did not
    EXPECT_EQ(room_.currentRoom, 6);
    EXPECT_EQ(gGameState.Byte(kViewpointOffset), 2);
    EXPECT_EQ(room_.flags, Room::kStarted);
    // No further run is pending, because the new room's set-up entry already ran in this run.
    EXPECT_EQ(vm_.runRequest, 0);
}

TEST_F(RoomTest, ReturningToTheRememberedRoomKeepsTheViewer) {
    ASSERT_TRUE(testkit::WriteLibraryFile(
        drive_.Host("ROOM.LS"),
        {{"r07.dat", Program("entry 0\nADDB 10 1\nSTOP\n")},
         {"r08.dat", Program("entries 3\nentry 0\nSTOP\nentry 2\nRETURN_ROOM\nSTOP\n")}}));
    // Room 5 is remembered; RETURN_ROOM goes back to it at viewpoint 0, so the camera stored in
    // room 6 is kept.
    gGameState.SetWord(kRememberedRoomOffset, 5);
    ASSERT_EQ(room_.Load(6, 1), 1);
    StoreCamera(5, 6, 7);
    places_.calls.clear();
    ASSERT_EQ(vm_.RunEntry(0), 1);
    EXPECT_EQ(room_.currentRoom, 5);
    EXPECT_EQ(gGameState.Byte(kViewpointOffset), 0);
    EXPECT_EQ(gGameState.GetByteVar(10), 1);
    EXPECT_NE(std::find(places_.calls.begin(), places_.calls.end(), "camera 5 6 7"),
              places_.calls.end());
}

}  // namespace

namespace {

TEST_F(RoomTest, TheEndOfTheGameStopsTheRun) {
    dynamic_cast<plat::HeadlessBackend&>(plat::GetBackend()).Time().SetStepPerRead(1);
    ASSERT_TRUE(testkit::WriteLibraryFile(
        drive_.Host("ROOM.LS"),
        {{"r07.dat", Program("entries 3\nentry 0\nSTOP\nentry 2\nENDGAME\nSETB 61 1\nSTOP\n")}}));
    ASSERT_EQ(room_.Load(5, 1), 1);
    // Variable 9 starts at 7, so finding it 0 shows the game state was reset.
    gGameState.SetByteVar(9, 7);
    ASSERT_EQ(vm_.RunEntry(0), 1);
    // ENDGAME stops the run, so the SETB after it never sets variable 61.
    EXPECT_EQ(vm_.stopFlag, 1);
    EXPECT_EQ(gGameState.GetByteVar(61), 0);
    EXPECT_EQ(gGameState.GetByteVar(9), 0);  // a new game state
    EXPECT_EQ(gGameState.gameActive, 0);
}

}  // namespace
