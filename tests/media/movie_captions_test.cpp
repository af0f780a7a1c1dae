// The timed caption track: loading and rescaling, the search for the due record, the band on the
// screen at both sizes, four-line captions, list-box mode, accumulation, damaged records.
#include "media/movie_captions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "caption_fixture.h"
#include "core/debug_log.h"
#include "game/speaker_colors.h"
#include "windows/list_box.h"
#include "windows/window.h"

namespace {

using captiontest::Record;

// Pairs the caption fixture's screen, font and file helpers with one MovieCaptions object that a
// test may load several times in one case.
class MovieCaptionsTest : public testing::Test, public captiontest::CaptionFixture {
protected:
    // Decodes the loaded buffer record by record: each record is read at the current byte offset
    // and the offset then moves on by that record's own length field. The walk stops after
    // recordCount records or as soon as CaptionRecordAt refuses a record, so the list can hold
    // fewer than recordCount entries.
    std::vector<CaptionRecord> Records() {
        std::vector<CaptionRecord> out;
        size_t at = 0;
        for (int i = 0; i < captions.recordCount; ++i) {
            CaptionRecord r;
            if (!CaptionRecordAt(captions.records, at, r)) break;
            out.push_back(r);
            at += static_cast<size_t>(r.length);
        }
        return out;
    }
    // Loads with no list box, so captions go to the band on the screen, using the fixture's font;
    // kind defaults to 6, one of the kinds that rescale format-10 times. The value checked
    // throughout is the file's format number, or 0 when the file cannot be read.
    int Load(const char* file, int kind = 6) {
        return captions.Load(file, kind, nullptr, 0, font_.get(), 15, 0);
    }
    // Speaker 1 draws in blue and speaker 0 in green, as the SpeakerColors case at the end pins
    // down; tests count these pixel values to find drawn text.
    uint32_t Blue() { return PixelOf(SpeakerColorRgb(1)); }
    uint32_t Green() { return PixelOf(SpeakerColorRgb(0)); }

    MovieCaptions captions;
};

// For kinds 3, 6 and 8 the format-10 times 0 and 1 both become 1, 10 becomes 1345 and 2 becomes
// 269, while an end of -1 stays -1; kinds 2 and 5 keep the stored numbers as they are.
TEST_F(MovieCaptionsTest, FormatTenTimesAreRescaledForMpegDvdAndSmackerOnly) {
    PutCaptions("m.mpg", 10,
                {Record(0, "a", 1, 1, -1), Record(1, "b", 1, 1, 10), Record(10, "c", 1, 1, 2)});
    struct Case {
        int kind;
        std::vector<int32_t> starts, ends;
    };
    const Case cases[] = {
        {2, {0, 1, 10}, {-1, 10, 2}},       {3, {1, 1, 1345}, {-1, 1345, 269}},
        {6, {1, 1, 1345}, {-1, 1345, 269}}, {8, {1, 1, 1345}, {-1, 1345, 269}},
        {5, {0, 1, 10}, {-1, 10, 2}},
    };
    // Each kind reloads the same file, and SCOPED_TRACE tags any failure with the kind being
    // checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_EQ(Load("m.mpg", c.kind), 10);
        std::vector<int32_t> starts, ends;
        for (const CaptionRecord& r : Records()) {
            starts.push_back(r.start);
            ends.push_back(r.end);
        }
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(ends, c.ends);
    }
    // Format 11 keeps its times whatever the kind.
    PutCaptions("e.mpg", 11, {Record(10, "x", 1, 1, 20)});
    ASSERT_EQ(Load("e.mpg", 6), 11);
    EXPECT_EQ(Records()[0].start, 10);
    EXPECT_EQ(Records()[0].end, 20);
}

// Carriage returns, line feeds and tabs must not reach the drawn text: the CR LF pair comes out as
// one blank, the tab as one blank, and the trailing CR disappears, giving "one two three".
TEST_F(MovieCaptionsTest, TextsAreCleanedAndOtherFormatsShowNothing) {
    PutCaptions("m.avi", 11, {Record(0, "one\r\ntwo\tthree\r")});
    ASSERT_EQ(Load("m.avi"), 11);
    EXPECT_EQ(std::string(Records()[0].text), "one two three");
    EXPECT_EQ(std::string(captions.fileName), "m.avi");
    // Load leaves track 1 selected, which is why records made with track 1 show and records given
    // track 2 or 3 are passed over in the tests below.
    EXPECT_EQ(captions.selectedTrack, 1);

    // Format 12 is returned as the format, but no records are kept, so Show reports nothing drawn
    // at any time.
    PutCaptions("x.avi", 12, {Record(0, "hidden")});
    EXPECT_EQ(Load("x.avi"), 12);
    EXPECT_EQ(captions.recordCount, 0);
    EXPECT_EQ(captions.Show(0), 0);
    EXPECT_EQ(captions.Show(100), 0);

    // A file that cannot be opened returns 0 and also clears the format left by the previous load,
    // so Show stays silent.
    EXPECT_EQ(Load("missing.avi"), 0);
    EXPECT_EQ(captions.format, 0);
    EXPECT_EQ(captions.Show(0), 0);
}

