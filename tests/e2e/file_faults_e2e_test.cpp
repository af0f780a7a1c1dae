// Whole runs of the sample with a file damaged where a player meets it, the box that tells of it
// read off the screen dump: the last player's file at start-up (a folder, a pipe, a link to a
// device, 8 GB), players and saved games left out of Load Game's lists, picture libraries cut to
// nothing, their mark zeroed or inverted, or removed, and a maze whose maps its intact library
// lacks; a picture member found but unusable; a resume save that cannot be used, told and kept
// before the emergency save; puzzle screens without their data; a settings file of binary bytes;
// a save of noise; and files that cannot be saved, each told once in a run though written again,
// a later one in a box of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/library_header.h"
#include "game/game_state.h"
#include "game/player_files.h"
#include "testkit/library_writer.h"
#include "testkit/puzzle_data.h"
#include "testkit/sample_game.h"
#include "testkit/save_game_writer.h"
#include "testkit/screen_text.h"
#include "testkit/shipped_string.h"
#include "tests/e2e/sample_run.h"
#include "windows/string_ids.h"

namespace {

namespace fs = std::filesystem;
using e2e::ClickAt;
using e2e::DumpAt;
using e2e::KeyAt;

constexpr char kLeftOut[] = "Some player files and saved games could not be read and are left out:";
constexpr char kNotRead[] = "Some game files could not be read:";
constexpr char kNotSaved[] = "Some game files could not be saved:";

class FileFaultRunTest : public e2e::SampleRunTest {
protected:
    void SetUp() override {
        SampleRunTest::SetUp();
        ASSERT_TRUE(text_.Loaded());
        Sample();
    }
    void Put(const std::string& name, const std::string& bytes) {
        fs::create_directories((game_ / name).parent_path());
        std::ofstream(game_ / name, std::ios::binary) << bytes;
    }
    // The user settings as the defaults give them, with 'lastPlayer' as the last player.
    void PutSettings(const std::string& lastPlayer) {
        std::string settings = Get("Default.ini");
        const std::string key = "LastPlayer=";
        const size_t at = settings.find(key);
        ASSERT_NE(at, std::string::npos);
        settings.insert(at + key.size(), lastPlayer);
        Put("Dak.ini", settings);
    }
    void PutPlayer(const std::string& name) {
        testkit::PlayerFileContents spec;
        spec.name = name;
        const std::vector<uint8_t> bytes = testkit::PlayerFileBytes(spec);
        Put("players/" + name + ".plr", std::string(bytes.begin(), bytes.end()));
    }
    void PutSave(const std::string& file, int room, int level = 0) {
        testkit::SaveGameContents save;
        save.name = "Ann";
        save.room = static_cast<uint16_t>(room);
        save.playLevel = static_cast<uint8_t>(level);
        save.comment = file;
        testkit::PutStateWord(save, kRoomOffset, static_cast<uint16_t>(room));
        const std::vector<uint8_t> bytes = testkit::SaveGameBytes(save);
        Put("games/" + file, std::string(bytes.begin(), bytes.end()));
    }
    // Something other than a player's file or a saved game at 'name'.
    enum class Unusable { kFolder, kPipe, kDeviceLink, kHuge };
    void PutUnusable(const std::string& name, Unusable kind) {
        const fs::path path = game_ / name;
        fs::create_directories(path.parent_path());
        switch (kind) {
            case Unusable::kFolder:
                fs::create_directories(path);
                break;
            case Unusable::kPipe:
                ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
                break;
            case Unusable::kDeviceLink:
                fs::create_symlink("/dev/zero", path);
                break;
            case Unusable::kHuge:
                std::ofstream(path).put('\1');
                fs::resize_file(path, uint64_t{8} << 30);  // sparse: takes no room
                break;
        }
    }
    static int Count(const testkit::ProgramRun& run, const std::string& text) {
        int count = 0;
        for (size_t at = run.output.find(text); at != std::string::npos;
             at = run.output.find(text, at + 1))
            ++count;
        return count;
    }

