// The movement panel on a memory screen of either width, its pictures as plain files: its
// buttons pressed and released through the window manager step or drive the viewer, the speed
// keys scale it, the drag pad steers, and the close button and a held item behave.
#include "interface/move_panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app_active.h"
#include "core/file_manager.h"
#include "core/game_settings.h"
#include "engine/world_view.h"
#include "game/game_state.h"
#include "graphics/canvas16.h"
#include "graphics/picture_helpers.h"
#include "graphics/screen_canvas.h"
#include "interface/game_screen.h"
#include "interface/held_item_cursor.h"
#include "interface/image_button.h"
#include "interface/panel_host.h"
#include "panel_pointer.h"
#include "platform/cursor.h"
#include "platform/headless_backend.h"
#include "platform/input_state.h"
#include "platform/keyboard.h"
#include "platform/memory_surface.h"
#include "platform/messages.h"
#include "platform/virtual_keys.h"
#include "platform/windows_api.h"
#include "testkit/gif_writer.h"
#include "testkit/scoped_install.h"
#include "testkit/scoped_temp_dir.h"
#include "testkit/temp_drive.h"
#include "windows/mouse_man.h"
#include "windows/win_man.h"

namespace {

// These letters are written into the key-binding bytes in SetUp and pressed or released through
// the async key state.
constexpr int kRunFastKey = 'F';
constexpr int kRunKey = 'R';
constexpr int kWalkSlowKey = 'W';

// A one-colour picture with every pixel at palette index 0. Only its size matters to the panel.
std::string Gif(int width, int height) {
    testkit::IndexedImage image(width, height, 0);
    image.palette = {0x808080};
    const std::vector<uint8_t> bytes = testkit::WriteGif(image);
    return std::string(bytes.begin(), bytes.end());
}

// The parameter is the screen width, 640 or 800. The height is three quarters of it, 480 or 600.
class MovePanelTest : public testing::TestWithParam<int> {
protected:
    MovePanelTest()
        : backend_(std::make_unique<plat::HeadlessBackend>()),
          surface_(GetParam(), GetParam() * 3 / 4, 16) {
        // Messages left queued by an earlier test could otherwise reach this window manager.
        plat::ResetMessageSystem();
        gAppActive.store(1);
        // The pointer may reach every pixel of the screen.
        plat::SetSystemMetric(plat::SM_CXSCREEN, GetParam());
        plat::SetSystemMetric(plat::SM_CYSCREEN, GetParam() * 3 / 4);
        // The window manager draws onto the memory surface through a 16-bit canvas.
        winMan_ = std::make_unique<WinMan>(new Canvas16(&surface_), nullptr);
    }
    void SetUp() override {
        // Installed in SetUp rather than the constructor because the screen canvas comes from the
        // window manager built there. The colour key is computed once it is installed.
        screenCanvas_.emplace(pgScreenCanvas, winMan_->Screen());
        ComputeColorKey();
        const bool wide = GetParam() == 800;
        // The panel background is 357 by 94 at 800 wide and 289 by 84 at 640 wide.
        ASSERT_TRUE(
            testkit::WriteTextFile(drive_.Host("vpanel.gif"), wide ? Gif(357, 94) : Gif(289, 84)));
        // Every button picture as large as the largest shape, two frames.
        for (const char* name :
             {"vclose", "vlookup", "vlook", "vlookdn", "velevup", "velev", "velevdn", "vslidlf",
              "vslidrt", "vmovefo", "vmovert", "vmovebk", "vmovelf"}) {
            // Frames are 67 by 25 at 800 and 54 by 20 at 640, so each file is twice the frame
            // height.
            ASSERT_TRUE(testkit::WriteTextFile(drive_.Host(std::string(name) + ".gif"),
                                               Gif(wide ? 67 : 54, 2 * (wide ? 25 : 20))));
        }
        // The whole game-state record is copied so that TearDown can undo the key bindings and
        // anything else a test changes.
        saved_ = std::make_unique<uint8_t[]>(kGameStateSize);
        std::memcpy(saved_.get(), gGameState.Record(), kGameStateSize);
        // Every binding other than the three speed keys stays 0.
        uint8_t keys[kKeyBindingBytes] = {};
        keys[kBindRunFast] = kRunFastKey;
        keys[kBindRun] = kRunKey;
        keys[kBindWalkSlow] = kWalkSlowKey;
        gGameState.SetKeyBindings(keys);
        // The pointer starts at the corner, away from the panel, before the panel is created.
        plat::SetCursorPos(0, 0);
        // Opened at once and checked, since every test presses buttons of an already open panel.
        panel_ = new MovePanel(nullptr);
        panel_->Open(1, 0);
        ASSERT_EQ(panel_->State(), SlidePanel::kOpen);
    }
    void TearDown() override {
        // Drops any held item and releases the left button and speed keys in the async key state,
        // so nothing carries into the next test.
        HeldItemCursor::held = 0;
        for (int vk : {int{plat::VK_LBUTTON}, kRunFastKey, kRunKey, kWalkSlowKey})
            plat::detail::NoteAsyncKey(vk, false);
        std::memcpy(gGameState.Record(), saved_.get(), kGameStateSize);
        files_.CloseAll();
    }
    ~MovePanelTest() override {
        // The window manager and its windows go before the message system is reset. The remaining
        // members are then destroyed in reverse declaration order.
        winMan_.reset();
        plat::ResetMessageSystem();
    }

