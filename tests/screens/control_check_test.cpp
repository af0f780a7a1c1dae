// The tour's checks of what the screen shows where the next clicks go, against faults planted in
// the dump after the program wrote it: what the program drew, erased or drawn over afterwards
// outside the windows' paint. A button half erased the way a strip refresh once erased the
// forced choice's Go and lock (the strip area of the panel's picture copied over them, nothing
// drawn again) fails the check of its face, where a check that asks only that something is drawn
// there passes it. And in walks of the program, with the references taken as retaken from the
// planted dumps: the load dialog's Delete Game and a reply row erased fail both the reading of
// their texts and the windows' faces painted again beside the dump, a tab of the configuration
// screen erased fails the check of its picture; the Move icon under the pointer drawn over by the
// view beside it, and the letter in its inventory slot half erased, fail the check of their
// pictures; a step of the stair drawn as the view without it fails the check of the 3-D view's
// object. (Faults in the program's own drawing and making of controls, which its paint run again
// repeats, are planted in the program itself: planted_faults_test.cpp.)
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "testkit/build_paths.h"
#include "testkit/sample_game.h"
#include "testkit/sample_story.h"
#include "testkit/sanitized_build.h"
#include "testkit/save_game_writer.h"
#include "testkit/travel_data.h"
#include "tests/screens/check_failures.h"
#include "tests/screens/screen_tour.h"

