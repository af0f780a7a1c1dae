// Player files and saved games in a temporary current directory with players/ and games/.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/debug_log.h"
#include "core/file_faults.h"
#include "core/file_manager.h"
#include "core/game_settings.h"
#include "core/program_resources.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "game/player_files.h"
#include "platform/backend.h"
#include "platform/debug_output.h"
#include "platform/files.h"
#include "platform/headless_backend.h"
#include "platform/local_time.h"
#include "platform/paths.h"
#include "platform/resource_module.h"
#include "testkit/save_game_writer.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"
#include "windows/resource32.h"

namespace {

namespace fs = std::filesystem;

// Turns raw bytes into a string, so file contents can be compared with what the drive holds and
// printed when a check fails.
std::string AsText(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Records what the listing asks of the pointer and the message pump; some destinations closed.
class RecordingHost : public GameHost {
public:
    // Pointer changes are kept in the order they were asked for.
    void SetPointer(int cursor) override { pointers.push_back(cursor); }
    // The listing must wait 1 ms with filter 1 whenever it pumps messages; the tests check only
    // how many times it does.
    void WaitWithMessages(int ms, int filter) override {
        EXPECT_EQ(ms, 1);
        EXPECT_EQ(filter, 1);
        ++waits;
    }
    // Destinations in closed report as closed, and all others as open.
    int IsDestinationOpen(int destination) override { return closed.count(destination) ? 0 : 1; }

    std::vector<int> pointers;
    int waits = 0;
    std::set<int> closed;
};

// A fixed local time, so a save header's time fields are known in advance. The header stores the
// year as years since 1900 and the month counted from zero.
plat::SYSTEMTIME FixedTime() {
    plat::SYSTEMTIME t;
    t.wYear = 2026;
    t.wMonth = 12;
    t.wDay = 14;
    t.wHour = 22;
    t.wMinute = 5;
    t.wSecond = 9;
    return t;
}

// Saves 'file' while no file of the process may grow past 4 KB (a full disk, or a file size
// limit); the save's result, or -2 when the limit could not be set.
int SaveWithFilesCappedAt4Kb(const char* file, const char* comment, FaultReason* why = nullptr) {
    // Only the soft limit is lowered, and the previous limits are kept so they can be restored
    // afterwards.
    rlimit previous{};
    if (getrlimit(RLIMIT_FSIZE, &previous) != 0) return -2;
    rlimit small = previous;
    small.rlim_cur = 4096;
    // Growing a file past the limit raises SIGXFSZ, which ends the process by default. Ignoring
    // the signal makes the write fail with EFBIG instead, and the save then reports that failure.
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // If the limit cannot be set, the handler is put back, and -2 tells the caller that no capped
    // save took place.
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) {
        std::signal(SIGXFSZ, previousHandler);
        return -2;
    }
    const int result = gGameState.WriteSaveGame(file, comment, why);
    // The limit is lifted before the handler returns, so no later write can raise SIGXFSZ under
    // the default action.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    return result;
}

class PlayerFilesTest : public ::testing::Test {
protected:
    // host_ is built from recording_, which is declared before it, so every test's game host is
    // the recorder.
    PlayerFilesTest()
        : backend_(std::make_unique<plat::HeadlessBackend>()),
          host_(recording_),
          time_(FixedTime()) {
        fs::create_directories(drive_.Host("players"));
        fs::create_directories(drive_.Host("games"));
        // lastPlayer starts empty, so a test can see when a resume sets it.
        std::memset(settings_.lastPlayer, 0, sizeof settings_.lastPlayer);
        gGameState.NewPlayer("Ann", 0);
        gGameState.ResetGame();
        // ResetGame sets stateChanged, so it is cleared here and each test starts from an
        // unchanged game.
        gGameState.stateChanged = 0;
    }
    // Closes any files the tests left open through the file manager.
    ~PlayerFilesTest() override { files_.CloseAll(); }

    void Put(const std::string& relative, const std::vector<uint8_t>& bytes) {
        drive_.Put(relative, AsText(bytes));
    }
    // A valid saved game of the player with a marker in byte variable 9.
    std::vector<uint8_t> Save(const std::string& name, uint8_t marker, uint8_t version = 1) {
        // The marker in byte variable 9 lets a test tell whether this save's state was the one
        // loaded.
        testkit::SaveGameContents spec;
        spec.version = version;
        spec.name = name;
        testkit::PutStateByte(spec, kByteVarsOffset + 9, marker);
        return testkit::SaveGameBytes(spec);
    }
    // Names of the files in a directory of the drive.
    std::set<std::string> FilesIn(const std::string& relative) const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(drive_.Host(relative)))
            names.insert(entry.path().filename().string());
        return names;
    }

    plat::ScopedBackend backend_;
    testkit::TempDrive drive_;
    RecordingHost recording_;
    ScopedGameHost host_;
    plat::ScopedLocalTime time_;
    FileManager files_{16};
    GameSettings settings_{"Dak.ini"};
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
    testkit::ScopedInstall<GameSettings> installSettings_{pgUserSettings, &settings_};
};

