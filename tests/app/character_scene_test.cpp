// Character scenes: entering (records, program, tables, game-state fields, volumes), the step
// that keeps the stop flag, speaker colours and topic flags.
#include "app/character_scene.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/game_services.h"
#include "app/room_services.h"
#include "core/debug_log.h"
#include "core/file_manager.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "platform/headless_backend.h"
#include "testkit/library_writer.h"
#include "testkit/map_record_writer.h"
#include "testkit/scoped_install.h"
#include "testkit/script_assembler.h"
#include "testkit/temp_drive.h"

namespace {

// Each overridden room service appends one text line to calls, so a test can compare the exact
// order in which Enter drives the room. ScreenWidth returns width, and the caption box follows it:
// 640 gives "captions 15 420 580 80 1" and 800 gives "captions 75 500 580 100 1".
class RecordingPlaces : public RoomServices {
public:
    int ScreenWidth() override { return width; }
    void CloseMciDevice(int repaint) override { Log("close mci " + std::to_string(repaint)); }
    void PlaceCaptionBox(int x, int y, int w, int h, int frameFlags) override {
        Log("captions " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) +
            " " + std::to_string(h) + " " + std::to_string(frameFlags));
    }
    void StopCaptions() override { Log("stop captions"); }
    void FreeAllSounds() override { Log("free sounds"); }
    void StopMusic() override { Log("stop music"); }
    void SetPanelsSaveUnder(int on) override { Log("save under " + std::to_string(on)); }
    void HidePlayPanels() override { Log("hide panels"); }
    void Log(std::string line) { calls.push_back(std::move(line)); }

    std::vector<std::string> calls;
    int width = 640;
};

// If assembly fails, the test records a non-fatal failure with the assembler's error and still
// returns whatever bytes came back. The bytes are turned into a string so they can be a library
// member.
std::string Program(const char* text) {
    const ScriptAssembly a = AssembleScript(text);
    EXPECT_TRUE(a.ok) << a.error;
    return std::string(a.program.begin(), a.program.end());
}

