// The game screen over a memory screen, driven through the window manager's messages: a click on
// an object opens the verb menu on the screen and runs the chosen verb; a held item released on
// an object is used on it; the right button steers the viewer; the movement keys step it; the
// function keys, the view size, the title pictures and the modes.
#include "interface/game_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../windows/dialog_fixture.h"
#include "core/file_manager.h"
#include "core/game_settings.h"
#include "core/program_resources.h"
#include "engine/world_view.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "graphics/picture_helpers.h"
#include "graphics/screen_canvas.h"
#include "interface/game_screen_host.h"
#include "interface/held_item_cursor.h"
#include "interface/image_button.h"
#include "interface/inventory_panel.h"
#include "interface/move_panel.h"
#include "interface/notebook_panel.h"
#include "interface/response_menu.h"
#include "interface/travel_panel.h"
#include "interface/verb_menu.h"
#include "media/caption_box.h"
#include "platform/cursor.h"
#include "testkit/gif_writer.h"
#include "testkit/inventory_pictures.h"
#include "testkit/library_writer.h"
#include "testkit/panel_probe.h"
#include "testkit/recording_panels.h"
#include "testkit/scoped_install.h"
#include "testkit/scoped_temp_dir.h"
#include "testkit/script_assembler.h"
#include "testkit/temp_drive.h"
#include "windows/mouse_man.h"
#include "windows/resource32.h"

