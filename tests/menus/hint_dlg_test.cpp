// The hint dialog over a memory screen with the program's own template, test texts and a
// graphics.ls of the kit's hint pictures, driven by clicks on its buttons: the points it costs,
// revealing hints one at a time, completed topics, follow-up topics, paging of hints and of the
// directory, and the launcher's view of it.
#include "menus/hint_dlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/file_manager.h"
#include "core/game_settings.h"
#include "core/program_resources.h"
#include "game/game_events.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "graphics/screen_canvas.h"
#include "menu_fixture.h"
#include "testkit/gif_writer.h"
#include "testkit/hint_pictures.h"
#include "testkit/library_writer.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"
#include "windows/interface_fonts.h"
#include "windows/resource32.h"

namespace {

// The tests look for green on achieved hints, for red on a revealed hint whose step is not yet
// achieved, and for blue on the directory row of topic 71.
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kMarkColour = 0xE8C878;  // the kit marker's tick

// Hint texts by their number of lines at the dialog's wrap: the test font draws every character
// five pixels wide, so four words of twenty letters fill a line of 515 pixels.
std::string Lines(int n) {
    // The ternary puts a blank between words but none before the first. Lines(2) is eight words, 8
    // * 100 + 7 * 5 = 835 pixels, and it wraps after the fourth word into two rows, because a
    // fifth word would end at 520.
    std::string text;
    for (int w = 0; w < 4 * n; ++w)
        text += (w ? " " : "") + std::string(20, 'a');
    return text;
}

// Stand-in tables: topic 0 (events 10-12, event 10 opening topic 1), topic 1 (20, 21), topic 2
// for paging (events 30-35 of 5, 5, 5, 1, 15 and 1 lines), topic 71 (event 50; the game's link
// table achieves event 469 when topic 71 completes).
constexpr int16_t kT0[] = {10, 11, 12, -1};
constexpr int16_t kT1[] = {20, 21, -1};
constexpr int16_t kT2[] = {30, 31, 32, 33, 34, 35, -1};
constexpr int16_t kT71[] = {50, -1};
// Follow-up groups are an event, the topics it opens, then -1, and a further -1 ends the table.
// Here event 10 opens topics 1 and 4, and event 12 opens topic 3.
constexpr int16_t kFollow[] = {10, 1, 4, -1, 12, 3, -1, -1};
// Topics 3-17 each with one event (60 + topic), for the directory's pages.
constexpr int16_t kOne[18][2] = {{},       {},       {},       {63, -1}, {64, -1}, {65, -1},
                                 {66, -1}, {67, -1}, {68, -1}, {69, -1}, {70, -1}, {71, -1},
                                 {72, -1}, {73, -1}, {74, -1}, {75, -1}, {76, -1}, {77, -1}};

// Each list keeps its -1 end mark inside the span. Topics with no case here (18 to 70 and those
// above 71) get an empty span.
std::span<const int16_t> TopicList(int t) {
    switch (t) {
        case 0:
            return kT0;
        case 1:
            return kT1;
        case 2:
            return kT2;
        case 71:
            return kT71;
        default:
            return t >= 3 && t < 18 ? std::span<const int16_t>(kOne[t])
                                    : std::span<const int16_t>{};
    }
}

// The spans in tables point into this object's own topics array, which the function-local static
// in Tables keeps alive for the whole run.
struct TestTables {
    TestTables() {
        for (int t = 0; t < kHintTopicCount; ++t)
            topics[t] = TopicList(t);
        // The topics array converts to a span over all kHintTopicCount entries, each already
        // filled by TopicList.
        tables = {topics, kFollow};
    }
    std::span<const int16_t> topics[kHintTopicCount];
    HintTables tables;
};

const HintTables& Tables() {
    static const TestTables t;
    return t.tables;
}

// Library members carry their data as a string, so the writer's bytes are copied into one.
std::string Gif(const testkit::IndexedImage& image) {
    const std::vector<uint8_t> bytes = testkit::WriteGif(image);
    return std::string(bytes.begin(), bytes.end());
}

class HintDlgTest : public menu_test::MenuTest {
protected:
    // Titles exist for topics 0-19 and 71. Hint texts exist only for events the tests reveal or
    // page through, and events 30-35 get texts of 5, 5, 5, 1, 15 and 1 wrapped lines.
    void SetUp() override {
        MenuTest::SetUp();
        for (int t = 0; t < 20; ++t)
            module_.SetString(kHintTopicTitleBase + t, "Topic " + std::to_string(t));
        module_.SetString(kHintTopicTitleBase + 71, "Topic 71");
        for (int e : {10, 11, 12, 20, 21, 50})
            module_.SetString(kHintTextBase + e, "Hint " + std::to_string(e));
        const int lines[] = {5, 5, 5, 1, 15, 1};
        for (int i = 0; i < 6; ++i)
            module_.SetString(kHintTextBase + 30 + i, Lines(lines[i]));
        // These installs come after MenuTest::SetUp and are reset in reverse order in TearDown, so
        // the globals are restored before the base fixture goes.
        dialogFont_.emplace(gDialogFont, font_.get());
        screenInstall_.emplace(pgScreenCanvas, winMan_->Screen());
        std::vector<testkit::LibraryMember> pictures = testkit::HintPictures();
        // The last kit picture is swapped for an 18 by 18 marker whose palette holds kMarkColour,
        // the colour Marked samples for. The pixel at the origin takes palette index 0.
        testkit::IndexedImage mark(18, 18, 1);
        mark.palette = {0xFC00FC, kMarkColour};
        mark.Set(0, 0, 0);
        pictures.back() = {"hint06.gif", Gif(mark)};
        ASSERT_TRUE(testkit::WriteLibraryFile(drive_.Host("graphics.ls"), pictures));
        // Every hint state and event flag starts at zero and the score at 100. stateChanged is
        // cleared last so that a test can see whether the dialog set it.
        gGameState.ResetGame();
        for (int t = 0; t < 128; ++t)
            gGameState.SetState(kHintStates, t, 0);
        for (int e = 0; e < 1024; ++e)
            gGameState.SetState(kEventFlags, e, 0);
        SetScore(100);
        gGameState.stateChanged = 0;
    }
    void TearDown() override {
        // The files the dialog opened are closed before the installs are undone.
        files_.CloseAll();
        screenInstall_.reset();
        dialogFont_.reset();
        MenuTest::TearDown();
    }

