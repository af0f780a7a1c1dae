/*
 * Tests GameSettings, which reads a settings file of sections and keys into fields. It falls back
 * to defaults, maps words to numbers, clamps percentages and checks the CD disc map against the
 * drives found. It writes every field back in a fixed order with CRLF line ends. The fixture
 * points the global current directory at a temporary drive, clears the raster mode switch and
 * installs a drive test that reports D and F, and it restores all three after each test. Further
 * tests cover replacing the whole file under kills and size limits, read-only and unreadable
 * files, view rectangle sizing, and the ini helper functions.
 */
#include "core/game_settings.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/debug_log.h"
#include "core/disc_locator.h"
#include "core/file_faults.h"
#include "platform/debug_output.h"
#include "testkit/scoped_file_size_limit.h"
#include "testkit/scoped_temp_dir.h"
#include "testkit/temp_drive.h"

namespace {

using testkit::ReadTextFile;
using testkit::WriteTextFile;

// The test's files live on a temporary drive C:: Path() names it the game's way, File() gives
// the host file behind a name.
class GameDir {
public:
    // The drive's name as the game sees it; settings file names are joined to it, as the read-only
    // test's message C:\ReadOnly.ini shows.
    std::string Path() const { return "C:"; }
    // Maps a name to the host file behind it, so tests can write and read the files directly.
    std::string File(const std::string& name) const { return drive_.Host(name); }

private:
    testkit::TempDrive drive_;
};

// Only D and F count as CD drives, so Read fills cdDrives with "DF" and an unknown disc letter
// falls back to D.
bool CdDrivesDAndF(char letter) {
    return letter == 'F' || letter == 'D';
}

class GameSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        // The global is saved first so TearDown can put it back for later tests.
        previousDir_ = gszCurrentDir;
        gszCurrentDir = dir_.Path();
        // -1 is the value the read cases use for no raster switch; one case sets 3 to act as the
        // /X switch.
        gnRasterMode = -1;
        // SetCdDriveTest returns the test it replaced, which is kept here for TearDown.
        previousTest_ = SetCdDriveTest(CdDrivesDAndF);
    }
    void TearDown() override {
        gszCurrentDir = previousDir_;
        gnRasterMode = -1;
        SetCdDriveTest(previousTest_);
    }

    // Writes the text as Dak.ini, then reads it with the given flag; GameSettings is copyable, so
    // it is returned by value.
    GameSettings ReadFrom(const std::string& text, int flag = 0) {
        EXPECT_TRUE(WriteTextFile(dir_.File("Dak.ini"), text));
        GameSettings settings("Dak.ini");
        settings.Read(flag);
        return settings;
    }

    GameDir dir_;
    std::string previousDir_;
    CdDriveTest previousTest_ = nullptr;
};

// The full file Write makes of a record that was read from nothing.
constexpr const char* kDefaultsWritten =
    "[DIGI]\r\nVolume=100\r\nMute=No\r\nReverseStereo=No\r\nStreamVolume=80\r\n"
    "MovieVolume=100\r\nRSXDeviceType=\r\n\r\n"
    "[MIDI]\r\nVolume=75\r\nMute=No\r\nDriverName=\r\n\r\n"
    "[SYSTEM]\r\nLastPlayer=\r\nPass=0\r\nVideoMode=0\r\nMasterVolume=50\r\nMute=No\r\n"
    "VideoAPI=0\r\nLockVideo=0\r\nVideoDevice=\r\n\r\n"
    "[PREF]\r\nCaptioning=On\r\nHints=On\r\n\r\n"
    "[ROOM3D]\r\nSize=0\r\nWalkingSpeed=Med\r\nLoRes=No\r\nFPSDisplay=0\r\nRasterMode=-1\r\n"
    "Bilinear=0\r\nTrilinear=0\r\nMipMap=0\r\n3DSound=3\r\nEnvironSound=1\r\n"
    "Texture Detail=100\r\nRastSWMode=0\r\nAnimTextures=1\r\n\r\n"
    "[CD_MAP]\r\nDisk1=\r\n\r\n"
    "[VIDEO]\r\nVIDTYPE=0\r\nSMKPLAY=0\r\nMCIDISPLAY=0x0\r\nMCIMPEG2=dvdvideo\r\n"
    "MCIDEFAULT=-2\r\nMCIAREA=0 0 0 0\r\n";

