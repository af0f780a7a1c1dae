// The video phone over a memory screen with the program's own template and strings and a
// puzzle.ls of plain pictures: the contact list, calls into character scenes (a recording host
// stands in for the scenes), the message round-robin across openings, the question on Exit,
// the lamps on the timer, the interpreter run when the phone closes, and its row of the
// special-screen table.
#include "puzzles/video_phone_dlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../windows/dialog_fixture.h"
#include "core/app_active.h"
#include "core/file_manager.h"
#include "core/program_resources.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "graphics/canvas16.h"
#include "graphics/screen_canvas.h"
#include "media/caption_box.h"
#include "media/script_media_ops.h"
#include "platform/headless_backend.h"
#include "platform/memory_surface.h"
#include "platform/messages.h"
#include "puzzles/special_screen_table.h"
#include "testkit/gif_writer.h"
#include "testkit/library_writer.h"
#include "testkit/scoped_install.h"
#include "testkit/script_assembler.h"
#include "testkit/temp_drive.h"
#include "windows/interface_fonts.h"
#include "windows/list_box.h"
#include "windows/resource32.h"
#include "windows/timer_table.h"
#include "windows/v_scroll.h"

namespace {

using dialog_test::Script;

constexpr uint32_t kFace = 0x304050;   // the phone's picture
constexpr uint32_t kUnder = 0x2040C0;  // the screen before the phone opens
// Picture() sets palette index 1 (0xFC00FC) on every column from here to the right edge. The list
// test expects the screen underneath to show through there.
constexpr int kSeeThroughLeft = 600;   // the picture is magenta from here on
// The recording host's program sets this byte variable to 1, so its value shows whether that
// program actually ran.
constexpr int kProgramVar = 300;       // set by the scene's program when it runs

std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Palette index 0 is kFace and index 1 is magenta. The image is all index 0 unless the right-hand
// band is asked for.
std::string Picture(int width, int height, bool seeThroughRight) {
    testkit::IndexedImage image(width, height, 0);
    image.palette = {kFace, 0xFC00FC};
    if (seeThroughRight)
        for (int y = 0; y < height; ++y)
            for (int x = kSeeThroughLeft; x < width; ++x)
                image.Set(x, y, 1);
    return Text(testkit::WriteGif(image));
}

struct HostCall {
    int scene;
    int entry;
    // The defaulted == lets vectors of calls be compared whole in EXPECT_EQ.
    bool operator==(const HostCall&) const = default;
};

// Records the scenes entered and the help topics asked for. A scene entered loads a program
// that sets a byte variable and raises the run flag, as the scene manager does.
class RecordingHost : public GameHost {
public:
    // The results of loading and jumping are ignored. The program only runs if something later
    // honours runRequest, which the closing test observes through kProgramVar.
    int EnterCharacterScene(int scene, int entry) override {
        scenes.push_back({scene, entry});
        if (pgScriptVM != nullptr) {
            const ScriptAssembly program =
                AssembleScript("entry 0\nSETB " + std::to_string(kProgramVar) + " 1\nSTOP\n");
            (void)pgScriptVM->LoadProgramBytes(program.program.data(), program.program.size());
            (void)pgScriptVM->GotoEntry(0, 1);
            pgScriptVM->runRequest = 1;
        }
        return 1;
    }
    int ShowHelpTopic(Window* /*caller*/, int topic) override {
        topics.push_back(topic);
        // Records whether the phone's timer slot was paused at the moment help was asked for.
        timersPausedDuringHelp = PhoneTimerPaused();
        return 1;
    }
    // Finds the first occupied slot whose id is kVideoPhoneTimer. If no such slot exists it
    // returns false, so a closed phone reads as not paused.
    static bool PhoneTimerPaused() {
        const TimerTable* table = pgWinMan->GetTimerTable();
        for (int i = 0; i < TimerTable::kSlots; ++i) {
            const TimerTable::Slot& slot = table->GetSlot(i);
            if (slot.window != nullptr && slot.id == kVideoPhoneTimer) return slot.paused != 0;
        }
        return false;
    }