    static void SetScore(int score) {
        gGameState.SetWord(kScoreOffset, static_cast<uint16_t>(score));
    }
    // The score word is unsigned in the record. Reading it as int16_t turns 0xFFFD back into -3,
    // which the below-zero test relies on.
    static int Score() { return static_cast<int16_t>(gGameState.Word(kScoreOffset)); }
    // The bytes the dialog works on, as the saved record holds them.
    static uint8_t EventByte(int e) { return gGameState.Byte(kEventFlagsOffset + e); }
    static uint8_t TopicByte(int t) { return gGameState.Byte(kHintStatesOffset + t); }
    static void Available(std::initializer_list<int> topics) {
        for (int t : topics)
            gGameState.SetState(kHintStates, t, kTopicAvailable);
    }
    static void Achieve(std::initializer_list<int> events) {
        for (int e : events)
            gGameState.SetState(kEventFlags, e, kEventAchieved);
    }

    // Maps an RGB colour to the screen's pixel value through SetColor, then puts the canvas colour
    // back so later drawing is unaffected.
    uint32_t Value(uint32_t rgb) {
        const uint32_t saved = Screen()->color;
        Screen()->SetColor(rgb);
        const uint32_t value = Screen()->color;
        Screen()->color = saved;
        return value;
    }
    // Whether text row r of the text area holds a pixel of the colour.
    bool RowHas(int row, uint32_t rgb) {
        // Text row r covers 24 pixel lines from y = 144 + 24r, over x 74 to 597. Row 3, for
        // example, spans y 216 to 239.
        const uint32_t v = Value(rgb);
        for (int y = 144 + 24 * row; y < 144 + 24 * row + 24; ++y)
            for (int x = 74; x < 598; ++x)
                if (Screen()->GetPixel(x, y) == v) return true;
        return false;
    }
    // Both probes sample x 43, left of the text area and nine lines into the row: y 153 for row 0,
    // 177 for row 1.
    bool Marked(int row) { return Screen()->GetPixel(43, 153 + 24 * row) == Value(kMarkColour); }
    bool BlackSquare(int row) { return Screen()->GetPixel(43, 153 + 24 * row) == Value(0); }

