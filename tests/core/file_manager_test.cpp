/*
 * Tests a file manager that keeps one table entry per open file, found by its upper-cased full
 * path built from the current drive and directory: a repeat open of the same file shares the entry
 * and raises its use count, and only the last close releases the platform handle. It also covers
 * open modes, seeking, line reading, recognition of libraries by header and directory at open,
 * refusal of null or closed entries, and a close racing an open on another thread. The fixture
 * writes a six-byte player file and closes whatever each test leaves open.
 */
#include "core/file_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <string>
#include <thread>

#include "core/debug_log.h"
#include "platform/debug_output.h"
#include "platform/paths.h"
#include "testkit/temp_drive.h"

namespace {

using testkit::TempDrive;

class FileManagerTest : public testing::Test {
protected:
    void SetUp() override { drive.Put("GAME/PLAYERS/ANN.PLR", "player"); }
    void TearDown() override { EXPECT_EQ(files.CloseAll(), 0); }

    TempDrive drive{'C'};
    // The 16 does not cap the table: 120 files are open at once below, and Parameter gives the
    // number back.
    FileManager files{16};
};

TEST_F(FileManagerTest, RelativeAndFullPathShareOneEntry) {
    ASSERT_TRUE(plat::SetCurrentDirectory("C:\\GAME"));
    FileEntry* relative = files.Open("PLAYERS\\ANN.PLR", plat::OF_READ);
    FileEntry* full = files.Open("C:\\GAME\\PLAYERS\\ANN.PLR", plat::OF_READ);
    ASSERT_NE(relative, nullptr);
    EXPECT_EQ(full, relative);
    // Both names resolve to C:\GAME\PLAYERS\ANN.PLR, so the second open finds the first entry and
    // raises its count instead of opening again.
    EXPECT_EQ(relative->useCount, 2);
    EXPECT_EQ(relative->FullPath(), "C:\\GAME\\PLAYERS\\ANN.PLR");
    EXPECT_EQ(relative->drive, 'C');
    // The directory is kept with its leading and trailing backslash, apart from the drive letter
    // and the name.
    EXPECT_EQ(relative->directory, "\\GAME\\PLAYERS\\");
    EXPECT_EQ(relative->name, "ANN.PLR");
    EXPECT_EQ(relative->fileSize, 6);
    EXPECT_EQ(files.Close(full), 0);
    EXPECT_EQ(files.OpenCount(), 1);  // the first close leaves it open
    char bytes[8] = {};
    EXPECT_EQ(files.Read(relative, bytes, 8), 6);
    EXPECT_EQ(files.Close(relative), 0);
    EXPECT_EQ(files.OpenCount(), 0);
    // The handle is released only when the last use is closed.
    EXPECT_EQ(plat::OpenHandleCount(), 0u);
}

TEST_F(FileManagerTest, PathsAreUpperCasedBeforeTheyAreCompared) {
    ASSERT_TRUE(plat::SetCurrentDirectory("C:\\GAME\\PLAYERS"));
    FileEntry* lower = files.Open("ann.plr", plat::OF_READ);
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(files.Open("ANN.PLR", plat::OF_READ), lower);
    // A lower-case drive letter and mixed-case directory hit the same entry, since names are
    // stored and compared in upper case.
    EXPECT_EQ(files.Open("c:\\game\\players\\Ann.Plr", plat::OF_READ), lower);
    EXPECT_EQ(lower->name, "ANN.PLR");
    EXPECT_EQ(lower->useCount, 3);
}

TEST_F(FileManagerTest, TheSameLibraryUnderEveryCaseThroughADriveLetter) {
    std::string host = drive.AddDrive('D', plat::DRIVE_CDROM, "ZELTDEMO1");
    drive.Put(host + "/Graphics.ls", "pictures");
    FileEntry* first = files.Open("D:\\GRAPHICS.LS", plat::OF_READ);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(files.Open("D:\\graphics.ls", plat::OF_READ), first);
    EXPECT_EQ(files.Open("d:\\Graphics.ls", plat::OF_READ), first);
    EXPECT_EQ(first->useCount, 3);
    EXPECT_EQ(first->fileSize, 8);
    char label[16] = {};
    ASSERT_TRUE(plat::GetVolumeInformation("D:\\", label, sizeof label));
    EXPECT_STREQ(label, "ZELTDEMO1");
}

TEST_F(FileManagerTest, PlainNamesAtTheRootAndAfterAChangeOfDirectory) {
    drive.Put("ANN.PLR", "root");
    FileEntry* atRoot = files.Open("ann.plr", plat::OF_READ);
    ASSERT_NE(atRoot, nullptr);
    EXPECT_EQ(files.Open("ANN.PLR", plat::OF_READ), atRoot);
    // With the current directory at the root, a plain name's directory is a single backslash.
    EXPECT_EQ(atRoot->FullPath(), "C:\\ANN.PLR");
    EXPECT_EQ(atRoot->directory, "\\");
    ASSERT_TRUE(plat::SetCurrentDirectory("C:\\GAME\\PLAYERS"));
    FileEntry* elsewhere = files.Open("ANN.PLR", plat::OF_READ);
    ASSERT_NE(elsewhere, nullptr);
    EXPECT_NE(elsewhere, atRoot);
    // The same plain name now resolves to another full path, so a second entry opens: 6 bytes is
    // the player file, not the 4-byte root one.
    EXPECT_EQ(elsewhere->fileSize, 6);
    EXPECT_EQ(files.OpenCount(), 2);
}

TEST_F(FileManagerTest, CreateEmptiesAndAMissingFileLeavesTheTable) {
    FileEntry* created = files.Open("GAME\\PLAYERS\\ANN.PLR", kOpenCreate);
    ASSERT_NE(created, nullptr);
    // Create empties the existing file at open; after the close it holds only the new bytes.
    EXPECT_EQ(created->fileSize, 0);
    EXPECT_EQ(drive.Get("GAME/PLAYERS/ANN.PLR"), "");
    EXPECT_EQ(files.Write(created, "new", 3), 3);
    EXPECT_EQ(files.Close(created), 0);
    EXPECT_EQ(drive.Get("GAME/PLAYERS/ANN.PLR"), "new");

    FileEntry* writer = files.Open("GAME\\PLAYERS\\BOB.PLR", kOpenCreate | plat::OF_WRITE);
    ASSERT_NE(writer, nullptr);
    EXPECT_TRUE(drive.Exists("GAME/PLAYERS/BOB.PLR"));
    EXPECT_EQ(files.OpenCount(), 1);
    EXPECT_EQ(files.Open("GAME\\PLAYERS\\NOBODY.PLR", plat::OF_READ), nullptr);
    // A failed open adds no entry.
    EXPECT_EQ(files.OpenCount(), 1);
}

TEST_F(FileManagerTest, WriteModeOpensAnExistingFileOnly) {
    FileEntry* writer = files.Open("GAME\\PLAYERS\\ANN.PLR", plat::OF_WRITE);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(files.Write(writer, "PL", 2), 2);
    char byte;
    EXPECT_EQ(files.Read(writer, &byte, 1), -1);  // opened for writing only
    EXPECT_EQ(files.Close(writer), 0);
    // A write-only open keeps the content: two bytes over the start turn player into PLayer.
    EXPECT_EQ(drive.Get("GAME/PLAYERS/ANN.PLR"), "PLayer");
    // Write mode alone does not make a missing file.
    EXPECT_EQ(files.Open("GAME\\NEW.DAT", plat::OF_WRITE), nullptr);
    FileEntry* reader = files.Open("GAME\\PLAYERS\\ANN.PLR", plat::OF_READ);
    EXPECT_EQ(files.Write(reader, "x", 1), -1);
}

TEST_F(FileManagerTest, ACreateOfAnOpenPathIsReportedNotApplied) {
    gnDebugLevel = 1;
    plat::ScopedDebugCapture capture;
    FileEntry* reader = files.Open("GAME\\PLAYERS\\ANN.PLR", plat::OF_READ);
    // A create asked for an already open path returns the existing entry, leaves the file as it
    // was, and only a debug note tells of it.
    EXPECT_EQ(files.Open("GAME\\PLAYERS\\ANN.PLR", kOpenCreate), reader);
    gnDebugLevel = 0;
    EXPECT_TRUE(capture.Contains("mode 0x20 not applied"));
    EXPECT_EQ(drive.Get("GAME/PLAYERS/ANN.PLR"), "player");
}

TEST_F(FileManagerTest, SeekTellAndSize) {
    FileEntry* entry = files.Open("GAME\\PLAYERS\\ANN.PLR", plat::OF_READ);
    EXPECT_EQ(files.Seek(entry, 4, plat::FILE_BEGIN), 4);
    EXPECT_EQ(files.Seek(entry, -1, plat::FILE_CURRENT), 3);
    EXPECT_EQ(files.Seek(entry, -2, plat::FILE_END), 4);
    // From position 4, -9 would reach -5: refused with -1, and the position stays at 4.
    EXPECT_EQ(files.Seek(entry, -9, plat::FILE_CURRENT), -1);
    EXPECT_EQ(files.Tell(entry), 4);
    EXPECT_EQ(files.Size(entry), 6);
    // Size leaves the position at the start, so the next read gets the first two bytes.
    EXPECT_EQ(files.Tell(entry), 0);  // not where it was
    char bytes[3] = {};
    EXPECT_EQ(files.Read(entry, bytes, 2), 2);
    EXPECT_STREQ(bytes, "pl");
}

TEST_F(FileManagerTest, ReadLineEndings) {
    // CR LF, lone CR and lone LF each end a line; a five-byte buffer takes four characters and the
    // terminator, so GHIJKL comes back as GHIJ then KL, and at the end an empty line is still
    // returned with 0.
    drive.Put("LINES.TXT", std::string("AB\r\nCD\rEF\nGHIJKL"));
    FileEntry* entry = files.Open("LINES.TXT", plat::OF_READ);
    char line[5];
    const char* expected[] = {"AB", "CD", "EF", "GHIJ", "KL", ""};
    for (const char* text : expected) {
        EXPECT_EQ(files.ReadLine(entry, line, sizeof line), 0);
        EXPECT_STREQ(line, text);
    }
    // A buffer of size 0 is refused.
    EXPECT_EQ(files.ReadLine(entry, line, 0), -1);
}

TEST_F(FileManagerTest, NullEntriesAndStaleEntriesAreRefused) {
    char byte;
    EXPECT_EQ(files.Close(nullptr), -1);
    EXPECT_EQ(files.CloseAndDelete(nullptr), -1);
    EXPECT_EQ(files.Read(nullptr, &byte, 1), -1);
    EXPECT_EQ(files.Write(nullptr, &byte, 1), -1);
    EXPECT_EQ(files.Seek(nullptr, 0, plat::FILE_BEGIN), -1);
    EXPECT_EQ(files.Tell(nullptr), -1);
    EXPECT_EQ(files.Size(nullptr), -1);
    EXPECT_EQ(files.ReadLine(nullptr, &byte, 1), -1);
    EXPECT_EQ(files.Open(nullptr, plat::OF_READ), nullptr);
    FileEntry* entry = files.Open("GAME\\PLAYERS\\ANN.PLR", plat::OF_READ);
    EXPECT_EQ(files.Close(entry), 0);
    EXPECT_EQ(files.Close(entry), -1);  // found by address only: never read again
}

TEST_F(FileManagerTest, CloseAndDeleteWhateverTheUseCount) {
    drive.Put("inls", "x");
    FileEntry* entry = files.Open("inls", plat::OF_WRITE);
    ASSERT_NE(entry, nullptr);
    files.Open("INLS", plat::OF_WRITE);
    // The entry goes and the file is deleted although two opens hold it.
    EXPECT_EQ(files.CloseAndDelete(entry), 0);
    EXPECT_EQ(files.OpenCount(), 0);
    EXPECT_FALSE(drive.Exists("inls"));
}

TEST_F(FileManagerTest, LongNamesAndAFullTable) {
    constexpr int kFiles = 120;
    for (int i = 0; i < kFiles; ++i) {
        drive.Put("GAME/PLAYERS/A Very Long Player Name " + std::to_string(i) + ".plr", "p");
    }
    ASSERT_TRUE(plat::SetCurrentDirectory("GAME\\PLAYERS"));
    std::vector<FileEntry*> entries;
    for (int i = 0; i < kFiles; ++i) {
        std::string name = "a very long player name " + std::to_string(i) + ".plr";
        entries.push_back(files.Open(name.c_str(), plat::OF_READ));
        ASSERT_NE(entries.back(), nullptr) << name;
    }
    EXPECT_EQ(files.OpenCount(), kFiles);
    EXPECT_EQ(files.Open("A VERY LONG PLAYER NAME 100.PLR", plat::OF_READ), entries[100]);
    EXPECT_EQ(entries[100]->name, "A VERY LONG PLAYER NAME 100.PLR");
    testing::internal::CaptureStdout();
    EXPECT_EQ(files.ListOpenFiles(), kFiles - 1);
    std::string listing = testing::internal::GetCapturedStdout();
    // The listing prints each full path on its own line, the first file opened at the top.
    EXPECT_EQ(listing.find("C:\\GAME\\PLAYERS\\A VERY LONG PLAYER NAME 0.PLR\n"), 0u);
    EXPECT_EQ(files.CloseAll(), 0);
    EXPECT_EQ(files.OpenCount(), 0);
    EXPECT_EQ(plat::OpenHandleCount(), 0u);
}

TEST_F(FileManagerTest, DateTimeAndAttributesAtOpen) {
    // DOS date bits: years since 1980 from bit 9, month from bit 5, day below; 21, 2 and 3 give
    // 2/3/2001, space-padded to 10 characters.
    EXPECT_EQ(DosDateText((21 << 9) | (2 << 5) | 3), " 2/ 3/2001");
    // DOS time keeps seconds halved in the low five bits, so 3 shows as 06.
    EXPECT_EQ(DosTimeText((4 << 11) | (5 << 5) | 3), "04:05:06");
    FileEntry* entry = files.Open("GAME\\PLAYERS\\ANN.PLR", plat::OF_READ);
    EXPECT_EQ(entry->attributes, plat::FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(entry->date.size(), 10u);
    EXPECT_EQ(entry->time.size(), 8u);
    EXPECT_EQ(entry->libraryDirectory.size(), 0u);
    EXPECT_EQ(files.Parameter(), 16);
}

TEST_F(FileManagerTest, VideoLogAppends) {
    AppendVideoLog("one\n");
    AppendVideoLog("two\n");
    EXPECT_EQ(drive.Get("VIDEO.LOG"), "one\ntwo\n");
}

// Writes value as the given number of bytes, lowest first, dropping any higher bytes.
std::string Le(uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>(value >> (8 * i));
    return out;
}

// A library head: the "~INDEX~" header (its extra variant bytes when asked) and directory.
std::string LibraryHead(const char* magic, int16_t count, const std::string& entries,
                        bool variant = false) {
    // Layout: 4-byte magic at 0, a 2-byte length at 6, the member count at 10, two 4-byte
    // directory sizes at 25 and 29, and the ~INDEX~ mark at 42; the header is 55 bytes, the length
    // written, or 122 with the 67 variant bytes.
    std::string header = std::string(magic, 4) + Le(0, 2) + Le(variant ? 122 : 55, 2) + Le(0, 2) +
                         Le(static_cast<uint16_t>(count), 2) + std::string(12, '\0') + '\0' +
                         Le(entries.size(), 4) + Le(entries.size(), 4) + std::string(9, '\0') +
                         "~INDEX~     " + '\0';
    return header + (variant ? std::string(67, '\0') : "") + entries;
}

std::string DirEntry(std::string name, uint32_t offset) {
    // Each directory entry is 17 bytes: the name padded or cut to 13, then a 4-byte offset.
    name.resize(13, '\0');
    return name + Le(offset, 4);
}

TEST_F(FileManagerTest, LibrariesAreKnownByMagicAndIndex) {
    std::string two = DirEntry("r00.dat", 200) + DirEntry("invframe.gif", 300);
    // PLAIN.LS is three bytes, too short for a header; NOINDEX overwrites the mark at 42; SHORT
    // claims three 17-byte entries but has 34 bytes; LONGNAME's 17 characters make one whole
    // entry.
    struct Case {
        const char* name;
        std::string bytes;
        int members;
        uint8_t variant;
    } cases[] = {
        {"PLAIN.LS", "LSl", 0, 0},
        {"LIB.LS", LibraryHead("LSls", 2, two), 2, 0},
        {"VAR.LS", LibraryHead("MDmd", 2, two, true), 2, 1},
        {"NOINDEX.LS", LibraryHead("LSls", 2, two).replace(42, 7, "~OTHER~"), 0, 0},
        {"NOCOUNT.LS", LibraryHead("LSls", 0, two), 0, 0},
        {"SHORT.LS", LibraryHead("LSls", 3, two), 0, 0},                     // runs past the end
        {"HUGE.LS", LibraryHead("LSls", 32767, two), 0, 0},                  // bounded by the size
        {"LONGNAME.LS", LibraryHead("LSls", 1, "ABCDEFGHIJKLMNOPQ"), 1, 0},  // no zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drive.Put(c.name, c.bytes);
        FileEntry* entry = files.Open(c.name, plat::OF_READ);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->memberCount, c.members);
        EXPECT_EQ(entry->libraryDirectory.size(), static_cast<size_t>(c.members));
        // Reading the directory at open leaves the position at 0.
        EXPECT_EQ(files.Tell(entry), 0);
        if (c.members == 2) {
            EXPECT_EQ(entry->variant, c.variant);
            EXPECT_EQ(entry->libraryDirectory[1].name, "invframe.gif");
            EXPECT_EQ(entry->libraryDirectory[1].offset, 300);
        }
    }
    FileEntry* longName = files.Open("LONGNAME.LS", plat::OF_READ);
    // The reopen returns the same entry; the name stops at 13 bytes with no terminator, and NOPQ
    // became its offset.
    EXPECT_EQ(longName->libraryDirectory[0].name, "ABCDEFGHIJKLM");
}

// The streaming thread gives up entries while the interface thread opens the same path: an
// open must never hand out an entry that is being closed.
TEST_F(FileManagerTest, StreamingCloseAgainstOpen) {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<FileEntry*> handedOver;
    bool done = false;
    std::atomic<int> failures{0};
    std::thread streaming([&] {
        for (;;) {
            std::unique_lock<std::mutex> lock(mutex);
            ready.wait(lock, [&] { return done || !handedOver.empty(); });
            // Woken by done with work still queued, the thread drains the queue before it returns.
            if (handedOver.empty()) return;
            FileEntry* entry = handedOver.front();
            handedOver.pop_front();
            lock.unlock();
            char byte;
            // The zero-byte read must succeed on the handed entry; the close then drops its only
            // use while the main thread may be opening the same path.
            if (files.Read(entry, &byte, 0) != 0 || files.Close(entry) != 0) ++failures;
        }
    });
    for (int i = 0; i < 3000; ++i) {
        FileEntry* entry = files.Open("GAME\\PLAYERS\\ANN.PLR", plat::OF_READ);
        // A count below 1 would mean the open found an entry already being closed.
        if (entry == nullptr || entry->useCount < 1) ++failures;
        std::lock_guard<std::mutex> lock(mutex);
        handedOver.push_back(entry);
        ready.notify_one();
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        ready.notify_one();
    }
    streaming.join();
    EXPECT_EQ(failures.load(), 0);
    // Each open is matched by one close, so the table and the platform handles end empty.
    EXPECT_EQ(files.OpenCount(), 0);
    EXPECT_EQ(plat::OpenHandleCount(), 0u);
}

}  // namespace