TEST_F(GameSettingsTest, MissingFileReadsDefaultsAndWriteCreatesItInOrder) {
    GameSettings settings("Dak.ini");
    // No file exists yet, so every field takes its default.
    settings.Read(0);
    EXPECT_EQ(settings.soundVolume, 100);
    EXPECT_EQ(settings.streamVolume, 80);
    EXPECT_EQ(settings.musicVolume, 75);
    EXPECT_EQ(settings.masterVolume, 50);
    EXPECT_EQ(settings.captioning, 1);
    EXPECT_EQ(settings.walkingSpeed, 1);
    EXPECT_EQ(settings.rasterMode, -1);
    EXPECT_EQ(settings.sound3D, 3);
    EXPECT_EQ(settings.textureDetail, 100);
    EXPECT_EQ(settings.mciDefault, -2);
    EXPECT_STREQ(settings.mpeg2Device, "dvdvideo");
    // This comes from the fixture's drive test, not from the file.
    EXPECT_STREQ(settings.cdDrives, "DF");
    EXPECT_EQ(settings.discCount, 1);
    // Write creates the file with every section and key in a fixed order, including keys that were
    // never read.
    EXPECT_EQ(settings.Write(), 1);
    EXPECT_EQ(ReadTextFile(dir_.File("Dak.ini")), kDefaultsWritten);
}

// Each case writes its text, sets gnRasterMode to rasterModeSwitch, reads, and compares the one
// field that the lambda picks.
struct ReadCase {
    const char* name;
    const char* text;
    int rasterModeSwitch;
    std::function<int(const GameSettings&)> field;
    int expected;
};

TEST_F(GameSettingsTest, ReadRulesTable) {
    // Word keys ignore case, except DebugMode, where "quintam" does not match; a number is not a
    // word and gives the default. VideoMode is capped at 8, or at 6 when the raster mode is 3.
    // RastSWMode 2 survives only when the raster mode, from the file or the switch, is 3.
    // MCIDISPLAY reads hex after leading spaces and stops at a non-hex character, so 0X1a gives
    // 26. MCIAREA is stored as right and bottom: 10 20 300 200 gives 310 and 220.
    const ReadCase cases[] = {
        {"mute word any case", "[DIGI]\nMute=yes\n", -1, [](auto& s) { return s.soundMute; }, 1},
        {"mute number is no word", "[DIGI]\nMute=1\n", -1, [](auto& s) { return s.soundMute; }, 0},
        {"unknown word gives default", "[PREF]\nHints=maybe\n", -1, [](auto& s) { return s.hints; },
         1},
        {"speed word", "[ROOM3D]\nWalkingSpeed=FAST\n", -1, [](auto& s) { return s.walkingSpeed; },
         2},
        {"debug word", "[SYSTEM]\nDebugMode=Quintam\n", -1, [](auto& s) { return s.debugLevel; },
         3},
        {"debug word wrong case", "[SYSTEM]\nDebugMode=quintam\n", -1,
         [](auto& s) { return s.debugLevel; }, 0},
        {"debug word last", "[SYSTEM]\nDebugMode=Ulf\n", -1, [](auto& s) { return s.debugLevel; },
         5},
        {"video mode capped", "[SYSTEM]\nVideoMode=12\n", -1, [](auto& s) { return s.videoMode; },
         8},
        {"video mode with software raster", "[SYSTEM]\nVideoMode=8\n[ROOM3D]\nRasterMode=3\n", -1,
         [](auto& s) { return s.videoMode; }, 6},
        {"video mode with hardware raster", "[SYSTEM]\nVideoMode=8\n[ROOM3D]\nRasterMode=1\n", -1,
         [](auto& s) { return s.videoMode; }, 8},
        {"pixel double cleared", "[ROOM3D]\nRastSWMode=2\nRasterMode=0\n", -1,
         [](auto& s) { return s.rastSwMode; }, 0},
        {"pixel double kept by /X", "[ROOM3D]\nRastSWMode=2\nRasterMode=0\n", 3,
         [](auto& s) { return s.rastSwMode; }, 2},
        {"pixel double kept by setting", "[ROOM3D]\nRastSWMode=2\nRasterMode=3\n", -1,
         [](auto& s) { return s.rastSwMode; }, 2},
        {"negative raster mode", "[ROOM3D]\nRasterMode=-1\n", -1,
         [](auto& s) { return s.rasterMode; }, -1},
        {"negative view size kept", "[ROOM3D]\nSize=-4\n", -1, [](auto& s) { return s.viewSize; },
         -4},
        {"MCI default negative", "[VIDEO]\nMCIDEFAULT=-2\n", -1,
         [](auto& s) { return s.mciDefault; }, -2},
        {"MCI display decimal", "[VIDEO]\nMCIDISPLAY=17\n", -1,
         [](auto& s) { return s.mciDisplay; }, 17},
        {"MCI display hex", "[VIDEO]\nMCIDISPLAY= 0X1aG\n", -1,
         [](auto& s) { return s.mciDisplay; }, 26},
        {"MCI display star is missing", "[VIDEO]\nMCIDISPLAY=*\n", -1,
         [](auto& s) { return s.mciDisplay; }, 0},
        {"MCI area right", "[VIDEO]\nMCIAREA=10 20 300 200\n", -1,
         [](auto& s) { return s.mciArea[2]; }, 310},
        {"MCI area bottom", "[VIDEO]\nMCIAREA=10 20 300 200\n", -1,
         [](auto& s) { return s.mciArea[3]; }, 220},
        {"MCI area short", "[VIDEO]\nMCIAREA=5\n", -1, [](auto& s) { return s.mciArea[2]; }, 5},
        {"disc gap count", "[CD_MAP]\nDisk1=D\nDisk3=F\n", -1, [](auto& s) { return s.discCount; },
         3},
        {"disc gap letter", "[CD_MAP]\nDisk1=D\nDisk3=F\n", -1,
         [](auto& s) { return s.discMap[1]; }, 0},
        {"disc first character", "[CD_MAP]\nDisk1=Fxyz\n", -1, [](auto& s) { return s.discMap[0]; },
         'F'},
        {"unknown drive sanitised", "[CD_MAP]\nDisk1=E\nDisk2=F\n", -1,
         [](auto& s) { return s.discMap[0]; }, 'D'},
        {"known drive kept", "[CD_MAP]\nDisk1=E\nDisk2=F\n", -1,
         [](auto& s) { return s.discMap[1]; }, 'F'},
    };
    for (const ReadCase& c : cases) {
        // The switch is global, so it is set again before each read.
        gnRasterMode = c.rasterModeSwitch;
        EXPECT_EQ(c.field(ReadFrom(c.text)), c.expected) << c.name;
    }
}

