// Game events, score and hints, and the launcher of the hint screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/file_manager.h"
#include "core/game_settings.h"
#include "core/program_resources.h"
#include "game/game_events.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "platform/backend.h"
#include "platform/headless_backend.h"
#include "platform/message_box.h"
#include "platform/resource_module.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"
#include "windows/msg_box.h"
#include "windows/resource32.h"

namespace {

int16_t Score() {
    // The score word is read as a signed 16-bit value.
    return static_cast<int16_t>(gGameState.Word(kScoreOffset));
}
bool Done(int event) {
    // An event counts as done when bit 0 of its flag byte is set.
    return gGameState.GetState(kEventFlags, event) & 1;
}
uint8_t Hint(int hint) {
    return gGameState.GetState(kHintStates, hint);
}

class GameEventsTest : public ::testing::Test {
protected:
    GameEventsTest() : backend_(std::make_unique<plat::HeadlessBackend>()) {
        gGameState.NewPlayer("Ann", 0);
        gGameState.ResetGame();
        // stateChanged is cleared so tests can see MarkEventDone set it.
        gGameState.stateChanged = 0;
    }
    plat::ScopedBackend backend_;
};

TEST_F(GameEventsTest, AnEventScoresOnce) {
    MarkEventDone(40);
    EXPECT_TRUE(Done(40));
    EXPECT_EQ(Score(), 1);
    EXPECT_EQ(gGameState.stateChanged, 1);
    // Marking an event a second time adds no further point.
    MarkEventDone(40);
    EXPECT_EQ(Score(), 1);
}

TEST_F(GameEventsTest, ANegativeEventScoresNothingButItsImpliedEventsDo) {
    // A negative id marks the event without scoring it. With -38, the implied events 111 and 125
    // still score one each, giving 2, and hints 11 and 12 unlock.
    MarkEventDone(-40);
    EXPECT_TRUE(Done(40));
    EXPECT_EQ(Score(), 0);
    MarkEventDone(-38);
    EXPECT_TRUE(Done(38));
    EXPECT_TRUE(Done(111));
    EXPECT_TRUE(Done(125));
    EXPECT_EQ(Score(), 2);
    EXPECT_EQ(Hint(11), kHintAvailable);
    EXPECT_EQ(Hint(12), kHintAvailable);
}

TEST_F(GameEventsTest, ImpliedEventsAndUnlockedHints) {
    MarkEventDone(38);
    // 38 scores 3: itself plus its implied events 111 and 125.
    EXPECT_EQ(Score(), 3);
    EXPECT_EQ(Hint(11), kHintAvailable);
    EXPECT_EQ(Hint(12), kHintAvailable);
    MarkEventDone(38);
    EXPECT_EQ(Score(), 3);
    // An implied event already achieved scores nothing; the new one does.
    MarkEventDone(107);
    MarkEventDone(47);
    EXPECT_EQ(Score(), 5);
    // A chain: 335 implies four, unlocks three hints and uses up one.
    MarkEventDone(335);
    // 335 adds 5: one point for itself and one for each of its four implied events.
    EXPECT_EQ(Score(), 10);
    EXPECT_EQ(Hint(38), kHintAvailable);
    EXPECT_EQ(Hint(39), kHintAvailable);
    EXPECT_EQ(Hint(40), kHintAvailable);
    EXPECT_EQ(Hint(37), kHintUsed);
}

TEST_F(GameEventsTest, AUsedHintStaysUsed) {
    gGameState.SetState(kHintStates, 11, kHintUsed);
    MarkEventDone(38);
    // An unlock never turns a used hint back into an available one.
    EXPECT_EQ(Hint(11), kHintUsed);
    EXPECT_EQ(Hint(12), kHintAvailable);
    // A later unlock of a hint used up meanwhile.
    MarkEventDone(150);  // uses up 14, makes 24 available
    EXPECT_EQ(Hint(14), kHintUsed);
    EXPECT_EQ(Hint(24), kHintAvailable);
    MarkEventDone(231);  // uses up 24
    EXPECT_EQ(Hint(24), kHintUsed);
}

TEST_F(GameEventsTest, AUsedHintAchievesItsLinkedEvents) {
    // MarkLinkedEvents(71) marks event 469 for one point; 70 has no link, so the score stays the
    // same.
    MarkLinkedEvents(71);
    EXPECT_TRUE(Done(469));
    EXPECT_EQ(Score(), 1);
    MarkLinkedEvents(70);
    EXPECT_EQ(Score(), 1);
}

TEST_F(GameEventsTest, HintsAndEventsOutsideTheTablesChangeNothing) {
    // The whole record is copied so any stray write by out-of-range ids shows up. INT_MIN and
    // INT_MAX are included so both negation and range checks are exercised.
    const std::vector<uint8_t> before(gGameState.Record(), gGameState.Record() + kGameStateSize);
    MarkEventDone(1024);
    MarkEventDone(-1024);
    MarkEventDone(INT_MIN);
    MarkEventDone(INT_MAX);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), gGameState.Record()));
    // Event 554 names hint 565, beyond the 128 hints: only the event and its point change.
    MarkEventDone(554);
    EXPECT_EQ(Score(), 1);
    // Every byte except event 554's flag and the score offset must match the copy.
    for (int offset = 0; offset < kGameStateSize; ++offset) {
        if (offset == kEventFlagsOffset + 554 || offset == kScoreOffset) continue;
        ASSERT_EQ(gGameState.Record()[offset], before[offset]) << offset;
    }
}

