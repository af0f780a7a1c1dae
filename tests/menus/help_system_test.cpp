// The help system: the command file read from kit-written files (topics, titles, damaged
// headers and tables), the history with back and forward, and the search and history dialogs.
#include "menus/help_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../windows/dialog_fixture.h"
#include "core/disc_locator.h"
#include "core/file_manager.h"
#include "core/game_settings.h"
#include "core/program_resources.h"
#include "game/game_state.h"
#include "media/movie_player.h"
#include "menus/help_dialogs.h"
#include "menus/help_text_list.h"
#include "platform/drives.h"
#include "testkit/help_file_writer.h"
#include "testkit/sample_game.h"
#include "testkit/scoped_install.h"
#include "testkit/scoped_temp_dir.h"
#include "testkit/temp_drive.h"
#include "windows/entry.h"
#include "windows/list_box.h"
#include "windows/msg_box.h"
#include "windows/resource32.h"

namespace {

using testkit::HelpTopic;

std::string AsText(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class HelpFileTest : public ::testing::Test {
protected:
    void SetUp() override { drive_.emplace('C'); }
    void TearDown() override {
        files_.CloseAll();
        drive_.reset();
    }
    void Put(const std::vector<uint8_t>& bytes) { drive_->Put("DAKHELP.CMD", AsText(bytes)); }

    std::optional<testkit::TempDrive> drive_;
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
};

TEST_F(HelpFileTest, ReadsTopicsTitlesAndKinds) {
    Put(testkit::WriteHelpFile({{30, {"Contents|index", "Welcome\n^Moving^0090", 1}},
                                {90, {"Moving about", "Walk.", 1}},
                                {95, {"intro", "", 2}}}));
    HelpSystem help("C:\\DakHelp.CMD");
    ASSERT_EQ(help.Open(), 1);
    EXPECT_EQ(help.Open(), 1);
    EXPECT_EQ(help.TopicCount(), 96);
    ASSERT_NE(help.ReadTopic(30), nullptr);
    EXPECT_STREQ(help.TopicText(), "Welcome\n^Moving^0090");
    EXPECT_STREQ(help.TopicTitle(), "Contents");  // the keywords are cut off
    EXPECT_EQ(help.TopicKind(), kHelpKindText);
    char title[kHelpTitleSize];
    ASSERT_EQ(help.ReadTopicTitle(30, title), 1);
    EXPECT_STREQ(title, "Contents|index");
    ASSERT_NE(help.ReadTopic(95), nullptr);
    EXPECT_EQ(help.TopicKind(), kHelpKindMovie);
    // A negative table entry and numbers outside the table are no topics.
    EXPECT_EQ(help.ReadTopic(31), nullptr);
    EXPECT_EQ(help.ReadTopic(-1), nullptr);
    EXPECT_EQ(help.ReadTopic(96), nullptr);
    EXPECT_EQ(help.ReadTopicTitle(31, title), 0);
    help.Close();
    EXPECT_EQ(help.IsOpen(), 0);
    HelpSystem missing("C:\\NONE.CMD");
    EXPECT_EQ(missing.Open(), 0);
}

TEST_F(HelpFileTest, DamagedFilesAreRefusedOrReadSafely) {
    std::vector<uint8_t> good = testkit::WriteHelpFile({{1, {"One", "text", 1}}});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    auto withCount = [&](int32_t n) {
        std::vector<uint8_t> b = good;
        std::memcpy(b.data() + kHelpCountOffset, &n, 4);
        return b;
    };
    const Case refused[] = {
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
        {"zero topics", withCount(0)},
        {"negative count", withCount(-3)},
        {"table past the end", withCount(0x10000000)},
    };
    for (const Case& c : refused) {
        Put(c.bytes);
        HelpSystem help("C:\\DakHelp.CMD");
        EXPECT_EQ(help.Open(), 0) << c.name;
        EXPECT_EQ(help.IsOpen(), 0) << c.name;
    }
    // A head or text beyond the end reads as no topic; a text without its zero is terminated.
    std::vector<uint8_t> cut = good;
    cut.pop_back();  // the closing zero of the text
    cut.push_back('!');
    Put(cut);
    HelpSystem help("C:\\DakHelp.CMD");
    ASSERT_EQ(help.Open(), 1);
    ASSERT_NE(help.ReadTopic(1), nullptr);
    EXPECT_STREQ(help.TopicText(), "text!");
    std::vector<uint8_t> past = good;
    past.resize(past.size() - 3);
    Put(past);
    help.Close();
    ASSERT_EQ(help.Open(), 1);
    EXPECT_EQ(help.ReadTopic(1), nullptr);
    // A title with no zero in its 256 bytes is cut at its last byte.
    std::vector<uint8_t> longTitle = testkit::WriteHelpFile({{1, {std::string(255, 'T'), "x", 1}}});
    const size_t titleAt = 274 + 2 * 4 + 8;
    longTitle[titleAt + 255] = 'T';
    Put(longTitle);
    help.Close();
    ASSERT_EQ(help.Open(), 1);
    ASSERT_NE(help.ReadTopic(1), nullptr);
    EXPECT_EQ(std::strlen(help.TopicTitle()), 255u);
}

// The sample game's help file has every topic the screens ask for, and every link in it leads to
// a topic that is there.
TEST_F(HelpFileTest, TheSampleHelpHasEveryScreensTopicAndNoDeadLink) {
    Put(testkit::SampleHelpFile());
    HelpSystem help("C:\\DakHelp.CMD");
    ASSERT_EQ(help.Open(), 1);
    for (int topic : {30, 60, 80, 90, 100, 110, 150, 160, 190, 240, 270, 390, 710, 720, 730, 740,
                      743, 903, 910})
        EXPECT_NE(help.ReadTopic(topic), nullptr) << topic;
    const auto width = [](const std::string& row) { return 5 * static_cast<int>(row.size()); };
    int links = 0;
    for (int topic = 0; topic < help.TopicCount(); ++topic) {
        const char* text = help.ReadTopic(topic);
        if (text == nullptr) continue;
        const std::string copy = text;
        for (const HelpRow& row : BuildHelpRows(copy.c_str(), 400, width)) {
            if (row.data < 0) continue;
            ++links;
            char title[kHelpTitleSize];
            EXPECT_EQ(help.ReadTopicTitle(row.data, title), 1) << topic << " -> " << row.data;
        }
    }
    EXPECT_GT(links, 20);
    help.Close();
}

// The sample's page on travelling tells how its panel is opened (the pointer against the left
// edge, where the panel takes it) and how a place is gone to.
TEST_F(HelpFileTest, TheSampleTravellingPageSaysHowThePanelOpens) {
    Put(testkit::SampleHelpFile());
    HelpSystem help("C:\\DakHelp.CMD");
    ASSERT_EQ(help.Open(), 1);
    const char* text = help.ReadTopic(270);
    ASSERT_NE(text, nullptr);
    const std::string page = text;
    for (const char* says : {"left edge", "double-click", "press Go", "padlock"})
        EXPECT_NE(page.find(says), std::string::npos) << says;
    help.Close();
}

TEST(HelpHistory, BackForwardInsertAndTheOldestDropping) {
    HelpSystem help("x");
    help.AddToHistory(30);
    EXPECT_EQ(help.Back(), -1);  // one topic: nothing behind it
    EXPECT_EQ(help.Forward(), -1);
    help.AddToHistory(60);
    help.AddToHistory(90);
    EXPECT_EQ(help.Back(), 60);
    EXPECT_EQ(help.Back(), 30);
    EXPECT_EQ(help.Back(), -1);
    EXPECT_EQ(help.Forward(), 60);
    // A link after going back goes in after the position; those ahead stay behind it.
    help.AddToHistory(110);
    EXPECT_EQ(help.HistoryCount(), 4);
    EXPECT_EQ(help.HistoryPosition(), 2);
    const int order[] = {30, 60, 110, 90};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(help.HistoryAt(i), order[i]);
    EXPECT_EQ(help.HistoryAt(4), -1);
    EXPECT_EQ(help.Forward(), 90);
    help.ClearHistory();
    EXPECT_EQ(help.HistoryCount(), 0);
    EXPECT_EQ(help.HistoryPosition(), -1);
    // The 51st topic drops the oldest.
    for (int t = 0; t < 51; ++t)
        help.AddToHistory(1000 + t);
    EXPECT_EQ(help.HistoryCount(), kHelpHistorySize);
    EXPECT_EQ(help.HistoryPosition(), kHelpHistorySize - 1);
    EXPECT_EQ(help.HistoryAt(0), 1001);
    EXPECT_EQ(help.HistoryAt(49), 1050);
}

class HelpDialogTest : public dialog_test::DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        ASSERT_TRUE(InstallProgramResources());
        program_ = std::make_unique<Resource32>(plat::GetModuleHandle(nullptr));
        install_.emplace(pgRes, program_.get());
        drive_.emplace('C');
        drive_->Put("DAKHELP.CMD",
                    AsText(testkit::WriteHelpFile(
                        {{30, {"Contents", "Topics:\n^Saving^0500\n^Loading^0501", 1}},
                         {500, {"Saving|save|store", "How to save.", 1}},
                         {501, {"Loading|load", "How to load.", 1}},
                         {502, {"Only a title", "", 3}}})));
        ASSERT_EQ(help_.Open(), 1);
    }
    void TearDown() override {
        help_.Close();
        files_.CloseAll();
        drive_.reset();
        install_.reset();
        gszHelpSearchText[0] = '\0';
        DialogFixture::TearDown();
    }
    static ListBox* List(Dialog& d, int id) { return static_cast<ListBox*>(d.GetDlgItem(id)); }

