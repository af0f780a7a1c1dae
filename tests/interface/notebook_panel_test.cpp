// The notebook: the topics' lines page by page, paging, picking a topic and closing.
#include "interface/notebook_panel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/app_active.h"
#include "game/script_vm.h"
#include "graphics/canvas16.h"
#include "interface/game_screen.h"
#include "interface/game_screen_host.h"
#include "interface/response_menu.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/headless_backend.h"
#include "platform/memory_surface.h"
#include "platform/messages.h"
#include "testkit/recording_panels.h"
#include "testkit/scoped_install.h"
#include "testkit/script_assembler.h"
#include "windows/hot_quad.h"
#include "windows/win_man.h"

namespace {

// Width of every wrapped line in these tests. Each topic text is a whole multiple of it, so a
// topic fills exactly the number of lines the test gives it.
constexpr int kCharsPerLine = 10;

// Cuts the text into lines of at most kCharsPerLine characters, as a font of one width would.
const char* FixedWrap(const char* text, char* line, size_t capacity) {
    // The copy length is the least of the text left, one line's width and the buffer less one byte
    // for the terminator. A 30-character text into a 64-byte buffer copies 10 and returns text +
    // 10. An empty text copies 0 and returns its own pointer.
    const size_t n =
        std::min({std::strlen(text), static_cast<size_t>(kCharsPerLine), capacity - 1});
    std::memcpy(line, text, n);
    line[n] = '\0';
    // Returns the rest of the text, so the caller can keep calling until the text is used up.
    return text + n;
}

// A text of 'lines' full lines.
std::string TextOfLines(int lines) {
    // For example, 3 lines gives 30 'a' characters, which FixedWrap cuts into three full lines. 0
    // lines gives an empty string.
    return std::string(static_cast<size_t>(lines * kCharsPerLine), 'a');
}

// Runs the real line builder with texts taken from linesOf. at() throws for a topic missing from
// the map, so every listed topic needs a line count.
NotebookLines Build(const std::vector<int>& topics, const std::map<int, int>& linesOf) {
    NotebookLines lines;
    BuildNotebookLines(
        lines, topics, [&](int t) { return TextOfLines(linesOf.at(t)); }, FixedWrap);
    return lines;
}

std::vector<int> Topics(const NotebookLines& lines) {
    // Only the first count slots are filled. A blank slot holds topic -1, as the tests below
    // expect.
    return {lines.topic.begin(), lines.topic.begin() + lines.count};
}

TEST(NotebookLinesTest, ATopicThatWouldCrossAPageMovesWholeToTheNext) {
    // Ten one-line topics, then one of three lines starting on line 10.
    std::vector<int> topics;
    std::map<int, int> linesOf;
    for (int t = 0; t < 10; ++t) {
        topics.push_back(t);
        linesOf[t] = 1;
    }
    topics.push_back(50);
    linesOf[50] = 3;
    const NotebookLines lines = Build(topics, linesOf);
    std::vector<int> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, -1, 50, 50, 50};
    EXPECT_EQ(Topics(lines), expected);
    EXPECT_TRUE(lines.text[10].empty());
    EXPECT_TRUE(lines.text[11].empty());
    EXPECT_EQ(lines.text[12], TextOfLines(1));
    EXPECT_EQ(lines.pages, 2);
}

TEST(NotebookLinesTest, PageCountsFollowTheLines) {
    struct Case {
        std::vector<int> linesPerTopic;
        int count, pages;
    };
    const Case cases[] = {
        {{}, 0, 0},
        {{1}, 1, 1},
        {{12}, 12, 1},
        {{6, 6, 1}, 13, 2},
        {{11, 1}, 12, 1},
        // Two lines on lines 11 and 12: the topic moves, leaving line 11 blank.
        {{11, 2}, 14, 2},
    };
    for (const Case& c : cases) {
        std::vector<int> topics;
        std::map<int, int> linesOf;
        for (size_t i = 0; i < c.linesPerTopic.size(); ++i) {
            topics.push_back(static_cast<int>(i));
            linesOf[static_cast<int>(i)] = c.linesPerTopic[i];
        }
        const NotebookLines lines = Build(topics, linesOf);
        SCOPED_TRACE(testing::Message() << "topics " << c.linesPerTopic.size());
        EXPECT_EQ(lines.count, c.count);
        EXPECT_EQ(lines.pages, c.pages);
    }
}

