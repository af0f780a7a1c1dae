// The inventory panel on a memory screen of either width, its pictures as plain files and
// library members: items taken, put back, combined and examined through the window manager,
// the slider and scroll buttons, the magnifier, the peek strip and the close on leaving.
#include "interface/inventory_panel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/app_active.h"
#include "core/file_manager.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "graphics/canvas16.h"
#include "graphics/picture_helpers.h"
#include "graphics/screen_canvas.h"
#include "interface/held_item_cursor.h"
#include "interface/image_button.h"
#include "panel_pointer.h"
#include "platform/cursor.h"
#include "platform/headless_backend.h"
#include "platform/input_state.h"
#include "platform/memory_surface.h"
#include "platform/messages.h"
#include "platform/virtual_keys.h"
#include "platform/windows_api.h"
#include "testkit/gif_writer.h"
#include "testkit/library_writer.h"
#include "testkit/scoped_install.h"
#include "testkit/scoped_temp_dir.h"
#include "testkit/temp_drive.h"
#include "windows/mouse_cursor.h"
#include "windows/mouse_man.h"
#include "windows/win_man.h"

namespace {

// Every panel picture is plain grey, and the magnifier gets its own colour so its pixels can be
// found on the panel.
constexpr uint32_t kPanelColour = 0x808080;
constexpr uint32_t kGlassColour = 0x20C040;

// A one-colour GIF: every pixel is palette index 0.
std::string Gif(int width, int height, uint32_t colour = kPanelColour) {
    testkit::IndexedImage image(width, height, 0);
    image.palette = {colour};
    const std::vector<uint8_t> bytes = testkit::WriteGif(image);
    return std::string(bytes.begin(), bytes.end());
}

// The real inventory, its combine, compact and examine calls noted.
class LoggingInventory : public Inventory {
public:
    using Inventory::Inventory;
    // Each override records its arguments. Combine and Compact then run the real inventory.
    // ExamineItem only records and returns 0.
    int Combine(int a, int pa, int b, int pb) override {
        combined.push_back({a, pa, b, pb});
        return Inventory::Combine(a, pa, b, pb);
    }
    void Compact(int slot) override {
        compacted.push_back(slot);
        Inventory::Compact(slot);
    }
    int ExamineItem(int item) override {
        examined.push_back(item);
        return 0;
    }
    std::vector<std::tuple<int, int, int, int>> combined;
    std::vector<int> compacted;
    std::vector<int> examined;
};

// Runs at screen widths 640 and 800, with height width * 3 / 4, so 480 or 600, on a 16-bit memory
// surface.
class InventoryPanelTest : public testing::TestWithParam<int> {
protected:
    InventoryPanelTest()
        : backend_(std::make_unique<plat::HeadlessBackend>()),
          surface_(GetParam(), GetParam() * 3 / 4, 16),
          inventory_(GetParam()) {
        // Fresh message system, active app and system metrics matching the surface, set before the
        // window manager is built.
        plat::ResetMessageSystem();
        gAppActive.store(1);
        plat::SetSystemMetric(plat::SM_CXSCREEN, GetParam());
        plat::SetSystemMetric(plat::SM_CYSCREEN, GetParam() * 3 / 4);
        winMan_ = std::make_unique<WinMan>(new Canvas16(&surface_), nullptr);
    }
    void SetUp() override {
        // Installs the window manager's screen as pgScreenCanvas until the fixture ends. It is
        // optional because the window manager exists only after construction.
        screenCanvas_.emplace(pgScreenCanvas, winMan_->Screen());
        ComputeColorKey();
        // Saves the whole game state so TearDown can restore it after ResetGame and the tests'
        // writes.
        saved_ = std::make_unique<uint8_t[]>(kGameStateSize);
        std::memcpy(saved_.get(), gGameState.Record(), kGameStateSize);
        gGameState.ResetGame();
        const bool wide = Wide();
        // Panel background: 400 x 600 at width 800, 320 x 480 at 640.
        ASSERT_TRUE(
            testkit::WriteTextFile(drive_.Host("inv.gif"), wide ? Gif(400, 600) : Gif(320, 480)));
        // Each button picture stacks two frames, each 32 x 68 wide or 21 x 49 narrow.
        for (const char* name : {"invexp", "invlock", "invdn", "invup"})
            ASSERT_TRUE(testkit::WriteTextFile(drive_.Host(std::string(name) + ".gif"),
                                               Gif(wide ? 32 : 21, 2 * (wide ? 68 : 49))));
        ASSERT_TRUE(testkit::WriteTextFile(drive_.Host("invslide.gif"),
                                           wide ? Gif(25, 38, 0x404040) : Gif(23, 33, 0x404040)));
        // The magnifier picture is read as a member of GRAPHICS.LS.
        ASSERT_TRUE(testkit::WriteLibraryFile(drive_.Host("GRAPHICS.LS"),
                                              {{"InvGlass.gif", Gif(25, 25, kGlassColour)}}));
        // The pointer starts at (0, 0) before the panel opens, so it is not over the panel.
        plat::SetCursorPos(0, 0);
        panel_ = new InventoryPanel(nullptr);
        panel_->Open(1, 0);
        ASSERT_EQ(panel_->State(), SlidePanel::kOpen);
    }
    void TearDown() override {
        // Drops any held item and releases the left button before restoring the saved game state
        // and closing files.
        HeldItemCursor::Drop();
        plat::detail::NoteAsyncKey(plat::VK_LBUTTON, false);
        std::memcpy(gGameState.Record(), saved_.get(), kGameStateSize);
        files_.CloseAll();
    }
    ~InventoryPanelTest() override {
        // The window manager is destroyed before the message system is reset.
        winMan_.reset();
        plat::ResetMessageSystem();
    }