// The very first Show draws record 0 even though its start of 5000 is later than the time 0 asked
// for; speaker 1 makes it blue in the 60-row band at the bottom of the 640 by 480 screen.
TEST_F(MovieCaptionsTest, FirstShowDisplaysTheFirstRecordOfTheTrackWhateverItsStart) {
    PutCaptions("m.avi", 11, {Record(5000, "early", 1), Record(9000, "later", 1)});
    ASSERT_EQ(Load("m.avi", 2), 11);
    Pattern();
    EXPECT_EQ(captions.Show(0), 1);
    EXPECT_EQ(captions.lastShownIndex, 0);
    EXPECT_GT(CountOf(Blue(), 0, 420, 639, 479), 0);
    // Nothing changes until the second record is due; then it replaces the first.
    EXPECT_EQ(captions.Show(8999), 0);
    EXPECT_EQ(captions.Show(9000), 1);
    EXPECT_EQ(captions.lastShownIndex, 1);
}

// When the first record belongs to track 2, the first Show still counts as a change: it blanks the
// whole band to black (640 x 60 pixels), leaves the rows above it as they were and records index
// 0. The next due record of track 1 is then drawn in speaker 0's green.
TEST_F(MovieCaptionsTest, AFirstRecordOfAnotherTrackClearsTheBandAndIsRemembered) {
    PutCaptions("m.avi", 11, {Record(0, "other", 1, 2), Record(500, "mine", 0, 1)});
    ASSERT_EQ(Load("m.avi", 2), 11);
    Pattern();
    const std::vector<uint32_t> above = Area(0, 400, 639, 419);
    EXPECT_EQ(captions.Show(0), 1);
    EXPECT_EQ(captions.lastShownIndex, 0);
    EXPECT_EQ(CountOf(gBlackPixel, 0, 420, 639, 479), 640 * 60);
    EXPECT_EQ(Area(0, 400, 639, 419), above);
    EXPECT_EQ(captions.Show(500), 1);
    EXPECT_EQ(captions.lastShownIndex, 1);
    EXPECT_GT(CountOf(Green(), 0, 420, 639, 479), 0);
}

// A repeated time returns 0, and an earlier time neither redraws the band nor moves lastTime or
// lastShownIndex back, so the display only moves forward.
TEST_F(MovieCaptionsTest, TheSameTimeTwiceAndAClockGoingBackChangeNothing) {
    PutCaptions("m.avi", 11, {Record(0, "first"), Record(1000, "second")});
    ASSERT_EQ(Load("m.avi", 2), 11);
    EXPECT_EQ(captions.Show(1500), 1);
    EXPECT_EQ(captions.lastShownIndex, 1);
    EXPECT_EQ(captions.Show(1500), 0);
    Pattern();
    const std::vector<uint32_t> band = Area(0, 420, 639, 479);
    EXPECT_EQ(captions.Show(100), 0);
    EXPECT_EQ(Area(0, 420, 639, 479), band);
    EXPECT_EQ(captions.lastTime, 1500);
    EXPECT_EQ(captions.lastShownIndex, 1);
}

// The walk stops at the first record of the track that is not due, even when a later one is.
TEST_F(MovieCaptionsTest, TheSearchStopsAtTheFirstRecordNotYetDue) {
    // At 600 the walk reaches record 1 (start 1000), which is not due, and stops with index 0
    // although record 2 (start 500) is due; at 1000 record 1 is due, so the walk goes on to record
    // 2 and ends there.
    PutCaptions("m.avi", 11, {Record(0, "a"), Record(1000, "b"), Record(500, "c")});
    ASSERT_EQ(Load("m.avi", 2), 11);
    EXPECT_EQ(captions.Show(600), 1);
    EXPECT_EQ(captions.lastShownIndex, 0);
    EXPECT_EQ(captions.Show(1000), 1);
    EXPECT_EQ(captions.lastShownIndex, 2);
}

