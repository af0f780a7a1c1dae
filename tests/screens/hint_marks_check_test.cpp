// The tour's marks of achieved hints, against a planted fault: the achieved steps of a topic
// drawn red with no marker (as a revealed hint is drawn) fail the checks the hint walk makes of
// them, which hold even where the reference picture was rewritten over the fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testkit/build_paths.h"
#include "tests/screens/hint_marks.h"
#include "tests/screens/screen_tour.h"

namespace {

namespace fs = std::filesystem;
using screens::Rect;

TEST(HintMarksCheck, AchievedHintsDrawnRedWithoutTheirMarkersFailTheirChecks) {
    screens::RgbPicture picture;
    std::string error;
    ASSERT_TRUE(screens::ReadPng(
        fs::path(WARDHALL_SOURCE_DIR) / "tests" / "screens" / "expected" / "hints-achieved.png",
        picture, error))
        << error;
    // The rows where the walk's achieved steps begin.
    const int achieved[] = {0, 2, 9};
    const screens::Screen shown = screens::FromPicture(picture);
    ASSERT_TRUE(shown.Valid());
    for (const int r : achieved) {
        SCOPED_TRACE(r);
        const screens::FaceMatch marker = screens::MatchFace(shown, screens::HintMarker(r));
        ASSERT_GT(marker.drawn, 0);
        EXPECT_EQ(marker.differing, 0);
        EXPECT_GT(
            screens::PixelsOfColour(shown, screens::HintTextRow(r), screens::kAchievedHintColour),
            0);
    }
    // The fault: every green pixel of the text area red, and the marker column's squares black
    // where the markers stood (as the screen draws a revealed hint's row).
    const Rect textArea{73, 139, 598 - 73 + 1, 426 - 139 + 1};
    screens::RgbPicture planted = picture;
    int recoloured = 0;
    for (int y = textArea.y; y < textArea.y + textArea.height; ++y)
        for (int x = textArea.x; x < textArea.x + textArea.width; ++x)
            if (planted.At(x, y) == screens::kAchievedHintColour) {
                planted.Set(x, y, screens::kRevealedHintColour);
                ++recoloured;
            }
    ASSERT_GT(recoloured, 0);
    for (const int r : achieved)
        for (int y = 144 + 24 * r; y <= 162 + 24 * r; ++y)
            for (int x = 34; x <= 52; ++x)
                planted.Set(x, y, 0x000000);
    const screens::Screen faulty = screens::FromPicture(planted);
    for (const int r : achieved) {
        SCOPED_TRACE(r);
        EXPECT_GT(screens::MatchFace(faulty, screens::HintMarker(r)).differing, 0);
        EXPECT_EQ(
            screens::PixelsOfColour(faulty, screens::HintTextRow(r), screens::kAchievedHintColour),
            0);
    }
}

}  // namespace
