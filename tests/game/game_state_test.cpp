/*
 * Tests the game state record, a fixed-layout byte array read and written at the save-format
 * offsets, along with the counters and timers kept beside it. Each test builds a fresh GameState
 * after a headless backend whose virtual clock is pinned at 1000 and does not move on reads, so
 * tick-based results depend only on explicit Set and Advance calls. Tests drive the state through
 * its setters and read it back through Byte, Word, Dword and the list accessors. They check the
 * values and also that calls with out-of-range arguments write nothing. Some tests install
 * neighbour objects or a recording host to see what ResetGame tells them, and in what order.
 */
#include "game/game_state.h"

#include <gtest/gtest.h>

#include "app/game_services.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/game_settings.h"
#include "engine/world_view.h"
#include "game/inventory.h"
#include "game/script_vm.h"
#include "interface/game_screen.h"
#include "interface/travel_strip.h"
#include "platform/backend.h"
#include "platform/headless_backend.h"
#include "testkit/recording_panels.h"
#include "testkit/scoped_install.h"

namespace {

// Offsets are the save format; each is pinned to the number the files use.
static_assert(kNameOffset == 1 && kPlayerVarsOffset == 33 && kKeyBindingsOffset == 65);
static_assert(kPlayLevelOffset == 97 && kNewGameOffset == 98);
static_assert(kRoomOffset == 256 && kViewpointOffset == 258 && kSceneOffset == 259);
static_assert(kSceneActiveOffset == 261 && kRememberedRoomOffset == 262);
static_assert(kSceneEntryOffset == 265 && kMoneyOffset == 267 && kScoreOffset == 269);
static_assert(kTimerStartOffset == 271 && kTimerRemainingOffset == 335);
// The gaps between neighbouring offsets give array sizes used below: the word variables run from
// 1479 to 1511, which is 16 words of 2 bytes.
static_assert(kTimerActiveOffset == 399 && kByteVarsOffset == 455 && kWordVarsOffset == 1479);
static_assert(kItemStatesOffset == 1511 && kItemListOffset == 1895);
static_assert(kTopicStatesOffset == 2673 && kTopicListOffset == 2801);
static_assert(kEventFlagsOffset == 3067 && kHintStatesOffset == 4091);
static_assert(kDestinationStatesOffset == 4219 && kDestinationListOffset == 4347);
static_assert(kTravelBackupStatesOffset == 4613 && kTravelBackupHeadOffset == 4741);
static_assert(kTravelBackupIdsOffset == 4751 && kCameraOffset == 5008);
static_assert(kContactStatesOffset == 5036 && kContactListOffset == 5061);
static_assert(kContactFlagsOffset == 5121 && kPuzzleBuffersOffset == 5146);
static_assert(kTravelBackupHeldOffset == 7077 && kPuzzleSolvedOffset == 7078);
// The character flags run from 7872 to the end of the 8192-byte record, which is 20 slots of 16
// bytes.
static_assert(kPreferredDiscOffset == 7090 && kCharacterFlagsOffset == 7872);

class GameStateTest : public testing::Test {
protected:
    // The backend must exist before the clock reference is taken from it and before GameState is
    // built, which is why scoped_ is declared first and state_ last. A step per read of zero keeps
    // the clock still unless a test moves it.
    GameStateTest()
        : scoped_(std::make_unique<plat::HeadlessBackend>()),
          clock_(static_cast<plat::HeadlessBackend&>(scoped_.Get()).Time()) {
        clock_.SetStepPerRead(0);
        clock_.Set(1000);
        state_ = std::make_unique<GameState>();
    }

    // Reads a state list in stored order, front first, through ListCount and ListId, so list
    // checks can compare plain vectors.
    std::vector<int> Ids(const StateList& list) const {
        std::vector<int> ids;
        for (int i = 0; i < state_->ListCount(list); ++i)
            ids.push_back(state_->ListId(list, i));
        return ids;
    }