// A topic that cannot fit on any page starts on a fresh page and then runs straight on. It is
// never moved again, and never leaves blank pages behind it.
TEST(NotebookLinesTest, ATopicLongerThanAPageNeitherBlanksPagesNorOverrunsTheSlots) {
    // 30 lines from the top of a page: it runs on over three pages, nothing blank.
    NotebookLines lines = Build({7}, {{7, 30}});
    EXPECT_EQ(lines.count, 30);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(lines.topic[i], 7) << i;
    // Starting part-way down a page it moves once, then runs on.
    lines = Build({1, 7}, {{1, 3}, {7, 30}});
    EXPECT_EQ(lines.count, 12 + 30);
    for (int i = 3; i < 12; ++i)
        EXPECT_EQ(lines.topic[i], -1) << i;
    for (int i = 12; i < 42; ++i)
        EXPECT_EQ(lines.topic[i], 7) << i;
    // More lines than slots: the notebook holds what fits.
    lines = Build({1, 2, 3}, {{1, 100}, {2, 100}, {3, 5}});
    EXPECT_EQ(lines.count, NotebookLines::kSlots);
    EXPECT_EQ(lines.topic[NotebookLines::kSlots - 1], 2);
    EXPECT_EQ(lines.pages, 11);
}

// At each step, y equals height less shown: 253 - 12 = 241 at step 1, and 253 - 126 = 127 at step
// 10. So the page's top sits shown rows above the bottom. x falls from 33 to 0 as shown climbs,
// and reaches 0 when the page is fully up.
TEST(NotebookRiseTest, ThePageRisesFromTheBottomWhileMovingLeft) {
    struct Case {
        int step, height;
        NotebookRise rise;
    };
    // A page 253 high rises 3238/256 rows a step.
    const Case cases[] = {
        {0, 253, {0, 33, 253}},  {1, 253, {12, 32, 241}}, {10, 253, {126, 17, 127}},
        {19, 253, {240, 2, 13}}, {20, 253, {253, 0, 0}},  {20, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The last step shows the whole height. A page of height 0 yields all zeros at any step.
        const NotebookRise rise = NotebookRiseStep(c.step, kNotebookRiseSteps, c.height);
        SCOPED_TRACE(testing::Message() << "step " << c.step << " height " << c.height);
        EXPECT_EQ(rise.shown, c.rise.shown);
        EXPECT_EQ(rise.x, c.rise.x);
        EXPECT_EQ(rise.y, c.rise.y);
    }
}

// Each name is written into the caller's 16-byte buffer, and the returned pointer is compared as a
// string. Scenes outside 3 to 9 and 11, including negative and large numbers, get nullptr.
TEST(NotebookStillTest, ScenesThreeToNineAndElevenHaveStills) {
    const std::pair<int, const char*> cases[] = {{2, nullptr},  {3, "C03.TGA"},  {9, "C09.TGA"},
                                                 {10, nullptr}, {11, "C11.TGA"}, {12, nullptr},
                                                 {-3, nullptr}, {255, nullptr}};
    for (const auto& [scene, expected] : cases) {
        char name[16] = {};
        const char* got = SceneStillName(scene, name);
        if (expected == nullptr) {
            EXPECT_EQ(got, nullptr) << scene;
        } else {
            ASSERT_NE(got, nullptr) << scene;
            EXPECT_STREQ(got, expected);
        }
    }
}

// ---- the panel --------------------------------------------------------------------------------

struct TopicHost : GameScreenHost {
    // Keeps asked topics in a set, so marking a topic twice keeps one entry. TopicAsked answers 1
    // only for a marked topic.
    int TopicAsked(int topic) override { return asked.count(topic) ? 1 : 0; }
    void MarkTopicAsked(int topic) override { asked.insert(topic); }
    std::set<int> asked;
};

// A notebook whose topics, texts and wrapping come from the test. Its lines are therefore built
// just as Build builds them.
class TestNotebook : public NotebookPanel {
public:
    TestNotebook() {
        // The page is 227 by 253 pixels, the size SitsAtTheBottomRight checks. ComputeRects runs
        // after the picture is set, so the rectangles follow that size.
        background_ = std::make_unique<Canvas16>(227, 253);
        picture_ = background_.get();
        ComputeRects();
    }
    std::vector<int> topics;
    std::map<int, int> linesOf;

protected:
    // Returns the vector as it stands at each call. Topics pushed after opening are therefore seen
    // the next time the lines are built.
    std::vector<int> Topics() const override { return topics; }
    std::string TopicText(int topic) const override { return TextOfLines(linesOf.at(topic)); }
    const char* WrapLine(const char* text, char* line, size_t capacity) const override {
        return FixedWrap(text, line, capacity);
    }
};

// The game screen with the test's notebook in place of its own.
struct NotebookScreen : GameScreen {
    // Stays null until the fixture hands in its own notebook.
    NotebookPanel* notebook = nullptr;
    NotebookPanel* GetNotebookPanel() override { return notebook; }
};

class NotebookPanelTest : public testing::Test {
protected:
    // Setup order: messages reset, the app flag set active, a window manager over a 640 x 480
    // 16-bit memory surface, the game screen, the VM installed as pgScriptVM, and last the
    // notebook, which is hosted by the game screen.
    NotebookPanelTest()
        : backend_(std::make_unique<plat::HeadlessBackend>()), surface_(640, 480, 16) {
        plat::ResetMessageSystem();
        gAppActive.store(1);
        winMan_ = std::make_unique<WinMan>(new Canvas16(&surface_), nullptr);
        gameScreen_ = std::make_unique<NotebookScreen>();
        installVm_.emplace(pgScriptVM, &vm_);
        notebook_ = std::make_unique<TestNotebook>();
        notebook_->SetHost(gameScreen_.get());
        gameScreen_->notebook = notebook_.get();
    }
    // Teardown runs in reverse of creation. The messages are reset last, so nothing queued reaches
    // the next test.
    ~NotebookPanelTest() override {
        notebook_.reset();
        gameScreen_.reset();
        winMan_.reset();
        plat::ResetMessageSystem();
    }

    // Opens with 'count' one-line topics numbered from 0.
    void OpenWith(int count) {
        for (int t = 0; t < count; ++t) {
            notebook_->topics.push_back(t);
            notebook_->linesOf[t] = 1;
        }
        vm_.choicesInNotebook = 1;
        notebook_->Show();
        notebook_->Open(1, 0);
        ASSERT_EQ(notebook_->State(), SlidePanel::kOpen);
    }
    // The middle of quad i on the screen.
    void Click(int i) {
        // Quad corners are relative to the panel. The point is the mean of the four corners plus
        // the panel's Left and Top. The hit test must claim the point before the button-down is
        // sent.
        const HotQuad& q = notebook_->Quad(i);
        const int x = (q.X(0) + q.X(1) + q.X(2) + q.X(3)) / 4 + notebook_->Left();
        const int y = (q.Y(0) + q.Y(1) + q.Y(2) + q.Y(3)) / 4 + notebook_->Top();
        ASSERT_EQ(notebook_->OnHitTest(x, y), 1);
        notebook_->OnLBDown(x, y);
    }

    // Members are built in this order and destroyed in reverse. The back end is therefore in place
    // before the surface and window manager and outlives them.
    plat::ScopedBackend backend_;
    plat::MemorySurface surface_;
    std::unique_ptr<WinMan> winMan_;
    std::unique_ptr<NotebookScreen> gameScreen_;
    ScriptVM vm_;
    std::optional<testkit::ScopedInstall<ScriptVM>> installVm_;
    TopicHost host_;
    // Declared after host_, so the host already exists when it is installed and outlives the
    // install.
    ScopedGameScreenHost installHost_{host_};
    std::unique_ptr<TestNotebook> notebook_;
};

// The page: red, with a magenta band of 40 columns at its right.
void PaintPage(Canvas* page) {
    // fillFlag makes Rectangle fill its area. The 40-column band on the 227-wide page covers
    // columns 187 to 226. The rise test expects the screen under that band to show through.
    page->fillFlag = 1;
    page->SetInk(InkCopy, -1);
    page->SetColorRGB(255, 0, 0);
    page->Rectangle(0, 0, page->width - 1, page->height - 1);
    page->SetColorRGB(252, 0, 252);
    page->Rectangle(page->width - 40, 0, page->width - 1, page->height - 1);
}

// Runs twice: once with the rise animated, taking 200 to 220 ms of ticks, and once without, under
// 20 ms.
TEST_F(NotebookPanelTest, ThePageRisesOverTheScreenKeptUnderIt) {
    struct Case {
        int animate;
        uint32_t leastMs, mostMs;
    };
    for (const Case c : {Case{1, 20 * 10, 20 * 10 + 20}, Case{0, 0, 20}}) {
        SCOPED_TRACE(testing::Message() << "animate " << c.animate);
        // A fresh notebook for each case, so each starts closed with its own page.
        notebook_ = std::make_unique<TestNotebook>();
        gameScreen_->notebook = notebook_.get();
        PaintPage(notebook_->Background());
        notebook_->topics = {1};
        notebook_->linesOf[1] = 1;
        Canvas* screen = winMan_->Screen();
        const uint32_t blue = screen->SetColorRGB(0, 0, 255);
        screen->fillFlag = 1;
        screen->Rectangle(0, 0, 639, 479);
        // With save-under on, the blue beneath is kept, and Hide puts it back.
        notebook_->SetSaveUnder(true);
        notebook_->Show();
        const uint32_t before = plat::GetTickCount();
        notebook_->Open(1, c.animate);
        const uint32_t took = plat::GetTickCount() - before;
        EXPECT_GE(took, c.leastMs);
        EXPECT_LE(took, c.mostMs);
        const Rect open = notebook_->OpenRect();
        const uint32_t red = screen->SetColorRGB(255, 0, 0);
        // The page stands at the open rectangle; the earlier steps, drawn further right and
        // lower, left nothing behind where the page is transparent.
        EXPECT_EQ(screen->GetPixel(open.left, open.top), red);
        // Column 186 is the last red column before the band, and row 252 is the page's last row.
        // Column 200 lies in the band and must show blue. open.right is left + 227 and open.bottom
        // is top + 253, one past the 227 x 253 page, so they too must stay blue.
        EXPECT_EQ(screen->GetPixel(open.left + 186, open.top + 252), red);
        EXPECT_EQ(screen->GetPixel(open.left + 200, open.bottom - 2), blue);
        EXPECT_EQ(screen->GetPixel(open.right, open.top), blue);
        EXPECT_EQ(screen->GetPixel(open.left - 1, open.bottom), blue);
        EXPECT_EQ(notebook_->IsVisible(), 1);
        // The screen under it is kept, and goes back when it hides.
        notebook_->Hide(1);
        EXPECT_EQ(screen->GetPixel(open.left, open.top), blue);
    }
}

TEST_F(NotebookPanelTest, SitsAtTheBottomRight) {
    // Both rectangles span columns 412 to 639. Closed, the panel is rows 478 to 479; open, it
    // reaches 253 rows up from row 479.
    EXPECT_EQ(notebook_->ClosedRect(), Rect(639 - 227, 478, 639, 479, 0));
    EXPECT_EQ(notebook_->OpenRect(), Rect(639 - 227, 479 - 253, 639, 479, 0));
}

TEST_F(NotebookPanelTest, NextWrapsFromTheLastPageToTheFirst) {
    // Thirteen one-line topics: twelve fill page 0 and topic 12 sits alone on page 1. Two Nexts
    // wrap back to page 0.
    OpenWith(13);
    EXPECT_EQ(notebook_->PageCount(), 2);
    EXPECT_EQ(notebook_->Page(), 0);
    Click(NotebookPanel::kNextQuad);
    EXPECT_EQ(notebook_->Page(), 1);
    Click(NotebookPanel::kNextQuad);
    EXPECT_EQ(notebook_->Page(), 0);
}

TEST_F(NotebookPanelTest, OnOnePageNextDoesNothing) {
    // Twelve topics fill exactly one page, so Next neither pages nor closes.
    OpenWith(12);
    EXPECT_EQ(notebook_->PageCount(), 1);
    Click(NotebookPanel::kNextQuad);
    EXPECT_EQ(notebook_->Page(), 0);
    EXPECT_EQ(notebook_->State(), SlidePanel::kOpen);
}

TEST_F(NotebookPanelTest, PickingALineHandsItsTopicToTheScriptAndMarksItAsked) {
    // After Next, quad 0 is the first line of page 1, which is slot 12. The pick marks the topic
    // in the host, writes chosenValue and choiceMade into the VM, and hides the panel.
    // choicesInNotebook stays 1.
    OpenWith(13);
    Click(NotebookPanel::kNextQuad);
    ASSERT_NE(notebook_->IsVisible(), 0);
    Click(0);  // line 12: topic 12
    EXPECT_EQ(notebook_->PickedTopic(), 12);
    EXPECT_EQ(host_.asked, std::set<int>{12});
    EXPECT_EQ(vm_.chosenValue, 12);
    EXPECT_EQ(vm_.choiceMade, 1);
    EXPECT_EQ(vm_.choicesInNotebook, 1);
    EXPECT_EQ(notebook_->IsVisible(), 0);
}

// A page set from outside (another player's notebook) is the one shown, its lines made afresh
// from the topics: a topic opened since the notebook opened is its second line.
TEST_F(NotebookPanelTest, ASetPageIsTheOneShownWithItsLinesMadeAfresh) {
    OpenWith(13);
    notebook_->topics.push_back(13);
    notebook_->linesOf[13] = 1;
    notebook_->SetPage(1);
    EXPECT_EQ(notebook_->Page(), 1);
    Click(1);
    EXPECT_EQ(notebook_->PickedTopic(), 13);
    EXPECT_EQ(vm_.chosenValue, 13);
}

TEST_F(NotebookPanelTest, ABlankLineOrOneBeyondTheEndTakesNoPick) {
    // Page 1 holds only slot 12. Quad 1 maps to slot 13, past the count, so no pick reaches the VM
    // or the host.
    OpenWith(13);
    Click(NotebookPanel::kNextQuad);
    Click(1);  // page 2 has only line 12
    EXPECT_EQ(vm_.choiceMade, 0);
    EXPECT_TRUE(host_.asked.empty());
    EXPECT_EQ(notebook_->PickedTopic(), 1);
}

TEST_F(NotebookPanelTest, AReplyAskingForATopicOpensTheNotebookForAPick) {
    // The notebook starts disabled. Choosing the reply whose value is 1 enables it, opens it and
    // leaves the script waiting, with choiceMade still 0, until a topic is picked.
    notebook_->topics = {4};
    notebook_->linesOf[4] = 1;
    notebook_->Disable();
    ResponseMenu& menu = *gameScreen_->GetResponseMenu();
    menu.Clear();
    menu.AddResponse("Goodbye", 0);
    menu.AddResponse("Ask about", 1);
    menu.ChooseResponse(1);
    EXPECT_EQ(notebook_->State(), SlidePanel::kOpen);
    EXPECT_TRUE(notebook_->Enabled());
    EXPECT_EQ(notebook_->GetRestore(), 1);
    EXPECT_EQ(vm_.choicesInNotebook, 1);
    EXPECT_EQ(vm_.chosenResponse, 2);
    EXPECT_EQ(vm_.choiceMade, 0);
    Click(0);
    EXPECT_EQ(vm_.chosenValue, 4);
    EXPECT_EQ(vm_.choiceMade, 1);
}

TEST_F(NotebookPanelTest, CloseBringsTheRepliesBackWithoutResumingTheScript) {
    // The reply menu is cleared first, so its showing again proves Close brought it back.
    // choiceMade stays 0, so the script does not resume. Every slot is blanked.
    OpenWith(3);
    gameScreen_->GetResponseMenu()->Clear();
    Click(NotebookPanel::kCloseQuad);
    EXPECT_EQ(vm_.choicesInNotebook, 0);
    EXPECT_EQ(vm_.choiceMade, 0);
    EXPECT_TRUE(gameScreen_->GetResponseMenu()->Visible());
    EXPECT_FALSE(notebook_->Enabled());
    EXPECT_NE(notebook_->State(), SlidePanel::kOpen);
    for (int i = 0; i < notebook_->Lines().count; ++i)
        EXPECT_EQ(notebook_->Lines().topic[i], -1);
    // Disabled, it takes no hits.
    const HotQuad& q = notebook_->Quad(0);
    // A point 20 pixels inside quad 0's first corner, which a disabled panel must refuse.
    EXPECT_EQ(notebook_->OnHitTest(q.X(0) + notebook_->Left() + 20, q.Y(0) + notebook_->Top()), 0);
}

// The scene's conversation: a pick hands the topic on, the script notes it and comes back to its
// choice, and the page must stand there again with its lines, ready for the next pick or Done.
TEST_F(NotebookPanelTest, AfterAPickTheScriptsNextChoiceShowsThePageAgain) {
    // The script offers three replies and jumps back to the same choice after each answer. Run
    // stops at the choice, and picking the second reply opens the notebook.
    testkit::ScopedScriptScreen scripts(*gameScreen_);
    const ScriptAssembly a =
        AssembleScript("entry 0\nask: CHOICE3 \"Hello\" \"^1Ask about\" \"Bye\"\n JMP ask\n");
    ASSERT_TRUE(a.ok) << a.error;
    ASSERT_EQ(vm_.LoadProgramBytes(a.program.data(), a.program.size()), 1);
    notebook_->topics = {4, 5};
    notebook_->linesOf[4] = 1;
    notebook_->linesOf[5] = 1;
    PaintPage(notebook_->Background());
    Canvas* screen = winMan_->Screen();
    const uint32_t blue = screen->SetColorRGB(0, 0, 255);
    screen->fillFlag = 1;
    screen->Rectangle(0, 0, 639, 479);
    ASSERT_EQ(vm_.GotoEntry(0, 1), 1);
    vm_.Run();
    gameScreen_->GetResponseMenu()->ChooseResponse(1);
    ASSERT_EQ(notebook_->State(), SlidePanel::kOpen);
    Click(1);
    ASSERT_EQ(vm_.chosenValue, 5);
    const Rect open = notebook_->OpenRect();
    // Straight after the pick the page has hidden, so the blue screen shows at its corner.
    ASSERT_EQ(screen->GetPixel(open.left, open.top), blue);
    // The script takes the topic and offers its replies again: in the notebook.
    ASSERT_EQ(vm_.ResumeAfterChoice(), 1);
    vm_.Run();
    EXPECT_EQ(notebook_->State(), SlidePanel::kOpen);
    EXPECT_EQ(notebook_->IsVisible(), 1);
    EXPECT_EQ(notebook_->Lines().count, 2);
    EXPECT_EQ(screen->GetPixel(open.left, open.top), screen->SetColorRGB(255, 0, 0));
    // The page takes a second pick, then Done brings the replies back.
    Click(0);
    EXPECT_EQ(vm_.chosenValue, 4);
    ASSERT_EQ(vm_.ResumeAfterChoice(), 1);
    vm_.Run();
    ASSERT_EQ(notebook_->IsVisible(), 1);
    gameScreen_->GetResponseMenu()->Clear();
    Click(NotebookPanel::kCloseQuad);
    EXPECT_TRUE(gameScreen_->GetResponseMenu()->Visible());
}

}  // namespace