    std::unique_ptr<Resource32> program_;
    std::optional<testkit::ScopedInstall<Resource32>> install_;
    std::optional<testkit::TempDrive> drive_;
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
    HelpSystem help_{"C:\\DakHelp.CMD"};
};

TEST_F(HelpDialogTest, TheViewerShowsTopicsAndFollowsLinksContentsBackAndForward) {
    ASSERT_NE(help_.ReadTopic(30), nullptr);
    help_.AddToHistory(30);
    HelpDlg dlg(&help_, 30, help_.TopicTitle(), help_.TopicText());
    (void)dlg.DoModeless(0);
    ASSERT_TRUE(dlg.IsVisible());
    // Whole on the smallest screen the game runs on.
    const Rect place = dlg.WindowRect();
    EXPECT_GE(place.left, 0);
    EXPECT_GE(place.top, 0);
    EXPECT_LE(place.right, 640);
    EXPECT_LE(place.bottom, 480);
    EXPECT_STREQ(dlg.GetText(), "Contents");
    ListBox* rows = List(dlg, kHelpListId);
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->GetCount(), 3);
    EXPECT_EQ(static_cast<int32_t>(rows->GetItemData(1)), 500);
    // A click on a link row.
    (void)rows->SetCurSel(1);
    dlg.OnCommand(rows, kListSelChanged);
    EXPECT_EQ(dlg.CurrentTopic(), 500);
    EXPECT_STREQ(dlg.GetText(), "Saving");
    EXPECT_STREQ(rows->ItemText(0), "How to save.");
    dlg.OnCommand(dlg.GetDlgItem(kHelpBackId), 100);
    EXPECT_EQ(dlg.CurrentTopic(), 30);
    dlg.OnCommand(dlg.GetDlgItem(kHelpForwardId), 100);
    EXPECT_EQ(dlg.CurrentTopic(), 500);
    // A title-only topic changes the title alone; a missing one empties the list.
    dlg.ShowTopic(502);
    EXPECT_EQ(dlg.Title(), "Only a title");
    EXPECT_STREQ(rows->ItemText(0), "How to save.");
    dlg.ShowTopic(31);
    EXPECT_EQ(rows->GetCount(), 0);
    dlg.OnCommand(dlg.GetDlgItem(kHelpContentsId), 100);
    EXPECT_EQ(dlg.CurrentTopic(), 30);
    EXPECT_EQ(help_.HistoryAt(help_.HistoryPosition()), 30);
    dlg.OnCommand(dlg.GetDlgItem(kIdCancel), 100);
    EXPECT_TRUE(dlg.IsEnded());
}