TEST_F(PlayerFilesTest, PlayerFileRoundTrip) {
    gGameState.SetState(kPlayerVars, 5, 77);
    gGameState.SetByte(kPlayLevelOffset, 1);
    ASSERT_EQ(gGameState.WritePlayerFile(), 0);
    // The player file holds exactly the first 256 bytes of the record, stored under the upper-case
    // name.
    const std::string stored = drive_.Get("players/ANN.PLR");
    ASSERT_EQ(stored.size(), 256u);
    EXPECT_EQ(stored, std::string(reinterpret_cast<const char*>(gGameState.Record()), 256));

    std::array<uint8_t, kPlayerRecordSize> record{};
    // With kInDirectory the name is looked up in players/ regardless of case.
    ASSERT_EQ(gGameState.ReadPlayerFile("ann.plr", record, kInDirectory), 0);
    EXPECT_EQ(record[kPlayerVarsOffset + 5], 77);
    EXPECT_EQ(record[kPlayLevelOffset], 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + kNameOffset), "Ann");
    // A path of the caller's own, without entering players.
    record.fill(0);
    // With flags 0 the path is taken as given, backslash separator included.
    ASSERT_EQ(gGameState.ReadPlayerFile("players\\Ann.plr", record, 0), 0);
    EXPECT_EQ(record[kPlayerVarsOffset + 5], 77);
}

TEST_F(PlayerFilesTest, BadPlayerFilesLeaveTheRecord) {
    testkit::PlayerFileContents invalid;
    invalid.valid = 0;
    invalid.name = "Zed";
    testkit::PlayerFileContents shortFile;
    shortFile.name = "Zed";
    shortFile.size = 255;
    Put("players/INVALID.PLR", testkit::PlayerFileBytes(invalid));
    Put("players/SHORT.PLR", testkit::PlayerFileBytes(shortFile));
    // Each file is refused: a cleared valid byte, one byte short, absent, a path leaving players/,
    // or a separator in the name. The record's first and last bytes keep 0xAB, so a refusal writes
    // nothing into the record.
    for (const char* file :
         {"invalid.plr", "short.plr", "missing.plr", "../games/x.plr", "a\\b.plr"}) {
        std::array<uint8_t, kPlayerRecordSize> record;
        record.fill(0xAB);
        EXPECT_EQ(gGameState.ReadPlayerFile(file, record, kInDirectory), -1) << file;
        EXPECT_EQ(record[0], 0xAB) << file;
        EXPECT_EQ(record[255], 0xAB) << file;
    }
}

TEST_F(PlayerFilesTest, UnterminatedNameIsCut) {
    testkit::PlayerFileContents spec;
    spec.name = std::string(32, 'x');
    Put("players/LONG.PLR", testkit::PlayerFileBytes(spec));
    std::array<uint8_t, kPlayerRecordSize> record{};
    // A name filling all 32 bytes without a terminator reads back as 31 characters, with a 0 at
    // byte 31 of the name field.
    ASSERT_EQ(gGameState.ReadPlayerFile("long.plr", record, kInDirectory), 0);
    EXPECT_EQ(record[kNameOffset + 31], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + kNameOffset)),
              std::string(31, 'x'));
}

