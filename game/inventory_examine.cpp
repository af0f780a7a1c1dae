// The examine command of the inventory: the exam.dat record of the item, the special screens of
// a few items, the examine file shown by the viewer or played as a movie, and the effects.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/debug_log.h"
#include "core/disc_locator.h"
#include "core/file_manager.h"
#include "game/data_files.h"
#include "game/exam_records.h"
#include "game/game_events.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "game/script_vm.h"
#include "platform/files.h"

namespace {

constexpr const char* kExamTable = "exam.dat";

// Items that have a screen of their own instead of an examine file.
struct ScreenItem {
    int16_t item;
    std::array<int16_t, 2> events;  // -1 none
    int8_t screen;
    int8_t argument;
};
// ExamineItem finds a row by item and marks both of its events done before running the row's
// screen with its argument. Slots holding -1 are skipped.
constexpr ScreenItem kScreenItems[] = {
    {38, {48, -1}, 2, 0},    {68, {487, 609}, 7, 0},  {102, {323, -1}, 4, 0},
    {109, {329, -1}, 26, 1}, {110, {326, -1}, 26, 0}, {111, {334, -1}, 8, 0},
    {125, {347, -1}, 25, 0}, {146, {419, -1}, 5, 0},  {191, {554, -1}, 1, 0},
    {242, {139, -1}, 7, 1},  {247, {419, 696}, 5, 1},
};

constexpr int kGamerLevel = 1;
constexpr uint8_t kPuzzleSolved = 1;
// The first examine of this item sets kFirstLookVar and adds 10 points, or 20 at the gamer play
// level. Later examines add nothing.
constexpr int kFirstLookItem = 93;
constexpr int kFirstLookVar = 292;
constexpr int kFirstLookPoints = 10;
// The pair items A and B, with kMarkedPairWith, decide the forced narration in ShowExamineFile. A
// and B together open kTravelPairDestination in ApplyExamEffects.
constexpr int kMarkedPairA = 112;
constexpr int kMarkedPairB = 114;
constexpr int kMarkedPairWith = 105;
constexpr int kTopicGatedItem = 49;
constexpr int kTopicGate = 24;
constexpr int kTravelPairDestination = 59;
// Items whose movie is followed by their narration with captions alone.
constexpr int kNarratedMovieItems[] = {132, 156};

// A file that never opens costs three tries with two pumped waits of 250 ms, 500 ms in all.
constexpr int kOpenTries = 3;
constexpr int kOpenRetryMs = 250;
constexpr int kFileProbeSize = 8;
constexpr uint8_t kFlicMagicLow = 0x12;
constexpr uint8_t kFlicMagicHigh = 0xAF;

const ScreenItem* FindScreenItem(int item) {
    for (const ScreenItem& row : kScreenItems)
        if (row.item == item) return &row;
    return nullptr;
}

void AddScore(int points) {
    const int16_t score = static_cast<int16_t>(gGameState.Word(kScoreOffset));
    // The sum is stored truncated to 16 bits.
    gGameState.SetWord(kScoreOffset, static_cast<uint16_t>(score + points));
    gGameState.stateChanged = 1;
}

bool IsMarked(int item) {
    return (gGameState.GetState(kItemStates, item) & kStateMark) != 0;
}

bool InRange(int value, int count, const char* what) {
    if (value >= 0 && value < count) return true;
    DebugPrint(1, "exam.dat: %s %d out of range\n", what, value);
    return false;
}

// The first bytes of the file at 'path', opened directly; false when it cannot be opened.
bool ProbeFile(const std::string& path, std::array<uint8_t, kFileProbeSize>& head) {
    for (int attempt = 0; attempt < kOpenTries; ++attempt) {
        if (attempt > 0) Host().WaitPumping(kOpenRetryMs);
        const plat::FileHandle file = plat::CreateFile(path.c_str(), plat::GENERIC_READ,
                                                       plat::FILE_SHARE_READ, plat::OPEN_EXISTING);
        if (file == plat::INVALID_HANDLE_VALUE) continue;
        // The buffer is zeroed first, so any bytes a short file does not supply read as 0.
        head.fill(0);
        plat::_lread(file, head.data(), kFileProbeSize);
        plat::CloseHandle(file);
        return true;
    }
    return false;
}

}  // namespace

