// The inventory: slot layout, the picture cache, slot drawing, combining items and compacting
// the list, on memory canvases with pictures from a written library.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/app_active.h"
#include "core/file_manager.h"
#include "game/game_events.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "graphics/canvas32.h"
#include "platform/backend.h"
#include "platform/headless_backend.h"
#include "testkit/gif_writer.h"
#include "testkit/library_writer.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"
#include "windows/win_man.h"

namespace {

// Palette entry 0 of every written picture; pixels of index 0 are the keyed ones the drawing code
// leaves out.
constexpr uint32_t kKey = 0xFC00FC;
constexpr uint32_t kItemColour = 0xC81020;
constexpr uint32_t kFrameColour = 0x3050F0;
constexpr uint32_t kBackgroundColour = 0x102030;
// Installed as gYellowPixel and gBlackPixel, so the outline and the black slot fill can be told
// apart from picture and frame colours.
constexpr uint32_t kYellow = 0xFFFF00;
constexpr uint32_t kBlack = 0x000000;
// Distinct from the background colour, so a test can tell a pixel the inventory never touched from
// one it restored from the background.
constexpr uint32_t kUntouched = 0x445566;  // the drawing canvas before the inventory draws

// A 56 x 56 item picture: the item colour with a keyed 8 x 8 hole in the middle.
std::string ItemGif(int size = Inventory::kItemSize) {
    // The loop bounds also stop at size, so a smaller picture, such as the 40 x 40 one used to
    // test refusal, still gets its hole at 24 to 31.
    testkit::IndexedImage image(size, size, 1);
    image.palette = {kKey, kItemColour};
    for (int y = 24; y < 32 && y < size; ++y)
        for (int x = 24; x < 32 && x < size; ++x)
            image.Set(x, y, 0);
    const std::vector<uint8_t> bytes = testkit::WriteGif(image);
    return std::string(bytes.begin(), bytes.end());
}

// The frame: 60 x 60 with a keyed inside, so that only its 2-pixel border shows.
std::string FrameGif() {
    // The 60 x 60 frame around a 56 x 56 slot reaches 2 pixels past each edge, so left - 1, top -
    // 1 of a slot reads the frame colour.
    testkit::IndexedImage image(60, 60, 1);
    image.palette = {kKey, kFrameColour};
    for (int y = 2; y < 58; ++y)
        for (int x = 2; x < 58; ++x)
            image.Set(x, y, 0);
    const std::vector<uint8_t> bytes = testkit::WriteGif(image);
    return std::string(bytes.begin(), bytes.end());
}

std::string MemberName(int item) {
    // Three digits with zeros, e.g. item 7 gives INV007.GIF.
    char name[16];
    std::snprintf(name, sizeof name, "INV%03d.GIF", item);
    return name;
}

// Counts every WaitWithMessages call; oddWaits counts those not of 50 ms with filter 0, and resets
// keeps the argument of each puzzle-clock reset.
class CountingHost : public GameHost {
public:
    void WaitWithMessages(int ms, int filter) override {
        ++waits;
        if (ms != 50 || filter != 0) ++oddWaits;
    }
    void ResetPuzzleTimeUsed(int n) override { resets.push_back(n); }
    int waits = 0;
    int oddWaits = 0;
    std::vector<int> resets;
};

class InventoryTest : public ::testing::Test {
protected:
    // gAppActive is a global and is saved for the destructor to restore; both canvases are filled
    // with their own colour so each pixel shows whether it was drawn, copied from the background
    // or left alone.
    InventoryTest() : backend_(std::make_unique<plat::HeadlessBackend>()) {
        gGameState.NewPlayer("Ann", 0);
        gGameState.ResetGame();
        gGameState.stateChanged = 0;
        savedActive_ = gAppActive.load();
        gAppActive = 1;
        gYellowPixel = kYellow;
        gBlackPixel = kBlack;
        background_.SetColor(kBackgroundColour);
        background_.fillFlag = 1;
        background_.Rectangle(0, 0, background_.width - 1, background_.height - 1);
        drawing_.SetColor(kUntouched);
        drawing_.fillFlag = 1;
        drawing_.Rectangle(0, 0, drawing_.width - 1, drawing_.height - 1);
    }
    ~InventoryTest() override {
        gGameState.ResetGame();
        // The global library handle is cleared before the file manager closes its files, so no
        // global keeps a handle of this fixture's manager.
        gGraphicsLibrary = nullptr;
        EXPECT_EQ(files_.CloseAll(), 0);
        gAppActive = savedActive_;
    }