// The rows of each line drawn for texts of one to five wrapped lines (96 five-pixel glyphs of
// advance 6 fit in 580 pixels, so a line is 16 words of five letters and a blank).
TEST_F(MovieCaptionsTest, LinesFollowTheTableAndAFifthLineIsDropped) {
    // 96 characters: sixteen five-letter words, each followed by a blank, which by the note above
    // fill exactly one 580-pixel line.
    const std::string line = [] {
        std::string s;
        for (int i = 0; i < 16; ++i)
            s += "abcde ";
        return s;
    }();
    std::vector<testkit::CaptionRecordSpec> records;
    // Record n holds n such lines and starts at 1000 * n, so each Show below brings exactly one
    // new record.
    for (int n = 1; n <= 5; ++n) {
        std::string text;
        for (int k = 0; k < n; ++k)
            text += line;
        records.push_back(Record(1000 * n, text));
    }
    PutCaptions("m.avi", 11, records);
    ASSERT_EQ(Load("m.avi", 2), 11);
    std::vector<std::vector<int>> rows;
    for (int n = 1; n <= 5; ++n) {
        ASSERT_EQ(captions.Show(1000 * n), 1);
        rows.push_back(RowsWith(Blue(), 0, 400, 639, 479));
    }
    ASSERT_EQ(rows[0].size(), 1u);
    // Rows are compared relative to the single line's row, so the test does not hang on where the
    // font puts blue pixels inside a glyph: one line sits at 440 + d, two at 430 and 450, three at
    // 420, 440 and 460, and four 15 rows apart from 420.
    const int d = rows[0][0] - 440;
    EXPECT_EQ(rows[1], (std::vector<int>{430 + d, 450 + d}));
    EXPECT_EQ(rows[2], (std::vector<int>{420 + d, 440 + d, 460 + d}));
    EXPECT_EQ(rows[3], (std::vector<int>{420 + d, 435 + d, 450 + d, 465 + d}));
    // Five lines draw the same rows as four, so the fifth line is not drawn at all.
    EXPECT_EQ(rows[4], rows[3]);
    // The lines start at x 15.
    int leftmost = 640;
    // Scans the first of the four rows from the left; the loop condition ends it at the first blue
    // pixel.
    for (int x = 0; x < 640 && leftmost == 640; ++x)
        if (Pixel(x, rows[3][0]) == Blue()) leftmost = x;
    EXPECT_EQ(leftmost, 15);
}

TEST_F(MovieCaptionsTest, DebugLevelThreeDrawsTheFileNameInRed) {
    PutCaptions("m.avi", 11, {Record(0, "text")});
    ASSERT_EQ(Load("m.avi", 2), 11);
    const int saved = gnDebugLevel;
    // At level 2 no red is drawn in the band; at level 3 the file name is.
    gnDebugLevel = 2;
    ASSERT_EQ(captions.Show(0), 1);
    EXPECT_EQ(CountOf(gRedPixel, 0, 420, 639, 479), 0);
    gnDebugLevel = 3;
    // Reloading resets the caption state; without it a second Show(0) at the same time would
    // return 0 and draw nothing.
    ASSERT_EQ(Load("m.avi", 2), 11);
    ASSERT_EQ(captions.Show(0), 1);
    // The global level is put back before the pixel checks, so later tests start from the saved
    // level.
    gnDebugLevel = saved;
    // The name lands in the band's lowest rows, 465 to 479, and starts right of column 9.
    EXPECT_GT(CountOf(gRedPixel, 10, 465, 639, 479), 0);
    EXPECT_EQ(CountOf(gRedPixel, 0, 420, 9, 479), 0);
}

// Runs the same caption checks on an 800 by 600 screen, where the band and the text margin have
// other bounds.
class MovieCaptionsWideTest : public testing::Test, public captiontest::CaptionFixture {
protected:
    MovieCaptionsWideTest() : CaptionFixture(800, 600) {}
    MovieCaptions captions;
};

