#include "platform/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/debug_output.h"
#include "testkit/scoped_temp_dir.h"
#include "testkit/temp_drive.h"

namespace {

using testkit::ReadTextFile;
using testkit::WriteTextFile;

namespace fs = std::filesystem;

// Temporary files that killed writes left beside a target go with the next write of that
// target; everything else stays: other names, other targets, links, and the file of a writer
// that still runs (it holds its lock).
TEST(AtomicFileTest, StaleTemporariesOfTheTargetAreRemovedOnTheNextWrite) {
    testkit::ScopedTempDir dir;
    const std::string target = dir.File("Dak.ini");
    ASSERT_TRUE(WriteTextFile(target, "old"));
    struct Case {
        const char* name;
        bool removed;
    };
    const Case cases[] = {
        {"Dak.ini.Ab12Cd", true},   {"Dak.ini.zzzzzz", true},  {"Dak.ini.Ab12C", false},
        {"Dak.ini.Ab12Cde", false}, {"Dak.ini.Ab-2Cd", false}, {"Other.ini.Ab12Cd", false},
        {"Dak.ini.bakbak.", false}, {"dak.ini.Ab12Cd", false}, {"Dak.iniXAb12Cd", false},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(WriteTextFile(dir.File(c.name), "part"));
    // A link of our pattern is not followed, and a running writer's file is left alone.
    ASSERT_TRUE(WriteTextFile(dir.File("elsewhere"), "keep"));
    fs::create_symlink("elsewhere", dir.File("Dak.ini.LinkLk"));
    ASSERT_TRUE(WriteTextFile(dir.File("Dak.ini.Busy01"), "busy"));
    const int busy = ::open(dir.File("Dak.ini.Busy01").c_str(), O_RDONLY);
    ASSERT_GE(busy, 0);
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);
    // flock locks belong to the open file: a second opening in this process is refused too.

    plat::ScopedDebugCapture capture;
    ASSERT_TRUE(plat::ReplaceFileAtomically(target, plat::BytesOf("new")));
    EXPECT_EQ(ReadTextFile(target), "new");
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(dir.File(c.name)), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_symlink(dir.File("Dak.ini.LinkLk")));
    EXPECT_EQ(ReadTextFile(dir.File("elsewhere")), "keep");
    EXPECT_TRUE(fs::exists(dir.File("Dak.ini.Busy01")));
    EXPECT_TRUE(capture.Contains("Dak.ini.Ab12Cd"));

    // Once its writer is gone, the next opening of the store removes it.
    ::close(busy);
    plat::RemoveStaleTemporaries(target);
    EXPECT_FALSE(fs::exists(dir.File("Dak.ini.Busy01")));
    EXPECT_TRUE(fs::exists(target));
}

// A read-only file is refused, as the system refuses to replace one, and stays as it was.
TEST(AtomicFileTest, AReadOnlyFileIsNotReplaced) {
    testkit::ScopedTempDir dir;
    const std::string target = dir.File("store.txt");
    ASSERT_TRUE(WriteTextFile(target, "old"));
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    EXPECT_FALSE(plat::ReplaceFileAtomically(target, plat::BytesOf("new")));
    EXPECT_EQ(ReadTextFile(target), "old");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0444));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
    // Writable again, it is replaced and keeps its bits.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    EXPECT_TRUE(plat::ReplaceFileAtomically(target, plat::BytesOf("new")));
    EXPECT_EQ(ReadTextFile(target), "new");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0640));
}