    std::vector<HostCall> scenes;
    std::vector<int> topics;
    bool timersPausedDuringHelp = false;
};

class CaptionHost : public ScriptMediaHost {
public:
    // Hands the phone the test's caption box, so where Dial places it can be checked.
    CaptionBox* SpeechCaptionBox() override { return box; }
    CaptionBox* box = nullptr;
};

// A screen of either size (640 x 480 or 800 x 600, the parameter) under a window manager.
class VideoPhoneTest : public ::testing::TestWithParam<int> {
protected:
    // The parameter is the width; 800 gives a height of 600, and anything else gives 480. The
    // memory surface is 16-bit at that size.
    VideoPhoneTest()
        : width_(GetParam()),
          height_(width_ == 800 ? 600 : 480),
          backend_(std::make_unique<plat::HeadlessBackend>()),
          surface_(width_, height_, 16) {}

    void SetUp() override {
        plat::ResetMessageSystem();
        gAppActive.store(1);
        // The window manager draws straight into the memory surface, so Pixel() reads what was
        // painted.
        winMan_ = std::make_unique<WinMan>(new Canvas16(&surface_), nullptr);
        testkit::AaFontGlyphs spec;
        spec.SetLineHeight(dialog_test::kF);
        // Every printable glyph is the same 5-wide block and the space is blank, so text widths
        // depend only on character count.
        for (int c = 33; c < 127; ++c)
            spec.glyphs[c] = testkit::AaGlyph::FromArt(5, {"####", "####"});
        spec.glyphs[' '] = testkit::AaGlyph::FromArt(5, {});
        font_ = aa_test::Attach(testkit::WriteAaFont(spec));
        winMan_->SetDlgFont(font_.get());
        Script().clear();
        dialog_test::IdleTurns() = 0;
        // With the scripted pump, each DoModal runs the queued Script steps in order.
        WinMan::SetPumpFunctions(dialog_test::ScriptedPumpOne, nullptr);
        ASSERT_TRUE(InstallProgramResources());
        program_ = std::make_unique<Resource32>(plat::GetModuleHandle(nullptr));
        resInstall_.emplace(pgRes, program_.get());
        dialogFont_.emplace(gDialogFont, font_.get());
        screenInstall_.emplace(pgScreenCanvas, Screen());
        ASSERT_TRUE(testkit::WriteLibraryFile(drive_.Host("puzzle.ls"),
                                              {{"vid.gif", Picture(640, 480, true)},
                                               {"vid00.gif", Picture(83, 205, false)},
                                               {"vid01.gif", Picture(82, 205, false)},
                                               {"vid02.gif", Picture(83, 205, false)}}));
        box_ = new CaptionBox(0, 0, 1, 1, nullptr);
        captionHost_.box = box_;
        ClearPhoneState();
        // The message cursor is a global that outlives a test, so it is saved here and restored in
        // TearDown, and each test starts from contact 0.
        savedCursor_ = PhoneMessageCursor;
        PhoneMessageCursor = 0;
        // Filling with kUnder first makes see-through pixels recognisable as the colour that was
        // under the phone.
        Fill(kUnder);
    }
    void TearDown() override {
        // Undoes SetUp roughly in reverse. The pump functions are cleared before the window
        // manager is destroyed.
        PhoneMessageCursor = savedCursor_;
        ClearPhoneState();
        delete box_;
        files_.CloseAll();
        screenInstall_.reset();
        dialogFont_.reset();
        resInstall_.reset();
        Script().clear();
        WinMan::SetPumpFunctions(nullptr, nullptr);
        winMan_.reset();
        plat::ResetMessageSystem();
    }

