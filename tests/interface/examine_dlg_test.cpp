// The examine viewer over a memory screen of either size: where it puts the picture, the text
// page and the caption box, the narration it plays and stops, the keys that close it and the
// box it shows for a missing file.
#include "interface/examine_dlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../windows/dialog_fixture.h"
#include "core/app_active.h"
#include "core/disc_locator.h"
#include "core/file_manager.h"
#include "core/game_settings.h"
#include "graphics/canvas16.h"
#include "graphics/screen_canvas.h"
#include "interface/game_screen.h"
#include "media/caption_box.h"
#include "media/sound_3d.h"
#include "platform/headless_backend.h"
#include "platform/input_state.h"
#include "platform/memory_surface.h"
#include "platform/messages.h"
#include "platform/resource_module.h"
#include "platform/virtual_keys.h"
#include "testkit/flic_writer.h"
#include "testkit/footer_writer.h"
#include "testkit/gif_writer.h"
#include "testkit/library_writer.h"
#include "testkit/program_strings.h"
#include "testkit/scoped_install.h"
#include "testkit/sound_file_writer.h"
#include "testkit/temp_drive.h"
#include "windows/interface_fonts.h"
#include "windows/resource32.h"
#include "windows/win_man.h"

namespace {

using dialog_test::Item;
using dialog_test::Script;

// The RGB value that both PictureGif and RedFlic paint with. Tests compare pixels against
// Colour(kPictureColour), which converts it to the screen's own pixel value, so the same value
// works on either screen.
constexpr uint32_t kPictureColour = 0xC81020;

// Copies the bytes a testkit writer returns into a string, the form drive_.Put and the library
// writer take.
std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A picture of one colour.
std::string PictureGif(int width, int height) {
    // Index 0 is black and index 1 is the test colour. The loop sets every pixel to index 1, so
    // the picture has no black pixel, and any black seen in a test must come from the viewer
    // rather than the picture.
    testkit::IndexedImage image(width, height, 1);
    image.palette = {0x000000, kPictureColour};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.Set(x, y, 1);
    return Text(testkit::WriteGif(image));
}

// A FLIC animation of 'frames' frames, each all of colour index 1 (red).
std::string RedFlic(int width, int height, int frames) {
    // The palette is 256 RGB triples of three bytes each. Bytes 3 to 5 are entry 1, and they are
    // set to the parts of kPictureColour (C8, 10, 20), so index 1 shows the same colour as the
    // GIF.
    std::vector<uint8_t> palette(768, 0);
    palette[3] = 0xC8, palette[4] = 0x10, palette[5] = 0x20;
    std::vector<testkit::FlicFrame> list;
    // The frame holds width * height bytes, all index 1, so every pixel of the first frame is red.
    // The product is computed as an int before the cast.
    const std::vector<uint8_t> pixels(static_cast<size_t>(width * height), 1);
    // Only the first frame carries the palette and the full image. The later frames are empty, so
    // they change no pixel, and the picture stays red however many frames have played.
    // TheWholeAnimationPlaysAtOnce still counts them: with 3 frames, AnimationFrame goes from 0 to
    // 3.
    list.push_back(testkit::FlicFrame{
        {testkit::FullPaletteChunk(palette), testkit::ByteRunImage(pixels, width, height)}});
    for (int i = 1; i < frames; ++i)
        list.push_back(testkit::FlicFrame{});
    return Text(
        testkit::WriteFlic(static_cast<uint16_t>(width), static_cast<uint16_t>(height), list));
}

// A narration: a short tone with a caption block of one entry.
std::string Narration(const std::vector<std::string>& captions) {
    // All captions go into one entry, one record per string. The start times go up by 500 per
    // record: 0, 500, 1000 and so on.
    testkit::CaptionEntrySpec entry;
    int start = 0;
    for (const std::string& text : captions) {
        testkit::CaptionRecordSpec record;
        record.start = start;
        record.text = text;
        entry.records.push_back(record);
        start += 500;
    }
    testkit::FooterBlockSpec block;
    // The captions travel in a footer block tagged "Ttlr", which is appended after the sound data
    // in the same file.
    block.tag = "Ttlr";
    block.data = testkit::WriteCaptionBlock(10, {entry});
    return Text(testkit::WriteFooterFile(testkit::WriteSoundFile(testkit::TestTone(20000, 3), 4000),
                                         {block}));
}

// The test parameter is the screen width. A width of 800 gets a height of 600; any smaller width
// gets 480. Every test therefore runs on both a 640 x 480 and an 800 x 600 memory screen.
class ExamineDlgTest : public ::testing::TestWithParam<int> {
protected:
    ExamineDlgTest()
        : width_(GetParam()),
          height_(width_ >= 800 ? 600 : 480),
          backend_(std::make_unique<plat::HeadlessBackend>()),
          surface_(width_, height_, 16) {
        // The message queue is cleared and the program is marked active before any window is made,
        // so nothing from an earlier test reaches this one.
        plat::ResetMessageSystem();
        gAppActive.store(1);
        screen_ = new Canvas16(&surface_);
        // The canvas is installed globally inside an optional so the destructor can remove it at a
        // chosen point: after the window manager that draws on it is gone.
        screenInstall_.emplace(pgScreenCanvas, screen_);
        winMan_ = std::make_unique<WinMan>(screen_, nullptr);
        // The screen's black pixel value is read once here and used as the expected colour of the
        // bands and the text page background.
        black_ = gBlackPixel;

        // Each printable character from 33 to 126 is a 5-wide block of two rows, and space is 5
        // wide and blank. Text width is therefore 5 pixels per character, and each line is 12
        // pixels high. The caption test relies on both numbers.
        testkit::AaFontGlyphs spec;
        spec.SetLineHeight(12);
        for (int c = 33; c < 127; ++c)
            spec.glyphs[c] = testkit::AaGlyph::FromArt(5, {"####", "####"});
        spec.glyphs[' '] = testkit::AaGlyph::FromArt(5, {});
        // One font serves the window manager, the dialog font and the caption font. The message
        // box and the caption box therefore measure text the same way the tests do.
        font_ = aa_test::Attach(testkit::WriteAaFont(spec));
        winMan_->SetDlgFont(font_.get());
        dialogFont_.emplace(gDialogFont, font_.get());
        captionFont_.emplace(gCaptionFont, font_.get());

        // If the program strings fail to load, the failure is reported but the fixture still
        // builds, so each test then fails on its own checks.
        EXPECT_TRUE(strings_.Ok());

        // Disc slot 0 is mapped to drive C with one disc in all, then the drives are scanned. File
        // lookups then land on the temporary drive; the paths the tests expect start with "C:\\".
        settings_.discMap[0] = 'C';
        settings_.discCount = 1;
        ScanDiscDrives();
        // Steps queued with Step run from the scripted pump while a modal Run loop is waiting.
        // Clearing the script and the idle counter here keeps one test's steps from running in
        // another.
        Script().clear();
        dialog_test::IdleTurns() = 0;
        WinMan::SetPumpFunctions(dialog_test::ScriptedPumpOne, nullptr);
        // Its caption box is a window: the game screen comes after the window manager.
        gameScreenHolder_.emplace();
    }
    // Teardown runs in order. The script and the pump are unhooked first, so no queued step runs
    // during teardown. Every key a test can press is released, so none stays down for the next
    // test. The game screen is destroyed before the window manager, because its caption box is a
    // window.
    ~ExamineDlgTest() override {
        Script().clear();
        WinMan::SetPumpFunctions(nullptr, nullptr);
        for (int vk : {plat::VK_SPACE, plat::VK_ESCAPE, plat::VK_LBUTTON})
            plat::detail::NoteAsyncKey(vk, false);
        files_.CloseAll();
        gameScreenHolder_.reset();
        winMan_.reset();
        screenInstall_.reset();
        plat::ResetMessageSystem();
    }

