// The speech caption box: stepping through the records on its timer, the watched channel, the
// saved background and the draw flags, the "Captioning" setting, placing.
#include "media/caption_box.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "caption_fixture.h"
#include "game/speaker_colors.h"
#include "media/sound_3d.h"
#include "sound_fixture.h"
#include "windows/timer_table.h"

namespace {

using captiontest::Record;

// Each test gets a 640 x 480 parent window containing a shown box at 60,5 of 520 x 105, so the
// box's pixels run from 60,5 to 579,109; the fixture starts with captioning on.
class CaptionBoxTest : public testing::Test, public captiontest::CaptionFixture {
protected:
    void SetUp() override {
        parent = new Window(static_cast<const char*>(nullptr), 0, 0, 640, 480, nullptr, 9, 0);
        box = new CaptionBox(60, 5, 520, 105, parent);
        box->Show();
    }
    // Only the parent is deleted here; the fixture never deletes the box itself, and the test that
    // does clears the pointer.
    void TearDown() override { delete parent; }
    // The scoped backend is a HeadlessBackend, so a cast reaches its virtual clock; tests set and
    // advance it so that records fall due exactly when wanted.
    plat::VirtualClock& Clock() {
        return static_cast<plat::HeadlessBackend&>(scoped_.Get()).Time();
    }
    // A null text reads as "(null)", which is what the box shows after Stop or when it never
    // started.
    std::string Text() { return box->GetText() != nullptr ? box->GetText() : "(null)"; }
    // Counts all entries in the window manager's timer table; here 1 means the box's timer is
    // running and 0 that it is gone.
    int Timers() { return winMan_->GetTimerTable()->Count(); }
    // The box's own rectangle, inclusive: 60 + 520 - 1 = 579 and 5 + 105 - 1 = 109.
    std::vector<uint32_t> BoxArea() { return Area(60, 5, 579, 109); }
    // The screen pixel for speaker 1's colour, Record's default speaker, so text drawn for that
    // speaker has this value.
    uint32_t Blue() { return PixelOf(SpeakerColorRgb(1)); }

