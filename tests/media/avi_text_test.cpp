// Subtitles of AVI movies: loading the track of a "SUBT" chunk (with its limits and damaged
// files), following the movie's frame, and drawing on a memory screen.
#include "media/avi_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../graphics/aa_font_fixture.h"
#include "../windows/window_fixture.h"
#include "core/file_manager.h"
#include "core/game_settings.h"
#include "core/program_resources.h"
#include "platform/backend.h"
#include "platform/headless_backend.h"
#include "platform/message_box.h"
#include "testkit/scoped_install.h"
#include "testkit/subtitle_writer.h"
#include "testkit/temp_drive.h"
#include "windows/resource32.h"

namespace {

using testkit::SubtitleEntrySpec;
using testkit::SubtitleFileSpec;

// Copies the bytes one for one into a string, because the drive takes file contents as strings.
std::string Str(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Files on a drive, the file manager, the program's strings and the settings; no window
// manager, so message boxes go to the platform's log.
class AviTextLoadTest : public testing::Test {
protected:
    // The program resources hold the strings for the error boxes. installRes_ is optional so that
    // it is installed only after resources_ exists.
    void SetUp() override {
        ASSERT_TRUE(InstallProgramResources());
        resources_ = std::make_unique<Resource32>(plat::GetModuleHandle(nullptr));
        installRes_.emplace(pgRes, resources_.get());
    }
    void Put(const char* name, const SubtitleFileSpec& spec) {
        drive_.Put(name, Str(testkit::WriteSubtitledMovie(spec)));
    }
    static std::vector<plat::MessageBoxLog::Shown> AllBoxes() {
        // The history covers the whole process, so Boxes counts only the boxes shown after
        // boxesBefore_ was taken when the fixture was built.
        return static_cast<plat::HeadlessBackend&>(plat::GetBackend()).MessageBoxes().History();
    }
    std::vector<plat::MessageBoxLog::Shown> Boxes() const {
        const auto all = AllBoxes();
        return {all.begin() + static_cast<std::ptrdiff_t>(boxesBefore_), all.end()};
    }

    testkit::TempDrive drive_;
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
    std::unique_ptr<Resource32> resources_;
    std::optional<testkit::ScopedInstall<Resource32>> installRes_;
    GameSettings settings_{"wardhall.ini"};
    testkit::ScopedInstall<GameSettings> installSettings_{pgUserSettings, &settings_};
    size_t boxesBefore_ = AllBoxes().size();
    // Declared last, so it is destroyed before the file manager and settings it may use.
    AVIText text_;
};

// Only track 0 entries are kept, in file order, so the track 1 entry is skipped. A style of 0x1FF
// is kept as its low byte, 0xFF. The file is closed once loading ends.
TEST_F(AviTextLoadTest, TheTrackZeroEntriesAreLoadedInOrderAfterTheTrackDescriptors) {
    SubtitleFileSpec spec;
    spec.trackCount = 3;
    spec.entries = {
        {5, 9, 0x1FF, 0, "first line"}, {7, 8, 1, 1, "another track"}, {10, 20, 2, 0, "second"}};
    Put("SUB.AVI", spec);
    EXPECT_EQ(text_.Flags() & kAviTextNone, kAviTextNone);
    ASSERT_EQ(text_.LoadSubtitles("C:\\SUB.AVI"), 0);
    EXPECT_EQ(text_.Flags() & kAviTextNone, 0);
    ASSERT_EQ(text_.EntryCount(), 2);
    EXPECT_EQ(text_.Entry(0).first, 5);
    EXPECT_EQ(text_.Entry(0).last, 9);
    EXPECT_EQ(text_.Entry(0).style, 0xFF);
    EXPECT_STREQ(text_.Entry(0).text, "first line");
    EXPECT_EQ(text_.Entry(1).first, 10);
    EXPECT_STREQ(text_.Entry(1).text, "second");
    EXPECT_EQ(files_.OpenCount(), 0);
}

TEST_F(AviTextLoadTest, MissingFilesAndFilesWithoutTheChunkFailAndMarkNothingLoaded) {
    SubtitleFileSpec plain;
    plain.subtitleChunk = false;
    plain.entries = {{0, 5, 0, 0, "never read"}};
    Put("PLAIN.AVI", plain);
    drive_.Put("TINY.AVI", "RIFF");
    // PLAIN.AVI lacks the chunk, TINY.AVI is only four bytes, and NONE.AVI does not exist. Each
    // Setup also resets the time and last drawn frame to -1.
    for (const char* name : {"C:\\PLAIN.AVI", "C:\\TINY.AVI", "C:\\NONE.AVI"}) {
        text_.Setup(name, Rect(0, 0, 99, 19, 0), nullptr, 10);
        EXPECT_EQ(text_.Flags() & kAviTextNone, kAviTextNone) << name;
        EXPECT_EQ(text_.EntryCount(), 0) << name;
        EXPECT_EQ(text_.CurrentTime(), -1);
        EXPECT_EQ(text_.LastDrawn(), -1);
    }
    EXPECT_EQ(files_.OpenCount(), 0);
}

// 103 track 0 entries exceed the limit of 100. Entries 101, 102 and 103 each raise one box, so
// there are three. The extra track 1 entry raises none.
TEST_F(AviTextLoadTest, TheHundredAndFirstEntryAndEachFurtherOneRaiseTheElementsBox) {
    SubtitleFileSpec spec;
    for (int i = 0; i < 103; ++i)
        spec.entries.push_back({i, i, 0, 0, "t" + std::to_string(i)});
    spec.entries.push_back({200, 200, 0, 1, "other track: no box"});
    Put("MANY.AVI", spec);
    ASSERT_EQ(text_.LoadSubtitles("C:\\MANY.AVI"), 0);
    EXPECT_EQ(text_.EntryCount(), 100);
    EXPECT_STREQ(text_.Entry(99).text, "t99");
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 3u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.request.caption, "Error");
        EXPECT_EQ(box.request.text, "AVIText: MAX_ELEMENTS too small.");
    }
}

