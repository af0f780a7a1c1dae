/*
 * Drives ScriptVM through assembled programs on a headless backend and checks what the runs leave
 * behind: byte and word variables, the response menu, message boxes, special-screen launches,
 * volumes, id tables, room flags, timers, music flags and a pending camera position. The fixture
 * swaps the special-screen table for a recording copy and installs its screen, room, world view
 * and VM into the globals the VM uses; the destructor puts the real table back. Member order
 * matters: backend_ comes before headless_, whose cast reads the installed backend, and the
 * ScopedInstall members come last so they install after the objects exist and uninstall before
 * those are destroyed.
 */
#include "game/script_vm.h"

#include <gtest/gtest.h>

#include "app/game_services.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/main_loop.h"
#include "app/room.h"
#include "engine/world_view.h"
#include "game/game_state.h"
#include "interface/game_screen.h"
#include "interface/response_menu.h"
#include "interface/travel_panel.h"
#include "media/music.h"
#include "platform/backend.h"
#include "platform/headless_backend.h"
#include "platform/keyboard.h"
#include "platform/message_box.h"
#include "platform/resource_module.h"
#include "puzzles/special_screen_table.h"
#include "testkit/panel_probe.h"
#include "testkit/program_strings.h"
#include "testkit/recording_panels.h"
#include "testkit/scoped_install.h"
#include "testkit/script_assembler.h"
#include "windows/msg_box.h"
#include "windows/resource32.h"

namespace {

// A recording double of the special screens: each launch is kept with its row's name, and the
// screen leaves the outcome the test chose.
struct SpecialScreenLaunch {
    // The name SpecialScreenName gives for the launched row; a and b are the two arguments passed
    // to the launcher.
    std::string screen;
    int32_t a;
    int32_t b;
};
// Launchers are plain function pointers with no context, so launches are kept in a global; the
// fixture constructor clears it for each test.
std::vector<SpecialScreenLaunch> gLaunches;
// Written into kPuzzleOutcomeVar by every recorded launch, so a test picks the outcome a script
// will read back.
uint8_t gChosenOutcome = 0;

// One instantiation per row, so each function pointer carries its own row index into the recorded
// name.
template <size_t Row>
void RecordLaunch(int32_t a, int32_t b) {
    gLaunches.push_back({SpecialScreenName(Row), a, b});
    gGameState.SetByteVar(kPuzzleOutcomeVar, gChosenOutcome);
}

// Expands the index pack into one row per index, keeping the real row's flags; a row gets a
// recording launcher only where the real row has a launcher, so rows without one still start
// nothing.
template <size_t... Row>
std::array<SpecialScreenRow, kSpecialScreenRows> RecordingRows(std::index_sequence<Row...>) {
    const SpecialScreenRow* real = SpecialScreenRows();
    return {SpecialScreenRow{real[Row].launcher ? RecordLaunch<Row> : nullptr, real[Row].flags}...};
}

class ScriptVMTest : public ::testing::Test {
protected:
    // The headless backend is installed first; the static_cast is valid only because GetBackend
    // now returns that same object.
    ScriptVMTest()
        : backend_(std::make_unique<plat::HeadlessBackend>()),
          headless_(static_cast<plat::HeadlessBackend*>(&plat::GetBackend())) {
        gGameState.ResetGame();
        gLaunches.clear();
        gChosenOutcome = 0;
        // recordingRows_ is filled in its member initializer, before this body runs, so the VM is
        // pointed at a complete table.
        SetSpecialScreenTable(recordingRows_.data());
    }
    // Restores the real launchers so later tests and suites do not see the recording ones.
    ~ScriptVMTest() override { RegisterSpecialScreens(); }

    // The ASSERTs leave only this helper on failure; the calling test goes on, with the failure
    // already recorded.
    void Load(const char* text) {
        const ScriptAssembly a = AssembleScript(text);
        ASSERT_TRUE(a.ok) << a.error;
        ASSERT_EQ(vm_.LoadProgramBytes(a.program.data(), a.program.size()), 1);
    }
    // The second argument 1 asks GotoEntry to report a missing entry in a message box, as
    // GotoEntryReportsAMissingEntryOnce shows.
    void RunAt(int entry) {
        ASSERT_EQ(vm_.GotoEntry(entry, 1), 1);
        vm_.Run();
    }
    uint8_t Var(int n) const { return gGameState.GetByteVar(n); }
    // A key held in the keyboard state shows whether a flush came since.
    static void HoldKey() {
        // Only 'A' is held, with the 0x80 down bit in the 256-entry state.
        uint8_t state[256] = {};
        state[static_cast<uint8_t>('A')] = 0x80;
        plat::SetKeyboardState(state);
    }
    // A cleared 'A' entry shows the state was flushed after HoldKey.
    static bool KeyboardFlushed() {
        uint8_t state[256];
        plat::GetKeyboardState(state);
        return state[static_cast<uint8_t>('A')] == 0;
    }

