// The console: its trapezoid hit test and closing, the buttons through pointer clicks, the
// dialogs reopening a locked console, the exit question, the movies over the screen, the chat
// button, and the game screen's function keys.
#include "interface/console_panel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/disc_locator.h"
#include "core/game_settings.h"
#include "core/run_flags.h"
#include "game/script_vm.h"
#include "interface/game_screen_host.h"
#include "interface/image_button.h"
#include "media/movie_player.h"
#include "panel_pointer.h"
#include "platform/virtual_keys.h"
#include "testkit/console_pictures.h"
#include "testkit/panel_probe.h"
#include "travel_fixture.h"
#include "windows/dialog.h"
#include "windows/msg_box.h"

namespace {

using travel_test::TravelFixture;

// The console's dialogs and the rest of what it asks of the program, noted in order.
struct ConsoleHost : GameHost, GameScreenHost {
    // Each override records its call as a string in calls, in the order the console makes them, so
    // tests can compare whole sequences; the dialog overrides return the answer fields below.
    void FlushKeyboard(int flags) override { Note("flush " + std::to_string(flags)); }
    void RunConfigScreen() override { Note("config"); }
    // The topic tells callers apart: the console's help button asks for 30, F1 for 60.
    int ShowHelpTopic(Window*, int topic) override {
        Note("help " + std::to_string(topic));
        return 1;
    }
    int RunNewGameDialog() override {
        Note("new game");
        return newGame;
    }
    int RunLoadGameDialog() override {
        Note("load game");
        return loadGame;
    }
    int RunSaveGameDialog() override {
        Note("save game");
        return saveGame;
    }
    void ShowChatDialog() override { Note("show chat"); }
    void HideChatDialog() override { Note("hide chat"); }
    void ToggleChatDialog() override { Note("toggle chat"); }
    int ChatDialogShown() override { return chatShown; }
    // No hint screen object is built; only the request is recorded.
    std::unique_ptr<HintScreen> CreateHintScreen() override {
        Note("hint screen");
        return nullptr;
    }
    void Note(const std::string& call) { calls.push_back(call); }
    bool Called(const std::string& call) const {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    std::vector<std::string> calls;
    // 0 is treated as a cancelled dialog; 1 makes a game begin or load, which ABeganOrLoadedGame
    // relies on.
    int newGame = 0;
    int loadGame = 0;
    int saveGame = 0;
    // Read back through ChatDialogShown; 1 makes closing the console show the chat dialog again.
    int chatShown = 0;
};

// The movies handed to the player: path and the media-command open option.
struct Played {
    std::vector<std::string> movies;
    std::vector<int> options;
};
// The player's call table takes plain functions, which cannot capture, so the recorders reach the
// fixture's played_ through this pointer; the fixture sets it in its constructor and clears it in
// its destructor.
Played* gPlayed = nullptr;

// The open option is recorded so tests can tell the logo (0) from the intro (1).
int RecordMovieDlg(const char* file, int, int, int openOption, float, int, int) {
    gPlayed->movies.push_back(file);
    gPlayed->options.push_back(openOption);
    return 0;
}
// Movies that go this way are recorded with option -1, which no expected list in these tests
// contains.
int RecordSmackMovieDlg(const char* path, int, uint32_t, float, int, float) {
    gPlayed->movies.push_back(path);
    gPlayed->options.push_back(-1);
    return 0;
}
int RecordClose(int) {
    return 0;
}
const MoviePlayerCalls kRecordingCalls = {&RecordMovieDlg, &RecordSmackMovieDlg, &RecordClose};

// The answer the next message box gets, and what it asked.
struct Box {
    // answer ends the box, for example kIdYes or kIdNo; asked counts the boxes answered.
    int answer = 0;
    int asked = 0;
    std::string text;
    std::string caption;
};
Box* gBox = nullptr;

// Installed as the window manager's pump function, so it runs while a modal message box waits; it
// records the box's caption and static text and then ends it with gBox->answer.
int AnswerBoxes() {
    Window* box = pgWinMan != nullptr ? pgWinMan->FocusCapture() : nullptr;
    if (box == nullptr || box->Type() != kTypeMsgBox || gBox == nullptr) {
        // Nothing to answer: a loop waiting here would wait for ever.
        if (pgWinMan != nullptr) pgWinMan->UserExit();
        return 0;
    }
    auto* dialog = static_cast<Dialog*>(box);
    // A box that has already ended is not counted again when the pump runs once more before the
    // loop returns.
    if (dialog->IsEnded()) return 0;
    ++gBox->asked;
    gBox->caption = box->GetText() != nullptr ? box->GetText() : "";
    // The question's text comes from the kIdStatic control, while the caption is the box's own
    // text.
    Window* message = dialog->GetDlgItem(kIdStatic);
    gBox->text = message != nullptr && message->GetText() != nullptr ? message->GetText() : "";
    dialog->EndDialog(gBox->answer);
    return 1;
}

class ConsolePanelTest : public TravelFixture {
protected:
    // 800 by 600 unless a subclass asks otherwise; NarrowConsoleTest passes 640 by 480.
    explicit ConsolePanelTest(int width = 800, int height = 600) : TravelFixture(width, height) {
        gPlayed = &played_;
        gBox = &box_;
        SetMoviePlayerCalls(&kRecordingCalls);
        WinMan::SetPumpFunctions(AnswerBoxes, nullptr);
        // A single CD drive E, with disc slot 0 mapped to it, so every movie path the console
        // builds begins with E:\.
        disc_ = drive_.AddDrive('E', plat::DRIVE_CDROM, "ZELTDEMO1");
        settings_.discMap[0] = 'E';
        settings_.discCount = 1;
        settings_.hints = 1;
        settings_.videoType = 0;
        // These globals outlive a test, so they are reset both here and in the destructor; an exit
        // answered yes sets gQuitGame.
        gQuitGame = 0;
        gKeepResumeSave = 0;
    }
    ~ConsolePanelTest() override {
        // The destructor removes the pump and the call table before the objects they point at go
        // away.
        WinMan::SetPumpFunctions(nullptr, nullptr);
        SetMoviePlayerCalls(nullptr);
        gPlayed = nullptr;
        gBox = nullptr;
        gQuitGame = 0;
        gKeepResumeSave = 0;
        // Tests set gameActive themselves, so it is cleared for the next one.
        gGameState.gameActive = 0;
    }
    void SetUp() override {
        // The pictures for this screen width and the games and players folders are put on the
        // drive before the base SetUp runs.
        for (const testkit::LibraryMember& m :
             testkit::ConsolePanelPictures(winMan_->Screen()->width))
            drive_.Put(m.name, m.data);
        std::filesystem::create_directories(drive_.Host("games"));
        std::filesystem::create_directories(drive_.Host("players"));
        TravelFixture::SetUp();
        ScanDiscDrives();
        // Set after the drive scan, so the scan's own counts do not decide these tests.
        gReachableDiscs = 1;
        gHardDiscs = 1;
        // A player exists, but no game is running until a test sets gameActive.
        gGameState.NewPlayer("Ann", 0);
        gGameState.gameActive = 0;
        // The MCI kind routes movies through RecordMovieDlg, which records the open option the
        // tests expect.
        player_.SetKind(kMovieKindMci);
    }

