// Scroll bars: range and position, the thumb, hit zones, presses, repeats, drags, keys,
// pictures, and the horizontal twin.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/canvas16.h"
#include "platform/cursor.h"
#include "platform/virtual_keys.h"
#include "window_fixture.h"
#include "windows/h_scroll.h"
#include "windows/timer_table.h"
#include "windows/v_scroll.h"

namespace {

// A parent that records what its bars tell it.
class Owner : public Window {
public:
    // A full-screen 640 x 480 window with id 7 that records every notice from its bars. The
    // onCommand hook lets a test look at state at the moment a notice arrives.
    Owner() : Window(static_cast<const char*>(nullptr), 0, 0, 640, 480, nullptr, 7, 0) {}
    void OnCommand(Window* sender, int code) override {
        commands.push_back(code);
        if (onCommand) onCommand(sender);
    }
    void OnKeyDown(int key) override { keys.push_back(key); }
    void OnChar(int ch) override { chars.push_back(ch); }
    // A copy is kept so the fields can be checked after Paint returns.
    void OnOwnerDraw(odstruct* od) override { drawn.push_back(*od); }

    std::vector<int> commands;
    std::vector<int> keys;
    std::vector<int> chars;
    std::vector<odstruct> drawn;
    std::function<void(Window*)> onCommand;
};

// Counts its paints.
class CountingVScroll : public VScroll {
public:
    using VScroll::VScroll;
    // The count lets tests check when SetRange repaints, and whether the repaint comes before or
    // after the notice.
    void Paint() override {
        ++paints;
        VScroll::Paint();
    }
    int paints = 0;
};

class ScrollBarTest : public WindowFixture {
protected:
    ScrollBarTest() {
        owner = new Owner();
        owner->Show();
    }
    // Timers fire only when this virtual clock is advanced.
    plat::VirtualClock& Time() { return static_cast<plat::HeadlessBackend&>(scoped_.Get()).Time(); }
    // One 54 ms tick of the window timers, delivered by a pump.
    void Tick() {
        Time().Advance(TimerTable::kTickMs);
        plat::MSG msg;
        // The guard stops the loop after 100 messages, so a message that posts itself again cannot
        // hang the test.
        for (int guard = 0; guard < 100 && plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE);
             ++guard)
            plat::DispatchMessage(&msg);
    }
    // A shown 13 x height bar at (100, 50).
    CountingVScroll* Bar(int height = 200) {
        // A width of 0 gives the default 13-pixel bar, columns 100 to 112. A 200-high bar covers
        // rows 50 to 249.
        auto* bar = new CountingVScroll(100, 50, 0, height, owner, 3, 0);
        bar->Show();
        return bar;
    }
    void Press(Window* w, int x, int y) {
        // The cursor is moved as well as the handler called, because a held press checks on each
        // tick where the pointer is.
        plat::SetCursorPos(x, y);
        w->OnLBDown(x, y);
    }
    void Release(Window* w, int x, int y) {
        plat::SetCursorPos(x, y);
        w->OnLBUp(x, y);
    }

    Owner* owner = nullptr;
};

TEST_F(ScrollBarTest, ConstructionSizes) {
    VScroll narrow(10, 20, 0, 100, owner, 1, 0);
    // A width of 0 becomes 13 pixels and a width of 20 stays 20. The rectangles are inclusive, so
    // height 100 ends at row 119.
    EXPECT_EQ(narrow.WindowRect(), Rect(10, 20, 22, 119, 0));
    VScroll wide(10, 20, 20, 100, owner, 1, 0);
    EXPECT_EQ(wide.WindowRect(), Rect(10, 20, 29, 119, 0));
    EXPECT_EQ(wide.Type(), kTypeVScroll);
    HScroll flat(10, 20, 100, 0, owner, 1, 0);
    EXPECT_EQ(flat.WindowRect(), Rect(10, 20, 109, 32, 0));
    EXPECT_EQ(flat.Type(), kTypeHScroll);
    HScroll tall(10, 20, 100, 20, owner, 1, 0);
    EXPECT_EQ(tall.WindowRect(), Rect(10, 20, 109, 39, 0));
}

