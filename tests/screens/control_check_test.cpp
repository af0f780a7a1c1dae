// The tour's check of the controls where the next clicks go, against planted faults: a button
// half erased the way a strip refresh once erased the forced choice's Go and lock (the strip area
// of the panel's picture copied over them, nothing drawn again) fails the check of its face,
// where a check that asks only that something is drawn there passes it. And in walks of the
// program, with the references taken as retaken from the planted dumps: the load dialog's
// Delete Game, a tab of the configuration screen and a reply row, each left undrawn in its dump,
// fail the check against what the windows draw of themselves. The places the game draws outside
// the windows' paint the same: the Move icon under the pointer drawn over by the view beside it,
// and the letter in its inventory slot half erased, fail the check of their pictures; a step of
// the stair drawn as the view without it fails the check of the 3-D view's object.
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
#include "tests/screens/player_tour.h"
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

// A control left undrawn in a dump: where it stands, what the window under it shows beside it,
// the rectangle's pixels taken from (fromX, fromY) on; with 'oneRow' the row there is drawn
// down over every row (where the window under it shows no more than that). 'place', when it is
// not empty, is the whole place the tour once checked, of which 'control' is the part undrawn.
struct Undrawn {
    Rect control;
    int fromX = 0;
    int fromY = 0;
    bool oneRow = false;
    Rect place{};
};
void Undraw(screens::Screen& dump, const Undrawn& u) {
    const Rect& r = u.control;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            dump.pixels[static_cast<size_t>(r.y + y) * dump.width + r.x + x] =
                dump.At(u.fromX + x, u.fromY + (u.oneRow ? 0 : y));
}

class PlantedControls : public screens::ScreenTour {
protected:
    // The check is the harness's, the same in every build; the sanitized program, three times
    // slower, is walked by the tour's own steps (docs/ci.md).
    void SetUp() override {
        if (testkit::SanitizedBuild())
            GTEST_SKIP() << "the planted controls are walked in the plain build only";
        ScreenTour::SetUp();
    }
    // Walks with the control of each step named in 'undrawn' left undrawn in its dump, the
    // references as though retaken; the failures go to 'failures'.
    void WalkUndrawn(const std::map<std::string, Undrawn>& undrawn,
                     const std::vector<std::string>& args, int end,
                     testing::TestPartResultArray& failures,
                     const std::vector<std::pair<std::string, std::string>>& environment = {
                         {"WARDHALL_LOCAL_TIME", "2026-03-14 09:26:53"}}) {
        actualDir_ = dir_ / "planted";
        retaken_ = true;
        plant_ = [this, undrawn](const std::string& step, screens::Screen& dump) {
            if (const auto found = undrawn.find(step); found != undrawn.end()) {
                Undraw(dump, found->second);
                // What the tour once asked of such a control, something other than one colour,
                // the undrawn one has.
                const Undrawn& u = found->second;
                if (screens::SomethingDrawn(dump, u.place.width > 0 ? u.place : u.control))
                    notOneColour_.insert(step);
            }
        };
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        Walk(args, end, environment);
    }
    // Each failure is the control check's (its message holds 'failed'), at a step of 'undrawn',
    // one for each; each undrawn control is more than one colour.
    void ExpectEachFailsOnce(const testing::TestPartResultArray& failures,
                             const std::map<std::string, Undrawn>& undrawn,
                             const std::string& failed = " is not shown as the windows draw it") {
        for (const auto& [step, r] : undrawn)
            EXPECT_EQ(notOneColour_.count(step), 1u) << step;
        ASSERT_EQ(failures.size(), static_cast<int>(undrawn.size()));
        std::map<std::string, int> failedAt;
        for (int i = 0; i < failures.size(); ++i) {
            const std::string message = failures.GetTestPartResult(i).message();
            EXPECT_NE(message.find(failed), std::string::npos) << message;
            for (const auto& [step, r] : undrawn)
                failedAt[step] += message.find("step " + step + ": ") != std::string::npos;
        }
        for (const auto& [step, r] : undrawn)
            EXPECT_EQ(failedAt[step], 1) << step;
    }
    std::set<std::string> notOneColour_;
};