TEST_F(GameSettingsTest, FlagOneReadsVersionAndKeysAndKeepsTheDiscMap) {
    const char* text =
        "[VERSIONINFO]\nVersion=1.02.345\nBuild=77\n[KEYBOARD]\nForward=294\nPause=81\n"
        "[CD_MAP]\nDisk1=Q\n";
    // Flag 1 also reads VERSIONINFO and KEYBOARD and keeps the disc map as written, Q included.
    GameSettings defaults = ReadFrom(text, 1);
    // The version is cut to seven characters.
    EXPECT_STREQ(defaults.version, "1.02.34");
    EXPECT_STREQ(defaults.build, "77");
    uint8_t expected[kKeyBindingBytes] = {38, 40, 33, 13, 34, 37, 39, 45, 46, 36,
                                          12, 35, 82, 88, 16, 17, 81, 0,  0,  0};
    // A key code above 255 keeps only its low byte: 294 & 0xFF is 38.
    expected[0] = 294 & 0xFF;
    EXPECT_EQ(std::memcmp(defaults.keyBindings, expected, kKeyBindingBytes), 0);
    EXPECT_EQ(defaults.discMap[0], 'Q');

    // With flag 0, the same file leaves the version empty and the key bindings zero, and Q, which
    // is not a CD drive, becomes D.
    GameSettings user = ReadFrom(text, 0);
    EXPECT_STREQ(user.version, "");
    const uint8_t zeros[kKeyBindingBytes] = {};
    EXPECT_EQ(std::memcmp(user.keyBindings, zeros, kKeyBindingBytes), 0);
    EXPECT_EQ(user.discMap[0], 'D');
}

TEST_F(GameSettingsTest, DriveListFromTheDrivesSortedAndKeptWhenGiven) {
    GameSettings settings("Dak.ini");
    // A drive list set before Read is kept and sorted, rather than taken from the drive test.
    std::strcpy(settings.cdDrives, "ZEA");
    settings.Read(0);
    EXPECT_STREQ(settings.cdDrives, "AEZ");
    // With no drive test there are no drives, and the list stays empty.
    SetCdDriveTest(nullptr);
    GameSettings none("Dak.ini");
    none.Read(0);
    EXPECT_STREQ(none.cdDrives, "");
}

TEST_F(GameSettingsTest, SanitizeUsesTheFirstDriveOrZero) {
    GameSettings settings("Dak.ini");
    // Only the first discCount entries are checked.
    settings.discCount = 3;
    std::memcpy(settings.discMap, "DXYZ", 4);
    std::strcpy(settings.cdDrives, "EF");
    // D, X and Y are not in "EF", so each becomes E; Z lies past the count of three and stays.
    settings.SanitizeDriveMap();
    EXPECT_EQ(std::string(settings.discMap, 4), "EEEZ");  // past the disc count stays
    // With no drives, every checked entry becomes 0.
    settings.cdDrives[0] = '\0';
    std::memcpy(settings.discMap, "DX", 2);
    settings.SanitizeDriveMap();
    EXPECT_EQ(settings.discMap[0], 0);
    EXPECT_EQ(settings.discMap[1], 0);
}