TEST_F(ScrollBarTest, RangesAndPositions) {
    VScroll* bar = Bar();
    // The two bounds are put in order, so Min is 2 and End is 10 + 1. The position 0 rises to 2,
    // which notifies the owner.
    bar->SetRange(10, 2, 3);
    EXPECT_EQ(owner->commands, std::vector<int>{kScrollChanged});  // 0 became 2
    owner->commands.clear();
    EXPECT_EQ(bar->Min(), 2);
    EXPECT_EQ(bar->End(), 11);
    EXPECT_EQ(bar->Page(), 3);
    // SetPos clamps into [Min, End - Page] = [2, 8] and returns the clamped value.
    EXPECT_EQ(bar->SetPos(100), 8);
    EXPECT_EQ(bar->SetPos(-5), 2);
    EXPECT_EQ(bar->GetPos(), 2);
    EXPECT_TRUE(owner->commands.empty());  // SetPos never notifies

    // An empty list box's range.
    VScroll* empty = Bar();
    // With bounds -1 and 0, End is 1, the page is capped at End - Min = 2, and End - Page leaves
    // -1 as the only position.
    empty->SetRange(0, -1, 10);
    EXPECT_EQ(empty->Min(), -1);
    EXPECT_EQ(empty->End(), 1);
    EXPECT_EQ(empty->Page(), 2);
    EXPECT_EQ(empty->GetPos(), -1);
    EXPECT_EQ(owner->commands, std::vector<int>{kScrollChanged});
}

TEST_F(ScrollBarTest, ARangeThatMovesThePositionNotifiesBeforeRepainting) {
    CountingVScroll* bar = Bar();
    bar->SetRange(0, 20, 4);
    bar->SetPos(3);
    int paintsAtNotice = -1;
    owner->onCommand = [&](Window*) { paintsAtNotice = bar->paints; };
    const int before = bar->paints;
    // The position 3 is pushed up to the new Min of 5.
    bar->SetRange(5, 20, 4);
    EXPECT_EQ(bar->GetPos(), 5);
    EXPECT_EQ(owner->commands, std::vector<int>{kScrollChanged});
    // The owner is told before the repaint: the paint count is still unchanged when the notice
    // arrives.
    EXPECT_EQ(paintsAtNotice, before);
    EXPECT_EQ(bar->paints, before + 1);
    // The largest position is End - Page = 21 - 4 = 17.
    EXPECT_EQ(bar->SetPos(100), 17);
    EXPECT_EQ(owner->commands.size(), 1u);
}

TEST_F(ScrollBarTest, RepaintRulesOfSetRange) {
    struct Case {
        int min, wantPaint;
    } cases[] = {{0, 0}, {1, 1}};
    for (const Case& c : cases) {
        CountingVScroll* bar = Bar();
        bar->SetRange(c.min, 29, 5);
        const int before = bar->paints;
        bar->SetRange(c.min, 49, 5);  // only the end changes
        // With Min 0 an end-only change does not repaint, while with Min 1 it repaints once. A
        // page change repaints in both cases.
        EXPECT_EQ(bar->paints - before, c.wantPaint) << c.min;
        bar->SetRange(c.min, 49, 6);  // the page changes
        EXPECT_EQ(bar->paints - before, c.wantPaint + 1) << c.min;
    }
}