    static bool Wide() { return GetParam() == 800; }
    const InventoryPanelGeometry& G() const { return panel_->Geometry(); }

    // The item list, each item in the list, and the panel laid out for it.
    void SetList(const std::vector<int>& ids) {
        // Writes item i's id as the word at list head + 2 * i and marks it in the list. It then
        // sets the count, shows from the first item and lays the panel out again.
        for (size_t i = 0; i < ids.size(); ++i) {
            gGameState.SetWord(kItemList.offset + kStateListHead + 2 * static_cast<int>(i),
                               static_cast<uint16_t>(ids[i]));
            gGameState.SetState(kItemStates, ids[i], kStateInList);
        }
        gGameState.SetWord(kItemList.offset + kListCount, static_cast<uint16_t>(ids.size()));
        gGameState.SetWord(kItemList.offset + kListFirstShown, 0);
        panel_->Relayout(nullptr);
    }
    static std::vector<int> List() {
        std::vector<int> ids;
        for (int i = 0; i < gGameState.ListCount(kItemList); ++i)
            ids.push_back(static_cast<int16_t>(gGameState.ListId(kItemList, i)));
        return ids;
    }
    static int FirstShown() { return gGameState.Word(kItemList.offset + kListFirstShown); }
    // The middle of visible slot n on the screen.
    Point Slot(int n) const {
        // Slot rectangles are relative to the panel, so the panel's left and top are added.
        const Rect& r = inventory_.SlotRect(n);
        return {panel_->Left() + (r.left + r.right) / 2, panel_->Top() + (r.top + r.bottom) / 2};
    }
    Point Magnifier() const {
        const Rect& z = G().magnifierZone;
        return {z.right - 40, z.bottom / 2};
    }
    Point Thumb() const {
        const Rect& t = panel_->ThumbRect();
        return {(t.left + t.right) / 2, (t.top + t.bottom) / 2};
    }
    Point ButtonPoint(int id) const {
        ImageButton* b = panel_->Button(id);
        const HotQuad* shape = b->Shape();
        // The midpoint of shape corners 0 and 2, offset by the button's position.
        return {b->Left() + (shape->X(0) + shape->X(2)) / 2,
                b->Top() + (shape->Y(0) + shape->Y(2)) / 2};
    }

    static void Down(Point p) { panel_pointer::Down(p); }
    static void Up(Point p) { panel_pointer::Up(p); }
    static void MoveTo(Point p) { panel_pointer::MoveTo(p); }
    static void DoubleClick(Point p) {
        plat::SetCursorPos(p.x, p.y);
        // Sends the double click straight to the window manager after moving the cursor there.
        pgWinMan->DispatchMessageA(plat::WM_LBUTTONDBLCLK, 1, panel_pointer::Lp(p.x, p.y));
    }
    void Click(Point p) {
        Down(p);
        Up(p);
    }
    bool PointerIsMagnifier() {
        MouseCursor current;
        pgWinMan->GetCursor(&current);
        // The magnifier is in the hand when the current cursor draws from the magnifier's own
        // canvas.
        return current.canvas != nullptr && current.canvas == panel_->Magnifier()->canvas;
    }
    // The glass colour as a composition-canvas value, comparable with GetPixel.
    uint32_t GlassValue() { return panel_->Composition()->SetColorRGB(0x20, 0xC0, 0x40); }

