// The examine command: exam.dat records, the special screens of a few items, the choice between
// viewer and movie, and the effects of a record on the game state.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/disc_locator.h"
#include "core/file_manager.h"
#include "core/game_settings.h"
#include "game/data_files.h"
#include "game/exam_records.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "game/script_vm.h"
#include "platform/backend.h"
#include "platform/headless_backend.h"
#include "testkit/exam_table_writer.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"

namespace {

// Rows are written for indices 0 to 259, so every item the fixture tests examine (up to 132) has a
// record unless a test shrinks the table, as NoRecordOnlyRefreshes does.
constexpr int kTableSize = 260;

// Stands in for the windowed host: nothing is shown, but each viewer request and movie path is
// kept, strip refreshes are counted and waits are summed, so a test can tell which route
// ExamineItem took and how often it waited.
class RecordingHost : public GameHost {
public:
    int RunExamineViewer(const ExamineRequest& request) override {
        viewers.push_back(request);
        return 2;
    }
    void PlayMovieAndClose(const char* path) override { movies.emplace_back(path); }
    void RefreshTravelStrip(int, int) override { ++stripRefreshes; }
    void WaitPumping(int ms) override { waited += ms; }
    std::vector<ExamineRequest> viewers;
    std::vector<std::string> movies;
    int stripRefreshes = 0;
    int waited = 0;
};

// The special screens: each run is noted; the screen leaves the outcome it is told to.
std::vector<int> gScreensRun;
// The value a special screen leaves in kPuzzleOutcomeVar; a test sets it before ExamineItem to
// choose the outcome (3, 1 and 5 are used below as skipped, solved and lost).
uint8_t gOutcome = 0;
// Each instantiation is a distinct launcher that records N * 100 plus its first argument, e.g.
// screen 4 called with 0 gives 400 and screen 26 called with 1 gives 2601.
template <int N>
void Screen(int32_t a, int32_t) {
    gScreensRun.push_back(N * 100 + a);
    gGameState.SetByteVar(kPuzzleOutcomeVar, gOutcome);
}

// Returned by the change-CD runner installed in the fixture; the cancelled-prompt test relies on
// the answer 2 leaving the game state untouched.
int gCdAnswer = 2;
int AnswerCd(const char*, int) {
    return gCdAnswer;
}

class ExamineTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so settings, file manager, VM and host are
    // already installed when ScanDiscDrives reads discMap. stateChanged is cleared last so tests
    // see only the changes they cause, and only rows 4 and 26 of the screen table get launchers.
    ExamineTest() {
        gGameState.NewPlayer("Ann", 0);
        gGameState.ResetGame();
        gGameState.stateChanged = 0;
        settings_.discMap[0] = 'C';
        settings_.discCount = 1;
        ScanDiscDrives();
        rows_[4].launcher = Screen<4>;
        rows_[26].launcher = Screen<26>;
        SetSpecialScreenTable(rows_.data());
        gScreensRun.clear();
        gOutcome = 0;
        previousRunner_ = SetChangeCdRunner(AnswerCd);
        table_.resize(kTableSize);
    }
    // The screen table and CD runner are process globals; rows_ dies with the fixture, so both
    // must be unhooked here or a later test would call through a dangling table.
    ~ExamineTest() override {
        SetSpecialScreenTable(nullptr);
        SetChangeCdRunner(previousRunner_);
        files_.CloseAll();
        gGameState.ResetGame();
    }
    // ReadExamRecord reads exam.dat from the drive, not table_, so every edit to table_ needs this
    // call before examining.
    void WriteTable() { drive_.Put("exam.dat", Text(testkit::ExamTableBytes(table_))); }
    static std::string Text(const std::vector<uint8_t>& bytes) {
        return std::string(bytes.begin(), bytes.end());
    }
    // The examine file of the item on disc 1 (drive C).
    void PutExamFile(int item, const std::string& bytes) {
        // Three digits with zeros, e.g. item 31 gives DATA/EXAM/EXAM.031, the name the movie path
        // in AnimationMovieOrMissingFile expects.
        char name[32];
        std::snprintf(name, sizeof name, "DATA/EXAM/EXAM.%03d", item);
        drive_.Put(name, bytes);
    }
    static uint8_t ItemState(int item) { return gGameState.GetState(kItemStates, item); }