    // Where the phone's 640 x 480 area sits on the screen.
    int Ox() const { return (width_ - 640) / 2; }
    int Oy() const { return (height_ - 480) / 2; }
    Canvas* Screen() { return winMan_->Screen(); }
    uint32_t Pixel(int x, int y) { return Screen()->GetPixel(x, y); }
    // Reads the rectangle row by row with both edges included.
    std::vector<uint32_t> Area(const Rect& r) {
        std::vector<uint32_t> v;
        for (int y = r.top; y <= r.bottom; ++y)
            for (int x = r.left; x <= r.right; ++x)
                v.push_back(Pixel(x, y));
        return v;
    }
    void Step(std::function<void()> step) { Script().push_back(std::move(step)); }

    // Zeroes every contact's presence and message byte, the call variable and the program
    // variable. It also clears stateChanged so a test can see the phone set it.
    static void ClearPhoneState() {
        for (int n = 0; n < kPhoneContactCount; ++n) {
            gGameState.SetByte(kContactStatesOffset + n, 0);
            gGameState.SetByte(kContactFlagsOffset + n, 0);
        }
        gGameState.SetByteVar(kPhoneCallVar, 0);
        gGameState.SetByteVar(kProgramVar, 0);
        gGameState.stateChanged = 0;
    }
    static void Present(std::initializer_list<int> contacts) {
        for (int n : contacts)
            gGameState.SetByte(kContactStatesOffset + n, 1);
    }
    static void SetMessage(int contact, uint8_t state) {
        gGameState.SetByte(kContactFlagsOffset + contact, state);
    }
    static uint8_t Message(int contact) { return gGameState.Byte(kContactFlagsOffset + contact); }
    void Fill(uint32_t rgb) {
        // fillFlag must be set for Rectangle to fill rather than outline.
        Screen()->fillFlag = 1;
        Screen()->SetColor(rgb);
        Screen()->Rectangle(0, 0, width_ - 1, height_ - 1);
    }
    // Same conversion as in the verse test: the colour is set, its pixel value read, and the
    // previous colour put back.
    uint32_t Value(uint32_t rgb) {
        const uint32_t saved = Screen()->color;
        Screen()->SetColor(rgb);
        const uint32_t value = Screen()->color;
        Screen()->color = saved;
        return value;
    }
    // Acts like a click on the item: OnCommand gets the item's window with 100 as its second
    // argument.
    static void Press(VideoPhoneDlg& d, int id) { d.OnCommand(d.GetDlgItem(id), 100); }
    // Opens the phone, runs 'inside' once it shows, then presses Exit unless the phone ended.
    int Open(VideoPhoneDlg& d, std::function<void()> inside) {
        // The step captures d by reference, so the dialog must outlive DoModal. The return value
        // is whatever DoModal gives.
        Step([&d, inside = std::move(inside)] {
            inside();
            if (!d.IsEnded()) Press(d, kVideoPhoneExitId);
        });
        return d.DoModal();
    }
    // Answers the message box that is open with 'button', noting its text and caption.
    void AnswerBox(int button, std::string* text, std::string* caption) {
        // Captures the output pointers by value. The message box must hold the focus capture when
        // the step runs, and a missing caption or message text is recorded as empty.
        Step([=] {
            Window* box = pgWinMan->FocusCapture();
            ASSERT_NE(box, nullptr);
            ASSERT_EQ(box->Type(), kTypeMsgBox);
            auto* dialog = static_cast<Dialog*>(box);
            *caption = box->GetText() != nullptr ? box->GetText() : "";
            Window* message = dialog->GetDlgItem(kIdStatic);
            *text = message != nullptr && message->GetText() != nullptr ? message->GetText() : "";
            dialog->EndDialog(button);
        });
    }