// Each text takes its length plus a zero. The first takes 15001 bytes; the second would need 6001
// more and passes 20000, so it is dropped with one box. The third needs 4999 and reaches exactly
// 20000, so it is kept.
TEST_F(AviTextLoadTest, ATextBeyondTheBufferRaisesTheDataSizeBoxAndLoadingGoesOn) {
    SubtitleFileSpec spec;
    spec.entries.push_back({0, 1, 0, 0, std::string(15000, 'a')});
    spec.entries.push_back({2, 3, 0, 0, std::string(6000, 'b')});  // 15001 + 6001 > 20000
    spec.entries.push_back({4, 5, 0, 0, std::string(4998, 'c')});  // exactly fills the rest
    Put("BIG.AVI", spec);
    ASSERT_EQ(text_.LoadSubtitles("C:\\BIG.AVI"), 0);
    ASSERT_EQ(text_.EntryCount(), 2);
    EXPECT_EQ(std::string(text_.Entry(1).text).size(), 4998u);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.text, "AVIText:  AVI_TEXT_DATA_SIZE too small.");
}

// false writes each text without its ending zero. The loader still ends each one where its data
// stops, even for the empty text.
TEST_F(AviTextLoadTest, TextsWithoutTheirZeroAreEndedWhereTheyStop) {
    SubtitleFileSpec spec;
    spec.entries.push_back({0, 1, 0, 0, "open", false});
    spec.entries.push_back({2, 3, 0, 0, "next", false});
    spec.entries.push_back({4, 5, 0, 0, "", false});
    Put("OPEN.AVI", spec);
    ASSERT_EQ(text_.LoadSubtitles("C:\\OPEN.AVI"), 0);
    ASSERT_EQ(text_.EntryCount(), 3);
    EXPECT_STREQ(text_.Entry(0).text, "open");
    EXPECT_STREQ(text_.Entry(1).text, "next");
    EXPECT_STREQ(text_.Entry(2).text, "");
}

// Each damage case stops the load, keeps the entries read before it, and raises no box. The
// undersized size field stops at the second entry. The two cuts fall 12 bytes apart within the
// second entry. A count of 0xFFFFFFFF stops at the file's end. Cutting at byte 30 leaves no entry
// at all.
TEST_F(AviTextLoadTest, DamagedEntriesStopTheLoadAndKeepWhatCameBefore) {
    struct Case {
        const char* name;
        SubtitleFileSpec spec;
        int kept;
    };
    SubtitleFileSpec undersized;
    undersized.entries = {{0, 1, 0, 0, "kept"}, {2, 3, 0, 0, "bad size"}, {4, 5, 0, 0, "after"}};
    undersized.entries[1].sizeField = 12;
    SubtitleFileSpec cutHead;
    cutHead.entries = {{0, 1, 0, 0, "kept"}, {2, 3, 0, 0, "cut"}};
    cutHead.cutAt = 12 + 8 + 32 + 72 + 25 + 10;
    SubtitleFileSpec cutText = cutHead;
    cutText.cutAt = 12 + 8 + 32 + 72 + 25 + 22;
    SubtitleFileSpec overCounted;
    overCounted.entries = {{0, 1, 0, 0, "only"}};
    overCounted.entryCountField = 0xFFFFFFFF;
    SubtitleFileSpec cutHeader;
    cutHeader.cutAt = 30;
    const std::vector<Case> cases = {{"UNDER.AVI", undersized, 1},
                                     {"HEAD.AVI", cutHead, 1},
                                     {"TEXT.AVI", cutText, 1},
                                     {"COUNT.AVI", overCounted, 1},
                                     {"HDR.AVI", cutHeader, 0}};
    for (const Case& c : cases) {
        Put(c.name, c.spec);
        EXPECT_EQ(text_.LoadSubtitles((std::string("C:\\") + c.name).c_str()), 0) << c.name;
        EXPECT_EQ(text_.EntryCount(), c.kept) << c.name;
        if (c.kept > 0) EXPECT_STREQ(text_.Entry(0).text, c.spec.entries[0].text.c_str());
    }
    EXPECT_EQ(files_.OpenCount(), 0);
    EXPECT_TRUE(Boxes().empty());
}