    static bool Shown(HintDlg& d, int id) {
        Window* w = d.GetDlgItem(id);
        // A control counts as shown only when it is both visible and not hidden.
        return w != nullptr && w->IsVisible() && !w->IsHidden();
    }
    static std::vector<int> ShownRows(HintDlg& d) {
        std::vector<int> rows;
        // Walks all kHintRows row controls by id from kHintRowFirstId, so the result lists row
        // positions, not topics.
        for (int r = 0; r < kHintRows; ++r)
            if (Shown(d, kHintRowFirstId + r)) rows.push_back(r);
        return rows;
    }

    // Queues a step that runs inside the kHintTemplate dialog's modal loop, in the order the steps
    // were queued.
    static void Step(std::function<void()> step) { StepOn(kHintTemplate, std::move(step)); }
    // Packs a point as a mouse message's lParam with y in the high word, so x 300, y 150 gives
    // (150 << 16) | 300.
    static long Lp(int x, int y) { return static_cast<long>((y << 16) | (x & 0xFFFF)); }
    // A click in the middle of the control.
    void Click(HintDlg& d, int id) {
        Step([&d, id] {
            Window* w = d.GetDlgItem(id);
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(Shown(d, id)) << "control " << id << " is hidden";
            const int x = (w->Left() + w->Right()) / 2, y = (w->Top() + w->Bottom()) / 2;
            // The async button state is set before each message, so code that polls the left
            // button sees it pressed during the down and released during the up.
            plat::detail::NoteAsyncKey(plat::VK_LBUTTON, true);
            pgWinMan->DispatchMessageA(plat::WM_LBUTTONDOWN, 1, Lp(x, y));
            plat::detail::NoteAsyncKey(plat::VK_LBUTTON, false);
            pgWinMan->DispatchMessageA(plat::WM_LBUTTONUP, 0, Lp(x, y));
        });
    }
    // Row buttons are numbered from kHintRowFirstId, so row 0 is the first directory topic or the
    // first hint slot.
    void Row(HintDlg& d, int row) { Click(d, kHintRowFirstId + row); }
    // Runs the dialog: the steps queued so far, then 'last', then OK.
    int Run(HintDlg& d, std::function<void()> last = {}) {
        // DoModal blocks, so every step, the optional last one and the OK click, must be queued
        // before it. The test gets back whatever value the dialog ends with.
        if (last) Step(std::move(last));
        Click(d, kIdOK);
        return d.DoModal();
    }