    // inv.ls with pictures of the items, the main library with the frame.
    void WritePictures(const std::vector<int>& items, bool withFrame = true) {
        // GRAPHICS.LS always holds OTHER.GIF, so with withFrame false the library still opens but
        // has no INVFRAME.GIF. An ASSERT failing here ends only this helper, not the test that
        // called it.
        std::vector<testkit::LibraryMember> members;
        for (int item : items)
            members.emplace_back(MemberName(item), ItemGif());
        ASSERT_TRUE(testkit::WriteLibraryFile(drive_.Host("INV.LS"), members));
        std::vector<testkit::LibraryMember> graphics;
        if (withFrame) graphics.emplace_back("INVFRAME.GIF", FrameGif());
        graphics.emplace_back("OTHER.GIF", ItemGif());
        ASSERT_TRUE(testkit::WriteLibraryFile(drive_.Host("GRAPHICS.LS"), graphics));
        gGraphicsLibrary = files_.Open("GRAPHICS.LS", plat::OF_READ);
        ASSERT_NE(gGraphicsLibrary, nullptr);
    }

    // The item list, first entry first, each item in the list (state 1).
    static void SetList(const std::vector<int>& ids, int firstShown = 0) {
        // Ids are stored as 16-bit words from kStateListHead; a negative id is stored as a gap and
        // gets no item state, and count and first-shown index are written last.
        for (size_t i = 0; i < ids.size(); ++i) {
            gGameState.SetWord(kItemList.offset + kStateListHead + 2 * static_cast<int>(i),
                               static_cast<uint16_t>(ids[i]));
            if (ids[i] >= 0) gGameState.SetState(kItemStates, ids[i], kStateInList);
        }
        gGameState.SetWord(kItemList.offset + kListCount, static_cast<uint16_t>(ids.size()));
        gGameState.SetWord(kItemList.offset + kListFirstShown, static_cast<uint16_t>(firstShown));
    }
    static std::vector<int> List() {
        std::vector<int> ids;
        for (int i = 0; i < gGameState.ListCount(kItemList); ++i)
            ids.push_back(static_cast<int16_t>(gGameState.ListId(kItemList, i)));
        return ids;
    }
    static uint8_t State(int item) { return gGameState.GetState(kItemStates, item); }
    static bool Done(int event) { return gGameState.GetState(kEventFlags, event) & 1; }

    // Only the low 24 bits are compared, so whatever the canvas keeps in the top byte is ignored.
    uint32_t Pixel(int x, int y) const { return drawing_.GetPixel(x, y) & 0xFFFFFF; }