    plat::ScopedBackend scoped_;
    ScopedGameServices services_;
    plat::VirtualClock& clock_;
    std::unique_ptr<GameState> state_;
};

TEST_F(GameStateTest, ResetGameStartsTheStory) {
    GameState& s = *state_;
    // Offset 97 lies inside the first 256 bytes, the player record, which ResetGame keeps; money
    // at 267 is game state and is cleared.
    s.SetByte(kPlayLevelOffset, 1);
    s.SetByte(kMoneyOffset, 9);
    s.SetByte(kHintStatesOffset, 0);
    s.stateChanged = 0;
    s.ResetGame();
    EXPECT_EQ(s.Byte(kPlayLevelOffset), 1);  // the player record stays
    EXPECT_EQ(s.Byte(kMoneyOffset), 0);
    // ResetGame marks the game as started and copies the player's play level byte into a byte
    // variable.
    EXPECT_EQ(s.GetByteVar(kStartedVar), 1);
    EXPECT_EQ(s.GetByteVar(kPlayLevelVar), 1);
    // A fresh story has topic 3 listed at state 1, topic 39 at state 2 but unlisted, destination 1
    // and contact 15 listed, and the first hint at state 1.
    EXPECT_EQ(Ids(kTopicList), std::vector<int>{3});
    EXPECT_EQ(s.GetState(kTopicStates, 3), 1);
    EXPECT_EQ(s.GetState(kTopicStates, 39), 2);
    EXPECT_EQ(Ids(kDestinationList), std::vector<int>{1});
    EXPECT_EQ(Ids(kContactList), std::vector<int>{15});
    EXPECT_EQ(s.GetState(kHintStates, 0), 1);
    EXPECT_EQ(s.stateChanged, 1);
    EXPECT_EQ(s.activeTimerCount, 0);
    // lastTick takes the clock reading of 1000, so later timer updates count from there.
    EXPECT_EQ(s.lastTick, 1000u);
}

TEST_F(GameStateTest, ResetGameTellsTheNeighboursThatExist) {
    testkit::RecordingInventory inventory;
    // The strip is handed over to the screen, so a plain reference is kept first to read its
    // selection afterwards.
    auto ownedStrip = std::make_unique<TravelStrip>();
    TravelStrip& strip = *ownedStrip;
    GameScreen screen(std::move(ownedStrip));
    ScriptVM vm;
    testkit::ScopedInstall installInventory(pgInventory, &inventory);
    testkit::ScopedInstall installGameScreen(pgGameScreen, &screen);
    testkit::ScopedInstall installScriptVM(pgScriptVM, &vm);
    // Non-default selection and volumes, so the checks below can only pass if ResetGame cleared
    // them.
    strip.SetSelection(4);
    vm.SetNextVolume(40);
    gGameState.SetByteVar(kDefaultVolumeVar, 7);
    gGameState.ResetGame();
    // One inventory refresh with repaint 0, the strip's selection cleared, and the default volume
    // variable back at 100.
    EXPECT_EQ(inventory.refreshes, 1);
    EXPECT_EQ(inventory.lastRepaint, 0);
    EXPECT_EQ(strip.Selection(), TravelStrip::kNoSelection);
    EXPECT_EQ(gGameState.GetByteVar(kDefaultVolumeVar), 100);
    EXPECT_EQ(vm.NextVolume(), 100);  // the one-shot volume was dropped
    vm.SetNextVolume(40);
    EXPECT_EQ(vm.NextVolume(), 40);
    gGameState.SetByteVar(kDefaultVolumeVar, 0);
    EXPECT_EQ(vm.NextVolume(), 100);
}

// Notes each call ResetGame makes of the host, with the game-state steps done by then.
class ResetRecordingHost : public GameHost {
public:
    void SetScriptVolumes(int defaultPercent, int nextPercent) override {
        Log("volumes " + std::to_string(defaultPercent) + " " + std::to_string(nextPercent));
    }
    void RefreshInventory(int repaint) override { Log("inventory " + std::to_string(repaint)); }
    void ClearResponses() override { Log("responses"); }
    void ClearTravelSelection() override { Log("travel"); }