    // Steps run in the order they were queued, one at a time, while Run's loop is pumping. The
    // dialog under test must therefore be made before Run and outlive it.
    void Step(std::function<void()> step) { Script().push_back(std::move(step)); }
    // Presses Space and lets the viewer's timer see it.
    void PressSpace(ExamineDlg& d) {
        // The key is noted down, the viewer's timer handler is called, and the key is released
        // again. The viewer reads the key state on its timer, so the press must be visible during
        // OnTimer and gone afterwards, or later steps and tests would see a held key.
        Step([&d] {
            plat::detail::NoteAsyncKey(plat::VK_SPACE, true);
            d.OnTimer(kExamineTimer);
            plat::detail::NoteAsyncKey(plat::VK_SPACE, false);
        });
    }
    uint32_t Pixel(int x, int y) { return screen_->GetPixel(x, y); }
    // SetColorRGB returns the screen's pixel value for an RGB triple, so comparisons are made in
    // the screen's format rather than in RGB.
    uint32_t Colour(uint32_t rgb) {
        return screen_->SetColorRGB(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                                    static_cast<uint8_t>(rgb));
    }
    // The game screen's caption box, which the viewer borrows as in the program.
    CaptionBox* Box() { return gameScreenHolder_->GetCaptionBox(); }
    // These are the viewer's 640 x 480 area centred on the large screen: (800 - 640) / 2 = 80
    // across and (600 - 480) / 2 = 60 down. On the 640 x 480 screen both are 0.
    int Ox() const { return width_ >= 800 ? 80 : 0; }
    int Oy() const { return width_ >= 800 ? 60 : 0; }

