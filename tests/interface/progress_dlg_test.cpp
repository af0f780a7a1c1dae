// The progress window over a memory screen: the program's own template 1020, its texts, the bar
// drawn on the screen as it advances, the screen put back when it ends; a template whose bar is
// 200 pixels wide; the block copy.
#include "interface/progress_dlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "../windows/dialog_fixture.h"
#include "core/debug_log.h"
#include "core/file_manager.h"
#include "core/program_resources.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"
#include "windows/resource32.h"
#include "windows/static_text.h"

namespace {

using dialog_test::Item;

// Each test runs against the program's own dialog resources. They are wrapped in a Resource32 and
// installed as pgRes until TearDown.
class ProgressDlgTest : public dialog_test::DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        ASSERT_TRUE(InstallProgramResources());
        program_ = std::make_unique<Resource32>(plat::GetModuleHandle(nullptr));
        install_.emplace(pgRes, program_.get());
    }
    void TearDown() override {
        // The debug level goes back to 0, so the caption test does not leak into later tests.
        // pgRes is uninstalled before the base fixture tears down.
        gnDebugLevel = 0;
        install_.reset();
        DialogFixture::TearDown();
    }
    // Sets the colour on the screen and reads back the screen's own value for it, to compare with
    // pixels.
    uint32_t Value(const Color24& c) {
        Screen()->SetColor(c.Rgb());
        return Screen()->color;
    }
    // Gives an empty string for a null window or null text, so comparisons never dereference null.
    static std::string Text(Window* w) { return w && w->GetText() ? w->GetText() : ""; }

    std::unique_ptr<Resource32> program_;
    std::optional<testkit::ScopedInstall<Resource32>> install_;
};

TEST_F(ProgressDlgTest, BeginShowsTheTitleAndTheBarsFrameAdvanceFillsAndEndPutsTheScreenBack) {
    // The whole screen is captured after patterning, to check that End restores it exactly.
    Pattern();
    const std::vector<uint32_t> before = Area(Rect(0, 0, 639, 479, 0));
    ProgressDlg dlg(winMan_->Root(), 100.0f, "Going to R&D Hall...", "C:\\DATA\\R05\\R05");
    EXPECT_FALSE(dlg.IsVisible());
    dlg.Begin();
    ASSERT_TRUE(dlg.IsVisible());
    auto* title = static_cast<StaticText*>(dlg.GetDlgItem(kProgressTitleId));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(Text(title), "Going to R&D Hall...");
    // ParsesAmpersand 0 keeps the "&" in "R&D" as a literal character.
    EXPECT_EQ(title->ParsesAmpersand(), 0);
    EXPECT_TRUE(title->IsVisible());
    // Not in debug mode: the caption line stays hidden.
    Window* caption = dlg.GetDlgItem(kProgressCaptionId);
    ASSERT_NE(caption, nullptr);
    EXPECT_FALSE(caption->IsVisible());

    Window* frame = dlg.GetDlgItem(kProgressBarId);
    ASSERT_NE(frame, nullptr);
    const Rect f = frame->WindowRect();
    const Rect bar = dlg.BarRect();
    // The bar sits three pixels inside the frame on three sides and four on the right.
    EXPECT_EQ(bar, Rect(f.left + 3, f.top + 3, f.right - 4, f.bottom - 3, 0));
    const int midY = (bar.top + bar.bottom) / 2;
    // Nothing filled yet: the inside of the bar is not the fill colour.
    EXPECT_NE(Pixel(bar.left + 5, midY), Value(ProgressDlg::kFillColor));

    // Four advances of 30 reach 120 against a total of 100, so the last shows 100%, not 120%.
    const char* shown[] = {"30%", "60%", "90%", "100%"};
    int lastEnd = bar.left;
    for (const char* expected : shown) {
        dlg.Advance(30.0f);
        EXPECT_EQ(Text(dlg.GetDlgItem(kProgressPercentId)), expected);
        const int end = dlg.BarEnd(dlg.Percent());
        EXPECT_GT(end, lastEnd);
        lastEnd = end;
        // Midway along the fill is the fill colour. The left column and top row are light, and the
        // end column and bottom row are dark.
        EXPECT_EQ(Pixel((bar.left + end) / 2, midY), Value(ProgressDlg::kFillColor)) << expected;
        EXPECT_EQ(Pixel(bar.left, midY), Value(ProgressDlg::kLightColor));
        EXPECT_EQ(Pixel((bar.left + end) / 2, bar.top), Value(ProgressDlg::kLightColor));
        EXPECT_EQ(Pixel(end, midY), Value(ProgressDlg::kDarkColor));
        EXPECT_EQ(Pixel((bar.left + end) / 2, bar.bottom), Value(ProgressDlg::kDarkColor));
        // Checked only when at least two columns remain beyond the end.
        if (end + 2 < bar.right) {
            EXPECT_NE(Pixel(end + 2, midY), Value(ProgressDlg::kFillColor));
        }
    }
    // Done stops at the total of 100, although 120 was advanced.
    EXPECT_FLOAT_EQ(dlg.Done(), 100.0f);
    EXPECT_EQ(dlg.Percent(), 100);
    // At 100% the end lies one past bar.right.
    EXPECT_EQ(lastEnd, bar.right + 1);

    dlg.End();
    EXPECT_FALSE(dlg.IsVisible());
    EXPECT_EQ(Area(Rect(0, 0, 639, 479, 0)), before);
}