    // Declaration order matters: the backend and drive exist before anything installs into
    // globals, and reverse destruction removes each ScopedInstall before the object it points at
    // goes.
    plat::ScopedBackend backend_{std::make_unique<plat::HeadlessBackend>()};
    testkit::TempDrive drive_{'C'};
    GameSettings settings_{"Dak.ini"};
    testkit::ScopedInstall<GameSettings> installSettings_{pgUserSettings, &settings_};
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
    ScriptVM vm_;
    testkit::ScopedInstall<ScriptVM> installVm_{pgScriptVM, &vm_};
    RecordingHost host_;
    ScopedGameHost installHost_{host_};
    std::array<SpecialScreenRow, kSpecialScreenRows> rows_{};
    ChangeCdRunner previousRunner_ = nullptr;
    std::vector<testkit::ExamRow> table_;
    Inventory inventory_;
};

// Row 2 holds values the effects code treats as out of range (300, -1, 255); parsing must keep
// them raw so ApplyExamEffects can skip them itself.
TEST(ExamRecordsTest, ParsesEveryFieldAndRefusesWhatTheFileDoesNotHold) {
    std::vector<testkit::ExamRow> rows(3);
    rows[2].items = {2, 300, -1, 7};
    rows[2].byteVar = 900;
    rows[2].value = 0xAB;
    rows[2].topics = {3, 255};
    rows[2].destinations = {255, 59};
    rows[2].flags = 0x11;
    rows[2].discMask = 4;
    rows[2].file = 9;
    rows[2].event = 1000;
    const std::vector<uint8_t> table = testkit::ExamTableBytes(rows);
    ExamRecord r;
    ASSERT_TRUE(ParseExamRecord(table, 2, r));
    EXPECT_EQ(r.items, (std::array<int16_t, 4>{2, 300, -1, 7}));
    EXPECT_EQ(r.byteVar, 900);
    EXPECT_EQ(r.value, 0xAB);
    EXPECT_EQ(r.topics[0], 3);
    EXPECT_EQ(r.destinations[1], 59);
    EXPECT_EQ(r.flags, 0x11);
    EXPECT_EQ(r.discMask, 4);
    EXPECT_EQ(r.file, 9);
    EXPECT_EQ(r.event, 1000);

    EXPECT_FALSE(ParseExamRecord(table, 3, r));  // not below the count
    EXPECT_FALSE(ParseExamRecord(table, -1, r));
    // A header claiming 9 records over a 3-row body: record 2 still lies inside the bytes, record
    // 3 is counted but its bytes are missing, so it is refused.
    const std::vector<uint8_t> overstated = testkit::ExamTableBytes(rows, 9);
    EXPECT_TRUE(ParseExamRecord(overstated, 2, r));
    EXPECT_FALSE(ParseExamRecord(overstated, 3, r));  // counted, but past the end
    // A header count of 0xFFFF yields a count of 0, and so does a buffer of five bytes.
    const std::vector<uint8_t> negative = testkit::ExamTableBytes(rows, 0xFFFF);
    EXPECT_EQ(ExamRecordCount(negative), 0);
    EXPECT_EQ(ExamRecordCount(std::vector<uint8_t>(5, 1)), 0);
}

