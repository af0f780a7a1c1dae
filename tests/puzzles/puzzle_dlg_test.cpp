// The dialog puzzle base on the kit's libraries and the program's own templates: construction
// and its failures, the skip sequence, points paid once per game, placement under the score
// panel, the surround on a wide screen, dirty rectangles, once-only flags and narration, the
// channel mask, bounded waits and the F1 wrapper.
#include "puzzles/puzzle_dlg.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/file_manager.h"
#include "fake_puzzle_sound.h"
#include "game/game_host.h"
#include "platform/clock.h"
#include "puzzle_fixture.h"
#include "puzzles/puzzle_sound.h"
#include "testkit/puzzle_data.h"
#include "testkit/temp_drive.h"
#include "windows/timer_table.h"

namespace {

using puzzle_test::FakeSound;
using puzzle_test::kEntertainment;
using puzzle_test::kGamer;

// Tests the dialog puzzle base against the kit's puzzle libraries, which are written to a
// temporary drive C, and against a fake sound layer installed for each test. Every test opens a
// screen for one table row through ScreenFactory::Open. It then drives the screen mostly by direct
// calls such as OnChar, OnTimer, OnKeyDown and HandleNetMessage, not through a running modal loop.
// Results are read back from the game state's outcome byte, score word and puzzle records, from
// the fake's channel logs, or from screen pixels. Screens that are placed or painted first go
// through LoadTemplate and then Init on Probe.
constexpr int kPassRow = 18;
constexpr int kBriefcaseRow = 3;
constexpr int kGearRow = 6;
constexpr int kColourKeypadRow = 12;

// Exposes the protected Init and inherits the constructors, so a test can place a screen by
// calling LoadTemplate then Init without running it modally.
class Probe : public PuzzleDlg {
public:
    using PuzzleDlg::Init;
    using PuzzleDlg::PuzzleDlg;
};

// The screen size is a template argument, so the same fixture gives the 640 x 480 and the 800 x
// 600 cases used below.
template <int W, int H>
class PuzzleDlgTestAt : public puzzle_test::PuzzleFixture {
protected:
    PuzzleDlgTestAt() : PuzzleFixture(W, H) {}
    // The outcome is preset to 7, not 0, so a construction that resets it to 0 can be told apart
    // from one that never wrote it.
    void SetUp() override {
        PuzzleFixture::SetUp();
        ASSERT_TRUE(testkit::WritePuzzleLibraries(drive_.HostDir()));
        gGameState.SetByteVar(kPuzzleOutcomeVar, 7);
    }
    uint8_t Outcome() { return gGameState.GetByteVar(kPuzzleOutcomeVar); }
    // The score word is read as signed, matching how the score panel's AddToScore wraps it.
    int16_t Score() { return static_cast<int16_t>(gGameState.Word(kScoreOffset)); }
    // Feeds each character to OnChar in turn and stops at the terminating NUL, so "839" sends
    // three separate keys.
    void Type(PuzzleDlg& dlg, const char* keys) {
        for (const char* k = keys; *k; ++k)
            dlg.OnChar(*k);
    }