// Begin draws the bar's frame over the shown dialog without painting its face again over the
// title and the percentage.
TEST_F(ProgressDlgTest, BeginLeavesTheTitleAndThePercentageDrawn) {
    ProgressDlg dlg(winMan_->Root(), 100.0f, "Going to the Hall...", "R05");
    dlg.Begin();
    ASSERT_TRUE(dlg.IsVisible());
    // Counts pixels of each control's text ink, entry 3 of its colours, inside its rectangle. More
    // than 10 shows the text was not painted over.
    for (const int id : {kProgressTitleId, kProgressPercentId}) {
        Window* text = dlg.GetDlgItem(id);
        ASSERT_NE(text, nullptr) << id;
        const Rect r = text->WindowRect();
        const uint32_t ink = Value(text->GetControlColors().entry[3]);
        int inked = 0;
        for (int y = r.top; y <= r.bottom; ++y)
            for (int x = r.left; x <= r.right; ++x)
                inked += Pixel(x, y) == ink;
        EXPECT_GT(inked, 10) << id;
    }
    dlg.End();
}

TEST_F(ProgressDlgTest, TheCaptionLineShowsInDebugModeAndNewTextsTakeEffectAtTheNextShow) {
    // With the debug level at 1 the caption shows. Texts set before Begin are the ones Begin
    // displays.
    gnDebugLevel = 1;
    ProgressDlg dlg(winMan_->Root(), 100.0f, "first", "first stem");
    dlg.SetTexts("Reloading the Hall...", "R05");
    EXPECT_STREQ(dlg.Title(), "Reloading the Hall...");
    dlg.Begin();
    EXPECT_EQ(Text(dlg.GetDlgItem(kProgressTitleId)), "Reloading the Hall...");
    Window* caption = dlg.GetDlgItem(kProgressCaptionId);
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->IsVisible());
    EXPECT_EQ(Text(caption), "R05");
    dlg.End();
}

TEST_F(ProgressDlgTest, TextsAreCutToTheirBuffers) {
    // A 300-character title keeps kProgressTextSize - 1 characters, and a null caption becomes "".
    const std::string longTitle(300, 'x');
    ProgressDlg dlg(winMan_->Root(), 100.0f, longTitle.c_str(), nullptr);
    EXPECT_EQ(std::string(dlg.Title()), std::string(kProgressTextSize - 1, 'x'));
    EXPECT_STREQ(dlg.Caption(), "");
}

TEST_F(ProgressDlgTest, ATotalThatIsNotPositiveShowsNoPercentageAndAnEmptyBar) {
    // With a total of 0 or -5, advancing 10 still shows 0%, and the bar ends at its left edge.
    for (const float total : {0.0f, -5.0f}) {
        ProgressDlg dlg(winMan_->Root(), total, "t", "c");
        dlg.Begin();
        dlg.Advance(10.0f);
        EXPECT_EQ(dlg.Percent(), 0) << total;
        EXPECT_EQ(Text(dlg.GetDlgItem(kProgressPercentId)), "0%") << total;
        EXPECT_EQ(dlg.BarEnd(dlg.Percent()), dlg.BarRect().left) << total;
        dlg.End();
    }
}

