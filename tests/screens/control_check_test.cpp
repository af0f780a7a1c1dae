// The tour's check of the controls where the next clicks go, against planted faults: a button
// half erased the way a strip refresh once erased the forced choice's Go and lock (the strip area
// of the panel's picture copied over them, nothing drawn again) fails the check of its face,
// where the check of its rectangle, which asks only that something is drawn there, passes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "testkit/build_paths.h"
#include "testkit/travel_data.h"
#include "tests/screens/screen_tour.h"

namespace {

namespace fs = std::filesystem;
using screens::FaceMatch;
using screens::Rect;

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

}  // namespace