    testkit::ScreenText text_;
};

// The last player's file is something the program cannot read: the player starts nameless, and
// is told at once which file and why. The file is left as it was.
TEST_F(FileFaultRunTest, TheLastPlayersUnusableFileIsToldAtStartUp) {
    const struct {
        Unusable kind;
        const char* reason;
    } cases[] = {
        {Unusable::kFolder, "(a folder has its name)."},
        {Unusable::kPipe, "(it is not a plain file)."},
        {Unusable::kDeviceLink, "(it is not a plain file)."},
        {Unusable::kHuge, "(the file is too large)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        fs::remove_all(game_ / "players");
        for (const char* dump : {"SCRN0000.TGA", "SCRN0001.TGA"})
            fs::remove(game_ / dump);
        PutSettings("Ann");
        PutUnusable("players/Ann.PLR", c.kind);
        const testkit::ProgramRun run =
            Start({"/D", "/R0", "/I"}, "200 activate\n" + DumpAt(3500) + KeyAt(4000, "RETURN") +
                                           DumpAt(4500) + "5500 close\n");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        const std::string box = Get("SCRN0000.TGA");
        const std::string after = Get("SCRN0001.TGA");
        EXPECT_TRUE(text_.Shows(box, std::string(kLeftOut) + " PLAYERS\\Ann.plr " + c.reason))
            << run.output;
        EXPECT_FALSE(text_.Find(box, "PLAYERS\\\\Ann.plr")) << run.output;  // one backslash
        EXPECT_FALSE(text_.Find(after, "PLAYERS\\Ann.plr")) << run.output;
        EXPECT_EQ(Count(run, "MsgBox \""), 1) << run.output;
        EXPECT_TRUE(fs::exists(fs::symlink_status(game_ / "players/Ann.PLR")));
        if (c.kind == Unusable::kHuge) {
            EXPECT_EQ(fs::file_size(game_ / "players/Ann.PLR"), uint64_t{8} << 30);
        }
    }
}

// Load Game (F3) lists Ann's one good saved game; the players and saved games it leaves out are
// named over it as it opens, each with why: a pipe and an 8 GB file among the players; among
// Ann's saves a pipe, a folder, a link to a device, a save of a room that does not exist and
// one of an unknown play level. Opened again, it names none of them again.
TEST_F(FileFaultRunTest, PlayersAndSavedGamesLeftOutOfLoadGameAreNamed) {
    PutSettings("Ann");
    PutPlayer("Ann");
    PutUnusable("players/Bob.plr", Unusable::kPipe);
    PutUnusable("players/Cy.plr", Unusable::kHuge);
    PutSave("Ann.001", testkit::kSampleBoxRoom);
    PutUnusable("games/Ann.002", Unusable::kPipe);
    PutUnusable("games/Ann.003", Unusable::kFolder);
    PutUnusable("games/Ann.004", Unusable::kDeviceLink);
    PutSave("Ann.005", 300);
    PutSave("Ann.006", testkit::kSampleBoxRoom, 9);
    std::string script = "200 activate\n3000 move 320 300\n" + KeyAt(3500, "F3") + DumpAt(4500) +
                         KeyAt(5000, "RETURN") + DumpAt(5800) + KeyAt(6200, "ESCAPE") +
                         KeyAt(7000, "F3") + DumpAt(8000) + KeyAt(8500, "ESCAPE") + "9500 close\n";
    const testkit::ProgramRun run = Start({"/D", "/R1", "/I"}, script);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string box = Get("SCRN0000.TGA");
    const std::string list = Get("SCRN0001.TGA");
    const std::string again = Get("SCRN0002.TGA");
    // The players come first (the combo box is filled first), the saves in the order found.
    EXPECT_TRUE(text_.Shows(box, std::string(kLeftOut) +
                                     " PLAYERS\\Bob.plr (it is not a plain file), PLAYERS\\Cy.plr "
                                     "(the file is too large)"))
        << run.output;
    for (const char* save :
         {"GAMES\\Ann.003 (a folder has its name)", "GAMES\\Ann.002 (it is not a plain file)",
          "GAMES\\Ann.004 (it is not a plain file)", "GAMES\\Ann.005 (the file is damaged)",
          "GAMES\\Ann.006 (the file is damaged)"})
        EXPECT_TRUE(text_.Shows(box, save)) << save << "\n" << run.output;
    EXPECT_FALSE(text_.Find(box, "GAMES\\Ann.001")) << run.output;
    // The list under the box: the good save, selected, its file name in the details.
    EXPECT_TRUE(text_.Find(list, "Ann.001")) << run.output;
    EXPECT_FALSE(text_.Find(list, "PLAYERS\\Bob.plr")) << run.output;
    EXPECT_TRUE(text_.Find(again, "Ann.001")) << run.output;
    EXPECT_FALSE(text_.Find(again, "PLAYERS\\Bob.plr")) << run.output;
    EXPECT_EQ(Count(run, "MsgBox \""), 1) << run.output;
}

// A picture library that cannot serve: each room that needs it tells which and why, once its
// screen did not open (the room comes back) or its pictures are drawn without it. The maze's
// library intact but without the maze's maps names the first map missing.
TEST_F(FileFaultRunTest, LibrariesThatCannotServeAreNamedWithWhy) {
    enum class Damage { kCut, kZeroed, kInverted, kRemoved, kMazeMapsGone };
    const struct {
        const char* library;
        Damage damage;
        int room;
        const char* told;
    } cases[] = {
        {"jigsaw.ls", Damage::kCut, 15, "jigsaw.ls (the file is empty)."},
        {"special.ls", Damage::kInverted, 13, "special.ls (the file is damaged)."},
        {"special.ls", Damage::kMazeMapsGone, 13, "special.ls (brainlv1.dat is missing from it)."},
        {"puzzle.ls", Damage::kRemoved, testkit::kSamplePhoneRoom,
         "puzzle.ls (the file is missing)."},
        {"inv.ls", Damage::kZeroed, testkit::kSampleInventoryRoom, "inv.ls (the file is damaged)."},
        {"travel.ls", Damage::kRemoved, testkit::kSampleBoxRoom,
         "travel.ls (the file is missing)."},
        {"GRAPHICS.LS", Damage::kCut, 0, "GRAPHICS.LS (the file is empty)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        fs::remove_all(game_);
        Sample();
        const fs::path library = game_ / c.library;
        std::string bytes = Get(c.library);
        switch (c.damage) {
            case Damage::kCut:
                fs::resize_file(library, 0);
                break;
            case Damage::kZeroed:
                std::fill_n(bytes.begin(), 4, '\0');
                Put(c.library, bytes);
                break;
            case Damage::kInverted:
                for (size_t i = 0; i < kLibraryHeaderSize; ++i)
                    bytes[i] = static_cast<char>(~bytes[i]);
                Put(c.library, bytes);
                break;
            case Damage::kRemoved:
                fs::remove(library);
                break;
            case Damage::kMazeMapsGone: {
                std::vector<testkit::LibraryMember> kept = testkit::SpecialLibraryMembers();
                std::erase_if(kept, [](const testkit::LibraryMember& member) {
                    return member.name.rfind("brainlv", 0) == 0;
                });
                ASSERT_TRUE(testkit::WriteLibraryFile(library.string(), kept));
                break;
            }
        }
        const testkit::ProgramRun run =
            Start({"/D", "/R" + std::to_string(c.room), "/I"}, "200 activate\n" + DumpAt(4500) +
                                                                   KeyAt(5000, "RETURN") +
                                                                   DumpAt(5800) + "6500 close\n");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        const std::string box = Get("SCRN0000.TGA");
        EXPECT_TRUE(text_.Shows(box, std::string(kNotRead) + " " + c.told)) << run.output;
        EXPECT_FALSE(text_.Find(Get("SCRN0001.TGA"), c.library)) << run.output;
        EXPECT_EQ(Count(run, "MsgBox \""), 1) << run.output;
    }
}

// A resume save the program cannot use is told as the run starts, before the emergency save of
// the next focus loss could replace it, and kept under a name of its own: the first as
// SAVEGAME.BAD, the next beside it. The emergency save then writes a new one, told of nowhere.
TEST_F(FileFaultRunTest, ARefusedResumeSaveIsToldAndKeptBeforeAnythingReplacesIt) {
    enum class Damage { kEmpty, kHuge, kWrongSize, kVersion, kLevel, kRoom, kScene, kFolder };
    const struct {
        Damage damage;
        const char* reason;
        const char* keptAs;
    } cases[] = {
        {Damage::kEmpty, "the file is empty", "SAVEGAME.BAD"},
        {Damage::kHuge, "the file is too large", "SAVEGAME.B01"},
        {Damage::kWrongSize, "the file is damaged", "SAVEGAME.B02"},
        {Damage::kVersion, "the file is damaged", "SAVEGAME.B03"},
        {Damage::kLevel, "the file is damaged", "SAVEGAME.B04"},
        {Damage::kRoom, "the file is damaged", "SAVEGAME.B05"},
        {Damage::kScene, "the file is damaged", "SAVEGAME.B06"},
        {Damage::kFolder, "a folder has its name", "SAVEGAME.B07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keptAs);
        for (const char* dump : {"SCRN0000.TGA", "SCRN0001.TGA"})
            fs::remove(game_ / dump);
        fs::remove(game_ / "games/SAVEGAME.000");
        testkit::SaveGameContents save;
        save.name = "Ann";
        save.room = testkit::kSampleBoxRoom;
        testkit::PutStateWord(save, kRoomOffset, testkit::kSampleBoxRoom);
        switch (c.damage) {
            case Damage::kEmpty:
                save.size = 0;
                break;
            case Damage::kWrongSize:
                save.size = 8000;
                break;
            case Damage::kVersion:
                save.version = 255;
                break;
            case Damage::kLevel:
                save.playLevel = 9;
                break;
            case Damage::kRoom:
                testkit::PutStateWord(save, kRoomOffset, 300);
                break;
            case Damage::kScene:
                testkit::PutStateWord(save, kSceneOffset, 200);
                testkit::PutStateByte(save, kSceneActiveOffset, 1);
                break;
            default:
                break;
        }
        const std::vector<uint8_t> bytes = testkit::SaveGameBytes(save);
        const std::string original(bytes.begin(), bytes.end());
        if (c.damage == Damage::kHuge) {
            PutUnusable("games/savegame.000", Unusable::kHuge);
        } else if (c.damage == Damage::kFolder) {
            PutUnusable("games/savegame.000", Unusable::kFolder);
        } else {
            Put("games/savegame.000", original);
        }
        const testkit::ProgramRun run =
            Start({"/D", "/R0", "/I"}, "200 activate\n" + DumpAt(3500) + KeyAt(4000, "RETURN") +
                                           DumpAt(4500) + "5000 deactivate\n5500 activate\n" +
                                           "6500 close\n");
        const fs::path kept = game_ / "games" / c.keptAs;
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(text_.Shows(Get("SCRN0000.TGA"),
                                "The game saved when you last left could not be resumed: "
                                "GAMES\\savegame.000 (" +
                                    std::string(c.reason) + ").  The file is kept as GAMES\\" +
                                    c.keptAs + "."))
            << run.output;
        EXPECT_FALSE(text_.Find(Get("SCRN0001.TGA"), "savegame.000")) << run.output;
        EXPECT_EQ(Count(run, "MsgBox \""), 1) << run.output;
        // Nothing of the refused file is lost; the focus loss saved the game anew.
        if (c.damage == Damage::kHuge) {
            EXPECT_EQ(fs::file_size(kept), uint64_t{8} << 30);
        } else if (c.damage == Damage::kFolder) {
            EXPECT_TRUE(fs::is_directory(kept));
        } else {
            EXPECT_EQ(Get("games/" + std::string(c.keptAs)), original);
        }
        const std::string resume = Get("games/savegame.000");
        ASSERT_EQ(resume.size(), 8192u) << run.output;
        EXPECT_EQ(static_cast<uint8_t>(resume[kRoomOffset]), 0);
    }
}

// A refused resume save that cannot be moved aside (every name it could be kept as is taken by
// an earlier one) is kept where it is: the player is told so, and neither the focus loss nor the
// end of the run write over it or delete it; its name is not told a second time.
TEST_F(FileFaultRunTest, ARefusedResumeSaveThatCannotBeMovedIsNotWrittenOver) {
    testkit::SaveGameContents save;
    save.name = "Ann";
    save.version = 255;
    const std::vector<uint8_t> bytes = testkit::SaveGameBytes(save);
    const std::string original(bytes.begin(), bytes.end());
    Put("games/savegame.000", original);
    Put("games/SAVEGAME.BAD", "earlier");
    for (int n = 1; n <= 99; ++n)
        Put("games/SAVEGAME.B" + std::string(n < 10 ? "0" : "") + std::to_string(n), "earlier");
    const testkit::ProgramRun run =
        Start({"/D", "/R0", "/I"}, "200 activate\n" + DumpAt(3500) + KeyAt(4000, "RETURN") +
                                       "5000 deactivate\n5500 activate\n" + DumpAt(6500) +
                                       KeyAt(7000, "ESCAPE") + "7500 close\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(text_.Shows(Get("SCRN0000.TGA"),
                            "The game saved when you last left could not be resumed: "
                            "GAMES\\savegame.000 (the file is damaged).  The file is kept as it "
                            "is, and the game will not save over it."))
        << run.output;
    EXPECT_FALSE(text_.Find(Get("SCRN0001.TGA"), "savegame.000")) << run.output;
    EXPECT_EQ(Count(run, "MsgBox \""), 1) << run.output;
    EXPECT_EQ(Get("games/savegame.000"), original);
    EXPECT_EQ(Get("games/SAVEGAME.B99"), "earlier");
}

// The title picture's member is found in GRAPHICS.LS but its bytes cannot serve: not a picture,
// the library's bytes zeroed from its header into its data, or the library cut within its header.
// The player is told of the library, once though the picture is asked for again.
TEST_F(FileFaultRunTest, APictureMemberThatIsFoundButUnusableIsTold) {
    enum class Damage { kNotAPicture, kZeroedMiddle, kCutInItsHeader };
    for (const Damage damage :
         {Damage::kNotAPicture, Damage::kZeroedMiddle, Damage::kCutInItsHeader}) {
        SCOPED_TRACE(static_cast<int>(damage));
        fs::remove_all(game_);
        Sample();
        std::vector<testkit::LibraryMember> members = testkit::SampleGraphics(640);
        const auto title =
            std::ranges::find(members, std::string("WARDHALL.GIF"), &testkit::LibraryMember::name);
        ASSERT_NE(title, members.end());
        // Last, so that a cut leaves every other member whole.
        std::rotate(title, title + 1, members.end());
        testkit::LibraryMember& picture = members.back();
        const std::string data = picture.data;
        if (damage == Damage::kNotAPicture) picture.data = "GIF89a" + std::string(400, '\x7f');
        const fs::path library = game_ / "GRAPHICS.LS";
        ASSERT_TRUE(testkit::WriteLibraryFile(library.string(), members));
        std::string bytes = Get("GRAPHICS.LS");
        const size_t at = bytes.rfind(data);
        if (damage == Damage::kZeroedMiddle) {
            ASSERT_NE(at, std::string::npos);
            std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at - kLibraryHeaderSize),
                        kLibraryHeaderSize + data.size() / 2, '\0');
            Put("GRAPHICS.LS", bytes);
        } else if (damage == Damage::kCutInItsHeader) {
            ASSERT_NE(at, std::string::npos);
            fs::resize_file(library, at - kLibraryHeaderSize + 10);
        }
        const testkit::ProgramRun run =
            Start({"/D", "/R0", "/I"}, "200 activate\n" + DumpAt(3500) + KeyAt(4000, "RETURN") +
                                           DumpAt(4500) + "5500 close\n");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(text_.Shows(Get("SCRN0000.TGA"),
                                std::string(kNotRead) + " GRAPHICS.LS (the file is damaged)."))
            << run.output;
        EXPECT_FALSE(text_.Find(Get("SCRN0001.TGA"), "GRAPHICS.LS")) << run.output;
        EXPECT_EQ(Count(run, "MsgBox \""), 1) << run.output;
    }
}

// The wall room opens the magnetic key, the brick wall, the cell door and the circuit board in
// turn. With a screen's data gone from jigsaw.ls (the key's shapes, the wall's start places, the
// board's wiring) or the board's wiring cut short, that screen does not open and the room goes on
// to the next screen; once the room's screens are closed the player is told which file and why.
TEST_F(FileFaultRunTest, APuzzleScreenWithoutItsDataIsToldAndDoesNotOpen) {
    const struct {
        const char* member;
        bool cut;  // cut short rather than removed
        int row;
        const char* told;
    } cases[] = {
        {"magkey.pat", false, 8, "jigsaw.ls (magkey.pat is missing from it)."},
        {"magkey.set", false, 8, "jigsaw.ls (magkey.set is missing from it)."},
        {"cbrick.end", false, 9, "jigsaw.ls (cbrick.end is missing from it)."},
        {"circuit.dat", false, 2, "jigsaw.ls (circuit.dat is missing from it)."},
        {"circuit.dat", true, 2, "jigsaw.ls (the file is damaged)."},
    };
    constexpr int kKeys = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.member) + (c.cut ? " cut" : " removed"));
        fs::remove_all(game_);
        Sample();
        std::vector<testkit::LibraryMember> members = testkit::JigsawLibraryMembers();
        const auto member =
            std::ranges::find(members, std::string(c.member), &testkit::LibraryMember::name);
        ASSERT_NE(member, members.end());
        if (c.cut) {
            member->data.resize(100);
        } else {
            members.erase(member);
        }
        ASSERT_TRUE(testkit::WriteLibraryFile((game_ / "jigsaw.ls").string(), members));
        // Each screen that opens is left with Esc; the box is taken by Enter. A dump before each
        // key shows what the player sees then.
        std::string script = "2900 activate\n";
        for (int k = 0; k < kKeys; ++k)
            script += DumpAt(3400 + 1000 * k) + KeyAt(3500 + 1000 * k, k % 2 ? "ESCAPE" : "RETURN");
        const testkit::ProgramRun run = Start({"/D", "/R16", "/I"}, script + "24000 close\n");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        const std::string box = std::string(kNotRead) + " " + c.told;
        EXPECT_TRUE(
            Has(run, "MsgBox \"File Error\": " + box + "  Parts of the game may be missing.\n"))
            << run.output;
        bool shown = false;
        for (int k = 0; k < kKeys && !shown; ++k)
            shown = text_.Shows(Get(e2e::DumpName(k)), box);
        EXPECT_TRUE(shown) << run.output;
        EXPECT_EQ(Count(run, "MsgBox \""), 1) << run.output;
        EXPECT_TRUE(Has(run, "PuzzleScreen: row " + std::to_string(c.row) +
                                 " did not open for want of its data in jigsaw.ls"))
            << run.output;
    }
}