TEST_F(GameSettingsTest, WritesBackWhatItReads) {
    const char* text =
        "[DIGI]\nMute=YES\nRSXDeviceType=A3D\n[SYSTEM]\nLastPlayer=Ann\nDebugMode=Brusol\n"
        "[ROOM3D]\nSize=3\nWalkingSpeed=low\nRasterMode=3\nRastSWMode=2\n"
        "[CD_MAP]\nDisk1=D\nDisk3=F\n[VIDEO]\nMCIDISPLAY=17\nMCIAREA=10 20 300 200\n";
    // The text mixes letter case, a gap in the disc map and MCI values, so the write shows how
    // each one is normalised.
    GameSettings first = ReadFrom(text);
    first.fileName = "Copy.ini";
    ASSERT_EQ(first.Write(), 1);
    const std::string written = ReadTextFile(dir_.File("Copy.ini"));
    // Words come back in their table's case, the gap as an empty Disk2 key, MCIDISPLAY as hex (17
    // is 0x11), and MCIAREA as left, top, width and height again.
    for (const char* line : {"Mute=Yes\r\n", "DebugMode=Brusol\r\n", "WalkingSpeed=Low\r\n",
                             "Disk1=D\r\nDisk2=\r\nDisk3=F\r\n", "MCIDISPLAY=0x11\r\n",
                             "MCIAREA=10 20 300 200\r\n", "RastSWMode=2\r\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line;

    GameSettings second("Copy.ini");
    second.Read(0);
    second.fileName = "Again.ini";
    // Reading the written file and writing it again gives the same bytes, so Write and Read agree.
    ASSERT_EQ(second.Write(), 1);
    EXPECT_EQ(ReadTextFile(dir_.File("Again.ini")), written);
}

// Volumes and the texture detail are percentages: a damaged file's value outside 0-100 is
// brought to the nearest end when read, and so written back; values inside are kept.
TEST_F(GameSettingsTest, PercentagesOutOfRangeAreClampedWhenRead) {
    struct Case {
        const char* text;
        std::function<int(const GameSettings&)> field;
        int expected;
        const char* written;
    };
    const Case cases[] = {
        {"[ROOM3D]\nTexture Detail=-40\n", [](auto& s) { return s.textureDetail; }, 0,
         "Texture Detail=0"},
        {"[ROOM3D]\nTexture Detail=250\n", [](auto& s) { return s.textureDetail; }, 100,
         "Texture Detail=100"},
        {"[ROOM3D]\nTexture Detail=37\n", [](auto& s) { return s.textureDetail; }, 37,
         "Texture Detail=37"},
        {"[DIGI]\nVolume=101\n", [](auto& s) { return s.soundVolume; }, 100, "Volume=100"},
        {"[DIGI]\nStreamVolume=-1\n", [](auto& s) { return s.streamVolume; }, 0, "StreamVolume=0"},
        {"[DIGI]\nMovieVolume=-2147483648\n", [](auto& s) { return s.movieVolume; }, 0,
         "MovieVolume=0"},
        {"[DIGI]\nVolume=7\n[MIDI]\nVolume=999\n", [](auto& s) { return s.musicVolume; }, 100,
         "Volume=100"},
        {"[SYSTEM]\nMasterVolume=-5\n", [](auto& s) { return s.masterVolume; }, 0,
         "MasterVolume=0"},
        {"[SYSTEM]\nMasterVolume=0\n", [](auto& s) { return s.masterVolume; }, 0, "MasterVolume=0"},
    };
    // Each case reads a value out of range, checks the clamped field, then writes and looks for
    // the clamped text.
    for (const Case& c : cases) {
        GameSettings settings = ReadFrom(c.text);
        EXPECT_EQ(c.field(settings), c.expected) << c.text;
        ASSERT_EQ(settings.Write(), 1);
        // The written value is the whole value of its line.
        const std::string file = ReadTextFile(dir_.File("Dak.ini"));
        const size_t at = file.find(c.written);
        ASSERT_NE(at, std::string::npos) << c.text << file;
        const size_t after = at + std::strlen(c.written);
        // The character after the match must end the line, so Volume=100 cannot pass as the prefix
        // of a longer number.
        EXPECT_TRUE(after == file.size() || file[after] == '\r' || file[after] == '\n') << file;
    }
}

// A write that does not fit on the disk (the device name makes the file longer than the disk
// allows) fails as a whole and keeps the old file.
TEST_F(GameSettingsTest, AnyFailedKeyFailsTheWrite) {
    GameSettings settings("Dak.ini");
    settings.Read(0);
    // This first write produces the file whose size sets the limit below.
    ASSERT_EQ(settings.Write(), 1);
    const std::string before = ReadTextFile(dir_.File("Dak.ini"));
    std::strcpy(settings.rsxDeviceType, "a much longer device name than before");
    {
        // The limit equals the old file's size, so the longer device name cannot be written.
        testkit::ScopedFileSizeLimit full(before.size());
        EXPECT_EQ(settings.Write(), 0);
    }
    // The failed write left the old file byte for byte.
    EXPECT_EQ(ReadTextFile(dir_.File("Dak.ini")), before);
}

// Runs settings.Write() in a child process that the system kills once a file it writes would
// grow past 'limit' bytes, as a kill at that moment of the write would. True when it was killed.
bool KilledWhileWriting(GameSettings& settings, size_t limit) {
    // Flushing first keeps buffered output from being written twice, once by each process.
    std::fflush(nullptr);
    // The child inherits the settings object and writes the real files; the parent only waits for
    // it and reads the outcome.
    const pid_t child = ::fork();
    if (child == 0) {
        // The child's own messages must not count against its file size limit: with the test's
        // output sent to a file already past the limit, the first message would kill it.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        // With SIGXFSZ at its default action, a write past the limit kills the process rather than
        // just failing.
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit fileSize{};
        ::getrlimit(RLIMIT_FSIZE, &fileSize);
        // Only the soft limit is lowered; the hard limit returned by getrlimit is kept.
        fileSize.rlim_cur = static_cast<rlim_t>(limit);
        ::setrlimit(RLIMIT_FSIZE, &fileSize);
        ::_exit(settings.Write() == 1 ? 0 : 1);
    }
    // A kill by any other signal returns false, and a normal exit must report a successful write.
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    if (WIFSIGNALED(status)) return WTERMSIG(status) == SIGXFSZ;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "limit " << limit;
    return false;
}

// A write killed at any byte leaves the old file or the new one, whole; and the temporary files
// the killed writes left are gone after the next one.
TEST_F(GameSettingsTest, AKillAtAnyMomentLeavesTheOldOrTheNewFile) {
    GameSettings settings("Dak.ini");
    settings.Read(0);
    ASSERT_EQ(settings.Write(), 1);
    // The file written from the defaults is the old content that every check compares against.
    const std::string before = ReadTextFile(dir_.File("Dak.ini"));
    // Every key grows, so a file written key by key would pass through every mix of the two.
    for (int32_t* field : {&settings.soundVolume, &settings.streamVolume, &settings.musicVolume,
                           &settings.masterVolume, &settings.videoApi, &settings.viewSize,
                           &settings.fpsDisplay, &settings.textureDetail, &settings.mciDefault})
        *field = -123456789;
    // Longer names and a fourth disc add to the growth that the numbers above already give.
    std::strcpy(settings.rsxDeviceType, "a much longer device name than before");
    std::strcpy(settings.midiDriverName, "a much longer driver name than before");
    std::strcpy(settings.lastPlayer, "A longer player name");
    std::memcpy(settings.discMap, "DFDF", 4);
    settings.discCount = 4;
    // The expected new content comes from writing a copy under another name, which leaves Dak.ini
    // and the object itself unchanged.
    const std::string after = [&] {
        GameSettings copy = settings;
        copy.fileName = "Expected.ini";
        EXPECT_EQ(copy.Write(), 1);
        return ReadTextFile(dir_.File("Expected.ini"));
    }();
    // The new file must be clearly longer, so the limits below fall inside its write.
    ASSERT_GT(after.size(), before.size() + 100);

    // Each write first removes what the killed one before it left.
    const auto leftovers = [this] {
        // Counts the files named Dak.ini followed by a suffix, which are the temporary files a
        // killed write leaves.
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.File("")))
            count += entry.path().filename().string().starts_with("Dak.ini.") ? 1 : 0;
        return count;
    };
    int kills = 0;
    // Limits step by 11 bytes from 0 to past the new file's size, so kills land all through the
    // write and the last few limits let it finish.
    for (size_t limit = 0; limit < after.size() + 64; limit += 11) {
        const bool killed = KilledWhileWriting(settings, limit);
        kills += killed ? 1 : 0;
        const std::string now = ReadTextFile(dir_.File("Dak.ini"));
        ASSERT_TRUE(now == before || now == after) << "killed at " << limit << ":\n" << now;
        // The new content appears only when the write was not killed.
        EXPECT_EQ(now == after, !killed) << limit;
        // A killed write leaves one temporary file, never more; a finished write leaves none,
        // having also removed the one left before it.
        EXPECT_EQ(leftovers(), killed ? 1 : 0) << limit;
        if (!killed) {
            // The old content is put back so that the next limit again replaces the old file.
            ASSERT_TRUE(WriteTextFile(dir_.File("Dak.ini"), before));
        }
    }
    // Enough limits must fall inside the write for the loop to test anything.
    EXPECT_GT(kills, 10);
    // A limit of ten bytes kills the write early and leaves one temporary file.
    ASSERT_EQ(KilledWhileWriting(settings, 10), true);
    ASSERT_EQ(leftovers(), 1);
    // Opening the settings removes it as well.
    GameSettings(settings.fileName.c_str()).Read(0);
    // The Read above, on a fresh record with the same name, removed the leftover.
    EXPECT_EQ(leftovers(), 0);
}

