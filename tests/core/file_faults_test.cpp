// Game files that could not be read or saved, gathered for the player: each named once, told
// once per run and kind; a damaged library member names its library.
#include "core/file_faults.h"

#include <gtest/gtest.h>

#include <string>

#include "core/file_manager.h"
#include "core/library_header.h"
#include "testkit/library_writer.h"
#include "testkit/temp_drive.h"

namespace {

class FileFaultsTest : public testing::Test {
protected:
    void SetUp() override { ResetFileFaults(); }
    void TearDown() override { ResetFileFaults(); }
};

TEST_F(FileFaultsTest, EachFileIsNamedOnceAndEachKindToldOnce) {
    NoteFileFault(FileFault::kNotRead, "rmap.ls");
    NoteFileFault(FileFault::kNotRead, "room.ls");
    NoteFileFault(FileFault::kNotRead, "RMAP.LS");
    NoteFileFault(FileFault::kNotRead, "");
    NoteFileFault(FileFault::kNotSaved, "GAMES\\savegame.000");
    EXPECT_EQ(TakeFileFaults(FileFault::kNotRead), "rmap.ls, room.ls");
    EXPECT_EQ(TakeFileFaults(FileFault::kNotRead), "");
    // Told once: later faults of that kind wait for no box.
    NoteFileFault(FileFault::kNotRead, "fonts.ls");
    EXPECT_EQ(TakeFileFaults(FileFault::kNotRead), "");
    // The other kind is told on its own.
    NoteFileFault(FileFault::kNotSaved, "Dak.ini");
    EXPECT_EQ(TakeFileFaults(FileFault::kNotSaved), "GAMES\\savegame.000, Dak.ini");
    NoteFileFault(FileFault::kNotSaved, "PLAYERS\\Ann.plr");
    EXPECT_EQ(TakeFileFaults(FileFault::kNotSaved), "");
}

// A member that lies about its size, or a directory past the file's end, names the library; a
// member read whole names nothing.
TEST_F(FileFaultsTest, DamagedLibrariesAreNamed) {
    testkit::TempDrive drive{'C'};
    FileManager files{16};
    testkit::LibraryMember lying{"s.dat", "abc"};
    lying.unpackedOverride = 1000;
    ASSERT_TRUE(testkit::WriteLibraryFile(drive.Host("PUZZLES.LS"), {{"a.dat", "good"}, lying}));
    std::vector<uint8_t> cut = testkit::WriteLibrary({{"a.dat", "good"}, {"b.dat", "good"}});
    cut.resize(kLibraryHeaderSize + 8);  // the header whole, its directory cut
    drive.Put("FONTS.LS", std::string(cut.begin(), cut.end()));

    FileEntry* puzzles = files.Open("PUZZLES.LS", plat::OF_READ);
    ASSERT_NE(puzzles, nullptr);
    uint8_t* buffer = nullptr;
    EXPECT_EQ(files.ReadMember(puzzles, "a.dat", &buffer), 4);
    delete[] buffer;
    EXPECT_EQ(TakeFileFaults(FileFault::kNotRead), "");
    ResetFileFaults();
    buffer = nullptr;
    EXPECT_EQ(files.ReadMember(puzzles, "s.dat", &buffer), -1);
    delete[] buffer;
    FileEntry* fonts = files.Open("FONTS.LS", plat::OF_READ);
    ASSERT_NE(fonts, nullptr);
    EXPECT_EQ(TakeFileFaults(FileFault::kNotRead), "PUZZLES.LS, FONTS.LS");
    EXPECT_EQ(files.CloseAll(), 0);
}

}  // namespace