// ---- time and drawing ----

constexpr uint32_t kBlack = 0;
// In 5-6-5, kGreen is all six green bits set and nothing else.
constexpr uint32_t kGreen = 0x07E0;  // full green in 5-6-5

// Every printable glyph from 33 to 126 is a solid 4 x 4 block with advance 5; the blank is empty
// with advance 5; lines are 8 high. Captioning starts on.
class AviTextDrawTest : public WindowFixture {
protected:
    void SetUp() override {
        testkit::AaFontGlyphs spec;
        spec.SetLineHeight(8);
        for (int c = 33; c < 127; ++c)
            spec.glyphs[c] = testkit::AaGlyph::FromArt(5, {"####", "####", "####", "####"});
        spec.glyphs[' '] = testkit::AaGlyph::FromArt(5, {});
        font_ = aa_test::Attach(testkit::WriteAaFont(spec));
        settings_.captioning = 1;
    }
    // The default rectangle is 100..199 by 100..129, inclusive, which is 100 x 30 pixels, the same
    // as box_.
    void Load(std::vector<SubtitleEntrySpec> entries, Rect rect = Rect(100, 100, 199, 129, 0)) {
        SubtitleFileSpec spec;
        spec.entries = std::move(entries);
        drive_.Put("M.AVI", Str(testkit::WriteSubtitledMovie(spec)));
        text_.Setup("C:\\M.AVI", rect, font_.get(), 10);
        ASSERT_EQ(text_.Flags() & kAviTextNone, 0);
    }
    void At(int32_t frame) {
        text_.SetTime(frame);
        text_.DrawSubtitle();
    }
    // Pixels of the colour in the rectangle.
    int Count(const Rect& r, uint32_t colour) {
        // Both bounds are inclusive.
        int n = 0;
        for (int y = r.top; y <= r.bottom; ++y)
            for (int x = r.left; x <= r.right; ++x)
                n += Pixel(x, y) == colour;
        return n;
    }
    // The rows of the rectangle holding green.
    std::vector<int> GreenRows(const Rect& r) {
        // Adds each row once, at its first green pixel.
        std::vector<int> rows;
        for (int y = r.top; y <= r.bottom; ++y)
            for (int x = r.left; x <= r.right; ++x)
                if (Pixel(x, y) == kGreen) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    }

    testkit::TempDrive drive_;
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
    GameSettings settings_{"wardhall.ini"};
    testkit::ScopedInstall<GameSettings> installSettings_{pgUserSettings, &settings_};
    std::unique_ptr<AAFont> font_;
    AVIText text_;
    const Rect box_ = Rect(100, 100, 199, 129, 0);
};

TEST_F(AviTextDrawTest, AnEntryWhoseFirstAndLastFramesAreEqualShowsForThatFrameAlone) {
    Load({{4, 4, 0, 0, "x"}});
    Pattern();
    const uint32_t outside = Pixel(99, 100);
    At(3);
    EXPECT_EQ(Count(box_, kGreen), 0);
    EXPECT_EQ(text_.GetCurrentText(), nullptr);
    // The glyph starts 2 pixels inside the box at (102, 102). The rest of the box is black, and
    // the pixel just outside it keeps the pattern.
    At(4);
    EXPECT_EQ(Count(box_, kGreen), 16);  // one 4 x 4 glyph
    EXPECT_EQ(Pixel(102, 102), kGreen);
    EXPECT_EQ(Pixel(101, 101), kBlack);
    EXPECT_EQ(Pixel(99, 100), outside);
    ASSERT_NE(text_.GetCurrentText(), nullptr);
    EXPECT_STREQ(text_.GetCurrentText(), "x");
    EXPECT_EQ(text_.LastDrawn(), 4);
    At(5);
    // After the entry ends, the whole 100 x 30 box is cleared to black, and the shown flag drops.
    EXPECT_EQ(Count(box_, kBlack), 100 * 30);
    EXPECT_EQ(text_.GetCurrentText(), nullptr);
    EXPECT_EQ(text_.Flags() & kAviTextShown, 0);
}

