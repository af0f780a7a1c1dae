/*
 * Exercises the game-facing INI profile calls in plat: integer and string reads with case-free
 * section and key names, writes that create, edit and delete keys and sections, mapping of game
 * paths to host files, and the refusals for files that are unreadable, read-only, too large or not
 * text. GameDir gives each test a temporary drive C:. HostOf maps a game path to its host file,
 * and WriteTextFile and ReadTextFile use that mapping to plant and check raw bytes. ProfileTest
 * points the Windows directory into the drive in SetUp and restores the old one in TearDown, so
 * bare file names stay inside the test's drive.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/debug_output.h"
#include "platform/paths.h"
#include "testkit/scoped_temp_dir.h"
#include "testkit/temp_drive.h"

namespace {

// The test's files live on a temporary drive C:, named the game's way ("C:\\Game.ini").
class GameDir {
public:
    // Game-side names: Path is the bare drive with no trailing backslash, and File joins a name to
    // it with a backslash. HostPath and HostFile give the same places on the host for
    // std::filesystem checks.
    std::string Path() const { return "C:"; }
    std::string File(const std::string& name) const { return "C:\\" + name; }
    std::string HostPath() const { return drive_.HostDir(); }
    std::string HostFile(const std::string& name) const { return drive_.Host(name); }

private:
    testkit::TempDrive drive_;
};

// Returns the empty string when either step fails, so callers can ASSERT on an empty result.
std::string HostOf(const std::string& gamePath) {
    std::string full;
    plat::HostPath host;
    // GetFullPathName runs first so a relative name is completed from the game's current directory
    // before it is mapped. ResolveHostPath reports success with 0.
    if (!plat::GetFullPathName(gamePath, full) || plat::ResolveHostPath(full, host) != 0) return {};
    return host.path;
}

bool WriteTextFile(const std::string& gamePath, const std::string& bytes) {
    return testkit::WriteTextFile(HostOf(gamePath), bytes);
}

std::string ReadTextFile(const std::string& gamePath) {
    return testkit::ReadTextFile(HostOf(gamePath));
}

class ProfileTest : public testing::Test {
protected:
    void SetUp() override {
        previousWindows_ = plat::GetWindowsDirectory();
        plat::SetWindowsDirectory(dir_.HostFile("windows"));
    }
    void TearDown() override { plat::SetWindowsDirectory(previousWindows_); }

    // Reads into a 64-byte stack buffer pre-filled with "untouched", so size must stay at most 64.
    // A call that wrote no terminator would show up in the result. The returned string ends at the
    // first NUL, and length, when given, receives the call's count.
    std::string Read(const char* section, const char* key, const char* def, uint32_t size = 64,
                     uint32_t* length = nullptr) {
        char buffer[64] = "untouched";
        const uint32_t n =
            plat::GetPrivateProfileString(section, key, def, buffer, size, file_.c_str());
        if (length) *length = n;
        return buffer;
    }

    GameDir dir_;
    // Built from dir_, which works only because dir_ is declared above it: members are constructed
    // in declaration order.
    std::string file_ = dir_.File("Game.ini");
    std::string previousWindows_;
};

TEST_F(ProfileTest, ReadsIntegersWithSignAndCaseFreeNames) {
    ASSERT_TRUE(WriteTextFile(file_,
                              "; comment\r\n[Room3D]\r\nRasterMode=-1\r\nSize = 12 \r\n"
                              "Plus=+5\r\nWord=yes\r\nTail=42abc\r\nEmpty=\r\n"
                              "[VIDEO]\r\nMCIDEFAULT=-2\r\n"));
    // Each case traces one parsing rule. Spaces around '=' and at the end are dropped (" Size = 12
    // " gives 12), a leading '+' or '-' is taken, and digits stop at the first non-digit ("42abc"
    // gives 42). A value that is present but has no digits ("yes", empty) gives 0, not the
    // default. Only a missing key or section gives def, and the ';' line is ignored.
    struct Case {
        const char* section;
        const char* key;
        int def;
        int expected;
    } cases[] = {
        {"ROOM3D", "RasterMode", 7, -1}, {"room3d", "rastermode", 7, -1},
        {"ROOM3D", "SIZE", 7, 12},       {"ROOM3D", "Plus", 7, 5},
        {"ROOM3D", "Word", 7, 0},        {"ROOM3D", "Tail", 7, 42},
        {"ROOM3D", "Empty", 7, 0},       {"ROOM3D", "Missing", 7, 7},
        {"NOSECTION", "Size", -9, -9},   {"video", "mcidefault", 0, -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::GetPrivateProfileInt(c.section, c.key, c.def, file_.c_str()), c.expected)
            << c.section << " " << c.key;
    // A file that does not exist is not an error: the default comes back.
    EXPECT_EQ(plat::GetPrivateProfileInt("ROOM3D", "Size", 3, dir_.File("none.ini").c_str()), 3);
}

TEST_F(ProfileTest, StringsAreCutToTheBufferAndTerminated) {
    // The value is trimmed on both sides ("Hello World", 11 characters), while double quotes keep
    // the spaces inside them.
    ASSERT_TRUE(WriteTextFile(file_, "[S]\nName =  Hello World  \nQuoted=\"  padded \"\n"));
    uint32_t length = 0;
    EXPECT_EQ(Read("s", "name", "x", 64, &length), "Hello World");
    EXPECT_EQ(length, 11u);
    // size counts the terminator: 6 leaves room for "Hello" plus NUL, and 1 for the NUL alone. The
    // returned length counts only the copied characters.
    EXPECT_EQ(Read("S", "Name", "x", 6, &length), "Hello");
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(Read("S", "Name", "x", 1, &length), "");
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(Read("S", "Quoted", "x"), "  padded ");
    // The default goes through the same rules: 8 characters for "fallback", nothing for a null
    // default, and cut to 3 by a size of 4.
    EXPECT_EQ(Read("S", "Missing", "fallback", 64, &length), "fallback");
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(Read("S", "Missing", nullptr, 64, &length), "");
    EXPECT_EQ(Read("S", "Missing", "fallback", 4, &length), "fal");
    EXPECT_EQ(length, 3u);
}

TEST_F(ProfileTest, FirstWriteCreatesTheFileWithCrLf) {
    // A new file gets CRLF ends and a blank line before each section after the first. The rewrite
    // of videomode keeps the [SYSTEM] header and the key's place but takes the new spelling of the
    // key name, which is why the file ends with "videomode=5".
    EXPECT_EQ(plat::WritePrivateProfileString("SYSTEM", "VideoMode", "3", file_.c_str()), 1);
    EXPECT_EQ(plat::WritePrivateProfileString("SYSTEM", "Pass", "0", file_.c_str()), 1);
    EXPECT_EQ(plat::WritePrivateProfileString("DIGI", "Volume", "100", file_.c_str()), 1);
    EXPECT_EQ(plat::WritePrivateProfileString("system", "videomode", "5", file_.c_str()), 1);
    EXPECT_EQ(ReadTextFile(file_),
              "[SYSTEM]\r\nvideomode=5\r\nPass=0\r\n\r\n[DIGI]\r\nVolume=100\r\n");
    // Nothing but the file is left in the directory: the temporary file was renamed.
    int entries = 0;
    // Counts every entry at the drive's root; one entry means the write left no temporary file
    // beside Game.ini.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.HostPath())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST_F(ProfileTest, EditsKeepOtherLinesAndLineEnds) {
    ASSERT_TRUE(WriteTextFile(file_, "; keep me\n[A]\nOne=1\n\n[B]\nTwo=2\n"));
    // A new key goes after the section's last key, before the blank line that separates it from
    // the next section, and keeps the file's own LF ends.
    EXPECT_EQ(plat::WritePrivateProfileString("a", "New", "x", file_.c_str()), 1);
    // A null value deletes the key but keeps the header, even when the section is left empty.
    EXPECT_EQ(plat::WritePrivateProfileString("B", "two", nullptr, file_.c_str()), 1);
    EXPECT_EQ(ReadTextFile(file_), "; keep me\n[A]\nOne=1\nNew=x\n\n[B]\n");
    // A null key deletes the whole section: its header, its keys and the blank line after it. Only
    // the comment and [B] remain.
    EXPECT_EQ(plat::WritePrivateProfileString("A", nullptr, nullptr, file_.c_str()), 1);
    EXPECT_EQ(ReadTextFile(file_), "; keep me\n[B]\n");
}

TEST_F(ProfileTest, FlushWithNullsWritesNothingAndReturnsZero) {
    ASSERT_TRUE(WriteTextFile(file_, "[A]\nOne=1\n"));
    // All three null returns 0 and leaves the bytes alone; the read afterwards shows the file is
    // still usable.
    EXPECT_EQ(plat::WritePrivateProfileString(nullptr, nullptr, nullptr, file_.c_str()), 0);
    EXPECT_EQ(ReadTextFile(file_), "[A]\nOne=1\n");
    EXPECT_EQ(plat::GetPrivateProfileInt("A", "One", 0, file_.c_str()), 1);
}

TEST_F(ProfileTest, BareNamesLiveInTheWindowsDirectory) {
    // A name with no directory goes to the Windows directory set in SetUp, is created with CRLF,
    // and is found again under a differently cased file name.
    EXPECT_EQ(plat::WritePrivateProfileString("COLORS", "Face", "12", "TILE.INI"), 1);
    EXPECT_EQ(ReadTextFile(dir_.File("windows/TILE.INI")), "[COLORS]\r\nFace=12\r\n");
    EXPECT_EQ(plat::GetPrivateProfileInt("colors", "face", 0, "tile.ini"), 12);
}

TEST_F(ProfileTest, BackslashesAndLetterCaseAreMapped) {
    std::filesystem::create_directory(dir_.HostFile("Sub"));
    // On the host the names are "Sub/Dak.ini"; the game path spells every part in upper case with
    // backslashes, yet both ResolveProfilePath and a read must reach the existing host file.
    ASSERT_TRUE(WriteTextFile(dir_.File("Sub/Dak.ini"), "[SYSTEM]\r\nPass=4\r\n"));
    const std::string dosPath = dir_.Path() + "\\SUB\\DAK.INI";
    EXPECT_EQ(plat::ResolveProfilePath(dosPath.c_str()), dir_.HostFile("Sub/Dak.ini"));
    EXPECT_EQ(plat::GetPrivateProfileInt("SYSTEM", "Pass", 0, dosPath.c_str()), 4);

    // A relative name with a directory is taken from the game's current directory.
    ASSERT_TRUE(plat::SetCurrentDirectory("C:\\"));
    EXPECT_EQ(plat::GetPrivateProfileInt("SYSTEM", "Pass", 0, "sub\\dak.ini"), 4);
    EXPECT_EQ(plat::GetPrivateProfileInt("SYSTEM", "Pass", 0, ".\\Sub\\Dak.ini"), 4);
}

TEST_F(ProfileTest, UnmappedDrivesAndMissingDirectoriesGiveTheDefault) {
    // Collects the library's debug output so the "no such directory" message can be checked.
    plat::ScopedDebugCapture capture;
    // Q: is not a mapped drive: the read gives its default and the write returns 0.
    EXPECT_EQ(plat::GetPrivateProfileInt("A", "B", 9, "Q:\\GAME\\DAK.INI"), 9);
    EXPECT_EQ(plat::WritePrivateProfileString("A", "B", "1", "Q:\\GAME\\DAK.INI"), 0);
    EXPECT_EQ(plat::GetPrivateProfileInt("A", "B", 9, "C:\\NODIR\\DAK.INI"), 9);
    EXPECT_TRUE(capture.Contains("no such directory"));
}

TEST_F(ProfileTest, AWriteThatFailsLeavesNoFile) {
    const std::string missingDir = dir_.Path() + "\\nodir\\x.ini";
    plat::ScopedDebugCapture capture;
    // The write fails before anything is made on the host, so the missing directory is not created
    // as a side effect.
    EXPECT_EQ(plat::WritePrivateProfileString("A", "B", "1", missingDir.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir_.HostFile("nodir")));
    EXPECT_TRUE(capture.Contains("no such directory"));
}

}  // namespace

namespace {

// A profile that exists but cannot be read (here a link that loops on itself, which even the
// superuser cannot open) is never replaced by a file holding only the new key.
TEST_F(ProfileTest, AFileThatCannotBeReadIsNotWrittenOver) {
    const std::string host = HostOf(file_);
    ASSERT_FALSE(host.empty());
    // The link's target is its own file name, taken relative to its directory, so opening it
    // loops. HostOf must succeed first or the link would be made elsewhere.
    std::filesystem::create_symlink(std::filesystem::path(host).filename(), host);
    plat::ScopedDebugCapture capture;
    // Returns 0 instead of replacing the link with a new file holding only A/B, and the later read
    // still gives the default.
    EXPECT_EQ(plat::WritePrivateProfileString("A", "B", "1", file_.c_str()), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(host));
    EXPECT_TRUE(capture.Contains("cannot read"));
    EXPECT_EQ(Read("A", "B", "gone"), "gone");
}

// A read-only profile is refused and kept, as the system does.
TEST_F(ProfileTest, AReadOnlyFileIsNotReplaced) {
    ASSERT_TRUE(WriteTextFile(file_, "[A]\r\nB=0\r\n"));
    // Owner read permission only; both the single write and the batch write return 0 and the bytes
    // stay as they were.
    std::filesystem::permissions(HostOf(file_), std::filesystem::perms::owner_read);
    EXPECT_EQ(plat::WritePrivateProfileString("A", "B", "1", file_.c_str()), 0);
    const plat::ProfileKeyValue keys[] = {{"A", "B", "2"}, {"A", "C", "3"}};
    EXPECT_EQ(plat::WritePrivateProfileKeys(keys, file_.c_str()), 0);
    EXPECT_EQ(ReadTextFile(file_), "[A]\r\nB=0\r\n");
}

// Many keys in one write: the same file the single writes make, one key after another.
TEST_F(ProfileTest, ManyKeysAreWrittenInOneGoAsSingleWritesWouldBe) {
    // LF ends, so the added lines can be seen to follow the file's own style.
    const std::string start = "; note\n[B]\nx=1\ny=2\n\n[C]\nz=3\n";
    const plat::ProfileKeyValue keys[] = {
        {"b", "X", "one"}, {"B", "y", std::nullopt}, {"D", "new", "4"}, {"C", "w", "5"}};
    ASSERT_TRUE(WriteTextFile(file_, start));
    // Trace of the four edits: "b"/"X" finds x and rewrites it as X=one, and the null value for y
    // removes it. D does not exist, so it is appended at the end after a blank line, and w joins C
    // after z=3.
    for (const plat::ProfileKeyValue& k : keys)
        ASSERT_EQ(
            plat::WritePrivateProfileString(k.section.c_str(), k.key.c_str(),
                                            k.value ? k.value->c_str() : nullptr, file_.c_str()),
            1);
    const std::string oneByOne = ReadTextFile(file_);
    ASSERT_TRUE(WriteTextFile(file_, start));
    // The batch must return 1 and yield exactly the bytes the four single writes produced.
    EXPECT_EQ(plat::WritePrivateProfileKeys(keys, file_.c_str()), 1);
    EXPECT_EQ(ReadTextFile(file_), oneByOne);
    EXPECT_EQ(oneByOne, "; note\n[B]\nX=one\n\n[C]\nz=3\nw=5\n\n[D]\nnew=4\n");
}

TEST_F(ProfileTest, AWriteKeepsTheFilesPermissions) {
    ASSERT_TRUE(WriteTextFile(file_, "[A]\r\nB=0\r\n"));
    const std::filesystem::path host = HostOf(file_);
    using std::filesystem::perms;
    // Mode 0600 before the write; since the write replaces the file through a temporary one, the
    // check after it shows the new file was given the old mode.
    std::filesystem::permissions(host, perms::owner_read | perms::owner_write);
    EXPECT_EQ(plat::WritePrivateProfileString("A", "B", "1", file_.c_str()), 1);
    EXPECT_EQ(std::filesystem::status(host).permissions(), perms::owner_read | perms::owner_write);
    EXPECT_EQ(ReadTextFile(file_), "[A]\r\nB=1\r\n");
}

// A snapshot is read and parsed once and answers as the single look-ups do: the first section
// of a name (any case) and the first key of a name in it; lines before any section belong to
// none. A key the writer adds goes where the next snapshot finds it; the earlier one keeps what
// it read.
TEST_F(ProfileTest, ASnapshotFindsWhatTheLookUpsAndTheWriterFind) {
    ASSERT_TRUE(WriteTextFile(file_,
                              "k=0\r\n[A]\r\nk=1\r\nk=9\r\n[B]\r\nk=2\r\n[ a ]\r\nk=3\r\n"
                              "j=4\r\n[C]\r\nq=\"x\"\r\n"));
    // Taken before the later write, so it must keep returning what it read then.
    const plat::ProfileSnapshot before(file_.c_str());
    EXPECT_EQ(before.Status(), plat::FileReadStatus::kRead);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {{"A", "k", "1"},   {"a", "K", "1"}, {"A", "j", "none"}, {"B", "k", "2"},
                 {"", "k", "none"}, {"C", "q", "x"}, {"D", "k", "none"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.key);
        char buffer[16];
        // Find, GetString and the one-shot Read must agree on every case.
        EXPECT_EQ(before.Find(c.section, c.key).value_or("none"), c.expected);
        before.GetString(c.section, c.key, "none", buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.expected);
        EXPECT_EQ(Read(c.section, c.key, "none"), c.expected);
    }
    // The writer adds J to the first [A], the one look-ups use, so a fresh snapshot reads 5, while
    // before, read earlier, still gives the default 0.
    ASSERT_EQ(plat::WritePrivateProfileString("a", "J", "5", file_.c_str()), 1);
    EXPECT_EQ(plat::ProfileSnapshot(file_.c_str()).GetInt("A", "j", 0), 5);
    EXPECT_EQ(before.GetInt("A", "j", 0), 0);
}

// A file above the size limit, or one that never ends (a link to /dev/zero), is not read: every
// key gives its default, and no write changes it, by one key or many.
TEST_F(ProfileTest, AFileAboveTheLimitOrEndlessGivesDefaultsAndIsLeftAsItIs) {
    const std::string host = HostOf(file_);
    ASSERT_TRUE(WriteTextFile(file_, "[A]\r\nB=7\r\n"));
    // resize_file pads with zero bytes to one byte past kMaxSmallFileBytes; /dev/zero never ends,
    // so a reader with no limit would never stop.
    std::filesystem::resize_file(host, plat::kMaxSmallFileBytes + 1);
    const std::string endless = dir_.File("Endless.ini");
    std::filesystem::create_symlink("/dev/zero", HostOf(endless));
    for (const std::string& file : {file_, endless}) {
        SCOPED_TRACE(file);
        const plat::ProfileSnapshot snapshot(file.c_str());
        EXPECT_EQ(snapshot.Status(), plat::FileReadStatus::kUnreadable);
        EXPECT_EQ(snapshot.GetInt("A", "B", -1), -1);
        EXPECT_EQ(plat::GetPrivateProfileInt("A", "B", -1, file.c_str()), -1);
        // Neither write form may change either file.
        EXPECT_EQ(plat::WritePrivateProfileString("A", "B", "1", file.c_str()), 0);
        const plat::ProfileKeyValue keys[] = {{"A", "B", "2"}, {"A", "C", "3"}};
        EXPECT_EQ(plat::WritePrivateProfileKeys(keys, file.c_str()), 0);
    }
    EXPECT_EQ(std::filesystem::file_size(host), plat::kMaxSmallFileBytes + 1);
    // The original first 10 bytes are still at the start, and the size check above shows nothing
    // was appended.
    EXPECT_EQ(ReadTextFile(file_).substr(0, 10), "[A]\r\nB=7\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink(HostOf(endless)));
}

// A profile file with a zero byte is not text (binary bytes; a section among them does not make
// it one): it is unreadable (EILSEQ), gives the defaults, and no write appends to it.
TEST_F(ProfileTest, AFileThatIsNotTextGivesDefaultsAndIsLeftAsItIs) {
    std::string bytes = "[A]\r\nB=7\r\n";
    // The zero bytes come after a valid [A] section, yet the whole file is refused, with EILSEQ as
    // the snapshot's error.
    bytes += std::string(3, '\0') + "\x7f\x01garbage\r\n[C]\r\nD=1\r\n";
    ASSERT_TRUE(WriteTextFile(file_, bytes));
    const plat::ProfileSnapshot snapshot(file_.c_str());
    EXPECT_EQ(snapshot.Status(), plat::FileReadStatus::kUnreadable);
    EXPECT_EQ(snapshot.Error(), EILSEQ);
    EXPECT_EQ(snapshot.GetInt("A", "B", -1), -1);
    EXPECT_EQ(plat::GetPrivateProfileInt("C", "D", -1, file_.c_str()), -1);
    EXPECT_EQ(plat::WritePrivateProfileString("A", "B", "1", file_.c_str()), 0);
    const plat::ProfileKeyValue keys[] = {{"A", "B", "2"}, {"A", "C", "3"}};
    EXPECT_EQ(plat::WritePrivateProfileKeys(keys, file_.c_str()), 0);
    EXPECT_EQ(ReadTextFile(file_), bytes);
}

// A write that would make the file larger than a read takes is refused, so that the file stays
// one the next run can read and change.
TEST_F(ProfileTest, AWriteThatWouldGrowTheFileAboveTheLimitIsRefused) {
    // Size trace: "[A]\r\n" is 5 bytes, ";" 1, the x's kMaxSmallFileBytes - 9 and the line end 2.
    // That makes kMaxSmallFileBytes - 1 bytes, so the file is readable, but the 5 bytes of
    // "B=1\r\n" would take it past the limit.
    const std::string full = "[A]\r\n;" + std::string(plat::kMaxSmallFileBytes - 9, 'x') + "\r\n";
    ASSERT_TRUE(WriteTextFile(file_, full));
    EXPECT_EQ(plat::GetPrivateProfileInt("A", "B", -1, file_.c_str()), -1);
    EXPECT_EQ(plat::WritePrivateProfileString("A", "B", "1", file_.c_str()), 0);
    EXPECT_EQ(ReadTextFile(file_), full);
    // Deleting section A shrinks the file, so it is allowed; the comment line belongs to A, so the
    // file ends up empty.
    EXPECT_EQ(plat::WritePrivateProfileString("A", nullptr, nullptr, file_.c_str()), 1);
    EXPECT_EQ(ReadTextFile(file_), "");
}

}  // namespace
