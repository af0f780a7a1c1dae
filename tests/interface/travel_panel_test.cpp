// The travel panel: scrolling by buttons and thumb, travel permission, selecting and travelling,
// Esc in modal travel, tips, a held item, and modal travel ended by a double click or a quit.
#include "interface/travel_panel.h"

#include <gtest/gtest.h>

#include <map>

#include "game/script_vm.h"
#include "interface/held_item_cursor.h"
#include "interface/image_button.h"
#include "interface/move_panel.h"
#include "interface/notebook_panel.h"
#include "platform/virtual_keys.h"
#include "testkit/panel_probe.h"
#include "testkit/script_assembler.h"
#include "travel_fixture.h"
#include "windows/hot_quad.h"
#include "windows/mouse_man.h"
#include "windows/tip_window.h"

namespace {

using travel_test::TravelFixture;

const std::vector<int> kNine = {1, 4, 5, 6, 7, 8, 9, 10, 11};

class TravelPanelTest : public TravelFixture {
protected:
    explicit TravelPanelTest(int width = 800, int height = 600) : TravelFixture(width, height) {}
    // A press on a destination copies the strip area to the screen; the area reaches under Go
    // and the lock, which must be whole afterwards, every pixel of their released faces.
    void ExpectGoAndLockWholeAfterAPick();
    void Click(int id) { Panel().OnCommand(Panel().Button(id), ImageButton::kClicked); }
    static int FirstShown() {
        return static_cast<int16_t>(gGameState.Word(kDestinationListOffset + kListFirstShown));
    }
    void Press(Point p) {
        Panel().OnMouseMove(p.x, p.y);
        Panel().OnLBDown(p.x, p.y);
        Panel().OnLBUp(p.x, p.y);
    }
    void PointAt(Point p) {
        if (MouseMan* mouse = pgWinMan->GetMouseMan()) mouse->SetMousePos(p.x, p.y);
    }
};

// The middle of a button's shape on the screen.
Point Middle(const ImageButton& b) {
    const HotQuad& q = *b.Shape();
    return Point(b.Left() + (q.X(0) + q.X(1) + q.X(2) + q.X(3)) / 4,
                 b.Top() + (q.Y(0) + q.Y(1) + q.Y(2) + q.Y(3)) / 4);
}

// The faces of the test pictures' buttons: pressed above, released below.
uint32_t PressedFace() {
    return pgWinMan->Screen()->SetColorRGB(0xF0, 0xE0, 0xA0);
}
uint32_t ReleasedFace() {
    return pgWinMan->Screen()->SetColorRGB(0x8C, 0x96, 0xA8);
}

void FillScreen(uint8_t r, uint8_t g, uint8_t b) {
    Canvas* screen = pgWinMan->Screen();
    screen->SetColorRGB(r, g, b);
    screen->fillFlag = 1;
    screen->SetInk(InkCopy, -1);
    screen->Rectangle(0, 0, screen->width - 1, screen->height - 1);
}

constexpr int kAllButtons[] = {TravelPanel::kUp, TravelPanel::kDown, TravelPanel::kLock,
                               TravelPanel::kExpand, TravelPanel::kGo};

TEST_F(TravelPanelTest, OffsetsSpreadThePositionsOverTheSlidersTravel) {
    const struct {
        int position, count, travel, offset;
    } cases[] = {{2, 4, 283, 188}, {3, 4, 283, 283}, {0, 4, 283, 0},
                 {1, 2, 223, 223}, {0, 1, 283, 0},   {0, 0, 283, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(TravelPanel::OffsetOf(c.position, c.count, c.travel), c.offset) << c.position;
}

TEST_F(TravelPanelTest, OpeningCountsThePositionsAndPlacesTheThumb) {
    SetList(kNine, 2);
    Open();
    EXPECT_EQ(Panel().PositionCount(), 4);
    EXPECT_EQ(Panel().Position(), 2);
    EXPECT_EQ(Panel().ThumbOffset(), 188);
    EXPECT_EQ(Panel().ThumbRect().left, Panel().Left() + 362);
    EXPECT_EQ(Panel().ThumbRect().top, Panel().Top() + 197 + 188);
    // The thumb is drawn into the composition picture at its offset.
    Canvas16 probe(1, 1);
    EXPECT_EQ(Composition()->GetPixel(362 + 5, 197 + 188 + 5), probe.SetColorRGB(0xD0, 0xC0, 0x80));
    Panel().Close(0);
    // A stored position past the end comes back to the last; a short list has no positions.
    SetList(kNine, 9);
    Open();
    EXPECT_EQ(Panel().Position(), 3);
    EXPECT_EQ(FirstShown(), 3);
    Panel().Close(0);
    SetList({1, 4, 5}, 5);
    Open();
    EXPECT_EQ(Panel().PositionCount(), 0);
    EXPECT_EQ(Panel().Position(), 0);
    EXPECT_EQ(FirstShown(), 0);
}

TEST_F(TravelPanelTest, TheScrollButtonsStepOneDestinationAndStopAtTheEnds) {
    SetList(kNine);
    Open();
    for (int i = 0; i < 4; ++i)
        Click(TravelPanel::kDown);
    EXPECT_EQ(Panel().Position(), 3);
    EXPECT_EQ(FirstShown(), 3);
    EXPECT_EQ(Panel().ThumbOffset(), 283);
    EXPECT_EQ(Strip().SlotContent(0), 6);
    Click(TravelPanel::kUp);
    EXPECT_EQ(Panel().Position(), 2);
    EXPECT_EQ(Strip().SlotContent(0), 5);
    for (int i = 0; i < 3; ++i)
        Click(TravelPanel::kUp);
    EXPECT_EQ(Panel().Position(), 0);
    EXPECT_EQ(Panel().ThumbOffset(), 0);
}

TEST_F(TravelPanelTest, DraggingTheThumbScrollsAndTheReleaseSnapsItToThePosition) {
    SetList(kNine);
    Open();
    const Rect thumb = Panel().ThumbRect();
    const int x = (thumb.left + thumb.right) / 2, y = (thumb.top + thumb.bottom) / 2;
    Panel().OnLBDown(x, y);
    ASSERT_EQ(Panel().Dragging(), 1);
    EXPECT_EQ(Panel().OnHitTest(0, 0), 1);  // every point is a hit while dragging
    Panel().OnMouseMove(x, y + 183);
    EXPECT_EQ(Panel().ThumbOffset(), 183);
    EXPECT_EQ(Panel().Position(), 2);
    EXPECT_EQ(FirstShown(), 2);
    Panel().OnMouseMove(x, y + 1000);
    EXPECT_EQ(Panel().ThumbOffset(), 283);
    EXPECT_EQ(Panel().Position(), 3);
    Panel().OnMouseMove(x, y + 183);
    Panel().OnLBUp(x, y + 183);
    EXPECT_EQ(Panel().Dragging(), 0);
    EXPECT_EQ(Panel().ThumbOffset(), 188);
    EXPECT_EQ(Strip().SlotContent(0), 5);
}

TEST_F(TravelPanelTest, ThePressSelectsAndTheDoubleClickTravels) {
    SetList({1, 4});
    Open();
    const Point slot1 = SlotCentre(1);
    ASSERT_EQ(Panel().OnHitTest(slot1.x, slot1.y), 1);
    Press(slot1);
    EXPECT_EQ(Strip().Selection(), 4);
    EXPECT_TRUE(host_.log.empty());
    Panel().OnLBDblClick(slot1.x, slot1.y);
    EXPECT_EQ(host_.log, std::vector<std::string>{"room 4 1"});
    EXPECT_EQ(Panel().State(), SlidePanel::kClosed);
}

void TravelPanelTest::ExpectGoAndLockWholeAfterAPick() {
    SetList({1, 4});
    Open();
    Panel().OnRefresh(1);
    const Rect& a = Strip().Layout().stripArea;
    const Rect area(Panel().Left() + a.left, Panel().Top() + a.top, Panel().Left() + a.right,
                    Panel().Top() + a.bottom, 0);
    Press(SlotCentre(1));
    ASSERT_EQ(Strip().Selection(), 4);
    for (const int id : {TravelPanel::kGo, TravelPanel::kLock}) {
        SCOPED_TRACE(id);
        const ImageButton& b = *Panel().Button(id);
        // The fault this guards against needs the overlap.
        ASSERT_FALSE(Rect(b.Left(), b.Top(), b.Right(), b.Bottom(), 0).Intersect(area).IsEmpty());
        int other = 0;
        for (int y = b.Top(); y <= b.Bottom(); ++y)
            for (int x = b.Left(); x <= b.Right(); ++x)
                other += winMan_->Screen()->GetPixel(x, y) != ReleasedFace();
        EXPECT_EQ(other, 0);
    }
}

TEST_F(TravelPanelTest, APickLeavesGoAndTheLockWhole) {
    ExpectGoAndLockWholeAfterAPick();
}

class NarrowTravelPanelTest : public TravelPanelTest {
protected:
    NarrowTravelPanelTest() : TravelPanelTest(640, 480) {}
};

TEST_F(NarrowTravelPanelTest, APickLeavesGoAndTheLockWhole) {
    ExpectGoAndLockWholeAfterAPick();
}

TEST_F(TravelPanelTest, TheTravelBlockClearsTheSelectionAndStopsEveryWayOfTravelling) {
    SetList({1, 4});
    Open();
    const Point slot1 = SlotCentre(1);
    ASSERT_EQ(Panel().OnHitTest(slot1.x, slot1.y), 1);
    ASSERT_EQ(Panel().TravelPermitted(), 1);
    Press(slot1);
    ASSERT_EQ(Strip().Selection(), 4);
    gGameState.SetByte(TravelPanel::kTravelBlockOffset, 1);
    (void)Panel().OnHitTest(slot1.x, slot1.y);
    EXPECT_EQ(Panel().TravelPermitted(), 0);
    EXPECT_EQ(Strip().Selection(), TravelStrip::kNoSelection);
    Panel().OnLBDblClick(slot1.x, slot1.y);
    Click(TravelPanel::kGo);
    PanelProbe::SetModalTravel(Panel(), true);
    Panel().OnCancel();
    PanelProbe::SetModalTravel(Panel(), false);
    EXPECT_TRUE(host_.log.empty());
    gGameState.SetByte(TravelPanel::kTravelBlockOffset, 0);
    (void)Panel().OnHitTest(slot1.x, slot1.y);
    EXPECT_EQ(Panel().TravelPermitted(), 1);
    Press(slot1);
    Click(TravelPanel::kGo);
    EXPECT_EQ(host_.log, std::vector<std::string>{"room 4 1"});
}

TEST_F(TravelPanelTest, EscInModalTravelGoesBackToThePlayersPlaceThroughTheVeto) {
    ScriptVM vm;
    testkit::ScopedInstall installVm(pgScriptVM, &vm);
    gGameState.SetWord(kRoomOffset, 9);
    SetList({1, 9});
    Open();
    (void)Panel().OnHitTest(SlotCentre(0).x, SlotCentre(0).y);
    // Outside modal travel Esc does nothing of its own.
    Panel().OnChar(27);
    EXPECT_TRUE(host_.log.empty());
    // The room refuses: nothing happens, modal travel goes on.
    const ScriptAssembly refuse = AssembleScript("entries 176\nentry 175\nSETB 0 0\nSTOP\n");
    ASSERT_TRUE(refuse.ok) << refuse.error;
    ASSERT_TRUE(vm.LoadProgramBytes(refuse.program.data(), refuse.program.size()));
    PanelProbe::SetModalTravel(Panel(), true);
    Panel().OnChar(27);
    EXPECT_TRUE(host_.log.empty());
    EXPECT_TRUE(Panel().InModalTravel());
    const ScriptAssembly allow = AssembleScript("entries 176\nentry 175\nSTOP\n");
    ASSERT_TRUE(vm.LoadProgramBytes(allow.program.data(), allow.program.size()));
    Panel().OnChar(27);
    EXPECT_EQ(host_.log, std::vector<std::string>{"room 9 2"});
    EXPECT_FALSE(Panel().InModalTravel());
}

TEST_F(TravelPanelTest, AHeldItemIsDroppedOverThePanel) {
    SetList({1, 4});
    Open();
    HeldItemCursor::Take(-1);
    ASSERT_EQ(HeldItemCursor::held, 1);
    Panel().OnMouseMove(SlotCentre(0).x, SlotCentre(0).y);
    EXPECT_EQ(HeldItemCursor::held, 0);
}

TEST_F(TravelPanelTest, TheTipNamesTheDestinationAndKeepsOffTheGoButton) {
    SetList({1, 4});
    Open();
    Strip().Refresh(0, 4);
    const Rect& info = Strip().Layout().slots[TravelStrip::kInfoSlot];
    const Point far(Panel().Left() + info.left + 6, Panel().Top() + info.top + 10);
    Panel().OnMouseMove(far.x, far.y);
    ASSERT_EQ(Panel().TipDestination(), 4);
    PointAt(far);
    Panel().OnTimer(TravelPanel::kTipTimer);
    ASSERT_NE(Panel().Tip(), nullptr);
    EXPECT_STREQ(Panel().Tip()->GetText(), "Place 4");
    const int farLeft = Panel().Tip()->Left();
    // Just above the go button and left of its right edge: the tip moves to the button's right.
    const ImageButton* go = Panel().Button(TravelPanel::kGo);
    const Point near(far.x, go->Top() - 20);
    ASSERT_GE(go->Right() - near.x, 16);
    PointAt(near);
    Panel().OnTimer(TravelPanel::kTipTimer);
    ASSERT_NE(Panel().Tip(), nullptr);
    EXPECT_EQ(Panel().Tip()->Left() - farLeft, go->Right() - 12 - far.x);
    // A press takes the tip away.
    Panel().OnLBDown(near.x, near.y);
    EXPECT_EQ(Panel().Tip(), nullptr);
}

// Locked, the panel peeks: every button goes with it, drawn where the strip shows it and
// nowhere else; the lock in the strip takes the click that ends peek mode.
TEST_F(TravelPanelTest, InPeekModeTheButtonsGoWithThePanelAndTheLockInTheStripUnlocksIt) {
    SetList({1, 4});
    Open();
    std::map<int, Point> onPanel, openAt;
    for (const int id : kAllButtons) {
        const ImageButton* b = Panel().Button(id);
        onPanel[id] = Point(b->Left() - Panel().Left(), b->Top() - Panel().Top());
        openAt[id] = Middle(*b);
    }
    ImageButton* lock = Panel().Button(TravelPanel::kLock);
    lock->OnLBDown(openAt[TravelPanel::kLock].x, openAt[TravelPanel::kLock].y);
    ASSERT_EQ(Panel().PeekMode(), 1);
    Panel().Close(0);
    ASSERT_EQ(Panel().State(), SlidePanel::kPeeking);
    ASSERT_EQ(Panel().Left(), Panel().PeekRect().left);
    // The 3-D view, then the refresh that follows each frame.
    FillScreen(0, 0, 255);
    const uint32_t blue = pgWinMan->Screen()->SetColorRGB(0, 0, 255);
    Panel().OnRefresh(1);
    const int stripRight = Panel().PeekRect().right;
    for (const int id : kAllButtons) {
        SCOPED_TRACE(id);
        const ImageButton* b = Panel().Button(id);
        EXPECT_EQ(b->Left() - Panel().Left(), onPanel[id].x);
        EXPECT_EQ(b->Top() - Panel().Top(), onPanel[id].y);
        if (openAt[id].x > stripRight) {
            EXPECT_EQ(winMan_->Screen()->GetPixel(openAt[id].x, openAt[id].y), blue);
        }
    }
    EXPECT_LT(Panel().Button(TravelPanel::kGo)->Right(), 0);
    const Point lockAt = Middle(*lock);
    ASSERT_LE(lockAt.x, stripRight);
    EXPECT_EQ(winMan_->Screen()->GetPixel(lockAt.x, lockAt.y), PressedFace());
    EXPECT_EQ(Panel().OnHitTest(lockAt.x, lockAt.y), 1);
    ASSERT_EQ(lock->OnHitTest(lockAt.x, lockAt.y), 1);
    lock->OnLBDown(lockAt.x, lockAt.y);
    EXPECT_EQ(Panel().PeekMode(), 0);
    EXPECT_EQ(Panel().State(), SlidePanel::kClosed);
    // Opened again, the buttons stand on the open panel.
    Open();
    for (const int id : kAllButtons)
        EXPECT_EQ(Middle(*Panel().Button(id)).x, openAt[id].x) << id;
}

TEST_F(TravelPanelTest, F1ShowsTheTravelHelp) {
    Panel().OnKeyDown(plat::VK_F1);
    EXPECT_EQ(host_.helpTopic, TravelPanel::kHelpTopic);
}

// ---- modal travel ------------------------------------------------------------------------------

Point gDoubleClickAt;
int gIdleTurns = 0;
// The panel of the modal journey under test, for the idle functions.
TravelPanel* gModalPanel = nullptr;
bool gQuitInstead = false;

// The modal loop's idle step: on its second turn the player double-clicks (or closes the
// program); after fifty turns the loop is asked to end, so that a failure cannot hang the test.
void PlayerActs() {
    ++gIdleTurns;
    if (gIdleTurns > 50) {
        pgWinMan->UserExit();
        return;
    }
    if (gIdleTurns != 2) return;
    if (gQuitInstead) {
        pgWinMan->Quit();
        return;
    }
    const long at = (static_cast<long>(gDoubleClickAt.y) << 16) | (gDoubleClickAt.x & 0xFFFF);
    pgWinMan->DispatchMessageA(plat::WM_MOUSEMOVE, 0, at);
    pgWinMan->DispatchMessageA(plat::WM_LBUTTONDOWN, 1, at);
    pgWinMan->DispatchMessageA(plat::WM_LBUTTONUP, 0, at);
    pgWinMan->DispatchMessageA(plat::WM_LBUTTONDBLCLK, 1, at);
    pgWinMan->DispatchMessageA(plat::WM_LBUTTONUP, 0, at);
}

class ModalTravelTest : public TravelPanelTest {
protected:
    void SetUp() override {
        TravelPanelTest::SetUp();
        gModalPanel = &Panel();
        gIdleTurns = 0;
        gQuitInstead = false;
        WinMan::SetIdleFunction(PlayerActs);
    }
    void TearDown() override {
        WinMan::SetIdleFunction(nullptr);
        winMan_->DontQuit();
        gModalPanel = nullptr;
    }
};

TEST_F(ModalTravelTest, ADoubleClickOnADestinationEndsModalTravelWithTheJourney) {
    SetList({1, 4});
    gDoubleClickAt = SlotCentre(1);
    Panel().RunTravel(0);
    EXPECT_EQ(host_.log, std::vector<std::string>{"room 4 1"});
    EXPECT_LT(gIdleTurns, 50);
    EXPECT_FALSE(Panel().InModalTravel());
    EXPECT_EQ(Panel().State(), SlidePanel::kClosed);
    EXPECT_EQ(winMan_->IsQuitting(), 0);
    EXPECT_FALSE(screen_->GetNotebookPanel()->Enabled());
    EXPECT_FALSE(screen_->GetMovePanel()->Enabled());
}

TEST_F(ModalTravelTest, WhileItRunsThePanelIsLockedOpen) {
    SetList({1, 4});
    gDoubleClickAt = Point(-100, -100);  // a double click that misses
    gQuitInstead = false;
    WinMan::SetIdleFunction([] {
        ++gIdleTurns;
        TravelPanel* panel = gModalPanel;
        EXPECT_EQ(panel->State(), SlidePanel::kLockedOpen);
        EXPECT_TRUE(panel->InModalTravel());
        panel->EndModalTravel();  // as the console's new game does
    });
    Panel().RunTravel(0);
    EXPECT_EQ(gIdleTurns, 1);
    EXPECT_TRUE(host_.log.empty());
}

// The screen where the player must choose: the buttons are drawn with the panel before the
// first message is taken.
TEST_F(ModalTravelTest, ThePanelIsDrawnWithItsButtons) {
    SetList({1, 4});
    FillScreen(0, 0, 255);
    static std::map<int, uint32_t> seen;
    seen.clear();
    WinMan::SetIdleFunction([] {
        ++gIdleTurns;
        TravelPanel* panel = gModalPanel;
        for (const int id : kAllButtons) {
            const Point at = Middle(*panel->Button(id));
            seen[id] = pgWinMan->Screen()->GetPixel(at.x, at.y);
        }
        PanelProbe::SetModalTravel(*panel, false);
    });
    Panel().RunTravel(0);
    ASSERT_EQ(gIdleTurns, 1);
    for (const int id : kAllButtons)
        EXPECT_EQ(seen[id], ReleasedFace()) << id;
}

TEST_F(ModalTravelTest, AQuitRequestEndsModalTravel) {
    SetList({1, 4});
    gQuitInstead = true;
    Panel().RunTravel(0);
    EXPECT_TRUE(host_.log.empty());
    EXPECT_EQ(gIdleTurns, 2);
    EXPECT_FALSE(Panel().InModalTravel());
}

}  // namespace