    ConsolePanel& Console() { return *screen_->GetConsolePanel(); }
    // Sends the button's click straight to OnCommand, skipping the pointer and the hit test;
    // ClickButton takes the longer way.
    void Command(int id) { Console().OnCommand(Console().Button(id), ImageButton::kClicked); }
    // The middle of a button's shape, on the screen.
    Point ButtonAt(int id) {
        const HotQuad* shape = Console().Button(id)->Shape();
        return Point(Console().Button(id)->Left() + (shape->X(0) + shape->X(2)) / 2,
                     Console().Button(id)->Top() + (shape->Y(0) + shape->Y(2)) / 2);
    }
    // Move, press and release at one point, so the console's hit test and the button's own click
    // handling both take part.
    void ClickButton(int id) {
        const Point p = ButtonAt(id);
        panel_pointer::MoveTo(p);
        panel_pointer::Down(p);
        panel_pointer::Up(p);
    }
    // The contents do not matter; the file only has to exist for the console to hand the movie on.
    void PutOnDisc(const std::string& relative) { drive_.Put(disc_ + "/" + relative, "movie"); }
    static bool ResumeSaveWritten() { return gGameState.HasResumeSave() != 0; }
    int Pixel(int x, int y) { return static_cast<int>(winMan_->Screen()->GetPixel(x, y)); }