namespace {

// These are byte variables written by the script that LoadObject assembles. Variable 21 is set
// when the object is asked, 20 by its look branch and 22 by its use branch.
constexpr int kAskedVar = 21;
constexpr int kVerbVar = 20;
constexpr int kUsedVar = 22;
// The hotspot number PickHotspot returns for every point outside the top-left corner.
constexpr int kObject = 0;

// The room as the game screen asks it: one object under every point but the top-left corner;
// and the help it asks for.
struct RoomHost : GameHost, GameScreenHost {
    // Counts each pick. A point with x and y both below 10 has no object (-1); every other point
    // is object 0. For example, (5, 5) gives -1 and (320, 240) gives 0.
    int PickHotspot(int x, int y) override {
        ++picks;
        return x < 10 && y < 10 ? -1 : kObject;
    }
    int RoomIsStarted() override { return 1; }
    // Records each topic asked for, in order, so F1's choice between room and scene can be
    // checked.
    int ShowHelpTopic(Window*, int topic) override {
        topics.push_back(topic);
        return 1;
    }
    int picks = 0;
    std::vector<int> topics;
};

std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A picture of one colour.
std::string SolidGif(int width, int height, uint32_t rgb) {
    // The image is all index 0, and the palette has only that entry, so every pixel is rgb.
    testkit::IndexedImage image(width, height, 0);
    image.palette = {rgb};
    return Text(testkit::WriteGif(image));
}

class GameScreenTest : public dialog_test::DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        // The program's resources are installed and wrapped as the global resource module before
        // the game screen is made, because the game screen reads from them.
        ASSERT_TRUE(InstallProgramResources());
        program_ = std::make_unique<Resource32>(plat::GetModuleHandle(nullptr));
        installRes_.emplace(pgRes, program_.get());
        screenCanvas_.emplace(pgScreenCanvas, Screen());
        ComputeColorKey();
        // The library holds the title pictures the tests use. Title 0 is a green 40 x 20 picture
        // and title 2 a blue 20 x 10 one; title 1 has no member.
        ASSERT_TRUE(testkit::WriteLibraryFile(drive_.Host("graphics.ls"),
                                              {{"WARDHALL.GIF", SolidGif(40, 20, 0x00FF00)},
                                               {"HOTEL.GIF", SolidGif(20, 10, 0x0000FF)}}));
        // The crosshair is a plain file: seven frames of 18 x 18.
        ASSERT_TRUE(
            testkit::WriteTextFile(drive_.Host("CRSSHAIR.GIF"), SolidGif(7 * 18, 18, 0xFFFFFF)));
        // The whole global game state is saved here and copied back in TearDown, since the tests
        // change it directly.
        saved_ = std::make_unique<uint8_t[]>(kGameStateSize);
        std::memcpy(saved_.get(), gGameState.Record(), kGameStateSize);
        gGameState.gameActive = 1;
        gGameState.SetByte(kSceneActiveOffset, 0);
        gGameState.SetWord(kRoomOffset, 3);
        // Every key binding is cleared, so only the keys a test binds can step the viewer.
        const uint8_t unbound[kKeyBindingBytes] = {};
        gGameState.SetKeyBindings(unbound);
        gGameState.SetByteVar(kAskedVar, 0);
        gGameState.SetByteVar(kVerbVar, 0);
        gGameState.SetByteVar(kUsedVar, 0);
        plat::SetCursorPos(0, 0);
        // Set before the game screen is made. The view-size tests then overwrite it with their own
        // start value.
        settings_.viewSize = 2;
        screen_ = std::make_unique<GameScreen>();
        // The inventory panel draws its slots once when it is made.
        inventory_.refreshes = 0;
    }
    void TearDown() override {
        screen_.reset();
        // The held item is global, so it is dropped here. Otherwise a test that takes one would
        // leave the next test holding it.
        HeldItemCursor::Drop();
        for (int vk : {int{plat::VK_RBUTTON}, 0x26, 0x10, 0x11, int{plat::VK_ESCAPE}})
            plat::detail::NoteAsyncKey(vk, false);
        // The state is restored after the screen is gone, so the screen cannot write to it during
        // teardown.
        std::memcpy(gGameState.Record(), saved_.get(), kGameStateSize);
        gGameState.gameActive = 0;
        installRes_.reset();
        files_.CloseAll();
        DialogFixture::TearDown();
    }
    // Object 0 (entry 2) offers 'mask', notes that it was asked, and notes the verb it runs with.
    void LoadObject(uint16_t mask) {
        // The entry sets variable 21 to show it was asked, and offers the verbs in mask. Once a
        // verb is chosen it branches: look sets variable 20, use sets variable 22. A mask of 0
        // offers no verbs.
        const std::string text = "entry 2\n SETB 21 1\n VERBS " + std::to_string(mask) +
                                 "\n ENDASK\n JVERB_LOOK look\n JVERB_USE use\n STOP\n"
                                 "look: SETB 20 1\n STOP\n use: SETB 22 1\n STOP\n";
        const ScriptAssembly assembly = AssembleScript(text);
        // A failed assertion here only returns from this helper, so the calling test goes on with
        // whatever program the VM held before.
        ASSERT_TRUE(assembly.ok) << assembly.error;
        ASSERT_EQ(vm_.LoadProgramBytes(assembly.program.data(), assembly.program.size()), 1);
    }
    void Send(unsigned message, unsigned wParam, int x, int y) {
        pgWinMan->DispatchMessageA(message, wParam, Lp(x, y));
    }
    // Gives null when whatever holds the focus capture is not a verb menu, for example when no
    // menu has opened.
    static VerbMenu* OpenMenu() { return dynamic_cast<VerbMenu*>(pgWinMan->FocusCapture()); }
    uint8_t Var(int n) const { return gGameState.GetByteVar(n); }
    void Bind(int binding, int vk) {
        // The whole binding table is read, one slot is changed, and the table is written back, so
        // bindings made earlier in the test are kept.
        uint8_t keys[kKeyBindingBytes];
        gGameState.GetKeyBindings(keys);
        keys[binding] = static_cast<uint8_t>(vk);
        gGameState.SetKeyBindings(keys);
    }
    void Hold(int vk, bool down) { plat::detail::NoteAsyncKey(vk, down); }
    SlidePanel* InventoryPanel() { return screen_->GetInventoryPanel(); }
    // The four play panels are enabled.
    bool PlayPanelsEnabled() {
        return screen_->GetMovePanel()->Enabled() && InventoryPanel()->Enabled() &&
               screen_->GetTravelPanel()->Enabled();
    }

    std::unique_ptr<Resource32> program_;
    std::optional<testkit::ScopedInstall<Resource32>> installRes_;
    std::optional<testkit::ScopedInstall<Canvas>> screenCanvas_;
    testkit::TempDrive drive_{'C'};
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
    ScriptVM vm_;
    testkit::ScopedInstall<ScriptVM> installVm_{pgScriptVM, &vm_};
    WorldView view_;
    testkit::ScopedInstall<WorldView> installView_{pgWorldView, &view_};
    GameSettings settings_{"game_screen_test.ini"};
    testkit::ScopedInstall<GameSettings> installSettings_{pgUserSettings, &settings_};
    testkit::RecordingInventory inventory_;
    testkit::ScopedInstall<::Inventory> installInventory_{pgInventory, &inventory_};
    RoomHost host_;
    ScopedGameHost scopedHost_{host_};
    ScopedGameScreenHost scopedScreenHost_{host_};
    std::unique_ptr<uint8_t[]> saved_;
    std::unique_ptr<GameScreen> screen_;
};