TEST_F(PlayerFilesTest, ListPlayersNamesValidRecordsOnly) {
    auto put = [&](const std::string& file, const std::string& name, uint8_t valid, size_t size) {
        testkit::PlayerFileContents spec;
        spec.name = name;
        spec.valid = valid;
        spec.size = size;
        Put("players/" + file, testkit::PlayerFileBytes(spec));
    };
    put("ANN.PLR", "Ann", 1, 256);
    put("bob.plr", "Bob", 1, 256);
    put("OLD.PLR", "Old", 0, 256);
    put("SHORT.PLR", "Short", 1, 200);
    put("EVIL.PLR", "..\\games\\x", 1, 256);
    put("ANN.TXT", "Text", 1, 256);
    std::vector<std::string> names;
    // Only .PLR files, in any case, of full size, with the valid byte set and a usable name are
    // counted. The callback gets the stored name rather than the file name.
    EXPECT_EQ(gGameState.ListPlayers([&](const char* name) { names.push_back(name); }), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Bob"}));
}

TEST(PlayerNameTest, UnsafeNamesAreRefused) {
    // The refused names are: empty, dot names and traversal, separators and drive colons, wildcard
    // and shell characters, a double dot inside, a leading dot, a trailing dot or space, a tab,
    // the reserved stem savegame in any case, and 34 characters. savegame2, inner single dots and
    // spaces pass.
    for (const char* name : {"",          ".",
                             "..",        "../x",
                             "..\\x",     "a/b",
                             "a\\b",      "c:x",
                             "a*",        "a?b",
                             "a\"b",      "a<b",
                             "a>b",       "a|b",
                             "x..y",      ".hidden",
                             "trail.",    "trail ",
                             "tab\tname", "savegame",
                             "SaveGame",  "0123456789012345678901234567890123"}) {
        EXPECT_FALSE(IsSafePlayerName(name)) << '"' << name << '"';
    }
    for (const char* name : {"Ann", "J.R", "player00", "Dak Corvax", "x", "savegame2"})
        EXPECT_TRUE(IsSafePlayerName(name)) << name;
    // File names may carry the reserved stem, and FileStem strips only the last extension.
    EXPECT_TRUE(IsSafeFileName("savegame.000"));
    EXPECT_EQ(FileStem("ann.x.001"), "ann.x");
    EXPECT_EQ(FileStem("noext"), "noext");
}

TEST_F(PlayerFilesTest, UnsafeNamesWriteAndDeleteNothing) {
    Put("games/SAVEGAME.000", Save("Ann", 1));
    Put("games/ANN.000", Save("Ann", 1));
    const auto players = FilesIn("players");
    const auto games = FilesIn("games");
    // Each unsafe name is made the current player, and then every call that would build a path
    // from it fails. The directories stay exactly as they were, with nothing made beside them.
    for (const char* name : {"../games/savegame", "..", "a/b", "a\\b", "*", "savegame", "C:x"}) {
        gGameState.NewPlayer(name, 0);
        EXPECT_EQ(gGameState.WritePlayerFile(), -1) << name;
        EXPECT_EQ(gGameState.DeletePlayer(name), -1) << name;
        EXPECT_EQ(gGameState.ListSaveGames(nullptr), -1) << name;
        EXPECT_EQ(gGameState.NextSaveNumber(), -1) << name;
    }
    EXPECT_EQ(FilesIn("players"), players);
    EXPECT_EQ(FilesIn("games"), games);
    EXPECT_EQ(FilesIn(""), (std::set<std::string>{"games", "players"}));
}

TEST_F(PlayerFilesTest, DeletePlayerRemovesExactlyTheirFiles) {
    testkit::PlayerFileContents spec;
    spec.name = "Ann";
    Put("players/ANN.PLR", testkit::PlayerFileBytes(spec));
    Put("players/ANNA.PLR", testkit::PlayerFileBytes(spec));
    for (const char* file :
         {"ANN.000", "ann.999", "Ann.txt", "ANNA.000", "ANN.X.001", "BOB.000", "SAVEGAME.000"})
        drive_.Put(std::string("games/") + file, "x");
    // Deletion matches the stem exactly and ignores case. ANN.PLR and games named ann with any
    // extension are removed, while ANNA and the two-dot ANN.X stay.
    EXPECT_EQ(gGameState.DeletePlayer("ann"), 0);
    EXPECT_EQ(FilesIn("players"), (std::set<std::string>{"ANNA.PLR"}));
    EXPECT_EQ(FilesIn("games"),
              (std::set<std::string>{"ANNA.000", "ANN.X.001", "BOB.000", "SAVEGAME.000"}));
    EXPECT_EQ(gGameState.DeletePlayer("ann"), 0);  // nothing left is no failure
}

TEST_F(PlayerFilesTest, SavedGameRoundTripAndHeader) {
    // Every header field is set to a known value before saving, as is the record's last byte, so
    // the byte-for-byte comparison reaches the end of the state.
    gGameState.SetWord(kRoomOffset, 12);
    gGameState.SetWord(kSceneOffset, 34);
    gGameState.SetByte(kSceneActiveOffset, 1);
    gGameState.SetByte(kPlayLevelOffset, 1);
    gGameState.SetWord(kScoreOffset, static_cast<uint16_t>(-5));
    gGameState.SetByteVar(kStartedVar, 7);
    gGameState.SetByte(kPreferredDiscOffset, 3);
    gGameState.SetByte(kGameStateSize - 1, 0x5A);
    ASSERT_EQ(gGameState.WriteSaveGame("Ann.004", "A comment"), 0);

    const std::string stored = drive_.Get("games/ANN.004");
    // A saved game is 8192 bytes: a 256-byte header, then the record from byte 256 onwards.
    ASSERT_EQ(stored.size(), 8192u);
    testkit::SaveGameContents expected;
    expected.name = "Ann";
    // The header's byteVar2 carries the started variable, which was set to 7 above.
    expected.byteVar2 = 7;
    expected.yearsSince1900 = 126;
    expected.month = 11;
    expected.day = 14;
    expected.hour = 22;
    expected.minute = 5;
    expected.second = 9;
    expected.comment = "A comment";
    expected.room = 12;
    expected.scene = 34;
    expected.sceneActive = 1;
    expected.playLevel = 1;
    expected.score = -5;
    expected.state.assign(gGameState.Record() + 256, gGameState.Record() + kGameStateSize);
    EXPECT_EQ(stored, AsText(testkit::SaveGameBytes(expected)));

    const std::vector<uint8_t> saved(gGameState.Record(), gGameState.Record() + kGameStateSize);
    // The reset changes the state, so the whole record matching again shows that reading with
    // kReadState restored it.
    gGameState.ResetGame();
    SaveGameHeader header;
    ASSERT_EQ(gGameState.ReadSaveGame("ann.004", &header, kInDirectory | kReadState), 0);
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), gGameState.Record()));
    EXPECT_EQ(header.version, 1);
    EXPECT_EQ(header.name, "Ann");
    EXPECT_EQ(header.comment, "A comment");
    EXPECT_EQ(header.yearsSince1900, 126);
    EXPECT_EQ(header.month, 11);
    EXPECT_EQ(header.second, 9);
    EXPECT_EQ(header.room, 12);
    EXPECT_EQ(header.scene, 34);
    EXPECT_EQ(header.score, -5);
}

// The comment field begins at file byte 73 and holds 143 characters, so its terminator lands at
// byte 216.
TEST_F(PlayerFilesTest, LongCommentKeepsItsFirst143Characters) {
    const std::string comment(200, 'c');
    ASSERT_EQ(gGameState.WriteSaveGame("ann.000", comment.c_str()), 0);
    SaveGameHeader header;
    ASSERT_EQ(gGameState.ReadSaveGame("ann.000", &header, kInDirectory), 0);
    EXPECT_EQ(header.comment, std::string(143, 'c'));
    EXPECT_EQ(drive_.Get("games/ANN.000")[73 + 143], '\0');
}