    plat::ScopedBackend backend_;
    testkit::TempDrive drive_{'C'};
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
    CountingHost host_;
    ScopedGameHost installHost_{host_};
    Canvas32 drawing_{400, 480};
    Canvas32 background_{400, 480};
    int savedActive_ = 0;
};

// Slots run down each column first. At 640 the pitch is 64 both ways, so slot 1 sits at y 128 + 64
// = 192 and slot 5 starts column 1 at x 48 + 64 = 112; at 800 there are six rows with pitches of
// 70 across and 67 down, so slot 29 (column 4, row 5) is at 48 + 4 * 70 = 328, 160 + 5 * 67 = 495.
TEST_F(InventoryTest, SlotsRunDownTheColumnsAtBothWidths) {
    Inventory small(640);
    EXPECT_EQ(small.Columns(), 4);
    EXPECT_EQ(small.Rows(), 5);
    EXPECT_EQ(small.VisibleSlots(), 20);
    EXPECT_EQ(small.SlotRect(0), Rect(48, 128, 103, 183, 0));
    EXPECT_EQ(small.SlotRect(1), Rect(48, 192, 103, 247, 0));
    EXPECT_EQ(small.SlotRect(5), Rect(112, 128, 167, 183, 0));
    Inventory large(800);
    EXPECT_EQ(large.VisibleSlots(), 30);
    EXPECT_EQ(large.SlotRect(1), Rect(48, 227, 103, 282, 0));
    EXPECT_EQ(large.SlotRect(6), Rect(118, 160, 173, 215, 0));
    EXPECT_EQ(large.SlotRect(29), Rect(328, 495, 383, 550, 0));
}

TEST_F(InventoryTest, ItemAtFindsTheSlotUnderThePoint) {
    // First shown is 1, so slot 0 holds list entry 1 (item 11). Position receives the list index,
    // stays -9 where no slot is hit, and is still set past the end of the list, where the item is
    // -1.
    SetList({10, 11, 12, 13, 14, 15, 16}, 1);
    struct Case {
        int width, x, y, item, position;
    };
    const Case cases[] = {
        {640, 48, 128, 11, 1},    // slot 0, top-left corner
        {640, 103, 183, 11, 1},   // slot 0, bottom-right corner
        {640, 104, 183, -1, -9},  // between columns
        {640, 48, 192, 12, 2},    // slot 1
        {640, 112, 128, 16, 6},   // slot 5: column 1, row 0
        {640, 112, 192, -1, 7},   // slot 6: past the end of the list
        {640, 10, 10, -1, -9},    // no slot
        {800, 48, 227, 12, 2},    // slot 1 at 800
        {800, 118, 160, -1, 7},   // slot 6 at 800: column 1, past the end
        {800, 60, 520, 16, 6},    // slot 5 at 800: row 5
    };
    for (const Case& c : cases) {
        Inventory inventory(c.width);
        int position = -9;
        EXPECT_EQ(inventory.ItemAt(c.x, c.y, &position), c.item) << c.width << " " << c.x;
        EXPECT_EQ(position, c.position) << c.width << " " << c.x << "," << c.y;
    }
}

TEST_F(InventoryTest, TheCombinationTableIsSortedAndEveryResultEventRowIsAResult) {
    // Sorted ascending by the lower id, with equal neighbours allowed.
    for (size_t i = 1; i < Inventory::kCombinations.size(); ++i)
        EXPECT_LE(Inventory::kCombinations[i - 1].lower, Inventory::kCombinations[i].lower);
    EXPECT_EQ(Inventory::kCombinations.size(), 35u);
    EXPECT_EQ(Inventory::kResultEvents.size(), 24u);
    EXPECT_EQ(Inventory::kResultEvents.back().item, -1);
}

TEST_F(InventoryTest, MagnetAndTapeMeasureCombineInEitherOrder) {
    for (const bool draggedFirst : {true, false}) {
        gGameState.ResetGame();
        gGameState.stateChanged = 0;
        SetList({90, 0});
        Inventory inventory;
        // a at position pa is dragged onto b at pb; in both orders the result 95 takes b's
        // position, the dragged position becomes a gap (-1), both sources are used up and event
        // 226 is set.
        const int a = draggedFirst ? 0 : 90;
        const int pa = draggedFirst ? 1 : 0;
        const int b = draggedFirst ? 90 : 0;
        const int pb = draggedFirst ? 0 : 1;
        EXPECT_EQ(inventory.Combine(a, pa, b, pb), 95);
        EXPECT_TRUE(Done(226));
        EXPECT_EQ(State(0), kStateUsed);
        EXPECT_EQ(State(90), kStateUsed);
        EXPECT_EQ(State(95), kStateInList);
        std::vector<int> expected = {-1, -1};
        expected[static_cast<size_t>(pa)] = -1;
        expected[static_cast<size_t>(pb)] = 95;
        EXPECT_EQ(List(), expected);
        EXPECT_EQ(gGameState.stateChanged, 1);
    }
}

TEST_F(InventoryTest, ItemsThatDoNotCombineChangeNothing) {
    SetList({91, 0});
    gGameState.stateChanged = 0;
    std::vector<uint8_t> before(gGameState.Record(), gGameState.Record() + kGameStateSize);
    Inventory inventory;
    // Neither order matches a combination: the record, stateChanged and the wait count stay as
    // they were.
    EXPECT_EQ(inventory.Combine(0, 1, 91, 0), -1);
    EXPECT_EQ(inventory.Combine(91, 0, 0, 1), -1);
    EXPECT_EQ(std::vector<uint8_t>(gGameState.Record(), gGameState.Record() + kGameStateSize),
              before);
    EXPECT_EQ(gGameState.stateChanged, 0);
    EXPECT_EQ(host_.waits, 0);
}

TEST_F(InventoryTest, PositionsOutsideTheListAreRefused) {
    SetList({90, 0});
    std::vector<uint8_t> before(gGameState.Record(), gGameState.Record() + kGameStateSize);
    Inventory inventory;
    struct Case {
        int pa, pb;
    };
    // Refused are a position below 0, one at or past the count of 2, and both items at the same
    // position.
    for (const Case c : {Case{-1, 0}, Case{2, 0}, Case{1, 2}, Case{1, -5}, Case{1, 1}}) {
        EXPECT_EQ(inventory.Combine(0, c.pa, 90, c.pb), -1) << c.pa << " " << c.pb;
    }
    EXPECT_EQ(std::vector<uint8_t>(gGameState.Record(), gGameState.Record() + kGameStateSize),
              before);
}

TEST_F(InventoryTest, PolesAndStripsReachTheLadderByEitherRoute) {
    SetList({59, 79, 65});
    Inventory inventory;
    // 59 and 79 give 250, leaving a gap at position 1 that Compact closes; 65 dragged onto 250
    // then gives 81 and sets event 196.
    EXPECT_EQ(inventory.Combine(59, 0, 79, 1), 250);
    inventory.Compact(0);
    EXPECT_EQ(List(), (std::vector<int>{250, 65}));
    EXPECT_EQ(inventory.Combine(65, 1, 250, 0), 81);
    EXPECT_EQ(List(), (std::vector<int>{81, -1}));
    EXPECT_TRUE(Done(196));

    gGameState.ResetGame();
    SetList({76, 79});
    // The second route: 79 dragged onto 76 gives 81 in one step.
    EXPECT_EQ(inventory.Combine(79, 1, 76, 0), 81);
    EXPECT_EQ(List(), (std::vector<int>{81, -1}));
}

TEST_F(InventoryTest, TheAnimationWaitsThreeTimesTwentyEightSteps) {
    WritePictures({0, 90, 95});
    SetList({90, 0});
    Inventory inventory;
    inventory.AttachPanel(nullptr, &drawing_, &background_);
    inventory.Refresh(0);
    EXPECT_EQ(inventory.Combine(0, 1, 90, 0), 95);
    // 84 waits is 3 times 28 steps, each of 50 ms with filter 0, and this pair resets no puzzle
    // clock.
    EXPECT_EQ(host_.waits, 84);
    EXPECT_EQ(host_.oddWaits, 0);
    // The result's picture stays cached; the two sources leave the cache.
    EXPECT_GE(inventory.CacheEntryOf(95), 0);
    EXPECT_EQ(inventory.CacheEntryOf(0), -1);
    EXPECT_EQ(inventory.CacheEntryOf(90), -1);
    // Slot 0 ends with the result, outlined as an item not yet looked at.
    const Rect r = inventory.SlotRect(0);
    EXPECT_EQ(Pixel(r.left, r.top), kYellow);
    EXPECT_EQ(Pixel(r.left + 5, r.top + 5), kItemColour);
    EXPECT_TRUE(host_.resets.empty());
}

TEST_F(InventoryTest, TwoResultsRestartAPuzzleClock) {
    struct Case {
        int a, b, result, buffer;
    };
    for (const Case c : {Case{99, 110, 109, 15}, Case{62, 146, 247, 17}}) {
        gGameState.ResetGame();
        host_.resets.clear();
        SetList({c.a, c.b});
        Inventory inventory;
        EXPECT_EQ(inventory.Combine(c.a, 0, c.b, 1), c.result);
        // Each of these pairs calls ResetPuzzleTimeUsed exactly once, with the argument listed in
        // its case.
        EXPECT_EQ(host_.resets, std::vector<int>{c.buffer});
    }
}

TEST_F(InventoryTest, TheGapOfTheDraggedItemShowsAnEmptyFrameUntilCompacted) {
    WritePictures({0, 90, 95, 7});
    SetList({90, 7, 0});
    Inventory inventory;
    inventory.AttachPanel(nullptr, &drawing_, &background_);
    inventory.Refresh(0);
    EXPECT_EQ(inventory.SlotItem(2), 0);
    // Item 0 at slot 2 is dragged onto 90 at slot 0, so the result shows in slot 0 and slot 2
    // keeps a gap.
    EXPECT_EQ(inventory.Combine(0, 2, 90, 0), 95);
    inventory.Refresh(0);
    EXPECT_EQ(inventory.SlotItem(0), 95);
    EXPECT_EQ(inventory.SlotItem(1), 7);
    // The gap is drawn as a frame with a black inside and no picture, until the list is compacted.
    EXPECT_EQ(inventory.SlotItem(2), Inventory::kEmptyFrame);
    const Rect gap = inventory.SlotRect(2);
    EXPECT_EQ(Pixel(gap.left + 5, gap.top + 5), kBlack);  // filled black, no picture
    EXPECT_EQ(Pixel(gap.left - 1, gap.top - 1), kFrameColour);

    // After compacting, slot 2 is past the end of the list (kNothing) and both its inside and the
    // frame border are restored from the background.
    inventory.Compact(0);
    EXPECT_EQ(List(), (std::vector<int>{95, 7}));
    inventory.Refresh(0);
    EXPECT_EQ(inventory.SlotItem(2), Inventory::kNothing);
    EXPECT_EQ(Pixel(gap.left + 5, gap.top + 5), kBackgroundColour);
    EXPECT_EQ(Pixel(gap.left - 1, gap.top - 1), kBackgroundColour);
}

TEST_F(InventoryTest, CompactClosesEveryGapFromTheSlotOn) {
    SetList({1, -1, 2, -1, -1, 3}, 0);
    Inventory inventory;
    // Compact(2) closes the gaps at 3 and 4, so 3 moves up to position 3, and the gap at 1 stays.
    inventory.Compact(2);  // the gap at 1 is before the slot and stays
    EXPECT_EQ(List(), (std::vector<int>{1, -1, 2, 3}));
    inventory.Compact(0);
    EXPECT_EQ(List(), (std::vector<int>{1, 2, 3}));
    // Two items and the panel's first column of five: nothing to close, and no empty ids (item
    // 0) added up to the slot.
    SetList({12, 53}, 0);
    // Slot 5 is past the count of 2, so no gap is closed and the list is not padded with 0 ids.
    inventory.Compact(5);
    EXPECT_EQ(List(), (std::vector<int>{12, 53}));
}

TEST_F(InventoryTest, TheOutlineMarksItemsNotYetLookedAt) {
    WritePictures({5, 6});
    SetList({5, 6});
    gGameState.SetState(kItemStates, 6, kStateInList | kStateMark);
    Inventory inventory;
    inventory.AttachPanel(nullptr, &drawing_, &background_);
    inventory.Refresh(0);
    const Rect unmarked = inventory.SlotRect(0);
    const Rect marked = inventory.SlotRect(1);
    // The yellow outline lies on the slot rectangle's own edge, so both corners of an unmarked
    // slot read yellow while a marked slot shows its picture there.
    EXPECT_EQ(Pixel(unmarked.left, unmarked.top), kYellow);
    EXPECT_EQ(Pixel(unmarked.right, unmarked.bottom), kYellow);
    EXPECT_EQ(Pixel(marked.left, marked.top), kItemColour);
    // A first draw puts the frame, whose inside is keyed, under the picture: its keyed hole
    // leaves the canvas as it was.
    EXPECT_EQ(Pixel(unmarked.left + 28, unmarked.top + 28), kUntouched);
    EXPECT_EQ(Pixel(unmarked.left - 1, unmarked.top - 1), kFrameColour);
    // Looking at the item takes the outline away on the next refresh.
    gGameState.SetState(kItemStates, 5, kStateInList | kStateMark);
    inventory.Refresh(0);
    EXPECT_EQ(Pixel(unmarked.left, unmarked.top), kItemColour);
    // On this redraw the hole reads black where the first draw left the canvas untouched.
    EXPECT_EQ(Pixel(unmarked.left + 28, unmarked.top + 28), kBlack);
}

TEST_F(InventoryTest, TheHeldItemDrawsAsAnEmptyFrame) {
    WritePictures({5, 6});
    SetList({5, 6});
    Inventory inventory;
    inventory.AttachPanel(nullptr, &drawing_, &background_);
    // The held item keeps its place in the list, but its slot reports kEmptyFrame.
    inventory.heldItem = 6;
    inventory.Refresh(0);
    EXPECT_EQ(inventory.SlotItem(0), 5);
    EXPECT_EQ(inventory.SlotItem(1), Inventory::kEmptyFrame);
}

TEST_F(InventoryTest, ANewPictureNeverReplacesOneOnScreen) {
    std::vector<int> items;
    for (int i = 0; i < 40; ++i)
        items.push_back(100 + i);
    // Forty items fill two pages of 20 visible slots at the default width.
    WritePictures(items);
    SetList(items, 0);
    Inventory inventory;
    inventory.AttachPanel(nullptr, &drawing_, &background_);
    inventory.Refresh(0);
    for (int i = 0; i < 20; ++i)
        EXPECT_GE(inventory.CacheEntryOf(100 + i), 0);
    // Twenty more: sixteen free entries, then four replaced, none of them shown now.
    gGameState.SetWord(kItemList.offset + kListFirstShown, 20);
    inventory.Refresh(0);
    int shown = 0;
    for (int i = 20; i < 40; ++i) {
        const int entry = inventory.CacheEntryOf(100 + i);
        ASSERT_GE(entry, 0) << i;
        EXPECT_TRUE(inventory.CacheEntryShown(entry));
        EXPECT_EQ(inventory.SlotItem(i - 20), 100 + i);
        ++shown;
    }
    EXPECT_EQ(shown, 20);
    int stillCached = 0;
    for (int i = 0; i < 20; ++i)
        stillCached += inventory.CacheEntryOf(100 + i) >= 0;
    // All twenty new pictures are cached and shown, and 16 of the first page survive, so exactly 4
    // were evicted, none of them on screen.
    EXPECT_EQ(stillCached, 16);
    // Back to the first page: its four lost pictures come back in place of unshown ones.
    gGameState.SetWord(kItemList.offset + kListFirstShown, 0);
    inventory.Refresh(0);
    for (int i = 0; i < 20; ++i)
        EXPECT_GE(inventory.CacheEntryOf(100 + i), 0) << i;
}

TEST_F(InventoryTest, PicturesOfTheWrongSizeAndAMissingFrameAreNotDrawn) {
    std::vector<testkit::LibraryMember> members;
    // Item 5's picture is 40 x 40 and is refused, item 7 has none, and no graphics library is
    // opened, so there is no frame.
    members.emplace_back(MemberName(5), ItemGif(40));
    members.emplace_back(MemberName(6), ItemGif());
    ASSERT_TRUE(testkit::WriteLibraryFile(drive_.Host("INV.LS"), members));
    SetList({5, 6, 7});  // 7 has no picture at all
    Inventory inventory;
    inventory.AttachPanel(nullptr, &drawing_, &background_);
    inventory.Refresh(0);
    EXPECT_EQ(inventory.CacheEntryOf(5), -1);
    EXPECT_GE(inventory.CacheEntryOf(6), 0);
    EXPECT_EQ(inventory.CacheEntryOf(7), -1);
    // Without a frame every slot is filled black; only the 56 x 56 picture is drawn.
    const Rect r5 = inventory.SlotRect(0);
    EXPECT_EQ(Pixel(r5.left + 5, r5.top + 5), kBlack);
    EXPECT_EQ(Pixel(r5.left - 1, r5.top - 1), kUntouched);
    const Rect r6 = inventory.SlotRect(1);
    EXPECT_EQ(Pixel(r6.left + 5, r6.top + 5), kItemColour);
}

TEST_F(InventoryTest, RefreshWithoutAPanelOrLibraryDrawsNothingAndDoesNotFail) {
    SetList({5});
    Inventory inventory;
    // Refresh works without canvases or inv.ls: it draws and caches nothing, but SlotItem still
    // reports the list.
    inventory.Refresh(1);  // no canvases attached
    inventory.AttachPanel(nullptr, &drawing_, &background_);
    inventory.Refresh(1);  // no inv.ls
    EXPECT_EQ(inventory.CacheEntryOf(5), -1);
    EXPECT_EQ(inventory.SlotItem(0), 5);
}

// Item ids come from the saved list: only 0-999 name a picture, so that an id of four digits
// never reads another member of inv.ls.
TEST_F(InventoryTest, OnlyIdsOfThreeDigitsNameAPicture) {
    const struct {
        int item;
        const char* name;
    } cases[] = {{0, "inv000.gif"}, {7, "inv007.gif"}, {999, "inv999.gif"},
                 {1000, ""},        {-1, ""},          {65535, ""}};
    for (const auto& c : cases) {
        char name[Inventory::kPictureNameSize];
        // Ids 0 to 999 give a lower-case name and true; any other id gives an empty name and
        // false.
        EXPECT_EQ(Inventory::PictureName(c.item, name), c.name[0] != '\0') << c.item;
        EXPECT_STREQ(name, c.name) << c.item;
    }
    std::vector<testkit::LibraryMember> members;
    // A member named for item 1000 exists, yet item 1000 gets no cache entry and its slot never
    // shows the item colour.
    members.emplace_back("INV1000.GIF", ItemGif());
    members.emplace_back(MemberName(6), ItemGif());
    ASSERT_TRUE(testkit::WriteLibraryFile(drive_.Host("INV.LS"), members));
    SetList({6, 1000});
    Inventory inventory;
    inventory.AttachPanel(nullptr, &drawing_, &background_);
    inventory.Refresh(0);
    EXPECT_GE(inventory.CacheEntryOf(6), 0);
    EXPECT_EQ(inventory.CacheEntryOf(1000), -1);
    const Rect r = inventory.SlotRect(1);
    EXPECT_NE(Pixel(r.left + 5, r.top + 5), kItemColour);
}

}  // namespace
