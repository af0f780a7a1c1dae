// The puzzle clock: the countdown and its owner's notices, the shown tail of the time text, the
// black fill behind a shorter text.
#include "puzzles/puzzle_clock.h"

#include <gtest/gtest.h>

#include "graphics/font.h"
#include "puzzle_fixture.h"

namespace {

class Owner : public Window {
public:
    using Window::Window;
    void OnCommand(Window* sender, int code) override {
        ++notices;
        lastSender = sender;
        lastCode = code;
    }
    int notices = 0;
    Window* lastSender = nullptr;
    int lastCode = -1;
};

class PuzzleClockTest : public puzzle_test::PuzzleFixture {};

TEST(PuzzleClockTextTest, TheTailShowsOneMinutesDigit) {
    struct Case {
        int seconds;
        const char* shown;
    };
    const Case cases[] = {{300, "5:00"}, {59, "0:59"}, {600, "0:00"}, {119, "1:59"}, {0, "0:00"}};
    for (const Case& c : cases)
        EXPECT_EQ(PuzzleTimeTail(c.seconds, 4), c.shown) << c.seconds;
    EXPECT_EQ(PuzzleTimeTail(61, 7), "0:01:01");
}

TEST_F(PuzzleClockTest, TicksCountDownAndNotifyTheOwnerUntilZero) {
    Owner owner(0, 0, 640, 480, winMan_->Root(), 1, 0);
    PuzzleClock clock(&owner, kPuzzleClockId);
    EXPECT_EQ(clock.GetID(), kPuzzleClockId);
    clock.secondsLeft = 2;
    clock.OnTimer(0);  // not running
    EXPECT_EQ(owner.notices, 0);
    clock.Start();
    clock.OnTimer(0);
    clock.OnTimer(0);
    EXPECT_EQ(clock.secondsLeft, 0);
    EXPECT_EQ(owner.notices, 2);
    EXPECT_EQ(owner.lastSender, &clock);
    EXPECT_EQ(owner.lastCode, 0);
    clock.OnTimer(0);  // the timer keeps running, the owner hears nothing more
    EXPECT_EQ(owner.notices, 2);
    EXPECT_TRUE(clock.Running());
    clock.Stop();
    EXPECT_FALSE(clock.Running());
}

TEST_F(PuzzleClockTest, DrawsAtTheScreensCornerAndClearsBehindAShorterText) {
    Owner owner(100, 100, 200, 200, winMan_->Root(), 1, 0);
    PuzzleClock clock(&owner, kPuzzleClockId);
    Font* font = clock.ClockFont();
    ASSERT_NE(font, nullptr);
    FillScreen(0x808080);
    const uint32_t grey = Value(0x808080);
    clock.secondsLeft = 300;
    clock.DrawTime(1);
    const int x = clock.LabelWidth() + 10;
    const int box = font->TextWidth("4:44") + 4;
    // The label is drawn: some pixel of its first letters is in the label colour.
    bool label = false;
    for (int y = 0; y < font->height && !label; ++y)
        for (int i = 0; i < clock.LabelWidth() && !label; ++i)
            label = Pixel(i, y) == Value(0x0094FC);
    EXPECT_TRUE(label);
    // "5:00" red somewhere, then a narrower text leaves black to the box's edge.
    bool red = false;
    for (int y = 0; y < font->height && !red; ++y)
        for (int i = x; i < x + box && !red; ++i)
            red = Pixel(i, y) == Value(0xFF0000);
    EXPECT_TRUE(red);
    Canvas* screen = Screen();
    screen->font = font;
    screen->SetColor(0xFF0000);
    FillScreen(0x808080);
    screen->SetColor(0xFF0000);
    clock.DrawTimeTail(screen, 20, 40, 200, 4, 59);
    const int drawn = font->TextWidth("0:59");
    EXPECT_EQ(Pixel(20 + drawn, 40), Value(0));
    EXPECT_EQ(Pixel(219, 40 + font->height - 1), Value(0));
    EXPECT_EQ(Pixel(220, 40), grey);
    EXPECT_EQ(Pixel(219, 40 + font->height), grey);
    EXPECT_EQ(Pixel(150, 150), grey);  // nothing in its own rectangle
}

}  // namespace