    // Members are built in declaration order and destroyed in reverse, so each object exists
    // before its Scoped installer puts it in place and outlives that installer.
    ConsoleHost consoleHost_;
    ScopedGameHost consoleHostInstall_{consoleHost_};
    ScopedGameScreenHost consoleScreenHostInstall_{consoleHost_};
    GameSettings settings_{"Dak.ini"};
    testkit::ScopedInstall<GameSettings> settingsInstall_{pgUserSettings, &settings_};
    MoviePlayer player_;
    testkit::ScopedInstall<MoviePlayer> playerInstall_{pgMoviePlayer, &player_};
    ScriptVM vm_;
    testkit::ScopedInstall<ScriptVM> vmInstall_{pgScriptVM, &vm_};
    Played played_;
    Box box_;
    std::string disc_;
};

class NarrowConsoleTest : public ConsolePanelTest {
protected:
    NarrowConsoleTest() : ConsolePanelTest(640, 480) {}
};

TEST_F(ConsolePanelTest, TheConsoleHangsFromTheTopEdgeWithItsNineButtons) {
    EXPECT_EQ(Console().Dock(), SlidePanel::kDockTop);
    EXPECT_EQ(Console().State(), SlidePanel::kClosed);
    // The wide console spans x 87 to 712 and its first 135 rows; the button rows are placed
    // relative to its left edge of 87.
    EXPECT_EQ(Console().OpenRect(), Rect(87, 0, 712, 135, 0));
    for (const PanelButtonRow& row : ConsolePanel::kWideButtons) {
        ImageButton* button = Console().Button(row.id);
        ASSERT_NE(button, nullptr) << row.picture;
        EXPECT_EQ(button->Ready(), 1) << row.picture;
        EXPECT_EQ(button->Left(), 87 + row.x) << row.picture;
        EXPECT_EQ(button->Top(), row.y) << row.picture;
        EXPECT_EQ(button->FrameCount(), 2);
    }
    // The chat button exists, but stays hidden and disabled.
    EXPECT_TRUE(Console().Button(ConsolePanel::kChat)->IsHidden());
    EXPECT_FALSE(Console().Button(ConsolePanel::kChat)->IsEnabled());
}

TEST_F(ConsolePanelTest, AnOpenConsoleIsHitInsideItsTrapezoidOnly) {
    // Each case forces kLockedOpen first, so a miss cannot start a close that would change the
    // next answer. The slant shows at the left: 2 pixels in is inside at y 2, 10 pixels in is
    // outside at y 130; on the right, offset 600 is inside at y 20 and 610 is not; y 136 is below
    // the bottom row 135.
    Console().Open(1, 0);
    const struct {
        int x, y, hit;
    } cases[] = {
        {87 + 300, 100, 1}, {87 + 2, 2, 1},    {87 + 10, 130, 0},
        {87 + 610, 20, 0},  {87 + 600, 20, 1}, {87 + 300, 136, 0},
    };
    for (const auto& c : cases) {
        PanelProbe::SetState(Console(), SlidePanel::kLockedOpen);
        EXPECT_EQ(Console().OnHitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(Console().State(), SlidePanel::kLockedOpen);  // a locked console stays
    }
    PanelProbe::SetState(Console(), SlidePanel::kOpen);
    // A disabled console answers no hit even where it would be hit.
    Console().Disable();
    EXPECT_EQ(Console().OnHitTest(87 + 300, 100), 0);
}

TEST_F(ConsolePanelTest, LeavingStraightDownClosesAtOnceAndSidewaysAfterTwoTicks) {
    // Straight down, more than 60 pixels below the open console.
    Console().Open(1, 0);
    EXPECT_EQ(Console().OnHitTest(87 + 300, 150), 0);
    EXPECT_EQ(Console().State(), SlidePanel::kAutoClosePending);
    EXPECT_EQ(Console().OnHitTest(87 + 300, 180), 0);
    EXPECT_EQ(Console().State(), SlidePanel::kAutoClosePending);
    EXPECT_EQ(Console().OnHitTest(87 + 300, 135 + 61), 0);
    EXPECT_EQ(Console().State(), SlidePanel::kClosed);
    // Sideways: the close waits for the timer's two ticks; coming back cancels it.
    Console().Open(1, 0);
    // Leaving sideways near the bottom-left corner is a miss that starts the pending close; a hit
    // inside cancels it back to kOpen.
    EXPECT_EQ(Console().OnHitTest(87 + 10, 130), 0);
    EXPECT_EQ(Console().State(), SlidePanel::kAutoClosePending);
    EXPECT_EQ(Console().OnHitTest(87 + 300, 100), 1);
    EXPECT_EQ(Console().State(), SlidePanel::kOpen);
    EXPECT_EQ(Console().OnHitTest(87 + 10, 130), 0);
    Console().OnTimer(SlidePanel::kAutoCloseTimer);
    EXPECT_EQ(Console().State(), SlidePanel::kAutoClosePending);
    Console().OnTimer(SlidePanel::kAutoCloseTimer);
    EXPECT_EQ(Console().State(), SlidePanel::kClosed);
}

TEST_F(ConsolePanelTest, TheTopLineStartsTheHoverAndAClickOpens) {
    // On the top screen row a closed console takes the hit and hovers, and the game screen's last
    // region stays kNoRegion.
    EXPECT_EQ(Console().OnHitTest(400, 0), 1);
    EXPECT_EQ(Console().State(), SlidePanel::kHover);
    EXPECT_EQ(screen_->LastRegion(), kNoRegion);
    Console().OnLBDown(400, 0);
    EXPECT_EQ(Console().State(), SlidePanel::kOpen);
    Console().Close(0);
    // Leaving the line ends the hover.
    EXPECT_EQ(Console().OnHitTest(400, 0), 1);
    // Moving down to y 20 leaves the line, and the hover falls back to closed.
    EXPECT_EQ(Console().OnHitTest(400, 20), 0);
    EXPECT_EQ(Console().State(), SlidePanel::kClosed);
}

TEST_F(ConsolePanelTest, InMenuModeHelpCreditsAndIntroLeaveTheConsoleLockedOpen) {
    // Both movie files exist on the disc, so the credits and the intro each hand one on; the help
    // button only asks the host.
    PutOnDisc("DATA/QuorLogo.mpg");
    PutOnDisc("DATA/C01/C01.022");
    screen_->EnterMenuMode();
    ASSERT_EQ(Console().State(), SlidePanel::kLockedOpen);
    for (int id : {ConsolePanel::kHelp, ConsolePanel::kCredits, ConsolePanel::kIntro}) {
        ClickButton(id);
        EXPECT_EQ(Console().State(), SlidePanel::kLockedOpen) << id;
    }
    EXPECT_TRUE(consoleHost_.Called("help 30"));
    // Each path is built from the disc's drive letter with backslashes; the logo opens with option
    // 0 and the intro with option 1.
    EXPECT_EQ(played_.movies,
              (std::vector<std::string>{"E:\\DATA\\QuorLogo.mpg", "E:\\DATA\\C01\\C01.022"}));
    EXPECT_EQ(played_.options, (std::vector<int>{0, 1}));
    // No game runs: nothing to save in an emergency.
    EXPECT_FALSE(ResumeSaveWritten());
    // One flush follows each of the three buttons.
    EXPECT_EQ(std::count(consoleHost_.calls.begin(), consoleHost_.calls.end(), "flush 0"), 3);
}

TEST_F(ConsolePanelTest, AMovieGivesTheScreenBackAsItWas) {
    PutOnDisc("DATA/C01/C01.022");
    screen_->EnterMenuMode();
    // A point on the console's picture, which must not be black, so that overwriting it would
    // show.
    const int face = Pixel(87 + 300, 20);
    EXPECT_NE(face, 0);
    Canvas* screen = winMan_->Screen();
    // The movie dialog would paint the screen; the recording one leaves a mark instead.
    static const MoviePlayerCalls kPainting = {[](const char*, int, int, int, float, int, int) {
                                                   Canvas* s = pgWinMan->Screen();
                                                   s->color = s->SetColorRGB(0xFF, 0xFF, 0xFF);
                                                   s->fillFlag = 1;
                                                   s->Rectangle(0, 0, 100, 100);
                                                   s->Rectangle(87 + 290, 10, 87 + 310, 30);
                                                   return 0;
                                               },
                                               &RecordSmackMovieDlg, &RecordClose};
    SetMoviePlayerCalls(&kPainting);
    // Sampled before the intro runs, so the check compares against the screen as it was.
    const int corner = static_cast<int>(screen->GetPixel(50, 50));
    Command(ConsolePanel::kIntro);
    EXPECT_EQ(Pixel(87 + 300, 20), face);
    EXPECT_EQ(Pixel(50, 50), corner);
}

TEST_F(ConsolePanelTest, WhileAGameRunsTheMoviesSaveItFirst) {
    // With a game running, the intro writes the resume save first and closes the console; deleting
    // that save lets the credits check start again from no save.
    gGameState.gameActive = 1;
    Console().Open(1, 0);
    Command(ConsolePanel::kIntro);
    EXPECT_TRUE(ResumeSaveWritten());
    EXPECT_EQ(Console().State(), SlidePanel::kClosed);
    ASSERT_EQ(gGameState.DeleteResumeSave(), 0);
    // No logo on the disc: the credits save and flush, but hand the player nothing.
    Console().Open(1, 0);
    consoleHost_.calls.clear();
    Command(ConsolePanel::kCredits);
    EXPECT_TRUE(ResumeSaveWritten());
    EXPECT_EQ(consoleHost_.calls, (std::vector<std::string>{"flush 0"}));
    // The intro's file is missing too; only the intro was handed over.
    EXPECT_EQ(played_.movies, (std::vector<std::string>{"E:\\DATA\\C01\\C01.022"}));
}

TEST_F(ConsolePanelTest, ACancelledDialogReopensAndRelocksTheConsoleInMenuMode) {
    // For each button, the host's dialog comes first and a keyboard flush last, and in menu mode
    // the console ends locked open again with GetRestore at 1.
    const struct {
        int id;
        const char* call;
    } cases[] = {{ConsolePanel::kNewGame, "new game"},
                 {ConsolePanel::kLoad, "load game"},
                 {ConsolePanel::kSave, "save game"},
                 {ConsolePanel::kConfigure, "config"}};
    screen_->EnterMenuMode();
    for (const auto& c : cases) {
        consoleHost_.calls.clear();
        ClickButton(c.id);
        EXPECT_EQ(consoleHost_.calls.front(), c.call);
        EXPECT_EQ(consoleHost_.calls.back(), "flush 0");
        EXPECT_EQ(Console().State(), SlidePanel::kLockedOpen) << c.call;
        EXPECT_EQ(Console().GetRestore(), 1) << c.call;
    }
    // In play the console stays closed after its dialog.
    screen_->EnterPlayMode();
    for (const auto& c : cases) {
        Console().Open(1, 0);
        Command(c.id);
        EXPECT_EQ(Console().State(), SlidePanel::kClosed) << c.call;
    }
}

TEST_F(ConsolePanelTest, ABeganOrLoadedGameLeavesMenuModeAndEndsModalTravel) {
    // With every dialog answering 1, both a new and a loaded game leave the travel panel out of
    // modal travel and enabled, and the console closed but enabled. A load also closes the panel
    // without hiding it.
    for (int id : {ConsolePanel::kNewGame, ConsolePanel::kLoad}) {
        screen_->EnterMenuMode();
        consoleHost_.newGame = 1;
        consoleHost_.loadGame = 1;
        PanelProbe::SetModalTravel(Panel(), true);
        Panel().ShowAndEnable(0);
        Panel().Open(1, 0);
        PanelProbe::SetState(Panel(), SlidePanel::kLockedOpen);
        Command(id);
        EXPECT_EQ(Console().State(), SlidePanel::kClosed) << id;
        EXPECT_TRUE(Console().Enabled()) << id;
        EXPECT_FALSE(Panel().InModalTravel()) << id;
        EXPECT_TRUE(Panel().Enabled()) << id;
        if (id == ConsolePanel::kLoad) {
            EXPECT_EQ(Panel().State(), SlidePanel::kClosed);
            EXPECT_FALSE(Panel().Hidden());
        }
    }
}

TEST_F(ConsolePanelTest, ExitAnsweredNoChangesNothing) {
    screen_->EnterMenuMode();
    // The box text is compared exactly, including its leading and trailing spaces.
    box_.answer = kIdNo;
    ClickButton(ConsolePanel::kExit);
    EXPECT_EQ(box_.asked, 1);
    EXPECT_EQ(box_.caption, "Dak Corvax: Wardhall");
    EXPECT_EQ(box_.text,
              "   Exiting now will not automatically save your game.   Are you sure you want to "
              "exit?");
    EXPECT_EQ(Console().State(), SlidePanel::kLockedOpen);
    EXPECT_EQ(gQuitGame, 0);
    EXPECT_EQ(vm_.stopFlag, 0);
    // The exit is the one action that does not forget the keys.
    EXPECT_FALSE(consoleHost_.Called("flush 0"));
}

TEST_F(ConsolePanelTest, ExitAnsweredYesEndsTheRunWithoutTheResumeSave) {
    // A yes during a running game sets gQuitGame, leaves gKeepResumeSave at 0, stops the script
    // VM, ends modal travel and closes the console.
    gGameState.gameActive = 1;
    PanelProbe::SetModalTravel(Panel(), true);
    Console().Open(1, 0);
    box_.answer = kIdYes;
    Command(ConsolePanel::kExit);
    EXPECT_EQ(box_.asked, 1);
    EXPECT_EQ(gQuitGame, 1);
    EXPECT_EQ(gKeepResumeSave, 0);
    EXPECT_EQ(vm_.stopFlag, 1);
    EXPECT_FALSE(Panel().InModalTravel());
    EXPECT_EQ(Console().State(), SlidePanel::kClosed);
}

TEST_F(ConsolePanelTest, HintsOnlyWhileAGameRuns) {
    // With no game running, the hints button only flushes the keys and the console stays open;
    // once gameActive is 1, it asks for the hint screen, flushes and closes.
    Console().Open(1, 0);
    consoleHost_.calls.clear();
    Command(ConsolePanel::kHints);
    EXPECT_EQ(consoleHost_.calls, (std::vector<std::string>{"flush 0"}));
    EXPECT_EQ(Console().State(), SlidePanel::kOpen);
    gGameState.gameActive = 1;
    consoleHost_.calls.clear();
    Command(ConsolePanel::kHints);
    EXPECT_EQ(consoleHost_.calls, (std::vector<std::string>{"hint screen", "flush 0"}));
    EXPECT_EQ(Console().State(), SlidePanel::kClosed);
}

TEST_F(ConsolePanelTest, TheChatButtonNeverShowsAndTheChatDialogMakesWayForTheConsole) {
    // With the chat dialog showing, opening the console hides it and closing shows it again. The
    // hidden chat button's centre is still a hit, because it lies inside the console's shape.
    consoleHost_.chatShown = 1;
    Console().Open(1, 0);
    EXPECT_TRUE(Console().Button(ConsolePanel::kChat)->IsHidden());
    EXPECT_EQ(Console().OnHitTest(ButtonAt(ConsolePanel::kChat).x, ButtonAt(ConsolePanel::kChat).y),
              1);
    Console().Close(0);
    EXPECT_EQ(consoleHost_.calls, (std::vector<std::string>{"hide chat", "show chat"}));
    // Without a chat dialog showing, closing shows none.
    consoleHost_.chatShown = 0;
    consoleHost_.calls.clear();
    Console().Open(1, 0);
    Console().Close(0);
    EXPECT_EQ(consoleHost_.calls, (std::vector<std::string>{"hide chat"}));
}

TEST_F(ConsolePanelTest, KeysGoToTheGameScreenButF1) {
    // The console handles F1 itself, asking for help topic 60; F9 reaches the game screen, which
    // runs the config screen.
    Console().OnKeyDown(plat::VK_F1);
    EXPECT_EQ(consoleHost_.calls, (std::vector<std::string>{"help 60", "flush 0"}));
    consoleHost_.calls.clear();
    Console().OnKeyDown(plat::VK_F9);
    EXPECT_EQ(consoleHost_.calls, (std::vector<std::string>{"config", "flush 0"}));
}

TEST_F(ConsolePanelTest, TheGameScreensFunctionKeysReachTheConsolesActions) {
    // With a game running, each game-screen key makes one host call and then a flush, the same way
    // the console's buttons do.
    gGameState.gameActive = 1;
    const struct {
        int key;
        const char* call;
    } cases[] = {{plat::VK_F2, "save game"},
                 {plat::VK_F3, "load game"},
                 {plat::VK_F4, "hint screen"},
                 {plat::VK_F9, "config"}};
    for (const auto& c : cases) {
        consoleHost_.calls.clear();
        screen_->OnKeyDown(c.key);
        EXPECT_EQ(consoleHost_.calls, (std::vector<std::string>{c.call, "flush 0"})) << c.call;
    }
}

TEST_F(NarrowConsoleTest, OnASmallScreenTheNarrowTablesPlaceTheConsole) {
    // The narrow console spans x 69 to 569 and its first 109 rows. At y 100, 250 pixels in is
    // inside and 5 pixels in is outside, near the slanted left edge.
    EXPECT_EQ(Console().OpenRect(), Rect(69, 0, 569, 109, 0));
    for (const PanelButtonRow& row : ConsolePanel::kNarrowButtons) {
        ImageButton* button = Console().Button(row.id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->Ready(), 1) << row.picture;
        EXPECT_EQ(button->Left(), 69 + row.x) << row.picture;
    }
    Console().Open(1, 0);
    EXPECT_EQ(Console().OnHitTest(69 + 250, 100), 1);
    EXPECT_EQ(Console().OnHitTest(69 + 5, 100), 0);
}

}  // namespace