    // Members are built in declaration order and destroyed in reverse, so the drive outlives the
    // file manager, and the file manager outlives its installation as pgFileManager.
    testkit::TempDrive drive_{'C'};
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
    FakeSound sound_;
    // Declared after sound_, so the fake is still alive for as long as it stays installed.
    ScopedPuzzleSound installSound_{&sound_};
};

using PuzzleDlgTest = PuzzleDlgTestAt<640, 480>;
using PuzzleDlgWideTest = PuzzleDlgTestAt<800, 600>;

TEST_F(PuzzleDlgTest, ConstructionFailsOutsideTheTableAndWithoutABackground) {
    // Covers one row below the table, the first index past its end, and a far value. The outcome
    // is preset to 7 each turn, and the check that it reads 0 shows that even a failed open resets
    // it.
    for (int row : {-1, kPuzzleRows, 1000}) {
        gGameState.SetByteVar(kPuzzleOutcomeVar, 7);
        EXPECT_EQ(ScreenFactory::Open<PuzzleDlg>(row), nullptr) << row;
        EXPECT_EQ(Outcome(), 0) << row;
    }
    // Overwrites puzzle.ls with an empty library, so a row that is valid otherwise fails for lack
    // of its background.
    ASSERT_TRUE(testkit::WriteLibraryFile(drive_.Host("puzzle.ls"), {}));
    EXPECT_EQ(ScreenFactory::Open<PuzzleDlg>(kPassRow), nullptr);
}

TEST_F(PuzzleDlgTest, ConstructionLoadsTheRowAndResetsTheOutcome) {
    auto dlgOpened = ScreenFactory::Open<PuzzleDlg>(kBriefcaseRow);
    ASSERT_NE(dlgOpened, nullptr);
    PuzzleDlg& dlg = *dlgOpened;
    EXPECT_EQ(Outcome(), 0);
    ASSERT_NE(dlg.Background(), nullptr);
    EXPECT_EQ(dlg.Background()->width, 640);
    // The briefcase row has exactly ten frames of four cells each, and asking for an eleventh
    // gives null.
    for (int n = 0; n < 10; ++n) {
        ASSERT_NE(dlg.Frame(n), nullptr) << n;
        EXPECT_EQ(dlg.FrameCells(n), 4);
    }
    EXPECT_EQ(dlg.Frame(10), nullptr);
    ASSERT_NE(dlg.Panel(), nullptr);  // Gamer level
    EXPECT_EQ(dlg.Award(), 25);
    EXPECT_EQ(dlg.Panel()->counts.bonus, 100);
    // At the Entertainment level the same row builds no score panel and its award drops from 25 to
    // 15.
    SetLevel(kEntertainment);
    auto entertainmentOpened = ScreenFactory::Open<PuzzleDlg>(kBriefcaseRow);
    ASSERT_NE(entertainmentOpened, nullptr);
    PuzzleDlg& entertainment = *entertainmentOpened;
    EXPECT_EQ(entertainment.Panel(), nullptr);
    EXPECT_EQ(entertainment.Award(), 15);
}

TEST_F(PuzzleDlgTest, TheSkipSequenceEndsWithThreeAtTheEntertainmentLevelOnly) {
    struct Case {
        int level;
        const char* keys;
        uint8_t outcome;
        bool ended;
    };
    // A repeated 8 restarts the sequence ("8839", "83839" still end). A wrong order ("893") or an
    // unfinished one ("83") does not end it, and the Gamer level ignores the keys.
    const Case cases[] = {
        {kEntertainment, "839", 3, true},   {kEntertainment, "8839", 3, true},
        {kEntertainment, "83839", 3, true}, {kEntertainment, "893", 0, false},
        {kEntertainment, "83", 0, false},   {kGamer, "839", 0, false},
    };
    for (const Case& c : cases) {
        SetLevel(c.level);
        auto dlgOpened = ScreenFactory::Open<PuzzleDlg>(kBriefcaseRow);
        ASSERT_NE(dlgOpened, nullptr);
        PuzzleDlg& dlg = *dlgOpened;
        Type(dlg, c.keys);
        EXPECT_EQ(Outcome(), c.outcome) << c.keys;
        EXPECT_EQ(dlg.IsEnded() != 0, c.ended) << c.keys;
        if (c.ended) {
            // A skipped puzzle zeroes its award, so nothing is paid for it later.
            EXPECT_EQ(dlg.Award(), 0) << c.keys;
        }
    }
}

TEST_F(PuzzleDlgTest, PointsArePaidOncePerGameAndOnlyForASolvedPuzzle) {
    gGameState.SetWord(kScoreOffset, 0);
    {
        auto dlgOpened = ScreenFactory::Open<PuzzleDlg>(kBriefcaseRow);
        ASSERT_NE(dlgOpened, nullptr);
        PuzzleDlg& dlg = *dlgOpened;
        dlg.AwardPoints();  // outcome 0
        EXPECT_EQ(Score(), 0);
        gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSkipped);
        dlg.AwardPoints();
        EXPECT_EQ(Score(), 0);
        // Cleared here so the check below shows that the paying call itself marks the state
        // changed.
        gGameState.stateChanged = 0;
        gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
        dlg.AwardPoints();
        EXPECT_EQ(Score(), 100 + 25);  // the panel's bonus and the award
        EXPECT_EQ(gGameState.stateChanged, 1);
        // The solved mark is what blocks a second payment, both on this dialog and on the new one
        // below.
        EXPECT_TRUE(gGameState.IsPuzzleSolved(kBriefcaseRow));
        dlg.AwardPoints();
        EXPECT_EQ(Score(), 125);
    }
    // A fresh dialog for the same row still pays nothing, because the solved mark belongs to the
    // game, not to the dialog.
    auto againOpened = ScreenFactory::Open<PuzzleDlg>(kBriefcaseRow);
    ASSERT_NE(againOpened, nullptr);
    PuzzleDlg& again = *againOpened;
    gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
    again.AwardPoints();
    EXPECT_EQ(Score(), 125);
    // The gears pay no award: their extra points are shown, never paid.
    auto gearsOpened = ScreenFactory::Open<PuzzleDlg>(kGearRow);
    ASSERT_NE(gearsOpened, nullptr);
    PuzzleDlg& gears = *gearsOpened;
    gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
    gears.AwardPoints();
    // The gears are a different row, so the briefcase's solved mark does not block them; the score
    // rises by 200 only.
    EXPECT_EQ(Score(), 125 + 200);
}

