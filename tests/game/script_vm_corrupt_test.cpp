// Damaged programs stop the run cleanly instead of reading outside themselves.
#include <gtest/gtest.h>

#include "app/game_services.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/debug_log.h"
#include "platform/debug_output.h"

#include "game/game_state.h"
#include "game/script_vm.h"
#include "interface/game_screen.h"
#include "testkit/build_paths.h"
#include "testkit/scoped_install.h"
#include "testkit/script_assembler.h"

namespace {

std::vector<uint8_t> Assemble(const char* text) {
    const ScriptAssembly a = AssembleScript(text);
    EXPECT_TRUE(a.ok) << a.error;
    return a.program;
}

// Runs entry 0 and reports whether the run ended with the program counter cleared.
bool RunStopsWithNoProgramCounter(ScriptVM& vm, const std::vector<uint8_t>& program) {
    // A program that does not load tests nothing: that is a failure of the case itself.
    if (!vm.LoadProgramBytes(program.data(), program.size())) return false;
    if (!vm.GotoEntry(0, 0)) return vm.Pc() == -1;
    vm.Run();
    return vm.stopFlag == 1 && vm.Pc() == -1 && vm.nestingCount == 0;
}

class ScriptVMCorruptTest : public ::testing::Test {
protected:
    ScriptVMCorruptTest() { gGameState.ResetGame(); }
    GameScreen screen_;
    testkit::ScopedInstall<GameScreen> installScreen_{pgGameScreen, &screen_};
    ScopedGameServices services_;
    ScriptVM vm_;
};

TEST_F(ScriptVMCorruptTest, ProgramsPointingOutsideThemselvesStop) {
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"jump past the end", "entry 0\nJMP 5000\n"},
        {"jump into the last byte's neighbour", "entry 0\nJMP 21\n"},
        {"gosub past the end", "entry 0\nGOSUB 0xFFFF\n"},
        {"return without a return point", "entry 0\nRET\n"},
        {"text offset past the end", "entry 0\nCHOICE3 \"a\" \"b\" 900\n"},
        {"text without its end", "entry 0\nCHOICE3 25 25 25\nbyte 65 66\n"},
        {"undefined opcode", "entry 0\nbyte 174\n"},
        {"last undefined opcode", "entry 0\nbyte 255\n"},
        {"running off the end", "entry 0\nSETB 1 1\n"},
        {"operands cut short", "entry 0\nbyte 13 1 0 5\n"},
        {"choice answered by a broken resume", "entry 0\nbyte 48 0xFF\n"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(RunStopsWithNoProgramCounter(vm_, Assemble(c.text))) << c.name;
    }
}

TEST_F(ScriptVMCorruptTest, DamagedHeadersGiveNoEntry) {
    const std::vector<std::vector<uint8_t>> programs = {
        {},                                                                // empty
        {5},                                                               // half a count
        {100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 18, 0},         // table past the end
        {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200, 0},          // entry past the end
        {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 18, 0, 0},  // negative count
    };
    for (const auto& program : programs) {
        ASSERT_EQ(vm_.LoadProgramBytes(program.data(), program.size()), 1);
        EXPECT_EQ(vm_.GotoEntry(0, 0), 0) << program.size();
        EXPECT_EQ(vm_.Pc(), -1);
        vm_.Run();
        EXPECT_EQ(vm_.nestingCount, 0);
    }
}

// Every prefix of a program that uses every operand kind runs to a clean stop.
TEST_F(ScriptVMCorruptTest, EveryTruncationStopsCleanly) {
    const std::vector<uint8_t> full = Assemble(R"(
        entry 0
            SETB 10 1
            JEQB 10 1 next
            STOP
        next: SETW 2 0x1234
            JEQW 2 0x1234 ask
            STOP
        ask: SPECIAL 23 1 2
            OBJ_PATH 1 2
            JNEAROBJ 1 2 3 4 5 6 7 last
        last: CHOICE5 "one" "two" "^1three" "^2four" "five"
    )");
    for (size_t size = 0; size <= full.size(); ++size) {
        const std::vector<uint8_t> cut(full.begin(), full.begin() + size);
        if (!vm_.LoadProgramBytes(cut.data(), cut.size()) || !vm_.GotoEntry(0, 0)) continue;
        vm_.Run();
        EXPECT_EQ(vm_.stopFlag, 1) << size;
        EXPECT_EQ(vm_.nestingCount, 0) << size;
        if (size < full.size()) {
            EXPECT_EQ(vm_.Pc(), -1) << size;
        }
    }
}

// Flipping any byte of a program (to values that jump nowhere new) never leads outside it.
TEST_F(ScriptVMCorruptTest, FlippedBytesStayInsideTheProgram) {
    const std::vector<uint8_t> full = Assemble(R"(
        entry 0
            SETB 10 1
            JEQB 10 1 next
            STOP
        next: CHOICE3 "a" "b" "c"
            JREPLY 1 done
        done: STOP
    )");
    for (size_t at = 0; at < full.size(); ++at) {
        for (uint8_t value : {0x00, 0x7F, 0xAE, 0xFF}) {
            std::vector<uint8_t> bad = full;
            bad[at] = value;
            if (!vm_.LoadProgramBytes(bad.data(), bad.size()) || !vm_.GotoEntry(0, 0)) continue;
            vm_.Run();
            EXPECT_EQ(vm_.nestingCount, 0) << at;
        }
    }
}

// The 21-byte program whose only opcode jumps to itself: each run ends at the opcode bound,
// which is said once; the program and its program counter stay for the next pass.
TEST_F(ScriptVMCorruptTest, AProgramJumpingToItselfEndsEachRunAtTheOpcodeBound) {
    std::ifstream in(std::string(WARDHALL_SOURCE_DIR) + "/tests/game/data/jump_to_itself.scr",
                     std::ios::binary);
    const std::vector<uint8_t> program{std::istreambuf_iterator<char>(in),
                                       std::istreambuf_iterator<char>()};
    ASSERT_EQ(program.size(), 21u);
    EXPECT_EQ(program, Assemble("entry 0\nloop: JMP loop\n"));
    const int saved = gnDebugLevel;
    gnDebugLevel = 1;
    plat::ScopedDebugCapture capture;
    ASSERT_EQ(vm_.LoadProgramBytes(program.data(), program.size()), 1);
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(vm_.GotoEntry(0, 0), 1);
        vm_.Run();
        EXPECT_EQ(vm_.stopFlag, 1);
        EXPECT_EQ(vm_.nestingCount, 0);
        EXPECT_GE(vm_.Pc(), 0) << run;
    }
    const std::string text = capture.Text();
    const size_t first = text.find("opcodes in one run");
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("opcodes in one run", first + 1), std::string::npos) << text;
    gnDebugLevel = saved;
}

}  // namespace