    // Each entry appends the started and play-level byte variables as they are at the moment of
    // the call, which shows how far ResetGame had got.
    void Log(std::string call) {
        calls.push_back(call + " started " + std::to_string(gGameState.GetByteVar(kStartedVar)) +
                        " level " + std::to_string(gGameState.GetByteVar(kPlayLevelVar)));
    }
    std::vector<std::string> calls;
};

TEST_F(GameStateTest, ResetGameAsksTheHostForVolumesThenInventoryInItsOrder) {
    ResetRecordingHost host;
    ScopedGameHost install(host);
    gGameState.SetByte(kPlayLevelOffset, 2);
    // Started is cleared first, so a 1 in the log can only come from ResetGame.
    gGameState.SetByteVar(kStartedVar, 0);
    gGameState.ResetGame();
    // Started is already 1 when the volumes are set, with default 100 and next 0, but level 2 is
    // copied only after that call and before the inventory refresh. Responses and the travel
    // selection are cleared last, in that order.
    const std::vector<std::string> expected = {
        "volumes 100 0 started 1 level 0", "inventory 0 started 1 level 2",
        "responses started 1 level 2", "travel started 1 level 2"};
    EXPECT_EQ(host.calls, expected);
}

// One row of the table: topic-state writes applied after a reset, then the expected topic list and
// the final state of topic 7.
struct ListCase {
    const char* name;
    std::vector<std::pair<int, int>> steps;  // {id, state}
    std::vector<int> list;
    int stateOf7;
};

// Together the rows give the rules of SetTopicState. State 1 puts a new id in front of 3 from the
// reset and leaves an id that is already listed where it is. State 2 takes the id out and freezes
// it against later values other than 8. State 8 clears the byte and the entry. State 4 only marks
// the byte; a later 1 lists the id with state 5, keeping the mark. State 0 clears everything, and
// other values such as 5 change only the byte.
TEST_F(GameStateTest, UpdateStateListTable) {
    const ListCase cases[] = {
        {"add", {{7, 1}}, {7, 3}, 1},
        {"add twice changes only the byte", {{7, 1}, {5, 1}, {7, 1}}, {5, 7, 3}, 1},
        {"used leaves the list", {{7, 1}, {7, 2}}, {3}, 2},
        {"used ignores later states", {{7, 2}, {7, 1}, {7, 4}, {7, 0}}, {3}, 2},
        {"eight clears a used id", {{7, 1}, {7, 2}, {7, 8}}, {3}, 0},
        {"eight removes a listed id", {{7, 1}, {7, 8}}, {3}, 0},
        {"mark only", {{7, 4}}, {3}, 4},
        {"mark kept", {{7, 4}, {7, 1}}, {7, 3}, 5},
        {"zero clears the mark", {{7, 4}, {7, 1}, {7, 0}}, {3}, 0},
        {"other states only the byte", {{7, 1}, {7, 5}}, {7, 3}, 5},
    };
    for (const ListCase& c : cases) {
        // Each row starts from a fresh story, so no row can leak into the next.
        state_->ResetGame();
        for (auto [id, value] : c.steps)
            state_->SetTopicState(id, value);
        EXPECT_EQ(Ids(kTopicList), c.list) << c.name;
        EXPECT_EQ(state_->GetState(kTopicStates, 7), c.stateOf7) << c.name;
    }
}

TEST_F(GameStateTest, TopicZeroAndDestinationOneStayFirst) {
    GameState& s = *state_;
    // Removing topic 3 empties the list, so 0 is the only entry before 5 arrives.
    s.SetTopicState(3, 0);
    s.SetTopicState(0, 1);
    // Topic 5 goes after 0 rather than in front, because topic 0 keeps first place; a plain add
    // would have given {5, 0}.
    s.SetTopicState(5, 1);
    EXPECT_EQ(Ids(kTopicList), (std::vector<int>{0, 5}));
    s.SetTravelState(7, 1);
    EXPECT_EQ(Ids(kDestinationList), (std::vector<int>{1, 7}));
    // Destination 9 goes right behind the pinned 1 and ahead of the older 7.
    s.SetTravelState(9, 1);
    EXPECT_EQ(Ids(kDestinationList), (std::vector<int>{1, 9, 7}));
    // Only the topic rule swaps; a list applied from data takes the ids as they come.
    const uint8_t pairs[] = {6, 1, 5, 2, 0xFF, 9, 1};
    // Id and state pairs are applied up to the 0xFF id. Topic 6 goes in front of 0 with no swap,
    // topic 5 at state 2 leaves the list, and the pair after the marker is not applied.
    s.ApplyTopicList(pairs, sizeof(pairs));
    EXPECT_EQ(Ids(kTopicList), (std::vector<int>{6, 0}));
    const uint8_t unterminated[] = {8, 1, 10};
    // The complete pair is applied, while the trailing byte that has no state is not.
    s.ApplyTopicList(unterminated, sizeof(unterminated));
    EXPECT_EQ(Ids(kTopicList), (std::vector<int>{8, 6, 0}));
}

TEST_F(GameStateTest, ClosedDestinationIsAByteWriteOnly) {
    GameScreen screen(std::make_unique<TravelStrip>());
    testkit::ScopedInstall installGameScreen(pgGameScreen, &screen);
    // Destination 3 is a sub-destination of the travel table: never in the list.
    GameState& s = *state_;
    // Even though the destination is never listed, the byte write still counts as a change.
    s.stateChanged = 0;
    s.SetTravelState(3, 1);
    EXPECT_EQ(Ids(kDestinationList), std::vector<int>{1});
    EXPECT_EQ(s.GetState(kDestinationStates, 3), 1);
    EXPECT_EQ(s.stateChanged, 1);
    s.SetTravelState(3, 2);
    // State 8 still clears the byte of an unlisted id after state 2.
    s.SetTravelState(3, 8);
    EXPECT_EQ(s.GetState(kDestinationStates, 3), 0);
}

TEST_F(GameStateTest, TravelBackupIsTakenOnceAndRestored) {
    GameState& s = *state_;
    s.SetTravelState(4, 1);
    // The first save copies the live list {1, 4} and sets the held byte.
    s.SaveTravelStates();
    EXPECT_EQ(s.Byte(kTravelBackupHeldOffset), 1);
    s.SetTravelState(5, 1);
    s.SaveTravelStates();  // held: the first backup stays
    // Destination 4 at state 2 leaves the live list, giving {1, 5}.
    s.SetTravelState(4, 2);
    EXPECT_EQ(Ids(kDestinationList), (std::vector<int>{1, 5}));
    // Restoring brings back the first backup whole: 4 is listed again, 5's state returns to 0 and
    // the held byte is dropped.
    s.RestoreTravelStates();
    EXPECT_EQ(Ids(kDestinationList), (std::vector<int>{1, 4}));
    EXPECT_EQ(s.GetState(kDestinationStates, 5), 0);
    EXPECT_EQ(s.Byte(kTravelBackupHeldOffset), 0);
    // With no backup held, restoring leaves 6 where SetTravelState put it, behind the pinned 1.
    s.SetTravelState(6, 1);
    s.RestoreTravelStates();  // nothing held: nothing changes
    EXPECT_EQ(Ids(kDestinationList), (std::vector<int>{1, 6, 4}));
}

TEST_F(GameStateTest, TimersCountInTenthsWithACarry) {
    GameState& s = *state_;
    // The carry is a global, so each timer test zeroes it. An update at an unchanged clock counts
    // no time.
    gTimerCarry = 0;
    s.UpdateTimers();
    s.StartTimer(0, 10);
    s.StartTimer(5, 1);
    // 250 ms go into an empty carry, and one step is taken per 100 ms while the carry stays above
    // 100: 250, then 150, then 50. That is two steps, so timer 0 drops from 10 to 8, timer 5 ends,
    // and 50 ms carry over.
    clock_.Advance(250);
    s.UpdateTimers();
    EXPECT_EQ(s.TimerRemaining(0), 8);
    EXPECT_EQ(s.TimerActive(5), 0);  // 1 is below the 2 steps taken
    EXPECT_EQ(s.activeTimerCount, 1);
    EXPECT_EQ(gTimerCarry, 50u);
    clock_.Advance(50);  // carry exactly 100: nothing yet
    s.UpdateTimers();
    EXPECT_EQ(s.TimerRemaining(0), 8);
    EXPECT_EQ(gTimerCarry, 100u);
    // A carry of 101 is above 100, so one step is taken and 1 is left.
    clock_.Advance(1);
    s.UpdateTimers();
    EXPECT_EQ(s.TimerRemaining(0), 7);
    EXPECT_EQ(gTimerCarry, 1u);
    // The starting value stays in the record while only the remaining count falls.
    EXPECT_EQ(s.Word(kTimerStartOffset), 10);
}

TEST_F(GameStateTest, TimerRestartAndWrap) {
    GameState& s = *state_;
    gTimerCarry = 0;
    s.StartTimer(1, 5);
    s.lastTick = 1000;
    clock_.Set(5000);
    s.restartRequest = 1;  // time spent in the hint screen does not count
    // With the request set, the 4000 ms since lastTick are skipped: no step is taken and the
    // request is cleared.
    s.UpdateTimers();
    EXPECT_EQ(s.TimerRemaining(1), 5);
    EXPECT_EQ(s.restartRequest, 0);
    s.lastTick = 0xFFFFFF00u;  // the tick count wraps: the carry becomes now
    clock_.Set(350);
    // The carry is 350: 350, 250, 150, then 50, three steps, so the timer falls from 5 to 2.
    s.UpdateTimers();
    EXPECT_EQ(s.TimerRemaining(1), 2);
    EXPECT_EQ(gTimerCarry, 50u);
    EXPECT_EQ(s.lastTick, 350u);
    // A timer at exactly 0 stays active until the next step.
    clock_.Advance(200);
    s.UpdateTimers();
    EXPECT_EQ(s.TimerRemaining(1), 0);
    EXPECT_EQ(s.TimerActive(1), 1);
    // A carry of 150 gives one more step, which takes the timer past 0 and ends it, leaving no
    // active timer.
    clock_.Advance(100);
    s.UpdateTimers();
    EXPECT_EQ(s.TimerActive(1), 0);
    EXPECT_EQ(s.activeTimerCount, 0);
}

TEST_F(GameStateTest, PuzzleBuffersKeepZeroOrRetag) {
    GameState& s = *state_;
    int size = 0;
    // Buffer 3 begins 161 + 95 bytes into the puzzle area. Its first 4 bytes hold a tag, and the
    // 71 bytes after the tag are the data returned, with their size reported through the last
    // argument.
    uint8_t* data = s.PuzzleState(3, 1, &size);
    EXPECT_EQ(size, 75 - 4);
    EXPECT_EQ(data, s.Record() + kPuzzleBuffersOffset + 161 + 95 + 4);
    // Asking with the clear flag writes index 3's tag in front of the data.
    EXPECT_EQ(s.Dword(kPuzzleBuffersOffset + 161 + 95), 0x2020FC03u);
    data[0] = 42;
    EXPECT_EQ(s.PuzzleState(3, 0, nullptr)[0], 42);  // keep
    s.SetDword(kPuzzleBuffersOffset + 161 + 95, 0x2020FB04u);
    EXPECT_EQ(s.PuzzleState(3, 0, nullptr)[0], 0);  // another tag: zeroed and retagged
    EXPECT_EQ(s.Dword(kPuzzleBuffersOffset + 161 + 95), 0x2020FC03u);
    data[0] = 43;
    s.SetDword(kPuzzleBuffersOffset + 161 + 95, 0x202000FFu);
    EXPECT_EQ(s.PuzzleState(3, 0, nullptr)[0], 43);  // the tag of 255 matches any index
    EXPECT_EQ(s.PuzzleState(3, 1, nullptr)[0], 0);   // clear
    // The last buffer ends where the backup flag begins.
    s.PuzzleState(21, 1, &size);
    // Buffer 21 has 27 data bytes after its 4-byte tag, so the tag sits 31 bytes before the
    // backup-held byte at 7077.
    EXPECT_EQ(size, 27);
    EXPECT_EQ(s.Dword(kTravelBackupHeldOffset - 31), 0x2020EA15u);
    // Index 30 and index 0 use the shared buffer outside the record.
    uint8_t* shared = s.PuzzleState(30, 0, &size);
    EXPECT_EQ(size, 396);
    // The shared buffer lies outside the record's bytes.
    EXPECT_TRUE(shared < s.Record() || shared >= s.Record() + kGameStateSize);
    // The byte four before the data holds the index that last took the buffer, here 30.
    EXPECT_EQ(shared[-4], 30);
    EXPECT_EQ(shared[-3], 0xE1);
    EXPECT_EQ(s.PuzzleState(0, 0, nullptr), shared);
}

TEST_F(GameStateTest, PuzzleSolvedBits) {
    GameState& s = *state_;
    // Solved bits are packed 32 to a dword from kPuzzleSolvedOffset. Bit 0 makes the first dword
    // 1, bit 33 sets bit 1 of the second (2), and bit 95 sets bit 31 of the third. Index 96 lies
    // past the three dwords and is dropped, so the preferred-disc byte 12 bytes on stays 0.
    s.SetPuzzleSolved(0);
    s.SetPuzzleSolved(33);
    s.SetPuzzleSolved(95);
    s.SetPuzzleSolved(96);
    EXPECT_TRUE(s.IsPuzzleSolved(33));
    EXPECT_FALSE(s.IsPuzzleSolved(32));
    EXPECT_FALSE(s.IsPuzzleSolved(96));
    EXPECT_EQ(s.Dword(kPuzzleSolvedOffset), 1u);
    EXPECT_EQ(s.Dword(kPuzzleSolvedOffset + 4), 2u);
    EXPECT_EQ(s.Dword(kPuzzleSolvedOffset + 8), 0x80000000u);
    EXPECT_EQ(s.Byte(kPreferredDiscOffset), 0);
}

TEST_F(GameStateTest, CharacterFlagsOnlyForTwentyCharacters) {
    GameState& s = *state_;
    uint8_t flags[16];
    std::memset(flags, 0xAB, sizeof(flags));
    // Slot 19 covers 7872 + 19 * 16 = 8176 up to 8191, the record's last byte. Slots 20 and -1 are
    // refused, reading them gives zeros, and CharacterSlot(20) is null.
    s.SetCharacterFlags(19, flags);
    EXPECT_EQ(s.Byte(kGameStateSize - 1), 0xAB);
    s.SetCharacterFlags(20, flags);
    s.SetCharacterFlags(-1, flags);
    uint8_t out[16];
    // The output is prefilled with 0x55, so zeros can only come from the read.
    std::memset(out, 0x55, sizeof(out));
    s.GetCharacterFlags(20, out);
    const uint8_t zeros[16] = {};
    EXPECT_EQ(std::memcmp(out, zeros, 16), 0);
    s.GetCharacterFlags(19, out);
    EXPECT_EQ(std::memcmp(out, flags, 16), 0);
    EXPECT_EQ(s.CharacterSlot(20), nullptr);
}

TEST_F(GameStateTest, IndicesOutsideTheArraysAreIgnored) {
    GameState& s = *state_;
    // A snapshot of the whole record is compared after one out-of-range call of each setter, and
    // none of them may write anything.
    std::vector<uint8_t> before(s.Record(), s.Record() + kGameStateSize);
    s.SetByteVar(1024, 9);
    s.SetByteVar(-1, 9);
    s.SetWordVar(16, 9);
    s.SetState(kPlayerVars, 32, 9);
    s.SetState(kHintStates, 128, 9);
    s.StartTimer(32, 9);
    s.SetItemState(384, 1);
    s.SetTopicState(128, 1);
    s.SetTravelState(128, 1);
    s.SetContactState(25, 1);
    s.SetPuzzleSolved(-1);
    EXPECT_EQ(std::vector<uint8_t>(s.Record(), s.Record() + kGameStateSize), before);
    // Out-of-range reads give 0, and an out-of-range timer start does not count as active.
    EXPECT_EQ(s.GetByteVar(5000), 0);
    EXPECT_EQ(s.GetWordVar(16), 0);
    EXPECT_EQ(s.TimerRemaining(40), 0);
    EXPECT_EQ(s.activeTimerCount, 0);
    // Word variable 15 is the last one: 1479 + 15 * 2 = 1509, two bytes before the item states,
    // where -2 is stored as 0xFFFE.
    s.SetWordVar(15, -2);
    EXPECT_EQ(s.GetWordVar(15), -2);
    EXPECT_EQ(s.Word(kItemStatesOffset - 2), 0xFFFE);
}

TEST_F(GameStateTest, ADamagedListCountStaysInsideTheList) {
    GameState& s = *state_;
    // A damaged count of 60000 reads as kContactCount, so list walks and writes stay within the
    // ids.
    s.SetWord(kContactListOffset, 60000);
    EXPECT_EQ(s.ListCount(kContactList), kContactCount);
    s.SetContactState(3, 1);  // full: not added past the ids
    // Removing contact 15 lowers the clamped count by one, and the byte after the list stays
    // untouched.
    s.SetContactState(15, 0);
    EXPECT_EQ(s.ListCount(kContactList), kContactCount - 1);
    EXPECT_EQ(s.Byte(kContactFlagsOffset), 0);
}

TEST_F(GameStateTest, ItemPointsFromATable) {
    GameState& s = *state_;
    const uint8_t table[] = {5,  0, 10,   0,    7, 0, 0xFB, 0xFF, 7, 0,
                             50, 0, 0xFF, 0xFF, 0, 0, 9,    0,    1, 0};
    // AddItemPoints looks up the item's id in the table and adds its signed points to the score
    // word, so item 7 takes the score from 0 to -5. Lookups stop at the end marker and at a short
    // table, so the next two calls change nothing, and item 5 then brings the score to 5.
    s.AddItemPoints(7, table, sizeof(table));
    EXPECT_EQ(static_cast<int16_t>(s.Word(kScoreOffset)), -5);
    s.AddItemPoints(9, table, sizeof(table));  // after the end marker
    s.AddItemPoints(5, table, 3);              // cut short
    EXPECT_EQ(static_cast<int16_t>(s.Word(kScoreOffset)), -5);
    s.AddItemPoints(5, table, sizeof(table));
    EXPECT_EQ(s.Word(kScoreOffset), 5);
}

TEST_F(GameStateTest, NewPlayerAndKeyBindings) {
    // The installed default settings hold the built-in key bindings, which NewPlayer and
    // ResetKeyBindings copy.
    GameSettings defaults("Default.ini");
    for (int i = 0; i < kKeyBindingCount; ++i)
        defaults.keyBindings[i] = gDefaultKeyBindings[i];
    testkit::ScopedInstall installDefaultSettings(pgDefaultSettings, &defaults);
    GameState& s = *state_;
    // Offset 120 lies in the player record, and NewPlayer must zero it.
    s.SetByte(120, 7);
    // The name field holds 31 characters and a terminator, so the long name is cut to its first
    // 31.
    s.NewPlayer("A name far longer than thirty-one characters", 1);
    EXPECT_EQ(s.Byte(kValidOffset), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Record() + kNameOffset)),
              "A name far longer than thirty-o");
    EXPECT_EQ(s.Byte(kPlayLevelOffset), 1);
    EXPECT_EQ(s.Byte(120), 0);
    EXPECT_EQ(s.Byte(kKeyBindingsOffset), 38);
    EXPECT_EQ(s.Byte(kKeyBindingsOffset + 16), 80);
    uint8_t keys[kKeyBindingBytes];
    // Bindings round-trip through Get and Set. ResetKeyBindings fills the caller's buffer with the
    // defaults and leaves the record's bindings as they were.
    s.GetKeyBindings(keys);
    keys[0] = 87;
    s.SetKeyBindings(keys);
    EXPECT_EQ(s.Byte(kKeyBindingsOffset), 87);
    uint8_t fresh[kKeyBindingBytes] = {};
    s.ResetKeyBindings(fresh);
    EXPECT_EQ(fresh[0], 38);
    EXPECT_EQ(s.Byte(kKeyBindingsOffset), 87);
    // A null name leaves an empty name.
    s.NewPlayer(nullptr, 0);
    EXPECT_EQ(s.Byte(kNameOffset), 0);
}

