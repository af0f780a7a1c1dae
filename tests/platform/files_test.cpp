/*
 * Tests the layer that maps drive-letter paths onto host directories: drive tables with their
 * types, labels and roots, full-path and current-directory rules, wildcard matching, and the file
 * calls for create, read, seek, share, search, copy, move, attributes and DOS times. Each test
 * builds its drives through TempDrive and calls the plat functions with Windows-style paths in
 * mixed case. It then checks both the return value and the code GetLastError gives afterwards,
 * because the tests tell failures apart by that code. Several tests end on OpenHandleCount, so a
 * handle that a call leaks or fails to release shows up there.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/drives.h"
#include "platform/paths.h"
#include "testkit/temp_drive.h"

namespace {

using testkit::TempDrive;

// Reads with a single ReadFile call into a 4096-byte buffer, so it returns the whole file only for
// small files, and then cuts the string to the byte count the call reported.
std::string ReadAll(plat::FileHandle handle) {
    std::string text(4096, '\0');
    uint32_t got = 0;
    EXPECT_TRUE(plat::ReadFile(handle, text.data(), text.size(), &got));
    text.resize(got);
    return text;
}

// Walks a search from FindFirstFile through FindNextFile until the latter fails. The walk must end
// with ERROR_NO_MORE_FILES and a successful FindClose, so a search that stops early for another
// reason, or leaks its handle, fails here. An empty result returns at once, without any close.
std::vector<std::string> FindAll(const char* pattern) {
    std::vector<std::string> names;
    plat::FindData data;
    plat::FileHandle search = plat::FindFirstFile(pattern, data);
    // No match means no handle to close, so the loop and the checks below are skipped.
    if (search == plat::INVALID_HANDLE_VALUE) return names;
    do {
        names.push_back(data.name);
    } while (plat::FindNextFile(search, data));
    // The end of a search has to be told apart from a failed search, so the error after the last
    // FindNextFile is checked.
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_NO_MORE_FILES);
    EXPECT_TRUE(plat::FindClose(search));
    return names;
}

// Drive C is set up here as a CD-ROM with a label, to show that the type and label come from the
// drive set-up and not from the letter.
TEST(DrivesTest, OneFileUnderEveryCaseThroughTheDriveLetter) {
    TempDrive drive('C', plat::DRIVE_CDROM, "ZELTDEMO1");
    drive.Put("Game/Graphics.ls", "library");
    // The four spellings differ in case and in the kind of separator. All of them must reach the
    // one host file, Game/Graphics.ls.
    for (const char* path : {"C:\\GAME\\GRAPHICS.LS", "c:\\game\\graphics.ls",
                             "C:\\Game\\Graphics.ls", "C:/game/GRAPHICS.ls"}) {
        SCOPED_TRACE(path);
        plat::FileHandle handle = plat::OpenFile(path, plat::OF_READ);
        ASSERT_NE(handle, plat::HFILE_ERROR);
        EXPECT_EQ(ReadAll(handle), "library");
        EXPECT_TRUE(plat::CloseHandle(handle));
    }
    char label[32] = {};
    ASSERT_TRUE(plat::GetVolumeInformation("C:\\", label, sizeof label));
    EXPECT_STREQ(label, "ZELTDEMO1");
    EXPECT_EQ(plat::GetDriveType("c:\\"), plat::DRIVE_CDROM);
    // Each handle was closed inside the loop, so the count must be back at zero.
    EXPECT_EQ(plat::OpenHandleCount(), 0u);
}

// The filled buffer must end in the list's own double zero: "C:\", "E:\" and "N:\" with a zero
// after each, then one more zero. That is 13 bytes, and the call returns 12, the count without the
// last zero.
TEST(DrivesTest, DriveStringsListEveryRootOrTheSizeNeeded) {
    TempDrive drive('C');
    drive.AddDrive('E', plat::DRIVE_CDROM, "ZELTDEMO2", false);
    drive.AddDrive('N', plat::DRIVE_REMOTE, "SHARE");
    char roots[16];
    std::memset(roots, '#', sizeof roots);
    // The 16-byte buffer is prefilled with '#' so that the check below can see exactly how far the
    // call wrote.
    ASSERT_EQ(plat::GetLogicalDriveStrings(sizeof roots, roots), 12u);
    EXPECT_EQ(std::string(roots, 13), std::string("C:\\\0E:\\\0N:\\\0\0", 13));
    // One byte short of the last zero: the size needed, nothing written.
    char small[12];
    std::memset(small, '#', sizeof small);
    // A 12-byte buffer misses the final zero by one byte, so the call returns the 13 bytes needed.
    // Element 0 still holding '#' shows that nothing was written.
    EXPECT_EQ(plat::GetLogicalDriveStrings(sizeof small, small), 13u);
    EXPECT_EQ(small[0], '#');
    // A zero size with a null buffer is the usual way to ask for the size alone.
    EXPECT_EQ(plat::GetLogicalDriveStrings(0, nullptr), 13u);
}

TEST(DrivesTest, TypesLabelsAndDrivesWithoutADisc) {
    TempDrive drive('C');
    drive.AddDrive('E', plat::DRIVE_CDROM, "ZELTDEMO2", false);
    drive.AddDrive('N', plat::DRIVE_REMOTE, "SHARE");
    // Bit n stands for the letter n places after A, so C, E and N give bits 2, 4 and 13.
    EXPECT_EQ(plat::GetLogicalDrives(), (1u << 2) | (1u << 4) | (1u << 13));
    EXPECT_EQ(plat::GetDriveType("C:\\"), plat::DRIVE_FIXED);
    // The root is found with or without the trailing backslash. A letter with no drive, or text
    // that is not a drive at all, both give DRIVE_NO_ROOT_DIR.
    EXPECT_EQ(plat::GetDriveType("N:"), plat::DRIVE_REMOTE);
    EXPECT_EQ(plat::GetDriveType("Q:\\"), plat::DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(plat::GetDriveType("nonsense"), plat::DRIVE_NO_ROOT_DIR);
    char label[16];
    // Drive E was added with false as its last argument, and here it behaves as a drive without a
    // disc. Both reading its label and opening a file on it fail with ERROR_NOT_READY.
    EXPECT_FALSE(plat::GetVolumeInformation("E:\\", label, sizeof label));
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_NOT_READY);
    EXPECT_EQ(plat::OpenFile("E:\\DATA\\X.DAT", plat::OF_READ), plat::HFILE_ERROR);
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_NOT_READY);
    EXPECT_FALSE(plat::GetVolumeInformation("Q:\\", label, sizeof label));
    char tiny[3];
    // The label "SHARE" needs six bytes with its zero, so a three-byte buffer is refused.
    EXPECT_FALSE(plat::GetVolumeInformation("N:\\", tiny, sizeof tiny));
    // SetErrorMode returns the mode it replaces, which lets the test put the first mode back.
    uint32_t before = plat::SetErrorMode(1);
    EXPECT_EQ(plat::SetErrorMode(before), 1u);
}

// Entries are split by ';' or a newline. Each entry is a letter, '=', a host directory, a type,
// then an optional label and an optional "empty" flag that marks the drive as having no disc. The
// letter is accepted in either case.
TEST(DrivesTest, DriveTableText) {
    plat::ScopedDriveTable saved;
    ASSERT_TRUE(
        plat::LoadDriveTable("c=/tmp/game,fixed,HD ; D=/media/cd,cdrom,ZELTDEMO1,empty\n"
                             "n=/srv/share,network"));
    auto c = plat::FindDrive('C');
    auto d = plat::FindDrive('d');
    auto n = plat::FindDrive('N');
    ASSERT_TRUE(c && d && n);
    EXPECT_EQ(c->hostDir, "/tmp/game");
    EXPECT_EQ(c->label, "HD");
    EXPECT_EQ(d->type, plat::DRIVE_CDROM);
    EXPECT_FALSE(d->mediaPresent);
    EXPECT_EQ(n->type, plat::DRIVE_REMOTE);
    // The inputs are refused because of, in order: a missing '=', a digit for a letter, an empty
    // directory, an unknown type, an unknown fourth field, and a two-letter name.
    for (const char* bad : {"C", "1=/x", "C=", "C=/x,floppy", "C=/x,fixed,L,full", "CD=/x"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(plat::LoadDriveTable(bad));
        // A refused load must leave the table as it was, so C, loaded above, is still found.
        EXPECT_TRUE(plat::FindDrive('C'));  // unchanged
    }
}

// Drive C's current directory is set to C:\GAME before the cases run, because the relative forms
// are resolved against it.
TEST(PathsTest, FullPathNames) {
    TempDrive drive('C');
    drive.Put("GAME/x", "");
    ASSERT_TRUE(plat::SetCurrentDirectory("C:\\GAME"));
    struct Case {
        const char* path;
        const char* full;
    } cases[] = {
        {"PLAYERS\\ANN.PLR", "C:\\GAME\\PLAYERS\\ANN.PLR"},
        {"savegame.000", "C:\\GAME\\savegame.000"},
        {"\\DATA\\X", "C:\\DATA\\X"},
        {"C:\\A\\..\\..\\B", "C:\\B"},
        {"c:x", "C:\\GAME\\x"},
        {"D:x", "D:\\x"},
        {"a/./b//c\\", "C:\\GAME\\a\\b\\c"},
        {"..\\..", "C:\\"},
        {"C:\\", "C:\\"},
    };
    // From the cases: ".." past the root stays at the root, and "c:x" uses C's current directory.
    // "D:x" falls back to D's root. Dot segments, doubled separators and a trailing separator are
    // dropped, and '/' becomes '\'.
    for (const Case& c : cases) {
        std::string full;
        ASSERT_TRUE(plat::GetFullPathName(c.path, full)) << c.path;
        EXPECT_EQ(full, c.full) << c.path;
    }
    std::string full;
    // An empty path has no full form and is refused.
    EXPECT_FALSE(plat::GetFullPathName("", full));
}

TEST(PathsTest, CurrentAndProgramDirectory) {
    TempDrive drive('C');
    drive.Put("Game/Players/a", "");
    char buffer[64];
    // The return counts the characters without the zero: "C:\" gives 3.
    EXPECT_EQ(plat::GetCurrentDirectory(sizeof buffer, buffer), 3u);
    EXPECT_STREQ(buffer, "C:\\");
    // Relative changes build on each other and keep the case the caller typed, as the next check
    // shows.
    ASSERT_TRUE(plat::SetCurrentDirectory("game"));
    ASSERT_TRUE(plat::SetCurrentDirectory("PLAYERS"));
    EXPECT_EQ(plat::CurrentDirectory(), "C:\\game\\PLAYERS");
    EXPECT_TRUE(plat::SetCurrentDirectory(".."));
    EXPECT_EQ(plat::CurrentDirectory(), "C:\\game");
    EXPECT_FALSE(plat::SetCurrentDirectory("MISSING"));
    // SetCurrentDirectory succeeds only for an existing directory. Each refusal here leaves the
    // current directory unchanged.
    EXPECT_FALSE(plat::SetCurrentDirectory("PLAYERS\\a"));  // a file, not a directory
    EXPECT_EQ(plat::CurrentDirectory(), "C:\\game");
    char tiny[4];
    // "C:\game" is 7 characters, so a 4-byte buffer gets back 8, the size needed with its zero.
    EXPECT_EQ(plat::GetCurrentDirectory(sizeof tiny, tiny), 8u);  // the size needed
    // 15 is the length of the returned name without its zero.
    EXPECT_EQ(plat::GetModuleFileName(buffer, sizeof buffer), 15u);
    EXPECT_STREQ(buffer, "C:\\WARDHALL.EXE");
}

// JoinNameInside joins a name to a directory only if the name stays inside that directory, so
// names that could reach elsewhere are refused.
TEST(PathsTest, NamesStayInsideTheirDirectory) {
    std::string path;
    EXPECT_TRUE(plat::JoinNameInside("PLAYERS", "Ann Lee.plr", path));
    EXPECT_EQ(path, "PLAYERS\\Ann Lee.plr");
    // Refused: the empty name, the dot names, any separator of either kind, and a drive prefix.
    for (const char* bad : {"", ".", "..", "..\\x", "a/b", "C:x", "x\\y"}) {
        EXPECT_FALSE(plat::JoinNameInside("PLAYERS", bad, path)) << bad;
    }
}

// The cases show DOS-style rules: "*.*" matches a name with no dot, '?' takes exactly one
// character, and case is ignored. "a*b*c" must backtrack to the last 'b' and must fail when the
// name does not end in 'c'.
TEST(PathsTest, WildcardsWithoutCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.plr", "ANN.PLR", true},
        {"*.plr", "ann.plrx", false},
        {"*.*", "README", true},
        {"ann.*", "Ann.001", true},
        {"ann.*", "anne.001", false},
        {"?nn.plr", "ann.plr", true},
        {"*", "", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"savegame.000", "SAVEGAME.000", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
    }
}

// The write leaves 11 bytes. Moving the pointer to 5 and calling SetEndOfFile cuts the file to
// "hello".
TEST(FilesTest, CreateWriteReadSeekAndSize) {
    TempDrive drive('C');
    plat::FileHandle out =
        plat::CreateFile("C:\\NEW.TXT", plat::GENERIC_WRITE, 0, plat::CREATE_NEW);
    ASSERT_NE(out, plat::INVALID_HANDLE_VALUE);
    uint32_t done = 0;
    ASSERT_TRUE(plat::WriteFile(out, "hello world", 11, &done));
    EXPECT_EQ(done, 11u);
    EXPECT_EQ(plat::GetFileSize(out), 11u);
    EXPECT_EQ(plat::SetFilePointer(out, 5, plat::FILE_BEGIN), 5u);
    EXPECT_TRUE(plat::SetEndOfFile(out));
    EXPECT_EQ(plat::_lclose(out), 0);
    // CREATE_NEW with an upper-case name makes the host file with that exact case.
    EXPECT_TRUE(drive.Exists("NEW.TXT"));  // a new file takes the name it was given
    EXPECT_EQ(drive.Get("NEW.TXT"), "hello");

    plat::FileHandle in = plat::OpenFile("c:\\new.txt", plat::OF_READ);
    char bytes[8] = {};
    // In the 5-byte file, FILE_END - 2 lands at 3. The read then gets the 2 bytes "lo", and the
    // next read at end of file gets 0.
    EXPECT_EQ(plat::_llseek(in, -2, plat::FILE_END), 3);
    EXPECT_EQ(plat::_lread(in, bytes, 8), 2u);
    EXPECT_STREQ(bytes, "lo");
    EXPECT_EQ(plat::_lread(in, bytes, 8), 0u);
    // From position 5, moving by -10 would end at -5, so the seek fails with ERROR_NEGATIVE_SEEK.
    EXPECT_EQ(plat::SetFilePointer(in, -10, plat::FILE_CURRENT), plat::INVALID_SET_FILE_POINTER);
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(plat::_llseek(in, 0, plat::FILE_CURRENT), 5);  // unchanged by the failed seek
    EXPECT_EQ(plat::_lwrite(in, "x", 1), 0xFFFFFFFFu);       // opened for reading only
    EXPECT_EQ(plat::_lclose(in), 0);
    // A second close of the same handle fails, and the error says the handle is invalid.
    EXPECT_EQ(plat::_lclose(in), plat::HFILE_ERROR);
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_INVALID_HANDLE);
}

// Each failing case must return an invalid handle together with its own error code. A directory
// opened as a file gives access denied, a '?' in a name gives invalid name, and an unknown drive
// gives path not found.
TEST(FilesTest, OpenResultCodes) {
    TempDrive drive('C');
    drive.Put("Players/ann.plr", "old");
    struct Case {
        const char* path;
        uint32_t disposition;
        uint32_t error;
    } failures[] = {
        {"C:\\MISSING.TXT", plat::OPEN_EXISTING, plat::ERROR_FILE_NOT_FOUND},
        {"C:\\NODIR\\X.TXT", plat::CREATE_ALWAYS, plat::ERROR_PATH_NOT_FOUND},
        {"C:\\PLAYERS\\ANN.PLR", plat::CREATE_NEW, plat::ERROR_FILE_EXISTS},
        {"C:\\PLAYERS", plat::OPEN_EXISTING, plat::ERROR_ACCESS_DENIED},
        {"C:\\BAD?NAME", plat::CREATE_ALWAYS, plat::ERROR_INVALID_NAME},
        {"Z:\\X", plat::OPEN_EXISTING, plat::ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.path);
        plat::FileHandle handle =
            plat::CreateFile(c.path, plat::GENERIC_READ, plat::FILE_SHARE_READ, c.disposition);
        EXPECT_EQ(handle, plat::INVALID_HANDLE_VALUE);
        EXPECT_EQ(plat::GetLastError(), c.error);
    }
    // Creating ANN.PLR over ann.plr empties the one file rather than making a second.
    plat::FileHandle handle = plat::OpenFile("PLAYERS\\ANN.PLR", plat::OF_CREATE | plat::OF_WRITE);
    ASSERT_NE(handle, plat::HFILE_ERROR);
    plat::CloseHandle(handle);
    EXPECT_EQ(drive.Get("Players/ann.plr"), "");
    EXPECT_FALSE(drive.Exists("Players/ANN.PLR"));
    // OF_EXIST reports an existing file with 0 and a missing one with HFILE_ERROR.
    EXPECT_EQ(plat::OpenFile("PLAYERS\\ANN.PLR", plat::OF_EXIST), 0);
    EXPECT_EQ(plat::OpenFile("PLAYERS\\BOB.PLR", plat::OF_EXIST), plat::HFILE_ERROR);
}

// The reader's deny-write share refuses any later write, create or delete, with
// ERROR_SHARING_VIOLATION. A second reader that asks for the same share is let in.
TEST(FilesTest, SharingModes) {
    TempDrive drive('C');
    drive.Put("movie.avi", "data");
    plat::FileHandle reader =
        plat::OpenFile("MOVIE.AVI", plat::OF_READ | plat::OF_SHARE_DENY_WRITE);
    ASSERT_NE(reader, plat::HFILE_ERROR);
    EXPECT_EQ(plat::OpenFile("MOVIE.AVI", plat::OF_WRITE), plat::HFILE_ERROR);
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_SHARING_VIOLATION);
    EXPECT_EQ(plat::OpenFile("MOVIE.AVI", plat::OF_CREATE), plat::HFILE_ERROR);
    // The refused create must fail before the file is cut, so the data is still there.
    EXPECT_EQ(drive.Get("movie.avi"), "data");  // a refused create empties nothing
    plat::FileHandle second =
        plat::OpenFile("movie.avi", plat::OF_READ | plat::OF_SHARE_DENY_WRITE);
    EXPECT_NE(second, plat::HFILE_ERROR);
    EXPECT_FALSE(plat::DeleteFile("MOVIE.AVI"));
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_SHARING_VIOLATION);
    plat::CloseHandle(reader);
    plat::CloseHandle(second);
    // After both readers are closed, an exclusive open succeeds and then blocks even a plain read.
    plat::FileHandle only =
        plat::OpenFile("MOVIE.AVI", plat::OF_READWRITE | plat::OF_SHARE_EXCLUSIVE);
    ASSERT_NE(only, plat::HFILE_ERROR);
    EXPECT_EQ(plat::OpenFile("MOVIE.AVI", plat::OF_READ), plat::HFILE_ERROR);
    plat::CloseHandle(only);
    EXPECT_EQ(plat::OpenHandleCount(), 0u);
}

// The expected lists are in name order, ignoring case, so that "ann.001" comes before "ANN.PLR".
TEST(FilesTest, DirectorySearch) {
    TempDrive drive('C');
    drive.Put("Players/bob.plr", "");
    drive.Put("Players/ANN.PLR", "");
    drive.Put("Players/ann.001", "");
    drive.Put("Players/notes.txt", "");
    drive.Put("Players/Sub/x", "");
    // "*.plr" does not match "ann.001" or "notes.txt". The subdirectory "Sub" is left out because
    // its name does not fit the pattern.
    EXPECT_EQ(FindAll("PLAYERS\\*.plr"), (std::vector<std::string>{"ANN.PLR", "bob.plr"}));
    EXPECT_EQ(FindAll("c:\\players\\ANN.*"), (std::vector<std::string>{"ann.001", "ANN.PLR"}));
    EXPECT_EQ(FindAll("PLAYERS\\*.*"), (std::vector<std::string>{".", "..", "ann.001", "ANN.PLR",
                                                                 "bob.plr", "notes.txt", "Sub"}));
    // The root listing has only "Players". A root has no "." or ".." entries, unlike the
    // subdirectory above.
    EXPECT_EQ(FindAll("C:\\*"), (std::vector<std::string>{"Players"}));  // no dots at a root
    plat::FindData data;
    // An empty result in an existing directory gives ERROR_FILE_NOT_FOUND. A missing directory
    // gives ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(plat::FindFirstFile("PLAYERS\\*.sav", data), plat::INVALID_HANDLE_VALUE);
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(plat::FindFirstFile("NOWHERE\\*.sav", data), plat::INVALID_HANDLE_VALUE);
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_PATH_NOT_FOUND);
    // A pattern without wildcards finds the directory itself, reported with the directory
    // attribute.
    ASSERT_NE(plat::FindFirstFile("PLAYERS\\SUB", data), plat::INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.attributes, plat::FILE_ATTRIBUTE_DIRECTORY);
    // The search opened at 405 is never closed, so exactly one handle is still live.
    EXPECT_EQ(plat::OpenHandleCount(), 1u);
    // A number that was never returned as a search handle is refused.
    EXPECT_FALSE(plat::FindClose(12345));
}

// This test creates, copies, moves, protects and removes files, and checks at each step that a
// second spelling of a name finds the same entry.
TEST(FilesTest, DeleteMoveCopyAndDirectories) {
    TempDrive drive('C');
    drive.Put("Data/a.dat", "alpha");
    EXPECT_TRUE(plat::CreateDirectory("GAMES"));
    // Directory names ignore case, so "games" already exists as "GAMES".
    EXPECT_FALSE(plat::CreateDirectory("games"));
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(plat::CopyFile("DATA\\A.DAT", "GAMES\\B.DAT", true));
    // With fail-if-exists set, copying onto a name that already exists fails with
    // ERROR_FILE_EXISTS.
    EXPECT_FALSE(plat::CopyFile("DATA\\A.DAT", "games\\b.dat", true));
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_FILE_EXISTS);
    EXPECT_EQ(drive.Get("GAMES/B.DAT"), "alpha");
    struct stat from {
    }, to{};
    ::stat(drive.Host("Data/a.dat").c_str(), &from);
    ::stat(drive.Host("GAMES/B.DAT").c_str(), &to);
    EXPECT_EQ(from.st_mtim.tv_sec, to.st_mtim.tv_sec);  // the copy keeps the write time
    // A move onto an existing file fails, but with ERROR_ALREADY_EXISTS, a different code from the
    // copy's.
    EXPECT_FALSE(plat::MoveFile("GAMES\\B.DAT", "data\\a.dat"));
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(plat::MoveFile("GAMES\\B.DAT", "games\\c.dat"));
    EXPECT_TRUE(drive.Exists("GAMES/c.dat"));
    // A move that changes only the case of a name succeeds, and the host file takes the new
    // spelling.
    EXPECT_TRUE(plat::MoveFile("games\\c.dat", "GAMES\\C.DAT"));  // a change of case only
    EXPECT_TRUE(drive.Exists("GAMES/C.DAT"));
    // The directory still holds C.DAT, so it cannot be removed.
    EXPECT_FALSE(plat::RemoveDirectory("GAMES"));
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_DIR_NOT_EMPTY);
    EXPECT_TRUE(plat::SetFileAttributes("GAMES\\C.DAT", plat::FILE_ATTRIBUTE_READONLY));
    // The read-only flag is set on top of the archive flag, which the file carries as well.
    EXPECT_EQ(plat::GetFileAttributes("games\\c.dat"),
              plat::FILE_ATTRIBUTE_ARCHIVE | plat::FILE_ATTRIBUTE_READONLY);
    // While the file is read-only, both delete and opening for write are refused.
    EXPECT_FALSE(plat::DeleteFile("GAMES\\C.DAT"));
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_ACCESS_DENIED);
    EXPECT_EQ(plat::OpenFile("GAMES\\C.DAT", plat::OF_WRITE), plat::HFILE_ERROR);
    // Passing 0 clears the attributes, and after that the delete goes through.
    EXPECT_TRUE(plat::SetFileAttributes("GAMES\\C.DAT", 0));
    EXPECT_TRUE(plat::DeleteFile("GAMES\\C.DAT"));
    EXPECT_FALSE(plat::DeleteFile("GAMES\\C.DAT"));
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(plat::RemoveDirectory("GAMES"));
    // The directory is gone, so asking for its attributes gives INVALID_FILE_ATTRIBUTES.
    EXPECT_EQ(plat::GetFileAttributes("GAMES"), plat::INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(plat::GetFileAttributes("DATA"), plat::FILE_ATTRIBUTE_DIRECTORY);
}

TEST(FilesTest, DosDateAndTimeAreNotLocal) {
    // 2001-02-03 04:05:06 UTC.
    uint64_t ticks = (981173106ULL + 11644473600ULL) * 10000000ULL;
    // FILETIME keeps the 64-bit count of 100-nanosecond ticks as a low word and a high word.
    plat::FILETIME time{static_cast<uint32_t>(ticks), static_cast<uint32_t>(ticks >> 32)};
    uint16_t date = 0, clock = 0;
    ASSERT_TRUE(plat::FileTimeToDosDateTime(time, &date, &clock));
    // The DOS date packs the year minus 1980, the month and the day into 7, 4 and 5 bits.
    EXPECT_EQ(date, ((2001 - 1980) << 9) | (2 << 5) | 3);
    // The DOS time holds seconds in two-second steps, so 6 seconds is stored as 3. Hour 4 is the
    // UTC hour, which shows that no local-time shift was applied.
    EXPECT_EQ(clock, (4 << 11) | (5 << 5) | 3);
    plat::FILETIME early{};  // 1601: before the DOS epoch
    // A time before 1980 has no DOS form, so the conversion is refused.
    EXPECT_FALSE(plat::FileTimeToDosDateTime(early, &date, &clock));
}

TEST(FilesTest, StdioAppendFindsTheNameWithoutCase) {
    TempDrive drive('C');
    drive.Put("video.log", "one\n");
    // Append mode must find the existing "video.log" under the upper-case name and add to it,
    // rather than create a second file.
    std::FILE* log = plat::OpenStdioFile("VIDEO.LOG", "a");
    ASSERT_NE(log, nullptr);
    std::fputs("two\n", log);
    std::fclose(log);
    EXPECT_EQ(drive.Get("video.log"), "one\ntwo\n");
    // The directory is missing, so no FILE is returned.
    EXPECT_EQ(plat::OpenStdioFile("MISSING\\X.LOG", "a"), nullptr);
}

// A FIFO where a game file is expected is refused, not read. The test holds the FIFO open for
// reading and writing, so that an open that did not check what it opened would succeed here
// rather than wait.
TEST(FilesTest, OnlyRegularFilesAreOpened) {
    // savegame.000 is made a FIFO on the host, in the directory that keep.txt caused to exist.
    TempDrive drive('C');
    drive.Put("games/keep.txt", "");
    const std::string fifo = drive.Host("games/savegame.000");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int holder = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    // The count is taken before the open attempts. The check at the end shows that no refused open
    // left a handle behind.
    const size_t handles = plat::OpenHandleCount();
    for (uint32_t access : {plat::GENERIC_READ, plat::GENERIC_WRITE}) {
        // CREATE_ALWAYS and OPEN_ALWAYS must also refuse here, and must not replace the FIFO or
        // create a file beside it.
        for (uint32_t disposition : {plat::OPEN_EXISTING, plat::OPEN_ALWAYS, plat::CREATE_ALWAYS}) {
            SCOPED_TRACE(testing::Message() << access << " " << disposition);
            EXPECT_EQ(
                plat::CreateFile("GAMES\\SAVEGAME.000", access, plat::FILE_SHARE_READ, disposition),
                plat::INVALID_HANDLE_VALUE);
            EXPECT_EQ(plat::GetLastError(), plat::ERROR_ACCESS_DENIED);
        }
    }
    EXPECT_EQ(plat::OpenFile("GAMES\\SAVEGAME.000", plat::OF_READ), plat::HFILE_ERROR);
    for (const char* mode : {"rb", "ab", "r+b"}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(plat::OpenStdioFile("GAMES\\SAVEGAME.000", mode), nullptr);
    }
    // The whole-file and for-update readers refuse the FIFO too, each in its own way of reporting
    // failure.
    EXPECT_EQ(plat::ReadWholeFile(fifo), std::nullopt);
    EXPECT_EQ(plat::ReadFileForUpdate(fifo).status, plat::FileReadStatus::kUnreadable);
    EXPECT_EQ(plat::OpenHandleCount(), handles);
    ::close(holder);
}

}  // namespace