TEST_F(ScrollBarTest, TheThumbNeedsRoomAndARangeBeyondThePage) {
    VScroll* shortBar = Bar(38);  // 3 x 13 > 38
    shortBar->SetRange(0, 99, 10);
    shortBar->Paint();
    // A ThumbTop of -1 means no thumb is drawn.
    EXPECT_EQ(shortBar->ThumbTop(), -1);
    VScroll* covered = Bar();
    covered->SetRange(0, 4, 10);
    // The page of 10 is capped at the five positions 0 to 4, so the range never exceeds the page.
    EXPECT_EQ(covered->Page(), 5);
    covered->Paint();
    EXPECT_EQ(covered->ThumbTop(), -1);
    // Every click between the arrows is the track below, and moves nothing.
    for (int y = 65; y < 230; y += 20)
        EXPECT_EQ(covered->ParseMouse(105, y), kZonePageOn) << y;
    Press(covered, 105, 120);
    Release(covered, 105, 120);
    EXPECT_EQ(covered->GetPos(), 0);
    EXPECT_TRUE(owner->commands.empty());

    // 200 long: travel 200 - 39 + 2 = 163 over a span of 90.
    VScroll* bar = Bar();
    bar->SetRange(0, 99, 10);
    bar->SetPos(45);
    // This is the top plus the 12-pixel up arrow plus pos times travel over span: 62 + 45 * 163 /
    // 90 = 143. The span is End - Page - Min = 100 - 10 - 0.
    EXPECT_EQ(bar->ThumbTop(), 50 + 12 + 45 * 163 / 90);
    EXPECT_EQ(bar->ThumbBottom(), bar->ThumbTop() + 12);
    bar->SetPos(90);
    // At position 90 the top is 62 + 163 = 225, so the 13-row thumb ends at 237.
    EXPECT_EQ(bar->ThumbBottom(), 249 - 12);  // just above the down arrow's box
}