    plat::ScopedBackend backend_;
    ScopedGameServices services_;
    plat::HeadlessBackend* headless_;
    testkit::ScopedProgramStrings strings_;  // the box's texts as the program ships them
    testkit::RecordingGameScreen screen_;
    Room room_;
    WorldView world_;
    ScriptVM vm_;
    // Built from the real table at construction, one row per kSpecialScreenRows index.
    std::array<SpecialScreenRow, kSpecialScreenRows> recordingRows_ =
        RecordingRows(std::make_index_sequence<kSpecialScreenRows>());
    // Installs come after every object they point at, so destruction removes them first.
    testkit::ScopedInstall<GameScreen> installScreen_{pgGameScreen, &screen_};
    testkit::ScopedInstall<Room> installRoom_{pgRoom, &room_};
    testkit::ScopedInstall<WorldView> installWorld_{pgWorldView, &world_};
    testkit::ScopedInstall<ScriptVM> installVm_{pgScriptVM, &vm_};
};

// Entry 0 stops before SETB 10 99, so variable 10 stays 1; entry 1's jump is taken because 11 was
// just set to 7, skipping variable 12.
TEST_F(ScriptVMTest, SetUpAndPerPassEntriesRunUntilTheyStop) {
    Load(R"(
        entry 0
            SETB 10 1
            STOP
            SETB 10 99
        entry 1
            SETB 11 7
            JEQB 11 7 done
            SETB 12 1
        done: SETB 13 1
            STOP
    )");
    RunAt(0);
    EXPECT_EQ(Var(10), 1);
    EXPECT_EQ(vm_.stopFlag, 1);
    EXPECT_EQ(vm_.nestingCount, 0);
    RunAt(1);
    EXPECT_EQ(Var(11), 7);
    EXPECT_EQ(Var(12), 0);
    EXPECT_EQ(Var(13), 1);
}

TEST_F(ScriptVMTest, ObjectEntriesAnswerTheVerbMaskThenRunTheVerb) {
    Load(R"(
        entry 2            ; script object 0
            VERBS 0x12
            ENDASK
            JVERB_TALK talk
            JVERB_GET get
            STOP
        talk: SETB 20 16
            STOP
        get: SETB 20 2
            STOP
    )");
    // In asking mode the object's entry runs only up to ENDASK, so VERBS sets verbMask to 0x12 and
    // no verb branch runs; variable 20 stays 0.
    vm_.askingMode = 1;
    EXPECT_EQ(vm_.RunEntry(0), 1);
    vm_.askingMode = 0;
    EXPECT_EQ(vm_.verbMask, 0x12);
    EXPECT_EQ(Var(20), 0);
    const struct {
        uint16_t verb;
        uint8_t expected;
    } cases[] = {{kVerbTalk, 16}, {kVerbGet, 2}, {kVerbLook, 0}};
    // With asking mode off, currentVerb picks the JVERB branch; Look has no branch and falls
    // through to STOP, leaving 0.
    for (const auto& c : cases) {
        gGameState.SetByteVar(20, 0);
        vm_.currentVerb = c.verb;
        EXPECT_EQ(vm_.RunEntry(0), 1);
        EXPECT_EQ(Var(20), c.expected) << c.verb;
    }
}

// A three-reply choice; the ^1 and ^2 prefixes become reply kinds 1 and 2 and are stripped from
// the shown text. Word variable 0 is where a resumed choice leaves its chosen value, tested by
// JEQW.
constexpr const char* kConversation = R"(
    entry 0
    ask: CHOICE3 "Hello" "^1Ask about" "^2Offer"
        JREPLY 1 hello
        JEQW 0 42 offered
        STOP
    hello: SETB 30 1
        RET
    offered: SETB 30 2
        STOP
)";