// The movies the help viewer plays: their files and captions; each blacks the screen.
struct PlayedMovies {
    static int Run(const char* file, int, int captions, int, float, int, int) {
        files.push_back(std::string(file) + " captions " + std::to_string(captions));
        if (Canvas* screen = pgWinMan->BeginPaint(nullptr)) {
            screen->SetColorRGB(0, 0, 0);
            screen->fillFlag = 1;
            screen->Rectangle(0, 0, screen->width - 1, screen->height - 1);
        }
        pgWinMan->EndPaint();
        return 1;
    }
    static int CloseKept(int) { return 0; }
    static inline std::vector<std::string> files;
};

// The movie the player's choice of a movie topic plays: the topic's title with the extension of
// the first file of that name in the game disc's data directory, captions as the settings say;
// the screen the movie covered comes back after it. Without such a file nothing plays.
TEST_F(HelpDialogTest, AMovieTopicPlaysItsMovieFromTheDataDirectoryAndRestoresTheScreen) {
    static const MoviePlayerCalls calls{&PlayedMovies::Run, nullptr, &PlayedMovies::CloseKept};
    SetMoviePlayerCalls(&calls);
    struct Unregister {
        ~Unregister() { SetMoviePlayerCalls(nullptr); }
    } unregister;
    PlayedMovies::files.clear();
    const std::string disc = drive_->AddDrive('E', plat::DRIVE_CDROM, "ZELTDEMO1");
    std::filesystem::create_directories(disc + "/DATA");
    ASSERT_TRUE(testkit::WriteTextFile(disc + "/DATA/HELPMOV.MPG", "movie"));
    GameSettings settings("Dak.ini");
    settings.discMap[0] = 'E';
    settings.discCount = 1;
    settings.captioning = 1;
    testkit::ScopedInstall<GameSettings> installSettings(pgUserSettings, &settings);
    ScanDiscDrives();
    MoviePlayer player;
    testkit::ScopedInstall<MoviePlayer> installPlayer(pgMoviePlayer, &player);
    const uint8_t active = gGameState.gameActive;
    gGameState.gameActive = 0;
    help_.Close();
    drive_->Put("DAKHELP.CMD",
                AsText(testkit::WriteHelpFile({{30, {"Contents", "Topics", 1}},
                                               {500, {"HELPMOV", "About the movie.", 2}},
                                               {501, {"NOMOVIE", "No such movie.", 2}}})));
    ASSERT_EQ(help_.Open(), 1);
    Screen()->SetColorRGB(0x20, 0x40, 0x60);
    Screen()->fillFlag = 1;
    Screen()->Rectangle(0, 0, 639, 479);
    const uint32_t ground = Pixel(5, 5);
    HelpDlg dlg(&help_, 30, "Contents", "Topics");
    (void)dlg.DoModeless(0);
    dlg.ShowTopic(500);
    EXPECT_EQ(PlayedMovies::files, std::vector<std::string>{"E:\\DATA\\HELPMOV.MPG captions 1"});
    EXPECT_EQ(Pixel(5, 5), ground);
    EXPECT_TRUE(dlg.IsVisible());
    dlg.ShowTopic(501);
    EXPECT_EQ(PlayedMovies::files.size(), 1u);
    dlg.OnCommand(dlg.GetDlgItem(kIdCancel), 100);
    gGameState.gameActive = active;
}