    int width_;
    int height_;
    // Members are built in this order: the backend exists before the surface, and the file
    // manager, interpreter and hosts are installed when the fixture is built. Their scoped
    // installs are undone in reverse after TearDown.
    plat::ScopedBackend backend_;
    plat::MemorySurface surface_;
    std::unique_ptr<WinMan> winMan_;
    std::unique_ptr<AAFont> font_;
    std::unique_ptr<Resource32> program_;
    std::optional<testkit::ScopedInstall<Resource32>> resInstall_;
    std::optional<testkit::ScopedInstall<AAFont>> dialogFont_;
    std::optional<testkit::ScopedInstall<Canvas>> screenInstall_;
    testkit::TempDrive drive_{'C'};
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
    ScriptVM vm_;
    testkit::ScopedInstall<ScriptVM> installVm_{pgScriptVM, &vm_};
    RecordingHost host_;
    ScopedGameHost scopedHost_{host_};
    CaptionHost captionHost_;
    ScopedScriptMediaHost scopedCaptions_{captionHost_};
    CaptionBox* box_ = nullptr;  // a window of the root
    int savedCursor_ = 0;
};

TEST_P(VideoPhoneTest, TheListHoldsThePresentContactsInOrderOverThePicture) {
    // Contacts are given out of order; the list comes back sorted by contact number, with each
    // row's item data set to that number.
    Present({16, 0, 7, 15});
    auto opened = ScreenFactory::Open<VideoPhoneDlg>();
    ASSERT_NE(opened, nullptr);
    VideoPhoneDlg& d = *opened;
    std::vector<std::pair<std::string, uint32_t>> rows;
    int rowHeight = 0, scrollShown = 1;
    uint32_t face = 0, through = 0, frame0 = 0, frame1 = 0;
    bool green = false;
    Open(d, [&] {
        ListBox* list = d.List();
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->GetCount(); ++i)
            rows.emplace_back(list->ItemText(i), list->GetItemData(i));
        rowHeight = list->ItemHeight();
        scrollShown = list->ScrollBar() != nullptr && list->ScrollBar()->IsVisible();
        // The face pixel is near the top of the phone area. At x 620, past kSeeThroughLeft (600),
        // the magenta band should show kUnder.
        face = Pixel(Ox() + 300, Oy() + 5);
        through = Pixel(Ox() + 620, Oy() + 240);
        // After row 1 is selected and the list repainted, the first pixel of each row shows its
        // outline: black for row 0, white for the selected row 1.
        list->SetCurSel(1);
        list->Paint();
        const Rect r = list->WindowRect();
        frame0 = Pixel(r.left + 1, r.top + 1);
        frame1 = Pixel(r.left + 1, r.top + 1 + kVideoPhoneRowHeight);
        // Looks for a green pixel anywhere inside the first row's band.
        for (int y = r.top + 1; y < r.top + kVideoPhoneRowHeight && !green; ++y)
            for (int x = r.left + 1; x < r.right && !green; ++x)
                green = Pixel(x, y) == Value(0x00C000);
    });
    const std::vector<std::pair<std::string, uint32_t>> expected = {
        {"Dak Corvax", 0}, {"Contact 7", 7}, {"Contact 15", 15}, {"Contact 16", 16}};
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(rowHeight, kVideoPhoneRowHeight);
    // Four rows fit, so the scroll bar stays hidden.
    EXPECT_EQ(scrollShown, 0);
    EXPECT_EQ(face, Value(kFace));
    EXPECT_EQ(through, Value(kUnder));  // magenta lets the screen show through
    EXPECT_EQ(frame0, Value(0x000000));
    EXPECT_EQ(frame1, Value(0xFFFFFF));  // the selected row's outline
    EXPECT_TRUE(green);
}