TEST_F(GameScreenTest, IsAFullScreenWindowOfTheRootWithTheFocusAndItsPanelsAsChildren) {
    EXPECT_EQ(screen_->Parent(), pgWinMan->Root());
    // The fixture's screen is 640 x 480, and the game screen covers it exactly.
    EXPECT_EQ(screen_->WindowRect(), Rect(0, 0, 639, 479, 0));
    EXPECT_EQ(pgWinMan->InFocus(), screen_.get());
    EXPECT_EQ(screen_->GetMovePanel()->Parent(), screen_.get());
    EXPECT_EQ(screen_->GetTravelPanel()->Parent(), screen_.get());
    // The caption box starts disabled at (60, 5) to (579, 109). The examine viewer borrows and
    // restores this box.
    EXPECT_EQ(screen_->GetCaptionBox()->WindowRect(), Rect(60, 5, 579, 109, 0));
    EXPECT_FALSE(screen_->GetCaptionBox()->IsEnabled());
    EXPECT_FALSE(screen_->GetNotebookPanel()->Enabled());
    EXPECT_EQ(screen_->LastRegion(), kNoRegion);
}

TEST_F(GameScreenTest, AClickOnAnObjectOpensTheVerbMenuOnTheScreenAndRunsTheChosenVerb) {
    LoadObject(kVerbLook | kVerbGet);
    Window* menuParent = nullptr;
    Point look;
    // This step runs once the menu holds the focus capture. It finds the centre of the menu's
    // first picture, the look verb, so the next step can click it.
    Step([&] {
        VerbMenu* menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        menuParent = menu->Parent();
        const Rect& r = menu->PictureRect(0);
        look = Point((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    });
    Step([&] { Click(look.x, look.y); });
    // The press dispatches while the menu runs modally. The checks below only run once the click
    // has closed it and the verb has run.
    Send(plat::WM_LBUTTONDOWN, 1, 320, 240);
    EXPECT_EQ(menuParent, screen_.get());
    EXPECT_EQ(Var(kAskedVar), 1);
    EXPECT_EQ(Var(kVerbVar), 1);
    EXPECT_EQ(vm_.currentVerb, kVerbLook);
    // After the verb runs, the remembered region is cleared and the focus is back on the game
    // screen.
    EXPECT_EQ(screen_->LastRegion(), kNoRegion);
    EXPECT_EQ(pgWinMan->InFocus(), screen_.get());
}

TEST_F(GameScreenTest, AClickOnNothingAsksNoObject) {
    LoadObject(kVerbLook);
    Send(plat::WM_LBUTTONDOWN, 1, 5, 5);
    // The press still asks the host for a hotspot, exactly once. At (5, 5) it gets -1, so no
    // script is asked.
    EXPECT_EQ(host_.picks, 1);
    EXPECT_EQ(Var(kAskedVar), 0);
}

struct IgnoredPress {
    const char* name;
    void (*arrange)(GameScreen& screen);
};

// Each case puts the screen in a state where a left press must be ignored: an item held, the
// travel panel modal, a scene active, or mouse look on.
const IgnoredPress kIgnoredPresses[] = {
    {"ItemHeld", [](GameScreen&) { HeldItemCursor::Take(-1); }},
    {"ModalTravel", [](GameScreen& s) { PanelProbe::SetModalTravel(*s.GetTravelPanel(), true); }},
    {"CharacterScene", [](GameScreen&) { gGameState.SetByte(kSceneActiveOffset, 1); }},
    {"MouseLook", [](GameScreen& s) { s.OnRBDown(100, 100); }},
};

class IgnoredPressTest : public GameScreenTest,
                         public ::testing::WithParamInterface<IgnoredPress> {};

TEST_P(IgnoredPressTest, NoPanelClosesAndNoObjectIsAsked) {
    LoadObject(kVerbLook);
    GetParam().arrange(*screen_);
    // The inventory is opened so the test can show that an ignored press does not close it, as
    // AnOpenInventoryClosesOnAPress shows it does otherwise.
    PanelProbe::SetState(*InventoryPanel(), SlidePanel::kOpen);
    const int picksBefore = host_.picks;
    screen_->OnLBDown(320, 240);
    EXPECT_EQ(host_.picks, picksBefore);
    EXPECT_EQ(Var(kAskedVar), 0);
    EXPECT_EQ(InventoryPanel()->State(), SlidePanel::kOpen);
    // Clears the modal flag the ModalTravel case set.
    PanelProbe::SetModalTravel(*screen_->GetTravelPanel(), false);
}

INSTANTIATE_TEST_SUITE_P(Cases, IgnoredPressTest, ::testing::ValuesIn(kIgnoredPresses),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameScreenTest, AnOpenInventoryClosesOnAPress) {
    LoadObject(0);
    PanelProbe::SetState(*InventoryPanel(), SlidePanel::kOpen);
    screen_->OnLBDown(5, 5);
    // The press closes the panel, but the check is only that it is no longer fully open; it may
    // still be sliding shut.
    EXPECT_NE(InventoryPanel()->State(), SlidePanel::kOpen);
}

TEST_F(GameScreenTest, AHeldItemReleasedOnAnObjectIsUsedOnIt) {
    LoadObject(kVerbLook);
    // Item 17's state byte is set so that the drop has a state to read. The inventory is refreshed
    // once as a result.
    gGameState.SetByte(kItemStatesOffset + 17, 1);
    HeldItemCursor::Take(17);
    Send(plat::WM_LBUTTONUP, 0, 320, 240);
    EXPECT_EQ(HeldItemCursor::held, 0);
    // The object's script runs with the use-held-item verb and item 17 in the item-in-use
    // variable. That takes its use branch and sets variable 22.
    EXPECT_EQ(vm_.currentVerb, kVerbUseHeldItem);
    EXPECT_EQ(gGameState.GetWordVar(kItemInUseVar), 17);
    EXPECT_EQ(Var(kUsedVar), 1);
    EXPECT_EQ(inventory_.refreshes, 1);
}

TEST_F(GameScreenTest, AHeldItemReleasedOverNothingRunsNoScript) {
    LoadObject(kVerbLook);
    HeldItemCursor::Take(17);
    screen_->OnLBUp(5, 5);
    EXPECT_EQ(HeldItemCursor::held, 0);
    EXPECT_EQ(Var(kUsedVar), 0);
    EXPECT_EQ(Var(kAskedVar), 0);
    // Over the empty corner the item is simply dropped: nothing is asked, nothing is used, and the
    // inventory is not refreshed.
    EXPECT_EQ(inventory_.refreshes, 0);
}

TEST_F(GameScreenTest, AnItemIdPastTheTableIsUsedWithoutReadingItsState) {
    LoadObject(kVerbLook);
    // The id lies past the item table. The use still reaches the script, but no inventory refresh
    // happens, unlike item 17 above.
    HeldItemCursor::Take(kItemCount + 5);
    screen_->OnLBUp(320, 240);
    EXPECT_EQ(Var(kUsedVar), 1);
    EXPECT_EQ(inventory_.refreshes, 0);
}

TEST_F(GameScreenTest, InASceneTheItemReachesTheScriptOnlyWhenItWaitsForOne) {
    LoadObject(kVerbLook);
    gGameState.SetByte(kSceneActiveOffset, 1);
    // Both passes disable the inventory on release. The item reaches the VM as the chosen value
    // only when waitingForItem is 1, and the object's use branch never runs in a scene.
    for (const int waiting : {0, 1}) {
        vm_.waitingForItem = static_cast<uint8_t>(waiting);
        vm_.chosenValue = 0;
        vm_.choiceMade = 0;
        InventoryPanel()->Enable();
        HeldItemCursor::Take(23);
        screen_->OnLBUp(320, 240);
        EXPECT_FALSE(InventoryPanel()->Enabled()) << waiting;
        EXPECT_EQ(vm_.choiceMade, waiting) << waiting;
        EXPECT_EQ(vm_.chosenValue, waiting ? 23 : 0) << waiting;
        EXPECT_EQ(Var(kUsedVar), 0) << waiting;
    }
}

TEST_F(GameScreenTest, TheRightButtonSteersAndItsReleaseStopsTheViewer) {
    Hold(plat::VK_RBUTTON, true);
    // The button is held so that the later moves see it down. The press turns mouse look on and
    // disables the play panels while steering.
    Send(plat::WM_RBUTTONDOWN, 2, 200, 150);
    ASSERT_EQ(screen_->MouseLooking(), 1);
    EXPECT_FALSE(PlayPanelsEnabled());
    // Half a rate to the right and a whole one forward (pointer above the centre).
    Send(plat::WM_MOUSEMOVE, 2, 370, 140);
    EXPECT_FLOAT_EQ(view_.Rates().turn, view_.Speeds().turn * -0.5f);
    EXPECT_FLOAT_EQ(view_.Rates().move, view_.Speeds().move * 1.0f);
    // Far from the centre the rate is the whole speed.
    Send(plat::WM_MOUSEMOVE, 2, 20, 470);
    EXPECT_FLOAT_EQ(view_.Rates().turn, view_.Speeds().turn);
    EXPECT_FLOAT_EQ(view_.Rates().move, -view_.Speeds().move);
    Hold(plat::VK_RBUTTON, false);
    Send(plat::WM_RBUTTONUP, 0, 20, 470);
    EXPECT_EQ(screen_->MouseLooking(), 0);
    EXPECT_EQ(view_.Rates().turn, 0);
    EXPECT_EQ(view_.Rates().move, 0);
    EXPECT_TRUE(PlayPanelsEnabled());
    int x = 0, y = 0;
    pgWinMan->GetMouseMan()->GetMousePos(&x, &y);
    // On release the pointer is put back where the right button went down.
    EXPECT_EQ(Point(x, y), Point(200, 150));
}

TEST_F(GameScreenTest, AMissedRightReleaseEndsMouseLookOnTheNextMove) {
    Hold(plat::VK_RBUTTON, true);
    screen_->OnRBDown(200, 150);
    Hold(plat::VK_RBUTTON, false);
    // The button is already up when this move arrives, so the move itself ends mouse look. No
    // button-up message is needed.
    Send(plat::WM_MOUSEMOVE, 0, 500, 400);
    EXPECT_EQ(screen_->MouseLooking(), 0);
    EXPECT_EQ(view_.Rates().turn, 0);
    EXPECT_TRUE(PlayPanelsEnabled());
}

TEST_F(GameScreenTest, RunFastWithWalkSlowGivesAQuarterForKeysAndForMouseLook) {
    Bind(kBindRunFast, 0x10);
    Bind(kBindWalkSlow, 0x11);
    Bind(kBindForward, 0x26);
    Hold(0x10, true);
    Hold(0x11, true);
    Hold(0x26, true);
    // RunFast and WalkSlow together give the WalkSlow factor on the forward key.
    screen_->PollMovementKeys();
    EXPECT_FLOAT_EQ(view_.Rates().move, view_.Speeds().move * kWalkSlowFactor);
    Hold(0x26, false);
    Hold(plat::VK_RBUTTON, true);
    screen_->OnRBDown(320, 240);
    // dx = -320 is far past the centre, so the turn is the whole speed times that same factor.
    screen_->OnMouseMove(0, 240);
    EXPECT_FLOAT_EQ(view_.Rates().turn, view_.Speeds().turn * kWalkSlowFactor);
}

TEST_F(GameScreenTest, AKeyPressStepsTheViewerByEveryBoundKeyThatIsDown) {
    Bind(kBindTurnLeft, 'J');
    Bind(kBindRun, 'R');
    Hold('J', true);
    Hold('R', true);
    // One key message steps the viewer by every bound key that is down. Here that is turn left
    // together with run, so the turn is the speed times kKeyRunFactor and the move stays 0.
    Send(plat::WM_KEYDOWN, 'J', 0, 0);
    Hold('J', false);
    Hold('R', false);
    EXPECT_FLOAT_EQ(view_.Rates().turn, view_.Speeds().turn * kKeyRunFactor);
    EXPECT_EQ(view_.Rates().move, 0);
}

TEST_F(GameScreenTest, NoKeyStepsTheViewerInASceneOrWithoutAGame) {
    Bind(kBindForward, 'W');
    Hold('W', true);
    gGameState.SetByte(kSceneActiveOffset, 1);
    // Neither a scene nor a missing game lets a held key move the viewer.
    screen_->PollMovementKeys();
    gGameState.SetByte(kSceneActiveOffset, 0);
    gGameState.gameActive = 0;
    screen_->PollMovementKeys();
    Hold('W', false);
    EXPECT_EQ(view_.Rates().move, 0);
}

TEST_F(GameScreenTest, EscStopsTheSpeech) {
    vm_.speechChannel = 4;
    Hold(plat::VK_ESCAPE, true);
    // Escape is read while the movement keys are polled, and it sets the speech channel to -1.
    screen_->PollMovementKeys();
    EXPECT_EQ(vm_.speechChannel, -1);
}

TEST_F(GameScreenTest, AltDAndAltFSetTheirMarks) {
    gGameState.SetByte(kAltDMarkOffset, 0);
    gGameState.SetByte(kAltFMarkOffset, 0);
    // A plain key press does not set the marks; only the Alt (system) key messages do.
    Send(plat::WM_KEYDOWN, 'D', 0, 0);  // without Alt: nothing
    EXPECT_EQ(gGameState.Byte(kAltDMarkOffset), 0);
    Send(plat::WM_SYSKEYDOWN, 'D', 0, 0);
    Send(plat::WM_SYSKEYDOWN, 'F', 0, 0);
    EXPECT_EQ(gGameState.Byte(kAltDMarkOffset), 1);
    EXPECT_EQ(gGameState.Byte(kAltFMarkOffset), 1);
}

struct ViewSizeCase {
    const char* name;
    int from;
    int key;
    int to;
};

// On a 640-wide screen size 7 (640 x 480) is the largest that fits.
const ViewSizeCase kViewSizeCases[] = {
    {"F7Shrinks", 3, plat::VK_F7, 2},      {"F7AtZeroStays", 0, plat::VK_F7, 0},
    {"F8Enlarges", 3, plat::VK_F8, 4},     {"F8TooWideStays", 7, plat::VK_F8, 7},
    {"F8AtEightStays", 8, plat::VK_F8, 8},
};

class ViewSizeTest : public GameScreenTest, public ::testing::WithParamInterface<ViewSizeCase> {};

// F7 steps the size down and stops at 0. F8 steps it up, but not past the largest size that fits
// the screen (7) nor past the table (8).
TEST_P(ViewSizeTest, TheViewSizeStepsWithinTheTableAndTheScreen) {
    settings_.viewSize = GetParam().from;
    Send(plat::WM_KEYDOWN, static_cast<unsigned>(GetParam().key), 0, 0);
    EXPECT_EQ(settings_.viewSize, GetParam().to);
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewSizeTest, ::testing::ValuesIn(kViewSizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameScreenTest, F2WhileSteeringEndsMouseLookAndLeavesThePanelsDisabled) {
    Hold(plat::VK_RBUTTON, true);
    screen_->OnRBDown(200, 150);
    // F2 ends mouse look but leaves the play panels disabled. Only EnterPlayMode turns them back
    // on.
    Send(plat::WM_KEYDOWN, plat::VK_F2, 0, 0);
    EXPECT_EQ(screen_->MouseLooking(), 0);
    EXPECT_FALSE(screen_->GetMovePanel()->Enabled());
    EXPECT_FALSE(InventoryPanel()->Enabled());
    EXPECT_FALSE(screen_->GetTravelPanel()->Enabled());
    screen_->EnterPlayMode();
    EXPECT_TRUE(PlayPanelsEnabled());
}

TEST_F(GameScreenTest, F1ShowsTheHelpTopicOfTheRoomOrTheScene) {
    Send(plat::WM_KEYDOWN, plat::VK_F1, 0, 0);
    gGameState.SetByte(kSceneActiveOffset, 1);
    Send(plat::WM_KEYDOWN, plat::VK_F1, 0, 0);
    // The topics are recorded in order: the contents topic with no scene, then the scene topic.
    EXPECT_EQ(host_.topics, (std::vector<int>{kContentsHelpTopic, kSceneHelpTopic}));
}

struct TitleCase {
    const char* name;
    int n;
    uint32_t rgb;
    int width;
};

// A number past the table (7) or below it (-1) falls back to title 0, the green 40-wide picture.
const TitleCase kTitleCases[] = {
    {"First", 0, 0x00FF00, 40},
    {"Third", 2, 0x0000FF, 20},
    {"PastTheTableShowsTheFirst", 7, 0x00FF00, 40},
    {"NegativeShowsTheFirst", -1, 0x00FF00, 40},
};

class TitlePictureTest : public GameScreenTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(TitlePictureTest, ThePictureIsCentredOnAFilledScreen) {
    Pattern();
    screen_->ShowTitlePicture(GetParam().n);
    const uint32_t expected = Screen()->SetColor(GetParam().rgb);
    EXPECT_EQ(Pixel(320, 240), expected);
    // The left edge of the centred picture is at 320 - width / 2, and the pixel one to the left of
    // it is black. So is every corner: the screen is cleared to black before the picture is drawn.
    EXPECT_EQ(Pixel(320 - GetParam().width / 2, 240), expected);
    EXPECT_EQ(Pixel(320 - GetParam().width / 2 - 1, 240), gBlackPixel);
    EXPECT_EQ(Pixel(0, 0), gBlackPixel);
    EXPECT_EQ(Pixel(639, 479), gBlackPixel);
}

INSTANTIATE_TEST_SUITE_P(Cases, TitlePictureTest, ::testing::ValuesIn(kTitleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameScreenTest, ATitlePictureThatCannotBeReadChangesNothing) {
    Pattern();
    const std::vector<uint32_t> before = Area(Rect(0, 0, 639, 479, 0));
    // When the picture cannot be read, nothing on the screen changes, not even the black clear.
    screen_->ShowTitlePicture(1);  // not in the library
    EXPECT_EQ(Area(Rect(0, 0, 639, 479, 0)), before);
}

TEST_F(GameScreenTest, APendingTitleShowsOnThePaintOnlyWhenNoRoomIsOnTheScreen) {
    Pattern();
    const uint32_t patterned = Pixel(1, 1);
    gGameState.gameActive = 0;
    // Gaining focus with no game running marks the title as pending, but does not draw it.
    screen_->OnAcquireAppFocus();
    // The window manager marks the program active again once every window has had the event.
    gAppActive.store(1);
    ASSERT_EQ(screen_->TitlePending(), 1);
    gGameState.gameActive = 1;
    // While a game is active, Paint keeps the title pending and leaves the screen alone. Without a
    // game, Paint draws title 0 on black and clears the pending mark.
    screen_->Paint();  // a room owns the screen
    EXPECT_EQ(screen_->TitlePending(), 1);
    EXPECT_EQ(Pixel(1, 1), patterned);
    gGameState.gameActive = 0;
    screen_->Paint();
    EXPECT_EQ(screen_->TitlePending(), 0);
    EXPECT_EQ(Pixel(1, 1), gBlackPixel);
    EXPECT_EQ(Pixel(320, 240), Screen()->SetColor(0x00FF00));
}

TEST_F(GameScreenTest, TheModesSwitchThePanels) {
    // Menu mode disables the move, travel, inventory and notebook panels.
    screen_->EnterMenuMode();
    EXPECT_FALSE(InventoryPanel()->Enabled());
    EXPECT_FALSE(screen_->GetTravelPanel()->Enabled());
    EXPECT_FALSE(screen_->GetMovePanel()->Enabled());
    EXPECT_FALSE(screen_->GetNotebookPanel()->Enabled());
    screen_->EnterPlayMode();
    EXPECT_TRUE(PlayPanelsEnabled());
    EXPECT_FALSE(InventoryPanel()->Hidden());
    EXPECT_FALSE(screen_->GetNotebookPanel()->Enabled());
    gGameState.SetByte(kSceneActiveOffset, 1);
    // In a scene, play mode hides the inventory and move panels instead of enabling them.
    screen_->EnterPlayMode();
    EXPECT_FALSE(InventoryPanel()->Enabled());
    EXPECT_TRUE(InventoryPanel()->Hidden());
    EXPECT_TRUE(screen_->GetMovePanel()->Hidden());
}

// In a scene the play panels are kept hidden; a reply that asks for an item slides the inventory
// in alone, and no 3-D frame follows to draw its buttons: they are drawn with it, each showing
// the face it draws of itself.
TEST_F(GameScreenTest, TheInventoryOfAnItemPickInASceneShowsItsButtons) {
    for (const testkit::LibraryMember& m : testkit::InventoryPanelPictures())
        drive_.Put(m.name, m.data);
    // The screen is made again so that its inventory panel loads the pictures just put on the
    // drive. The screen from SetUp was made before they existed.
    screen_ = std::make_unique<GameScreen>();
    gGameState.SetByte(kSceneActiveOffset, 1);
    screen_->EnterPlayMode();
    ASSERT_TRUE(InventoryPanel()->Hidden());
    screen_->OpenInventoryForPick();
    auto* panel = static_cast<::InventoryPanel*>(InventoryPanel());
    ASSERT_EQ(panel->State(), SlidePanel::kOpen);
    for (int id = 0; id < ::InventoryPanel::kButtonCount; ++id) {
        SCOPED_TRACE(id);
        ImageButton* b = panel->Button(id);
        ASSERT_EQ(b->Ready(), 1);
        const int w = b->Right() - b->Left() + 1, h = b->Bottom() - b->Top() + 1;
        // The screen there, and the same with the button's own face drawn over it.
        std::unique_ptr<Canvas> shown = Screen()->CreateCompatible(w, h);
        shown->SetKeySkip(0);
        shown->SetInk(InkCopy, -1);
        shown->BlitPart(0, 0, Screen(), b->Left(), b->Top(), b->Right(), b->Bottom());
        std::unique_ptr<Canvas> face = Screen()->CreateCompatible(w, h);
        face->SetKeySkip(0);
        face->SetInk(InkCopy, -1);
        face->Blit(0, 0, shown.get());
        b->DrawInto(ImageButton::kStateNormal, face.get(), 0, 0);
        int other = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                other += face->GetPixel(x, y) != shown->GetPixel(x, y);
        EXPECT_EQ(other, 0);
    }
    // The scene byte is cleared before teardown, which destroys the screen.
    gGameState.SetByte(kSceneActiveOffset, 0);
}

TEST_F(GameScreenTest, ThePointerIsTheCrosshairOverAnObjectThatOffersVerbs) {
    MouseMan* mouse = pgWinMan->GetMouseMan();
    LoadObject(kVerbLook);
    // Over object 0, which offers verbs, the script is asked (variable 21 becomes 1) and asking
    // mode is back to 0. The pointer becomes the crosshair, which has no cursor number (-1).
    screen_->UpdatePointer(320, 240, 1);
    EXPECT_EQ(screen_->LastRegion(), kObject);
    EXPECT_EQ(Var(kAskedVar), 1);
    EXPECT_EQ(vm_.askingMode, 0);
    EXPECT_EQ(mouse->CursorNumber(), -1);
    // The arrow is a numbered cursor, the crosshair none.
    screen_->UpdatePointer(5, 5, 1);
    EXPECT_EQ(screen_->LastRegion(), -1);
    EXPECT_NE(mouse->CursorNumber(), -1);
    screen_->UpdatePointer(320, 240, 1);
    ASSERT_EQ(mouse->CursorNumber(), -1);
    LoadObject(0);
    // After LoadObject(0) the object offers no verbs, so a move over it shows the numbered arrow
    // instead.
    Send(plat::WM_MOUSEMOVE, 0, 300, 200);
    EXPECT_NE(mouse->CursorNumber(), -1);
}

}  // namespace
