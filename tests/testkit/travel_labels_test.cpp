#include "testkit/travel_labels.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "testkit/label_painter.h"
#include "testkit/outline_font.h"
#include "testkit/travel_data.h"
#include "tests/testkit/member_pictures.h"

namespace testkit {
namespace {

// Pixels in rows [top, bottom] dark enough to be the name's ink.
int Ink(const Picture& p, int top, int bottom) {
    int ink = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < p.width; ++x)
            ink += Luminance(p.At(x, y)) < 0.03;
    return ink;
}

class TravelLabelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (OutlineFaceFile(OutlineFace::kSansBold).empty() ||
            OutlineFaceFile(OutlineFace::kSansCondensedBold).empty())
            GTEST_SKIP() << "built without FreeType or the DejaVu fonts";
    }
};

// Each destination's square and large picture keep its colour (the strip's slots are told by
// it) and carry its name: "Gatehouse" (7) and "Archive" (8) differ in their ink.
TEST_F(TravelLabelsTest, DestinationPicturesAreNamedOnTheirColour) {
    std::vector<LibraryMember> members = TravelLibraryMembers({7, 8});
    ASSERT_TRUE(LabelTravelPictures(members));
    const auto labelled = ByName(members);
    for (int id : {7, 8}) {
        SCOPED_TRACE(id);
        char name[16];
        std::snprintf(name, sizeof name, "trav%03d.gif", id);
        const Picture strip = Decode(labelled.at(name));
        ASSERT_EQ(strip.width, 56);
        ASSERT_EQ(strip.height, 56);
        EXPECT_EQ(strip.At(0, 0), 0xFC00FCu);  // see-through, as the plain one
        EXPECT_EQ(strip.At(20, 5), TravelColour(id));
        EXPECT_EQ(strip.At(20, 50), TravelColour(id));
        EXPECT_GT(Ink(strip, 10, 45), 30);
        std::snprintf(name, sizeof name, "pict%03d.gif", id);
        const Picture info = Decode(labelled.at(name));
        ASSERT_EQ(info.width, kTravelInfoSide);
        ASSERT_EQ(info.height, kTravelInfoSide);
        // The name in the upper half, clear of the Go button over the lower left corner.
        EXPECT_GT(Ink(info, 20, 90), 60);
        EXPECT_EQ(Ink(info, 110, kTravelInfoSide - 1), 0);
    }
    EXPECT_NE(Decode(labelled.at("trav007.gif")).rgb, Decode(labelled.at("trav008.gif")).rgb);
}

// The five buttons: each a face inside the shape the panel hit-tests, see-through around it,
// with a sign at rest (the lower frame) and pressed (the upper).
// At either screen width.
TEST_F(TravelLabelsTest, PanelButtonsCarryTheirSigns) {
    for (int screenWidth : {640, 800}) {
        std::vector<LibraryMember> members = TravelPanelPictures(screenWidth);
        ASSERT_TRUE(LabelTravelPictures(members, screenWidth));
        const auto labelled = ByName(members);
        for (const TravelButtonShape& button : TravelButtonShapes(screenWidth)) {
            SCOPED_TRACE(std::to_string(screenWidth) + " " + button.name);
            int width = 0, height = 0;
            TravelButtonSize(button, width, height);
            const Picture p = Decode(labelled.at(button.name));
            ASSERT_GE(p.width, width);
            ASSERT_EQ(p.height, 2 * height);
            // Every corner of the shape is on the face; the picture's top right corner is not.
            for (int i = 0; i < 4; ++i)
                EXPECT_NE(p.At(button.shape[2 * i], height + button.shape[2 * i + 1]), 0xFC00FCu)
                    << i;
            EXPECT_EQ(p.At(p.width - 1, height), 0xFC00FCu);
            for (int frame = 0; frame < 2; ++frame) {
                int sign = 0;
                for (int y = frame * height; y < (frame + 1) * height; ++y)
                    for (int x = 0; x < p.width; ++x)
                        sign += Luminance(p.At(x, y)) > 0.6;
                EXPECT_GT(sign, 12) << frame;
            }
        }
    }
}

}  // namespace
}  // namespace testkit