int Inventory::ReadExamRecord(int n) {
    if (pgFileManager == nullptr) return 0;
    FileEntry* file = pgFileManager->Open(kExamTable, plat::OF_READ);
    if (file == nullptr) return 0;
    const int32_t size = pgFileManager->Size(file);
    // A zero size parses an empty buffer, since 0 bytes read matches the size. A negative size
    // fails the comparison below.
    std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    const int32_t read =
        bytes.empty() ? 0 : pgFileManager->Read(file, bytes.data(), static_cast<int32_t>(size));
    (void)pgFileManager->Close(file);
    if (read != size) {
        DebugPrint(1, "exam.dat: read %d of %d bytes\n", read, size);
        return 0;
    }
    ExamRecord record;
    if (!ParseExamRecord(bytes, n, record)) return 0;
    // Only a successful parse replaces the examined item and record; a failure leaves the previous
    // ones.
    examItem_ = n;
    examRecord_ = record;
    return 1;
}

void Inventory::MarkExamined(int item) {
    if (!InRange(item, kItemCount, "item")) return;
    const uint8_t state = gGameState.GetState(kItemStates, item);
    // Each item is marked and scored at most once; later calls return here.
    if (state & kStateMark) return;
    // The mark is set on its own: the list update would drop the in-list bit beside it.
    gGameState.SetState(kItemStates, item, static_cast<uint8_t>(state | kStateMark));
    gGameState.stateChanged = 1;
    // The examine points table has no rows.
    gGameState.AddItemPoints(item, nullptr, 0);
}

int Inventory::ApplyExamEffects() {
    const int item = examItem_;
    const ExamRecord& r = examRecord_;
    int changes = 0;
    MarkExamined(item);
    bool keep = false;
    // Items the record lists are added to the list. Listing the examined item itself keeps it;
    // otherwise it becomes used below.
    for (const int16_t other : r.items) {
        if (other == item) {
            keep = true;
            continue;
        }
        if (other == kExamNone || !InRange(other, kItemCount, "item")) continue;
        gGameState.SetItemState(other, kStateInList);
        ++changes;
    }
    if (!keep && InRange(item, kItemCount, "item")) {
        gGameState.SetItemState(item, kStateUsed);
        ++changes;
    }
    if (r.byteVar != kExamNone && InRange(r.byteVar, kByteVars.count, "byte variable"))
        gGameState.SetByteVar(r.byteVar, r.value);
    for (const uint8_t topic : r.topics) {
        if (topic == kExamNoId || !InRange(topic, kTopicCount, "topic")) continue;
        // Only a topic in state 0 is added, so a topic that already has a state keeps it.
        if (gGameState.GetState(kTopicStates, topic) == 0)
            gGameState.SetTopicState(topic, kStateInList);
    }
    for (const uint8_t destination : r.destinations) {
        if (destination == kExamNoId || !InRange(destination, kDestinationCount, "destination"))
            continue;
        gGameState.SetTravelState(destination, kStateInList);
        // The travel strip is refreshed once for each destination added.
        Host().RefreshTravelStrip(1, -1);
    }
    // This check runs on every examine. Once A and B both have any state, the destination is
    // offered again whenever it is not used.
    if (gGameState.GetState(kItemStates, kMarkedPairB) != 0 &&
        gGameState.GetState(kItemStates, kMarkedPairA) != 0 &&
        !(gGameState.GetState(kDestinationStates, kTravelPairDestination) & kStateUsed)) {
        gGameState.SetTravelState(kTravelPairDestination, kStateInList);
        Host().RefreshTravelStrip(1, -1);
    }
    if (r.event != kExamNone && InRange(r.event, kEventCount, "event")) MarkEventDone(r.event);
    return changes;
}