// A read-only folder is refused too, with the reason in errno, even for a super-user whom the
// system would let write there.
TEST(AtomicFileTest, AFileInAReadOnlyFolderIsNotWritten) {
    testkit::ScopedTempDir dir;
    const std::string folder = dir.File("games");
    ASSERT_TRUE(fs::create_directory(folder));
    const std::string target = folder + "/savegame.000";
    ASSERT_TRUE(WriteTextFile(target, "old"));
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    errno = 0;
    EXPECT_FALSE(plat::ReplaceFileAtomically(target, plat::BytesOf("new")));
    EXPECT_EQ(errno, EACCES);
    EXPECT_FALSE(plat::ReplaceFileAtomically(folder + "/ANN.000", plat::BytesOf("new")));
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    EXPECT_EQ(ReadTextFile(target), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// What the whole-file reader refuses, and why: a file above the limit (here one byte above, and
// an 8 GB sparse one, neither read into memory), and files that are no plain files (a folder, a
// FIFO without a writer, a link to a device that never ends), none of which may hang it. A file
// of exactly the limit is read whole.
TEST(AtomicFileTest, ReadsNoFileAboveTheLimitNorAnyButAPlainFile) {
    testkit::ScopedTempDir dir;
    const std::string atLimit = dir.File("at-limit.ini");
    ASSERT_TRUE(WriteTextFile(atLimit, std::string(plat::kMaxSmallFileBytes - 5, ' ') + "\nA=1\n"));
    const plat::FileForUpdate read = plat::ReadFileForUpdate(atLimit);
    EXPECT_EQ(read.status, plat::FileReadStatus::kRead);
    EXPECT_EQ(read.bytes.size(), plat::kMaxSmallFileBytes);
    EXPECT_EQ(plat::ReadFileForUpdate(dir.File("missing.ini")).error, ENOENT);

    const std::string fifo = dir.File("fifo.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", dir.File("zero.ini"));
    fs::create_directory(dir.File("folder.ini"));
    struct Case {
        std::string name;
        uintmax_t size;  // made sparse when not 0
        int error;
    } cases[] = {
        {"above.ini", plat::kMaxSmallFileBytes + 1, EFBIG},
        {"huge.ini", uintmax_t{8} << 30, EFBIG},
        {"folder.ini", 0, EISDIR},
        {"fifo.ini", 0, EINVAL},
        {"zero.ini", 0, EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        if (c.size != 0) {
            ASSERT_TRUE(WriteTextFile(path, "[A]\nB=1\n"));
            fs::resize_file(path, c.size);
        }
        const plat::FileForUpdate file = plat::ReadFileForUpdate(path);
        EXPECT_EQ(file.status, plat::FileReadStatus::kUnreadable);
        EXPECT_EQ(file.error, c.error);
        EXPECT_TRUE(file.bytes.empty());
        EXPECT_EQ(plat::ReadWholeFile(path), std::nullopt);
    }
}

// A path in the game's form is resolved as the game names files, the bytes are written as they
// are (zeros and 0xFF among them), and a refusal says why and where the path led, so that a
// caller can tell the player.
TEST(AtomicFileTest, AGameFileIsWrittenAsBytesAndAFailureSaysWhy) {
    using Result = plat::GameFileWrite::Result;
    testkit::TempDrive drive;
    drive.Put("games/ANN.000", "old");
    drive.Put("games/LOCKED.000", "old");
    drive.Put("shut/KEPT.000", "old");
    ASSERT_EQ(::chmod(drive.Host("games/LOCKED.000").c_str(), 0444), 0);
    ASSERT_TRUE(fs::create_directory(drive.Host("games/FOLDER.000")));
    ASSERT_EQ(::chmod(drive.Host("shut").c_str(), 0555), 0);
    const std::vector<uint8_t> bytes = {0, 'A', 0xFF, '\r', '\n', 0};
    struct Case {
        const char* path;
        Result result;
        const char* host;  // "" when the path does not resolve
        int error;
    } cases[] = {
        {"c:\\games\\ann.000", Result::kWritten, "games/ANN.000", 0},
        {"C:\\GAMES\\New.000", Result::kWritten, "games/New.000", 0},
        {"C:\\nowhere\\ANN.000", Result::kNoFolder, "", 0},
        {"C:\\games\\folder.000", Result::kFolder, "games/FOLDER.000", 0},
        {"C:\\games\\locked.000", Result::kReadOnly, "games/LOCKED.000", EACCES},
        {"C:\\shut\\kept.000", Result::kFailed, "shut/KEPT.000", EACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const plat::GameFileWrite write = plat::ReplaceGameFileAtomically(c.path, bytes);
        EXPECT_EQ(write.result, c.result);
        EXPECT_EQ(static_cast<bool>(write), c.result == Result::kWritten);
        EXPECT_EQ(write.hostPath, *c.host ? drive.Host(c.host) : "");
        EXPECT_EQ(write.error, c.error);
        if (write) {
            EXPECT_EQ(drive.Get(c.host), std::string(bytes.begin(), bytes.end()));
        }
    }
    EXPECT_EQ(drive.Get("games/LOCKED.000"), "old");
    EXPECT_EQ(drive.Get("shut/KEPT.000"), "old");
    ASSERT_EQ(::chmod(drive.Host("shut").c_str(), 0755), 0);
}

}  // namespace