TEST_F(PuzzleDlgTest, OnANarrowScreenTheDialogSitsAtTheCornerAndNothingIsPaintedAround) {
    // On the 640 x 480 screen the 640 x 480 dialog fills it, so there is no surround to paint.
    auto dlgOpened = ScreenFactory::Open<Probe>(kPassRow);
    ASSERT_NE(dlgOpened, nullptr);
    Probe& dlg = *dlgOpened;
    ASSERT_TRUE(dlg.LoadTemplate());
    dlg.Init();
    EXPECT_EQ(dlg.Left(), 0);
    EXPECT_EQ(dlg.Top(), 0);
    FillScreen(0xFFFFFF);
    dlg.PaintSurround();
    EXPECT_EQ(Pixel(0, 0), Value(0xFFFFFF));
}

TEST_F(PuzzleDlgWideTest, TheDialogGoesBelowThePanelAndTheSurroundIsBlackWithAGreyFrame) {
    auto dlgOpened = ScreenFactory::Open<Probe>(kBriefcaseRow);
    ASSERT_NE(dlgOpened, nullptr);
    Probe& dlg = *dlgOpened;
    ASSERT_TRUE(dlg.LoadTemplate());
    const Rect panel = dlg.Panel()->PanelRect();
    dlg.Init();
    // Centred across the width: (800 - 640) / 2 = 80.
    EXPECT_EQ(dlg.Left(), 80);
    // Centred down the height at (600 - 480) / 2 = 60, unless the score panel reaches row 60 or
    // lower; then it goes one row below the panel's bottom.
    EXPECT_EQ(dlg.Top(), panel.bottom >= 60 ? panel.bottom + 1 : 60);
    EXPECT_EQ(dlg.Panel()->PanelRect(), panel);  // the panel stays in the corner
    auto passOpened = ScreenFactory::Open<Probe>(kPassRow);
    ASSERT_NE(passOpened, nullptr);
    Probe& pass = *passOpened;
    ASSERT_TRUE(pass.LoadTemplate());
    pass.Init();
    // The pass row's dialog stays at the centred 60. The surround checks below rely on that
    // position.
    ASSERT_EQ(pass.Top(), 60);
    FillScreen(0xFFFFFF);
    pass.PaintSurround();
    const uint32_t black = Value(0), grey = Value(0x202020), white = Value(0xFFFFFF);
    EXPECT_EQ(Pixel(0, 0), black);
    EXPECT_EQ(Pixel(799, 599), black);
    EXPECT_EQ(Pixel(40, 300), black);
    EXPECT_EQ(Pixel(760, 300), black);
    // The grey frame is one pixel outside the dialog, which covers x 80..719 and y 60..539. So
    // (79, 59) and (720, 540) are its corners and (400, 59) lies on its top edge.
    EXPECT_EQ(Pixel(79, 59), grey);
    EXPECT_EQ(Pixel(720, 540), grey);
    EXPECT_EQ(Pixel(400, 59), grey);
    // Pixels inside the dialog keep the white fill, so PaintSurround draws only outside it.
    EXPECT_EQ(Pixel(80, 60), white);
    EXPECT_EQ(Pixel(719, 539), white);
}

