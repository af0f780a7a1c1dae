// The opcodes of control flow, variables and game state, each run from an assembled program
// against the game state.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/game_services.h"
#include "app/room.h"
#include "core/file_manager.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "game/script_opcodes.h"
#include "game/script_vm.h"
#include "interface/game_screen.h"
#include "interface/travel_strip.h"
#include "platform/backend.h"
#include "platform/headless_backend.h"
#include "testkit/recording_panels.h"
#include "testkit/scoped_install.h"
#include "testkit/script_assembler.h"
#include "testkit/temp_drive.h"

namespace {

// Each test gets a fresh fixture. Members are built in declaration order: backend, temporary
// drive, file manager, room, inventory, screen, VM, and then the installs that publish them
// through the global pointers. The installs are declared last, so they are torn down first.
class ScriptStateOpcodesTest : public ::testing::Test {
protected:
    ScriptStateOpcodesTest() : backend_(std::make_unique<plat::HeadlessBackend>()) {
        // The player name decides the file name that StoredPlayerVar reads back, players/ANN.PLR.
        gGameState.ResetGame();
        gGameState.stateChanged = 0;
        gGameState.NewPlayer("Ann", 0);
        // The players directory must exist before anything tries to save the player file there.
        std::filesystem::create_directories(drive_.Host("players"));
        // This is held in an optional so it is installed only in the constructor body, after the
        // drive directory has been created.
        installFiles_.emplace(pgFileManager, &files_);
        // The reset above cleared the strip's selection, which recomposes the screen's panel.
        strip_.refreshes = 0;
    }

    // Assembles 'body' as entry 0 and runs it.
    void Run(const std::string& body) {
        // The trailing STOP ends a body that falls off its last line. This is why a case such as
        // "SETB 12 77\nCOPYB 10 12" needs no stop of its own.
        const ScriptAssembly a = AssembleScript("entry 0\n" + body + "\nSTOP\n");
        ASSERT_TRUE(a.ok) << a.error;
        // Both VM calls report success as 1; asserting on them stops the test before running a
        // program that did not load.
        ASSERT_EQ(vm_.LoadProgramBytes(a.program.data(), a.program.size()), 1);
        ASSERT_EQ(vm_.GotoEntry(0, 0), 1);
        vm_.Run();
    }
    static uint8_t Var(int n) { return gGameState.GetByteVar(n); }
    // The word is read back as signed, so a negative balance shows as negative.
    static int16_t Money() { return static_cast<int16_t>(gGameState.Word(kMoneyOffset)); }
    static int16_t Score() { return static_cast<int16_t>(gGameState.Word(kScoreOffset)); }

    // The player variable of the player file on disk; -1 when there is no file.
    int StoredPlayerVar(int n) const {
        const std::string bytes = drive_.Get("players/ANN.PLR");
        // A file of the wrong length, including an absent one read as empty, reports -1 rather
        // than indexing past its end.
        if (bytes.size() != kPlayerRecordSize) return -1;
        return static_cast<uint8_t>(bytes[kPlayerVarsOffset + n]);
    }