    // Linear search of the panel's direct children by id; returns null when no child has it.
    Window* Button(int id) {
        for (Window* c = panel_->FirstChild(); c != nullptr; c = c->NextSibling())
            if (c->GetID() == id) return c;
        return nullptr;
    }
    // A point inside the button's shape: its top-left corner moved inwards.
    Point Inside(int id) {
        // The midpoint of shape corners 0 and 2, offset by the button's position. Corners at (0,0)
        // and (54,20), for example, would give left+27, top+10.
        Window* b = Button(id);
        // Callers pass only ids of image buttons, since the child is cast without a check.
        const HotQuad* shape = static_cast<ImageButton*>(b)->Shape();
        return {b->Left() + (shape->X(0) + shape->X(2)) / 2,
                b->Top() + (shape->Y(0) + shape->Y(2)) / 2};
    }
    static void Down(Point p) { panel_pointer::Down(p); }
    static void Up(Point p) { panel_pointer::Up(p); }
    static void MoveTo(Point p) { panel_pointer::MoveTo(p); }
    // Reads the installed view, which is the one the panel drives.
    const MotionRates& Rates() const { return view_.Rates(); }

    plat::ScopedBackend backend_;
    plat::MemorySurface surface_;
    std::unique_ptr<WinMan> winMan_;
    std::optional<testkit::ScopedInstall<Canvas>> screenCanvas_;
    testkit::TempDrive drive_{'C'};
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
    // Installed as the world view so the panel's motion lands here, where Rates reads it.
    WorldView view_;
    testkit::ScopedInstall<WorldView> installView_{pgWorldView, &view_};
    std::unique_ptr<uint8_t[]> saved_;
    MovePanel* panel_ = nullptr;
};

// The viewer's rates once the reference call ran on a fresh view.
using Motion = void (WorldView::*)(float);
// A fresh view each time, so the expected rates carry the effect of this one call only.
MotionRates After(Motion call, float factor) {
    WorldView view;
    (view.*call)(factor);
    return view.Rates();
}

// Compares all five rates with float tolerance.
void ExpectRates(const MotionRates& got, const MotionRates& want) {
    EXPECT_FLOAT_EQ(got.move, want.move);
    EXPECT_FLOAT_EQ(got.slide, want.slide);
    EXPECT_FLOAT_EQ(got.look, want.look);
    EXPECT_FLOAT_EQ(got.turn, want.turn);
    EXPECT_FLOAT_EQ(got.rise, want.rise);
}

// "step" is applied once with factor 1 for a short click. "rate" is the continuous setter a held
// button uses, called with "sign" as its direction.
struct ButtonCase {
    int id;
    Motion step;
    Motion rate;
    float sign;
};

// Direction signs follow the view's setters: sliding left, turning right, looking down, lowering
// and moving back are negative.
const ButtonCase kButtonCases[] = {
    {MovePanel::kLookUp, &WorldView::StepLookUp, &WorldView::SetLookRate, 1},
    {MovePanel::kLookDown, &WorldView::StepLookDown, &WorldView::SetLookRate, -1},
    {MovePanel::kRise, &WorldView::StepRise, &WorldView::SetRiseRate, 1},
    {MovePanel::kLower, &WorldView::StepLower, &WorldView::SetRiseRate, -1},
    {MovePanel::kSlideLeft, &WorldView::StepSlideLeft, &WorldView::SetSlideRate, -1},
    {MovePanel::kSlideRight, &WorldView::StepSlideRight, &WorldView::SetSlideRate, 1},
    {MovePanel::kForward, &WorldView::StepForward, &WorldView::SetMoveRate, 1},
    {MovePanel::kTurnRight, &WorldView::StepTurnRight, &WorldView::SetTurnRate, -1},
    {MovePanel::kBackward, &WorldView::StepBackward, &WorldView::SetMoveRate, -1},
    {MovePanel::kTurnLeft, &WorldView::StepTurnLeft, &WorldView::SetTurnRate, 1},
};

TEST_P(MovePanelTest, AShortClickStepsOnceAndAHoldDrivesUntilTheRelease) {
    for (const ButtonCase& c : kButtonCases) {
        SCOPED_TRACE(c.id);
        ASSERT_NE(Button(c.id), nullptr);
        const Point at = Inside(c.id);
        // Released before the click timer: one step, the timer gone.
        view_.StopMotion();
        Down(at);
        // The press only arms the click timer; no motion starts until the release or the tick.
        EXPECT_EQ(panel_->ClickPending(), 1);
        ExpectRates(Rates(), MotionRates{});
        Up(at);
        EXPECT_EQ(panel_->ClickPending(), 0);
        // A release before the tick applies exactly one step and disarms the timer.
        ExpectRates(Rates(), After(c.step, 1.0f));
        panel_->OnTimer(MovePanel::kClickTimer);  // a late tick changes nothing
        ExpectRates(Rates(), After(c.step, 1.0f));
        // Held past the timer: the continuous rate, stopped by the release.
        view_.StopMotion();
        Down(at);
        // The tick arrives while the button is still down, so the panel switches to the continuous
        // rate and clears the pending click.
        panel_->OnTimer(MovePanel::kClickTimer);
        ExpectRates(Rates(), After(c.rate, c.sign));
        EXPECT_EQ(panel_->ClickPending(), 0);
        Up(at);
        // The release stops all motion, not only the rate this button set.
        ExpectRates(Rates(), MotionRates{});
    }
}

TEST_P(MovePanelTest, TheLevellingButtonsActOnThePress) {
    // A preset rise rate shows that this button clears motion rather than adding to it.
    view_.SetRiseRate(1);
    Down(Inside(MovePanel::kLevelView));
    // No click timer is armed for this button.
    EXPECT_EQ(panel_->ClickPending(), 0);
    Up(Inside(MovePanel::kLevelView));
    ExpectRates(Rates(), MotionRates{});
}

struct SpeedCase {
    std::vector<int> held;
    float factor;
};

TEST_P(MovePanelTest, TheSpeedKeysScaleTheMotionTheLastTestedWinning) {
    // F alone gives 2, R 1.5 and W 0.25. With F and R held the result is R's 1.5, and with W and F
    // it is W's 0.25, so R is tested after F and W after both.
    const SpeedCase cases[] = {
        {{}, 1.0f},
        {{kRunFastKey}, 2.0f},
        {{kRunKey}, 1.5f},
        {{kWalkSlowKey}, 0.25f},
        {{kRunFastKey, kRunKey}, 1.5f},
        {{kWalkSlowKey, kRunFastKey}, 0.25f},
    };
    const Point at = Inside(MovePanel::kForward);
    for (const SpeedCase& c : cases) {
        // All three keys are released first so the previous case's keys do not stay down.
        for (int vk : {kRunFastKey, kRunKey, kWalkSlowKey})
            plat::detail::NoteAsyncKey(vk, false);
        for (int vk : c.held)
            plat::detail::NoteAsyncKey(vk, true);
        EXPECT_FLOAT_EQ(MovePanel::SpeedFactor(), c.factor);
        view_.StopMotion();
        Down(at);
        panel_->OnTimer(MovePanel::kClickTimer);
        // Holding forward past the tick sets the move rate to the speed factor with the forward
        // sign of +1.
        ExpectRates(Rates(), After(&WorldView::SetMoveRate, c.factor));
        Up(at);
    }
}

TEST_P(MovePanelTest, ThePadSteersByTheDistanceFromItsCentre) {
    const Rect pad = panel_->PadRect();
    const Point centre = panel_->PadCentre();
    const bool wide = GetParam() == 800;
    // Starting a drag on the pad hides the pointer once, so the show count must drop by one and
    // later come back.
    const int shown = pgWinMan->GetMouseMan()->ShowCount();
    Down(centre);
    ASSERT_EQ(panel_->Dragging(), 1);
    EXPECT_EQ(pgWinMan->GetMouseMan()->ShowCount(), shown - 1);
    // The far left and top corner of the pad.
    MoveTo({pad.left, pad.top});
    // At 800 the left edge is 34 pixels from the centre out of a range of 48, giving 34/48. Left
    // and up give positive turn and move.
    const float turn = wide ? 34.0f / 48.0f : 1.0f;  // 640: 27 of 27, the full rate
    // Vertical distances are 23 of 45 at 800 and 17 of 20 at 640.
    const float move = wide ? 23.0f / 45.0f : 17.0f / 20.0f;
    EXPECT_FLOAT_EQ(Rates().turn, After(&WorldView::SetTurnRate, turn).turn);
    EXPECT_FLOAT_EQ(Rates().move, After(&WorldView::SetMoveRate, move).move);
    // The far right and bottom.
    MoveTo({pad.right, pad.bottom});
    // The two sides are unequal: at 800 the right edge is 36 of 48 against 34 on the left. Right
    // and down give negative rates.
    const float right = wide ? -36.0f / 48.0f : -1.0f;  // 640: 28 of 27, clamped
    const float back = wide ? -24.0f / 45.0f : -19.0f / 20.0f;
    EXPECT_FLOAT_EQ(Rates().turn, After(&WorldView::SetTurnRate, right).turn);
    EXPECT_FLOAT_EQ(Rates().move, After(&WorldView::SetMoveRate, back).move);
    if (wide) {
        // At 800 neither horizontal edge reaches the full turn rate.
        EXPECT_LT(std::abs(Rates().turn), std::abs(After(&WorldView::SetTurnRate, 1).turn));
    }
    // The panel keeps the last pointer position of the drag.
    EXPECT_EQ(panel_->LastDrag().x, pad.right);
    // The release ends the drag, stops every rate and shows the pointer again.
    Up({pad.right, pad.bottom});
    EXPECT_EQ(panel_->Dragging(), 0);
    ExpectRates(Rates(), MotionRates{});
    EXPECT_EQ(pgWinMan->GetMouseMan()->ShowCount(), shown);
}

TEST_P(MovePanelTest, AReleaseThatNeverArrivedEndsTheDragAtTheNextMove) {
    const Point centre = panel_->PadCentre();
    const int shown = pgWinMan->GetMouseMan()->ShowCount();
    Down(centre);
    // Five pixels left of the centre, enough to start turning.
    MoveTo({centre.x - 5, centre.y});
    ASSERT_NE(Rates().turn, 0);
    // The button is marked up in the async key state with no release message posted.
    plat::detail::NoteAsyncKey(plat::VK_LBUTTON, false);  // released where no message came
    // The next move reads the button as up and ends the drag: rates stopped and pointer shown
    // again.
    MoveTo({centre.x - 10, centre.y});
    EXPECT_EQ(panel_->Dragging(), 0);
    ExpectRates(Rates(), MotionRates{});
    EXPECT_EQ(pgWinMan->GetMouseMan()->ShowCount(), shown);
}

// The right button over the panel steers the view by the screen's mouse-look, except while the
// pad is being dragged.
TEST_P(MovePanelTest, TheRightButtonGoesToTheScreensMouseLookExceptDuringADrag) {
    // Records each right-button call with its coordinates as text. ModalTravel is overridden to
    // return false.
    struct LookHost : PanelHost {
        bool ModalTravel() const override { return false; }
        void RightButtonDown(int x, int y) override {
            calls.push_back("down " + std::to_string(x) + "," + std::to_string(y));
        }
        void RightButtonUp(int x, int y) override {
            calls.push_back("up " + std::to_string(x) + "," + std::to_string(y));
        }
        std::vector<std::string> calls;
    } host;
    panel_->SetHost(&host);
    const Point c = panel_->PadCentre();
    // The cursor is moved to the same point passed in the message, so cursor position and message
    // coordinates agree.
    const auto right = [](plat::UINT message, Point p) {
        plat::SetCursorPos(p.x, p.y);
        pgWinMan->DispatchMessageA(message, 0, panel_pointer::Lp(p.x, p.y));
    };
    right(plat::WM_RBUTTONDOWN, c);
    right(plat::WM_RBUTTONUP, {c.x + 3, c.y});
    const std::string at = std::to_string(c.x) + "," + std::to_string(c.y);
    const std::string moved = std::to_string(c.x + 3) + "," + std::to_string(c.y);
    // Both messages are forwarded with their own positions; the release was 3 pixels right of the
    // press.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"down " + at, "up " + moved}));
    Down(c);
    MoveTo({c.x - 5, c.y});
    ASSERT_EQ(panel_->Dragging(), 1);
    right(plat::WM_RBUTTONDOWN, {c.x - 5, c.y});
    right(plat::WM_RBUTTONUP, {c.x - 5, c.y});
    // Neither right-button message reaches the host while the pad is dragged, so only the first
    // two calls remain.
    EXPECT_EQ(host.calls.size(), 2u);
    Up({c.x - 5, c.y});
    // The host is a local of this test, so it is detached before it goes out of scope while the
    // panel lives on in the fixture.
    panel_->SetHost(nullptr);
}

TEST_P(MovePanelTest, TheCloseButtonClosesOnlyWhenReleasedOverIt) {
    const Point at = Inside(MovePanel::kClose);
    Down(at);
    // Released over the pad instead of the button: the panel stays open.
    Up(panel_->PadCentre());
    EXPECT_EQ(panel_->State(), SlidePanel::kOpen);
    Down(at);
    Up(at);
    EXPECT_EQ(panel_->State(), SlidePanel::kClosed);
}

TEST_P(MovePanelTest, WithAnItemHeldThePanelIgnoresThePointer) {
    const Point centre = panel_->PadCentre();
    // A hit on the pad centre normally returns 1.
    ASSERT_EQ(panel_->OnHitTest(centre.x, centre.y), 1);
    HeldItemCursor::held = 1;
    EXPECT_EQ(panel_->OnHitTest(centre.x, centre.y), 0);
    // Outside the shape quad the open panel takes no hits and stays open.
    HeldItemCursor::held = 0;
    // The top-right corner of the open rectangle lies outside the shape quad.
    EXPECT_EQ(panel_->OnHitTest(panel_->OpenRect().right, panel_->OpenRect().top), 0);
    EXPECT_EQ(panel_->State(), SlidePanel::kOpen);
}

TEST_P(MovePanelTest, StoppingOutsideADragLeavesTheViewerMoving) {
    // The panel's StopMotion outside a drag leaves this move rate untouched.
    view_.SetMoveRate(1);
    panel_->StopMotion();
    EXPECT_NE(Rates().move, 0);
}

// Each test runs on a 640 by 480 and an 800 by 600 screen.
INSTANTIATE_TEST_SUITE_P(Widths, MovePanelTest, testing::Values(640, 800));

}  // namespace