TEST_F(PuzzleDlgTest, DirtyRectanglesRepaintFromTheBackgroundAndNoneIsLost) {
    auto dlgOpened = ScreenFactory::Open<Probe>(kPassRow);
    ASSERT_NE(dlgOpened, nullptr);
    Probe& dlg = *dlgOpened;
    ASSERT_TRUE(dlg.LoadTemplate());
    dlg.Init();
    FillScreen(0xFFFFFF);
    // Each rectangle is three pixels wide and ten apart, so (1, 6) falls in the first and (5, 20)
    // falls in none.
    for (int i = 0; i < kPuzzleDirtyRects; ++i)
        dlg.AddDirtyRect(10 * i, 5, 10 * i + 3, 8);
    dlg.AddDirtyRect(600, 300, 610, 310);  // the 41st
    // The count stays at the limit after the extra add, yet the check below shows that the extra
    // area is still repainted.
    EXPECT_EQ(dlg.DirtyCount(), kPuzzleDirtyRects);
    dlg.FlushDirtyRects();
    EXPECT_EQ(dlg.DirtyCount(), 0);
    const uint32_t bg = dlg.Background()->GetPixel(1, 6);
    EXPECT_EQ(Pixel(1, 6), bg);
    // Repainting copies from the dialog's background bitmap, so each repainted pixel matches the
    // background at the same point.
    EXPECT_EQ(Pixel(605, 305), dlg.Background()->GetPixel(605, 305));
    EXPECT_EQ(Pixel(5, 20), Value(0xFFFFFF));  // outside every rectangle
}

TEST_F(PuzzleDlgTest, PendingOnceFlagsLastOnlyWhenTheNarrationEndsWhileOpen) {
    // The fake reports the narration stopped only after three polls, so the flag has to survive
    // the first ticks.
    sound_.pollsToStop = 3;
    {
        auto dlgOpened = ScreenFactory::Open<PuzzleDlg>(kColourKeypadRow);
        ASSERT_NE(dlgOpened, nullptr);
        PuzzleDlg& dlg = *dlgOpened;
        dlg.RestoreState();
        EXPECT_EQ(dlg.onceFlags, 0);
        // The fake hands this narration channel 10, which the timer ticks then poll.
        dlg.PlayNarration(66, 32, 0);
        EXPECT_EQ(dlg.NarrationChannel(), 10);
        dlg.pendingOnceFlags |= 1;
        dlg.OnTimer(kPuzzleNarrationTimer);
        dlg.OnTimer(kPuzzleNarrationTimer);
        EXPECT_EQ(dlg.onceFlags, 0);  // still playing
        // The pending bit moves into onceFlags only on a tick that finds the narration stopped,
        // and pendingOnceFlags is then cleared.
        dlg.OnTimer(kPuzzleNarrationTimer);
        dlg.OnTimer(kPuzzleNarrationTimer);
        EXPECT_EQ(dlg.onceFlags, 1);
        EXPECT_EQ(dlg.pendingOnceFlags, 0);
        dlg.SaveState();
    }
    // SaveState wrote the once flags into the row's record at kPuzzleOnceOffset.
    EXPECT_EQ(gGameState.PuzzleState(20, 0, nullptr)[kPuzzleOnceOffset], 1);
    gGameState.PuzzleState(20, 1, nullptr);
    sound_.stopped.clear();
    sound_.polls.clear();
    {
        auto dlgOpened = ScreenFactory::Open<PuzzleDlg>(kColourKeypadRow);
        ASSERT_NE(dlgOpened, nullptr);
        PuzzleDlg& dlg = *dlgOpened;
        dlg.RestoreState();
        dlg.PlayNarration(66, 32, 0);
        dlg.pendingOnceFlags |= 1;
        dlg.OnTimer(kPuzzleNarrationTimer);
        dlg.SaveState();  // closed before the narration ended
    }
    // Closed after one tick, while the narration still played, the pending bit was never promoted,
    // so the saved byte stays 0.
    EXPECT_EQ(gGameState.PuzzleState(20, 0, nullptr)[kPuzzleOnceOffset], 0);
}

