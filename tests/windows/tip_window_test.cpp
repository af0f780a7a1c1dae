/*
 * Checks the tip window's placement and painting against a synthetic font and a solid texture, so
 * every size and pixel value can be predicted. A tip opens with its top-left corner at the
 * bottom-right point (x1, y1) of its subject rectangle. When it would cross the screen's right or
 * bottom edge it moves to the left of x0 or above y0, clamped at 0. The fixture tests use the 640
 * by 480 screen, and PlaceTip is also run on its own for 800 by 600. The tip fills with the dialog
 * texture, draws a frame and its text, is never found by hit testing, and puts back the screen it
 * covered when it is destroyed.
 */
#include "windows/tip_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../graphics/aa_font_fixture.h"
#include "graphics/canvas16.h"
#include "window_fixture.h"

namespace {

// Every printable character five pixels wide, lines twelve high: a tip is 5 n + 8 by 20.
constexpr int kGlyph = 5;
constexpr int kLine = 12;

class TipWindowTest : public WindowFixture {
protected:
    void SetUp() override {
        // Codes 33 to 126 advance five pixels with 4 by 2 art, and the space advances five and
        // draws nothing, so a text's width depends only on how many characters it has.
        testkit::AaFontGlyphs spec;
        spec.SetLineHeight(kLine);
        for (int c = 33; c < 127; ++c)
            spec.glyphs[c] = testkit::AaGlyph::FromArt(kGlyph, {"####", "####"});
        spec.glyphs[' '] = testkit::AaGlyph::FromArt(kGlyph, {});
        font_ = aa_test::Attach(testkit::WriteAaFont(spec));
        // Tip sizes follow this font: "Lamp" gives 4 × 5 + 8 = 28 pixels wide.
        Screen()->aaFont = font_.get();
        // One flat colour over the whole 16 by 16 tile, so any pixel the texture covers reads
        // textureColour_ whatever the tile offset.
        texture_ = std::make_unique<Canvas16>(16, 16);
        texture_->fillFlag = 1;
        textureColour_ = texture_->SetColorRGB(40, 80, 120);
        texture_->Rectangle(0, 0, 15, 15);
        winMan_->SetDlgTexture(texture_.get());
    }
    // Both pointers go back to null before font_ and texture_ are destroyed with this class, which
    // happens before the base class destroys the manager that still holds them.
    void TearDown() override {
        winMan_->SetDlgTexture(nullptr);
        Screen()->aaFont = nullptr;
    }
    // How many pixels of r have the given value.
    int Count(const Rect& r, uint32_t value) {
        int n = 0;
        for (uint32_t p : Area(r))
            n += p == value;
        return n;
    }

    std::unique_ptr<AAFont> font_;
    std::unique_ptr<Canvas16> texture_;
    uint32_t textureColour_ = 0;
};

TEST_F(TipWindowTest, ATipOpensBelowRightOfItsSubjectAndGivesTheScreenBack) {
    Pattern();
    const Rect around(120, 100, 200, 160, 0);
    const std::vector<uint32_t> before = Area(around);

    // The subject is (100,100)-(140,120), so the tip starts at (140,120), and a size of 28 by 20
    // takes it to (167,139).
    auto tip = std::make_unique<TipWindow>(nullptr, 100, 100, 140, 120, "Lamp");
    EXPECT_EQ(tip->WindowRect(), Rect(140, 120, 167, 139, 0));
    EXPECT_TRUE(tip->IsVisible());
    EXPECT_STREQ(tip->GetText(), "Lamp");
    // Texture inside, the frame round it, the text in white over its black shadow.
    EXPECT_EQ(Pixel(165, 137), textureColour_);
    EXPECT_NE(Pixel(140, 120), textureColour_);
    const Rect inner(141, 121, 166, 138, 0);
    // Four glyphs of 4 by 2 art light at most 32 pixels in all.
    EXPECT_GT(Count(inner, Screen()->SetColorRGB(255, 255, 255)), 20);
    EXPECT_GT(Count(inner, Screen()->SetColorRGB(0, 0, 0)), 4);
    // It never catches the pointer.
    EXPECT_NE(winMan_->InWindow(150, 130), tip.get());

    // Painted over and refreshed, it draws itself again.
    Screen()->fillFlag = 1;
    Screen()->SetColor(0);
    Screen()->Rectangle(140, 120, 167, 139);
    // A refresh without repaint leaves the black in place; only OnRefresh(1) redraws.
    tip->OnRefresh(0);
    EXPECT_EQ(Pixel(165, 137), 0u);
    tip->OnRefresh(1);
    EXPECT_EQ(Pixel(165, 137), textureColour_);

    tip.reset();
    // The refresh did not take a new picture: the screen under the tip is the one first saved.
    EXPECT_EQ(Area(around), before);
}

TEST_F(TipWindowTest, AtTheEdgesTheTipTurnsLeftAndUp) {
    struct Case {
        const char* what;
        int x0, y0, x1, y1;
        std::string text;
        Rect expected;
    };
    const std::string wide(130, 'x');  // 658 pixels: wider than the screen
    // Right edge: starting at x1 = 639, the 28-pixel tip would run off, so it ends at x0 - 1 = 599
    // and starts at 572. Too wide: 600 - 658 is negative, so the left edge clamps to 0 and the tip
    // keeps its full 658-pixel width. Fits exactly: 612 + 27 = 639 and 460 + 19 = 479 are both on
    // screen.
    const Case cases[] = {
        {"right edge", 600, 100, 639, 120, "Lamp", Rect(572, 120, 599, 139, 0)},
        {"bottom", 100, 450, 140, 479, "Lamp", Rect(140, 430, 167, 449, 0)},
        {"corner", 600, 450, 639, 479, "Lamp", Rect(572, 430, 599, 449, 0)},
        {"too wide", 600, 100, 639, 120, wide, Rect(0, 120, 657, 139, 0)},
        {"fits exactly", 100, 100, 612, 460, "Lamp", Rect(612, 460, 639, 479, 0)},
    };
    for (const Case& c : cases) {
        TipWindow tip(nullptr, c.x0, c.y0, c.x1, c.y1, c.text.c_str());
        EXPECT_EQ(tip.WindowRect(), c.expected) << c.what;
    }
}

TEST(TipPlacementTest, BothScreenWidths) {
    struct Case {
        int x0, y0, x1, y1, w, h, screenW, screenH;
        Point expected;
    };
    // On 800 by 600 the first subject fits to the right (639 + 28 ≤ 800). The 760-799 subject
    // turns left to 760 - 28 = 732, and y1 = 599 turns up to 570 - 20 = 550. The last case turns
    // both ways to -10 and clamps each coordinate to 0.
    const Case cases[] = {
        {600, 100, 639, 120, 28, 20, 640, 480, Point(572, 120)},
        {600, 100, 639, 120, 28, 20, 800, 600, Point(639, 120)},
        {760, 100, 799, 120, 28, 20, 800, 600, Point(732, 120)},
        {100, 570, 140, 599, 28, 20, 800, 600, Point(140, 550)},
        {100, 460, 140, 479, 28, 20, 800, 600, Point(140, 479)},
        {20, 10, 790, 590, 30, 20, 800, 600, Point(0, 0)},
    };
    for (const Case& c : cases) {
        const Point at = PlaceTip(c.x0, c.y0, c.x1, c.y1, c.w, c.h, c.screenW, c.screenH);
        EXPECT_EQ(at, c.expected) << c.x1 << "," << c.y1 << " on " << c.screenW;
    }
}

}  // namespace