TEST_F(GameStateTest, CameraAndHeights) {
    WorldView view;
    testkit::ScopedInstall installWorldView(pgWorldView, &view);
    GameState& s = *state_;
    CameraState camera;
    camera.x = 100;
    camera.z = -200;
    camera.height = 80;
    // Height limits are kept in units of 1/4096, so 300 << 12 stands for 300.
    camera.upperLimit = 300 << 12;
    camera.stair = 3;
    view.SetCameraState(&camera);
    // A marker at offset 26 shows whether StoreCamera writes the stair position.
    s.SetWord(kCameraOffset + 26, 9);
    // StoreCamera copies the view's camera into the record: x at +0, z at +2 and the upper limit
    // at +18.
    s.StoreCamera();
    EXPECT_EQ(s.Word(kCameraOffset), 100);
    EXPECT_EQ(static_cast<int16_t>(s.Word(kCameraOffset + 2)), -200);
    EXPECT_EQ(s.Dword(kCameraOffset + 18), 300u << 12);
    // Without a world the view has no stair position: the saved one stays.
    EXPECT_EQ(s.Word(kCameraOffset + 26), 9);
    // The height setters push to the view without disturbing other camera fields. The rest height
    // and both limits are also stored at +12, +14 and +18, the limits multiplied by 4096.
    s.SetEyeHeight(96);
    view.GetCameraState(&camera);
    EXPECT_EQ(camera.height, 96);
    EXPECT_EQ(camera.x, 100);
    s.SetRestHeight(64);
    s.SetLowerHeightLimit(-2);
    s.SetUpperHeightLimit(10);
    view.GetCameraState(&camera);
    EXPECT_EQ(camera.restHeight, 64);
    EXPECT_EQ(s.Word(kCameraOffset + 12), 64);
    EXPECT_EQ(static_cast<int32_t>(s.Dword(kCameraOffset + 14)), -2 * 4096);
    EXPECT_EQ(s.Dword(kCameraOffset + 18), 10u << 12);
    EXPECT_EQ(camera.upperLimit, 10 << 12);
}

}  // namespace