    std::optional<testkit::ScopedInstall<AAFont>> dialogFont_;
    std::optional<testkit::ScopedInstall<Canvas>> screenInstall_;
    FileManager files_{16};
    // Declared after files_, so it is destroyed first and the global stops pointing at files_
    // before files_ goes.
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
};

// Opening charges a point in the constructor (2 to 1), and the reveal takes four more (1 to -3).
TEST_F(HintDlgTest, OpeningCostsAPointAndEachRevealFourEvenBelowZero) {
    Available({0});
    SetScore(2);
    {
        HintDlg d(Tables());
        ASSERT_FALSE(d.Failed());
        EXPECT_EQ(Score(), 1);
        EXPECT_EQ(gGameState.stateChanged, 1);
        Row(d, 0);  // the topic
        Row(d, 0);  // its first hint
        EXPECT_EQ(Run(d), 0);
    }
    EXPECT_EQ(Score(), -3);
    EXPECT_EQ(EventByte(10), kEventRevealed);
    // A second opening charges again even with the score already negative, taking it from -3 to
    // -4.
    HintDlg again(Tables());
    EXPECT_EQ(Score(), -4);
}

// Each pass rewrites graphics.ls without one picture, after closing the files the previous build
// opened.
TEST_F(HintDlgTest, AMissingPictureFailsTheBuildAndCostsNothing) {
    for (const char* missing : {"hint.gif", "hint06.gif"}) {
        std::vector<testkit::LibraryMember> pictures = testkit::HintPictures();
        std::erase_if(pictures, [&](const auto& m) { return m.name == missing; });
        files_.CloseAll();
        ASSERT_TRUE(testkit::WriteLibraryFile(drive_.Host("graphics.ls"), pictures));
        SetScore(5);
        HintDlg d(Tables());
        EXPECT_EQ(d.Failed(), 1) << missing;
        EXPECT_EQ(Score(), 5) << missing;
    }
}

// The directory orders available topics by number and skips completed ones and those with no
// events in these tables. Rows beyond them report -1. Four topics fit one page, so there is no
// page-down button.
TEST_F(HintDlgTest, TheDirectoryListsAvailableTopicsWithHintsInOrder) {
    // Topic 1 is completed, 80 has no list in these tables, 5 is locked.
    Available({3, 0, 80, 71, 2});
    gGameState.SetState(kHintStates, 1, kTopicCompleted);
    HintDlg d(Tables());
    std::vector<int> topics, rows;
    bool blue = false;
    Run(d, [&] {
        for (int r = 0; r < kHintRows; ++r)
            topics.push_back(d.RowTopic(r));
        rows = ShownRows(d);
        blue = RowHas(3, kBlue);
    });
    EXPECT_EQ(topics, (std::vector<int>{0, 2, 3, 71, -1, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(blue);
    EXPECT_FALSE(Shown(d, kHintPageDownId));
}

// Topic 71's only event is already achieved, so the dialog marks the topic completed. The -1 for
// opening and the +1 for event 469 leave the score at 10, and the directory shows topic 0 alone.
TEST_F(HintDlgTest, ACompletedTopicLeavesTheDirectoryAndAchievesItsLinkedEvents) {
    Available({0, 71});
    Achieve({50});
    SetScore(10);
    HintDlg d(Tables());
    std::vector<int> rows;
    int first = -2;
    Run(d, [&] {
        rows = ShownRows(d);
        first = d.RowTopic(0);
    });
    EXPECT_EQ(TopicByte(71), kTopicCompleted);
    EXPECT_EQ(EventByte(469) & kEventAchieved, kEventAchieved);
    EXPECT_EQ(Score(), 10);  // -1 for opening, +1 for the linked event
    EXPECT_EQ(rows, (std::vector<int>{0}));
    EXPECT_EQ(first, 0);
}

// Topic 0 is opened three times. The first opening reveals hint 0. The second finds it still
// unachieved and offers nothing. The third comes after event 10 is done, draws the hint green with
// the marker and offers position 1.
TEST_F(HintDlgTest, ARevealedHintBlocksTheNextUntilItsStepIsAchieved) {
    Available({0});
    std::vector<int> rowsBefore, rowsAfter;
    bool red = false, squareBelow = false;
    {
        HintDlg d(Tables());
        Row(d, 0);
        Step([&] {
            rowsBefore = ShownRows(d);
            EXPECT_EQ(d.OfferedPosition(), 0);
            EXPECT_FALSE(RowHas(0, kRed));  // the offered hint stays hidden
            EXPECT_TRUE(Shown(d, kHintDirectoryId));
        });
        Row(d, 0);
        Run(d, [&] {
            rowsAfter = ShownRows(d);
            red = RowHas(0, kRed);
            squareBelow = BlackSquare(0);
        });
    }
    EXPECT_EQ(rowsBefore, (std::vector<int>{0}));
    EXPECT_TRUE(rowsAfter.empty());
    EXPECT_TRUE(red);
    EXPECT_TRUE(squareBelow);
    {
        // Opened again before the step is achieved: red, and nothing offered.
        HintDlg d(Tables());
        Row(d, 0);
        Run(d, [&] {
            EXPECT_TRUE(ShownRows(d).empty());
            EXPECT_TRUE(RowHas(0, kRed));
            EXPECT_TRUE(BlackSquare(1));
            EXPECT_EQ(d.OfferedPosition(), -1);
        });
    }
    MarkEventDone(10);
    {
        HintDlg d(Tables());
        Row(d, 0);
        Run(d, [&] {
            EXPECT_TRUE(RowHas(0, kGreen));
            EXPECT_TRUE(Marked(0));
            EXPECT_EQ(ShownRows(d), (std::vector<int>{1}));
            EXPECT_EQ(d.OfferedPosition(), 1);
        });
    }
}

// Revealing event 10 walks kFollow, so topic 1 becomes available, topic 4 stays completed, and the
// directory then lists topics 0 and 1.
TEST_F(HintDlgTest, RevealingOpensFollowUpTopicsButNotCompletedOnes) {
    Available({0});
    gGameState.SetState(kHintStates, 4, kTopicCompleted);
    HintDlg d(Tables());
    std::vector<int> topics;
    Row(d, 0);
    Row(d, 0);
    Click(d, kHintDirectoryId);
    Run(d, [&] {
        topics = {d.RowTopic(0), d.RowTopic(1), d.RowTopic(2)};
        EXPECT_TRUE(d.InTopicList());
        EXPECT_FALSE(Shown(d, kHintDirectoryId));
    });
    EXPECT_EQ(TopicByte(1), kTopicAvailable);
    EXPECT_EQ(TopicByte(4), kTopicCompleted);
    EXPECT_EQ(topics, (std::vector<int>{0, 1, -1}));
}

// A page holds twelve text rows. Two five-row hints leave two rows, too few for the third hint's
// five. On page two, 5 + 1 leaves six, too few for fifteen. The fifteen-line hint gets a page of
// its own and is cut at its twelfth row.
TEST_F(HintDlgTest, HintsThatDoNotFitGoToTheNextPageAndPagingReturns) {
    // Topic 2: 5, 5, 5, 1, 15 and 1 lines; all but the last achieved, so every one is drawn.
    Available({2});
    Achieve({30, 31, 32, 33, 34});
    HintDlg d(Tables());
    Row(d, 0);
    Step([&] {
        // Page 1: two hints of five rows; the third needs rows 10-14 and waits.
        EXPECT_TRUE(Marked(0));
        EXPECT_TRUE(Marked(5));
        EXPECT_FALSE(RowHas(10, kGreen));
        EXPECT_TRUE(Shown(d, kHintPageDownId));
        EXPECT_FALSE(Shown(d, kHintPageUpId));
    });
    Click(d, kHintPageDownId);
    Step([&] {
        // Page 2: the third and fourth hint; the fifth (15 lines) needs a page of its own.
        EXPECT_TRUE(Marked(0));
        EXPECT_TRUE(Marked(5));
        EXPECT_FALSE(RowHas(6, kGreen));
        EXPECT_TRUE(Shown(d, kHintPageUpId));
        EXPECT_TRUE(Shown(d, kHintPageDownId));
    });
    Click(d, kHintPageDownId);
    Step([&] {
        // Page 3: the long hint cut at the twelfth row.
        EXPECT_TRUE(Marked(0));
        EXPECT_TRUE(RowHas(11, kGreen));
        EXPECT_TRUE(Shown(d, kHintPageDownId));
    });
    Click(d, kHintPageDownId);
    Step([&] {
        // Page 4: the last hint, offered; no page after it.
        EXPECT_EQ(ShownRows(d), (std::vector<int>{0}));
        EXPECT_EQ(d.OfferedPosition(), 5);
        EXPECT_FALSE(Shown(d, kHintPageDownId));
    });
    // Three page-ups return to the first page, which shows the same two marked hints as before.
    Click(d, kHintPageUpId);
    Click(d, kHintPageUpId);
    Click(d, kHintPageUpId);
    Run(d, [&] {
        EXPECT_EQ(d.PageCount(), 2);
        EXPECT_FALSE(Shown(d, kHintPageUpId));
        EXPECT_TRUE(Shown(d, kHintPageDownId));
        EXPECT_TRUE(Marked(0));
        EXPECT_TRUE(Marked(5));
        EXPECT_FALSE(RowHas(10, kGreen));
    });
}

// Fourteen topics fill twelve directory rows and two more on the second page. Row 1 there is topic
// 13, whose first hint is then offered.
TEST_F(HintDlgTest, MoreTopicsThanRowsPageTheDirectory) {
    Available({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    HintDlg d(Tables());
    Step([&] {
        EXPECT_EQ(d.RowTopic(11), 11);
        EXPECT_EQ(ShownRows(d).size(), 12u);
        EXPECT_FALSE(Shown(d, kHintPageUpId));
        EXPECT_TRUE(Shown(d, kHintPageDownId));
    });
    Click(d, kHintPageDownId);
    Step([&] {
        EXPECT_EQ(d.RowTopic(0), 12);
        EXPECT_EQ(d.RowTopic(1), 13);
        EXPECT_EQ(ShownRows(d), (std::vector<int>{0, 1}));
        EXPECT_TRUE(Shown(d, kHintPageUpId));
        EXPECT_FALSE(Shown(d, kHintPageDownId));
    });
    Row(d, 1);
    Run(d, [&] {
        EXPECT_FALSE(d.InTopicList());
        EXPECT_EQ(d.SelectedTopic(), 13);
        EXPECT_EQ(d.OfferedPosition(), 0);
    });
}

// Every group that starts with the event is applied. Event 5 appears twice and opens topics 1, 2
// and 4. Event 6 leaves completed topic 3 at 2. Event 7 has no group. The two-element table for
// event 9 is read without passing its end.
TEST(UnlockFollowUpTopicsTest, OpensEveryListedTopicThatIsNotCompleted) {
    gGameState.ResetGame();
    for (int t = 0; t < 8; ++t)
        gGameState.SetState(kHintStates, t, 0);
    gGameState.SetState(kHintStates, 3, kTopicCompleted);
    constexpr int16_t table[] = {5, 1, 2, -1, 6, 3, -1, 5, 4, -1, -1};
    const HintTables tables{{}, table};
    UnlockFollowUpTopics(5, tables);
    UnlockFollowUpTopics(6, tables);
    UnlockFollowUpTopics(7, tables);
    // A table cut short without its end marks is walked within its length.
    UnlockFollowUpTopics(9, HintTables{{}, std::span<const int16_t>(table, 2)});
    std::vector<int> states;
    for (int t = 0; t < 6; ++t)
        states.push_back(gGameState.GetState(kHintStates, t));
    EXPECT_EQ(states, (std::vector<int>{0, 1, 1, 2, 1, 0}));
}

// The game's lists keep their table order, so topic 0 holds event 6 before 5, and topics 33, 75,
// 76 and 81 have no list.
TEST(HintTablesTest, TheGameRowsGiven) {
    const HintTables& t = GameHintTables();
    ASSERT_EQ(t.topics.size(), static_cast<size_t>(kHintTopicCount));
    EXPECT_EQ(std::vector<int16_t>(t.topics[0].begin(), t.topics[0].end()),
              (std::vector<int16_t>{0, 1, 2, 3, 4, 6, 5, 7, -1}));
    EXPECT_EQ(std::vector<int16_t>(t.topics[80].begin(), t.topics[80].end()),
              (std::vector<int16_t>{682, 683, 684, -1}));
    for (int none : {33, 75, 76, 81})
        EXPECT_TRUE(t.topics[static_cast<size_t>(none)].empty()) << none;
}

// The launcher runs the dialog through the host: a point for opening, 1 for shown.
class HintHost : public GameHost {
public:
    // MakeHintScreen builds the real hint screen, so RunHintScreen goes through the same dialog as
    // the other tests.
    std::unique_ptr<HintScreen> CreateHintScreen() override { return MakeHintScreen(); }
};

// Hints are switched on and the play level is set to 0 before the launcher runs. The queued step
// ends whichever dialog holds focus capture with 0, and opening costs the one point.
TEST_F(HintDlgTest, TheLauncherRunsTheBuiltDialog) {
    HintHost host;
    ScopedGameHost scoped(host);
    GameSettings settings("Dak.ini");
    settings.hints = 1;
    testkit::ScopedInstall<GameSettings> install(pgUserSettings, &settings);
    gGameState.SetByte(kPlayLevelOffset, 0);
    Step([] { static_cast<Dialog*>(pgWinMan->FocusCapture())->EndDialog(0); });
    EXPECT_EQ(RunHintScreen(), 1);
    EXPECT_EQ(Score(), 99);
}

}  // namespace