TEST_F(AviTextDrawTest, GoingBackRewindsAndTheSameOrALaterTimeGoesOn) {
    Load({{0, 2, 0, 0, "a"}, {3, 5, 0, 0, "b"}, {6, 9, 0, 0, "c"}});
    At(7);
    EXPECT_EQ(text_.CurrentEntry(), 2);
    At(7);
    EXPECT_EQ(text_.CurrentEntry(), 2);
    At(1);
    EXPECT_EQ(text_.CurrentEntry(), 0);
    EXPECT_STREQ(text_.GetCurrentText(), "a");
    At(4);
    EXPECT_EQ(text_.CurrentEntry(), 1);
    EXPECT_STREQ(text_.GetCurrentText(), "b");
    // Past every entry the index equals the entry count, 3, and no text is current.
    At(20);
    EXPECT_EQ(text_.CurrentEntry(), 3);
    EXPECT_EQ(text_.GetCurrentText(), nullptr);
}

TEST_F(AviTextDrawTest, TheSameEntryIsNotDrawnTwice) {
    Load({{0, 9, 0, 0, "x"}});
    At(1);
    ASSERT_EQ(Count(box_, kGreen), 16);
    // Paint over the box: a second draw of the same entry would repaint it.
    Screen()->fillFlag = 1;
    Screen()->SetColor(0xFFFFFF);
    Screen()->Rectangle(100, 100, 199, 129);
    At(2);
    EXPECT_EQ(Count(box_, kGreen), 0);
}

// With captioning off, the box keeps the pattern, the entry index still moves to 1, and no text is
// current.
TEST_F(AviTextDrawTest, WithCaptioningOffNothingIsDrawnButTheEntriesStillAdvance) {
    Load({{0, 2, 0, 0, "a"}, {3, 5, 0, 0, "b"}});
    settings_.captioning = 0;
    Pattern();
    const std::vector<uint32_t> before = Area(box_);
    At(4);
    EXPECT_EQ(Area(box_), before);
    EXPECT_EQ(text_.CurrentEntry(), 1);
    EXPECT_EQ(text_.GetCurrentText(), nullptr);
    // Turned on again: the due entry is drawn; turned off while shown: it stays.
    settings_.captioning = 1;
    At(4);
    EXPECT_EQ(Count(box_, kGreen), 16);
    settings_.captioning = 0;
    // Turning captioning off does not clear a text already drawn, even after its last frame has
    // passed.
    At(9);
    EXPECT_EQ(Count(box_, kGreen), 16);
}

TEST_F(AviTextDrawTest, LinesThatWouldStartBelowTheRectangleAreDropped) {
    // 100 wide: each word of three glyphs and a blank fits four to a line.
    std::string words;
    // Each word is 3 glyphs plus a blank, 4 * 5 = 20 pixels, so four words fill 80 of the 100.
    for (int i = 0; i < 20; ++i)
        words += "abc ";
    Load({{0, 0, 0, 0, words}});
    At(0);
    // Lines start at 102, 112, 122; the next would start at 132, below the bottom (129).
    std::vector<int> rows = GreenRows(Rect(100, 90, 199, 160, 0));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), 102);
    EXPECT_EQ(rows.back(), 125);
    EXPECT_EQ(Count(Rect(100, 130, 199, 160, 0), kGreen), 0);
}

TEST_F(AviTextDrawTest, MoveToKeepsTheSizeAndDrawingStaysInsideTheScreen) {
    Load({{0, 0, 0, 0, "x"}});
    text_.MoveTo(600, 470);
    // The size stays 100 x 30, so right and bottom become 699 and 499, past the screen.
    EXPECT_EQ(text_.Rectangle(), Rect(600, 470, 699, 499, 0));
    At(0);
    EXPECT_EQ(Pixel(602, 472), kGreen);
    // Only 600..639 by 470..479, 40 x 10 pixels, lie on the screen. All of them are black except
    // the 16 of the glyph.
    EXPECT_EQ(Count(Rect(600, 470, 639, 479, 0), kBlack), 40 * 10 - 16);
}

}  // namespace