TEST_F(PlayerFilesTest, OnlyWholeSavesOfKnownVersionsAreAccepted) {
    struct Case {
        const char* file;
        uint8_t version;
        size_t size;
        int result;
    };
    // Versions 0 and 1 load, with 0 reported as 1. Any other version, or any size other than
    // exactly 8192, is refused and leaves byte variable 9 at 1, so the listing afterwards shows
    // only the two good files.
    const Case cases[] = {
        {"ANN.001", 1, 8192, 0},  {"ANN.002", 0, 8192, 0},  {"ANN.003", 2, 8192, -1},
        {"ANN.004", 1, 8191, -1}, {"ANN.005", 1, 8193, -1}, {"ANN.006", 255, 8192, -1},
        {"ANN.007", 1, 0, -1},
    };
    for (const Case& c : cases) {
        testkit::SaveGameContents spec;
        spec.name = "Ann";
        spec.version = c.version;
        spec.size = c.size;
        testkit::PutStateByte(spec, kByteVarsOffset + 9, 99);
        Put(std::string("games/") + c.file, testkit::SaveGameBytes(spec));
        gGameState.SetByteVar(9, 1);
        SaveGameHeader header;
        EXPECT_EQ(gGameState.ReadSaveGame(c.file, &header, kInDirectory | kReadState), c.result)
            << c.file;
        EXPECT_EQ(gGameState.GetByteVar(9), c.result == 0 ? 99 : 1) << c.file;
        if (c.result == 0) {
            EXPECT_EQ(header.version, 1) << c.file;
        }
    }
    std::vector<std::string> listed;
    EXPECT_EQ(gGameState.ListSaveGames([&](const SaveGameHeader& h, const char* file) {
        EXPECT_EQ(h.version, 1);
        listed.push_back(file);
    }),
              2);
    EXPECT_EQ(listed, (std::vector<std::string>{"ANN.001", "ANN.002"}));
}

// A travel list that could not be the game's (more destinations than the list holds, an id the
// state cannot record) is noise: the save is damaged and refused, as one of a place that does not
// exist is. The empty id -1 and the last id the state records are the game's.
TEST_F(PlayerFilesTest, ASaveWhoseTravelListIsNoiseIsRefused) {
    // Ids are checked only up to the count. Ids 128 and 40000 are refused, and so is any count
    // above kDestinationCount.
    const struct {
        std::vector<uint16_t> ids;
        int count;
        bool accepted;
    } cases[] = {
        {{5, 7}, 2, true},      {{127, 0xFFFF}, 2, true},      {{5, 128}, 2, false},
        {{5, 40000}, 2, false}, {{}, kDestinationCount, true}, {{}, kDestinationCount + 1, false},
        {{}, 0xFFFF, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " destinations");
        testkit::SaveGameContents spec;
        spec.name = "Ann";
        // The count word and the ids are written into the save's state part at the live list's
        // offsets.
        testkit::PutStateWord(spec, kDestinationListOffset + kListCount,
                              static_cast<uint16_t>(c.count));
        for (size_t i = 0; i < c.ids.size(); ++i)
            testkit::PutStateWord(
                spec, kDestinationListOffset + kStateListHead + 2 * static_cast<int>(i), c.ids[i]);
        Put("games/ANN.000", testkit::SaveGameBytes(spec));
        SaveGameHeader header;
        EXPECT_EQ(gGameState.ReadSaveGame("ANN.000", &header, kInDirectory), c.accepted ? 0 : -1);
    }
}

TEST_F(PlayerFilesTest, OlderSavesLoseClosedDestinations) {
    // Destinations 5 and 8 report as closed through the host.
    recording_.closed = {5, 8};
    for (const uint8_t version : {0, 1}) {
        testkit::SaveGameContents spec;
        spec.name = "Ann";
        spec.version = version;
        const uint16_t ids[] = {5, 7, 8, 9};
        testkit::PutStateWord(spec, kDestinationListOffset + kListCount, 4);
        for (int i = 0; i < 4; ++i)
            testkit::PutStateWord(spec, kDestinationListOffset + kStateListHead + 2 * i, ids[i]);
        // A held travel backup of {8, 3} is stored as well, so the filter can be seen on both
        // lists.
        testkit::PutStateByte(spec, kTravelBackupHeldOffset, 1);
        testkit::PutStateWord(spec, kTravelBackupHeadOffset + kListCount, 2);
        testkit::PutStateWord(spec, kTravelBackupIdsOffset, 8);
        testkit::PutStateWord(spec, kTravelBackupIdsOffset + 2, 3);
        Put("games/ANN.000", testkit::SaveGameBytes(spec));
        SaveGameHeader header;
        ASSERT_EQ(gGameState.ReadSaveGame("ANN.000", &header, kInDirectory | kReadState), 0);
        // A version-0 save is reported as version 1 once loaded.
        EXPECT_EQ(header.version, 1);
        // The backup list is read with the same count limit as the live one.
        const StateList backup{kTravelBackupHeadOffset, kDestinationCount};
        std::vector<int> list, kept;
        for (int i = 0; i < gGameState.ListCount(kDestinationList); ++i)
            list.push_back(gGameState.ListId(kDestinationList, i));
        for (int i = 0; i < gGameState.ListCount(backup); ++i)
            kept.push_back(gGameState.ListId(backup, i));
        // Version 0 loses 5 and 8 from the live list and 8 from the backup, keeping the rest in
        // order; version 1 keeps them all.
        if (version == 0) {
            EXPECT_EQ(list, (std::vector<int>{7, 9}));
            EXPECT_EQ(kept, (std::vector<int>{3}));
        } else {
            EXPECT_EQ(list, (std::vector<int>{5, 7, 8, 9}));
            EXPECT_EQ(kept, (std::vector<int>{8, 3}));
        }
    }
}

TEST_F(PlayerFilesTest, ListSaveGamesMatchesTheStemExactly) {
    for (const char* file :
         {"ANN.000", "ann.001", "ANNA.002", "ANN.X.003", "BOB.004", "SAVEGAME.000", "ANN.TXT"})
        Put(std::string("games/") + file, Save("whoever", 1));
    std::vector<std::string> listed;
    // Listing keeps files whose stem is exactly the player's, in any case and with any extension,
    // and hands over the file name as found. The pointer is set twice, and messages are pumped
    // once for each listed file.
    EXPECT_EQ(gGameState.ListSaveGames(
                  [&](const SaveGameHeader&, const char* file) { listed.push_back(file); }),
              3);
    EXPECT_EQ(listed, (std::vector<std::string>{"ANN.000", "ann.001", "ANN.TXT"}));
    EXPECT_EQ(recording_.pointers, (std::vector<int>{6, 5}));
    EXPECT_EQ(recording_.waits, 3);
}