TEST_F(ScrollBarTest, HitZones) {
    VScroll* bar = Bar();  // T 50, B 249, L 100, R 112
    bar->SetRange(0, 99, 10);
    bar->Paint();  // the thumb at the top: rows 62-74
    struct Case {
        int x, y, zone;
    } cases[] = {
        {105, 249 - 11, kZoneOn},   {105, 249 - 12, kZonePageOn}, {105, 50 + 11, kZoneBack},
        {105, 50 + 12, kZoneThumb}, {105, 74, kZoneThumb},        {105, 75, kZonePageOn},
        {95, 120, kZonePageOn},     {94, 120, kZoneNone},         {118, 120, kZoneNone},
        {117, 120, kZonePageOn},    {105, 44, kZoneNone},         {105, 45, kZoneBack},
        {105, 254, kZoneOn},        {105, 255, kZoneNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bar->ParseMouse(c.x, c.y), c.zone) << c.x << "," << c.y;
    bar->SetPos(50);
    bar->Paint();
    // At position 50 the thumb lies below row 70, so that row is track above the thumb.
    EXPECT_EQ(bar->ParseMouse(105, 70), kZonePageBack);
}

TEST_F(ScrollBarTest, AHeldTrackRepeatsAfter216MsThenEvery54) {
    VScroll* bar = Bar();
    bar->SetRange(0, 99, 10);
    // The thumb top is 62 + 80 * 163 / 90 = 62 + 144 = 206.
    bar->SetPos(80);  // the thumb at rows 206-218
    Press(bar, 105, 120);
    EXPECT_EQ(bar->PressZone(), kZonePageBack);
    EXPECT_EQ(bar->GetPos(), 80);  // the press alone moves nothing
    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_EQ(bar->GetPos(), 80);
    // The first step comes on the fourth 54 ms tick and moves one page of 10 back.
    Tick();  // 216 ms
    EXPECT_EQ(bar->GetPos(), 70);
    // Then every 54 ms while the pointer is above the thumb.
    for (int want : {60, 50, 40, 30}) {
        Tick();
        EXPECT_EQ(bar->GetPos(), want);
    }
    // At position 30 the thumb top is 62 + 30 * 163 / 90 = 116, so rows 116 to 128 now cover the
    // pointer at 120.
    EXPECT_EQ(bar->ThumbTop(), 116);  // now under the pointer: no more steps
    Tick();
    EXPECT_EQ(bar->GetPos(), 30);
    Release(bar, 105, 100);  // released above the thumb: one more page
    EXPECT_EQ(bar->GetPos(), 20);
    // The six notices are the four timed steps, the 30 step and the release step.
    EXPECT_EQ(owner->commands, std::vector<int>(6, kScrollChanged));
    EXPECT_EQ(bar->IsRepeating(), 0);
    EXPECT_EQ(pgWinMan->GetTimerTable()->Count(), 0);
}

TEST_F(ScrollBarTest, ArrowsStepByOneAndNotAtTheEnds) {
    VScroll* bar = Bar();
    bar->SetRange(0, 99, 10);
    Press(bar, 105, 55);
    Release(bar, 105, 55);
    // The up arrow at position 0 moves nothing and tells nobody.
    EXPECT_EQ(bar->GetPos(), 0);
    EXPECT_TRUE(owner->commands.empty());
    Press(bar, 105, 245);
    Release(bar, 105, 245);
    // The arrow's step comes on the release, inside the zone that was pressed.
    EXPECT_EQ(bar->GetPos(), 1);
    // A release elsewhere than the press steps nothing.
    Press(bar, 105, 245);
    Release(bar, 105, 150);
    EXPECT_EQ(bar->GetPos(), 1);
    EXPECT_EQ(owner->commands.size(), 1u);
    // The release gives up the mouse capture.
    EXPECT_EQ(pgWinMan->FocusCapture(), nullptr);
}

TEST_F(ScrollBarTest, DraggingTheThumbKeepsGoingFarOutside) {
    VScroll* bar = Bar();
    bar->SetRange(0, 99, 10);
    bar->Paint();
    Press(bar, 105, 66);
    ASSERT_EQ(bar->PressZone(), kZoneThumb);
    // c0 = 50 + 12 + 6 + 1 = 69, travel 200 - 39 = 161.
    bar->OnMouseMove(105, 69 + 80);
    // c0 is the pointer row at position 0, and the drag maps its distance from c0 over a travel of
    // 161 onto the span of 90: 90 * 80 / 161 = 44.
    EXPECT_EQ(bar->GetPos(), 90 * 80 / 161);
    bar->OnMouseMove(600, 470);  // far outside: still dragging, to the bottom
    EXPECT_EQ(bar->GetPos(), 90);
    bar->OnMouseMove(0, 0);
    EXPECT_EQ(bar->GetPos(), 0);
    // There is one notice for each drag move that changed the position.
    EXPECT_EQ(owner->commands.size(), 3u);
    Release(bar, 600, 470);
    EXPECT_EQ(bar->GetPos(), 0);  // no step on release
    EXPECT_EQ(bar->PressZone(), kZoneNone);
    EXPECT_EQ(owner->commands.size(), 3u);
}

TEST_F(ScrollBarTest, Keys) {
    VScroll* bar = Bar();
    bar->SetRange(0, 99, 10);
    // The up key at position 0 still sends a notice, unlike a click on the up arrow.
    bar->OnKeyDown(plat::VK_UP);  // at the start: still told
    EXPECT_EQ(owner->commands.size(), 1u);
    // The page keys step by one, just like the arrows.
    bar->OnKeyDown(plat::VK_NEXT);  // a page key moves by one
    EXPECT_EQ(bar->GetPos(), 1);
    bar->OnKeyDown(plat::VK_DOWN);
    EXPECT_EQ(bar->GetPos(), 2);
    bar->OnKeyDown(plat::VK_PRIOR);
    EXPECT_EQ(bar->GetPos(), 1);
    EXPECT_EQ(owner->commands.size(), 4u);
    bar->OnKeyDown(plat::VK_HOME);
    // Keys the bar does not use go on to the owner, and so do characters.
    EXPECT_EQ(owner->keys, std::vector<int>{plat::VK_HOME});
    bar->OnChar('q');
    EXPECT_EQ(owner->chars, std::vector<int>{'q'});
    bar->Disable();
    bar->OnKeyDown(plat::VK_DOWN);
    EXPECT_EQ(bar->GetPos(), 1);
    // A disabled bar hands even the arrow keys to the owner.
    EXPECT_EQ(owner->keys.size(), 2u);
    // A disabled bar takes no presses.
    Press(bar, 105, 245);
    EXPECT_EQ(bar->PressZone(), kZoneNone);
}

TEST_F(ScrollBarTest, LosingTheFocusStopsTheRepeat) {
    VScroll* bar = Bar();
    bar->SetRange(0, 99, 10);
    Press(bar, 105, 245);
    // The press on the down arrow starts the repeat timer at once, although the step waits for the
    // release.
    EXPECT_EQ(bar->IsRepeating(), 1);
    bar->OnLooseFocus(1);
    EXPECT_EQ(bar->IsRepeating(), 0);
    EXPECT_EQ(pgWinMan->GetTimerTable()->Count(), 0);
    for (int i = 0; i < 6; ++i)
        Tick();
    // No tick after the focus loss moves anything.
    EXPECT_EQ(bar->GetPos(), 0);
}

TEST_F(ScrollBarTest, DrawnLook) {
    VScroll* bar = Bar();
    bar->SetRange(0, 99, 10);
    bar->Paint();
    // SetColor returns the screen value of the control face colour, which is what the face pixels
    // must hold.
    const uint32_t face = Screen()->SetColor(gControlColors.entry[0].Rgb());
    // The up arrow's apex (L + 1 + 5, T + 1 + 5 - 4) and its stem are black; the box face is not.
    EXPECT_EQ(Pixel(106, 52), 0u);
    EXPECT_EQ(Pixel(105, 53), 0u);
    EXPECT_EQ(Pixel(107, 53), 0u);
    EXPECT_EQ(Pixel(104, 53), face);
    EXPECT_EQ(Pixel(106, 59), 0u);  // the stem
    // The down arrow's apex is at (106, B - 12 + 1 + 5 + 3).
    EXPECT_EQ(Pixel(106, 246), 0u);
    EXPECT_EQ(Pixel(106, 239), 0u);  // the end of its stem
    // The track in the face colour below the thumb.
    EXPECT_EQ(Pixel(106, 150), face);
}

TEST_F(ScrollBarTest, PictureMode) {
    VScroll* bar = Bar(100);
    // Up and down arrows of two stacked 13 x 10 frames, a 13 x 60 track, a 13 x 10 thumb.
    auto up = std::make_unique<Canvas16>(13, 20);
    auto down = std::make_unique<Canvas16>(13, 20);
    auto track = std::make_unique<Canvas16>(13, 60);
    auto thumb = std::make_unique<Canvas16>(13, 10);
    up->SetColorRGB(252, 0, 252);
    up->fillFlag = 1;
    up->Rectangle(0, 0, 12, 19);
    up->SetColor(0x00FF00);
    up->Rectangle(4, 0, 8, 19);  // solid only in the middle columns
    down->SetColor(0x0000FF);
    down->fillFlag = 1;
    down->Rectangle(0, 0, 12, 19);
    const int live = Canvas::LiveCount();
    // Each arrow picture holds 2 frames and the track is offset by -3. The flags make the bar own
    // and free the up and down pictures. The track and thumb stay the caller's.
    bar->SetGraphics(up.release(), 2, track.get(), -3, down.release(), 2, thumb.get(),
                     kScrollOwnsUp | kScrollOwnsDown);
    EXPECT_EQ(bar->IsPictureMode(), 1);
    // The 20-row picture split into 2 frames gives frames of 13 x 10.
    EXPECT_EQ(bar->UpFrame(), Rect(0, 0, 12, 9, 0));
    // The up arrow is where its picture is solid; its key is the track.
    EXPECT_EQ(bar->ParseMouse(106, 55), kZoneBack);
    // Column 1 is magenta, the key colour, while column 6 is in the green solid middle.
    EXPECT_EQ(bar->ParseMouse(101, 55), kZonePageOn);
    // The down arrow's frame takes the last 10 rows of the 100-high bar, rows 140 to 149.
    EXPECT_EQ(bar->ParseMouse(106, 145), kZoneOn);
    bar->SetRange(0, 49, 10);
    bar->SetPos(20);
    bar->Paint();
    // centre = 20 * 50 / 40 + 9 + 5 + 50 - 3 + 1 = 87; top 82.
    EXPECT_EQ(bar->ThumbTop(), 82);
    EXPECT_EQ(bar->ThumbBottom(), 91);
    // A drag: c0 = 50 + 9 - 3 + 5 + 1 = 62, travel 50.
    Press(bar, 106, 85);
    ASSERT_EQ(bar->PressZone(), kZoneThumb);
    bar->OnMouseMove(106, 62 + 25);
    // The span is 49 + 1 - 10 = 40, so 25 of 50 pixels gives 40 * 25 / 50 = 20, and the full 50
    // gives the maximum 40.
    EXPECT_EQ(bar->GetPos(), 20);
    bar->OnMouseMove(106, 62 + 50);
    EXPECT_EQ(bar->GetPos(), 40);
    Release(bar, 106, 112);
    // Replacing the pictures frees the owned ones.
    auto sameSize = std::make_unique<Canvas16>(13, 10);
    bar->SetGraphics(nullptr, 1, sameSize.get(), 20, nullptr, 1, sameSize.get(), 0);
    // live was counted with the four pictures alive. The two owned ones are now freed and sameSize
    // is added.
    EXPECT_EQ(Canvas::LiveCount(), live - 2 + 1);
    // A track no longer than the thumb leaves nothing to drag over, and divides by nothing.
    bar->Paint();
    EXPECT_EQ(bar->ThumbTop(), 70);  // -1 + 5 + 50 + 20 + 1 - 5
    const int pos = bar->GetPos();
    Press(bar, 106, 72);
    ASSERT_EQ(bar->PressZone(), kZoneThumb);
    bar->OnMouseMove(106, 300);
    // With zero travel, a drag leaves the position as it was.
    EXPECT_EQ(bar->GetPos(), pos);
    Release(bar, 106, 300);
}

TEST_F(ScrollBarTest, PicturesWithNoFramesAndMissingThumbsAreRefusedQuietly) {
    VScroll* bar = Bar();
    Canvas16 up(13, 20);
    bar->SetGraphics(&up, 0, nullptr, 0, &up, 0, nullptr, 0);
    // A frame count of 0 is taken as one frame, the whole 20-row picture.
    EXPECT_EQ(bar->UpFrame(), Rect(0, 0, 12, 19, 0));
    Canvas16 side(26, 10);
    bar->SetGraphics(&side, -2, nullptr, 0, &side, -2, nullptr, 0);
    // A count of -2 on a 26 x 10 picture gives 13 x 10 frames, so a negative count splits the
    // width.
    EXPECT_EQ(bar->UpFrame(), Rect(0, 0, 12, 9, 0));
    bar->SetGraphics(nullptr, 1, nullptr, 0, nullptr, 1, nullptr, 0);
    bar->SetThumbTGA(12345);
    // The id 12345 is not in the module, so the thumb keeps no picture. Paint must still work
    // without one.
    EXPECT_EQ(bar->ThumbPictureWidth(), 0);
    bar->Paint();
}

TEST_F(ScrollBarTest, TheHorizontalTwin) {
    // The bar covers columns 100 to 299, and a height of 0 gives 13 rows, 300 to 312.
    auto* bar = new HScroll(100, 300, 200, 0, owner, 4, 0);
    bar->Show();
    bar->SetRange(0, 99, 10);
    bar->SetPos(5);
    // A range change that moves the position sends no notice on a horizontal bar, unlike the
    // vertical one.
    bar->SetRange(20, 99, 10);  // moves the position, silently
    EXPECT_EQ(bar->GetPos(), 20);
    EXPECT_TRUE(owner->commands.empty());
    bar->Paint();
    EXPECT_EQ(bar->ThumbLeft(), 100 + 12 + 0);
    struct Case {
        int x, zone;
    } cases[] = {{100 + 11, kZoneBack},   {100 + 12, kZoneThumb}, {299 - 11, kZoneOn},
                 {299 - 12, kZonePageOn}, {95, kZoneBack},        {94, kZoneNone}};
    for (const Case& c : cases)
        EXPECT_EQ(bar->ParseMouse(c.x, 305), c.zone) << c.x;
    Press(bar, 290, 305);
    Release(bar, 290, 305);
    EXPECT_EQ(bar->GetPos(), 21);
    EXPECT_EQ(owner->commands.size(), 1u);
    // Left and right are passed to the owner, while up and down step the bar.
    bar->OnKeyDown(plat::VK_LEFT);
    EXPECT_EQ(owner->keys, std::vector<int>{plat::VK_LEFT});
    bar->OnKeyDown(plat::VK_UP);
    EXPECT_EQ(bar->GetPos(), 20);
    // A drag: c0 = 100 + 12 + 6 = 118, travel 200 - 39 + 1 = 162.
    Press(bar, bar->ThumbLeft() + 2, 305);
    ASSERT_EQ(bar->PressZone(), kZoneThumb);
    bar->OnMouseMove(118 + 81, 400);
    // The span is 99 + 1 - 10 - 20 = 70, so this gives 20 + 70 * 81 / 162 = 55. The travel is 162,
    // one more than the vertical bar's 161.
    EXPECT_EQ(bar->GetPos(), 20 + 70 * 81 / 162);
    Release(bar, 118 + 81, 400);
}

TEST_F(ScrollBarTest, AnOwnerDrawnHorizontalBarLeavesItsTrackToTheParent) {
    auto* bar = new HScroll(100, 300, 200, 0, owner, 4, kStyleOwnerDraw);
    bar->Show();
    bar->SetRange(0, 99, 10);
    bar->SetPos(33);
    owner->drawn.clear();
    bar->Paint();
    ASSERT_EQ(owner->drawn.size(), 1u);
    const odstruct& od = owner->drawn[0];
    EXPECT_EQ(od.window, bar);
    EXPECT_EQ(od.canvas, Screen());
    EXPECT_EQ(od.controlType, kOwnerDrawHScroll);
    EXPECT_EQ(od.controlId, 4);
    // The item is the current position.
    EXPECT_EQ(od.item, 33);
    EXPECT_EQ(od.state, 0u);
    // This is the track between the arrows, one row in from the bar's top and bottom.
    EXPECT_EQ(od.left, 112);
    EXPECT_EQ(od.right, 287);
    EXPECT_EQ(od.top, 301);
    EXPECT_EQ(od.bottom, 311);
    // The owner-drawn track is no hit zone, but the arrows still are.
    EXPECT_EQ(bar->ParseMouse(200, 305), kZoneNone);
    EXPECT_EQ(bar->ParseMouse(105, 305), kZoneBack);
}

TEST_F(ScrollBarTest, ABarDestroyedWhileRepeatingStopsItsTimer) {
    VScroll* bar = Bar();
    bar->SetRange(0, 99, 10);
    Press(bar, 105, 245);
    ASSERT_EQ(pgWinMan->GetTimerTable()->Count(), 1);
    delete bar;
    // Deleting a bar removes its repeat timer, so the ticks below find nothing to call.
    EXPECT_EQ(pgWinMan->GetTimerTable()->Count(), 0);
    for (int i = 0; i < 6; ++i)
        Tick();
}

}  // namespace