// The gatehouse, Ann Lee with a saved game: F3's load dialog with its Delete Game, then the
// console's Configure and the configuration screen's first page with the second tab. Each is
// undrawn in its dump; each step fails, the console's (not undrawn) does not.
TEST_F(PlantedControls, ADialogButtonAndATabNotDrawnFailAfterTheReferencesAreRetaken) {
    const Rect deleteGame{486, 420, 120, 30};
    const Rect secondTab{185 + 90, 86, 82, 40};
    PutAnnLeeWithAGatehouseSave(0);
    Move(3200, 320, 300);
    Key(3500, "F3");
    Shot(4300, Step("load-dialog").Control(deleteGame));
    Key(4500, "ESCAPE");
    Move(5500, 320, 0);
    Shot(6800, Step("console-gatehouse").Control(screens::Released("config.gif", 69 + 179, 36)));
    Click(7000, 318, 49);
    Shot(8000, Step("config-brightness").Control(secondTab));
    Key(8500, "ESCAPE");
    // Under the button the dialog's texture, as it shows left of it; under the tab the page's
    // dotted face, as it shows left of the tabs.
    const std::map<std::string, Undrawn> undrawn = {
        {"load-dialog", {deleteGame, deleteGame.x - 240, deleteGame.y}},
        {"config-brightness", {secondTab, secondTab.x - 180, secondTab.y}}};
    testing::TestPartResultArray failures;
    WalkUndrawn(undrawn, {"/R7", "/I"}, 9500, failures);
    ExpectEachFailsOnce(failures, undrawn);
}

// The keeper's scene, its three replies: the second row undrawn in the dump fails; the first,
// drawn, does not.
TEST_F(PlantedControls, AReplyRowNotDrawnFailsAfterTheReferencesAreRetaken) {
    const int font = testkit::SampleInterfaceFontHeight();
    const int line = font + 2 * (font / 8);
    int top = 480 - (5 * line + 2 * 5);
    if (const int bottom = 3 * line + top + 2 * 5 - 1; bottom >= 420) top -= bottom - 420 + 4;
    const auto reply = [&](int i) { return Rect{340, top + i * line + line / 2 - 5, 150, 10}; };
    Move(3000, 480, top + line / 2);
    Shot(3200, Step("scene-reply-pointed").Control(reply(0)).Control(reply(1)));
    // Under the row the menu's box, as its line above the row's shows.
    const std::map<std::string, Undrawn> undrawn = {
        {"scene-reply-pointed", {reply(1), reply(1).x, reply(1).y - 1, true}}};
    testing::TestPartResultArray failures;
    WalkUndrawn(undrawn, {"/D", "/C1", "/I"}, 4000, failures);
    ExpectEachFailsOnce(failures, undrawn);
}

// The gatehouse's stair: its Move icon, under the pointer, drawn over in the dump by the view
// above it fails the check of its picture; the view at rest before it does not.
TEST_F(PlantedControls, AVerbIconDrawnOverFailsAfterTheReferencesAreRetaken) {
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
    const std::map<std::string, Undrawn> undrawn = {
        {"stair-verb-menu", {icon, icon.x, icon.y - 60}}};
    testing::TestPartResultArray failures;
    WalkUndrawn(undrawn, {"/R7", "/I"}, 7000, failures);
    ExpectEachFailsOnce(failures, undrawn, " is not drawn whole");
}

// The keeper's scene: the letter she gives, offered in the inventory, its upper half erased in
// the dump (the empty slot's well beside it drawn there) fails the check of its picture.
TEST_F(PlantedControls, AnItemHalfErasedFailsAfterTheReferencesAreRetaken) {
    const int font = testkit::SampleInterfaceFontHeight();
    const int line = font + 2 * (font / 8);
    int top = 480 - (5 * line + 2 * 5);
    if (const int bottom = 3 * line + top + 2 * 5 - 1; bottom >= 420) top -= bottom - 420 + 4;
    const auto row = [&](int i) { return top + i * line + line / 2; };
    const Rect slot{368, 192, 56, 56};
    Click(3500, 480, row(0));
    Click(5000, 480, row(2));
    Move(5300, 560, 330);
    Shot(5900,
         Step("scene-inventory").Target(screens::Item(testkit::kStoryLetter, slot.x, slot.y)));
    Move(6100, 600, 330);
    const std::map<std::string, Undrawn> undrawn = {
        {"scene-inventory",
         {{slot.x, slot.y, slot.width, slot.height / 2}, slot.x + 64, slot.y, false, slot}}};
    testing::TestPartResultArray failures;
    WalkUndrawn(undrawn, {"/D", "/C1", "/I"}, 6500, failures);
    ExpectEachFailsOnce(failures, undrawn, " is not drawn whole");
}

// The gatehouse at rest: the stair's middle step, where the view drawn again without it shows
// the wall and floor behind, drawn so in the dump (the step never drawn) fails the check of the
// object, though the place is more than one colour.
TEST_F(PlantedControls, AnObjectOfTheViewNotDrawnFailsAfterTheReferencesAreRetaken) {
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