TEST_F(PlayerFilesTest, ListSaveGamesSkipsThePumpOnEveryEighthFile) {
    for (int i = 0; i < 17; ++i) {
        char file[32];
        std::snprintf(file, sizeof file, "games/ANN.%03d", i);
        Put(file, Save("Ann", 1));
    }
    // All 17 files match, but the pump is skipped on two of them, the eighth and the sixteenth,
    // leaving 15 waits.
    EXPECT_EQ(gGameState.ListSaveGames(nullptr), 17);
    EXPECT_EQ(recording_.waits, 15);
}

TEST_F(PlayerFilesTest, NextSaveNumber) {
    // Returns the lowest number with no games/ANN.NNN file: 000 and 001 exist, so the answer is 2,
    // and files of other stems do not count. When all 1000 are taken, or there is no games
    // directory, the result is -1.
    EXPECT_EQ(gGameState.NextSaveNumber(), 0);
    for (const char* file : {"ANN.000", "ann.001", "ANN.003", "ANN.004", "ANNA.002", "ANN.X.002"})
        drive_.Put(std::string("games/") + file, "");
    EXPECT_EQ(gGameState.NextSaveNumber(), 2);
    for (int i = 0; i < 1000; ++i) {
        char file[32];
        std::snprintf(file, sizeof file, "games/ANN.%03d", i);
        drive_.Put(file, "");
    }
    EXPECT_EQ(gGameState.NextSaveNumber(), -1);
    fs::remove_all(drive_.Host("games"));
    EXPECT_EQ(gGameState.NextSaveNumber(), -1);
}

TEST_F(PlayerFilesTest, EmergencySaveAndResumeSave) {
    // The program resources are installed, and pgRes is set only for the scope of the emergency
    // save.
    ASSERT_TRUE(InstallProgramResources());
    Resource32 resources(plat::GetModuleHandle(nullptr));
    {
        testkit::ScopedInstall<Resource32> installRes(pgRes, &resources);
        EXPECT_EQ(gGameState.HasResumeSave(), 0);
        gGameState.stateChanged = 1;
        gGameState.SetByteVar(9, 42);
        // A successful emergency save writes games/savegame.000 and clears stateChanged.
        EXPECT_EQ(gGameState.EmergencySave(), 0);
    }
    EXPECT_EQ(gGameState.stateChanged, 0);
    EXPECT_EQ(gGameState.HasResumeSave(), 1);
    SaveGameHeader header;
    ASSERT_EQ(gGameState.ReadSaveGame("savegame.000", &header, kInDirectory), 0);
    EXPECT_EQ(header.comment, "Emergency save game (game in progress.)");

    gGameState.SetByteVar(9, 0);
    EXPECT_EQ(gGameState.ResumeSavedGame(), 0);  // same player: only the state
    EXPECT_EQ(gGameState.GetByteVar(9), 42);
    EXPECT_EQ(gGameState.PlayerName(), "Ann");

    // Deleting the resume save removes it, after which resuming fails.
    EXPECT_EQ(gGameState.DeleteResumeSave(), 0);
    EXPECT_EQ(gGameState.HasResumeSave(), 0);
    EXPECT_EQ(gGameState.ResumeSavedGame(), -1);
}

TEST_F(PlayerFilesTest, ResumeTakesTheSavedPlayer) {
    testkit::PlayerFileContents bob;
    bob.name = "Bob";
    bob.playerVars[3] = 33;
    Put("players/BOB.PLR", testkit::PlayerFileBytes(bob));
    Put("games/SAVEGAME.000", Save("Bob", 42));
    // Resuming a save of another player loads that player's file first. The player variables come
    // from BOB.PLR, the game state comes from the save, and lastPlayer in the user settings takes
    // the name.
    ASSERT_EQ(gGameState.ResumeSavedGame(), 0);
    EXPECT_EQ(gGameState.PlayerName(), "Bob");
    EXPECT_EQ(gGameState.GetState(kPlayerVars, 3), 33);
    EXPECT_EQ(gGameState.GetByteVar(9), 42);
    EXPECT_STREQ(settings_.lastPlayer, "Bob");
}

TEST_F(PlayerFilesTest, ResumeRecreatesAMissingPlayerFile) {
    testkit::SaveGameContents spec;
    spec.name = "Cyd";
    spec.playLevel = 1;
    Put("games/SAVEGAME.000", testkit::SaveGameBytes(spec));
    // With no player file for the saved name, resuming writes one from the save's player data,
    // play level included.
    ASSERT_EQ(gGameState.ResumeSavedGame(), 0);
    EXPECT_EQ(gGameState.PlayerName(), "Cyd");
    EXPECT_EQ(gGameState.Byte(kPlayLevelOffset), 1);
    EXPECT_STREQ(settings_.lastPlayer, "Cyd");
    const std::string stored = drive_.Get("players/CYD.PLR");
    ASSERT_EQ(stored.size(), 256u);
    EXPECT_EQ(stored[kPlayLevelOffset], 1);
}