TEST_F(HelpDialogTest, SearchListsKeywordsFindsTypedBeginningsAndRemembersTheLastChoice) {
    HelpSearchDlg search(&help_);
    (void)search.DoModeless(0);
    ListBox* list = List(search, kHelpSearchListId);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), 6);  // Saving, save, store, Loading, load, Only a title
    auto* entry = static_cast<Entry*>(search.GetDlgItem(kHelpSearchEntryId));
    entry->SetEntry("sto", 0);
    search.OnCommand(entry, kEntryChanging);
    EXPECT_EQ(search.Chosen(), 500);
    EXPECT_STREQ(list->ItemText(list->GetCurSel()), "store");
    // Nothing begins with this: the selection stays.
    entry->SetEntry("zz", 0);
    search.OnCommand(entry, kEntryChanging);
    EXPECT_STREQ(list->ItemText(list->GetCurSel()), "store");
    search.OnCommand(search.GetDlgItem(kHelpOkId), 100);
    EXPECT_STREQ(gszHelpSearchText, "store");
    HelpSearchDlg again(&help_);
    (void)again.DoModeless(0);
    ListBox* list2 = List(again, kHelpSearchListId);
    EXPECT_STREQ(list2->ItemText(list2->GetCurSel()), "store");
    EXPECT_EQ(again.Chosen(), 500);
}