// A settings file marked read-only is refused and kept, as player files and saves are; the
// game says nothing, so the reason goes to standard error even without debug output.
TEST_F(GameSettingsTest, AReadOnlyFileIsNotReplaced) {
    ASSERT_TRUE(WriteTextFile(dir_.File("ReadOnly.ini"), "[DIGI]\nVolume=40\n"));
    GameSettings settings("ReadOnly.ini");
    settings.Read(0);
    // The file is marked read-only after the read, so only the write runs into it.
    ASSERT_EQ(::chmod(dir_.File("ReadOnly.ini").c_str(), 0444), 0);
    settings.soundVolume = 90;
    const int level = gnDebugLevel;
    // Debug output is off, so the check shows that the message goes out anyway.
    gnDebugLevel = 0;
    plat::ScopedDebugCapture capture;
    EXPECT_EQ(settings.Write(), 0);
    // Restored before the checks, so a failing check still leaves the global as it was.
    gnDebugLevel = level;
    EXPECT_EQ(ReadTextFile(dir_.File("ReadOnly.ini")), "[DIGI]\nVolume=40\n");
    // The message names the file by its game path: the current directory C: joined to the name.
    EXPECT_TRUE(capture.Contains("Wardhall: the settings were not saved to C:\\ReadOnly.ini"))
        << capture.Text();
}