// Counts of the lists in a table of {key, value..., -1} lists ending with -1.
int ListCount(std::span<const int16_t> table) {
    // In a table such as {5, 1, 2, -1, 7, 3, -1, -1}, lists are counted until an empty list or the
    // table's end, giving 2. The inner scan expects each list to end in -1.
    int lists = 0;
    size_t i = 0;
    while (i < table.size() && table[i] != -1) {
        ++lists;
        while (table[i] != -1)
            ++i;
        ++i;
    }
    return lists;
}

TEST(GameEventTablesTest, ShapesAndNoCycles) {
    // The implications are flat {cause, implied} pairs, 37 of them, followed by one closing -1,
    // which the i + 1 < size loop below skips.
    EXPECT_EQ(kEventImplications.size(), 37u * 2 + 1);
    EXPECT_EQ(kEventImplications.back(), -1);
    EXPECT_EQ(ListCount(kHintUnlocks), 15);
    EXPECT_EQ(ListCount(kHintUseUps), 11);
    EXPECT_EQ(ListCount(kHintLinks), 1);
    std::multimap<int, int> edges;
    for (size_t i = 0; i + 1 < kEventImplications.size(); i += 2)
        edges.emplace(kEventImplications[i], kEventImplications[i + 1]);
    // Depth-first search with colours: a grey node met again is a cycle.
    std::map<int, int> colour;
    // Colour 0 means unvisited, 1 is on the current path and 2 is finished. std::map's operator[]
    // starts unseen nodes at 0.
    std::function<bool(int)> cyclic = [&](int node) {
        colour[node] = 1;
        auto [from, to] = edges.equal_range(node);
        for (auto it = from; it != to; ++it) {
            if (colour[it->second] == 1) return true;
            if (colour[it->second] == 0 && cyclic(it->second)) return true;
        }
        colour[node] = 2;
        return false;
    };
    for (const auto& [cause, implied] : edges)
        if (colour[cause] == 0) {
            EXPECT_FALSE(cyclic(cause)) << cause;
        }
}

// A hint screen whose build and run are recorded.
struct ScreenLog {
    int made = 0;
    int destroyed = 0;
    int runs = 0;
};

class FakeHintScreen : public HintScreen {
public:
    // made and destroyed let tests check that every screen created is also destroyed.
    FakeHintScreen(ScreenLog& log, int built) : log_(log), built_(built) { ++log_.made; }
    ~FakeHintScreen() override { ++log_.destroyed; }
    // Built returns the build result the host was told to fake, which lets a test make the screen
    // report a failed build.
    int Built() const override { return built_; }
    int DoModal() override {
        ++log_.runs;
        return 1;
    }

private:
    ScreenLog& log_;
    int built_;
};

class HintHost : public GameHost {
public:
    std::unique_ptr<HintScreen> CreateHintScreen() override {
        // Returning null lets a test try a host that cannot create a hint screen at all.
        if (!makeScreen) return nullptr;
        return std::make_unique<FakeHintScreen>(log, built);
    }
    ScreenLog log;
    bool makeScreen = true;
    int built = 1;
};