// A template of the test's own whose bar is 200 pixels wide: half way ends 100 pixels on.
TEST_F(ProgressDlgTest, HalfOfABarTwoHundredPixelsWideEndsAHundredPixelsOn) {
    testkit::DialogLayout layout;
    layout.style = dialog_test::kWsVisible | 0x80000000u;
    layout.cx = 160;
    layout.cy = 40;
    // 138 units of 6/4 pixels: a 207-pixel frame, so the bar spans 200 columns.
    layout.items = {
        Item(0x82, kProgressTitleId, u"", dialog_test::kVisibleChild, 4, 2, 150, 10),
        Item(0x82, kProgressBarId, u"", dialog_test::kVisibleChild, 4, 14, 138, 12),
        Item(0x82, kProgressPercentId, u"", dialog_test::kVisibleChild, 4, 28, 60, 10),
        Item(0x82, kProgressCaptionId, u"", dialog_test::kVisibleChild, 70, 28, 80, 10)};
    // The test's template replaces the program's once pgRes points at res_.
    AddTemplate(kProgressTemplate, layout);
    install_.reset();
    install_.emplace(pgRes, &res_);
    ProgressDlg dlg(winMan_->Root(), 100.0f, "t", "c");
    dlg.Begin();
    const Rect bar = dlg.BarRect();
    // 138 units at 6/4 pixels gives 207 pixels. Less 3 + 4 for the insets, that leaves 200
    // columns, so right - left is 199.
    ASSERT_EQ(bar.right - bar.left, 199);
    // Patterned after Begin, so only the advance draws over the pattern.
    Pattern();
    dlg.Advance(50.0f);
    const int midY = (bar.top + bar.bottom) / 2;
    // Half of 200 columns ends at left + 100, which is dark. Column 99 is filled, and column 101
    // still holds the pattern value (x * 7 + y * 13) & 0xFFFF.
    EXPECT_EQ(dlg.BarEnd(50), bar.left + 100);
    EXPECT_EQ(Pixel(bar.left + 100, midY), Value(ProgressDlg::kDarkColor));
    EXPECT_EQ(Pixel(bar.left + 99, midY), Value(ProgressDlg::kFillColor));
    // Beyond the end the screen is as it was.
    EXPECT_EQ(Pixel(bar.left + 101, midY),
              static_cast<uint32_t>(((bar.left + 101) * 7 + midY * 13) & 0xFFFF));
    dlg.End();
}

class CopyWithProgressTest : public ProgressDlgTest {
protected:
    // Drive C is made for each test. TearDown closes the files before removing the drive.
    void SetUp() override {
        ProgressDlgTest::SetUp();
        drive_.emplace('C');
    }
    void TearDown() override {
        files_.CloseAll();
        drive_.reset();
        ProgressDlgTest::TearDown();
    }
    std::optional<testkit::TempDrive> drive_;
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
};

TEST_F(CopyWithProgressTest, CopiesInBlocksAdvancingByEachBlock) {
    // 20000 bytes against a total of 100000: one copy advances Done by 20000, shown as 20%.
    std::string bytes(20000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 31);
    drive_->Put("SRC.BIN", bytes);
    drive_->Put("DST.BIN", "old");
    ProgressDlg dlg(winMan_->Root(), 100000.0f, "Copying", nullptr);
    dlg.Begin();
    EXPECT_EQ(CopyWithProgress(&dlg, "C:\\SRC.BIN", "C:\\DST.BIN"), 1);
    EXPECT_EQ(drive_->Get("DST.BIN"), bytes);
    EXPECT_FLOAT_EQ(dlg.Done(), 20000.0f);
    EXPECT_EQ(Text(dlg.GetDlgItem(kProgressPercentId)), "20%");
    // Without a destination the source is only read.
    EXPECT_EQ(CopyWithProgress(&dlg, "C:\\SRC.BIN", nullptr), 1);
    // The read-only pass advances by the same 20000, making 40000.
    EXPECT_FLOAT_EQ(dlg.Done(), 40000.0f);
    dlg.End();
}

TEST_F(CopyWithProgressTest, AnEmptySourceCopiesNothingAndMissingFilesFail) {
    // An empty source empties the destination and advances nothing. A missing source returns 0.
    drive_->Put("EMPTY.BIN", "");
    drive_->Put("DST.BIN", "old");
    drive_->Put("SRC.BIN", "abc");
    ProgressDlg dlg(winMan_->Root(), 100.0f, "Copying", nullptr);
    EXPECT_EQ(CopyWithProgress(&dlg, "C:\\EMPTY.BIN", "C:\\DST.BIN"), 1);
    EXPECT_EQ(drive_->Get("DST.BIN"), "");
    EXPECT_FLOAT_EQ(dlg.Done(), 0.0f);
    EXPECT_EQ(CopyWithProgress(&dlg, "C:\\NONE.BIN", "C:\\DST.BIN"), 0);
    // The destination must exist: the copy writes over a file, it makes none.
    EXPECT_EQ(CopyWithProgress(nullptr, "C:\\SRC.BIN", "C:\\NEW.BIN"), 0);
    EXPECT_FALSE(drive_->Exists("NEW.BIN"));
    // A null dialog is allowed: the copy still succeeds without advancing anything.
    EXPECT_EQ(CopyWithProgress(nullptr, "C:\\SRC.BIN", "C:\\DST.BIN"), 1);
    EXPECT_EQ(drive_->Get("DST.BIN"), "abc");
}

}  // namespace
