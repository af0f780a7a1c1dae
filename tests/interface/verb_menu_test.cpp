// The verb menu over a memory screen with the program's own template and verb names: where the
// icons go, which verbs a mask gives, the clicks and releases that choose or close, the hover
// that plays an icon and then names it, and the object's entry run with the chosen verb.
#include "interface/verb_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../windows/dialog_fixture.h"
#include "core/file_manager.h"
#include "core/program_resources.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "media/anim_clip.h"
#include "platform/cursor.h"
#include "platform/virtual_keys.h"
#include "testkit/flic_writer.h"
#include "testkit/library_writer.h"
#include "testkit/scoped_install.h"
#include "testkit/script_assembler.h"
#include "testkit/temp_drive.h"
#include "windows/resource32.h"
#include "windows/timer_table.h"
#include "windows/tip_window.h"

namespace {

// ---- placement ---------------------------------------------------------------------------------

constexpr int kW = 640;
constexpr int kH = 480;

// Cell and picture sizes of Look, Get, Move, Open: the widest is 45, the highest 39.
constexpr int kCw = 85;
constexpr int kCh = 49;

struct PlaceCase {
    const char* name;
    int x;
    int y;
    int count;
    // -1: not checked.
    int firstLeft;
    int firstTop;
    int lastLeft;
    int lastRight;
    int lastBottom;
};

class PlaceVerbIconsTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceVerbIconsTest, CellsGoWhereTheClickAndTheEdgesPutThem) {
    const PlaceCase& c = GetParam();
    const int rows[] = {0, 1, 2, 3};
    const VerbLayout layout = PlaceVerbIcons(rows, c.count, kW, kH, c.x, c.y);
    const Rect& first = layout.cells[0];
    const Rect& last = layout.cells[c.count - 1];
    if (c.firstLeft != -1) {
        EXPECT_EQ(first.left, c.firstLeft);
    }
    if (c.firstTop != -1) {
        EXPECT_EQ(first.top, c.firstTop);
    }
    if (c.lastLeft != -1) {
        EXPECT_EQ(last.left, c.lastLeft);
    }
    if (c.lastRight != -1) {
        EXPECT_EQ(last.right, c.lastRight);
    }
    if (c.lastBottom != -1) {
        EXPECT_EQ(last.bottom, c.lastBottom);
    }
    for (int i = 0; i < c.count; ++i) {
        const Rect& cell = layout.cells[i];
        EXPECT_EQ(cell.right - cell.left, kCw) << i;
        EXPECT_EQ(cell.bottom - cell.top, kCh) << i;
        EXPECT_GE(cell.left, 0) << i;
        EXPECT_GE(cell.top, 0) << i;
        EXPECT_LE(cell.right, kW) << i;
        EXPECT_LE(cell.bottom, kH) << i;
        // Each icon in the middle of its cell.
        const VerbInfo& info = kVerbInfo[rows[i]];
        const Rect& p = layout.pictures[i];
        EXPECT_EQ(p.left, cell.left + (kCw - info.width) / 2) << i;
        EXPECT_EQ(p.top, cell.top + (kCh - info.height) / 2) << i;
        EXPECT_EQ(p.right - p.left, info.width) << i;
        EXPECT_EQ(p.bottom - p.top, info.height) << i;
    }
}

// Row width for n icons: n * 85 - 15 * (n - 1); column height n * 49.
const PlaceCase kPlaceCases[] = {
    // Top-left corner: a quarter circle pinned 5 pixels from both edges.
    {"TopLeftCornerThree", 10, 10, 3, -1, 5, 5, -1, -1},
    {"TopLeftCornerFour", 40, 30, 4, -1, 5, 5, -1, -1},
    // Bottom-right corner: mirrored, so the last cell ends 5 from the right and the first 5
    // from the bottom.
    {"BottomRightCornerFour", 630, 470, 4, -1, -1, -1, kW - 5, -1},
    // Near the top, away from the sides: a row 25 below the click, its middle cell unbent.
    {"RowBelowNearTheTop", 320, 20, 2, 320 - 155 / 2, 45, 320 - 155 / 2 + 70, -1, -1},
    // In the middle: a row above the click; three icons bend their ends 15 down and 10 in.
    {"RowAboveInTheMiddle", 320, 240, 3, 320 - 225 / 2 + 10, 240 - 74 + 15, -1, -1, -1},
    // A row that would pass the right edge moves left onto the screen.
    {"RowMovedOffTheRightEdge", 550, 240, 4, -1, -1, -1, kW, -1},
    // A row that would start above the screen moves down onto it.
    {"RowMovedOffTheTop", 320, 200, 4, -1, -1, -1, -1, -1},
    // Near the right edge, away from top and bottom: a column left of the click, centred on it.
    {"ColumnLeftNearTheRight", 600, 240, 3, 600 - 110 + 15, 240 - 73 + 10, 600 - 110 + 15, -1,
     240 - 73 + 2 * kCh - 10 + kCh},
    // Near the left edge: a column right of the click.
    {"ColumnRightNearTheLeft", 30, 240, 2, 55, 240 - 49, 55, -1, -1},
};

