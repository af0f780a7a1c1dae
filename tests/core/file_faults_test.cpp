// Game files that could not be read or saved, gathered for the player: each file named once per
// run and kind, whatever box told of an earlier one; why, as the system says; a damaged or
// missing library, and a member a library lacks, name the library as the game spells it.
#include "core/file_faults.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/file_manager.h"
#include "core/library_header.h"
#include "testkit/library_writer.h"
#include "testkit/temp_drive.h"

namespace {

namespace fs = std::filesystem;

// The notes as "file:reason" (and ":member" for a missing member), joined by ", ".
std::string Listed(const std::vector<FileFaultNote>& notes) {
    std::string text;
    for (const FileFaultNote& note : notes) {
        if (!text.empty()) text += ", ";
        text += note.file + ":" + std::to_string(static_cast<int>(note.reason));
        if (!note.member.empty()) text += ":" + note.member;
    }
    return text;
}

std::string Reason(FaultReason reason) {
    return std::to_string(static_cast<int>(reason));
}

class FileFaultsTest : public testing::Test {
protected:
    void SetUp() override { ResetFileFaults(); }
    void TearDown() override { ResetFileFaults(); }
};

// The files told are remembered, not the kind: a later, different file is told in a box of its
// own, and no file twice.
TEST_F(FileFaultsTest, EachFileIsToldOnceAndALaterOneToo) {
    const std::string damaged = Reason(FaultReason::kDamaged);
    NoteFileFault(FileFault::kNotRead, "rmap.ls", FaultReason::kDamaged);
    NoteFileFault(FileFault::kNotRead, "room.ls", FaultReason::kEmpty);
    NoteFileFault(FileFault::kNotRead, "RMAP.LS", FaultReason::kMissing);  // the first reason holds
    NoteFileFault(FileFault::kNotRead, "", FaultReason::kDamaged);
    EXPECT_EQ(Listed(TakeFileFaults(FileFault::kNotRead)),
              "rmap.ls:" + damaged + ", room.ls:" + Reason(FaultReason::kEmpty));
    EXPECT_EQ(Listed(TakeFileFaults(FileFault::kNotRead)), "");
    // Every frame may ask again for what was told: no box for it.
    NoteFileFault(FileFault::kNotRead, "Rmap.ls", FaultReason::kDamaged);
    EXPECT_EQ(Listed(TakeFileFaults(FileFault::kNotRead)), "");
    // A file not told before is told after an earlier box.
    NoteFileFault(FileFault::kNotRead, "fonts.ls", FaultReason::kDamaged);
    EXPECT_EQ(Listed(TakeFileFaults(FileFault::kNotRead)), "fonts.ls:" + damaged);

    // On a full disk the settings are told first; the new player's file that fails next is
    // told too.
    const std::string full = Reason(FaultReason::kDiskFull);
    NoteFileFault(FileFault::kNotSaved, "C:\\Dak.ini", FaultReason::kDiskFull);
    EXPECT_EQ(Listed(TakeFileFaults(FileFault::kNotSaved)), "C:\\Dak.ini:" + full);
    NoteFileFault(FileFault::kNotSaved, "C:\\Dak.ini", FaultReason::kDiskFull);
    NoteFileFault(FileFault::kNotSaved, "PLAYERS\\Ann.plr", FaultReason::kDiskFull);
    EXPECT_EQ(Listed(TakeFileFaults(FileFault::kNotSaved)), "PLAYERS\\Ann.plr:" + full);
    // The kinds keep their own memories: a player file not read is told, though the same
    // file could not be saved.
    NoteFileFault(FileFault::kLeftOut, "PLAYERS\\Ann.plr", FaultReason::kNotAFile);
    EXPECT_EQ(Listed(TakeFileFaults(FileFault::kLeftOut)),
              "PLAYERS\\Ann.plr:" + Reason(FaultReason::kNotAFile));
}

// A box of its own told of one file: that file is not told again, the others still are.
TEST_F(FileFaultsTest, AFileToldByABoxOfItsOwnLeavesTheOthers) {
    NoteFileFault(FileFault::kNotSaved, "C:\\Dak.ini", FaultReason::kReadOnlyFile);
    NoteFileFault(FileFault::kNotSaved, "GAMES\\savegame.000", FaultReason::kReadOnlyFolder);
    CountAsTold(FileFault::kNotSaved, "GAMES\\SAVEGAME.000");
    NoteFileFault(FileFault::kNotSaved, "GAMES\\savegame.000", FaultReason::kReadOnlyFolder);
    EXPECT_EQ(Listed(TakeFileFaults(FileFault::kNotSaved)),
              "C:\\Dak.ini:" + Reason(FaultReason::kReadOnlyFile));
}

TEST_F(FileFaultsTest, NamesAreSpelledAsTheGameSpellsThem) {
    EXPECT_EQ(FaultFileName("CHAR.LS"), "char.ls");
    EXPECT_EQ(FaultFileName("graphics.ls"), "GRAPHICS.LS");
    EXPECT_EQ(FaultFileName("STILLS.LS"), "Stills.ls");
    EXPECT_EQ(FaultFileName("exam.ls"), "Exam.LS");
    EXPECT_EQ(FaultFileName("C:\\\\Dak.ini"), "C:\\Dak.ini");
    EXPECT_EQ(FaultFileName("PLAYERS\\Ann.plr"), "PLAYERS\\Ann.plr");
    EXPECT_EQ(FaultFileName("OTHER.LS"), "OTHER.LS");
    // Told as "char.ls" once, "CHAR.LS" is the same file.
    NoteFileFault(FileFault::kNotRead, "char.ls", FaultReason::kDamaged);
    NoteFileFault(FileFault::kNotRead, "CHAR.LS", FaultReason::kDamaged);
    EXPECT_EQ(Listed(TakeFileFaults(FileFault::kNotRead)),
              "char.ls:" + Reason(FaultReason::kDamaged));
}

// Why a file could not be read, as the system tells it: what stands at its name.
TEST_F(FileFaultsTest, ReadFaultsSayWhatStandsThere) {
    testkit::TempDrive drive{'C'};
    drive.Put("PLAYERS/GOOD.PLR", std::string(256, '\1'));
    drive.Put("PLAYERS/EMPTY.PLR", "");
    fs::create_directories(drive.Host("PLAYERS/FOLDER.PLR"));
    ASSERT_EQ(::mkfifo(drive.Host("PLAYERS/PIPE.PLR").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", drive.Host("PLAYERS/ZERO.PLR"));
    fs::create_symlink(drive.Host("PLAYERS/GONE"), drive.Host("PLAYERS/DANGLING.PLR"));
    { std::ofstream(drive.Host("PLAYERS/HUGE.PLR")); }
    fs::resize_file(drive.Host("PLAYERS/HUGE.PLR"), uint64_t{8} << 30);  // sparse
    const struct {
        const char* path;
        FaultReason reason;
    } cases[] = {
        {"PLAYERS\\GOOD.PLR", FaultReason::kDamaged},  // readable: its bytes are at fault
        {"PLAYERS\\EMPTY.PLR", FaultReason::kEmpty},
        {"PLAYERS\\NONE.PLR", FaultReason::kMissing},
        {"NOWHERE\\ANN.PLR", FaultReason::kFolderMissing},
        {"PLAYERS\\FOLDER.PLR", FaultReason::kFolder},
        {"PLAYERS\\PIPE.PLR", FaultReason::kNotAFile},
        {"PLAYERS\\ZERO.PLR", FaultReason::kNotAFile},
        {"PLAYERS\\DANGLING.PLR", FaultReason::kMissing},
        {"PLAYERS\\HUGE.PLR", FaultReason::kTooLarge},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Reason(ReadFaultOf(c.path)), Reason(c.reason)) << c.path;
    if (::geteuid() != 0) {  // a super-user reads whatever the mode says
        drive.Put("PLAYERS/LOCKED.PLR", std::string(256, '\1'));
        ASSERT_EQ(::chmod(drive.Host("PLAYERS/LOCKED.PLR").c_str(), 0), 0);
        EXPECT_EQ(Reason(ReadFaultOf("PLAYERS\\LOCKED.PLR")), Reason(FaultReason::kNoAccess));
    }
}

// Why a file could not be written: the system's error first, then what stands in the way.
TEST_F(FileFaultsTest, WriteFaultsSayWhyTheWriteFailed) {
    testkit::TempDrive drive{'C'};
    drive.Put("GAMES/ANN.000", "old");
    drive.Put("LOCKED/ANN.000", "old");
    drive.Put("Dak.ini", "[SYSTEM]");
    fs::create_directories(drive.Host("GAMES/ANN.001"));
    ASSERT_EQ(::chmod(drive.Host("Dak.ini").c_str(), 0444), 0);
    ASSERT_EQ(::chmod(drive.Host("LOCKED").c_str(), 0555), 0);
    const struct {
        const char* path;
        int error;
        FaultReason reason;
    } cases[] = {
        {"GAMES\\ANN.000", ENOSPC, FaultReason::kDiskFull},
        {"GAMES\\ANN.000", EDQUOT, FaultReason::kDiskFull},
        {"GAMES\\ANN.000", EFBIG, FaultReason::kTooLarge},
        {"GAMES\\ANN.000", EROFS, FaultReason::kReadOnlyDisk},
        {"GAMES\\ANN.000", EIO, FaultReason::kUnknown},
        {"LOCKED\\ANN.000", EACCES, FaultReason::kReadOnlyFolder},
        {"LOCKED\\ANN.002", EACCES, FaultReason::kReadOnlyFolder},
        {"C:\\Dak.ini", EACCES, FaultReason::kReadOnlyFile},
        {"GAMES\\ANN.001", EACCES, FaultReason::kFolder},
        {"NOWHERE\\ANN.000", ENOENT, FaultReason::kFolderMissing},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Reason(WriteFaultOf(c.path, c.error)), Reason(c.reason))
            << c.path << " " << c.error;
    ASSERT_EQ(::chmod(drive.Host("LOCKED").c_str(), 0755), 0);
}

// A member that lies about its size, or a directory past the file's end, names the library; a
// member read whole names nothing.
TEST_F(FileFaultsTest, DamagedLibrariesAreNamed) {
    testkit::TempDrive drive{'C'};
    FileManager files{16};
    testkit::LibraryMember lying{"s.dat", "abc"};
    lying.unpackedOverride = 1000;
    ASSERT_TRUE(testkit::WriteLibraryFile(drive.Host("PUZZLE.LS"), {{"a.dat", "good"}, lying}));
    std::vector<uint8_t> cut = testkit::WriteLibrary({{"a.dat", "good"}, {"b.dat", "good"}});
    cut.resize(kLibraryHeaderSize + 8);  // the header whole, its directory cut
    drive.Put("FONTS.LS", std::string(cut.begin(), cut.end()));

    FileEntry* puzzles = files.Open("PUZZLE.LS", plat::OF_READ);
    ASSERT_NE(puzzles, nullptr);
    uint8_t* buffer = nullptr;
    EXPECT_EQ(files.ReadMember(puzzles, "a.dat", &buffer), 4);
    delete[] buffer;
    EXPECT_EQ(Listed(TakeFileFaults(FileFault::kNotRead)), "");
    buffer = nullptr;
    EXPECT_EQ(files.ReadMember(puzzles, "s.dat", &buffer), -1);
    delete[] buffer;
    FileEntry* fonts = files.Open("FONTS.LS", plat::OF_READ);
    ASSERT_NE(fonts, nullptr);
    const std::string damaged = Reason(FaultReason::kDamaged);
    EXPECT_EQ(Listed(TakeFileFaults(FileFault::kNotRead)),
              "puzzle.ls:" + damaged + ", fonts.ls:" + damaged);
    EXPECT_EQ(files.CloseAll(), 0);
}

// A library cut to nothing, with its mark zeroed or inverted, or missing, is named with why the
// moment it is opened; a plain file of another name, or a missing one, is no fault; a member
// the library lacks names it with the member, a look that asks nothing names nothing.
TEST_F(FileFaultsTest, LibrariesThatCannotServeAreNamedWhenOpened) {
    testkit::TempDrive drive{'C'};
    FileManager files{16};
    std::vector<uint8_t> good = testkit::WriteLibrary({{"a.gif", "good"}});
    std::string zeroed(good.begin(), good.end());
    std::fill_n(zeroed.begin(), 4, '\0');
    std::string inverted(good.begin(), good.end());
    for (size_t i = 0; i < kLibraryHeaderSize; ++i)
        inverted[i] = static_cast<char>(~inverted[i]);
    drive.Put("JIGSAW.LS", "");
    drive.Put("special.ls", zeroed);
    drive.Put("Inv.ls", inverted);
    drive.Put("TRAVEL.LS", std::string(good.begin(), good.end()));
    drive.Put("NOTES.TXT", "plain text");
    for (const char* name : {"JIGSAW.LS", "SPECIAL.LS", "INV.LS"}) {
        FileEntry* entry = files.Open(name, plat::OF_READ);
        ASSERT_NE(entry, nullptr) << name;  // still open, as a plain file
        EXPECT_EQ(entry->memberCount, 0) << name;
    }
    EXPECT_EQ(files.Open("PUZZLE.LS", plat::OF_READ), nullptr);
    // A library being made is no library yet.
    EXPECT_NE(files.Open("NEW.LS", kOpenCreate), nullptr);
    EXPECT_NE(files.Open("NOTES.TXT", plat::OF_READ), nullptr);
    EXPECT_EQ(files.Open("PICTURE.GIF", plat::OF_READ), nullptr);
    FileEntry* travel = files.Open("travel.ls", plat::OF_READ);
    ASSERT_NE(travel, nullptr);
    EXPECT_FALSE(files.HasMember(travel, "pict001.gif"));
    EXPECT_TRUE(files.HasMember(travel, "A.GIF"));
    EXPECT_EQ(files.FindMember(travel, "trav001.gif", nullptr), -1);
    EXPECT_EQ(Listed(TakeFileFaults(FileFault::kNotRead)),
              "jigsaw.ls:" + Reason(FaultReason::kEmpty) + ", special.ls:" +
                  Reason(FaultReason::kDamaged) + ", inv.ls:" + Reason(FaultReason::kDamaged) +
                  ", puzzle.ls:" + Reason(FaultReason::kMissing) +
                  ", travel.ls:" + Reason(FaultReason::kMemberMissing) + ":trav001.gif");
    EXPECT_EQ(files.CloseAll(), 0);
}

}  // namespace