TEST_F(HelpDialogTest, HistoryListsTitlesAtThePositionAndClears) {
    help_.AddToHistory(30);
    help_.AddToHistory(500);
    help_.AddToHistory(501);
    EXPECT_EQ(help_.Back(), 500);
    HelpHistoryDlg history(&help_);
    (void)history.DoModeless(0);
    ListBox* list = List(history, kHelpHistoryListId);
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_STREQ(list->ItemText(1), "Saving");
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_EQ(history.Chosen(), 500);
    history.OnCommand(history.GetDlgItem(kHelpClearId), 100);
    EXPECT_EQ(help_.HistoryCount(), 0);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_FALSE(history.IsEnded());
}

int gPauses = 0;
int gResumes = 0;

// A full showing over a missing or damaged file: the box belongs to the caller, is titled 15000
// and says 15001 (no usable file) or 15002 (no such topic), OK alone; the file is closed, the
// background resumed as often as it was paused, and the caller has the focus back.
TEST_F(HelpDialogTest, AFailedShowingExplainsItselfInABoxOverTheCaller) {
    static const HelpSystemCalls calls{[] { ++gPauses; }, [] { ++gResumes; }};
    SetHelpSystemCalls(&calls);
    struct Unregister {
        ~Unregister() { SetHelpSystemCalls(nullptr); }
    } unregister;
    std::vector<uint8_t> good = testkit::WriteHelpFile({{30, {"Contents", "text", 1}}});
    std::vector<uint8_t> hugeCount = good;
    hugeCount[kHelpCountOffset + 3] = 0x7F;
    std::vector<uint8_t> cutHead = good;
    cutHead.resize(kHelpHeaderSize + 4 * 31 + 100);
    const char* const noFile =
        "The help file could not be found.  Please re-install Dak Corvax: Wardhall.";
    const char* const noTopic = "The requested topic was not found in the help file.";
    struct Case {
        const char* name;
        std::optional<std::vector<uint8_t>> file;  // none: missing
        int topic;
        const char* message;
    };
    const Case cases[] = {
        {"missing file", std::nullopt, 30, noFile},
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 100), 30, noFile},
        {"count beyond the file", hugeCount, 30, noFile},
        {"negative table entry", good, 29, noTopic},
        {"beyond the table", good, 31, noTopic},
        {"head cut short", cutHead, 30, noTopic},
    };
    auto* caller =
        new Window(static_cast<const char*>(nullptr), 0, 0, 50, 50, nullptr, 5, kStyleTabStop);
    caller->Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file) {
            drive_->Put("BROKEN.CMD", AsText(*c.file));
        } else {
            std::filesystem::remove(drive_->Host("BROKEN.CMD"));
        }
        HelpSystem broken("C:\\BROKEN.CMD");
        gPauses = gResumes = 0;
        caller->SetFocus();
        bool boxSeen = false;
        Step([&] {
            Window* box = pgWinMan->FocusCapture();
            ASSERT_NE(box, nullptr);
            ASSERT_EQ(box->Type(), kTypeMsgBox);
            boxSeen = true;
            EXPECT_STREQ(box->GetText(), "Help (F1)");
            Window* text = static_cast<Dialog*>(box)->GetDlgItem(kIdStatic);
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text->GetText(), c.message);
            EXPECT_NE(static_cast<Dialog*>(box)->GetDlgItem(kIdOK), nullptr);
            EXPECT_EQ(static_cast<Dialog*>(box)->GetDlgItem(kIdCancel), nullptr);
            EXPECT_EQ(gPauses, 1);
            EXPECT_EQ(gResumes, 0);
        });
        Key(plat::WM_CHAR, 13);
        EXPECT_EQ(broken.ShowHelpTopic(caller, c.topic), 0);
        EXPECT_TRUE(boxSeen);
        EXPECT_EQ(broken.IsOpen(), 0);
        EXPECT_EQ(broken.HistoryCount(), 0);
        EXPECT_EQ(gPauses, 1);
        EXPECT_EQ(gResumes, 1);
        EXPECT_EQ(pgWinMan->InFocus(), caller);
    }
    delete caller;
}