// The band runs from column 0 to column 720 inclusive; what lies right of it stays.
TEST_F(MovieCaptionsWideTest, TheBandReachesColumn720AndTheLinesStartAt80) {
    PutCaptions("m.avi", 11, {Record(0, "words here")});
    ASSERT_EQ(captions.Load("m.avi", 2, nullptr, 0, font_.get(), 15, 0), 11);
    Pattern();
    // These snapshots are taken before drawing, to show that Show touches neither the strip right
    // of column 720 nor row 499 above the band.
    const std::vector<uint32_t> right = Area(721, 500, 799, 599);
    const std::vector<uint32_t> above = Area(0, 499, 799, 499);
    ASSERT_EQ(captions.Show(0), 1);
    EXPECT_EQ(Area(721, 500, 799, 599), right);
    EXPECT_EQ(Area(0, 499, 799, 499), above);
    EXPECT_EQ(CountOf(gBlackPixel, 720, 500, 720, 599), 100) << "column 720 cleared";
    const uint32_t blue = PixelOf(SpeakerColorRgb(1));
    const std::vector<int> rows = RowsWith(blue, 0, 500, 720, 599);
    ASSERT_EQ(rows.size(), 1u);
    // Lines start at x 80 here instead of 15: columns 0 to 79 hold no blue.
    EXPECT_EQ(CountOf(blue, 0, 500, 79, 599), 0);
    EXPECT_EQ(Pixel(80, rows[0]), blue);
    // Every pixel of the 721 x 100 band is either cleared to black or part of the blue text.
    EXPECT_EQ(CountOf(gBlackPixel, 0, 500, 720, 599) + CountOf(blue, 0, 500, 720, 599), 721 * 100);
}

// Adds a list box inside a parent window for list mode; the list is created with the parent as its
// owner, and TearDown deletes only the parent.
class MovieCaptionsListTest : public MovieCaptionsTest {
protected:
    void SetUp() override {
        parent = new Window(static_cast<const char*>(nullptr), 0, 0, 640, 480, nullptr, 9, 0);
        list = new ListBox(20, 20, 400, 200, parent, 5, 0);
    }
    void TearDown() override { delete parent; }
    // Item texts and item data, in list order, as the caption code left them.
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        for (int i = 0; i < list->GetCount(); ++i)
            lines.push_back(list->ItemText(i));
        return lines;
    }
    std::vector<uint32_t> Data() {
        std::vector<uint32_t> data;
        for (int i = 0; i < list->GetCount(); ++i)
            data.push_back(list->GetItemData(i));
        return data;
    }

    Window* parent = nullptr;
    ListBox* list = nullptr;
};

// In list mode 0, Show replaces the list's items with the due record only, using the record's
// third argument as item data. The record of track 2 is passed over, the item height follows the
// load argument 17, and the band on screen is never drawn.
TEST_F(MovieCaptionsListTest, ListModeReplacesTheLinesWithTheDueRecord) {
    PutCaptions("m.avi", 11,
                {Record(0, "first", 3), Record(100, "other track", 4, 2), Record(200, "third", 5)});
    ASSERT_EQ(captions.Load("m.avi", 2, list, 0, font_.get(), 17, 0), 11);
    EXPECT_EQ(list->ItemHeight(), 17);
    Pattern();
    const std::vector<uint32_t> band = Area(0, 420, 639, 479);
    ASSERT_EQ(captions.Show(0), 1);
    EXPECT_EQ(Lines(), std::vector<std::string>{"first"});
    EXPECT_EQ(Data(), std::vector<uint32_t>{3});
    ASSERT_EQ(captions.Show(300), 1);
    EXPECT_EQ(Lines(), std::vector<std::string>{"third"});
    EXPECT_EQ(Data(), std::vector<uint32_t>{5});
    EXPECT_EQ(Area(0, 420, 639, 479), band);
}

// With mode 1 the list keeps its items, and every due record of track 1 is appended in record
// order: at 250, b and c join a and the track-3 record at 150 is skipped; at 1000, d follows.
TEST_F(MovieCaptionsListTest, AccumulateAddsEveryDueRecordOfTheTrackInOrder) {
    PutCaptions("m.avi", 11,
                {Record(0, "a", 1), Record(100, "b", 2), Record(150, "skip", 9, 3),
                 Record(200, "c", 3), Record(900, "d", 4)});
    ASSERT_EQ(captions.Load("m.avi", 2, list, 1, font_.get(), 15, 0), 11);
    ASSERT_EQ(captions.Show(0), 1);
    EXPECT_EQ(Lines(), std::vector<std::string>{"a"});
    ASSERT_EQ(captions.Show(250), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Data(), (std::vector<uint32_t>{1, 2, 3}));
    ASSERT_EQ(captions.Show(1000), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"a", "b", "c", "d"}));
}

