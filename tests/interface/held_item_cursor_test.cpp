/*
 * Tests the cursor that carries a held item's picture over a 640 x 480 screen. Take loads the
 * item's picture, Move places it relative to the pointer, Show draws it over saved screen pixels,
 * Hide puts those pixels back, Redraw repaints it and Drop ends the hold and clears the screen.
 * The cursor's state lives in static members such as held, heldItem and refreshMs, so TearDown
 * drops the item and resets refreshMs before the next test runs.
 */
#include "interface/held_item_cursor.h"

#include <gtest/gtest.h>

#include "game/inventory.h"
#include "picture_button_fixture.h"
#include "testkit/gif_writer.h"

namespace {

// Picture size: every expected position and clipped pixel below is worked out from 20 x 16.
constexpr int kW = 20;
constexpr int kH = 16;

class HeldItemCursorTest : public PictureButtonFixture {
protected:
    void SetUp() override {
        // Item 12: green with a magenta hole at (0..3, 0..3).
        testkit::IndexedImage item(kW, kH);
        // Index 0 is green and index 1 is magenta. The tests below show magenta pixels are not
        // drawn, so the hole lets the screen through.
        item.palette = {0x00C000, 0xFC00FC};
        item.indices.assign(static_cast<size_t>(kW) * kH, 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                item.indices[static_cast<size_t>(y) * kW + x] = 1;
        const std::vector<uint8_t> gif = testkit::WriteGif(item);
        // Take(12) finds this member of INV.LS, so the item number appears in the name padded to
        // three digits.
        ASSERT_TRUE(testkit::WriteLibraryFile(
            drive_.Host("INV.LS"), {{"inv012.gif", std::string(gif.begin(), gif.end())}}));
        // A zero refresh period makes Hide return at once. The last test sets 16 to measure the
        // wait.
        HeldItemCursor::refreshMs = 0;
    }
    void TearDown() override {
        // The held item is static state; without this Drop it would still be held in the next
        // test.
        HeldItemCursor::Drop();
        HeldItemCursor::refreshMs = 0;
    }
    // The whole 640 x 480 screen, row by row, so index y * 640 + x is pixel (x, y).
    std::vector<uint32_t> All() { return Area(Rect(0, 0, 639, 479, 0)); }
    uint32_t Green() { return Value(0x00C000); }
};

TEST_F(HeldItemCursorTest, TheItemIsClampedLeftAndTopAndClippedRightAndBottom) {
    HeldItemCursor::Take(12);
    EXPECT_EQ(HeldItemCursor::PictureWidth(), kW);
    struct Case {
        int x, y;
        Point at;
    };
    // The picture's top-left sits 45 left of and 37 above the pointer. Move(300, 200) gives (255,
    // 163), and (10, 10) clamps to (0, 0). The far end clamps to (640 - 20 + 45, 480 - 16 + 37) =
    // (665, 501).
    const Case cases[] = {
        {10, 10, Point(0, 0)},
        {300, 200, Point(255, 163)},
        {639, 479, Point(594, 442)},
        {2000, 2000, Point(640 - kW + 45, 480 - kH + 37)},
    };
    for (const Case& c : cases) {
        HeldItemCursor::Move(c.x, c.y);
        EXPECT_EQ(HeldItemCursor::Position(), c.at) << c.x << "," << c.y;
    }
    Pattern();
    const std::vector<uint32_t> before = All();
    // 680 - 45 = 635 and 500 - 37 = 463, so only picture columns 0..4 land on screen, at x
    // 635..639.
    HeldItemCursor::Move(680, 500);  // top-left (635, 463): cut by the right edge
    HeldItemCursor::Show();
    // Picture column 4, row 7: outside the hole, so green.
    EXPECT_EQ(Pixel(639, 470), Green());
    // One pixel left of the picture, so the saved screen shows through.
    EXPECT_EQ(Pixel(634, 470), before[470 * 640 + 634]);
    // The magenta hole shows the screen.
    EXPECT_EQ(Pixel(636, 464), before[464 * 640 + 636]);
    HeldItemCursor::Hide();
    // Hide must restore every pixel it saved, not just the visible ones.
    EXPECT_TRUE(All() == before);
}

// With nothing held, every call must be a no-op and held must stay 0.
TEST_F(HeldItemCursorTest, NothingHeldOrShownTwiceChangesNothing) {
    Pattern();
    const std::vector<uint32_t> before = All();
    HeldItemCursor::Show();
    HeldItemCursor::Hide();
    HeldItemCursor::Move(100, 100);
    HeldItemCursor::Redraw();
    HeldItemCursor::Drop();
    EXPECT_TRUE(All() == before);
    EXPECT_EQ(HeldItemCursor::held, 0);

    HeldItemCursor::Take(12);
    HeldItemCursor::Move(100, 100);
    HeldItemCursor::Show();
    const std::vector<uint32_t> shown = All();
    // A second Show must not save the screen again. If it did, it would save the item's own pixels
    // and the next Hide would leave the item on screen.
    HeldItemCursor::Show();
    EXPECT_TRUE(All() == shown);
    HeldItemCursor::Hide();
    // A second Hide must not restore a save a second time.
    HeldItemCursor::Hide();
    EXPECT_TRUE(All() == before);
}

TEST_F(HeldItemCursorTest, AfterTheDropTheScreenIsAsBeforeTheTake) {
    Inventory inventory;
    // Points pgInventory at this local inventory for the test's scope, so Take and Drop update its
    // heldItem.
    testkit::ScopedInstall<Inventory> install(pgInventory, &inventory);
    Pattern();
    const std::vector<uint32_t> before = All();
    HeldItemCursor::Take(12);
    EXPECT_EQ(HeldItemCursor::held, 1);
    EXPECT_EQ(HeldItemCursor::heldItem, 12);
    EXPECT_EQ(inventory.heldItem, 12);
    HeldItemCursor::Show();
    // Thirty moves end at pointer (601, 455). Each move must restore the previous place, or Drop
    // could not bring back the original screen.
    for (int step = 0; step < 30; ++step)
        HeldItemCursor::Move(50 + step * 19, 20 + step * 15);
    HeldItemCursor::Redraw();
    // drawn reads 1 after the Redraw while the item is shown.
    EXPECT_EQ(HeldItemCursor::drawn, 1);
    EXPECT_FALSE(All() == before);
    HeldItemCursor::Drop();
    EXPECT_TRUE(All() == before);
    EXPECT_EQ(HeldItemCursor::held, 0);
    EXPECT_EQ(HeldItemCursor::heldItem, -1);
    // Drop also resets the inventory's heldItem to -1.
    EXPECT_EQ(inventory.heldItem, -1);
}

// Move(245, 237) puts the top-left at (200, 200), so (210, 210) is picture pixel (10, 10), outside
// the magenta hole.
TEST_F(HeldItemCursorTest, AfterAFrameTheItemIsDrawnOverIt) {
    Pattern();
    HeldItemCursor::Take(12);
    HeldItemCursor::Move(245, 237);
    HeldItemCursor::Show();
    // A frame paints over the item; the redraw puts it back on top.
    Screen()->fillFlag = 1;
    Screen()->SetColor(0x000080);
    Screen()->Rectangle(0, 0, 639, 479);
    HeldItemCursor::Redraw();
    EXPECT_EQ(Pixel(210, 210), Green());
}

// Item 99 has no member in INV.LS and -1 is no item. Both are still held with a zero-width
// picture, and no step draws anything.
TEST_F(HeldItemCursorTest, AMissingPictureIsHeldWithoutOne) {
    Inventory inventory;
    testkit::ScopedInstall<Inventory> install(pgInventory, &inventory);
    Pattern();
    const std::vector<uint32_t> before = All();
    for (int item : {99, -1}) {
        HeldItemCursor::Take(item);
        EXPECT_EQ(HeldItemCursor::held, 1);
        EXPECT_EQ(HeldItemCursor::PictureWidth(), 0);
        EXPECT_EQ(inventory.heldItem, item);
        HeldItemCursor::Show();
        HeldItemCursor::Move(300, 300);
        HeldItemCursor::Redraw();
        HeldItemCursor::Drop();
        EXPECT_TRUE(All() == before);
    }
}

// With refreshMs 16, Hide at pointer y 100 (top at 63) waits half the period, 8 ms. At y 400 it
// does not wait.
TEST_F(HeldItemCursorTest, NearTheTopTheRestoreWaitsHalfARefreshPeriod) {
    // The headless backend's clock. The cast relies on the fixture running the headless backend.
    auto& clock = static_cast<plat::HeadlessBackend&>(plat::GetBackend()).Time();
    HeldItemCursor::refreshMs = 16;
    HeldItemCursor::Take(12);
    struct Case {
        int y;
        uint32_t wait;
    };
    for (const Case& c : {Case{100, 8}, Case{400, 0}}) {
        HeldItemCursor::Move(300, c.y);
        HeldItemCursor::Show();
        const uint32_t start = clock.Peek();
        HeldItemCursor::Hide();
        // The wait must be at least the expected one and less than 4 ms over it.
        EXPECT_GE(clock.Peek() - start, c.wait) << c.y;
        EXPECT_LT(clock.Peek() - start, c.wait + 4) << c.y;
    }
}

}  // namespace