TEST_P(VideoPhoneTest, DialCallsTheSelectedContactsSceneAndMovesTheCaptionBox) {
    struct Case {
        int contact;  // -1: no row selected
        std::vector<HostCall> scenes;
    };
    // Contacts 16, 7 and 20 dial scenes 12, 7 and 15 with entry 0. Contacts 3 and 24 are present
    // but start no call, and no selection starts none.
    const Case cases[] = {
        {16, {{12, 0}}}, {7, {{7, 0}}}, {20, {{15, 0}}}, {3, {}}, {24, {}}, {-1, {}},
    };
    for (const Case& c : cases) {
        ClearPhoneState();
        host_.scenes.clear();
        // The box is reset each case so a placement or flags left by the previous call can't pass
        // the check.
        box_->Place(0, 0, 10, 10);
        box_->drawFlags = 0;
        Present({3, 7, 16, 20, 24});
        auto opened = ScreenFactory::Open<VideoPhoneDlg>();
        ASSERT_NE(opened, nullptr);
        VideoPhoneDlg& d = *opened;
        int endedByDial = 0;
        Open(d, [&] {
            ListBox* list = d.List();
            if (c.contact >= 0) list->SetCurSel(list->FindItem(c.contact));
            Press(d, kVideoPhoneDialId);
            endedByDial = d.IsEnded();
        });
        EXPECT_EQ(host_.scenes, c.scenes) << c.contact;
        const bool called = !c.scenes.empty();
        EXPECT_EQ(endedByDial, called ? 1 : 0) << c.contact;
        EXPECT_EQ(gGameState.GetByteVar(kPhoneCallVar), called ? 1 : 0) << c.contact;
        if (called) {
            // The box is 580 x 80 at (30, 380) inside the phone area. On 800 x 600 the area is
            // offset by Ox 80 and Oy 60, giving (110, 440).
            const Rect placed = width_ == 800 ? Rect(110, 440, 110 + 580, 440 + 80, 0)
                                              : Rect(30, 380, 30 + 580, 380 + 80, 0);
            EXPECT_EQ(box_->WindowRect(), placed) << c.contact;
            EXPECT_EQ(box_->drawFlags, CaptionBox::kFill | CaptionBox::kKeepBackground);
            Color24 fill{1, 1, 1};
            box_->GetFillColor(&fill);
            // The fill colour is preset to non-zero so reading back black proves it was set.
            EXPECT_EQ(fill, Color24{});
        } else {
            EXPECT_EQ(box_->drawFlags, 0) << c.contact;
        }
    }
}

TEST_P(VideoPhoneTest, MessagesPlayInTurnAcrossOpenings) {
    Present({15});
    SetMessage(1, kPhoneMessageWaiting);   // scene 18
    SetMessage(3, kPhoneMessageWaiting);   // scene 16
    SetMessage(12, kPhoneMessageWaiting);  // no scene: seen and passed over
    // Each opening presses Message once. The expected list shows a seen message plays again on a
    // later turn (scene 18 twice). Contact 12, which has no scene, is only marked seen.
    for (int opening = 0; opening < 3; ++opening) {
        auto opened = ScreenFactory::Open<VideoPhoneDlg>();
        ASSERT_NE(opened, nullptr);
        VideoPhoneDlg& d = *opened;
        Open(d, [&] { Press(d, kVideoPhoneMessageId); });
    }
    const std::vector<HostCall> expected = {{18, 0}, {16, 0}, {18, 0}};
    EXPECT_EQ(host_.scenes, expected);
    EXPECT_EQ(Message(1), kPhoneMessageSeen);
    EXPECT_EQ(Message(3), kPhoneMessageSeen);
    EXPECT_EQ(Message(12), kPhoneMessageSeen);
    EXPECT_EQ(PhoneMessageCursor, 2);
    EXPECT_EQ(gGameState.stateChanged, 1);
}