// DrawListItem paints item 0 inside the given rectangle. After the list's first colour entry is
// changed, every one of the 201 x 15 pixels (100 to 300 by 300 to 314, inclusive) is either that
// face colour or speaker 0's green.
TEST_F(MovieCaptionsListTest, ListItemsDrawInTheFaceAndTheSpeakerColour) {
    PutCaptions("m.avi", 11, {Record(0, "line", 0)});
    ASSERT_EQ(captions.Load("m.avi", 2, list, 0, font_.get(), 15, 0), 11);
    ASSERT_EQ(captions.Show(0), 1);
    ControlColor colours = list->GetControlColors();
    colours.entry[0] = Color24{0x10, 0x20, 0x30};
    list->SetControlColors(colours);
    odstruct od;
    od.window = list;
    od.canvas = Screen();
    od.left = 100;
    od.top = 300;
    od.right = 300;
    od.bottom = 314;
    od.item = 0;
    od.data = 0;
    captions.DrawListItem(&od);
    const uint32_t face = PixelOf(colours.entry[0].Rgb());
    EXPECT_GT(CountOf(Green(), 100, 300, 300, 314), 0);
    EXPECT_EQ(CountOf(face, 100, 300, 300, 314) + CountOf(Green(), 100, 300, 300, 314), 201 * 15);
    // No track: nothing drawn.
    Pattern();
    const std::vector<uint32_t> before = Area(100, 300, 300, 314);
    // After Free there is no track, so the same call leaves the pattern untouched.
    captions.Free();
    captions.DrawListItem(&od);
    EXPECT_EQ(Area(100, 300, 300, 314), before);
}

// Records filled in by a caller are walked by their checked lengths: a length of 0 or one that
// runs past the buffer ends the walk instead of looping or reading outside.
TEST_F(MovieCaptionsTest, DamagedRecordsFilledInByACallerEndTheWalk) {
    const std::vector<uint8_t> block = testkit::WriteCaptionBlock(
        11, {testkit::CaptionEntrySpec{{Record(0, "good"), Record(10, "bad")}, {}, {}, {}}});
    // The records start behind the 32-byte header and one 16-byte entry.
    struct Case {
        int32_t secondLength;
        int count;
    };
    // Lengths of 0, -5 and 100000 with two records, and a length of 26 with a count of 50, all
    // still show record 0 at time 0. None of them reaches record 1 (start 10) at time 50, so
    // lastShownIndex stays 0.
    for (const Case c : {Case{0, 2}, Case{-5, 2}, Case{100000, 2}, Case{26, 50}}) {
        SCOPED_TRACE(c.secondLength);
        captions.Free();
        std::vector<uint8_t> bytes(block.begin() + 48, block.end());
        // The first record, holding "good", is 25 bytes long, so its successor's length field
        // occupies the four bytes from offset 25; they are overwritten low byte first.
        const int32_t firstLength = static_cast<int32_t>(20 + 5);
        for (int k = 0; k < 4; ++k)
            bytes[static_cast<size_t>(firstLength) + k] =
                static_cast<uint8_t>(static_cast<uint32_t>(c.secondLength) >> (8 * k));
        // The damaged bytes are installed straight into the object, bypassing Load, with count,
        // track and format set by hand so that Show walks them.
        captions.ownedBlock = std::make_unique<uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), captions.ownedBlock.get());
        captions.records = std::span<uint8_t>(captions.ownedBlock.get(), bytes.size());
        captions.recordCount = c.count;
        captions.selectedTrack = 1;
        captions.format = 1;
        EXPECT_EQ(captions.Show(0), 1);
        EXPECT_EQ(captions.Show(50), 0);
        EXPECT_EQ(captions.lastShownIndex, 0);
    }
}

// Speaker 0, 70 and above, and any negative value draw in 0x00C000; 1 to 69 draw in 0x0094FC.
TEST(SpeakerColors, NarratorGreenOthersBlueAndOutOfRangeAsTheNarrator) {
    const struct {
        int speaker;
        uint32_t rgb;
    } cases[] = {{0, 0x00C000},   {1, 0x0094FC},  {69, 0x0094FC},       {70, 0x00C000},
                 {200, 0x00C000}, {-1, 0x00C000}, {INT32_MIN, 0x00C000}};
    for (const auto& c : cases)
        EXPECT_EQ(SpeakerColorRgb(c.speaker), c.rgb) << c.speaker;
}

}  // namespace