TEST_F(PuzzleDlgTest, TheDestructorFreesExactlyTheChannelsBelowThirtyOne) {
    // The fake hands out channels in this order, one per played sound.
    sound_.nextChannels = {5, 40, 30};
    {
        auto dlgOpened = ScreenFactory::Open<PuzzleDlg>(kPassRow);
        ASSERT_NE(dlgOpened, nullptr);
        PuzzleDlg& dlg = *dlgOpened;
        dlg.LoadSound("puzzle.ls", "kp0.wv", 0);
        // Fills slots 1 and 2 from the "kp%d.wv" pattern, so slots 0 to 2 all play below.
        dlg.LoadSounds("puzzle.ls", "kp%d.wv", 2, 1);
        dlg.PlaySound(15, 0);  // no such slot
        dlg.PlaySound(0, 0);
        dlg.PlaySound(1, 0);
        dlg.PlaySound(2, 0);
        EXPECT_EQ(sound_.played, (std::vector<int>{5, 40, 30}));
        // Channel 40 is outside the 32-bit mask and is left out; only 5 and 30 are recorded.
        EXPECT_EQ(dlg.ChannelMask(), (1u << 5) | (1u << 30));
        dlg.LoadSound("puzzle.ls", "none.wv", 3);
        dlg.PlaySound(3, 0);  // an empty slot plays nothing
        EXPECT_EQ(sound_.played.size(), 3u);
    }
    // The destructor frees exactly the channels in the mask, in ascending order.
    EXPECT_EQ(sound_.freed, (std::vector<int>{5, 30}));
}

// A sound read from a library the caller holds open fills its slot and leaves the library
// open; a member the library lacks leaves its slot empty.
TEST_F(PuzzleDlgTest, ASoundFromAnOpenLibraryFillsItsSlotAndLeavesTheLibraryOpen) {
    sound_.nextChannels = {7};
    auto dlg = ScreenFactory::Open<PuzzleDlg>(kPassRow);
    ASSERT_NE(dlg, nullptr);
    // Taken after the dialog is open, so the count measures only the caller's own open of the
    // library.
    const int32_t openBefore = files_.OpenCount();
    FileEntry* library = files_.Open("puzzle.ls", 0);
    ASSERT_NE(library, nullptr);
    dlg->LoadSoundMember(library, "kp0.wv", 2);
    dlg->LoadSoundMember(library, "none.wv", 3);
    // Loading members through the caller's handle neither opens nor closes the library, so the
    // count rises only by that one open.
    EXPECT_EQ(files_.OpenCount(), openBefore + 1);
    dlg->PlaySound(2, 0);
    dlg->PlaySound(3, 0);
    EXPECT_EQ(sound_.played, std::vector<int>{7});
    // The library is still open when the caller closes it, and closing it returns the count to its
    // earlier value.
    EXPECT_EQ(files_.Close(library), 0);
    EXPECT_EQ(files_.OpenCount(), openBefore);
}