// Item 185 gives ExamW.182: items 182 to 189 share one narration file, while 190 keeps its own; a
// variant above 0 adds its digit after ExamW, e.g. ExamW1.112.
TEST(ExamRecordsTest, NarrationNames) {
    const std::string base = "C:\\DATA\\EXAM\\EXAM.";
    struct Case {
        int item;
        int variant;
        const char* expected;
    } cases[] = {
        {7, 0, "C:\\DATA\\EXAM\\ExamW.007"},    {185, 0, "C:\\DATA\\EXAM\\ExamW.182"},
        {182, 0, "C:\\DATA\\EXAM\\ExamW.182"},  {189, 0, "C:\\DATA\\EXAM\\ExamW.182"},
        {190, 0, "C:\\DATA\\EXAM\\ExamW.190"},  {112, 1, "C:\\DATA\\EXAM\\ExamW1.112"},
        {181, 2, "C:\\DATA\\EXAM\\ExamW2.181"},
    };
    for (const Case& c : cases) {
        char ext[8];
        std::snprintf(ext, sizeof ext, "%03d", c.item);
        EXPECT_EQ(ExamNarrationPath(base + ext, c.item, c.variant), c.expected) << c.item;
    }
    // The only dot in this path is in a folder name, and the result is an empty path.
    EXPECT_EQ(ExamNarrationPath("C:\\DATA.X\\EXAM", 7, 0), "");
}

// Each case lists the record's four item ids for item 20; changes counts state writes, e.g.
// listing 21 and 22 adds two items and uses up 20, giving 3, while listing 20 itself keeps it and
// adds 23, giving 1. The mark bit is set in every case.
TEST_F(ExamineTest, EffectsOfARecord) {
    struct Case {
        const char* name;
        std::array<int16_t, 4> items;
        bool kept;
        std::vector<int> added;
        int changes;
    } cases[] = {
        {"nothing listed: used up", {-1, -1, -1, -1}, false, {}, 1},
        {"itself listed: kept", {-1, 20, -1, -1}, true, {}, 0},
        {"others: added and used up", {21, -1, 22, -1}, false, {21, 22}, 3},
        {"itself and another", {20, 23, -1, -1}, true, {23}, 1},
        {"out of range: skipped", {-2, 384, 30000, -1}, false, {}, 1},
    };
    for (const Case& c : cases) {
        // Reset per case so items added by one case are not already in the list for the next.
        gGameState.ResetGame();
        gGameState.SetItemState(20, kStateInList);
        // A fresh row keeps fields from an earlier case out of this record.
        table_[20] = testkit::ExamRow{};
        table_[20].items = c.items;
        WriteTable();
        ASSERT_EQ(inventory_.ReadExamRecord(20), 1) << c.name;
        EXPECT_EQ(inventory_.ApplyExamEffects(), c.changes) << c.name;
        EXPECT_EQ(ItemState(20), c.kept ? kStateInList | kStateMark : kStateUsed | kStateMark)
            << c.name;
        for (int added : c.added)
            EXPECT_EQ(ItemState(added), kStateInList) << c.name << " " << added;
    }
}

TEST_F(ExamineTest, VariablesTopicsDestinationsAndEvents) {
    gGameState.SetTopicState(4, kStateInList | kStateUsed);  // used: stays as it is
    gGameState.SetState(kTopicStates, 4, kStateUsed);
    table_[20].items = {20, -1, -1, -1};
    table_[20].byteVar = 300;
    table_[20].value = 9;
    table_[20].topics = {3, 4};
    // Destination 12 opens and the travel strip is refreshed once; 255 in the second slot is
    // skipped, and destination 59 stays closed because neither page is held.
    table_[20].destinations = {12, 255};
    table_[20].event = 77;
    WriteTable();
    ASSERT_EQ(inventory_.ReadExamRecord(20), 1);
    inventory_.ApplyExamEffects();
    EXPECT_EQ(gGameState.GetByteVar(300), 9);
    EXPECT_EQ(gGameState.GetState(kTopicStates, 3), kStateInList);
    EXPECT_EQ(gGameState.GetState(kTopicStates, 4), kStateUsed);
    EXPECT_EQ(gGameState.GetState(kDestinationStates, 12), kStateInList);
    EXPECT_EQ(host_.stripRefreshes, 1);
    EXPECT_TRUE(gGameState.GetState(kEventFlags, 77) & 1);
    EXPECT_EQ(gGameState.GetState(kDestinationStates, 59), 0);

    // Fields beyond the record's arrays are skipped rather than written elsewhere.
    table_[21].items = {21, -1, -1, -1};
    // Every field here lies beyond its array (byte variables, topics, destinations, events), and
    // 254 is out of range where 255 was empty; none of them may land in another part of the state
    // record.
    table_[21].byteVar = 5000;
    table_[21].topics = {200, 254};
    table_[21].destinations = {128, 254};
    table_[21].event = 2000;
    // Item 21 is already listed and marked and the record lists it, so the item effects write
    // nothing either, and the whole record can be compared byte for byte.
    gGameState.SetItemState(21, kStateInList | kStateMark);
    WriteTable();
    ASSERT_EQ(inventory_.ReadExamRecord(21), 1);
    // The snapshot is taken after reading the record, so only ApplyExamEffects is measured.
    const std::vector<uint8_t> same(gGameState.Record(), gGameState.Record() + kGameStateSize);
    inventory_.ApplyExamEffects();
    EXPECT_EQ(std::vector<uint8_t>(gGameState.Record(), gGameState.Record() + kGameStateSize),
              same);
}