TEST_P(VideoPhoneTest, MessageWithNothingWaitingDoesNothing) {
    Present({15});
    auto opened = ScreenFactory::Open<VideoPhoneDlg>();
    ASSERT_NE(opened, nullptr);
    VideoPhoneDlg& d = *opened;
    int ended = 1;
    Open(d, [&] {
        Press(d, kVideoPhoneMessageId);
        ended = d.IsEnded();
    });
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(host_.scenes.empty());
    // The contacts checked come back to the cursor's start, so a press with nothing waiting leaves
    // the cursor at 0.
    EXPECT_EQ(PhoneMessageCursor, 0);  // a full turn of the contacts
}

TEST_P(VideoPhoneTest, ContactsWithoutAMessageRowPlayNothing) {
    // Contact 4 has message scene 15. Contacts without a row, and any negative contact, give -1,
    // as do dial lookups for 26 and -1.
    EXPECT_EQ(PhoneMessageScene(4).scene, 15);
    for (int contact : {5, 9, 10, 15, 24, 25, -1})
        EXPECT_EQ(PhoneMessageScene(contact).scene, -1) << contact;
    EXPECT_EQ(PhoneDialScene(26).scene, -1);
    EXPECT_EQ(PhoneDialScene(-1).scene, -1);
}

TEST_P(VideoPhoneTest, ExitAsksOnlyWhenASeenMessageWaits) {
    struct Case {
        std::vector<std::pair<int, uint8_t>> messages;
        int answer;  // 0: no question expected
        std::vector<std::pair<int, uint8_t>> after;
    };
    // Waiting messages alone ask nothing. With any seen message, No keeps every state and Yes
    // turns each seen message into deleted, while waiting ones stay.
    const Case cases[] = {
        {{}, 0, {}},
        {{{2, kPhoneMessageWaiting}}, 0, {{2, kPhoneMessageWaiting}}},
        {{{2, kPhoneMessageWaiting}, {4, kPhoneMessageSeen}},
         kIdNo,
         {{2, kPhoneMessageWaiting}, {4, kPhoneMessageSeen}}},
        {{{2, kPhoneMessageWaiting}, {4, kPhoneMessageSeen}, {11, kPhoneMessageSeen}},
         kIdYes,
         {{2, kPhoneMessageWaiting}, {4, kPhoneMessageDeleted}, {11, kPhoneMessageDeleted}}},
    };
    for (const Case& c : cases) {
        ClearPhoneState();
        Present({15});
        for (const auto& [contact, state] : c.messages)
            SetMessage(contact, state);
        std::string text, caption;
        bool asked = false;
        auto opened = ScreenFactory::Open<VideoPhoneDlg>();
        ASSERT_NE(opened, nullptr);
        VideoPhoneDlg& d = *opened;
        Step([&] { Press(d, kVideoPhoneExitId); });
        if (c.answer != 0) AnswerBox(c.answer, &text, &caption);
        // Exit's id is returned whichever answer was given.
        EXPECT_EQ(d.DoModal(), kVideoPhoneExitId);
        // Drops any step that never ran, so it can't fire in the next case.
        Script().clear();
        asked = !text.empty();
        if (c.answer != 0) {
            EXPECT_EQ(text, "Delete all viewed messages?");
            EXPECT_EQ(caption, " ");
        }
        EXPECT_EQ(asked, c.answer != 0);
        for (const auto& [contact, state] : c.after)
            EXPECT_EQ(Message(contact), state) << contact;
    }
}