// A settings file that is there but cannot be read (above the size limit, though its first
// lines are settings; a folder; binary bytes, which are no text) gives every key its default and
// is noted once for the player, by its name, as settings not read; the write leaves it as it was
// (nothing is appended to the binary bytes) and notes nothing more. Whether the file could be read
// stays with the record that read it when values are copied in or out.
TEST_F(GameSettingsTest, AFileThatCannotBeReadIsToldReadAsDefaultsAndLeftAsItIs) {
    ASSERT_TRUE(WriteTextFile(dir_.File("Big.ini"), "[DIGI]\r\nVolume=40\r\n"));
    // Grows the file to 8 GiB, past the size limit, while its first bytes stay valid settings.
    std::filesystem::resize_file(dir_.File("Big.ini"), uintmax_t{8} << 30);
    std::filesystem::create_directory(dir_.File("Folder.ini"));
    std::string garbage(65536, '\0');
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 2654435761u) >> 13);
    garbage.replace(100, 20, "\n[DIGI]\nVolume=40\n");
    ASSERT_TRUE(WriteTextFile(dir_.File("Garbage.ini"), garbage));
    for (const char* name : {"Big.ini", "Folder.ini", "Garbage.ini"}) {
        SCOPED_TRACE(name);
        // The notes are cleared for each name, so each read's notes are counted on their own.
        ResetFileFaults();
        GameSettings settings(name);
        settings.Read(0);
        EXPECT_TRUE(settings.FileUnreadable());
        // 100 is the default, so the file's Volume=40 was not used.
        EXPECT_EQ(settings.soundVolume, 100);
        // The failure is noted as settings not read, and not as the general not-read fault.
        EXPECT_TRUE(TakeFileFaults(FileFault::kNotRead).empty());
        const std::vector<FileFaultNote> notes = TakeFileFaults(FileFault::kSettingsNotRead);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].file, name);
        const std::string kind(name);
        EXPECT_EQ(notes[0].reason, kind == "Big.ini"      ? FaultReason::kTooLarge
                                   : kind == "Folder.ini" ? FaultReason::kFolder
                                                          : FaultReason::kDamaged);
        settings.soundVolume = 20;
        // Writing over an unreadable file is refused, and no not-saved note is added.
        EXPECT_EQ(settings.Write(), 0);
        EXPECT_TRUE(TakeFileFaults(FileFault::kNotSaved).empty());

        GameSettings readable("Dak.ini");
        readable.Read(0);
        // CopyFrom takes the values and the name but not the unreadable mark, so writing under the
        // old name still fails.
        settings.CopyFrom(readable);
        settings.fileName = name;
        EXPECT_EQ(settings.Write(), 0);
        // In the other direction, readable keeps its own readable mark and writes.
        readable.CopyFrom(settings);
        readable.fileName = "Dak.ini";
        EXPECT_EQ(readable.Write(), 1);
    }
    // All three files are left as they were: the size and first bytes, the empty folder, and the
    // binary bytes.
    EXPECT_EQ(std::filesystem::file_size(dir_.File("Big.ini")), uintmax_t{8} << 30);
    std::string start(19, '\0');
    std::ifstream(dir_.File("Big.ini"), std::ios::binary).read(start.data(), 19);
    EXPECT_EQ(start, "[DIGI]\r\nVolume=40\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir_.File("Folder.ini")));
    EXPECT_EQ(ReadTextFile(dir_.File("Garbage.ini")), garbage);
    // Notes from the last writes are cleared for the next test.
    ResetFileFaults();
}