// Copies raw bytes into a string, the form WriteLibraryFile takes for member contents.
std::string Bytes(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class CharacterSceneTest : public testing::Test {
protected:
    // Builds two libraries on the temporary drive. CMAP.LS holds character 1's record (script 2,
    // movies 5 and 6, speech 7), character 2's record, and an oversized c03.dat one byte past
    // kRecordCapacity. CHAR.LS holds only c02.dat, whose entries 0, 1 and 3 set byte variables 20,
    // 21 and 22. The tests below show character 1 loading that program.
    CharacterSceneTest() {
        gGameState.ResetGame();
        testkit::SceneMapSpec one;
        one.firstList = {7, 8};
        one.script = 2;
        one.movies = {{1, 5}, {1, 6}};
        one.speech = {{1, 7}};
        // A copy of the first record that differs only in its script number, so no CHAR.LS member
        // matches it.
        testkit::SceneMapSpec lost = one;
        lost.script = 40;
        EXPECT_TRUE(testkit::WriteLibraryFile(
            drive_.Host("CMAP.LS"),
            {{"c01.dat", Bytes(testkit::WriteSceneMap(one))},
             {"c02.dat", Bytes(testkit::WriteSceneMap(lost))},
             {"c03.dat", std::string(CharacterScene::kRecordCapacity + 1, '\0')}}));
        EXPECT_TRUE(testkit::WriteLibraryFile(
            drive_.Host("CHAR.LS"), {{"c02.dat", Program("entries 4\n"
                                                         "entry 0\nSETB 20 1\nSTOP\n"
                                                         "entry 1\nADDB 21 1\nSTOP\n"
                                                         "entry 3\nSETB 22 1\nSTOP\n")}}));
    }
    // Closing every file here keeps the OpenCount check in
    // AMissingRecordReturnsZeroAndChangesNothing about the scene's own opens only.
    ~CharacterSceneTest() override { files_.CloseAll(); }

    // Reads a character's stored topic bits from the game state, not from the scene manager.
    std::array<uint8_t, kCharacterFlagBytes> Flags(int character) {
        std::array<uint8_t, kCharacterFlagBytes> flags{};
        gGameState.GetCharacterFlags(character, flags.data());
        return flags;
    }

    // Members are built in declaration order and destroyed in reverse. Each install therefore
    // comes after the object it installs and is undone before that object dies.
    plat::ScopedBackend backend_{std::make_unique<plat::HeadlessBackend>()};
    testkit::TempDrive drive_;
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
    ScriptVM vm_;
    testkit::ScopedInstall<ScriptVM> installVm_{pgScriptVM, &vm_};
    CharacterScene scene_;
    RecordingPlaces places_;
    ScopedRoomServices installPlaces_{places_};
};

TEST_F(CharacterSceneTest, EnteringLoadsProgramTablesAndGameState) {
    // Both values are set away from their defaults so the asserts below show that Enter resets
    // them. The flag is cleared and the next volume goes from 30 to 100.
    vm_.pendingPositionFlag = 1;
    vm_.SetNextVolume(30);
    ASSERT_EQ(scene_.Enter(1, 0), 1);
    const std::vector<std::string> expected = {"close mci 0",
                                               "save under 0",
                                               "hide panels",
                                               "stop music",
                                               "free sounds",
                                               "stop captions",
                                               "captions 15 420 580 80 1",
                                               "save under 1"};
    EXPECT_EQ(places_.calls, expected);
    EXPECT_EQ(scene_.CurrentCharacter(), 1);
    EXPECT_EQ(gGameState.Word(kSceneOffset), 1);
    EXPECT_EQ(gGameState.Word(kSceneEntryOffset), 0);
    EXPECT_EQ(gGameState.Byte(kSceneActiveOffset), 1);
    EXPECT_EQ(gGameState.gameActive, 1);
    EXPECT_EQ(gGameState.stateChanged, 1);
    EXPECT_EQ(vm_.pendingPositionFlag, 0);
    EXPECT_EQ(vm_.runRequest, 1);
    EXPECT_EQ(gGameState.GetByteVar(kDefaultVolumeVar), 100);
    EXPECT_EQ(vm_.NextVolume(), 100);
    // Movies first in a scene's record.
    EXPECT_EQ(vm_.movieFiles[0].file, 5);
    EXPECT_EQ(vm_.movieFiles[1].file, 6);
    // Unused table slots have directory -1, so the slot after the record's last movie or speech
    // file marks where the list ends.
    EXPECT_EQ(vm_.movieFiles[2].directory, -1);
    EXPECT_EQ(vm_.speechFiles[0].file, 7);
    EXPECT_EQ(vm_.speechFiles[1].directory, -1);
    // Entry 0 was chosen by Enter, so SETB 20 1 runs.
    vm_.Run();
    EXPECT_EQ(gGameState.GetByteVar(20), 1);
}

TEST_F(CharacterSceneTest, AnEntryOtherThanZeroKeepsTheDefaultVolume) {
    gGameState.SetByteVar(kDefaultVolumeVar, 40);
    places_.width = 800;
    ASSERT_EQ(scene_.Enter(1, 3), 1);
    // Index 6 is the caption box call in the fixed order checked by the first test.
    EXPECT_EQ(places_.calls[6], "captions 75 500 580 100 1");
    EXPECT_EQ(gGameState.GetByteVar(kDefaultVolumeVar), 40);
    EXPECT_EQ(gGameState.Word(kSceneEntryOffset), 3);
    vm_.Run();
    EXPECT_EQ(gGameState.GetByteVar(22), 1);
    // Only entry 3 ran; entry 0's variable stays 0.
    EXPECT_EQ(gGameState.GetByteVar(20), 0);
}

TEST_F(CharacterSceneTest, StepRunsThePerPassEntryAndKeepsTheStopFlag) {
    // Enter and Run execute entry 0 only, so variable 21 counts nothing but the Step calls. Three
    // steps give 3.
    ASSERT_EQ(scene_.Enter(1, 0), 1);
    vm_.Run();
    for (uint8_t stop : {1, 0, 1}) {
        vm_.stopFlag = stop;
        scene_.Step();
        EXPECT_EQ(vm_.stopFlag, stop);
    }
    EXPECT_EQ(gGameState.GetByteVar(21), 3);
}

TEST_F(CharacterSceneTest, AMissingRecordReturnsZeroAndChangesNothing) {
    ASSERT_EQ(scene_.Enter(1, 0), 1);
    gGameState.stateChanged = 0;
    places_.calls.clear();
    // Character 9 has no record, 3 has an oversized one, and 100 and -1 lie out of range. Each
    // must return 0 and leave the room, the current character and the game state untouched.
    for (int character : {9, 3, 100, -1}) {
        EXPECT_EQ(scene_.Enter(character, 0), 0) << character;
        EXPECT_TRUE(places_.calls.empty()) << character;
        EXPECT_EQ(scene_.CurrentCharacter(), 1);
        EXPECT_EQ(gGameState.stateChanged, 0);
        // A program counter of 0 or more shows that character 1's program is still loaded.
        EXPECT_GE(vm_.Pc(), 0);
    }
    EXPECT_EQ(files_.OpenCount(), 0);
}

// The earlier scene's program does not run under a scene whose program is missing.
TEST_F(CharacterSceneTest, AMissingProgramRunsNothing) {
    ASSERT_EQ(scene_.Enter(1, 0), 1);
    // Enter still returns 1 when the record names a program CHAR.LS lacks. It unloads the old
    // program (Pc -1), so neither Run nor Step sets a variable.
    ASSERT_EQ(scene_.Enter(2, 0), 1);
    EXPECT_EQ(scene_.CurrentCharacter(), 2);
    EXPECT_EQ(vm_.Pc(), -1);
    vm_.Run();
    scene_.Step();
    EXPECT_EQ(gGameState.GetByteVar(20), 0);
    EXPECT_EQ(gGameState.GetByteVar(21), 0);
}

// A damaged scene record or program is printed on standard error even without debug output;
// each case runs in a fresh process, whose standard error is matched.
TEST_F(CharacterSceneTest, ADamagedSceneIsReportedOnStandardErrorWithoutDebugOutput) {
    // The threadsafe style runs each death test in a newly started copy of the test binary, so the
    // child builds its own fixture.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        int character;
        const char* printed;
    };
    for (const Case& c : {Case{9, "Wardhall: CharacterScene: .* cannot be read"},
                          Case{2, "Wardhall: CharacterScene: program .* is missing"}}) {
        // The child silences debug output and leaves through _Exit, which skips destructors and
        // exit handlers. The regex can only match text the scene itself wrote to standard error.
        EXPECT_EXIT(
            {
                gnDebugLevel = 0;
                (void)scene_.Enter(c.character, 0);
                std::_Exit(0);
            },
            testing::ExitedWithCode(0), c.printed)
            << c.character;
    }
}