TEST_F(ExamineTest, DestinationFiftyNineOpensWhenBothPagesAreHeld) {
    table_[20].items = {20, -1, -1, -1};
    WriteTable();
    gGameState.SetItemState(112, kStateInList);
    ASSERT_EQ(inventory_.ReadExamRecord(20), 1);
    inventory_.ApplyExamEffects();
    EXPECT_EQ(gGameState.GetState(kDestinationStates, 59), 0);
    gGameState.SetItemState(114, kStateUsed);
    // The record read once is applied again; with 112 listed and 114 used both pages count as held
    // and destination 59 opens.
    inventory_.ApplyExamEffects();
    EXPECT_EQ(gGameState.GetState(kDestinationStates, 59), kStateInList);
    gGameState.SetTravelState(59, kStateUsed);
    // Once destination 59 is used, a later application leaves it used instead of putting it back
    // in the list.
    inventory_.ApplyExamEffects();
    EXPECT_EQ(gGameState.GetState(kDestinationStates, 59), kStateUsed);
}

TEST_F(ExamineTest, MarkingKeepsTheListBitAndHappensOnce) {
    gGameState.SetItemState(40, kStateInList);
    gGameState.stateChanged = 0;
    // The mark is ORed in, so the list bit and the item's place at the head of the list stay.
    inventory_.MarkExamined(40);
    EXPECT_EQ(ItemState(40), kStateInList | kStateMark);
    EXPECT_EQ(gGameState.stateChanged, 1);
    EXPECT_EQ(gGameState.ListId(kItemList, 0), 40);
    gGameState.stateChanged = 0;
    // A second mark on a marked item writes nothing and adds no score.
    inventory_.MarkExamined(40);
    EXPECT_EQ(gGameState.stateChanged, 0);
    EXPECT_EQ(gGameState.Word(kScoreOffset), 0);
    // Ids below 0 or at kItemCount; the test only requires these calls to return without touching
    // state.
    inventory_.MarkExamined(-3);
    inventory_.MarkExamined(kItemCount);
}

TEST_F(ExamineTest, NoRecordOnlyRefreshes) {
    EXPECT_EQ(inventory_.ExamineItem(20), 0);  // no exam.dat
    // Ten rows only, so item 20 is past the count and is treated as having no record.
    table_.resize(10);
    WriteTable();
    EXPECT_EQ(inventory_.ExamineItem(20), 0);  // beyond the count
    EXPECT_TRUE(host_.viewers.empty());
    EXPECT_EQ(gGameState.stateChanged, 0);
}

