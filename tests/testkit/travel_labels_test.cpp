#include "testkit/travel_labels.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "testkit/label_painter.h"
#include "testkit/outline_font.h"
#include "testkit/travel_data.h"
#include "tests/testkit/member_pictures.h"
#include "windows/hot_quad.h"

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

// The five buttons: each a face that is the shape the panel hit-tests, see-through around it,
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
            // The face is the shape as the panel hit-tests it, pixel for pixel, in both frames;
            // the picture's top right corner is not on it.
            const int32_t* q = button.shape;
            const HotQuad hot(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]);
            int differing = 0;
            for (int frame = 0; frame < 2; ++frame)
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < p.width; ++x)
                        differing +=
                            (p.At(x, frame * height + y) != 0xFC00FCu) != (hot.Contains(x, y) != 0);
            EXPECT_EQ(differing, 0);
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