TEST_P(VideoPhoneTest, TheLampsBlinkAndTheUnseenCountStopsAtNine) {
    // For a given unseen count, lights the lamps with one timer tick and samples a 10 x 11 block
    // on the Message button. It can also read one pixel of the Dial button's lamp.
    const auto lampArea = [&](int unseen, bool select, uint32_t* dialLamp) {
        ClearPhoneState();
        Present({15, 16});
        for (int n = 0; n < unseen; ++n)
            SetMessage(n, kPhoneMessageWaiting);
        auto opened = ScreenFactory::Open<VideoPhoneDlg>();
        EXPECT_NE(opened, nullptr);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void and this lambda returns a vector.
        if (opened == nullptr) return std::vector<uint32_t>{};
        VideoPhoneDlg& d = *opened;
        std::vector<uint32_t> area;
        int counted = 0;
        Open(d, [&] {
            if (select) d.List()->SetCurSel(0);
            d.OnTimer(kVideoPhoneTimer);  // blink on: the lamps light
            const Window* message = d.GetDlgItem(kVideoPhoneMessageId);
            area = Area(Rect(message->Left() + 36, message->Top() + 8, message->Left() + 45,
                             message->Top() + 18, 0));
            const Window* dial = d.GetDlgItem(kVideoPhoneDialId);
            if (dialLamp != nullptr) *dialLamp = Pixel(dial->Left() + 38, dial->Top() + 14);
            counted = d.Unseen();
        });
        // The dialog counts all ten unseen messages, but the sampled block for 10 matches the one
        // for 9, so the shown count stops at nine.
        EXPECT_EQ(counted, unseen);
        return area;
    };
    uint32_t dialLit = 0, dialUnlit = 0;
    const std::vector<uint32_t> nine = lampArea(9, true, &dialLit);
    const std::vector<uint32_t> ten = lampArea(10, false, &dialUnlit);
    const std::vector<uint32_t> three = lampArea(3, false, nullptr);
    EXPECT_EQ(ten, nine);
    EXPECT_NE(three, nine);
    // The Dial lamp is red only when a row is selected.
    EXPECT_EQ(dialLit, Value(0xFF0000));
    EXPECT_NE(dialUnlit, Value(0xFF0000));

    // Only seen messages: the whole block lights, and goes dark on the next tick.
    ClearPhoneState();
    SetMessage(5, kPhoneMessageSeen);
    auto opened = ScreenFactory::Open<VideoPhoneDlg>();
    ASSERT_NE(opened, nullptr);
    VideoPhoneDlg& d = *opened;
    uint32_t lit = 0, dark = 0;
    Step([&] {
        const Window* message = d.GetDlgItem(kVideoPhoneMessageId);
        d.OnTimer(kVideoPhoneTimer);
        lit = Pixel(message->Left() + 40, message->Top() + 14);
        d.OnTimer(kVideoPhoneTimer);
        dark = Pixel(message->Left() + 40, message->Top() + 14);
        d.EndDialog(2);
    });
    d.DoModal();
    // One message waiting, none unseen. The first tick lights the lamp red and the second turns it
    // black, so the lamps alternate on each tick.
    EXPECT_EQ(d.Waiting(), 1);
    EXPECT_EQ(d.Unseen(), 0);
    EXPECT_EQ(lit, Value(0xFF0000));
    EXPECT_EQ(dark, Value(0x000000));
}

// Dial makes the host raise runRequest. When the dialog is destroyed at the end of the inner
// block, runRequest is lowered again, and the program has run only if nestingCount was 0.
TEST_P(VideoPhoneTest, ClosingRunsTheSceneOnlyWhenTheInterpreterIsIdle) {
    for (int nesting : {0, 1}) {
        ClearPhoneState();
        Present({15});
        vm_.nestingCount = static_cast<uint8_t>(nesting);
        vm_.runRequest = 1;
        {
            auto opened = ScreenFactory::Open<VideoPhoneDlg>();
            ASSERT_NE(opened, nullptr);
            VideoPhoneDlg& d = *opened;
            EXPECT_EQ(vm_.runRequest, 0);  // the phone lowers it on opening
            Open(d, [&] {
                d.List()->SetCurSel(0);
                Press(d, kVideoPhoneDialId);
            });
            EXPECT_EQ(vm_.runRequest, 1);
        }
        EXPECT_EQ(vm_.runRequest, 0) << nesting;
        EXPECT_EQ(gGameState.GetByteVar(kProgramVar), nesting == 0 ? 1 : 0) << nesting;
        // Reset so later tests start with an idle interpreter.
        vm_.nestingCount = 0;
    }
}

