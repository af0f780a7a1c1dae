// The reply menu: its size and place, rows hit inside their border, the three kinds of reply,
// the screen snapshot it restores after a task switch, and what it does without one.
#include "interface/response_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app_active.h"
#include "core/game_settings.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "graphics/canvas16.h"
#include "interface/game_screen.h"
#include "interface/inventory_panel.h"
#include "interface/notebook_panel.h"
#include "platform/backend.h"
#include "platform/headless_backend.h"
#include "platform/memory_surface.h"
#include "platform/messages.h"
#include "testkit/scoped_install.h"
#include "windows/win_man.h"

namespace {

// Ten pixels a character, so that widths can be worked out.
class TestMenu : public ResponseMenu {
public:
    explicit TestMenu(Window* parent) : ResponseMenu(parent) {}

protected:
    int TextWidth(const char* text) const override {
        return 10 * static_cast<int>(std::strlen(text));
    }
};

class ResponseMenuTest : public testing::Test {
protected:
    ResponseMenuTest() : ResponseMenuTest(640, 480) {}
    ResponseMenuTest(int w, int h) : backend_(std::make_unique<plat::HeadlessBackend>()) {
        surface_.emplace(w, h, 16);
        plat::ResetMessageSystem();
        gAppActive.store(1);
        settings_.captioning = 0;
        settings_.mciDisplay = 0;
        winMan_ = std::make_unique<WinMan>(new Canvas16(&*surface_), nullptr);
        gameScreen_ = std::make_unique<GameScreen>();
        menu_ = new TestMenu(gameScreen_.get());
        menu_->SetHost(gameScreen_.get());
    }
    ~ResponseMenuTest() override {
        gameScreen_.reset();
        winMan_.reset();
        gAppActive.store(1);
        plat::ResetMessageSystem();
    }
    Canvas* Screen() { return pgWinMan->Screen(); }
    // The middle of row i.
    Point RowMiddle(int i) {
        return {menu_->Left() + menu_->MenuWidth() / 2, menu_->Top() + GetResponseMargins().outer +
                                                            i * menu_->LineHeight() +
                                                            menu_->LineHeight() / 2};
    }
    void Replies(std::initializer_list<std::pair<const char*, int>> replies) {
        menu_->Clear();
        for (const auto& [text, kind] : replies)
            menu_->AddResponse(text, kind);
        menu_->PlaceAndShow();
    }