TEST_F(PlayerFilesTest, ResumeWithAnUnusableNameFallsBackToPlayer00) {
    testkit::SaveGameContents spec;
    spec.name = "../players/x";
    spec.playLevel = 1;
    Put("games/SAVEGAME.000", testkit::SaveGameBytes(spec));
    // A saved name that is not a safe player name is replaced by player00. Only PLAYER00.PLR is
    // written, and nothing appears outside players/ and games/.
    ASSERT_EQ(gGameState.ResumeSavedGame(), 0);
    EXPECT_EQ(gGameState.PlayerName(), "player00");
    EXPECT_EQ(gGameState.Byte(kPlayLevelOffset), 1);
    EXPECT_STREQ(settings_.lastPlayer, "player00");
    EXPECT_EQ(FilesIn("players"), (std::set<std::string>{"PLAYER00.PLR"}));
    EXPECT_EQ(FilesIn(""), (std::set<std::string>{"games", "players"}));
}

// A name kept whole makes the one player file of that name; a name a player file cannot hold
// goes straight to the fallback, leaving no file of a cut name beside PLAYER00.PLR.
TEST_F(PlayerFilesTest, ResumeNamesAtTheLengthLimit) {
    const struct {
        std::string name;
        std::string expected;
    } cases[] = {
        {std::string(31, 'k'), std::string(31, 'k')},
        {std::string(32, 'k'), "player00"},
        {std::string(63, 'k'), "player00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.size());
        // Each case starts from an empty players/ with Ann as player, so the single file left
        // belongs to this resume.
        fs::remove_all(drive_.Host("players"));
        fs::create_directories(drive_.Host("players"));
        gGameState.NewPlayer("Ann", 0);
        testkit::SaveGameContents spec;
        spec.name = c.name;
        Put("games/SAVEGAME.000", testkit::SaveGameBytes(spec));
        ASSERT_EQ(gGameState.ResumeSavedGame(), 0);
        EXPECT_EQ(gGameState.PlayerName(), c.expected);
        EXPECT_EQ(settings_.lastPlayer, c.expected);
        EXPECT_EQ(FilesIn("players"),
                  (std::set<std::string>{plat::AsciiUpper(c.expected) + ".PLR"}));
    }
}

// A FIFO where a saved game or a player file is expected reads as no file, and at once: no
// writer ever opens these.
TEST_F(PlayerFilesTest, FifosAreNotRead) {
    // mkfifo makes named pipes where the files are looked for. Opening one to read would wait for
    // a writer, so every call returning at once shows each pipe is turned away before it is
    // opened.
    for (const char* fifo : {"games/savegame.000", "games/ANN.004", "players/ANN.PLR"})
        ASSERT_EQ(::mkfifo(drive_.Host(fifo).c_str(), 0600), 0) << fifo;
    EXPECT_EQ(gGameState.HasResumeSave(), 0);
    EXPECT_EQ(gGameState.ResumeSavedGame(), -1);
    std::array<uint8_t, kPlayerRecordSize> record{};
    EXPECT_EQ(gGameState.ReadPlayerFile("ann.plr", record, kInDirectory), -1);
    EXPECT_EQ(gGameState.ListPlayers(nullptr), 0);
    EXPECT_EQ(gGameState.ListSaveGames(nullptr), 0);
    EXPECT_EQ(gGameState.ReadSaveGame("ANN.004", nullptr, kInDirectory | kReadState), -1);
}

// A saved game of a place the maps do not hold is damaged: it is not listed, not offered for
// resuming and not loaded. The scene is checked when one was active, else the room.
TEST_F(PlayerFilesTest, SavesOfPlacesThatDoNotExistAreDamaged) {
    // Only room 3 and scene 2 exist for this host.
    struct KnownPlaces : RecordingHost {
        int IsRoomKnown(int room) override { return room == 3; }
        int IsSceneKnown(int scene) override { return scene == 2; }
    } places;
    ScopedGameHost host(places);
    const struct {
        int room;
        int scene;
        int sceneActive;
        bool loads;
    } cases[] = {
        {3, 0, 0, true},   {300, 0, 0, false}, {65535, 0, 0, false},
        {300, 2, 1, true}, {3, 300, 1, false}, {3, 65535, 1, false},
    };
    // The scene is checked only while sceneActive is 1. An unknown room passes with scene 2
    // active, and a known room fails with an unknown active scene.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.room << " " << c.scene << " " << c.sceneActive);
        testkit::SaveGameContents spec;
        spec.name = "Ann";
        testkit::PutStateWord(spec, kRoomOffset, static_cast<uint16_t>(c.room));
        testkit::PutStateWord(spec, kSceneOffset, static_cast<uint16_t>(c.scene));
        testkit::PutStateByte(spec, kSceneActiveOffset, static_cast<uint8_t>(c.sceneActive));
        testkit::PutStateByte(spec, kByteVarsOffset + 9, 42);
        Put("games/SAVEGAME.000", testkit::SaveGameBytes(spec));
        Put("games/ANN.001", testkit::SaveGameBytes(spec));
        // Byte variable 9 is cleared, so 42 can only come from a loaded state.
        gGameState.SetByteVar(9, 0);
        const int result = c.loads ? 0 : -1;
        SaveGameHeader header;
        EXPECT_EQ(gGameState.ReadSaveGame("ANN.001", &header, kInDirectory), result);
        EXPECT_EQ(gGameState.ReadSaveGame("ANN.001", &header, kInDirectory | kReadState), result);
        EXPECT_EQ(gGameState.ListSaveGames(nullptr), c.loads ? 1 : 0);
        EXPECT_EQ(gGameState.HasResumeSave(), c.loads ? 1 : 0);
        EXPECT_EQ(gGameState.ResumeSavedGame(), result);
        EXPECT_EQ(gGameState.GetByteVar(9), c.loads ? 42 : 0);  // a refused state is not taken
    }
}