namespace {

namespace fs = std::filesystem;
using screens::FaceMatch;
using screens::Rect;
using screens::Step;

struct PlantedCase {
    screens::Face face;
    Rect button;   // the button's window
    Rect control;  // the rectangle the walk once checked
};

TEST(ControlCheck, AButtonHalfErasedByTheStripAreaFailsItsFaceCheck) {
    screens::RgbPicture picture;
    std::string error;
    ASSERT_TRUE(screens::ReadPng(
        fs::path(WARDHALL_SOURCE_DIR) / "tests" / "screens" / "expected" / "travel-modal.png",
        picture, error))
        << error;
    // The strip area of the panel open at the left edge of a 640 x 480 screen.
    const Rect area{15, 129, 273 - 15 + 1, 452 - 129 + 1};
    const PlantedCase cases[] = {
        {screens::Released("travgo.gif", 0, 401), {0, 401, 50, 55}, {0, 395, 60, 30}},
        {screens::Released("travlk.gif", 255, 444), {255, 444, 22, 33}, {251, 440, 32, 40}},
    };
    const screens::Screen whole = screens::FromPicture(picture);
    ASSERT_TRUE(whole.Valid());
    for (const PlantedCase& c : cases) {
        SCOPED_TRACE(c.face.picture);
        const FaceMatch before = screens::MatchFace(whole, c.face);
        ASSERT_GT(before.drawn, 0);
        EXPECT_EQ(before.differing, 0);
        // The panel's plain face over the part of the button inside the strip area.
        screens::RgbPicture erased = picture;
        int planted = 0;
        for (int y = std::max(area.y, c.button.y);
             y < std::min(area.y + area.height, c.button.y + c.button.height); ++y)
            for (int x = std::max(area.x, c.button.x);
                 x < std::min(area.x + area.width, c.button.x + c.button.width); ++x) {
                erased.Set(x, y, testkit::kTravelPanelFace);
                ++planted;
            }
        ASSERT_GT(planted, 0);
        const screens::Screen half = screens::FromPicture(erased);
        const FaceMatch after = screens::MatchFace(half, c.face);
        EXPECT_EQ(after.differing, planted);
        EXPECT_LT(after.differing, after.drawn);  // half erased, not gone
        EXPECT_TRUE(screens::SomethingDrawn(half, c.control));
    }
}

// The list the program writes beside a dump, read: the shown windows (a class with blanks
// too), and the clicks probed, each with the window it reaches or none. A line that does not read
// so is left out.
TEST(ControlCheck, TheWindowListIsReadWithItsClicks) {
    const screens::WindowList list = screens::ReadWindowList(
        "Window -1 0 0 639 479\n"
        "(anonymous namespace)::Pad 4 10 20 29 49\n"
        "click 317 49 ImageButton 5 248 36 385 62\n"
        "click 9 9 -\n"
        "Button x 1 2 3 4\n"
        "1 2 3 4 5\n"
        "click 1 ImageButton 5 248 36 385 62\n"
        "click 3 4 Button 1 2 3\n");
    ASSERT_EQ(list.shown.size(), 2u);
    EXPECT_EQ(list.shown[0].kind, "Window");
    EXPECT_EQ(list.shown[0].id, -1);
    EXPECT_EQ(list.shown[0].box.width, 640);
    EXPECT_EQ(list.shown[1].kind, "(anonymous namespace)::Pad");
    EXPECT_EQ(list.shown[1].id, 4);
    EXPECT_EQ(list.shown[1].box.x, 10);
    EXPECT_EQ(list.shown[1].box.y, 20);
    EXPECT_EQ(list.shown[1].box.width, 20);
    EXPECT_EQ(list.shown[1].box.height, 30);
    ASSERT_EQ(list.clicks.size(), 2u);
    EXPECT_EQ(list.clicks[0].x, 317);
    EXPECT_EQ(list.clicks[0].y, 49);
    ASSERT_TRUE(list.clicks[0].reached);
    EXPECT_EQ(list.clicks[0].window.kind, "ImageButton");
    EXPECT_EQ(list.clicks[0].window.id, 5);
    EXPECT_EQ(list.clicks[0].window.box.width, 138);
    EXPECT_EQ(list.clicks[1].x, 9);
    EXPECT_FALSE(list.clicks[1].reached);
}

// A control erased in a dump after its paint: where it stands, what the window under it shows
// beside it, the rectangle's pixels taken from (fromX, fromY) on; with 'oneRow' the row there is
// drawn down over every row (where the window under it shows no more than that). 'place', when
// it is not empty, is the whole place the tour once checked, of which 'control' is the part
// erased.
struct Erased {
    Rect control;
    int fromX = 0;
    int fromY = 0;
    bool oneRow = false;
    Rect place{};
};
void Erase(screens::Screen& dump, const Erased& e) {
    const Rect& r = e.control;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            dump.pixels[static_cast<size_t>(r.y + y) * dump.width + r.x + x] =
                dump.At(e.fromX + x, e.fromY + (e.oneRow ? 0 : y));
}

class ErasedAfterPaint : public screens::ScreenTour {
protected:
    // The check is the harness's, the same in every build; the sanitized program, three times
    // slower, is walked by the tour's own steps (docs/ci.md).
    void SetUp() override {
        if (testkit::SanitizedBuild())
            GTEST_SKIP() << "the erased controls are walked in the plain build only";
        ScreenTour::SetUp();
    }
    // Walks with the control of each step named in 'erased' erased in its dump, the references as
    // though retaken; each expected failure must be reported once, and nothing else.
    void WalkErased(const std::map<std::string, Erased>& erased,
                    const std::vector<std::string>& args, int end,
                    const std::vector<screens::ExpectedFailure>& expected) {
        actualDir_ = dir_ / "planted";
        retaken_ = true;
        std::set<std::string> notOneColour;
        plant_ = [&](const std::string& step, screens::Screen& dump) {
            if (const auto found = erased.find(step); found != erased.end()) {
                Erase(dump, found->second);
                // What the tour once asked of such a control, something other than one colour,
                // the erased one has.
                const Erased& e = found->second;
                if (screens::SomethingDrawn(dump, e.place.width > 0 ? e.place : e.control))
                    notOneColour.insert(step);
            }
        };
        testing::TestPartResultArray failures;
        {
            testing::ScopedFakeTestPartResultReporter reporter(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                &failures);
            Walk(args, end, {{"WARDHALL_LOCAL_TIME", "2026-03-14 09:26:53"}});
        }
        for (const auto& [step, e] : erased)
            EXPECT_EQ(notOneColour.count(step), 1u) << step;
        screens::ExpectFailures(failures, expected);
    }
};

// The gatehouse, Ann Lee with a saved game: F3's load dialog with its Delete Game, then the
// console's Configure and the configuration screen's first page with the second tab. Each is
// erased in its dump: Delete Game's caption is not read and the dump is not as the windows paint
// it; the tab is not its picture. The console's step (not erased) does not fail.
TEST_F(ErasedAfterPaint, ADialogButtonAndATabErasedFailAfterTheReferencesAreRetaken) {
    const Rect deleteGame{486, 420, 120, 30};
    const Rect secondTab{185 + 90, 86, 82, 40};
    PutAnnLeeWithAGatehouseSave(0);
    Move(3200, 320, 300);
    Key(3500, "F3");
    Shot(4300, Step("load-dialog").Control(screens::DialogButton(1000, 2004)));
    Key(4500, "ESCAPE");
    Move(5500, 320, 0);
    Shot(6800, Step("console-gatehouse").Control(screens::Released("config.gif", 69 + 179, 36)));
    Click(7000, 318, 49);
    Shot(8000,
         Step("config-brightness").Control(screens::ConfigTab(1, false), screens::ConfigPage(0)));
    Key(8500, "ESCAPE");
    // Under the button the dialog's texture, as it shows left of it; under the tab the page's
    // dotted face, as it shows left of the tabs.
    WalkErased({{"load-dialog", {deleteGame, deleteGame.x - 240, deleteGame.y}},
                {"config-brightness", {secondTab, secondTab.x - 180, secondTab.y}}},
               {"/R7", "/I"}, 9500,
               {{"load-dialog", "does not show \"Delete &Game\""},
                {"load-dialog", "is not shown as the windows paint it again"},
                {"config-brightness", "the control cfgtab.gif at (270, 86) is not drawn whole"}});
}

// The keeper's scene, its three replies: the second row erased in the dump is not read and the
// dump is not as the menu paints it; the first, drawn, does not fail.
TEST_F(ErasedAfterPaint, AReplyRowErasedFailsAfterTheReferencesAreRetaken) {
    const int font = testkit::SampleInterfaceFontHeight();
    const int line = font + 2 * (font / 8);
    // Row 1's band of text, inside its box, clear of the row above's.
    const Rect erased{340, screens::KeeperReplyY(1) - line / 2 + 7, 150, line - 3};
    Move(3000, 480, screens::KeeperReplyY(0));
    Shot(3200, Step("scene-reply-pointed")
                   .Control(screens::KeeperReply(0))
                   .Control(screens::KeeperReply(1)));
    // Under the row the menu's box, as its line above the row's shows.
    WalkErased({{"scene-reply-pointed", {erased, erased.x, erased.y - 1, true}}},
               {"/D", "/C1", "/I"}, 4000,
               {{"scene-reply-pointed", "does not show \"Ask about something in the notebook\""},
                {"scene-reply-pointed", "is not shown as the windows paint it again"}});
}

// The gatehouse's stair: its Move icon, under the pointer, drawn over in the dump by the view
// above it fails the check of its picture; the view at rest before it does not.
TEST_F(ErasedAfterPaint, AVerbIconDrawnOverFailsAfterTheReferencesAreRetaken) {
    const Rect stairStep{70, 310, 20, 20};
    const screens::Icon move{"MOVE.FLC", 66, 251};
    PutAnnLeeWithAGatehouseSave(0);
    Move(3200, 600, 200);
    Shot(4800, Step("gatehouse-at-rest").Target(stairStep));
    Click(5000, stairStep.x + 10, stairStep.y + 10);
    Move(5300, 80, 269);
    Shot(6300, Step("stair-verb-menu").Target(move));
    Move(6500, 600, 200);
    const Rect icon{move.x, move.y, 28, 39};
    WalkErased({{"stair-verb-menu", {icon, icon.x, icon.y - 60}}}, {"/R7", "/I"}, 7000,
               {{"stair-verb-menu", " is not drawn whole"}});
}

// The keeper's scene: the letter she gives, offered in the inventory, its upper half erased in
// the dump (the empty slot's well beside it drawn there) fails the check of its picture.
TEST_F(ErasedAfterPaint, AnItemHalfErasedFailsAfterTheReferencesAreRetaken) {
    const Rect slot{368, 192, 56, 56};
    Click(3500, 480, screens::KeeperReplyY(0));
    Click(5000, 480, screens::KeeperReplyY(2));
    Move(5300, 560, 330);
    Shot(5900,
         Step("scene-inventory").Target(screens::Item(testkit::kStoryLetter, slot.x, slot.y)));
    Move(6100, 600, 330);
    WalkErased(
        {{"scene-inventory",
          {{slot.x, slot.y, slot.width, slot.height / 2}, slot.x + 64, slot.y, false, slot}}},
        {"/D", "/C1", "/I"}, 6500, {{"scene-inventory", " is not drawn whole"}});
}

// The gatehouse at rest: the stair's middle step drawn over in the dump by what the view drawn
// again without it shows there (the wall and floor behind) fails the check of the object, though
// the place is more than one colour.
TEST_F(ErasedAfterPaint, AnObjectOfTheViewDrawnOverFailsAfterTheReferencesAreRetaken) {
    const Rect step{70, 310, 20, 20};
    PutAnnLeeWithAGatehouseSave(0);
    Move(3200, 600, 200);
    Shot(4800, Step("gatehouse-at-rest").Target(step, testkit::kStoryStairObjects[1]));
    actualDir_ = dir_ / "planted";
    retaken_ = true;
    bool notOneColour = false;
    plant_ = [&](const std::string&, screens::Screen& dump) {
        const screens::Screen without = screens::ReadScreen(Get("VIEW0000.TGA"));
        ASSERT_TRUE(without.Valid());
        for (int y = step.y; y < step.y + step.height; ++y)
            for (int x = step.x; x < step.x + step.width; ++x)
                dump.pixels[static_cast<size_t>(y) * dump.width + x] = without.At(x, y);
        notOneColour = screens::SomethingDrawn(dump, step);
    };
    testing::TestPartResultArray failures;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        Walk({"/R7", "/I"}, 5500, {{"WARDHALL_LOCAL_TIME", "2026-03-14 09:26:53"}});
    }
    EXPECT_TRUE(notOneColour);
    ASSERT_EQ(failures.size(), 1);
    const std::string message = failures.GetTestPartResult(0).message();
    EXPECT_NE(
        message.find("step gatehouse-at-rest: the object 3 at (70, 310) 20 x 20 is not shown"),
        std::string::npos)
        << message;
}

}  // namespace
