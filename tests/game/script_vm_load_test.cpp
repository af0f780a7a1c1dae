/*
 * Checks that ScriptVM::LoadProgram takes a named member out of a library file on a temporary
 * drive and runs it, and that it refuses a missing library, a missing member and a member one byte
 * over kScriptProgramCapacity. Each test writes its libraries onto drive C through the test kit
 * and installs a 16-slot FileManager as pgFileManager, so loads go through it. OpenCount of zero
 * at the end of each test shows that every load closed what it opened; the destructor's CloseAll
 * keeps a failed test from leaving files open for the next one.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/file_manager.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "testkit/library_writer.h"
#include "testkit/scoped_install.h"
#include "testkit/script_assembler.h"
#include "testkit/temp_drive.h"

namespace {

using testkit::LibraryMember;

class ScriptVMLoadTest : public testing::Test {
protected:
    // Byte variables start cleared, so the SETB results read later come only from the programs run
    // here.
    ScriptVMLoadTest() { gGameState.ResetGame(); }
    ~ScriptVMLoadTest() override { files_.CloseAll(); }

    // Library members are written as strings, so the assembled bytes are copied into one; an
    // assembly error fails the test but still returns the assembler's bytes.
    static std::string Program(const char* text) {
        const ScriptAssembly a = AssembleScript(text);
        EXPECT_TRUE(a.ok) << a.error;
        return std::string(a.program.begin(), a.program.end());
    }

    testkit::TempDrive drive_{'C'};
    FileManager files_{16};
    // Declared after files_, so the install points at a FileManager that already exists and is
    // removed before files_ is destroyed.
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
    ScriptVM vm_;
};

TEST_F(ScriptVMLoadTest, ProgramsAreReadFromTheirLibraryPackedOrStored) {
    const std::string room = Program("entry 0\nSETB 5 1\nSTOP\n");
    const std::string test = Program("entry 0\nSETB 6 2\nSTOP\n");
    ASSERT_TRUE(testkit::WriteLibraryFile(
        drive_.Host("ROOM.LS"), {LibraryMember("r07.dat", room, true), {"other.dat", "x"}}));
    ASSERT_TRUE(testkit::WriteLibraryFile(drive_.Host("TEST.LS"), {{"test.dat", test}}));

    // The names are asked for in a different case from the ones written (ROOM.LS and r07.dat), and
    // the lookup still finds the member.
    ASSERT_EQ(vm_.LoadProgram("room.ls", "R07.DAT"), 1);
    EXPECT_EQ(vm_.ProgramSize(), room.size());
    ASSERT_EQ(vm_.GotoEntry(0, 0), 1);
    vm_.Run();
    EXPECT_EQ(gGameState.GetByteVar(5), 1);

    ASSERT_EQ(vm_.LoadProgram("TEST.LS", "test.dat"), 1);
    ASSERT_EQ(vm_.GotoEntry(0, 0), 1);
    vm_.Run();
    EXPECT_EQ(gGameState.GetByteVar(6), 2);
    // Two loads from two libraries leave no file open.
    EXPECT_EQ(files_.OpenCount(), 0);
}

TEST_F(ScriptVMLoadTest, MissingOrOversizedProgramsAreRefused) {
    ASSERT_TRUE(testkit::WriteLibraryFile(
        drive_.Host("ROOM.LS"),
        {{"r01.dat", Program("entry 0\nSTOP\n")},
         LibraryMember("big.dat", std::string(kScriptProgramCapacity + 1, '\0'), true)}));
    // A missing library, a missing member and an oversized member are each refused.
    EXPECT_EQ(vm_.LoadProgram("NONE.LS", "r01.dat"), 0);
    EXPECT_EQ(vm_.LoadProgram("ROOM.LS", "r02.dat"), 0);
    EXPECT_EQ(vm_.LoadProgram("ROOM.LS", "big.dat"), 0);
    // Nothing has loaded yet, so there is no entry to go to.
    EXPECT_EQ(vm_.GotoEntry(0, 0), 0);
    // The earlier refusals do not stop a later load from succeeding.
    EXPECT_EQ(vm_.LoadProgram("ROOM.LS", "r01.dat"), 1);
    EXPECT_EQ(vm_.GotoEntry(0, 0), 1);
    EXPECT_EQ(files_.OpenCount(), 0);
}

}  // namespace