// The about box fills its two value fields from the default settings' version and build, each
// at most the eight characters the settings hold (the arrays need not end in a zero).
TEST_F(HelpDialogTest, TheAboutBoxShowsTheVersionAndBuildOfTheDefaultSettings) {
    struct Case {
        const char* version;
        const char* build;
        const char* shownVersion;
        const char* shownBuild;
    };
    const Case cases[] = {
        {"1.02", "415", "1.02", "415"},
        {"12345678", "ABCDEFGH", "12345678", "ABCDEFGH"},  // full: no zero inside the arrays
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        GameSettings settings("Dak.ini");
        std::memset(settings.version, 'x', sizeof settings.version);
        std::memset(settings.build, 'y', sizeof settings.build);
        std::memcpy(settings.version, c.version,
                    std::min(sizeof settings.version, std::strlen(c.version) + 1));
        std::memcpy(settings.build, c.build,
                    std::min(sizeof settings.build, std::strlen(c.build) + 1));
        testkit::ScopedInstall<GameSettings> install(pgDefaultSettings, &settings);
        AboutDlg about;
        (void)about.DoModeless(0);
        ASSERT_TRUE(about.IsVisible());
        EXPECT_STREQ(about.GetText(), "About");
        EXPECT_STREQ(about.GetDlgItem(kAboutVersionId)->GetText(), c.shownVersion);
        EXPECT_STREQ(about.GetDlgItem(kAboutBuildId)->GetText(), c.shownBuild);
        // The fixed lines: the product's name, the labels and the two notices.
        std::vector<std::string> fixed;
        for (Window* w = about.FirstChild(); w != nullptr; w = w->NextSibling()) {
            if (w->GetID() == kIdStatic && w->GetText() != nullptr)
                fixed.emplace_back(w->GetText());
        }
        EXPECT_EQ(fixed, (std::vector<std::string>{
                             "Dak Corvax: Wardhall", "Version:", "Build:",
                             "A re-creation for Linux that reads the game's own data.",
                             "Wardhall is free software."}));
        about.OnCommand(about.GetDlgItem(kIdOK), 100);
        EXPECT_TRUE(about.IsEnded());
        EXPECT_EQ(about.GetResult(), 0);
    }
}

}  // namespace