TEST_F(GameSettingsTest, DebugLevelZeroLeavesTheFilesWord) {
    // "secret" is not a debug word, so the level is 0.
    GameSettings settings = ReadFrom("[SYSTEM]\nDebugMode=secret\n");
    EXPECT_EQ(settings.debugLevel, 0);
    EXPECT_EQ(settings.Write(), 1);
    // The write still keeps the file's own word rather than writing one for level 0.
    EXPECT_NE(ReadTextFile(dir_.File("Dak.ini")).find("DebugMode=secret"), std::string::npos);
}

TEST_F(GameSettingsTest, WordFieldOutsideItsTableWritesTheDefaultWord) {
    GameSettings settings("Dak.ini");
    settings.Read(0);
    // Values outside their word tables: 7 lies past the speed words and -1 before the first of
    // them.
    settings.walkingSpeed = 7;
    settings.hints = -1;
    EXPECT_EQ(settings.Write(), 1);
    const std::string written = ReadTextFile(dir_.File("Dak.ini"));
    EXPECT_NE(written.find("WalkingSpeed=Med"), std::string::npos);
    // Each falls back to the word of its default, Med and On.
    EXPECT_NE(written.find("Hints=On"), std::string::npos);
}

TEST_F(GameSettingsTest, CopyFromTakesEveryFieldAndTheName) {
    GameSettings source = ReadFrom("[SYSTEM]\nLastPlayer=Bo\n[VIDEO]\nMCIAREA=1 2 3 4\n", 1);
    GameSettings copy("Other.ini");
    copy.CopyFrom(source);
    // The copy also takes the source's file name, so writing the copy would replace Dak.ini.
    EXPECT_EQ(copy.fileName, "Dak.ini");
    EXPECT_STREQ(copy.lastPlayer, "Bo");
    // MCIAREA 1 2 3 4 was stored with bottom = 2 + 4 = 6.
    EXPECT_EQ(copy.mciArea[3], 6);
    EXPECT_EQ(std::memcmp(copy.keyBindings, source.keyBindings, kKeyBindingBytes), 0);
}

TEST_F(GameSettingsTest, LookupWordIgnoresCaseAndFallsBack) {
    // Lookup ignores case and returns the word's index; empty or null text returns the fallback.
    EXPECT_EQ(GameSettings::LookupWord("oFf", gOffOnWords, 1), 0);
    EXPECT_EQ(GameSettings::LookupWord("med", gSpeedWords, 0), 1);
    EXPECT_EQ(GameSettings::LookupWord("", gNoYesWords, 1), 1);
    EXPECT_EQ(GameSettings::LookupWord(nullptr, gNoYesWords, 1), 1);
}