INSTANTIATE_TEST_SUITE_P(Cases, PlaceVerbIconsTest, ::testing::ValuesIn(kPlaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlaceVerbIconsEdgeTest, BottomCornerAndRowClampingAreExact) {
    const int rows[] = {0, 1, 2, 3};
    // Bottom-right: the first cell's bottom lies 5 above the screen's bottom.
    const VerbLayout corner = PlaceVerbIcons(rows, 4, kW, kH, 630, 470);
    EXPECT_EQ(corner.cells[0].bottom, kH - 5);
    EXPECT_EQ(corner.menu, Rect(0, 0, 4 * kCw - 45, kCh, 0));
    // One icon at y 50: the row above would start at -24 and comes down to 0.
    const int look[] = {0};
    const VerbLayout row = PlaceVerbIcons(look, 1, kW, kH, 320, 50);
    EXPECT_EQ(row.cells[0].top, 0);
    EXPECT_EQ(row.cells[0].left, 320 - 85 / 2);
    EXPECT_EQ(row.menu, Rect(320 - 42, 50 - 40 - 25, 320 - 42 + 85, 50 - 25, 0));
}

TEST(VerbTableTest, RowsFollowTheBitsAndTheMenuOrderPutsCloseBeforeTalk) {
    EXPECT_EQ(VerbRow(0x001), 0);
    EXPECT_EQ(VerbRow(0x080), 7);
    EXPECT_EQ(VerbRow(0x200), 8);
    EXPECT_EQ(VerbRow(0x040), -1);
    EXPECT_EQ(kVerbMenuOrder[4], 0x080);
    EXPECT_STREQ(kVerbInfo[VerbRow(0x010)].animation, "TALK.FLC");
}

// ---- the menu ----------------------------------------------------------------------------------

std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// 'frames' frames of one colour filling width x height: index 2 is red (0 and 1 are the
// background and its shadow over a saved background).
std::string SolidFlic(int width, int height, int frames) {
    std::vector<uint8_t> palette(768, 0);
    palette[6] = 0xC8, palette[7] = 0x10, palette[8] = 0x20;
    std::vector<testkit::FlicFrame> list;
    const std::vector<uint8_t> pixels(static_cast<size_t>(width * height), 2);
    list.push_back(testkit::FlicFrame{
        {testkit::FullPaletteChunk(palette), testkit::ByteRunImage(pixels, width, height)}});
    for (int i = 1; i < frames; ++i)
        list.push_back(testkit::FlicFrame{});
    return Text(
        testkit::WriteFlic(static_cast<uint16_t>(width), static_cast<uint16_t>(height), list));
}

constexpr int kIconFrames = 3;
constexpr int kVerbVar = 20;
constexpr int kAskedVar = 21;

class VerbMenuTest : public dialog_test::DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        ASSERT_TRUE(InstallProgramResources());
        program_ = std::make_unique<Resource32>(plat::GetModuleHandle(nullptr));
        install_.emplace(pgRes, program_.get());
        // Move has no animation: its icon keeps its place without one.
        std::vector<testkit::LibraryMember> members;
        for (const VerbInfo& info : kVerbInfo) {
            if (info.bit == 0x004) continue;
            members.emplace_back(info.animation, SolidFlic(info.width, info.height, kIconFrames));
        }
        ASSERT_TRUE(testkit::WriteLibraryFile(drive_.Host("graphics.ls"), members));
        gGameState.SetByteVar(kVerbVar, 0);
        gGameState.SetByteVar(kAskedVar, 0);
        plat::SetCursorPos(0, 0);
    }
    void TearDown() override {
        install_.reset();
        files_.CloseAll();
        DialogFixture::TearDown();
    }
    // Object 0 offers 'mask' and stores the verb it is run with.
    void LoadObject(uint16_t mask) {
        const std::string text = "entry 2\n SETB 21 1\n VERBS " + std::to_string(mask) +
                                 "\n ENDASK\n"
                                 " JVERB_LOOK look\n JVERB_GET get\n STOP\n"
                                 "look: SETB 20 1\n STOP\n get: SETB 20 2\n STOP\n";
        const ScriptAssembly assembly = AssembleScript(text);
        ASSERT_TRUE(assembly.ok) << assembly.error;
        ASSERT_EQ(vm_.LoadProgramBytes(assembly.program.data(), assembly.program.size()), 1);
    }
    // Ends the modal dialog that runs (a message box, or a menu it notes).
    static void EndWhatIsOpen(bool* menuOpened) {
        auto* dialog = dynamic_cast<Dialog*>(pgWinMan->FocusCapture());
        if (dialog == nullptr) return;
        if (dynamic_cast<VerbMenu*>(dialog) != nullptr) *menuOpened = true;
        dialog->EndDialog(1);
    }
    static VerbMenu* OpenMenu() { return dynamic_cast<VerbMenu*>(pgWinMan->FocusCapture()); }
    void Release(int x, int y) {
        Step([=] { pgWinMan->DispatchMessageA(plat::WM_LBUTTONUP, 0, Lp(x, y)); });
    }
    static Point Centre(const Rect& r) {
        return Point((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // One tick of the window system's timer, which the menu's 55 ms timer follows.
    void Tick() { winMan_->GetTimerTable()->Tick(); }
    uint8_t Var(int n) const { return gGameState.GetByteVar(n); }

    std::unique_ptr<Resource32> program_;
    std::optional<testkit::ScopedInstall<Resource32>> install_;
    testkit::TempDrive drive_{'C'};
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
    ScriptVM vm_;
    testkit::ScopedInstall<ScriptVM> installVm_{pgScriptVM, &vm_};
};

struct HelpHost : GameHost {
    int ShowHelpTopic(Window*, int topic) override {
        topics.push_back(topic);
        return 1;
    }
    std::vector<int> topics;
};

TEST_F(VerbMenuTest, F1ShowsTheVerbMenusHelpAndTheMenuStays) {
    HelpHost host;
    ScopedGameHost installHost{host};
    LoadObject(kVerbLook | kVerbGet);
    bool openAfterHelp = false;
    Key(plat::WM_KEYDOWN, plat::VK_F1);
    Step([&] { openAfterHelp = OpenMenu() != nullptr; });
    Key(plat::WM_CHAR, plat::VK_ESCAPE);
    EXPECT_EQ(ShowVerbMenu(nullptr, 0, 320, 240, 1), 0);
    EXPECT_EQ(host.topics, std::vector<int>{VerbMenu::kHelpTopic});
    EXPECT_EQ(VerbMenu::kHelpTopic, 100);
    EXPECT_TRUE(openAfterHelp);
    EXPECT_EQ(Var(kVerbVar), 0);
}

TEST_F(VerbMenuTest, TheHeldItemVerbAloneOpensNoMenu) {
    LoadObject(0x040);
    bool menuOpened = false;
    Step([&] { EndWhatIsOpen(&menuOpened); });
    EXPECT_EQ(ShowVerbMenu(nullptr, 0, 320, 240, 1), 0);
    EXPECT_EQ(Var(kAskedVar), 1);
    EXPECT_FALSE(menuOpened);
    dialog_test::Script().clear();
}

TEST_F(VerbMenuTest, AnEntryThatDoesNotRunOpensNoMenu) {
    LoadObject(0x3FF);
    bool menuOpened = false;
    Step([&] { EndWhatIsOpen(&menuOpened); });
    EXPECT_EQ(ShowVerbMenu(nullptr, 7, 320, 240, 1), 0);
    EXPECT_FALSE(menuOpened);
    dialog_test::Script().clear();
}

TEST_F(VerbMenuTest, EveryBitShowsTheFirstFourAndEscRunsNoScript) {
    LoadObject(0x3FF);
    vm_.speechChannel = 3;
    std::vector<int> bits;
    int count = -1;
    Step([&] {
        VerbMenu* menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        count = menu->VerbCount();
        for (int i = 0; i < menu->VerbCount(); ++i)
            bits.push_back(menu->VerbBit(i));
    });
    Key(plat::WM_CHAR, plat::VK_ESCAPE);
    EXPECT_EQ(ShowVerbMenu(nullptr, 0, 320, 240, 1), 0);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(bits, (std::vector<int>{kVerbLook, kVerbGet, kVerbMove, kVerbOpen}));
    EXPECT_EQ(Var(kVerbVar), 0);
    EXPECT_EQ(vm_.speechChannel, 3);
}

TEST_F(VerbMenuTest, AnEarlyReleaseOverNothingKeepsTheMenuAndAClickOnAnIconRunsItsVerb) {
    LoadObject(kVerbLook | kVerbGet);
    vm_.speechChannel = 2;
    bool openAfterRelease = false;
    Point get;
    Release(320, 240);
    Step([&] {
        VerbMenu* menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        openAfterRelease = !menu->IsEnded();
        get = Centre(menu->PictureRect(1));
    });
    Step([&] { Click(get.x, get.y); });
    EXPECT_EQ(ShowVerbMenu(nullptr, 0, 320, 240, 1), 1);
    EXPECT_TRUE(openAfterRelease);
    EXPECT_EQ(Var(kVerbVar), 2);
    EXPECT_EQ(vm_.currentVerb, kVerbGet);
    EXPECT_EQ(vm_.speechChannel, -1);
}

TEST_F(VerbMenuTest, ALateReleaseOverNothingClosesWithNoVerb) {
    LoadObject(kVerbLook | kVerbGet);
    int ended = 0;
    Step([&] {
        VerbMenu* menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        for (int i = 0; i < kVerbReleaseGraceTicks; ++i)
            menu->OnTimer(kVerbMenuTimer);
        menu->OnLBUp(320, 240);
        ended = menu->IsEnded();
    });
    EXPECT_EQ(ShowVerbMenu(nullptr, 0, 320, 240, 1), 0);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(Var(kVerbVar), 0);
}

TEST_F(VerbMenuTest, WithoutReleaseChoosingAReleaseOnAnIconDoesNothing) {
    VerbMenu menu(nullptr);
    ASSERT_EQ(menu.AddVerb(kVerbLook), 1);
    int ended = -1;
    Step([&] {
        menu.OnLBUp(Centre(menu.PictureRect(0)).x, Centre(menu.PictureRect(0)).y);
        ended = menu.IsEnded();
        menu.EndDialog(0);
    });
    EXPECT_EQ(menu.Run(320, 240, 0), -1);
    EXPECT_EQ(ended, 0);
}

TEST_F(VerbMenuTest, AddVerbTakesFourAndRefusesTheRest) {
    VerbMenu menu(nullptr);
    for (const int bit : {kVerbLook, kVerbGet, kVerbMove, kVerbOpen})
        EXPECT_EQ(menu.AddVerb(bit), 1);
    EXPECT_EQ(menu.AddVerb(kVerbTalk), 0);
    EXPECT_EQ(menu.VerbCount(), 4);
    EXPECT_EQ(VerbMenu(nullptr).AddVerb(kVerbUseItem), 0);
}

TEST_F(VerbMenuTest, HoveringPlaysTheIconOnceThenShowsItsName) {
    VerbMenu menu(nullptr);
    ASSERT_EQ(menu.AddVerb(kVerbLook), 1);
    ASSERT_EQ(menu.AddVerb(kVerbMove), 1);
    std::vector<int> tipShown;
    std::string tipText;
    int hovered = -2, frameAfterPlay = -1, tipAfterLeaving = -1, hoveredAfterLeaving = -2;
    Step([&] {
        const Point look = Centre(menu.PictureRect(0));
        plat::SetCursorPos(look.x, look.y);
        // Frames 1 to 3, then the end of the clip: the tip only at the fourth tick of the
        // window system's timer.
        for (int i = 0; i <= kIconFrames; ++i) {
            Tick();
            tipShown.push_back(menu.Tip() != nullptr ? 1 : 0);
        }
        hovered = menu.Hovered();
        frameAfterPlay = menu.Clip(0)->GetFrameIndex();
        if (menu.Tip() != nullptr && menu.Tip()->GetText() != nullptr)
            tipText = menu.Tip()->GetText();
        Tick();  // resting: the clip stays on its last frame
        plat::SetCursorPos(5, 5);
        Tick();
        tipAfterLeaving = menu.Tip() != nullptr ? 1 : 0;
        hoveredAfterLeaving = menu.Hovered();
        // Move has no animation: hovering it names it at once.
        const Point move = Centre(menu.PictureRect(1));
        plat::SetCursorPos(move.x, move.y);
        Tick();
        if (menu.Tip() != nullptr && menu.Tip()->GetText() != nullptr)
            tipText += std::string("/") + menu.Tip()->GetText();
    });
    Key(plat::WM_CHAR, plat::VK_ESCAPE);
    EXPECT_EQ(menu.Run(320, 240, 1), -1);
    EXPECT_EQ(tipShown, (std::vector<int>{0, 0, 0, 1}));
    EXPECT_EQ(hovered, 0);
    EXPECT_EQ(frameAfterPlay, kIconFrames);
    EXPECT_EQ(tipText, "Look/Move");
    EXPECT_EQ(tipAfterLeaving, 0);
    EXPECT_EQ(hoveredAfterLeaving, -1);
}

TEST_F(VerbMenuTest, ThePaintBlendsAnEllipseBehindEachIconAndShowsItsFirstFrame) {
    Pattern();
    VerbMenu menu(nullptr);
    ASSERT_EQ(menu.AddVerb(kVerbLook), 1);
    uint32_t icon = 0, red = 0, ellipse = 0, before = 0, outside = 0, outsideBefore = 0;
    uint32_t afterClose = 0;
    std::vector<uint32_t> cellBefore;
    Step([&] {
        const Rect& p = menu.PictureRect(0);
        const Rect& c = menu.CellRect(0);
        const Point mid = Centre(c);
        icon = Pixel(p.left + 2, p.top + 2);
        Screen()->SetColorRGB(0xC8, 0x10, 0x20);
        red = Screen()->color;
        ellipse = Pixel(c.left + 6, mid.y);
        outside = Pixel(c.left, c.top);
        menu.Close();
        afterClose = Pixel(p.left + 2, p.top + 2);
        menu.EndDialog(0);
    });
    // What the pattern has where the icon and the ellipse will go, with the menu's own layout.
    const int look[] = {0};
    const VerbLayout layout = PlaceVerbIcons(look, 1, 640, 480, 320, 240);
    before = Pixel(layout.cells[0].left + 6, (layout.cells[0].top + layout.cells[0].bottom) / 2);
    outsideBefore = Pixel(layout.cells[0].left, layout.cells[0].top);
    const uint32_t under = Pixel(layout.pictures[0].left + 2, layout.pictures[0].top + 2);
    EXPECT_EQ(menu.Run(320, 240, 1), -1);
    EXPECT_EQ(icon, red);
    EXPECT_NE(ellipse, before);
    EXPECT_EQ(outside, outsideBefore);
    // Closing puts back what the icon covered: the pattern under the ellipse.
    EXPECT_NE(afterClose, red);
    EXPECT_NE(afterClose, under);
}

// A refresh asking for a repaint draws the icons again; one that does not leaves the screen as
// it is. The application's focus coming back leaves the menu open.
TEST_F(VerbMenuTest, ARefreshRepaintsOnlyWhenAskedAndTheFocusComingBackChangesNothing) {
    VerbMenu menu(nullptr);
    ASSERT_EQ(menu.AddVerb(kVerbLook), 1);
    uint32_t red = 0, blue = 0, kept = 0, repainted = 0;
    int ended = -1;
    Step([&] {
        const Rect& p = menu.PictureRect(0);
        red = Screen()->SetColorRGB(0xC8, 0x10, 0x20);
        blue = Screen()->SetColorRGB(0, 0, 255);
        Screen()->fillFlag = 1;
        Screen()->Rectangle(p.left, p.top, p.right, p.bottom);
        menu.OnRefresh(0);
        kept = Pixel(p.left + 2, p.top + 2);
        menu.OnRefresh(1);
        repainted = Pixel(p.left + 2, p.top + 2);
        menu.OnAcquireAppFocus();
        ended = menu.IsEnded();
        menu.EndDialog(0);
    });
    EXPECT_EQ(menu.Run(320, 240, 1), -1);
    EXPECT_EQ(kept, blue);
    EXPECT_EQ(repainted, red);
    EXPECT_EQ(ended, 0);
}

TEST_F(VerbMenuTest, LosingTheApplicationFocusEndsTheMenuWithNoVerb) {
    LoadObject(kVerbLook);
    Step([&] {
        VerbMenu* menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        menu->OnLoseAppFocus();
    });
    EXPECT_EQ(ShowVerbMenu(nullptr, 0, 320, 240, 1), 0);
    EXPECT_EQ(Var(kVerbVar), 0);
}

TEST_F(VerbMenuTest, EndVerbMenuReachesNoMenu) {
    LoadObject(kVerbLook);
    int endedByCall = -1;
    Step([&] {
        EndVerbMenu(0);
        VerbMenu* menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        endedByCall = menu->IsEnded();
    });
    Key(plat::WM_CHAR, plat::VK_ESCAPE);
    EXPECT_EQ(ShowVerbMenu(nullptr, 0, 320, 240, 1), 0);
    EXPECT_EQ(endedByCall, 0);
}

}  // namespace