TEST_P(VideoPhoneTest, F1ShowsItsHelpTopicWithTheTimersHeld) {
    auto opened = ScreenFactory::Open<VideoPhoneDlg>();
    ASSERT_NE(opened, nullptr);
    VideoPhoneDlg& d = *opened;
    bool pausedAfter = true;
    Open(d, [&] {
        // Help is asked for once with the phone's topic. The timer is paused during the call and
        // running again afterwards.
        d.OnKeyDown(plat::VK_F1);
        pausedAfter = RecordingHost::PhoneTimerPaused();
    });
    EXPECT_EQ(host_.topics, std::vector<int>{kVideoPhoneHelpTopic});
    EXPECT_TRUE(host_.timersPausedDuringHelp);
    EXPECT_FALSE(pausedAfter);
}

TEST_P(VideoPhoneTest, WithoutItsPictureThePhoneDoesNotOpen) {
    files_.CloseAll();
    ASSERT_TRUE(
        testkit::WriteLibraryFile(drive_.Host("puzzle.ls"), {{"other.gif", Picture(8, 8, false)}}));
    // Without vid.gif the factory gives no dialog. The table's launcher for row 14 then starts no
    // modal loop, so the queued step never runs and is cleared here.
    EXPECT_EQ(ScreenFactory::Open<VideoPhoneDlg>(), nullptr);
    bool stepped = false;
    Step([&] { stepped = true; });
    SpecialScreenRows()[14].launcher(0, 0);
    EXPECT_FALSE(stepped);  // no modal loop ran
    Script().clear();
}

TEST_P(VideoPhoneTest, SpecialScreen14OpensThePhone) {
    // The interpreter runs row 14 after the table is registered. The outcome variable is preset to
    // 7 so any write to it would show.
    RegisterSpecialScreens();
    Present({15});
    gGameState.SetByteVar(kPuzzleOutcomeVar, 7);
    bool phone = false;
    Step([&] {
        auto* d = dynamic_cast<VideoPhoneDlg*>(pgWinMan->FocusCapture());
        phone = d != nullptr;
        if (d != nullptr) Press(*d, kVideoPhoneExitId);
    });
    vm_.RunSpecialScreen(14, 0, 0);
    EXPECT_TRUE(phone);
    EXPECT_EQ(gGameState.GetByteVar(kPuzzleOutcomeVar), 7);  // the phone sets no outcome
}

// On the large screen black bands surround the phone, with a dark grey line just outside it;
// on the small one the phone covers the screen.
TEST_P(VideoPhoneTest, TheSurroundIsBlackOnTheLargeScreen) {
    // With Ox 80 on the large screen, x 40 lies in the black band, x 79 is the line just outside
    // the phone and x 85 is inside it. On the small screen Ox is 0, so (5, 5) already lies on the
    // phone's face.
    auto opened = ScreenFactory::Open<VideoPhoneDlg>();
    ASSERT_NE(opened, nullptr);
    VideoPhoneDlg& d = *opened;
    uint32_t corner = 0, left = 0, line = 0, inside = 0;
    Open(d, [&] {
        corner = Pixel(5, 5);
        left = Pixel(Ox() / 2, Oy() + 200);
        line = Pixel(Ox() - 1, Oy() + 200);
        inside = Pixel(Ox() + 5, Oy() + 200);
    });
    EXPECT_EQ(corner, Value(width_ == 800 ? 0x000000 : kFace));
    if (width_ == 800) {
        EXPECT_EQ(left, Value(0x000000));
        EXPECT_EQ(line, Value(0x202020));
    }
    EXPECT_EQ(inside, Value(kFace));
}

// Every test runs on both screen sizes.
INSTANTIATE_TEST_SUITE_P(ScreenWidths, VideoPhoneTest, ::testing::Values(640, 800));

}  // namespace