TEST_F(GameSettingsTest, ViewRectangles) {
    struct Case {
        int size, screenWidth, screenHeight, x, y, width, height;
    } cases[] = {
        {0, 800, 600, 35, 135, 730, 330},  {0, 640, 480, 0, 65, 640, 350},
        {1, 800, 600, 280, 210, 240, 180}, {1, 640, 480, 200, 150, 240, 180},
        {8, 800, 600, 0, 0, 800, 600},     {7, 640, 480, 0, 0, 640, 480},
        {-5, 640, 480, -45, 75, 730, 330}, {40, 640, 480, -80, -60, 800, 600},
    };
    // Each size gives a rectangle centred on the screen. Size 1 is 240 by 180, so on 800 by 600, x
    // = (800 - 240) / 2 = 280 and y = 210. Size 0 is 730 by 330 at 800 wide but 640 by 350 at 640.
    // The rectangle may exceed the screen, which gives a negative x and y, as for size 40 or -5 at
    // 640.
    for (const Case& c : cases) {
        GameSettings settings("Dak.ini");
        settings.viewSize = c.size;
        int x, y, w, h;
        settings.GetViewRect(c.screenWidth, c.screenHeight, x, y, w, h);
        EXPECT_EQ(x, c.x) << c.size << " on " << c.screenWidth;
        EXPECT_EQ(y, c.y) << c.size << " on " << c.screenWidth;
        EXPECT_EQ(w, c.width) << c.size << " on " << c.screenWidth;
        EXPECT_EQ(h, c.height) << c.size << " on " << c.screenWidth;
    }
}

TEST_F(GameSettingsTest, FitViewSizeLowersUntilItFits) {
    struct Case {
        int size, screenWidth, fitted;
    } cases[] = {
        {9, 640, 7}, {9, 800, 8},  {8, 800, 8},   {3, 640, 3}, {0, 800, 0},
        {0, 640, 0}, {-3, 640, 0}, {100, 640, 7}, {2, 320, 2}, {9, 200, 0},
    };
    // Sizes above the largest that fits the width are lowered: 9 becomes 7 at 640 and 8 at 800.
    // Negative sizes become 0, and 0 is the floor even where nothing fits, as 9 at 200 shows.
    for (const Case& c : cases) {
        GameSettings settings("Dak.ini");
        settings.viewSize = c.size;
        settings.FitViewSize(c.screenWidth);
        EXPECT_EQ(settings.viewSize, c.fitted) << c.size << " on " << c.screenWidth;
    }
}

TEST_F(GameSettingsTest, IniHelpers) {
    // The path is in the game's form: the current directory C:, a backslash, then the name.
    const std::string path = dir_.Path() + "\\helpers.ini";
    const char* p = path.c_str();
    int value = 0;
    // A missing key returns false and stores the default.
    EXPECT_FALSE(ReadIniInt("A", "N", 5, value, p));
    EXPECT_EQ(value, 5);
    EXPECT_EQ(WriteIniInt("A", "N", -12, p), 1);
    EXPECT_TRUE(ReadIniInt("A", "N", 5, value, p));
    EXPECT_EQ(value, -12);
    EXPECT_FALSE(ReadIniNumber("A", "Missing", 9, value, p));
    EXPECT_EQ(value, 9);
    // -1 is written as hex, and reading it back as a number gives -1 again.
    EXPECT_EQ(WriteIniHex("A", "H", -1, p), 1);
    EXPECT_TRUE(ReadIniNumber("A", "H", 0, value, p));
    EXPECT_EQ(value, -1);
    char text[8];
    // An 8-byte buffer holds seven characters of the hex text plus the terminator, and the return
    // value is the count copied.
    EXPECT_EQ(ReadIniString("A", "H", "", text, sizeof(text), p), 7);
    EXPECT_STREQ(text, "0xfffff");
    double real = 0;
    EXPECT_FALSE(ReadIniDouble("A", "D", 2.5, real, p));
    EXPECT_EQ(real, 2.5);
    EXPECT_EQ(WriteIniDouble("A", "D", 0.25, p), 1);
    EXPECT_TRUE(ReadIniDouble("A", "D", 2.5, real, p));
    EXPECT_EQ(real, 0.25);
    // Doubles are written with six decimal places.
    EXPECT_NE(ReadTextFile(dir_.File("helpers.ini")).find("D=0.250000"), std::string::npos);
    EXPECT_EQ(FlushIniFile(p), 0);
    CloseIniFiles();
}

TEST_F(GameSettingsTest, Mpeg2NamesComeFromTheDefaults) {
    // Names come from the key MPEG2_ with a two-digit index, in the VIDEO section of Default.ini
    // in the current directory.
    ASSERT_TRUE(WriteTextFile(dir_.File("Default.ini"), "[VIDEO]\nMPEG2_03=realmagic\n"));
    char name[6];
    // A 6-byte buffer keeps five characters, "realm", and 5 is returned; an index with no key
    // returns 0.
    EXPECT_EQ(GameSettings::ReadMpeg2Name(3, name, sizeof(name)), 5);
    EXPECT_STREQ(name, "realm");
    EXPECT_EQ(GameSettings::ReadMpeg2Name(4, name, sizeof(name)), 0);
}

}  // namespace