    plat::ScopedBackend backend_;
    plat::MemorySurface surface_;
    std::unique_ptr<WinMan> winMan_;
    std::optional<testkit::ScopedInstall<Canvas>> screenCanvas_;
    testkit::TempDrive drive_{'C'};
    FileManager files_{16};
    // Members build in declaration order and are destroyed in reverse, so each install is undone
    // before the object it installed goes.
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
    LoggingInventory inventory_;
    testkit::ScopedInstall<Inventory> installInventory_{pgInventory, &inventory_};
    std::unique_ptr<uint8_t[]> saved_;
    InventoryPanel* panel_ = nullptr;
};

// 53 and 55 combine into 84.
constexpr int kA = 53, kB = 55, kAB = 84, kLoner = 12;

// The click takes item 53 from position 0, and its slot shows the empty frame. The press on its
// own slot already puts it back, so the release combines and examines nothing.
TEST_P(InventoryPanelTest, AClickTakesAnItemAndAClickOnItsOwnSlotPutsItBack) {
    SetList({kA, kB, kLoner});
    Click(Slot(0));
    EXPECT_EQ(HeldItemCursor::held, 1);
    EXPECT_EQ(HeldItemCursor::heldItem, kA);
    EXPECT_EQ(HeldItemCursor::heldPosition, 0);
    EXPECT_EQ(inventory_.SlotItem(0), Inventory::kEmptyFrame);  // the slot shows empty
    Down(Slot(0));
    EXPECT_EQ(HeldItemCursor::held, 0);
    Up(Slot(0));
    EXPECT_TRUE(inventory_.combined.empty());
    EXPECT_TRUE(inventory_.examined.empty());
    EXPECT_EQ(List(), (std::vector<int>{kA, kB, kLoner}));
    EXPECT_EQ(inventory_.SlotItem(0), kA);
}

TEST_P(InventoryPanelTest, DraggingOrClickingOneItemOntoAnotherCombinesThem) {
    // Dragging from slot 1 onto slot 2, or clicking slot 1 and releasing on slot 2, combines (53
    // at 1, 55 at 2). Slot 1 becomes a gap and slot 2 holds 84.
    for (const bool drag : {true, false}) {
        SCOPED_TRACE(drag);
        inventory_.combined.clear();
        SetList({kLoner, kA, kB});
        if (drag) {
            Down(Slot(1));
            MoveTo(Slot(2));
        } else {
            Click(Slot(1));
            Down(Slot(2));  // the press on another item does nothing
            EXPECT_EQ(HeldItemCursor::heldItem, kA);
        }
        Up(Slot(2));
        EXPECT_EQ(HeldItemCursor::held, 0);
        ASSERT_EQ(inventory_.combined.size(), 1u);
        EXPECT_EQ(inventory_.combined[0], std::make_tuple(kA, 1, kB, 2));
        EXPECT_EQ(List(), (std::vector<int>{kLoner, -1, kAB}));  // a gap until compacted
    }
}

// Released on the magnifier of the open panel, the held item is examined and the hand is emptied.
// Peeking, the same release drops it unexamined.
TEST_P(InventoryPanelTest, AnItemReleasedOnTheMagnifierIsExaminedOnlyWhileTheOpenPanelShows) {
    SetList({kA, kB});
    Down(Slot(1));
    Up(Magnifier());
    EXPECT_EQ(inventory_.examined, std::vector<int>{kB});
    EXPECT_EQ(HeldItemCursor::held, 0);
    // Peeking, the same release drops the item back.
    panel_->SetPeekMode(1);
    panel_->Close(0);
    ASSERT_EQ(panel_->State(), SlidePanel::kPeeking);
    HeldItemCursor::Take(kA);
    panel_->OnLBUp(Magnifier().x, Magnifier().y);
    EXPECT_EQ(HeldItemCursor::held, 0);
    EXPECT_EQ(inventory_.examined, std::vector<int>{kB});
}

// Pressing the magnifier lifts it: the pointer becomes the glass and its rest spot loses the glass
// colour. Releasing it over slot 0 examines item 53 and puts it back.
TEST_P(InventoryPanelTest, TheMagnifierPressedAndReleasedOnAnItemExaminesIt) {
    SetList({kA, kB});
    const Point rest = G().magnifierRest;
    EXPECT_EQ(panel_->Composition()->GetPixel(rest.x, rest.y), GlassValue());
    Down(Magnifier());
    EXPECT_EQ(panel_->MagnifierInUse(), 1);
    EXPECT_TRUE(PointerIsMagnifier());
    EXPECT_NE(panel_->Composition()->GetPixel(rest.x, rest.y), GlassValue());  // in the hand
    Up(Slot(0));
    EXPECT_EQ(inventory_.examined, std::vector<int>{kA});
    EXPECT_EQ(panel_->MagnifierInUse(), 0);
    EXPECT_FALSE(PointerIsMagnifier());
    EXPECT_EQ(panel_->Composition()->GetPixel(rest.x, rest.y), GlassValue());
    // Let go over no item: nothing examined.
    Down(Magnifier());
    Up(Magnifier());
    EXPECT_EQ(inventory_.examined, std::vector<int>{kA});
}

// Item 53 is held from position 0. A double click on another item does nothing. On its own slot it
// examines 53 and drops it. With nothing held, any item is examined.
TEST_P(InventoryPanelTest, ADoubleClickExaminesUnlessAnotherItemIsHeld) {
    SetList({kA, kB});
    HeldItemCursor::Take(kA);
    HeldItemCursor::heldPosition = 0;
    DoubleClick(Slot(1));
    EXPECT_TRUE(inventory_.examined.empty());
    EXPECT_EQ(HeldItemCursor::heldItem, kA);
    DoubleClick(Slot(0));
    EXPECT_EQ(inventory_.examined, std::vector<int>{kA});
    EXPECT_EQ(HeldItemCursor::held, 0);
    DoubleClick(Slot(1));
    EXPECT_EQ(inventory_.examined, (std::vector<int>{kA, kB}));
}

// One item past a full page gives two positions. Each step scrolls one column of rowsPerColumn
// items, so On moves the first shown item to rows and the thumb to its full travel.
TEST_P(InventoryPanelTest, OneItemPastAPageGivesTwoPositionsAColumnApart) {
    const int rows = G().rowsPerColumn;
    std::vector<int> ids;
    for (int i = 0; i <= G().slots; ++i)
        ids.push_back(100 + i);
    SetList(ids);
    EXPECT_EQ(panel_->PositionCount(), 2);
    EXPECT_EQ(panel_->ThumbOffset(), 0);
    Click(ButtonPoint(InventoryPanel::kBack));  // at the top already
    EXPECT_EQ(panel_->Position(), 0);
    Click(ButtonPoint(InventoryPanel::kOn));
    EXPECT_EQ(panel_->Position(), 1);
    EXPECT_EQ(FirstShown(), rows);
    EXPECT_EQ(panel_->ThumbOffset(), G().travel);
    EXPECT_EQ(inventory_.SlotItem(0), 100 + rows);
    Click(ButtonPoint(InventoryPanel::kOn));  // at the end
    EXPECT_EQ(panel_->Position(), 1);
    Click(ButtonPoint(InventoryPanel::kBack));
    EXPECT_EQ(FirstShown(), 0);
}

TEST_P(InventoryPanelTest, DraggingTheThumbToTheBottomSelectsTheLastPosition) {
    std::vector<int> ids;
    for (int i = 0; i < 50; ++i)
        ids.push_back(100 + i);
    SetList(ids);
    const int rows = G().rowsPerColumn;
    // Positions are one for the first page plus a column for each started column past it. For
    // example, 12 slots and 4 rows give (38 + 3) / 4 + 1 = 11.
    const int positions = (50 - G().slots + rows - 1) / rows + 1;
    ASSERT_EQ(panel_->PositionCount(), positions);
    const Point start = Thumb();
    Down(start);
    ASSERT_EQ(panel_->Dragging(), 1);
    MoveTo({start.x, start.y + 5});
    // While dragging, the thumb follows the pointer pixel by pixel and stops at travel. On release
    // it snaps to a position.
    EXPECT_EQ(panel_->ThumbOffset(), 5);  // pixel by pixel while dragging
    MoveTo({start.x, start.y + 2000});
    EXPECT_EQ(panel_->ThumbOffset(), G().travel);
    Up({start.x, start.y + 2000});
    EXPECT_EQ(panel_->Dragging(), 0);
    EXPECT_EQ(panel_->Position(), positions - 1);
    EXPECT_EQ(FirstShown(), rows * (positions - 1));
    EXPECT_EQ(panel_->ThumbOffset(), G().travel);
}

TEST_P(InventoryPanelTest, APointerFarLeftOfAPanelAboutToCloseClosesItAtOnce) {
    const Rect open = panel_->OpenRect();
    const int y = (open.top + open.bottom) / 2;
    panel_->StartAutoClose();
    // At exactly kLeaveDistance left of the open rectangle the close stays pending. One pixel
    // further closes the panel at once.
    EXPECT_EQ(panel_->OnHitTest(open.left - InventoryPanel::kLeaveDistance, y), 0);
    EXPECT_EQ(panel_->State(), SlidePanel::kAutoClosePending);
    EXPECT_EQ(panel_->OnHitTest(open.left - InventoryPanel::kLeaveDistance - 1, y), 0);
    EXPECT_EQ(panel_->State(), SlidePanel::kClosed);
}

TEST_P(InventoryPanelTest, LosingTheFocusPutsTheMagnifierBackAndDropsTheItem) {
    SetList({kA});
    Down(Magnifier());
    ASSERT_TRUE(PointerIsMagnifier());
    HeldItemCursor::Take(kA);
    // Losing app focus puts the lifted magnifier back at its rest spot and drops the held item.
    panel_->OnLoseAppFocus();
    EXPECT_EQ(panel_->MagnifierInUse(), 0);
    EXPECT_FALSE(PointerIsMagnifier());
    EXPECT_EQ(HeldItemCursor::held, 0);
    EXPECT_EQ(panel_->Composition()->GetPixel(G().magnifierRest.x, G().magnifierRest.y),
              GlassValue());
}

// Peeking, the strip shows one column: a column of items has nothing to scroll (the thumb stays
// at the top and takes no drag), one item more gives two positions.
TEST_P(InventoryPanelTest, APeekingPanelScrollsByTheColumnItShows) {
    // One column of items fills the peek strip, so there is no position to scroll to.
    const int rows = G().rowsPerColumn;
    std::vector<int> ids;
    for (int i = 0; i < rows; ++i)
        ids.push_back(100 + i);
    SetList(ids);
    panel_->SetPeekMode(1);
    panel_->Close(0);
    ASSERT_EQ(panel_->State(), SlidePanel::kPeeking);
    EXPECT_EQ(panel_->PositionCount(), 0);
    EXPECT_EQ(panel_->ThumbRect().left, panel_->PeekRect().left + InventoryPanel::kSliderX);
    // Sends the On button's click straight to the panel; with nothing to scroll, nothing moves.
    panel_->OnCommand(panel_->Button(InventoryPanel::kOn), ImageButton::kClicked);
    EXPECT_EQ(panel_->ThumbOffset(), 0);
    EXPECT_EQ(FirstShown(), 0);
    const Point start = Thumb();
    panel_->OnLBDown(start.x, start.y);
    EXPECT_EQ(panel_->Dragging(), 0);
    ids.push_back(100 + rows);
    SetList(ids);
    EXPECT_EQ(panel_->PositionCount(), 2);
    panel_->OnCommand(panel_->Button(InventoryPanel::kOn), ImageButton::kClicked);
    EXPECT_EQ(FirstShown(), rows);
    EXPECT_EQ(panel_->ThumbOffset(), G().travel);
}

TEST_P(InventoryPanelTest, TheLockButtonTogglesPeekMode) {
    // The lock turns peek mode on, so closing leaves the peek strip. The buttons shift with the
    // panel into the strip. A second lock click turns peek mode off and closes the panel fully.
    Click(ButtonPoint(InventoryPanel::kLock));
    EXPECT_EQ(panel_->PeekMode(), 1);
    panel_->Close(0);
    EXPECT_EQ(panel_->State(), SlidePanel::kPeeking);
    // The buttons went with the panel into the strip.
    EXPECT_EQ(panel_->Button(InventoryPanel::kLock)->Left(),
              panel_->PeekRect().left + (Wide() ? 46 : 40));
    Click(ButtonPoint(InventoryPanel::kLock));
    EXPECT_EQ(panel_->PeekMode(), 0);
    EXPECT_EQ(panel_->State(), SlidePanel::kClosed);
}

// Each test runs once at each screen width.
INSTANTIATE_TEST_SUITE_P(BothWidths, InventoryPanelTest, testing::Values(640, 800));

}  // namespace