// Dak.ini holds 64 KB of binary bytes (a stray section among them): it is no settings file. The
// player is told by its name, the run uses the defaults, and the file is left as it was at the
// end rather than having the settings appended to it.
TEST_F(FileFaultRunTest, ASettingsFileOfBinaryBytesIsToldAndLeftAsItWas) {
    std::string garbage(65536, '\0');
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 2654435761u) >> 11);
    garbage.replace(300, 22, "\r\n[SYSTEM]\r\nVideoMode=6");
    Put("Dak.ini", garbage);
    const testkit::ProgramRun run =
        Start({"/D", "/R0", "/I"}, "200 activate\n" + DumpAt(3500) + KeyAt(4000, "RETURN") +
                                       DumpAt(4500) + "5500 close\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(text_.Shows(Get("SCRN0000.TGA"),
                            "The settings file could not be read: Dak.ini (the file is damaged).  "
                            "The game uses its default settings and leaves the file as it is."))
        << run.output;
    EXPECT_FALSE(text_.Find(Get("SCRN0001.TGA"), "Dak.ini")) << run.output;
    EXPECT_EQ(Count(run, "MsgBox \""), 1) << run.output;
    EXPECT_EQ(Get("Dak.ini"), garbage);
}

// A saved game whose state bytes are noise is damaged: Load Game leaves it out and names the save,
// rather than letting its noise ask the intact travel.ls for pictures of places that do not exist.
TEST_F(FileFaultRunTest, ASaveOfRandomStateBytesIsBlamedNotTheTravelLibrary) {
    PutSettings("Ann");
    PutPlayer("Ann");
    testkit::SaveGameContents save;
    save.name = "Ann";
    save.room = testkit::kSampleBoxRoom;
    save.state.resize(kSaveStateBytes);
    for (size_t i = 0; i < save.state.size(); ++i)
        save.state[i] = static_cast<uint8_t>((i * 2654435761u) >> 17);
    testkit::PutStateWord(save, kRoomOffset, testkit::kSampleBoxRoom);
    testkit::PutStateWord(save, kSceneOffset, 0);
    testkit::PutStateByte(save, kSceneActiveOffset, 0);
    const std::vector<uint8_t> bytes = testkit::SaveGameBytes(save);
    Put("games/Ann.001", std::string(bytes.begin(), bytes.end()));
    const std::string script = "200 activate\n3000 move 320 300\n" + KeyAt(3500, "F3") +
                               DumpAt(4500) + KeyAt(5000, "RETURN") + KeyAt(6000, "ESCAPE") +
                               "7000 close\n";
    const testkit::ProgramRun run = Start({"/D", "/R1", "/I"}, script);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(text_.Shows(Get("SCRN0000.TGA"),
                            std::string(kLeftOut) + " GAMES\\Ann.001 (the file is damaged)."))
        << run.output;
    EXPECT_FALSE(Has(run, "travel.ls (")) << run.output;
    EXPECT_EQ(Count(run, "MsgBox \""), 1) << run.output;
}