    int width_;
    int height_;
    plat::ScopedBackend backend_;
    plat::MemorySurface surface_;
    Canvas16* screen_ = nullptr;  // owned by the window manager
    std::optional<testkit::ScopedInstall<Canvas>> screenInstall_;
    std::unique_ptr<WinMan> winMan_;
    uint32_t black_ = 0;
    std::unique_ptr<AAFont> font_;
    std::optional<testkit::ScopedInstall<AAFont>> dialogFont_;
    std::optional<testkit::ScopedInstall<AAFont>> captionFont_;
    // The viewer's and the message box's templates and the page's heading as the program ships
    // them; the examine texts come with the game's data.
    testkit::ScopedProgramStrings strings_;
    // Files put here appear under drive C for ScanDiscDrives and the file manager, and they are
    // removed when the fixture is destroyed.
    testkit::TempDrive drive_{'C'};
    GameSettings settings_{"Dak.ini"};
    testkit::ScopedInstall<GameSettings> installSettings_{pgUserSettings, &settings_};
    // Installed globally so the viewer opens its files through it. OpenCount lets the narration
    // test check that every file was closed.
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
    std::optional<GameScreen> gameScreenHolder_;
};

TEST_P(ExamineDlgTest, ThePictureSitsInTheViewerAreaWithBlackBandsOnTheLargeScreen) {
    // The whole screen is filled green first. Any pixel the viewer leaves alone stays green, so
    // black in the band proves the viewer painted it.
    drive_.Put("DATA/EXAM/EXAM.007", PictureGif(640, 480));
    screen_->SetColor(Colour(0x00FF00));
    screen_->fillFlag = 1;
    screen_->Rectangle(0, 0, width_ - 1, height_ - 1);
    ExamineDlg d(Box());
    EXPECT_EQ(d.XOffset(), Ox());
    EXPECT_EQ(d.YOffset(), Oy());
    uint32_t inside = 0, band = 0, corner = 0;
    Step([&] {
        d.Paint();
        inside = Pixel(Ox() + 5, Oy() + 5);
        // This is the last pixel of the 640 x 480 picture, counted from the viewer's offset.
        corner = Pixel(Ox() + 639, Oy() + 479);
        // The screen's bottom-right pixel. On the 800 screen it lies in the band outside the
        // picture and must be black; on the 640 screen it is the picture's own last pixel.
        band = Pixel(width_ - 1, height_ - 1);
    });
    PressSpace(d);
    // Item 7 maps to DATA\\EXAM\\EXAM.007. Run returns 2 once the queued Space press closes the
    // viewer.
    EXPECT_EQ(d.Run(7, 0, 0, -1, 1, 1), 2);
    EXPECT_EQ(d.FilePath(), "C:\\DATA\\EXAM\\EXAM.007");
    EXPECT_EQ(inside, Colour(kPictureColour));
    EXPECT_EQ(corner, Colour(kPictureColour));
    EXPECT_EQ(band, width_ >= 800 ? black_ : Colour(kPictureColour));
}

TEST_P(ExamineDlgTest, AMemberOfTheExamLibraryIsPreferred) {
    // Only the library holds EXAM.009; there is no loose file. A red pixel therefore shows the
    // picture was read from the library.
    ASSERT_TRUE(
        testkit::WriteLibraryFile(drive_.Host("EXAM.LS"), {{"EXAM.009", PictureGif(640, 480)}}));
    // The lookup ignores case ("exam.009" is found) and answers 0 for a member the library lacks.
    EXPECT_EQ(IsInExamLibrary("exam.009"), 1);
    EXPECT_EQ(IsInExamLibrary("EXAM.010"), 0);
    ExamineDlg d(Box());
    uint32_t inside = 0;
    Step([&] {
        d.Paint();
        inside = Pixel(Ox() + 320, Oy() + 240);
    });
    PressSpace(d);
    EXPECT_EQ(d.Run(9, 0, 0, -1, 1, 1), 2);
    EXPECT_EQ(inside, Colour(kPictureColour));
}

TEST_P(ExamineDlgTest, AnAnimationDrawsItsFramesOnTheTimer) {
    drive_.Put("DATA/EXAM/EXAM.011", RedFlic(64, 48, 3));
    ExamineDlg d(Box());
    uint32_t before = 0, after = 0;
    // The check is made before the first timer tick and again after it. No frame is on the screen
    // until the timer draws one.
    Step([&] {
        before = Pixel(Ox() + 10, Oy() + 10);
        d.OnTimer(kExamineTimer);
        after = Pixel(Ox() + 10, Oy() + 10);
    });
    PressSpace(d);
    // These Run arguments differ from the picture tests only in the third value.
    EXPECT_EQ(d.Run(11, 0, 1, -1, 1, 1), 2);
    EXPECT_NE(before, Colour(kPictureColour));
    EXPECT_EQ(after, Colour(kPictureColour));
}

TEST_P(ExamineDlgTest, TheWholeAnimationPlaysAtOnce) {
    drive_.Put("DATA/EXAM/EXAM.011", RedFlic(64, 48, 3));
    ExamineDlg d(Box());
    int before = -2, after = -2;
    uint32_t shown = 0;
    Step([&] {
        before = d.AnimationFrame();
        // Three frames play in one call, which moves AnimationFrame from 0 to 3. The pixel shows
        // the red left by the first frame.
        d.PlayWholeAnimation();
        after = d.AnimationFrame();
        shown = Pixel(Ox() + 10, Oy() + 10);
    });
    PressSpace(d);
    EXPECT_EQ(d.Run(11, 0, 1, -1, 1, 1), 2);
    EXPECT_EQ(before, 0);
    EXPECT_EQ(after, 3);
    EXPECT_EQ(shown, Colour(kPictureColour));
}

TEST_P(ExamineDlgTest, WithoutAnAnimationTheWholePlayCentresThePicture) {
    drive_.Put("DATA/EXAM/EXAM.007", PictureGif(320, 240));
    ExamineDlg d(Box());
    // This point is a few pixels inside the bottom-right corner of a 320 x 240 picture centred on
    // the whole screen. On 640 x 480 it is (160 + 315, 120 + 235) = (475, 355); on 800 x 600 it is
    // (240 + 315, 180 + 235) = (555, 415). Paint puts nothing there, but the whole play centres
    // the picture so that it covers the point.
    const int x = (width_ - 320) / 2 + 315, y = (height_ - 240) / 2 + 235;
    uint32_t before = 0, after = 0;
    Step([&] {
        d.Paint();
        before = Pixel(x, y);
        d.PlayWholeAnimation();
        after = Pixel(x, y);
    });
    PressSpace(d);
    EXPECT_EQ(d.Run(7, 0, 0, -1, 1, 1), 2);
    // A still picture keeps AnimationFrame at -1.
    EXPECT_EQ(d.AnimationFrame(), -1);
    EXPECT_NE(before, Colour(kPictureColour));
    EXPECT_EQ(after, Colour(kPictureColour));
}

TEST_P(ExamineDlgTest, AMissingFileShowsItsBoxAndEndsTheViewer) {
    std::string caption, text;
    // No EXAM.008 exists, so this step runs while the not-found message box holds the focus
    // capture. It reads the box's caption and its message item, then ends the box so that Run can
    // return.
    Step([&] {
        Window* box = pgWinMan->FocusCapture();
        ASSERT_NE(box, nullptr);
        caption = box->GetText() != nullptr ? box->GetText() : "";
        Dialog* dialog = static_cast<Dialog*>(box);
        if (Window* message = dialog->GetDlgItem(65535))
            text = message->GetText() != nullptr ? message->GetText() : "";
        dialog->EndDialog(1);
    });
    ExamineDlg d(Box());
    // The viewer gives -1 and is no longer running once the box is closed.
    EXPECT_EQ(d.Run(8, 0, 0, 0, 1, 1), -1);
    EXPECT_EQ(caption, "C:\\DATA\\EXAM\\EXAM.008");
    EXPECT_EQ(text, "EXAMINE ITEM: File not found");
    EXPECT_EQ(d.Running(), 0);
}

TEST_P(ExamineDlgTest, NarrationBorrowsTheCaptionBoxAndSpaceStopsIt) {
    drive_.Put("DATA/EXAM/EXAM.007", PictureGif(640, 480));
    drive_.Put("DATA/EXAM/ExamW.007", Narration({"Hello\r\nthere", "Good\tday to you"}));
    // The refill thread is off, so the sound plays no further on its own. Its state only changes
    // through the viewer's own calls.
    Sound3D sound(3, [] {
        Sound3D::Options o;
        o.startRefillThread = false;
        return o;
    }());
    testkit::ScopedInstall<Sound3D> installSound(pgSound3D, &sound);
    CaptionBox* box = gameScreenHolder_->GetCaptionBox();
    // The box is given a position, flags and colours the viewer must not keep: each is checked
    // again after Run to show the viewer restored them. Place takes a width and height, so the box
    // spans 10 to 110 and 20 to 50.
    box->Place(10, 20, 100, 30);
    box->drawFlags = 6;
    box->SetFillColor(Color24{1, 2, 3});
    box->SetBorderColor(7, 8, 9);

    ExamineDlg d(Box());
    int stateWhilePlaying = -1, channel = -1;
    uint8_t flagsWhilePlaying = 0;
    Color24 fill{9, 9, 9}, border{};
    Rect placed;
    // Everything is read while the narration is playing. The timer call checks that a
    // still-playing narration does not close the viewer.
    Step([&] {
        channel = d.SoundChannel();
        stateWhilePlaying = sound.GetState(10);
        flagsWhilePlaying = box->drawFlags;
        box->GetFillColor(&fill);
        box->GetBorderColor(&border);
        placed = Rect(box->Left(), box->Top(), box->Right(), box->Bottom(), 0);
        d.OnTimer(kExamineTimer);  // still playing: the viewer keeps running
    });
    PressSpace(d);
    EXPECT_EQ(d.Run(7, 0, 0, 0, 1, 1), 2);
    // The narration plays on channel 10, and its state there is 1 while playing.
    EXPECT_EQ(channel, 10);
    EXPECT_EQ(stateWhilePlaying, 1);
    EXPECT_EQ(flagsWhilePlaying, CaptionBox::kFill);
    // While narrating, the box is filled black with a (0, 96, 0) border and drawn with only the
    // fill flag.
    EXPECT_EQ(fill, Color24{});
    EXPECT_EQ(border, (Color24{0, 96, 0}));
    // "Good day to you": 15 characters of 5 pixels; two records of one line each.
    const Rect expected = ExamCaptionRect(font_->TextWidth("Good day to you"), 12, width_);
    EXPECT_EQ(placed.left, expected.left);
    EXPECT_EQ(placed.top, expected.top);
    // The box's right and bottom lie its width and height past its corner.
    EXPECT_EQ(placed.right, expected.right + 1);
    EXPECT_EQ(placed.bottom, expected.bottom + 1);
    // State 3 on channel 10 after Run shows the narration was stopped.
    EXPECT_EQ(sound.GetState(10), 3);  // stopped and freed
    EXPECT_EQ(files_.OpenCount(), 0);
    EXPECT_EQ(box->Left(), 10);
    EXPECT_EQ(box->Top(), 20);
    EXPECT_EQ(box->Right(), 110);
    EXPECT_EQ(box->Bottom(), 50);
    EXPECT_EQ(box->drawFlags, 6);
    box->GetFillColor(&fill);
    box->GetBorderColor(&border);
    EXPECT_EQ(fill, (Color24{1, 2, 3}));
    // The border set as (7, 8, 9) reads back as {9, 8, 7} from GetBorderColor. Restoring the box
    // must therefore give back that reading.
    EXPECT_EQ(border, (Color24{9, 8, 7}));
}

TEST_P(ExamineDlgTest, AMissingNarrationStillGivesTheCaptionBoxBack) {
    drive_.Put("DATA/EXAM/EXAM.007", PictureGif(640, 480));
    CaptionBox* box = gameScreenHolder_->GetCaptionBox();
    box->Place(10, 20, 100, 30);
    box->drawFlags = 6;
    ExamineDlg d(Box());
    // This starts as 5 so that a result of -1 can only come from Narration itself. There is no
    // ExamW.007, so no narration is found.
    int narration = 5;
    Step([&] { narration = d.Narration(); });
    PressSpace(d);
    EXPECT_EQ(d.Run(7, 0, 0, 0, 1, 1), 2);
    EXPECT_EQ(narration, -1);
    EXPECT_EQ(box->drawFlags, 6);
    EXPECT_EQ(box->Right(), 110);
}

TEST_P(ExamineDlgTest, TheTextPage) {
    // Item 40's examine text is added as game text. The "~" splits it into subject and information
    // as in SplitExamText.
    ASSERT_TRUE(strings_.AddGameText(kExamineTextBase + 40,
                                     "Item name: Old letter~ Info: From the keeper."));
    ExamineDlg d(Box());
    std::vector<uint32_t> pixels;
    Step([&] {
        d.Paint();
        // The sample points are measured from the viewer's origin, so they fall on the same spots
        // of the page on both screens.
        for (auto [x, y] : std::vector<std::pair<int, int>>{
                 {100, 100}, {600, 400}, {160, 400}, {480, 470}, {300, 50}, {140, 50}})
            pixels.push_back(Pixel(Ox() + x, Oy() + y));
    });
    PressSpace(d);
    // The second Run argument is 1 here, where the picture tests pass 0. With it the viewer draws
    // the text page from item 40's text instead of opening a file.
    EXPECT_EQ(d.Run(40, 1, 0, -1, 1, 1), 2);
    const uint32_t white = gWhitePixel;
    EXPECT_EQ(pixels, (std::vector<uint32_t>{black_, black_, white, white, black_, black_}));
}

TEST_P(ExamineDlgTest, EscapeOrAMouseButtonAlsoClose) {
    drive_.Put("DATA/EXAM/EXAM.007", PictureGif(640, 480));
    // Each key closes a fresh viewer in turn. A closed viewer is not reused.
    for (int vk : {plat::VK_ESCAPE, plat::VK_LBUTTON}) {
        ExamineDlg d(Box());
        int runningBefore = -1;
        Step([&] {
            // The first tick, with no key down, must leave the viewer running.
            d.OnTimer(kExamineTimer);
            runningBefore = d.IsEnded();
            plat::detail::NoteAsyncKey(vk, true);
            // A tick of another timer id must be ignored even with the key down; only
            // kExamineTimer reads the keys.
            d.OnTimer(kExamineTimer + 1);  // another timer: nothing
            d.OnTimer(kExamineTimer);
            plat::detail::NoteAsyncKey(vk, false);
        });
        EXPECT_EQ(d.Run(7, 0, 0, -1, 1, 1), 2) << vk;
        EXPECT_EQ(runningBefore, 0);
    }
}

// Every ExamineDlgTest runs twice: on the 640 x 480 screen and on the 800 x 600 screen.
INSTANTIATE_TEST_SUITE_P(BothScreens, ExamineDlgTest, ::testing::Values(640, 800));

// The cases show the rule. The subject starts at the word holding the first colon and runs to the
// "~", or to the end when there is no "~". The information is what follows "Info: ", and it counts
// only when it is not empty. Text without a colon has no subject.
TEST(ExamTextTest, SplitsSubjectAndInformation) {
    struct Case {
        const char* text;
        bool hasSubject;
        const char* subject;
        bool hasInfo;
        const char* info;
    } cases[] = {
        {"Item name: Old letter~ Info: From the keeper.", true, "name: Old letter", true,
         "From the keeper."},
        {"Name: Key~", true, "Name: Key", false, ""},
        {":starts with a colon~ Info: x", true, ":starts with a colon", true, "x"},
        {"Title: no tilde at all Info: rest", true, "Title: no tilde at all Info: rest", false, ""},
        {"no colon here", false, "", false, ""},
        {"A: b~ Info:", true, "A: b", false, ""},
        {"A: b~ Info: ", true, "A: b", false, ""},
        {"", false, "", false, ""},
    };
    for (const Case& c : cases) {
        const ExamTextParts parts = SplitExamText(c.text);
        EXPECT_EQ(parts.hasSubject, c.hasSubject) << c.text;
        EXPECT_EQ(parts.subject, c.subject) << c.text;
        EXPECT_EQ(parts.hasInfo, c.hasInfo) << c.text;
        EXPECT_EQ(parts.info, c.info) << c.text;
    }
}

TEST(ExamTextTest, CaptionBoxPlaces) {
    // The box is 21 pixels wider and taller than the text: 100 + 21 = 121 and 24 + 21 = 45. It is
    // centred across the screen: 320 - 60 = 260 on the 640 screen and 400 - 60 = 340 on the 800
    // screen.
    const Rect small = ExamCaptionRect(100, 24, 640);
    EXPECT_EQ(small.left, 260);
    EXPECT_EQ(small.top, 426);
    EXPECT_EQ(small.right - small.left + 1, 121);
    EXPECT_EQ(small.bottom - small.top + 1, 45);
    const Rect large = ExamCaptionRect(100, 24, 800);
    EXPECT_EQ(large.left, 340);
    // The box sits lower on the large screen: top 426 on the 640 screen, 480 on the 800 screen.
    EXPECT_EQ(large.top, 480);
    EXPECT_EQ(large.right - large.left + 1, 121);
}

}  // namespace