class HintScreenTest : public GameEventsTest {
protected:
    HintScreenTest() : scoped_(host_) {
        // The players directory exists so switching level can write the player file.
        std::filesystem::create_directories(drive_.Host("players"));
        settings_.hints = 1;
        gGameState.restartRequest = 0;
    }
    // The boxes the headless back end showed.
    static std::vector<plat::MessageBoxLog::Shown> Boxes() {
        return static_cast<plat::HeadlessBackend&>(plat::GetBackend()).MessageBoxes().History();
    }
    static void Answer(int id) {
        static_cast<plat::HeadlessBackend&>(plat::GetBackend()).MessageBoxes().QueueAnswer(id);
    }

    testkit::TempDrive drive_;
    FileManager files_{16};
    HintHost host_;
    ScopedGameHost scoped_;
    // Members initialise in declaration order. Resources are installed before resources_ wraps the
    // module, and each install is made after the object it points to, so installs are released
    // first on destruction.
    bool installed_ = InstallProgramResources();
    Resource32 resources_{plat::GetModuleHandle(nullptr)};
    GameSettings settings_{"Dak.ini"};
    testkit::ScopedInstall<Resource32> installRes_{pgRes, &resources_};
    testkit::ScopedInstall<GameSettings> installSettings_{pgUserSettings, &settings_};
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
};

TEST_F(HintScreenTest, ShownAtEntertainmentWithHintsOn) {
    // Success returns 1, runs the screen once, destroys it, sets restartRequest and shows no box.
    EXPECT_EQ(RunHintScreen(), 1);
    EXPECT_EQ(host_.log.runs, 1);
    EXPECT_EQ(host_.log.destroyed, 1);
    EXPECT_EQ(gGameState.restartRequest, 1);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(HintScreenTest, HintsSwitchedOffShowABox) {
    settings_.hints = 0;
    EXPECT_EQ(RunHintScreen(), 0);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.flags, plat::MB_OK);
    EXPECT_EQ(boxes[0].request.caption, "Hint System");
    EXPECT_EQ(boxes[0].request.text.rfind("The hint system has been disabled", 0), 0u);
    EXPECT_EQ(host_.log.runs, 0);
    // Whether or not a screen was made, none is left undestroyed.
    EXPECT_EQ(host_.log.destroyed, host_.log.made);
}

TEST_F(HintScreenTest, GamerAnsweringNoKeepsTheLevel) {
    gGameState.SetByte(kPlayLevelOffset, 1);
    Answer(plat::IDNO);
    // A No answer returns 0 and keeps Gamer level 1. The screen is built and destroyed without
    // running, and no player file is written.
    EXPECT_EQ(RunHintScreen(), 0);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.flags, plat::MB_YESNO);
    EXPECT_EQ(boxes[0].request.text.rfind("Hints are unavailable while playing in Gamer mode.", 0),
              0u);
    EXPECT_EQ(gGameState.Byte(kPlayLevelOffset), 1);
    EXPECT_EQ(host_.log.runs, 0);
    EXPECT_EQ(host_.log.destroyed, 1);
    EXPECT_FALSE(drive_.Exists("players/ANN.PLR"));
}

TEST_F(HintScreenTest, GamerAnsweringYesSwitchesToEntertainmentAndHintsOn) {
    gGameState.SetByte(kPlayLevelOffset, 1);
    gGameState.SetByteVar(kPlayLevelVar, 1);
    settings_.hints = 0;
    Answer(plat::IDYES);
    // A Yes answer clears the level byte and variable, turns hints on and runs the screen. The
    // 256-byte player file is saved with level 0.
    EXPECT_EQ(RunHintScreen(), 1);
    EXPECT_EQ(gGameState.Byte(kPlayLevelOffset), 0);
    EXPECT_EQ(gGameState.GetByteVar(kPlayLevelVar), 0);
    EXPECT_EQ(settings_.hints, 1);
    EXPECT_EQ(host_.log.runs, 1);
    const std::string stored = drive_.Get("players/ANN.PLR");
    ASSERT_EQ(stored.size(), 256u);
    EXPECT_EQ(stored[kPlayLevelOffset], 0);
}

TEST_F(HintScreenTest, AFailedBuildShowsNothing) {
    host_.built = 0;
    // A screen whose build fails is destroyed without running, and a host that makes no screen
    // also returns 0.
    EXPECT_EQ(RunHintScreen(), 0);
    EXPECT_EQ(host_.log.runs, 0);
    EXPECT_EQ(host_.log.destroyed, 1);
    host_.makeScreen = false;
    EXPECT_EQ(RunHintScreen(), 0);
}

}  // namespace