// A saved game of an unknown play level is damaged on every path that reads one: its header, its
// state, the list (where it is left out, and named as left), the resume save's offer and the
// resume itself, which leaves the state as it was.
TEST_F(PlayerFilesTest, SavesOfAnUnknownPlayLevelAreDamaged) {
    for (const int level : {0, 1, 2, 9, 255}) {
        SCOPED_TRACE(level);
        // Levels 0 and 1 are known, while 2, 9 and 255 are damaged.
        const bool known = level <= 1;
        testkit::SaveGameContents spec;
        spec.name = "Ann";
        spec.playLevel = static_cast<uint8_t>(level);
        testkit::PutStateByte(spec, kByteVarsOffset + 9, 42);
        Put("games/SAVEGAME.000", testkit::SaveGameBytes(spec));
        Put("games/ANN.001", testkit::SaveGameBytes(spec));
        gGameState.SetByteVar(9, 0);
        const int result = known ? 0 : -1;
        SaveGameHeader header;
        EXPECT_EQ(gGameState.ReadSaveGame("ANN.001", &header, kInDirectory), result);
        EXPECT_EQ(gGameState.ReadSaveGame("ANN.001", &header, kInDirectory | kReadState), result);
        std::vector<std::string> left;
        // The second callback receives each file left out, so a damaged save is named once.
        EXPECT_EQ(
            gGameState.ListSaveGames(nullptr, [&](const char* file) { left.emplace_back(file); }),
            known ? 1 : 0);
        EXPECT_EQ(left, known ? std::vector<std::string>{} : std::vector<std::string>{"ANN.001"});
        EXPECT_EQ(gGameState.HasResumeSave(), known ? 1 : 0);
        EXPECT_EQ(gGameState.ResumeSavedGame(), result);
        EXPECT_EQ(gGameState.GetByteVar(9), known ? 42 : 0);
    }
}

// A player file whose play level byte is damaged is read at the Entertainment level and noted for
// the player, so that the player's saves carry a level their own list shows; the next write of
// the player file mends it.
TEST_F(PlayerFilesTest, APlayerFileOfAnUnknownPlayLevelIsReadAtEntertainment) {
    // The fault notes are a shared store, cleared at the start and at the end so that other tests
    // see none of them.
    ResetFileFaults();
    testkit::PlayerFileContents bob;
    bob.name = "Bob";
    bob.playerVars[3] = 33;
    bob.playLevel = 200;
    Put("players/BOB.PLR", testkit::PlayerFileBytes(bob));
    std::array<uint8_t, kPlayerRecordSize> record{};
    ASSERT_EQ(gGameState.ReadPlayerFile("bob.plr", record, kInDirectory), 0);
    // The unknown level 200 reads as 0 while the rest of the record, here variable 3, comes
    // through. The read counts as a success and is noted as damaged rather than unread.
    EXPECT_EQ(record[kPlayLevelOffset], 0);
    EXPECT_EQ(record[kPlayerVarsOffset + 3], 33);
    EXPECT_TRUE(TakeFileFaults(FileFault::kNotRead).empty());
    const std::vector<FileFaultNote> notes = TakeFileFaults(FileFault::kPlayerDamaged);
    ASSERT_EQ(notes.size(), 1u);
    // A note names the file as the upper-case directory, a backslash and the name as it was asked
    // for.
    EXPECT_EQ(notes[0].file, "PLAYERS\\bob.plr");
    EXPECT_EQ(notes[0].reason, FaultReason::kDamaged);

    // With the mended record made current, a new save lists with level 0, and the player file
    // written next also stores 0.
    std::copy(record.begin(), record.end(), gGameState.Record());
    ASSERT_EQ(gGameState.WriteSaveGame("Bob.000", nullptr), 0);
    std::vector<std::string> listed;
    EXPECT_EQ(gGameState.ListSaveGames([&](const SaveGameHeader& header, const char* file) {
        EXPECT_EQ(header.playLevel, 0);
        listed.emplace_back(file);
    }),
              1);
    EXPECT_EQ(listed, std::vector<std::string>{"BOB.000"});
    ASSERT_EQ(gGameState.WritePlayerFile(), 0);
    EXPECT_EQ(drive_.Get("players/BOB.PLR")[kPlayLevelOffset], 0);
    ResetFileFaults();
}

// The game says nothing when a save fails: the reason goes to standard error, even without
// debug output.
TEST_F(PlayerFilesTest, AFailedSaveIsReportedWithoutDebugOutput) {
    ASSERT_EQ(gGameState.WriteSaveGame("ann.000", "first"), 0);
    // A read-only file makes the second save fail.
    ASSERT_TRUE(plat::SetFileAttributes("games\\ann.000", plat::FILE_ATTRIBUTE_READONLY));
    const int level = gnDebugLevel;
    // Debug output is turned off for the failing save and restored straight after, so the report
    // has to go out regardless of the level.
    gnDebugLevel = 0;
    plat::ScopedDebugCapture capture;
    EXPECT_EQ(gGameState.WriteSaveGame("ann.000", "second"), -1);
    gnDebugLevel = level;
    // The report names the host path of the file in upper case, followed by the reason.
    EXPECT_TRUE(capture.Contains("Wardhall: " + drive_.Host("games/ANN.000") +
                                 " was not saved: the file is read-only"))
        << capture.Text();
    ASSERT_TRUE(plat::SetFileAttributes("games\\ann.000", plat::FILE_ATTRIBUTE_NORMAL));
}