TEST_F(CharacterSceneTest, SpeakerColours) {
    struct Case {
        int speaker;
        uint32_t rgb;
    };
    // The cases sit on both sides of 1 and 69, showing where the second colour starts and stops,
    // with negative and large speakers taking the first.
    for (const Case& c : {Case{0, 0x00C000}, Case{1, 0x0094FC}, Case{69, 0x0094FC},
                          Case{70, 0x00C000}, Case{200, 0x00C000}, Case{-5, 0x00C000}})
        EXPECT_EQ(scene_.SpeakerColor(c.speaker), c.rgb) << c.speaker;
}

TEST_F(CharacterSceneTest, TopicFlags) {
    uint8_t stored[kCharacterFlagBytes] = {};
    // Topic n is bit n%8 of byte n/8: topic 5 is bit 5 of byte 0, 127 is 0x80 in byte 15, 9 is
    // 0x02 in byte 1.
    stored[0] = 1 << 5;
    gGameState.SetCharacterFlags(1, stored);
    // Enter copies character 1's stored bits into the scene, so TopicAsked reads them.
    ASSERT_EQ(scene_.Enter(1, 0), 1);
    EXPECT_EQ(scene_.TopicAsked(5), 1);
    EXPECT_EQ(scene_.TopicAsked(6), 0);

    // The current character: in the manager and in the game state.
    scene_.SetTopicAsked(1, 5, 0);
    EXPECT_EQ(scene_.TopicAsked(5), 0);
    EXPECT_EQ(Flags(1)[0], 0);
    scene_.MarkTopicAsked(127);
    EXPECT_EQ(scene_.TopicAsked(127), 1);
    EXPECT_EQ(Flags(1)[15], 0x80);

    // Another character: its stored flags only.
    scene_.SetTopicAsked(3, 9, 1);
    EXPECT_EQ(Flags(3)[1], 0x02);
    // TopicAsked reads the current character's bits only, so character 3's topic 9 is not seen.
    EXPECT_EQ(scene_.TopicAsked(9), 0);
    scene_.SetTopicAsked(3, 9, 0);
    EXPECT_EQ(Flags(3)[1], 0);

    // Characters from 20 on and topics outside 0-127 store nothing.
    const std::vector<uint8_t> before(gGameState.Record(), gGameState.Record() + kGameStateSize);
    scene_.SetTopicAsked(25, 1, 1);
    scene_.SetTopicAsked(1, 128, 1);
    scene_.SetTopicAsked(1, -1, 1);
    EXPECT_EQ(std::vector<uint8_t>(gGameState.Record(), gGameState.Record() + kGameStateSize),
              before);
    EXPECT_EQ(scene_.TopicAsked(128), 0);
    EXPECT_EQ(scene_.TopicAsked(-1), 0);
}

}  // namespace