    Window* parent = nullptr;
    CaptionBox* box = nullptr;
};

TEST_F(CaptionBoxTest, OneRecordPerTickAndADueRecordShowsAtOnce) {
    // The CR LF ending the first text shows as one trailing space, giving "one ".
    PutCaptions("s.wav", 11,
                {Record(0, "one\r\n", 2), Record(0, "two", 3), Record(500, "three", 4)});
    Clock().Set(10000);
    box->Start("s.wav", 0);
    EXPECT_EQ(Timers(), 1);
    EXPECT_EQ(Text(), "one ");
    EXPECT_EQ(box->Speaker(), 2);
    // RecordIndex is the next record to show, so it is 1 once the first is up.
    EXPECT_EQ(box->RecordIndex(), 1);
    // "two" was also due at 0 but waited for this tick, because a tick shows at most one record.
    box->OnTimer(CaptionBox::kTimerId);
    EXPECT_EQ(Text(), "two");
    // Start times count from the clock at Start (10000), so "three" falls due at 10500; 499 ms on
    // it is not shown yet.
    Clock().Advance(499);
    box->OnTimer(CaptionBox::kTimerId);
    EXPECT_EQ(Text(), "two");
    Clock().Advance(1);
    box->OnTimer(CaptionBox::kTimerId);
    EXPECT_EQ(Text(), "three");
    EXPECT_EQ(box->Speaker(), 4);
    // All shown, no channel: the last text stays until Stop.
    Clock().Advance(5000);
    box->OnTimer(CaptionBox::kTimerId);
    EXPECT_EQ(Text(), "three");
    EXPECT_EQ(Timers(), 1);
    // Stop clears the text, removes the timer and drops the records.
    box->Stop();
    EXPECT_EQ(Text(), "(null)");
    EXPECT_EQ(Timers(), 0);
    EXPECT_EQ(box->RecordCount(), 0);
}

TEST_F(CaptionBoxTest, AStartTimeIsMeasuredAcrossTheClocksWrap) {
    PutCaptions("s.wav", 11, {Record(0, "a"), Record(100, "b")});
    // Sixteen ms before the 32-bit clock wraps. After 99 ms it reads 0x53, and 0x53 - 0xFFFFFFF0
    // modulo 2^32 is 99, one short of b's 100.
    Clock().Set(0xFFFFFFF0u);
    box->Start("s.wav", 0);
    Clock().Advance(99);
    box->OnTimer(CaptionBox::kTimerId);
    EXPECT_EQ(Text(), "a");
    Clock().Advance(1);
    box->OnTimer(CaptionBox::kTimerId);
    EXPECT_EQ(Text(), "b");
}

TEST_F(CaptionBoxTest, TheChannelsStateDecidesWhenTheCaptionsStop) {
    PutCaptions("s.wav", 11, {Record(0, "a"), Record(1000, "b")});
    Sound3D sound(3, soundtest::Manual());
    // Installed as the global sound object so the box's channel queries reach this instance.
    testkit::ScopedInstall<Sound3D> install(pgSound3D, &sound);
    soundtest::OwnedSound<> tone(4096 * 3);
    struct Case {
        const char* name;
        void (*action)(Sound3D&, int);
        bool stops;
    };
    const Case cases[] = {
        {"playing", [](Sound3D& s, int n) { s.Play(n); }, false},
        {"paused",
         [](Sound3D& s, int n) {
             s.Play(n);
             s.Pause(n);
         },
         false},
        {"stopped", [](Sound3D& s, int n) { s.Stop(n); }, true},
        {"free", [](Sound3D& s, int n) { s.Free(n); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = sound.LoadSound(tone.source, 1, -1);
        ASSERT_GE(n, 0);
        box->Start("s.wav", 0);
        box->SetChannel(n);
        c.action(sound, n);
        // The clock is not advanced and "b" is due only at 1000, so the channel's state alone
        // decides whether the captions stop.
        box->OnTimer(CaptionBox::kTimerId);
        // Playing or paused keeps the text, timer and channel; stopped or freed clears all three,
        // and the channel falls back to -1.
        EXPECT_EQ(Text(), c.stops ? "(null)" : "a");
        EXPECT_EQ(Timers(), c.stops ? 0 : 1);
        EXPECT_EQ(box->Channel(), c.stops ? -1 : n);
        box->Stop();
        sound.Free(n);
    }
}

TEST_F(CaptionBoxTest, TheSavedBackgroundIsDrawnUnderTheTextAndPutBackOnStop) {
    PutCaptions("s.wav", 11, {Record(0, "first words", 1), Record(100, "x", 1)});
    Pattern();
    const std::vector<uint32_t> before = BoxArea();
    // The second argument 1 makes the box save the screen under it before drawing.
    box->Start("s.wav", 1);
    ASSERT_TRUE(box->HasSavedBackground());
    EXPECT_GT(CountOf(Blue(), 60, 5, 579, 109), 0);
    // The next record is drawn over the saved background, not over the first text.
    Clock().Advance(100);
    box->OnTimer(CaptionBox::kTimerId);
    EXPECT_EQ(Text(), "x");
    // Exactly 5, because each glyph is one row of five pixels: only the single glyph of "x"
    // remains and nothing of "first words".
    EXPECT_EQ(CountOf(Blue(), 60, 5, 579, 109), 5);
    box->Stop();
    EXPECT_FALSE(box->HasSavedBackground());
    // Stop writes the saved background back, so the box area is as it was before Start.
    EXPECT_EQ(BoxArea(), before);
}

// A box that puts back what was under it when hidden (as the puzzles' narration box is), started
// with a saved background before it is shown: hiding it puts the picture back where it was
// taken, not at the screen's corner.
TEST_F(CaptionBoxTest, HidingARestoringBoxPutsTheSavedBackgroundBackInItsPlace) {
    PutCaptions("s.wav", 11, {Record(0, "words", 1)});
    auto* lower = new CaptionBox(0, 420, 640, 60, parent);
    lower->SetRestore();
    lower->drawFlags = CaptionBox::kFill;
    Pattern();
    const std::vector<uint32_t> band = Area(0, 420, 639, 479);
    const std::vector<uint32_t> corner = Area(0, 0, 639, 59);
    lower->Start("s.wav", 1);
    lower->Show();
    // The fill drew over the band, so the band differs from the saved pixels until Hide.
    ASSERT_NE(Area(0, 420, 639, 479), band);
    lower->Hide(1);
    EXPECT_EQ(Area(0, 420, 639, 479), band);
    // The top band is untouched, so the picture went back at row 420 and not at the screen's
    // origin.
    EXPECT_EQ(Area(0, 0, 639, 59), corner);
}

TEST_F(CaptionBoxTest, WithoutASavedBackgroundNothingIsRestored) {
    PutCaptions("s.wav", 11, {Record(0, "words", 1)});
    Pattern();
    const std::vector<uint32_t> before = BoxArea();
    // The second argument 0 starts the box without saving what is under it.
    box->Start("s.wav", 0);
    EXPECT_FALSE(box->HasSavedBackground());
    // Flags 0: the text lies straight on what was there; only the text's pixels changed.
    const std::vector<uint32_t> shown = BoxArea();
    int changed = 0;
    for (size_t i = 0; i < shown.size(); ++i)
        changed += shown[i] != before[i];
    // Every changed pixel is text or its black shadow; with flags 0 no fill or border is drawn.
    EXPECT_EQ(changed, CountOf(Blue(), 60, 5, 579, 109) + CountOf(gBlackPixel, 60, 5, 579, 109));
    EXPECT_GT(changed, 0);
    box->Stop();
    // With nothing saved, Stop leaves the drawn text on the screen.
    EXPECT_EQ(BoxArea(), shown);
}

TEST_F(CaptionBoxTest, KeepBackgroundLeavesTheScreenAsItIsOnStop) {
    PutCaptions("s.wav", 11, {Record(0, "words", 1)});
    Pattern();
    // The background is still saved, but Stop discards it without writing it back.
    box->drawFlags = CaptionBox::kKeepBackground;
    box->Start("s.wav", 1);
    ASSERT_TRUE(box->HasSavedBackground());
    const std::vector<uint32_t> shown = BoxArea();
    box->Stop();
    EXPECT_FALSE(box->HasSavedBackground());
    EXPECT_EQ(BoxArea(), shown);
}

TEST_F(CaptionBoxTest, FillAndBorderFlagsDrawTheFrame) {
    PutCaptions("s.wav", 11, {Record(0, "w", 1)});
    Pattern();
    // The three bytes come back in the opposite order in the Color24, while the drawn fill is the
    // rgb value 0x204060.
    box->SetFillColor(0x20, 0x40, 0x60);
    box->SetBorderColor(Color24{0xFF, 0xFF, 0xFF});
    Color24 fill, border;
    box->GetFillColor(&fill);
    box->GetBorderColor(&border);
    EXPECT_EQ(fill, (Color24{0x60, 0x40, 0x20}));
    EXPECT_EQ(border, (Color24{0xFF, 0xFF, 0xFF}));
    box->drawFlags = CaptionBox::kFill | CaptionBox::kBorder;
    box->Start("s.wav", 0);
    const uint32_t fillPixel = PixelOf(0x204060);
    const uint32_t borderPixel = PixelOf(0xFFFFFF);
    // The outermost pixels are fill, the border runs one pixel inside them from 61,6 to 578,108,
    // the inside is fill, and nothing is drawn left of column 60.
    EXPECT_EQ(Pixel(60, 5), fillPixel);
    EXPECT_EQ(Pixel(61, 6), borderPixel);
    EXPECT_EQ(Pixel(578, 108), borderPixel);
    EXPECT_EQ(Pixel(579, 109), fillPixel);
    EXPECT_EQ(Pixel(300, 80), fillPixel);
    EXPECT_NE(Pixel(59, 5), fillPixel);
    // The text: the speaker colour at +8,+6 from the corner, its black shadow one pixel right
    // and down.
    const std::vector<int> blue = RowsWith(Blue(), 60, 5, 579, 109);
    const std::vector<int> black = RowsWith(gBlackPixel, 60, 5, 579, 109);
    ASSERT_EQ(blue.size(), 1u);
    ASSERT_EQ(black.size(), 1u);
    EXPECT_EQ(black[0], blue[0] + 1);
    // The text starts at column 60 + 8 = 68, and its shadow at 69.
    EXPECT_EQ(Pixel(68, blue[0]), Blue());
    EXPECT_NE(Pixel(67, blue[0]), Blue());
    EXPECT_EQ(Pixel(69, black[0]), gBlackPixel);
    EXPECT_NE(Pixel(68, black[0]), gBlackPixel);
}

// Drawing onto another canvas (the examine viewer's picture): the same frame and text at the
// box's place there, the canvas's own drawing state kept; the screen is left alone. Onto the
// screen the drawing locks the surface around itself. Without text or with captioning off
// nothing is drawn.
TEST_F(CaptionBoxTest, DrawToPutsTheFrameAndTextOntoTheGivenCanvas) {
    PutCaptions("s.wav", 11, {Record(0, "w", 1)});
    box->SetFillColor(0x20, 0x40, 0x60);
    box->SetBorderColor(Color24{0xFF, 0xFF, 0xFF});
    box->drawFlags = CaptionBox::kFill | CaptionBox::kBorder;
    std::unique_ptr<Canvas> picture = Screen()->CreateCompatible(640, 480);
    ASSERT_NE(picture, nullptr);
    // Before Start there is no text, so nothing is drawn and the new canvas still reads 0.
    box->DrawTo(picture.get());  // no text yet
    EXPECT_EQ(picture->GetPixel(300, 80), 0u);
    box->Start("s.wav", 0);
    Pattern();
    const std::vector<uint32_t> screen = Area(0, 0, 639, 479);
    // A marker colour, checked after the draw to show that DrawTo puts the canvas's colour back.
    picture->color = 0x1234;
    box->DrawTo(picture.get());
    EXPECT_EQ(picture->color, 0x1234u);
    EXPECT_EQ(picture->GetPixel(60, 5), PixelOf(0x204060));
    EXPECT_EQ(picture->GetPixel(61, 6), PixelOf(0xFFFFFF));
    EXPECT_EQ(picture->GetPixel(300, 80), PixelOf(0x204060));
    EXPECT_EQ(picture->GetPixel(59, 5), 0u);
    int textPixels = 0;
    for (int y = 5; y <= 109; ++y)
        for (int x = 60; x <= 579; ++x)
            textPixels += picture->GetPixel(x, y) == Blue();
    EXPECT_GT(textPixels, 0);
    // Drawing onto the picture left every screen pixel as it was after Pattern.
    EXPECT_EQ(Area(0, 0, 639, 479), screen);

    const int locks = surface_.LockCount();
    box->DrawTo(Screen());
    // Drawing onto the screen took at least one more lock on its surface.
    EXPECT_GT(surface_.LockCount(), locks);
    EXPECT_EQ(Pixel(300, 80), PixelOf(0x204060));

    std::unique_ptr<Canvas> other = Screen()->CreateCompatible(640, 480);
    settings_.captioning = 0;
    box->DrawTo(other.get());
    EXPECT_EQ(other->GetPixel(300, 80), 0u);
    // A null canvas is passed as well; the test only needs the call to return.
    box->DrawTo(nullptr);
}

TEST_F(CaptionBoxTest, LongTextsRunBelowTheBoxTwentyPixelsALine) {
    std::string text;
    // Ninety-eight five-letter words, enough to wrap onto at least seven lines.
    for (int i = 0; i < 7 * 14; ++i)
        text += "abcde ";
    PutCaptions("s.wav", 11, {Record(0, text, 1)});
    box->Start("s.wav", 0);
    const std::vector<int> rows = RowsWith(Blue(), 0, 0, 639, 479);
    ASSERT_GE(rows.size(), 7u);
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(rows[i] - rows[i - 1], 20);
    // The last line lies below the box's bottom row, 109, so the text is not clipped to the box.
    EXPECT_GT(rows.back(), 109);
}

TEST_F(CaptionBoxTest, CaptioningOffStartAndStopDoNothingButTheBoxStillReleases) {
    PutCaptions("s.wav", 11, {Record(0, "a"), Record(100, "b")});
    // With captioning off, Start neither loads the records, starts the timer nor saves the
    // background.
    settings_.captioning = 0;
    box->Start("s.wav", 1);
    EXPECT_EQ(Timers(), 0);
    EXPECT_EQ(box->RecordCount(), 0);
    EXPECT_FALSE(box->HasSavedBackground());

    settings_.captioning = 1;
    box->Start("s.wav", 1);
    ASSERT_EQ(Timers(), 1);
    // Turned off between Start and Stop, Stop does nothing, so the timer, both records and the
    // saved background remain.
    settings_.captioning = 0;
    box->Stop();
    EXPECT_EQ(Timers(), 1);
    EXPECT_EQ(box->RecordCount(), 2);
    EXPECT_TRUE(box->HasSavedBackground());
    // Deleting the box removes its timer whatever the setting.
    delete box;
    box = nullptr;
    EXPECT_EQ(Timers(), 0);
}

TEST_F(CaptionBoxTest, AFileWithoutCaptionsLeavesTheBoxIdle) {
    // A file of 100 plain bytes carries no caption block, so Start finds no records and the box
    // stays idle.
    drive_.Put("plain.wav", std::string(100, 'x'));
    box->Start("plain.wav", 1);
    EXPECT_EQ(Timers(), 0);
    EXPECT_EQ(box->RecordCount(), 0);
    EXPECT_FALSE(box->HasSavedBackground());
}

TEST_F(CaptionBoxTest, PlaceMovesAndSizesAVisibleBoxAndKeepsItShown) {
    // Right and Bottom are exclusive (140 + 520 = 660 and 5 + 105 = 110), and the box stays shown.
    box->Place(140, 5, 520, 105);
    EXPECT_EQ(box->Left(), 140);
    EXPECT_EQ(box->Top(), 5);
    EXPECT_EQ(box->Right(), 660);
    EXPECT_EQ(box->Bottom(), 110);
    EXPECT_TRUE(box->IsVisible());
    box->Hide(0);
    // Placing a hidden box moves it but does not show it.
    box->Place(15, 420, 580, 80);
    EXPECT_EQ(box->Left(), 15);
    EXPECT_FALSE(box->IsVisible());
}

}  // namespace