    plat::ScopedBackend backend_;
    std::optional<plat::MemorySurface> surface_;
    GameSettings settings_{"Dak.ini"};
    testkit::ScopedInstall<GameSettings> installSettings_{pgUserSettings, &settings_};
    ScriptVM vm_;
    testkit::ScopedInstall<ScriptVM> installVm_{pgScriptVM, &vm_};
    std::unique_ptr<WinMan> winMan_;
    std::unique_ptr<GameScreen> gameScreen_;
    TestMenu* menu_ = nullptr;  // a child of the game screen
};

TEST_F(ResponseMenuTest, AShortReplyGivesTheDefaultWidthTwoPixelsFromTheRightEdge) {
    Replies({{"Yes.", 0}});
    EXPECT_EQ(menu_->MenuWidth(), kResponseMenuWidth);
    EXPECT_EQ(menu_->Right(), 640 - 2);
    EXPECT_EQ(menu_->Left(), 640 - 2 - kResponseMenuWidth);
    EXPECT_TRUE(menu_->Visible());
    const ResponseMargins m = GetResponseMargins();
    EXPECT_EQ(menu_->Bottom() - menu_->Top(), menu_->LineHeight() + 2 * m.outer);
    EXPECT_EQ(menu_->HomeY(), 480 - (5 * menu_->LineHeight() + 2 * m.outer));
    EXPECT_EQ(menu_->Top(), menu_->HomeY());
}

TEST_F(ResponseMenuTest, AWideReplyGrowsTheMenuUntilCleared) {
    const std::string wide(30, 'w');  // 300 pixels of text
    Replies({{"Short.", 0}, {wide.c_str(), 0}, {"Again short.", 0}});
    const ResponseMargins m = GetResponseMargins();
    EXPECT_EQ(menu_->MenuWidth(), 300 + 2 * m.outer + 13);  // no bullet in the test folder
    EXPECT_EQ(menu_->Right(), 638);
    EXPECT_EQ(menu_->Left(), 638 - menu_->MenuWidth());
    menu_->Clear();
    EXPECT_EQ(menu_->MenuWidth(), kResponseMenuWidth);
    EXPECT_FALSE(menu_->Visible());
    EXPECT_EQ(menu_->ReplyCount(), 0);
}

TEST_F(ResponseMenuTest, ASixthNullOrEmptyReplyIsIgnoredAndLongOnesAreCut) {
    const std::string longText(200, 'x');
    menu_->Clear();
    menu_->AddResponse(nullptr, 0);
    menu_->AddResponse("", 0);
    EXPECT_EQ(menu_->ReplyCount(), 0);
    menu_->AddResponse(longText.c_str(), 7);
    EXPECT_EQ(menu_->Reply(0), std::string(kResponseTextMax, 'x'));
    EXPECT_EQ(menu_->Kind(0), 7);
    for (const char* t : {"b", "c", "d", "e", "f"})
        menu_->AddResponse(t, 0);
    EXPECT_EQ(menu_->ReplyCount(), kMaxResponses);
    EXPECT_EQ(menu_->Reply(4), "e");
}

TEST_F(ResponseMenuTest, CaptionsOnKeepTheMenuAboveTheCaptionBand) {
    settings_.captioning = 1;
    Replies({{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}, {"e", 0}});
    const ResponseMargins m = GetResponseMargins();
    EXPECT_EQ(menu_->Top() + 5 * menu_->LineHeight() + 2 * m.outer - 1, 416);
    settings_.captioning = 0;
    Replies({{"a", 0}});
    EXPECT_EQ(menu_->Top(), menu_->HomeY());
}

class WideResponseMenuTest : public ResponseMenuTest {
protected:
    WideResponseMenuTest() : ResponseMenuTest(800, 600) {}
};

TEST_F(WideResponseMenuTest, CaptionsOnAtEightHundredMoveTheBottomTo496) {
    settings_.captioning = 1;
    Replies({{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}, {"e", 0}});
    const ResponseMargins m = GetResponseMargins();
    const int shownBottom = menu_->Top() + 5 * menu_->LineHeight() + 2 * m.outer - 1;
    EXPECT_EQ(shownBottom, 496);
    EXPECT_EQ(menu_->Right(), 798);
}

TEST_F(ResponseMenuTest, RowsAreHitInsideTheirThreePixelBorder) {
    Replies({{"one", 0}, {"two", 0}, {"three", 0}});
    const ResponseMargins m = GetResponseMargins();
    const int x = menu_->Left() + m.outer + kResponseRowBorder;
    // Where row 1's line begins; its box lies 3 pixels inside.
    const int top1 = menu_->Top() + m.outer + menu_->LineHeight();
    const int right = menu_->Left() + menu_->MenuWidth() - m.outer - kResponseRowBorder;
    struct Case {
        int x, y, row;
    };
    const Case cases[] = {
        {x, top1 + 3, 1},
        {x - 1, top1 + 10, -1},
        {x, top1 - 3, 0},
        {x, top1 - 2, -1},
        {right, top1 + 5, 1},
        {right + 1, top1 + 5, -1},
        {x + 20, menu_->Top() + 2, -1},
        {x + 20, menu_->Top() + m.outer + 2, -1},
        {x + 20, menu_->Top() + m.outer + 3, 0},
        {x + 20, top1 + menu_->LineHeight() + menu_->LineHeight() - 3, 2},
        {x + 20, top1 + menu_->LineHeight() + menu_->LineHeight() - 2, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(menu_->RowAt(c.x, c.y), c.row) << c.x << "," << c.y;
    // A miss keeps the menu; a hit hides it and answers.
    menu_->OnLBDown(x - 1, top1 + 10);
    EXPECT_TRUE(menu_->Visible());
    EXPECT_EQ(vm_.choiceMade, 0);
    const Point p = RowMiddle(1);
    menu_->OnLBDown(p.x, p.y);
    EXPECT_FALSE(menu_->Visible());
    EXPECT_EQ(vm_.chosenResponse, 2);
    EXPECT_EQ(vm_.choiceMade, 1);
}

// The rows' sunken boxes as the screen shows them, found from the pixels: each box's top edge
// in the menu's middle column, its sides in the pixel row beneath that, its bottom where its left
// side ends. Inside and between the boxes lies the plain translucent ground (no font or bullet
// in the test folder); the bottom edge alone may blend to that ground.
std::vector<Rect> DrawnRowBoxes(Canvas* screen, const ResponseMenu& menu) {
    const uint32_t ground = screen->GetPixel(menu.Left() + 6, menu.Top() + 4);
    const int mid = menu.Left() + menu.MenuWidth() / 2;
    const int bevel = GetResponseMargins().bevel;
    std::vector<Rect> boxes;
    for (int y = menu.Top() + bevel; y <= menu.Bottom() - bevel; ++y) {
        if (screen->GetPixel(mid, y) == ground) continue;
        int left = mid;
        while (left > menu.Left() && screen->GetPixel(left, y + 1) == ground)
            --left;
        int right = mid;
        while (right < menu.Right() && screen->GetPixel(right, y + 1) == ground)
            ++right;
        int bottom = y;
        while (screen->GetPixel(left, bottom + 1) != ground)
            ++bottom;
        boxes.push_back(Rect(left, y, right, bottom, 0));
        y = bottom;
    }
    return boxes;
}

// Every pixel of a drawn row picks that row, and the pixels just around it pick none: its first
// and last pixel rows and columns, at each corner, and one pixel outside each side. Three rows
// at the home place, and five moved up above the caption band.
TEST_F(ResponseMenuTest, EachDrawnRowTakesExactlyTheClicksOnItsBox) {
    Screen()->fillFlag = 1;
    Screen()->SetInk(InkCopy, -1);
    Screen()->SetColorRGB(255, 255, 255);
    Screen()->Rectangle(0, 0, 639, 479);
    struct Layout {
        int captions, rows;
    };
    for (const Layout layout : {Layout{0, 3}, Layout{1, 5}}) {
        SCOPED_TRACE(layout.rows);
        settings_.captioning = layout.captions;
        const auto show = [&] {
            menu_->Clear();
            for (int i = 0; i < layout.rows; ++i)
                menu_->AddResponse("reply", 0);
            menu_->PlaceAndShow();
        };
        show();
        const std::vector<Rect> boxes = DrawnRowBoxes(Screen(), *menu_);
        ASSERT_EQ(static_cast<int>(boxes.size()), layout.rows);
        for (int i = 0; i < layout.rows; ++i) {
            const Rect& b = boxes[i];
            const int midX = (b.left + b.right) / 2;
            const int midY = (b.top + b.bottom) / 2;
            struct Case {
                int x, y, row;
            };
            const Case cases[] = {
                {midX, b.top, i},        {midX, b.bottom, i},      {b.left, b.top, i},
                {b.right, b.bottom, i},  {b.left, b.bottom, i},    {b.right, b.top, i},
                {midX, b.top - 1, -1},   {midX, b.bottom + 1, -1}, {b.left - 1, midY, -1},
                {b.right + 1, midY, -1},
            };
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << "row " << i << " at " << c.x << "," << c.y);
                EXPECT_EQ(menu_->RowAt(c.x, c.y), c.row);
                vm_.chosenResponse = 0;
                menu_->OnLBDown(c.x, c.y);
                EXPECT_EQ(vm_.chosenResponse, c.row + 1);
                EXPECT_EQ(menu_->Visible(), c.row < 0);
                show();
            }
        }
    }
}

TEST_F(ResponseMenuTest, EachKindAnswersItsOwnWay) {
    struct Case {
        int kind;
        int answerReady, topicPick, itemWait;
    };
    for (const Case c : {Case{0, 1, 0, 0}, Case{5, 1, 0, 0}, Case{kReplyAsksTopic, 0, 1, 0},
                         Case{kReplyAsksItem, 0, 0, 1}}) {
        SCOPED_TRACE(c.kind);
        vm_.chosenResponse = 0;
        vm_.choiceMade = 0;
        vm_.choicesInNotebook = 0;
        vm_.waitingForItem = 0;
        Replies({{"first", 0}, {"second", c.kind}});
        const Point p = RowMiddle(1);
        menu_->OnLBDown(p.x, p.y);
        EXPECT_EQ(vm_.chosenResponse, 2);
        EXPECT_EQ(vm_.choiceMade, c.answerReady);
        EXPECT_EQ(vm_.choicesInNotebook, c.topicPick);
        EXPECT_EQ(vm_.waitingForItem, c.itemWait);
        SlidePanel* notebook = gameScreen_->GetNotebookPanel();
        SlidePanel* inventory = gameScreen_->GetInventoryPanel();
        EXPECT_EQ(notebook->State() == SlidePanel::kOpen, c.topicPick == 1);
        EXPECT_EQ(inventory->State() == SlidePanel::kOpen, c.itemWait == 1);
        if (c.itemWait == 1) {
            EXPECT_TRUE(inventory->Enabled());
            EXPECT_EQ(inventory->GetRestore(), 1);
        }
        notebook->Close(0);
        inventory->Close(0);
    }
}

TEST_F(ResponseMenuTest, AnAbandonedItemPickBringsTheRepliesBack) {
    Replies({{"first", 0}, {"give", kReplyAsksItem}});
    const Point p = RowMiddle(1);
    menu_->OnLBDown(p.x, p.y);
    ASSERT_FALSE(menu_->Visible());
    ASSERT_EQ(vm_.waitingForItem, 1);
    // A scene runs: the pointer back over the view with the inventory enabled.
    gGameState.SetByte(kSceneActiveOffset, 1);
    gameScreen_->GetInventoryPanel()->Enable();
    gameScreen_->GetResponseMenu()->Clear();
    gameScreen_->OnMouseMove(10, 10);
    gGameState.SetByte(kSceneActiveOffset, 0);
    EXPECT_FALSE(gameScreen_->GetInventoryPanel()->Enabled());
    EXPECT_TRUE(gameScreen_->GetResponseMenu()->Visible());
}

// In a scene the play panels are kept hidden; a reply that asks for an item brings the
// inventory out whole: its buttons and slots drawn with it, and sliding away when it closes.
TEST_F(ResponseMenuTest, InASceneTheItemPickBringsTheWholeInventoryOut) {
    gGameState.SetByte(kSceneActiveOffset, 1);
    gameScreen_->EnterPlayMode();
    SlidePanel* inventory = gameScreen_->GetInventoryPanel();
    ASSERT_TRUE(inventory->Hidden());
    Replies({{"first", 0}, {"give", kReplyAsksItem}});
    const Point p = RowMiddle(1);
    menu_->OnLBDown(p.x, p.y);
    ASSERT_EQ(inventory->State(), SlidePanel::kOpen);
    EXPECT_FALSE(inventory->Hidden());
    for (Window* c = inventory->FirstChild(); c != nullptr; c = c->NextSibling())
        EXPECT_EQ(c->IsHidden(), 0) << c->GetID();
    inventory->Close(0);
    EXPECT_EQ(inventory->IsVisible(), 0);
    gGameState.SetByte(kSceneActiveOffset, 0);
}

// A pixel far from the menu.
uint32_t Probe(Canvas* screen) {
    return screen->GetPixel(5, 5);
}

void Poke(Canvas* screen, uint8_t red) {
    screen->SetInk(InkCopy, -1);
    screen->SetColorRGB(red, 0, 0);
    screen->Plot(5, 5);
}

TEST_F(ResponseMenuTest, AfterATaskSwitchTheNextPaintRestoresTheSnapshot) {
    Replies({{"one", 0}});
    ASSERT_NE(menu_->Snapshot(), nullptr);
    // A paint without a task switch leaves the screen as it is and takes it as the snapshot.
    Poke(Screen(), 200);
    const uint32_t kept = Probe(Screen());
    menu_->Paint();
    EXPECT_EQ(Probe(Screen()), kept);
    Poke(Screen(), 40);
    ASSERT_NE(Probe(Screen()), kept);
    menu_->OnAcquireAppFocus();
    EXPECT_EQ(menu_->RestorePending(), 1);
    menu_->Paint();
    EXPECT_EQ(Probe(Screen()), kept);
    EXPECT_EQ(menu_->RestorePending(), 0);
}

TEST_F(ResponseMenuTest, TheBoxDarkensWhatLiesUnderIt) {
    Screen()->fillFlag = 1;
    Screen()->SetInk(InkCopy, -1);
    Screen()->SetColorRGB(255, 255, 255);
    Screen()->Rectangle(0, 0, 639, 479);
    const uint32_t white = Screen()->GetPixel(600, 470);
    Replies({{"one", 0}});
    // Between the outer bevel and the first row, the translucent black lies over white.
    const uint32_t inside = Screen()->GetPixel(menu_->Left() + 6, menu_->Top() + 4);
    EXPECT_NE(inside, white);
    EXPECT_NE(inside, 0u);
}

TEST_F(ResponseMenuTest, WithoutSnapshotOrSaveUnderNothingBreaks) {
    // Inactive: nothing can be grabbed, neither the save-under nor the snapshot.
    gAppActive.store(0);
    Replies({{"one", 0}, {"two", 0}});
    EXPECT_EQ(menu_->Snapshot(), nullptr);
    EXPECT_EQ(menu_->SaveUnder(), nullptr);
    menu_->OnAcquireAppFocus();
    menu_->Paint();
    menu_->SaveScreen();
    menu_->OnRefresh(1);
    EXPECT_EQ(menu_->Snapshot(), nullptr);
    gAppActive.store(1);
    menu_->SaveScreen();
    EXPECT_NE(menu_->Snapshot(), nullptr);
}

// A new or loaded game resets the menu: what was under it comes back, so that no picture of the
// old replies stays beside the next menu, whose place may differ (captions switched meanwhile).
TEST_F(ResponseMenuTest, ResetPutsBackTheScreenUnderTheMenu) {
    Screen()->fillFlag = 1;
    Screen()->SetInk(InkCopy, -1);
    Screen()->SetColorRGB(255, 255, 255);
    Screen()->Rectangle(0, 0, 639, 479);
    const uint32_t white = Screen()->GetPixel(0, 0);
    Replies({{"one", 0}, {"two", 0}, {"three", 0}});
    const Rect menu = menu_->WindowRect();
    ASSERT_NE(Screen()->GetPixel(menu.left + 6, menu.top + 4), white);
    menu_->Reset(0);
    int left = 0;
    for (int y = menu.top; y <= menu.bottom; ++y)
        for (int x = menu.left; x <= menu.right; ++x)
            left += Screen()->GetPixel(x, y) != white;
    EXPECT_EQ(left, 0);
    EXPECT_FALSE(menu_->Visible());
}

TEST_F(ResponseMenuTest, ResetForgetsEverything) {
    Replies({{"one", 0}});
    ASSERT_NE(menu_->Snapshot(), nullptr);
    menu_->Reset(0);
    EXPECT_FALSE(menu_->Visible());
    EXPECT_EQ(menu_->ReplyCount(), 0);
    EXPECT_EQ(menu_->Snapshot(), nullptr);
    EXPECT_EQ(menu_->SaveUnder(), nullptr);
}

}  // namespace