TEST_F(PlayerFilesTest, FailedWritesKeepThePreviousFile) {
    ASSERT_EQ(gGameState.WriteSaveGame("ann.000", "first"), 0);
    ASSERT_EQ(gGameState.WritePlayerFile(), 0);
    const std::string save = drive_.Get("games/ANN.000");
    const std::string player = drive_.Get("players/ANN.PLR");
    gGameState.SetByteVar(9, 5);
    gGameState.SetState(kPlayerVars, 1, 5);

    // An unwritable file.
    ASSERT_TRUE(plat::SetFileAttributes("games\\ann.000", plat::FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(plat::SetFileAttributes("players\\ann.plr", plat::FILE_ATTRIBUTE_READONLY));
    // Both writes fail on the read-only files, and the old bytes remain.
    EXPECT_EQ(gGameState.WriteSaveGame("ann.000", "second"), -1);
    EXPECT_EQ(gGameState.WritePlayerFile(), -1);
    EXPECT_EQ(drive_.Get("games/ANN.000"), save);
    EXPECT_EQ(drive_.Get("players/ANN.PLR"), player);
    ASSERT_TRUE(plat::SetFileAttributes("games\\ann.000", plat::FILE_ATTRIBUTE_NORMAL));
    ASSERT_TRUE(plat::SetFileAttributes("players\\ann.plr", plat::FILE_ATTRIBUTE_NORMAL));

    // A full disk: files may grow to 4 KB only.
    EXPECT_EQ(SaveWithFilesCappedAt4Kb("ann.000", "second"), -1);
    // The capped save fails, and the earlier file is still whole.
    EXPECT_EQ(drive_.Get("games/ANN.000"), save);
    EXPECT_EQ(FilesIn("games"), (std::set<std::string>{"ANN.000"}));  // no temporary left

    // The state was not marked saved by a failed emergency save.
    gGameState.stateChanged = 1;
    // Removing games/ makes the emergency save fail.
    fs::remove_all(drive_.Host("games"));
    EXPECT_EQ(gGameState.EmergencySave(), -1);
    EXPECT_EQ(gGameState.stateChanged, 1);
    fs::remove_all(drive_.Host("players"));
    // A plain file where players/ should be makes the player-file write fail.
    drive_.Put("players", "a file where the directory was");
    EXPECT_EQ(gGameState.WritePlayerFile(), -1);
}

// A failed write says what the system said; the emergency save and the player file, which no
// dialog reports, are noted for the player with why. A save of the save dialog is told by the
// dialog, which learns why.
TEST_F(PlayerFilesTest, FailedWritesSayWhyAndAreNotedForThePlayer) {
    ResetFileFaults();
    plat::ScopedDebugCapture capture;
    // Directories without write permission make each write in them fail with EACCES, which is
    // reported as kReadOnlyFolder.
    ASSERT_EQ(::chmod(drive_.Host("games").c_str(), 0555), 0);
    ASSERT_EQ(::chmod(drive_.Host("players").c_str(), 0555), 0);
    FaultReason why = FaultReason::kUnknown;
    // The caller's reason is filled in for a dialog save, which leaves no note.
    EXPECT_EQ(gGameState.WriteSaveGame("ann.000", "first", &why), -1);
    EXPECT_EQ(why, FaultReason::kReadOnlyFolder);
    EXPECT_EQ(gGameState.EmergencySave(), -1);
    EXPECT_EQ(gGameState.WritePlayerFile(), -1);
    ASSERT_EQ(::chmod(drive_.Host("games").c_str(), 0755), 0);
    ASSERT_EQ(::chmod(drive_.Host("players").c_str(), 0755), 0);
    EXPECT_TRUE(capture.Contains(drive_.Host("games/SAVEGAME.000") +
                                 " was not saved: " + std::strerror(EACCES)))
        << capture.Text();
    // Only the emergency save and the player file leave notes, in the order they failed.
    const std::vector<FileFaultNote> notes = TakeFileFaults(FileFault::kNotSaved);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].file, "GAMES\\savegame.000");
    EXPECT_EQ(notes[0].reason, FaultReason::kReadOnlyFolder);
    EXPECT_EQ(notes[1].file, "PLAYERS\\Ann.plr");
    EXPECT_EQ(notes[1].reason, FaultReason::kReadOnlyFolder);

    // A file that may not grow says so, not that the disk is full.
    EXPECT_EQ(SaveWithFilesCappedAt4Kb("ann.001", "second", &why), -1);
    // EFBIG from the capped write is reported as kTooLarge.
    EXPECT_EQ(why, FaultReason::kTooLarge);
    EXPECT_TRUE(
        capture.Contains(drive_.Host("games/ANN.001") + " was not saved: " + std::strerror(EFBIG)))
        << capture.Text();
    // The capped save is a dialog save too, so it adds no note.
    EXPECT_TRUE(TakeFileFaults(FileFault::kNotSaved).empty());
    ResetFileFaults();
}

TEST(SaveGameHeaderTest, ParseIsBoundedAndTerminatesTexts) {
    SaveGameHeader header;
    std::vector<uint8_t> bytes(255, 'x');
    // Fewer than 256 bytes are refused. From 256 bytes of 'x', the name is cut to 63 characters
    // and the comment to 143. Writing the header back puts terminators at 64 and 216, the byte
    // after each field's text.
    EXPECT_FALSE(SaveGameHeader::Parse(bytes, header));
    bytes.assign(256, 'x');
    ASSERT_TRUE(SaveGameHeader::Parse(bytes, header));
    EXPECT_EQ(header.name, std::string(63, 'x'));
    EXPECT_EQ(header.comment, std::string(143, 'x'));
    const auto round = header.Bytes();
    EXPECT_EQ(round[64], 0);
    EXPECT_EQ(round[216], 0);
}

}  // namespace