int Inventory::ExamineItem(int item) {
    // A failed read skips the examine but still compacts and refreshes below.
    if (ReadExamRecord(item)) {
        RescanDiscLabels();
        // Every examine file lies on the first disc.
        examRecord_.discMask = 1;
        // Any nonzero file value becomes 1.
        if (examRecord_.file != 0) examRecord_.file = 1;
        if (const ScreenItem* screen = FindScreenItem(item)) {
            for (const int16_t event : screen->events)
                if (event != -1) MarkEventDone(event);
            if (pgScriptVM != nullptr)
                pgScriptVM->RunSpecialScreen(screen->screen, screen->argument, 0);
            else
                DebugPrint(1, "Examine: no interpreter to run screen %d\n", screen->screen);
            // The mark is given whatever the outcome. A later ApplyExamEffects calls MarkExamined
            // again, but it returns early then.
            MarkExamined(item);
            // Only a solved screen gives the record: skipped (3) and lost (5) share its bit 0.
            if (gGameState.GetByteVar(kPuzzleOutcomeVar) == kPuzzleSolved) ApplyExamEffects();
        } else if (ShowExamineFile(item)) {
            ApplyExamEffects();
        }
    }
    // Gaps are closed from the first shown position onward, and the slots are redrawn without a
    // repaint.
    Compact(0);
    Refresh(0);
    return 0;
}

bool Inventory::ShowExamineFile(int item) {
    const ExamRecord& r = examRecord_;
    // kFirstLookVar makes this award happen once per game state.
    if (item == kFirstLookItem && gGameState.GetByteVar(kFirstLookVar) == 0) {
        gGameState.SetByteVar(kFirstLookVar, 1);
        AddScore(kFirstLookPoints);
        if (gGameState.Byte(kPlayLevelOffset) == kGamerLevel) AddScore(kFirstLookPoints);
        gGameState.stateChanged = 1;
    }
    if (DriveForDisc(r.discMask, 1) == 0) return false;

    // -1 means no narration, 0 uses the record's narration and 1 is forced when the other two pair
    // items are both marked. The gated item loses its narration once either of the gate topic's
    // two low state bits is set.
    int narration = (r.flags & kExamHasNarration) ? 0 : -1;
    if (item == kMarkedPairA && IsMarked(kMarkedPairWith) && IsMarked(kMarkedPairB)) narration = 1;
    if (item == kMarkedPairB && IsMarked(kMarkedPairWith) && IsMarked(kMarkedPairA)) narration = 1;
    if (item == kTopicGatedItem && (gGameState.GetState(kTopicStates, kTopicGate) & 3) != 0)
        narration = -1;

    ExamineRequest request;
    request.item = item;
    request.textPage = (r.flags & kExamTextPage) ? 1 : 0;
    request.narration = narration;
    request.show = 1;
    request.discMask = r.discMask;
    if (r.file != 0) {
        std::string path;
        std::array<uint8_t, kFileProbeSize> head{};
        const bool opened = ExamFilePath(item, r.discMask, path) && ProbeFile(path, head);
        // A file that cannot be found or opened goes to the viewer with hasFile set. So does a
        // file whose bytes 4 and 5 match the two Flic constants. Any other file is played as a
        // movie from its path.
        if (!opened || (head[4] == kFlicMagicLow && head[5] == kFlicMagicHigh)) {
            request.hasFile = 1;
            (void)Host().RunExamineViewer(request);
        } else {
            Host().PlayMovieAndClose(path.c_str());
            for (const int narrated : kNarratedMovieItems) {
                if (item != narrated) continue;
                // For the listed items, the movie is followed by a second viewer run with show 0
                // and narration 0, giving the narration with captions alone.
                ExamineRequest after;
                after.item = item;
                after.textPage = 0;
                after.hasFile = 1;
                after.narration = 0;
                after.show = 0;
                after.discMask = r.discMask;
                (void)Host().RunExamineViewer(after);
            }
        }
    } else {
        // A record without a file still opens the viewer, for its text page or narration.
        request.hasFile = 0;
        (void)Host().RunExamineViewer(request);
    }
    return true;
}