// Item 102 uses screen row 4 with argument 0 and sets event 323 on every run; only outcome 1
// applies the record, and the record lists nothing, so 102 ends used.
TEST_F(ExamineTest, ItemWithAScreenRunsItAndAppliesTheRecordWhenSolved) {
    table_[102].items = {-1, -1, -1, -1};
    table_[102].byteVar = 50;
    table_[102].value = 1;
    WriteTable();
    gGameState.SetItemState(102, kStateInList);
    gOutcome = 3;  // skipped: only the mark
    inventory_.ExamineItem(102);
    EXPECT_EQ(gScreensRun, std::vector<int>{400});
    EXPECT_TRUE(gGameState.GetState(kEventFlags, 323) & 1);
    EXPECT_EQ(ItemState(102), kStateInList | kStateMark);
    EXPECT_EQ(gGameState.GetByteVar(50), 0);
    gOutcome = 1;  // solved: the record
    inventory_.ExamineItem(102);
    EXPECT_EQ(ItemState(102), kStateUsed | kStateMark);
    EXPECT_EQ(gGameState.GetByteVar(50), 1);
    EXPECT_TRUE(host_.viewers.empty());
    // Cleared so the third run starts from nothing: a final state of the mark alone shows the lost
    // outcome applied no record.
    gGameState.SetItemState(102, kStateClear);
    gGameState.SetByteVar(50, 0);
    gOutcome = 5;  // lost: only the mark
    inventory_.ExamineItem(102);
    EXPECT_EQ(gGameState.GetByteVar(50), 0);
    EXPECT_EQ(ItemState(102), kStateMark);

    // Item 109 runs row 26 with argument 1 and sets event 329.
    table_[109].items = {109, -1, -1, -1};
    WriteTable();
    inventory_.ExamineItem(109);
    EXPECT_EQ(gScreensRun.back(), 2601);  // screen 26, argument 1
    EXPECT_TRUE(gGameState.GetState(kEventFlags, 329) & 1);
}

TEST_F(ExamineTest, ThePictureOrTextPageGoesToTheViewer) {
    // Item 20 asks for narration and a text page; item 21 asks for neither and gets narration -1
    // and textPage 0.
    table_[20].flags = kExamHasNarration | kExamTextPage;
    table_[20].discMask = 4;  // every examine file is on disc 1
    table_[21].flags = 0;
    WriteTable();
    inventory_.ExamineItem(20);
    inventory_.ExamineItem(21);
    ASSERT_EQ(host_.viewers.size(), 2u);
    EXPECT_EQ(host_.viewers[0].item, 20);
    EXPECT_EQ(host_.viewers[0].textPage, 1);
    // The record names no file, so hasFile is 0; narration 0 is the plain variant.
    EXPECT_EQ(host_.viewers[0].hasFile, 0);
    EXPECT_EQ(host_.viewers[0].narration, 0);
    EXPECT_EQ(host_.viewers[0].show, 1);
    EXPECT_EQ(host_.viewers[0].discMask, 1);
    EXPECT_EQ(host_.viewers[1].textPage, 0);
    EXPECT_EQ(host_.viewers[1].narration, -1);
    // After the viewer returns, the record's effects still run: a default row lists no items, so
    // 20 is used up.
    EXPECT_EQ(ItemState(20), kStateUsed | kStateMark);
}

TEST_F(ExamineTest, AnimationMovieOrMissingFile) {
    for (int item : {30, 31, 32, 132})
        table_[item].file = 7;
    WriteTable();
    // Item 30's file does not start with RIFF and goes to the viewer with hasFile 1; files
    // starting with RIFF are played as movies instead.
    PutExamFile(30, std::string("\0\0\0\0\x12\xAF\0\0", 8) + "flic");
    PutExamFile(31, "RIFF\0\0\0\0AVI movie");
    PutExamFile(132, "RIFF\0\0\0\0AVI movie");
    inventory_.ExamineItem(30);
    ASSERT_EQ(host_.viewers.size(), 1u);
    EXPECT_EQ(host_.viewers[0].hasFile, 1);
    inventory_.ExamineItem(31);
    ASSERT_EQ(host_.movies.size(), 1u);
    // A movie replaces the viewer entirely and is played without any wait.
    EXPECT_EQ(host_.movies[0], "C:\\DATA\\EXAM\\EXAM.031");
    EXPECT_EQ(host_.viewers.size(), 1u);
    EXPECT_EQ(host_.waited, 0);
    // A file that does not open is tried three times, then the viewer reports it.
    inventory_.ExamineItem(32);
    // Item 32 has no file on the drive; the retries wait 500 ms in all before the viewer is still
    // called with hasFile 1.
    EXPECT_EQ(host_.waited, 500);
    ASSERT_EQ(host_.viewers.size(), 2u);
    EXPECT_EQ(host_.viewers[1].hasFile, 1);
    EXPECT_EQ(ItemState(32), kStateUsed | kStateMark);  // the effects still apply
    // A movie of item 132 is followed by its narration alone.
    inventory_.ExamineItem(132);
    ASSERT_EQ(host_.viewers.size(), 3u);
    EXPECT_EQ(host_.viewers[2].show, 0);
    EXPECT_EQ(host_.viewers[2].narration, 0);
    EXPECT_EQ(host_.viewers[2].textPage, 0);
}