TEST_F(ScriptVMTest, AChoiceSuspendsAndResumesWithTheReply) {
    Load(kConversation);
    // Set beforehand so the check below shows that reaching the choice clears it.
    vm_.runRequest = 1;
    RunAt(0);
    ResponseMenu* menu = screen_.GetResponseMenu();
    EXPECT_EQ(vm_.runRequest, 0);
    EXPECT_EQ(vm_.stopFlag, 1);
    ASSERT_EQ(menu->ReplyCount(), 3);
    EXPECT_TRUE(menu->Visible());
    EXPECT_EQ(menu->Reply(0), "Hello");
    EXPECT_EQ(menu->Reply(1), "Ask about");
    EXPECT_EQ(menu->Kind(1), 1);
    EXPECT_EQ(menu->Kind(2), 2);
    // No reply has been chosen yet, so resuming does nothing.
    EXPECT_EQ(vm_.ResumeAfterChoice(), 0);

    menu->ChooseResponse(0);
    // After a reply, resuming reports 1, asks for a run again and clears choiceMade.
    EXPECT_EQ(vm_.ResumeAfterChoice(), 1);
    EXPECT_EQ(vm_.runRequest, 1);
    EXPECT_EQ(vm_.choiceMade, 0);
    vm_.Run();
    EXPECT_EQ(Var(30), 1);
    // The reply branch returns to the choice, which suspends again.
    EXPECT_EQ(vm_.Pc(), vm_.ResumePoint());
    EXPECT_EQ(vm_.runRequest, 0);
    EXPECT_EQ(vm_.ReturnPoint(), 16 + 2);
}

TEST_F(ScriptVMTest, ResumingCopiesTheChosenValueIntoWordVariableZero) {
    Load(kConversation);
    RunAt(0);
    // The reply is set directly on the VM instead of through the menu: 0x7002A keeps its low 16
    // bits, 0x002A = 42, so JEQW 0 42 jumps to offered and variable 30 becomes 2.
    vm_.chosenResponse = 0;
    vm_.chosenValue = 0x7002A;  // only the low 16 bits reach the variable
    vm_.choiceMade = 1;
    EXPECT_EQ(vm_.ResumeAfterChoice(), 1);
    EXPECT_EQ(gGameState.GetWordVar(0), 42);
    vm_.Run();
    EXPECT_EQ(Var(30), 2);
}

TEST_F(ScriptVMTest, AChoiceAfterANotebookReplyRedrawsTheNotebook) {
    Load(kConversation);
    // With choices sent to the notebook, the menu stays hidden and the notebook is drawn instead.
    vm_.choicesInNotebook = 1;
    RunAt(0);
    // Once by the choice step, once more as the opening slide prepares the page.
    EXPECT_EQ(screen_.notebook.draws, 2);
    EXPECT_EQ(screen_.notebook.lastRebuild, 1);
    EXPECT_FALSE(screen_.GetResponseMenu()->Visible());
}

TEST_F(ScriptVMTest, GotoEntryReportsAMissingEntryOnce) {
    // The table holds three entries with only entry 0 defined: entry 3 is past the table and
    // reported, while entry 1 is in the table but unset.
    Load("entries 3\nentry 0\nSTOP\n");
    EXPECT_EQ(vm_.GotoEntry(3, 1), 0);
    EXPECT_EQ(vm_.Pc(), -1);
    auto shown = headless_->MessageBoxes().History();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text, "Script entrypoint# 3      Out of range.");
    EXPECT_EQ(shown[0].request.caption, "Script");
    EXPECT_EQ(shown[0].request.flags, plat::MB_OK);
    EXPECT_EQ(vm_.GotoEntry(1, 0), 0);  // 0xFFFF, silent
    EXPECT_EQ(vm_.Pc(), -1);
    EXPECT_EQ(headless_->MessageBoxes().History().size(), 1u);
    // RunEntry adds 2 to its argument, so -1 reaches entry 1; this path shows a second box.
    EXPECT_EQ(vm_.RunEntry(-1), 0);  // entry 1 through RunEntry's +2
    EXPECT_EQ(headless_->MessageBoxes().History().size(), 2u);
    vm_.Run();  // no program counter: nothing runs
    EXPECT_EQ(vm_.nestingCount, 0);
}