// The settings cannot be saved when the configuration screen's OK writes them: told at once. The
// new player's file, which cannot be saved next, is told in a box of its own; the settings, which
// fail again with it and at the end of the run, are not told again.
TEST_F(FileFaultRunTest, ALaterFileThatCannotBeSavedIsToldInABoxOfItsOwn) {
    PutSettings("");
    fs::create_directories(game_ / "players");
    fs::permissions(game_ / "Dak.ini", fs::perms::owner_read);
    fs::permissions(game_ / "players", fs::perms::owner_read | fs::perms::owner_exec);
    std::string script = "200 activate\n3000 move 320 0\n" + ClickAt(4300, 318, 49) +
                         ClickAt(5500, 560, 444) + DumpAt(6800) + KeyAt(7200, "RETURN");
    script += "7800 move 320 300\n8300 move 320 0\n" + ClickAt(9600, 180, 19) + KeyAt(10400, "Z") +
              KeyAt(11000, "RETURN") + KeyAt(11800, "RETURN") + DumpAt(14000) +
              KeyAt(14500, "RETURN") + "15500 close\n";
    const testkit::ProgramRun run = Start({"/D", "/R1", "/I"}, script);
    fs::permissions(game_ / "players", fs::perms::owner_all);
    fs::permissions(game_ / "Dak.ini", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string settings = Get("SCRN0000.TGA");
    const std::string player = Get("SCRN0001.TGA");
    EXPECT_TRUE(
        text_.Shows(settings, std::string(kNotSaved) + " C:\\Dak.ini (the file is read-only)."))
        << run.output;
    EXPECT_TRUE(
        text_.Shows(player, std::string(kNotSaved) + " PLAYERS\\z.plr (the folder is read-only)."))
        << run.output;
    EXPECT_FALSE(text_.Find(settings, "C:\\\\Dak.ini")) << run.output;  // one backslash
    EXPECT_FALSE(text_.Find(player, "C:\\Dak.ini")) << run.output;
    EXPECT_EQ(Count(run, "MsgBox \""), 2) << run.output;
    EXPECT_EQ(Count(run, "MessageBox \""), 0) << run.output;
}

// The gatehouse started directly (/R7): a game runs with no player named. F2 and Save say that
// there is no player name, as the program's string table has it, and nothing is written.
TEST_F(FileFaultRunTest, SavingWithoutAPlayerNameSaysThereIsNone) {
    const std::string told = testkit::ShippedString(kStrSaveWithoutName);
    ASSERT_FALSE(told.empty());
    // The dialog's Save button, at (506, 40) and 100 x 30 on the screen.
    constexpr int kSave[] = {556, 55};
    const testkit::ProgramRun run = Start(
        {"/D", "/R7", "/I"}, "200 activate\n" + KeyAt(4000, "F2") + DumpAt(5000) +
                                 ClickAt(5500, kSave[0], kSave[1]) + DumpAt(6500) +
                                 KeyAt(7000, "RETURN") + KeyAt(7500, "ESCAPE") + "8500 close\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string dialog = Get("SCRN0000.TGA");
    const std::string box = Get("SCRN0001.TGA");
    // The click lands on the word the dump shows.
    const auto save = text_.Find(dialog, "Save", 506, 40);
    ASSERT_TRUE(save.has_value()) << run.output;
    EXPECT_LT(std::abs(save->first + 12 - kSave[0]), 14);
    EXPECT_LT(std::abs(save->second + 5 - kSave[1]), 10);
    EXPECT_TRUE(text_.Shows(box, told)) << run.output;
    EXPECT_FALSE(text_.Find(box, "no reason")) << run.output;
    EXPECT_EQ(Count(run, "MsgBox \""), 1) << run.output;
    EXPECT_FALSE(fs::exists(game_ / "games" / ".000"));
}

}  // namespace