TEST_F(PuzzleDlgTest, WaitsEndWhenTheChannelStopsAndNeverHang) {
    auto dlgOpened = ScreenFactory::Open<PuzzleDlg>(kPassRow);
    ASSERT_NE(dlgOpened, nullptr);
    PuzzleDlg& dlg = *dlgOpened;
    dlg.LoadSound("puzzle.ls", "kp0.wv", 0);
    sound_.pollsToStop = 4;
    dlg.PlaySound(0, 1);
    // The fake's polls are keyed by channel. Channel 5 was polled four times before it stopped, so
    // the wait ended on the stop.
    EXPECT_EQ(sound_.polls[5], 4);
    sound_.stopped.clear();
    sound_.polls.clear();
    sound_.pollsToStop = -1;  // a channel that never stops
    const uint32_t start = plat::GetTickCount();
    dlg.PlaySound(0, 1);
    // A channel that never stops is waited on for at least the cap, and PlaySound then returns
    // instead of hanging.
    EXPECT_GE(plat::GetTickCount() - start, kPuzzleWaitCapMs);
    // With the sound layer not ready, a waited play does not poll its channel at all.
    sound_.ready = false;
    sound_.polls.clear();
    dlg.PlaySound(0, 1);
    EXPECT_EQ(sound_.polls[5], 0);
}

// Notes, each time it is asked to show the screen, whether the narration was still playing then.
struct ScreenShowingHost : GameHost {
    // Counts every show, and separately the shows made while the narration channel has not yet
    // been reported stopped.
    void ShowScreenChanges() override {
        ++shows;
        if (sound != nullptr && !sound->stopped.count(sound->narrationChannel)) ++whilePlaying;
    }
    FakeSound* sound = nullptr;
    int shows = 0;
    int whilePlaying = 0;
};

// A waited narration dispatches no messages, so no modal loop shows the screen: the wait shows
// what was drawn (the screen just opened, its captions) while the speech plays.
TEST_F(PuzzleDlgTest, AWaitedNarrationShowsTheScreenWhileItPlays) {
    ScreenShowingHost host;
    host.sound = &sound_;
    ScopedGameHost scoped(host);
    auto dlgOpened = ScreenFactory::Open<PuzzleDlg>(kColourKeypadRow);
    ASSERT_NE(dlgOpened, nullptr);
    PuzzleDlg& dlg = *dlgOpened;
    // The narration stops on the fifth poll, so the wait has several chances to show the screen
    // first.
    sound_.pollsToStop = 5;
    dlg.PlayNarration(66, 32, 1);
    EXPECT_TRUE(sound_.stopped.count(sound_.narrationChannel));
    // At least three shows must come before the stop; the wait shows the screen between polls.
    EXPECT_GE(host.whilePlaying, 3);
    // A narration not waited for leaves the showing to the dialog's own loop.
    const int shows = host.shows;
    sound_.stopped.clear();
    sound_.polls.clear();
    dlg.PlayNarration(66, 32, 0);
    EXPECT_EQ(host.shows, shows);
}

// Notes each help topic asked for, and whether every live timer was paused while it showed.
struct HelpWatchingHost : GameHost {
    // Records the topic, then scans every timer slot. The flag is cleared if any slot owned by a
    // window is not paused.
    int ShowHelpTopic(Window* /*caller*/, int topic) override {
        ++calls;
        this->topic = topic;
        const TimerTable* t = pgWinMan->GetTimerTable();
        pausedDuringHelp = 1;
        for (int i = 0; i < TimerTable::kSlots; ++i)
            if (t->GetSlot(i).window != nullptr && !t->GetSlot(i).paused) pausedDuringHelp = 0;
        return 1;
    }
    int calls = 0;
    int topic = 0;
    int pausedDuringHelp = 0;
};