// Per row: the expected launched screen (null for none), whether the held key is flushed and how
// many repaints the screen gets. Rows 23, 29 and 31 launch nothing yet still flush; 32, 40 and -1
// do neither.
TEST_F(ScriptVMTest, SpecialScreensRunTheirRowAndFlushTheKeyboard) {
    const struct {
        int row;
        const char* screen;  // null: nothing started
        bool flushed;
        int repaints;
    } cases[] = {
        {3, "KeygPuzzle", 1, 1}, {14, "VideoPhoneDlg", 1, 0}, {23, nullptr, 1, 0},
        {29, nullptr, 1, 0},     {31, nullptr, 1, 0},         {32, nullptr, 0, 0},
        {40, nullptr, 0, 0},     {-1, nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        gLaunches.clear();
        HoldKey();
        const int repaintsBefore = screen_.refreshes;
        vm_.RunSpecialScreen(c.row, 1, 2);
        if (c.screen) {
            ASSERT_EQ(gLaunches.size(), 1u) << c.row;
            EXPECT_EQ(gLaunches[0].screen, c.screen);
            EXPECT_EQ(gLaunches[0].a, 1);
            EXPECT_EQ(gLaunches[0].b, 2);
        } else {
            EXPECT_TRUE(gLaunches.empty()) << c.row;
        }
        EXPECT_EQ(KeyboardFlushed(), c.flushed) << c.row;
        EXPECT_EQ(screen_.refreshes - repaintsBefore, c.repaints) << c.row;
    }
}

TEST_F(ScriptVMTest, ScriptsStartSpecialScreensAndReadTheOutcome) {
    Load(R"(
        entry 0
            SPECIAL 23 0 0
            SPECIAL 9 5 6
            JEQB 0 1 solved
            STOP
        solved: SETB 40 1
            VIDEOPHONE
            STOP
    )");
    // Every recorded launch writes 1 as the outcome; the script's JEQB 0 1 reads byte variable 0
    // and is expected to take the solved branch, which then runs VIDEOPHONE as the second launch.
    gChosenOutcome = 1;
    HoldKey();
    RunAt(0);
    // SPECIAL 23 has no launcher in the table, so only GearPuzzle (row 9, with 5 and 6) and the
    // video phone are recorded.
    ASSERT_EQ(gLaunches.size(), 2u);
    EXPECT_EQ(gLaunches[0].screen, "GearPuzzle");
    EXPECT_EQ(gLaunches[0].a, 5);
    EXPECT_EQ(gLaunches[1].screen, "VideoPhoneDlg");
    EXPECT_EQ(Var(40), 1);
    EXPECT_TRUE(KeyboardFlushed());
}

TEST_F(ScriptVMTest, NextVolumeTakesTheOneShotThenTheDefault) {
    // The default volume is kept in a game variable; SetNextVolume is a one-shot that NextVolume
    // hands out once before falling back to the default.
    vm_.SetDefaultVolume(70);
    EXPECT_EQ(Var(kDefaultVolumeVar), 70);
    vm_.SetNextVolume(40);
    EXPECT_EQ(vm_.NextVolume(), 40);
    EXPECT_EQ(vm_.NextVolume(), 70);
    vm_.SetDefaultVolume(0);
    // A default of 0 is answered with 100.
    EXPECT_EQ(vm_.NextVolume(), 100);
    // VOL_DEFAULT and VOL_NEXT set the same two values from a script.
    Load("entry 0\nVOL_DEFAULT 55\nVOL_NEXT 20\nSTOP\n");
    RunAt(0);
    EXPECT_EQ(vm_.NextVolume(), 20);
    EXPECT_EQ(vm_.NextVolume(), 55);
}

TEST_F(ScriptVMTest, TablesMapPositionsToIds) {
    // Object ids are 16-bit little-endian pairs ended by 0xFFFF: 7, then 0xFFFE (-2), then 9; the
    // end mark is byte 8, so 8 bytes are taken and 0xAA after it is ignored.
    const uint8_t objects[] = {7, 0, 0xFE, 0xFF, 9, 0, 0xFF, 0xFF, 0xAA};
    EXPECT_EQ(vm_.LoadObjectTable(objects, sizeof objects), 8);
    EXPECT_EQ(vm_.objectCount, 3);
    EXPECT_EQ(vm_.ObjectId(0), 7);
    // The -2 entry reads as -1, the same as a position past the count.
    EXPECT_EQ(vm_.ObjectId(1), -1);  // -2: none
    EXPECT_EQ(vm_.ObjectId(3), -1);
    // FindRegion returns the position of an id, here 2 for 9; ids not in the table give -1.
    EXPECT_EQ(vm_.FindRegion(9), 2);
    EXPECT_EQ(vm_.FindRegion(8), -1);
    EXPECT_EQ(vm_.FindRegion(-2), -1);

    // Byte tables end at 255: {4, 5, 255} takes 3 bytes for 2 sounds; from bytes + 1, {5, 255}
    // takes 2 for one group; from bytes + 2 the mark comes first, taking 1 byte for none.
    const uint8_t bytes[] = {4, 5, 255, 1};
    EXPECT_EQ(vm_.LoadSoundTable(bytes, sizeof bytes), 3);
    EXPECT_EQ(vm_.SoundId(1), 5);
    EXPECT_EQ(vm_.SoundId(2), -1);
    EXPECT_EQ(vm_.LoadCollisionGroupTable(bytes + 1, 3), 2);
    EXPECT_EQ(vm_.CollisionGroupId(0), 5);
    EXPECT_EQ(vm_.LoadAnimTextureTable(bytes + 2, 2), 1);
    EXPECT_EQ(vm_.animCount, 0);
    EXPECT_EQ(vm_.AnimTextureId(0), -1);
}

TEST_F(ScriptVMTest, TableListsAreBoundedByTheirCapacity) {
    // 300 sounds then the mark: all 301 bytes are consumed, but only kScriptSoundCapacity are
    // kept.
    std::vector<uint8_t> sounds(300, 3);
    sounds.push_back(255);
    EXPECT_EQ(vm_.LoadSoundTable(sounds.data(), sounds.size()), 301);
    EXPECT_EQ(vm_.soundCount, kScriptSoundCapacity);
    // 400 pairs of 0x0101 and the mark: 802 bytes consumed, the count held at
    // kScriptObjectCapacity.
    std::vector<uint8_t> objects(2 * 400, 1);
    objects.push_back(0xFF);
    objects.push_back(0xFF);
    EXPECT_EQ(vm_.LoadObjectTable(objects.data(), objects.size()), 802);
    EXPECT_EQ(vm_.objectCount, kScriptObjectCapacity);
    // Without an end mark nothing is taken.
    EXPECT_EQ(vm_.LoadSoundTable(sounds.data(), 10), -1);
    EXPECT_EQ(vm_.soundCount, 0);
    EXPECT_EQ(vm_.LoadObjectTable(objects.data(), 5), -1);
    EXPECT_EQ(vm_.objectCount, 0);
}

TEST_F(ScriptVMTest, RoomsAreMarkedStartedOnlyOutsideScenes) {
    Load("entry 0\nSTOP\n");
    // While a scene is active a run leaves the flags alone; outside one they become exactly
    // kStarted, dropping kLoaded and kStepped.
    room_.flags = Room::kLoaded | Room::kStepped;
    gGameState.SetByte(kSceneActiveOffset, 1);
    RunAt(0);
    EXPECT_EQ(room_.flags, Room::kLoaded | Room::kStepped);
    gGameState.SetByte(kSceneActiveOffset, 0);
    RunAt(0);
    EXPECT_EQ(room_.flags, Room::kStarted);
}

TEST_F(ScriptVMTest, TimersAdvanceBeforeEveryInstruction) {
    Load("entry 0\nSTOP\nentry 1\nNOP28\nNOP1\nSTOP\n");
    // Each tick read moves the headless clock 101 ms; gTimerCarry is cleared so a remainder left
    // by an earlier test adds no step.
    headless_->Time().SetStepPerRead(101);
    gTimerCarry = 0;
    gGameState.StartTimer(0, 5);
    gGameState.lastTick = plat::GetTickCount();
    RunAt(0);  // one instruction: one step of 100 ms
    EXPECT_EQ(gGameState.TimerRemaining(0), 4);
    // Three instructions take the timer from 4 to 1, one step each.
    RunAt(1);  // three instructions
    EXPECT_EQ(gGameState.TimerRemaining(0), 1);
}

TEST_F(ScriptVMTest, MusicFlagsAreAnsweredWhileRunning) {
    Load("entry 0\nSTOP\n");
    // gMusicState is global, so themeLoaded is cleared again at the end to keep other tests
    // unaffected.
    gMusicState.themeLoaded = 1;
    gMusicState.requestedSegment = 21;
    gMusicState.pendingBranch = 1;
    gMusicState.segmentEnd = 1;
    RunAt(0);
    EXPECT_EQ(gMusicState.pendingBranch, 0);
    EXPECT_EQ(gMusicState.segmentEnd, 0);
    gMusicState.themeLoaded = 0;
}

TEST_F(ScriptVMTest, PendingPositionWaitsForTheTravelPanel) {
    // Height and yaw come from the camera stored in the game record; only x and z come from
    // PENDING_POS.
    CameraState stored;
    stored.x = 1;
    stored.z = 2;
    stored.height = 300;
    stored.yaw = 90;
    WriteCameraState(stored, gGameState.Record() + kCameraOffset);
    Load("entry 0\nPENDING_POS 160 -320\nSTOP\n");
    RunAt(0);
    vm_.pendingPositionFlag = 1;
    // While the travel panel is open or locked open the position stays pending.
    for (SlidePanel::PanelState state : {SlidePanel::kOpen, SlidePanel::kLockedOpen}) {
        PanelProbe::SetState(*screen_.GetTravelPanel(), state);
        vm_.ApplyPendingPosition();
        EXPECT_EQ(vm_.pendingPositionFlag, 1) << static_cast<int>(state);
    }
    // Once the panel is constructing, the position is applied and the flag cleared.
    PanelProbe::SetState(*screen_.GetTravelPanel(), SlidePanel::kConstructing);
    vm_.ApplyPendingPosition();
    EXPECT_EQ(vm_.pendingPositionFlag, 0);
    CameraState camera;
    ASSERT_EQ(world_.GetCameraState(&camera), 0);
    EXPECT_EQ(camera.x, 160);
    EXPECT_EQ(camera.z, -320);
    EXPECT_EQ(camera.height, 300);
    EXPECT_EQ(camera.yaw, 90);
}

TEST_F(ScriptVMTest, OpcodesNotBuiltYetSkipTheirOperands) {
    // OBJ_PATH and TT_PLAY step over their operands, so the following SETB is decoded and runs.
    Load("entry 0\nOBJ_PATH 3 -1\nTT_PLAY\nSETB 50 1\nSTOP\n");
    RunAt(0);
    EXPECT_EQ(Var(50), 1);
}

// Opcodes not built yet that end the run or change the room or scene stop the run, so the code
// after them (which the script never meant to reach) does not run.
TEST_F(ScriptVMTest, OpcodesNotBuiltYetThatLeaveTheRunStopIt) {
    // Variable 50 staying 0 shows that the SETB after the opcode never ran.
    for (const char* op : {"REMARK"}) {
        gGameState.SetByteVar(50, 0);
        Load((std::string("entry 0\n") + op + "\nSETB 50 1\nSTOP\n").c_str());
        RunAt(0);
        EXPECT_EQ(Var(50), 0) << op;
        EXPECT_EQ(vm_.stopFlag, 1) << op;
        EXPECT_EQ(vm_.nestingCount, 0) << op;
    }
}

// The special screens not built yet leave the outcome of a screen that could not open, 0,
// whatever the variable held. The video phone (row 14, here without its picture) sets none.
TEST_F(ScriptVMTest, SpecialScreensNotBuiltLeaveOutcomeZero) {
    // The real table is back for this test, so unbuilt screens run their real launchers; 7 is
    // preset so a launcher that writes 0 shows.
    RegisterSpecialScreens();
    for (int row = 0; row < kSpecialScreenRows; ++row) {
        gGameState.SetByteVar(kPuzzleOutcomeVar, 7);
        vm_.RunSpecialScreen(row, 1, 2);
        const bool setsOutcome = SpecialScreenName(row) != nullptr && row != 14;
        EXPECT_EQ(Var(kPuzzleOutcomeVar), setsOutcome ? 0 : 7) << row;
        // A row has a launcher exactly when it has a name.
        EXPECT_EQ(SpecialScreenRows()[row].launcher != nullptr, SpecialScreenName(row) != nullptr);
    }
    EXPECT_STREQ(SpecialScreenName(14), "VideoPhoneDlg");
    EXPECT_EQ(SpecialScreenName(23), nullptr);
    EXPECT_EQ(SpecialScreenName(32), nullptr);
    EXPECT_TRUE(gLaunches.empty());
}

TEST_F(ScriptVMTest, ProgramsLargerThanTheBufferAreRefused) {
    // One byte over the capacity is refused; exactly the capacity is accepted, with only the load
    // checked.
    std::vector<uint8_t> big(kScriptProgramCapacity + 1, 0);
    EXPECT_EQ(vm_.LoadProgramBytes(big.data(), big.size()), 0);
    EXPECT_EQ(vm_.GotoEntry(0, 0), 0);
    big.resize(kScriptProgramCapacity);
    EXPECT_EQ(vm_.LoadProgramBytes(big.data(), big.size()), 1);
}

}  // namespace