namespace {

// Opcode 20 inside a run: the scene's set-up entry continues in the same run.
TEST_F(CharacterSceneTest, ASceneEnteredInsideARunContinuesWithItsSetUpEntry) {
    // Installing the scene lets the SCENE opcode reach it. SCENE 9 finds no record and falls
    // through to SETB 23. SCENE 1 swaps in character 1's program and jumps to its entry 0 within
    // the same Run, so SETB 24 after it never executes.
    ScopedGameServices services;
    testkit::ScopedInstall<CharacterScene> installScene(pgCharacterScene, &scene_);
    const ScriptAssembly a =
        AssembleScript("entry 0\nSCENE 9\nSETB 23 1\nSCENE 1\nSETB 24 1\nSTOP\n");
    ASSERT_TRUE(a.ok) << a.error;
    ASSERT_EQ(vm_.LoadProgramBytes(a.program.data(), a.program.size()), 1);
    ASSERT_EQ(vm_.GotoEntry(0, 1), 1);
    vm_.runRequest = 1;
    vm_.Run();
    EXPECT_EQ(gGameState.GetByteVar(23), 1);  // no record for 9: the script went on
    EXPECT_EQ(gGameState.GetByteVar(20), 1);  // the scene's entry 0 ran in the same run
    EXPECT_EQ(gGameState.GetByteVar(24), 0);
    EXPECT_EQ(scene_.CurrentCharacter(), 1);
    EXPECT_EQ(vm_.runRequest, 0);
}

TEST_F(CharacterSceneTest, SceneOpcodesForResumeEntryTopicsAndDisc) {
    ScopedGameServices services;
    testkit::ScopedInstall<CharacterScene> installScene(pgCharacterScene, &scene_);
    ASSERT_EQ(scene_.Enter(1, 0), 1);
    // SCENE_RESUME stores entry 7. TOPIC_ASKED 1 12 1 sets bit 4 of byte 1 (0x10) for the current
    // character in the scene and in storage. TOPIC_ASKED 4 3 1 sets bit 3 of byte 0 (0x08) for
    // character 4's stored flags. DISC 2 sets the preferred disc byte.
    const ScriptAssembly a = AssembleScript(
        "entry 0\nSCENE_RESUME 7\nTOPIC_ASKED 1 12 1\nTOPIC_ASKED 4 3 1\nDISC 2\nSTOP\n");
    ASSERT_TRUE(a.ok) << a.error;
    ASSERT_EQ(vm_.LoadProgramBytes(a.program.data(), a.program.size()), 1);
    ASSERT_EQ(vm_.GotoEntry(0, 1), 1);
    vm_.Run();
    EXPECT_EQ(gGameState.Word(kSceneEntryOffset), 7);
    EXPECT_EQ(scene_.TopicAsked(12), 1);
    EXPECT_EQ(Flags(1)[1], 0x10);
    EXPECT_EQ(Flags(4)[0], 0x08);
    EXPECT_EQ(gGameState.Byte(kPreferredDiscOffset), 2);
}

}  // namespace