TEST_F(ExamineTest, ItemNinetyThreeScoresOnceAndMoreForGamers) {
    // Each level starts from a reset game; two examines add 10 points at level 0 and 20 at level
    // 1, once only, and leave byte variable 292 at 1.
    for (int level : {0, 1}) {
        gGameState.ResetGame();
        gGameState.SetByte(kPlayLevelOffset, static_cast<uint8_t>(level));
        table_[93].items = {93, -1, -1, -1};
        WriteTable();
        inventory_.ExamineItem(93);
        inventory_.ExamineItem(93);
        EXPECT_EQ(gGameState.Word(kScoreOffset), level == 1 ? 20 : 10);
        EXPECT_EQ(gGameState.GetByteVar(292), 1);
    }
}

TEST_F(ExamineTest, NarrationVariants) {
    for (int item : {112, 114, 49})
        table_[item].flags = kExamHasNarration;
    WriteTable();
    // Item 112 uses narration 0 until items 105 and 114 are both marked, then variant 1.
    inventory_.ExamineItem(112);
    EXPECT_EQ(host_.viewers.back().narration, 0);
    gGameState.SetItemState(105, kStateMark);
    gGameState.SetItemState(114, kStateMark);
    inventory_.ExamineItem(112);
    EXPECT_EQ(host_.viewers.back().narration, 1);
    gGameState.SetState(kItemStates, 112, kStateMark);
    // With 112 marked, item 114 also uses variant 1.
    inventory_.ExamineItem(114);
    EXPECT_EQ(host_.viewers.back().narration, 1);
    inventory_.ExamineItem(49);
    EXPECT_EQ(host_.viewers.back().narration, 0);
    // Item 49 loses its narration (-1) once topic 24 is in the list.
    gGameState.SetTopicState(24, kStateInList);
    inventory_.ExamineItem(49);
    EXPECT_EQ(host_.viewers.back().narration, -1);
}

TEST_F(ExamineTest, ACancelledDiscPromptChangesNothing) {
    // Disc 1 is now mapped to a CD-ROM drive labelled MUSIC, so examining goes through the disc
    // prompt, and the runner answers gCdAnswer.
    drive_.AddDrive('E', plat::DRIVE_CDROM, "MUSIC");
    settings_.discMap[0] = 'E';
    ScanDiscDrives();
    table_[20].items = {-1, -1, -1, -1};
    table_[20].event = 5;
    WriteTable();
    gGameState.SetItemState(20, kStateInList);
    gGameState.stateChanged = 0;
    gCdAnswer = 2;
    inventory_.ExamineItem(20);
    // With the prompt answered 2, examining stops before the viewer: the item is not marked, event
    // 5 is not set and stateChanged stays 0.
    EXPECT_TRUE(host_.viewers.empty());
    EXPECT_EQ(ItemState(20), kStateInList);
    EXPECT_FALSE(gGameState.GetState(kEventFlags, 5) & 1);
    EXPECT_EQ(gGameState.stateChanged, 0);
}

}  // namespace