    plat::ScopedBackend backend_;
    testkit::TempDrive drive_;
    FileManager files_{16};
    ScopedGameServices services_;
    Room room_;
    testkit::RecordingInventory inventory_;
    // The host reaches the travel strip through the game screen that owns it.
    GameScreen screen_{std::make_unique<testkit::RecordingTravelStrip>()};
    // This depends on screen_ being declared above, so the screen already exists when the
    // reference is bound.
    testkit::RecordingTravelStrip& strip_ =
        static_cast<testkit::RecordingTravelStrip&>(*screen_.GetTravelStrip());
    ScriptVM vm_;
    testkit::ScopedInstall<Room> installRoom_{pgRoom, &room_};
    testkit::ScopedInstall<Inventory> installInventory_{pgInventory, &inventory_};
    testkit::ScopedInstall<GameScreen> installScreen_{pgGameScreen, &screen_};
    testkit::ScopedInstall<ScriptVM> installVm_{pgScriptVM, &vm_};
    std::optional<testkit::ScopedInstall<FileManager>> installFiles_;
};

// Opcodes of control flow, variables and game state that fall through to the next
// instruction (all but stop and return).
constexpr int kFallThroughOpcodes[] = {
    1,   3,   5,   6,   7,   8,   9,   10,  12,  13,  14,  16,  17,  18,  25,  27,  28,  29,
    30,  31,  32,  33,  38,  41,  42,  44,  46,  51,  54,  58,  59,  60,  61,  62,  63,  65,
    66,  67,  70,  72,  73,  74,  76,  79,  80,  81,  82,  91,  92,  93,  94,  95,  99,  102,
    104, 105, 107, 108, 109, 110, 111, 115, 116, 117, 118, 120, 121, 127, 130, 131, 132, 133,
    134, 136, 137, 138, 140, 141, 142, 143, 145, 148, 158, 159, 168, 169, 170, 171, 172, 173};

// One instruction of each opcode with zero operands and its target on the marker that
// follows: the marker runs only when the handler took exactly the table's operand bytes.
TEST_F(ScriptStateOpcodesTest, EveryOpcodeLandsOnTheNextInstruction) {
    // Each line is built from the opcode's own signature. A Target operand points at the marker, a
    // Skip operand adds no text, and every other operand is 0, so no test-specific operands are
    // needed.
    for (int opcode : kFallThroughOpcodes) {
        std::string line = kScriptOpcodes[opcode].mnemonic;
        ScriptOperand operands[kMaxScriptOperands];
        const int count = ParseOperands(kScriptOpcodes[opcode].signature, operands);
        ASSERT_GE(count, 0) << opcode;
        for (int i = 0; i < count; ++i) {
            if (operands[i].kind == OperandKind::Target)
                line += " mark";
            else if (operands[i].kind != OperandKind::Skip)
                line += " 0";
        }
        // The marker variable is cleared each pass so that a stale 1 from the previous opcode
        // cannot pass.
        gGameState.SetByteVar(1000, 0);
        Run(line + "\nmark: SETB 1000 1");
        EXPECT_EQ(Var(1000), 1) << "opcode " << opcode << ": " << line;
        // The program counter must finish at the end of the program, past the appended STOP, so a
        // handler that reads too many bytes is caught even if the marker happens to run.
        EXPECT_EQ(vm_.Pc(), static_cast<int32_t>(vm_.ProgramSize())) << "opcode " << opcode;
    }
}

struct ByteCase {
    const char* program;
    uint8_t before;  // byte variable 10 before the run
    uint8_t var10;   // byte variable 10 after
    uint8_t var11;   // byte variable 11 after (1 when a jump was taken)
};

// Byte arithmetic wraps: 250 + 10 = 260, stored as 260 - 256 = 4. 0x06 | 0x81 = 0x87. RANDB takes
// low, high, then the variable; 300 is stored as 300 & 0xFF = 44.
TEST_F(ScriptStateOpcodesTest, ByteVariables) {
    const ByteCase cases[] = {
        {"ADDB 10 10", 250, 4, 0},
        {"ORB 10 0x81", 0x06, 0x87, 0},
        {"SETB 12 77\nCOPYB 10 12", 0, 77, 0},
        {"JNEB 10 5 t\nSTOP\nt: SETB 11 1", 6, 6, 1},
        {"JNEB 10 5 t\nSTOP\nt: SETB 11 1", 5, 5, 0},
        {"JGTB 10 5 t\nSTOP\nt: SETB 11 1", 200, 200, 1},  // unsigned: 200 > 5
        {"JGTB 10 5 t\nSTOP\nt: SETB 11 1", 5, 5, 0},
        {"JLTB 10 5 t\nSTOP\nt: SETB 11 1", 4, 4, 1},
        {"JLTB 10 5 t\nSTOP\nt: SETB 11 1", 255, 255, 0},
        {"JEQB 10 9 t\nSTOP\nt: SETB 11 1", 9, 9, 1},
        {"RANDB 7 7 10", 0, 7, 0},  // empty range: low
        {"RANDB 9 3 10", 0, 9, 0},  // reversed range: low
        {"RANDB 300 301 10", 0, 300 & 0xFF, 0},
    };
    // Variable 11 is cleared each time because it is the only sign that a jump was taken.
    for (const ByteCase& c : cases) {
        gGameState.SetByteVar(10, c.before);
        gGameState.SetByteVar(11, 0);
        Run(c.program);
        EXPECT_EQ(Var(10), c.var10) << c.program;
        EXPECT_EQ(Var(11), c.var11) << c.program;
    }
}

TEST_F(ScriptStateOpcodesTest, RandomStaysInsideItsRange) {
    bool seen[6] = {};
    for (int i = 0; i < 200; ++i) {
        Run("RANDB 3 5 10");
        // The high bound is excluded: a 3..5 range yields only 3 or 4.
        ASSERT_TRUE(Var(10) == 3 || Var(10) == 4) << int(Var(10));
        seen[Var(10)] = true;
    }
    // Two hundred draws make it all but certain that both values appear if the source is random.
    EXPECT_TRUE(seen[3] && seen[4]);
    vm_.randomSource = [] { return 41; };
    Run("RANDB 100 110 10");
    // With a fixed source of 41 and a width of 10, the expected 101 matches 100 + 41 % 10.
    EXPECT_EQ(Var(10), 101);
}

TEST_F(ScriptStateOpcodesTest, CharacterClassComesFromTheTable) {
    const struct {
        int16_t character;
        uint8_t expected;
    } cases[] = {{0, 1}, {1, 0}, {4, 2}, {36, 0}, {47, 1}, {48, 2}, {69, 2}, {70, 99}, {-1, 99}};
    for (const auto& c : cases) {
        // The result byte is preset to 99 so that the characters outside the table, 70 and -1,
        // show that nothing was written.
        gGameState.SetByteVar(3, 99);
        gGameState.SetWordVar(0, c.character);
        Run("CHARCLASS");
        EXPECT_EQ(Var(3), c.expected) << c.character;
    }
}

TEST_F(ScriptStateOpcodesTest, WordVariablesCompareAsSixteenBits) {
    // 65535 stored as a word reads back as -1, yet it still equals the 65535 operand, because both
    // sides compare as 16 bits.
    Run("SETW 5 65535\nJEQW 5 65535 t\nSTOP\nt: SETB 11 1");
    EXPECT_EQ(gGameState.GetWordVar(5), -1);
    EXPECT_EQ(Var(11), 1);
}

TEST_F(ScriptStateOpcodesTest, PlayerVariablesAreWrittenToThePlayerFile) {
    auto playerVar = [](int n) { return gGameState.GetState(kPlayerVars, n); };
    // SETP updates the in-memory variable and writes the player file at once.
    Run("SETP 31 250");
    EXPECT_EQ(playerVar(31), 250);
    EXPECT_EQ(StoredPlayerVar(31), 250);
    Run("ADDP 31 10");
    // 250 + 10 wraps to 4 in both memory and the file.
    EXPECT_EQ(playerVar(31), 4);
    EXPECT_EQ(StoredPlayerVar(31), 4);
    gGameState.SetState(kPlayerVars, 30, 7);
    // Setting state directly leaves the file untouched until SAVE_PLAYER writes it.
    EXPECT_EQ(StoredPlayerVar(30), 0);
    Run("SAVE_PLAYER");
    EXPECT_EQ(StoredPlayerVar(30), 7);
    Run("JEQP 31 4 t\nSTOP\nt: SETB 11 1");
    EXPECT_EQ(Var(11), 1);
    gGameState.SetByteVar(11, 0);
    Run("JNEP 31 4 t\nSTOP\nt: SETB 11 1");
    EXPECT_EQ(Var(11), 0);
    const uint8_t binding = gGameState.Byte(kKeyBindingsOffset);
    // Index 32 is one past the player variables, so the byte that follows them must not change.
    Run("SETP 32 0x5A");  // past the 32 variables: the key bindings after them stay
    EXPECT_EQ(gGameState.Byte(kKeyBindingsOffset), binding);
}

TEST_F(ScriptStateOpcodesTest, MoneyAndScore) {
    const struct {
        const char* program;
        int level;
        int16_t money;
        int16_t score;
        uint8_t changed;
    } cases[] = {
        {"MONEY_ADD 500\nMONEY_SUB 120", 0, 380, 0, 1},
        {"MONEY_ADD 50\nMONEY_SUB -10", 0, 60, 0, 1},
        {"MONEY_ADD 500\nMONEY_ZERO", 0, 0, 0, 1},
        {"SCORE_ADD 5\nSCORE_ADD -2", 0, 0, 3, 1},
        {"SCORE_GAMER 7\nSETB 11 1", 1, 0, 7, 1},
        {"SCORE_GAMER 7\nSETB 11 1", 0, 0, 0, 0},  // the operand is consumed all the same
    };
    for (const auto& c : cases) {
        // Money, score and level start from a reset each case; stateChanged is cleared so that
        // only the program can set it.
        gGameState.ResetGame();
        gGameState.SetByte(kPlayLevelOffset, static_cast<uint8_t>(c.level));
        gGameState.stateChanged = 0;
        Run(c.program);
        EXPECT_EQ(Money(), c.money) << c.program;
        EXPECT_EQ(Score(), c.score) << c.program << " level " << c.level;
        EXPECT_EQ(gGameState.stateChanged, c.changed) << c.program;
    }
    // At level 0 SCORE_GAMER scores nothing but still skips its operand, so the SETB after it
    // runs; a misread would leave variable 11 at 0.
    EXPECT_EQ(Var(11), 1);
}

TEST_F(ScriptStateOpcodesTest, EventsScoreOnceAndHintsStayUsed) {
    Run("EVENT 40\nEVENT 40");
    EXPECT_EQ(gGameState.GetState(kEventFlags, 40) & 1, 1);
    // The repeated event scores only once.
    EXPECT_EQ(Score(), 1);
    Run("EVENT 2000");  // outside the events: nothing
    EXPECT_EQ(Score(), 1);
    Run("EVENT 38");  // implies 111 and 125, opens hints 11 and 12
    // Event 38 and the two it implies are all new, so the score climbs by three, from 1 to 4.
    EXPECT_EQ(Score(), 4);
    EXPECT_EQ(gGameState.GetState(kHintStates, 11), 1);
    EXPECT_EQ(gGameState.GetState(kHintStates, 12), 1);
    Run("SETHINT 20 1");
    EXPECT_EQ(gGameState.GetState(kHintStates, 20), 1);
    Run("SETHINT 20 2\nSETHINT 20 1");
    // A hint state is never lowered: setting 1 after 2 leaves 2.
    EXPECT_EQ(gGameState.GetState(kHintStates, 20), 2);
}

TEST_F(ScriptStateOpcodesTest, ItemsIgnoreTheMarkAndRefreshTheInventory) {
    Run("SETITEM 12 1");
    EXPECT_EQ(gGameState.ListId(kItemList, 0), 12);
    // Adding an item outside a started and stepped room does not repaint the inventory.
    EXPECT_EQ(inventory_.lastRepaint, 0);
    gGameState.SetState(kItemStates, 12, kStateInList | kStateMark);
    // The mark bit is set beside the in-list bit, yet a test for state 1 still matches, so the
    // mark is masked off.
    Run("JITEM 12 1 t\nSTOP\nt: SETB 11 1");
    EXPECT_EQ(Var(11), 1);
    gGameState.SetByteVar(11, 0);
    Run("JHAVE 12 t\nSTOP\nt: SETB 11 1");
    EXPECT_EQ(Var(11), 1);
    gGameState.SetByteVar(11, 0);
    Run("JHAVE -1 t\nSTOP\nt: SETB 11 1");  // a negative item is never held
    EXPECT_EQ(Var(11), 0);
    const int before = inventory_.refreshes;
    room_.flags = Room::kStarted | Room::kStepped;
    Run("SETITEM 13 1");
    // In a room that is both started and stepped, a change refreshes the inventory once, with a
    // repaint.
    EXPECT_EQ(inventory_.refreshes, before + 1);
    EXPECT_EQ(inventory_.lastRepaint, 1);
    room_.flags = Room::kStarted;
    gGameState.SetByte(kSceneActiveOffset, 1);
    Run("SETITEM 13 0");
    // With only the started flag and an active scene, lastRepaint stays at 1.
    EXPECT_EQ(inventory_.lastRepaint, 1);
}

TEST_F(ScriptStateOpcodesTest, TopicsDestinationsAndContacts) {
    Run("SETTOPIC 7 1\nJTOPIC 7 1 t\nSTOP\nt: SETB 11 1");
    EXPECT_EQ(gGameState.GetState(kTopicStates, 7), 1);
    EXPECT_EQ(Var(11), 1);
    strip_.SetSelection(3);
    Run("SETDEST 9 1\nJDEST 9 1 t\nSTOP\nt: SETB 12 1");
    EXPECT_EQ(gGameState.GetState(kDestinationStates, 9), 1);
    EXPECT_EQ(Var(12), 1);
    // Setting a destination refreshes the strip exactly once and keeps the current selection.
    EXPECT_EQ(strip_.refreshes, 1);
    EXPECT_EQ(strip_.Selection(), 3);
    Run("SETCONTACT 4 1\nJCONTACT 4 1 t\nSTOP\nt: SETB 13 1");
    EXPECT_EQ(gGameState.GetState(kContactStates, 4), 1);
    EXPECT_EQ(Var(13), 1);
    Run("SETCFLAG 4 9\nJCFLAG 4 9 t\nSTOP\nt: SETB 14 1");
    EXPECT_EQ(Var(14), 1);
    gGameState.SetState(kContactFlags, 5, 2);
    gGameState.stateChanged = 0;
    // A flag byte holding bit 1 (value 2) is left as it is, and the state is not marked changed.
    Run("SETCFLAG 5 0");  // bit 1 locks the flag byte
    EXPECT_EQ(gGameState.GetState(kContactFlags, 5), 2);
    EXPECT_EQ(gGameState.stateChanged, 0);
}

TEST_F(ScriptStateOpcodesTest, TravelStripIsEmptiedAndGivenBackInOrder) {
    Run("SETDEST 5 1\nSETDEST 9 1\nSETDEST 2 1");
    // The snapshot covers the destination states up to where the travel backup begins.
    const std::vector<uint8_t> before(gGameState.Record() + kDestinationStatesOffset,
                                      gGameState.Record() + kTravelBackupStatesOffset);
    strip_.SetSelection(2);
    Run("TRAVEL_SAVE");
    EXPECT_EQ(gGameState.ListCount(kDestinationList), 0);
    EXPECT_EQ(gGameState.GetState(kDestinationStates, 9), 0);
    EXPECT_EQ(strip_.Selection(), TravelStrip::kNoSelection);
    // A second save while a backup exists does not replace it, so destination 40 is dropped at
    // restore.
    Run("SETDEST 40 1\nTRAVEL_SAVE");  // the second save keeps the first backup
    strip_.SetSelection(1);
    Run("TRAVEL_RESTORE");
    const std::vector<uint8_t> after(gGameState.Record() + kDestinationStatesOffset,
                                     gGameState.Record() + kTravelBackupStatesOffset);
    // Restoring brings back exactly the destinations from before the first save and clears the
    // strip's selection.
    EXPECT_EQ(after, before);
    EXPECT_EQ(strip_.Selection(), TravelStrip::kNoSelection);
}

TEST_F(ScriptStateOpcodesTest, TimersRestartAndRunOut) {
    Run("TIMER 3 50");
    EXPECT_EQ(gGameState.TimerRemaining(3), 50);
    EXPECT_EQ(gGameState.activeTimerCount, 1);
    // Restarting a running timer sets its new time but counts it as another start, from 1 to 2.
    Run("TIMER 3 20");  // a running timer starts over, and is counted again
    EXPECT_EQ(gGameState.TimerRemaining(3), 20);
    EXPECT_EQ(gGameState.activeTimerCount, 2);
    Run("JTIMER 3 1 t\nSTOP\nt: SETB 11 1");
    EXPECT_EQ(Var(11), 1);
    // Clearing the timer's active byte stands in for it reaching zero.
    gGameState.SetByte(kTimerActiveOffset + 3, 0);  // run out
    Run("JTIMER 3 0 t\nSTOP\nt: SETB 12 1");
    EXPECT_EQ(Var(12), 1);
}

TEST_F(ScriptStateOpcodesTest, GosubKeepsOneReturnPoint) {
    Run(R"(
        GOSUB sub
        SETB 20 1
        STOP
    sub: SETB 21 1
        RET)");
    EXPECT_EQ(Var(20), 1);
    EXPECT_EQ(Var(21), 1);
    // A second gosub before the return overwrites the return point.
    Run(R"(
        GOSUB first
        SETB 22 1
        STOP
    first: GOSUB second
        SETB 23 1
        STOP
    second: RET)");
    // The inner RET returns after GOSUB second, so SETB 23 runs and STOP follows; the outer
    // caller's SETB 22 never runs.
    EXPECT_EQ(Var(22), 0);
    EXPECT_EQ(Var(23), 1);
}

TEST_F(ScriptStateOpcodesTest, ReturnAfterTheSixByteOpcodeContinuesAfterIt) {
    // runRequest is set before the run so the test can see the run clear it.
    vm_.runRequest = 1;
    Run(R"(
        ODD6
        ADDB 24 1
        JEQB 24 2 done
        RET
    done: SETB 25 1)");
    EXPECT_EQ(vm_.runRequest, 0);
    // The first pass leaves 24 at 1, so the jump is not taken and RET resumes after the six-byte
    // opcode. The second ADDB makes 2, and the jump then reaches done.
    EXPECT_EQ(Var(24), 2);
    EXPECT_EQ(Var(25), 1);
}

}  // namespace