TEST_F(PuzzleDlgTest, F1ShowsTheRowsTopicWithTimersPausedAndTopicZeroDoesNothing) {
    HelpWatchingHost host;
    ScopedGameHost scoped(host);
    auto passOpened = ScreenFactory::Open<Probe>(kPassRow);
    ASSERT_NE(passOpened, nullptr);
    Probe& pass = *passOpened;
    // F1 on the pass row, whose help topic is zero, reaches no help call at all.
    pass.OnKeyDown(0x70);
    EXPECT_EQ(host.calls, 0);
    auto dlgOpened = ScreenFactory::Open<Probe>(kBriefcaseRow);
    ASSERT_NE(dlgOpened, nullptr);
    Probe& dlg = *dlgOpened;
    ASSERT_TRUE(dlg.LoadTemplate());
    dlg.Init();
    dlg.OnKeyDown(0x70);
    EXPECT_EQ(host.calls, 1);
    // The briefcase row's topic is passed through as it is.
    EXPECT_EQ(host.topic, 904);
    EXPECT_EQ(host.pausedDuringHelp, 1);
    const TimerTable* t = winMan_->GetTimerTable();
    // After help returns, no slot is left paused, so the wrapper undoes its pause.
    for (int i = 0; i < TimerTable::kSlots; ++i)
        EXPECT_EQ(t->GetSlot(i).paused, 0) << i;
}

TEST_F(PuzzleDlgTest, EscEndsWithTheOutcomeLeftOpen) {
    auto dlgOpened = ScreenFactory::Open<PuzzleDlg>(kPassRow);
    ASSERT_NE(dlgOpened, nullptr);
    PuzzleDlg& dlg = *dlgOpened;
    // Esc (27) ends the dialog but leaves the outcome at 0, neither solved nor skipped.
    dlg.OnChar(27);
    EXPECT_TRUE(dlg.IsEnded());
    EXPECT_EQ(Outcome(), 0);
}

// The game messages a dialog puzzle answers: the end (with 0), the outcome byte, and the
// solution, which the base shows in a debug box; a solution without its terminator and value
// shows nothing.
TEST_F(PuzzleDlgTest, GameMessagesEndTheDialogSetTheOutcomeOrShowTheSolution) {
    puzzle_test::Steps().clear();
    // The debug box below runs a modal loop, so its pump must run the queued steps.
    WinMan::SetPumpFunctions(puzzle_test::PumpOneStep, nullptr);
    auto dlg = ScreenFactory::Open<PuzzleDlg>(kPassRow);
    ASSERT_NE(dlg, nullptr);
    // The outcome message writes its one byte into the outcome variable and leaves the dialog
    // open.
    const uint8_t outcome[] = {3};
    dlg->HandleNetMessage(kPuzzleNetOutcome, outcome, sizeof outcome);
    EXPECT_EQ(Outcome(), 3);
    EXPECT_FALSE(dlg->IsEnded());

    std::vector<std::string> boxes;
    // Runs inside the box's modal loop. It records the box's title and static text, then
    // dispatches Enter (13) to close the box.
    const auto closeBox = [&] {
        auto* box = dynamic_cast<Dialog*>(pgWinMan->FocusCapture());
        if (box == nullptr) return;
        Window* text = box->GetDlgItem(kIdStatic);
        boxes.push_back(std::string(box->GetText() ? box->GetText() : "") + ": " +
                        (text != nullptr && text->GetText() ? text->GetText() : ""));
        pgWinMan->DispatchMessageA(plat::WM_CHAR, 13, 0);
    };
    // The solution text is NUL-terminated and followed by further bytes. Only the cut message
    // further down, of 3 bytes, lacks the terminator.
    const uint8_t solution[] = {'1', '2', '3', 0, 7, 0, 0, 0};
    puzzle_test::Steps().push_back(closeBox);
    dlg->HandleNetMessage(36908, solution, sizeof solution);
    EXPECT_EQ(boxes, std::vector<std::string>{"DEBUG: PuzzleDlg: DisplaySolution"});
    puzzle_test::Steps().clear();
    // No step is queued now; the test relies on the cut message opening no box.
    dlg->HandleNetMessage(36908, solution, 3);  // cut before its terminator
    EXPECT_EQ(boxes.size(), 1u);

    // The end message ends the dialog with result 0.
    dlg->HandleNetMessage(kPuzzleNetEnd, nullptr, 0);
    EXPECT_TRUE(dlg->IsEnded());
    EXPECT_EQ(dlg->GetResult(), 0);
    // Restored so that later tests do not inherit the step pump.
    WinMan::SetPumpFunctions(nullptr, nullptr);
}

}  // namespace
