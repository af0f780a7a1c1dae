/*
 * Runs the circuit board screen on top of the jigsaw dialog. Load checks the size of the board
 * member and creates the clock; Init moves pieces 0 and 3 off the board, loads the wiring and
 * starts timing. After a piece is released, Refresh re-marks every piece's links, traces both
 * circuits into routeA_ and routeB_, and redraws the board while a route is or was shown; a count_
 * of 2 ends the dialog. In the alarm mode a 55 ms timer counts ticks_ down through the stages and
 * plays each stage's speech, and the destructor writes the time left back to the game's alarm
 * timer.
 */
#include "puzzles/circuit_puzzle.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/byte_reader.h"
#include "core/debug_log.h"
#include "core/file_faults.h"
#include "core/file_manager.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/font.h"
#include "graphics/ink_key.h"
#include "puzzles/puzzle_clock.h"
#include "puzzles/puzzle_dlg.h"
#include "puzzles/puzzle_shared.h"
#include "windows/mouse_man.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

namespace {

constexpr const char* kBoardFile = "circuit.dat";
constexpr int kIntroDir = 96;
constexpr int kIntroFile = 6;
constexpr uint8_t kIntroDone = 0x01;
constexpr int kAlarmDir = 62;
constexpr uint8_t kAlarmPending = 0x02;
constexpr int kTickMs = 55;
constexpr int kEntertainmentSeconds = 300;
constexpr int kGamerSeconds = 120;
constexpr int kFlashTop = 447;
constexpr int kFlashPasses = 10;
constexpr int kFlashMs = 500;
constexpr int kRestartTenths = 300;
constexpr int kLiftAside = 1000;

bool AlarmOn() {
    return gGameState.GetByteVar(kCircuitAlarmVar) != 0;
}

}  // namespace

const CircuitSpeech kCircuitAlarmSpeech[kCircuitLastStage + 1] = {
    {-1, -1}, {39, -1}, {40, -1}, {41, 49}, {42, -1}, {43, -1},
    {44, 50}, {45, -1}, {46, 51}, {47, -1}, {48, -1},
};

// In the alarm mode each stage takes 30 seconds off 270 and the countdown's tenths add whole
// seconds: stage 2 with 600 tenths gives 60 + 270 - 60 = 270. Otherwise a gamer who has used 130
// seconds gets 120 - 130 = -10, which is raised to 1.
int CircuitClockSeconds(bool alarm, int stage, int countdown, bool gamer, int elapsed) {
    int seconds;
    if (alarm)
        seconds = stage < kCircuitLastStage ? countdown / 10 + 270 - 30 * stage : 1;
    else
        seconds = (gamer ? kGamerSeconds : kEntertainmentSeconds) - std::max(elapsed, 0);
    return std::max(seconds, 1);
}

CircuitPuzzle::CircuitPuzzle() : JigsawDlg(kCircuitRow) {}

// Without its board the circuit has no wiring and could never be closed.
std::vector<std::string> CircuitPuzzle::DataMembers() const {
    std::vector<std::string> members = PieceFiles();
    members.emplace_back(kBoardFile);
    return members;
}

bool CircuitPuzzle::Load() {
    if (!JigsawDlg::Load()) return false;
    if (!BoardIsWhole()) return false;
    alarm_ = AlarmOn();
    // The clock is owned here and deleted in the destructor. RestoreState sets its seconds again,
    // so Load must run first.
    clock_ = new PuzzleClock(this, kPuzzleClockId);
    clock_->secondsLeft = PuzzleAtGamerLevel() ? kGamerSeconds : kEntertainmentSeconds;
    // On the small screen the clock line at the top stays clear of dragged pieces.
    const Canvas* screen = WinScreen();
    if (screen != nullptr && screen->height < 600 && clock_->ClockFont() != nullptr)
        area_.top = clock_->ClockFont()->height;
    return true;
}

CircuitPuzzle::~CircuitPuzzle() {
    delete clock_;
    clock_ = nullptr;
    // Only an opened alarm screen hands time back. opened_ is set in Init, so a dialog that never
    // reached Init writes nothing.
    if (!alarm_ || !opened_) return;
    // The stage goes on counting outside the screen.
    if (pgWinMan != nullptr) pgWinMan->KillTimer(this, -1);
    gGameState.UpdateTimers();
    // If the script timer has run out meanwhile, it is started again so that its slot exists
    // before it is overwritten.
    if (!gGameState.TimerActive(kCircuitAlarmTimer))
        gGameState.StartTimer(kCircuitAlarmTimer, kRestartTenths);
    // The remaining time is overwritten with what ticks_ leaves: 200 ticks give 200 * 55 / 100 =
    // 110 tenths. The value is capped at 0xFFFF.
    gGameState.SetWord(kTimerRemainingOffset + 2 * kCircuitAlarmTimer,
                       static_cast<uint16_t>(std::min(CircuitTenthsFromTicks(ticks_), 0xFFFF)));
}

// A board of fewer cells than the circuit has leaves part of it unwired: it is damaged, and the
// screen does not open.
bool CircuitPuzzle::BoardIsWhole() const {
    FileEntry* library =
        pgFileManager != nullptr ? pgFileManager->Open(info_->library, 0) : nullptr;
    if (library == nullptr) return false;
    // The library is closed before the size is judged; a negative size is printed as 0.
    const int32_t size = pgFileManager->MemberSize(library, kBoardFile);
    (void)pgFileManager->Close(library);
    if (size >= kCircuitCells) return true;
    ReportFailure("CircuitPuzzle: %s holds %d of %d cells; the screen does not open\n", kBoardFile,
                  std::max(size, 0), kCircuitCells);
    NoteFileFault(FileFault::kNotRead, info_->library, FaultReason::kDamaged);
    return false;
}

void CircuitPuzzle::LoadBoard() {
    std::vector<uint8_t> data;
    FileEntry* library =
        pgFileManager != nullptr ? pgFileManager->Open(info_->library, 0) : nullptr;
    if (library != nullptr) {
        uint8_t* bytes = nullptr;
        const int32_t size = pgFileManager->ReadMember(library, kBoardFile, &bytes);
        // The buffer ReadMember hands out is owned here and freed when the scope ends, whatever
        // the size.
        std::unique_ptr<uint8_t[]> owned(bytes);
        // At most 256 bytes are kept; any extra bytes in a longer member are ignored.
        if (bytes != nullptr && size > 0) data.assign(bytes, bytes + std::min(size, kCircuitCells));
        (void)pgFileManager->Close(library);
    }
    if (static_cast<int>(data.size()) < kCircuitCells)
        DebugPrint(1, "CircuitPuzzle: %s holds %d of %d cells; the rest have no wiring\n",
                   kBoardFile, static_cast<int>(data.size()), kCircuitCells);
    // board_.Load zero-fills whatever the data does not cover.
    board_.Load(data);
}

void CircuitPuzzle::Init() {
    JigsawDlg::Init();
    // Set before anything else, so the destructor knows the alarm time must be handed back.
    opened_ = true;
    // The cross and the first straight piece take no part in play.
    for (int i : {0, 3})
        if (i < pieceCount_ && pieces_[i].rect.left < kLiftAside)
            pieces_[i].rect = MoveRect(pieces_[i].rect, kLiftAside, 0);
    LoadBoard();
    // The alarm's remaining tenths become 55 ms ticks: 110 tenths give 110 * 100 / 55 = 200.
    if (alarm_) ticks_ = CircuitTicksFromTenths(gGameState.TimerRemaining(kCircuitAlarmTimer));
    MouseMan* mouse = Mouse();
    if (mouse != nullptr) mouse->HideMouse(1);
    // Shown, not only painted: what the dialog saves from under it must be the screen beneath,
    // not its own board as it opened.
    ShowPuzzleBoard(*this);
    Refresh();
    // The intro plays only while its bit in onceFlags is clear, and then sets that bit.
    if (!(onceFlags & kIntroDone)) {
        PlayNarration(kIntroDir, kIntroFile, 1);
        onceFlags |= kIntroDone;
    }
    if (mouse != nullptr) mouse->ShowMouse();
    // Pieces restored in place may already close both circuits. Refresh has counted them, so the
    // screen ends as solved without starting the clock.
    if (count_ == 2) {
        gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
        clock_->Stop();
        EndDialog(0);
        return;
    }
    clock_->Start();
    // The alarm tick runs only in the alarm mode; OnTimer counts it down.
    if (alarm_ && pgWinMan != nullptr) pgWinMan->SetTimer(this, kCircuitAlarmTick, kTickMs);
}

void CircuitPuzzle::Paint() {
    JigsawDlg::Paint();
    // The base paints the pieces alone; a repaint keeps the routes shown.
    if (shown_ != 0) DrawBoard();
    if (clock_ != nullptr) clock_->Paint();
}

void CircuitPuzzle::RebuildLinks() {
    board_.ClearPieceLinks();
    // Each piece's index serves as its kind, so all pieces past index 3 take mask row 3. Pieces
    // moved aside by 1000 lie off the board and add no links.
    for (int i = 0; i < pieceCount_; ++i)
        board_.MarkPieceLinks(pieces_[i].rect.left, pieces_[i].rect.top, i, pieces_[i].orientation);
}

int CircuitPuzzle::IsSolved() {
    // The base's drop asks too; the screen's own release decides after the drop.
    if (dropping_) return 0;
    int count = 0;
    // Each trace starts from an empty route of length kCircuitNoRoute, so a circuit that was
    // closed before but is broken now counts as open.
    for (CircuitRoute* route : {&routeA_, &routeB_}) {
        *route = CircuitRoute{};
        board_.Trace(route == &routeA_ ? kCircuitA : kCircuitB, route);
        if (route->length != kCircuitNoRoute) ++count;
    }
    count_ = count;
    return count_ == 2 ? 1 : 0;
}

void CircuitPuzzle::DrawPath(Canvas* canvas, const CircuitRoute& route, int dx, int dy) {
    // The path is drawn over the smaller of the recorded length and the number of stored cells.
    const int length = std::min<int>(route.length, static_cast<int>(route.cells.size()));
    if (canvas == nullptr || route.length == kCircuitNoRoute || length < 2) return;
    CanvasStateSaver saved(canvas);
    canvas->SetInk(InkCopy, -1);
    canvas->SetColor(kCircuitRouteColor);
    canvas->fillFlag = 1;
    // Each pair of neighbouring cells becomes a filled bar 3 pixels across. Cells 48 and 49 give
    // the points (161, 151) and (182, 151), so the bar runs from x 161 to 182 and from y 150 to
    // 152.
    for (int k = 0; k + 1 < length; ++k) {
        const Point a = CircuitCellPoint(route.cells[static_cast<size_t>(k)]);
        const Point b = CircuitCellPoint(route.cells[static_cast<size_t>(k + 1)]);
        if (a.x == b.x)
            canvas->Rectangle(dx + a.x - 1, dy + std::min(a.y, b.y), dx + a.x + 1,
                              dy + std::max(a.y, b.y));
        else
            canvas->Rectangle(dx + std::min(a.x, b.x), dy + a.y - 1, dx + std::max(a.x, b.x),
                              dy + a.y + 1);
    }
}

void CircuitPuzzle::DrawPaths(Canvas* canvas, int dx, int dy) {
    DrawPath(canvas, routeA_, dx, dy);
    DrawPath(canvas, routeB_, dx, dy);
}

void CircuitPuzzle::Refresh() {
    RebuildLinks();
    (void)IsSolved();
    // When no route is shown and none is closed, the board already matches. Otherwise it is
    // redrawn, which also wipes routes that have just opened.
    if (shown_ == 0 && count_ == 0) return;
    shown_ = count_;
    DrawBoard();
}

void CircuitPuzzle::DrawBoard() {
    // Starting from the background copy removes any route that is no longer closed. The pieces
    // then go on top, in stack_ order.
    CopyCanvasRect(work_.get(), background_.get(), kCircuitBoardRect);
    DrawPaths(work_.get(), 0, 0);
    for (int i : stack_)
        DrawPiece(pieces_[i], work_.get(), 0);
    CopyToScreen(kCircuitBoardRect);
}

void CircuitPuzzle::GrabPiece(JigsawPiece& piece, int x, int y) {
    // With no route shown, the base's grab is enough. With a route shown, the board must be
    // redrawn without the lifted piece's links.
    if (shown_ == 0) {
        JigsawDlg::GrabPiece(piece, x, y);
        return;
    }
    PushFront(piece);
    // These two copies leave work_ free of the piece before the routes and the other pieces are
    // drawn back.
    RestoreBackground(piece);
    CopyCanvasRect(work_.get(), background_.get(), kCircuitBoardRect);
    // Traced as if the piece were gone: a route through it vanishes as it is lifted.
    piece.rect = MoveRect(piece.rect, kLiftAside, 0);
    RebuildLinks();
    (void)IsSolved();
    piece.rect = MoveRect(piece.rect, -kLiftAside, 0);
    DrawPaths(work_.get(), 0, 0);
    shown_ = count_;
    for (int i : stack_)
        if (i != piece.index) DrawPiece(pieces_[i], work_.get(), 0);
    // SaveUnder runs before the piece is drawn, so the saved area holds the board and routes
    // beneath the piece.
    SaveUnder(piece.rect);
    DrawPiece(piece, work_.get(), 0);
    if (MouseMan* mouse = Mouse()) mouse->HideMouse(1);
    CopyToScreen(kCircuitBoardRect);
    CopyToScreen(piece.rect);
    held_ = &piece;
    last_ = Point(x, y);
    ConfineHeld();
}

void CircuitPuzzle::OnLBDown(int x, int y) {
    if (gGameState.GetByteVar(kPuzzleOutcomeVar) == kPuzzleSolved) return;
    JigsawDlg::OnLBDown(x, y);
}

void CircuitPuzzle::OnLBUp(int x, int y) {
    if (gGameState.GetByteVar(kPuzzleOutcomeVar) == kPuzzleSolved) return;
    // Whether a piece was held is read before the base drops it. Only a hold that the base ended
    // counts as a drop here.
    const bool holding = held_ != nullptr;
    // While dropping_ is set, the base's own IsSolved call returns 0, which leaves the decision to
    // the Refresh below.
    dropping_ = true;
    JigsawDlg::OnLBUp(x, y);
    dropping_ = false;
    if (!holding || held_ != nullptr) return;
    Refresh();
    if (count_ == 2) {
        clock_->Stop();
        EndDialog(0);
    }
}

void CircuitPuzzle::OnCommand(Window* sender, int /*code*/) {
    if (sender == nullptr) return;
    const int id = sender->GetID();
    if (id == kIdOK || id == kIdCancel) {
        EndDialog(0);
    } else if (id == kPuzzleClockId && sender == clock_) {
        // Each clock command adds one to elapsed_, which CircuitClockSeconds subtracts as seconds
        // on the next opening.
        ++elapsed_;
        clock_->DrawTime(0);
        // Running out of time ends the dialog without setting the solved outcome.
        if (clock_->secondsLeft <= 0) EndDialog(0);
    }
}

void CircuitPuzzle::OnTimer(int id) {
    JigsawDlg::OnTimer(id);
    // Once the outcome byte's low bit is set, the alarm stops advancing.
    if (gGameState.GetByteVar(kPuzzleOutcomeVar) & 1) return;
    if (id != kCircuitAlarmTick || !alarm_) return;
    if (--ticks_ >= 1) {
        // Between stages, a follow-up speech waits until no narration is pending, then plays once.
        if (pendingOnceFlags == 0 && followUp_ >= 0) {
            PlayNarration(kAlarmDir, followUp_, 0);
            pendingOnceFlags = kAlarmPending;
            followUp_ = -1;
        }
        return;
    }
    // A stage lasts 545 ticks, or 545 * 55 = 29975 ms, which matches the 30 seconds per stage in
    // CircuitClockSeconds.
    ticks_ = kCircuitStageTicks;
    const int stage = gGameState.GetByteVar(kCircuitStageVar) + 1;
    // The stored byte is capped at 255.
    gGameState.SetByteVar(kCircuitStageVar, static_cast<uint8_t>(std::min(stage, 255)));
    if (stage >= kCircuitLastStage) {
        EndDialog(0);
        return;
    }
    const CircuitSpeech& s = kCircuitAlarmSpeech[stage];
    if (s.speech >= 0) {
        PlayNarration(kAlarmDir, s.speech, 0);
        pendingOnceFlags = kAlarmPending;
    }
    // The follow-up plays on a later tick: for example 49, after stage 3's speech 41.
    followUp_ = s.followUp;
}

void CircuitPuzzle::RestoreState() {
    JigsawDlg::RestoreState();
    if (state_ == nullptr) return;
    // elapsed_ is read only when all 4 bytes lie inside the state; a negative value becomes 0.
    if (SubclassWord() + 4 <= state_ + stateSize_) elapsed_ = std::max(ReadLe32(SubclassWord()), 0);
    // This runs even without a saved elapsed_, so the clock follows the alarm stage and countdown.
    clock_->secondsLeft = CircuitClockSeconds(alarm_, gGameState.GetByteVar(kCircuitStageVar),
                                              gGameState.TimerRemaining(kCircuitAlarmTimer),
                                              PuzzleAtGamerLevel(), elapsed_);
}

void CircuitPuzzle::SaveState() {
    JigsawDlg::SaveState();
    // Nothing is written when the 4 bytes of the subclass word do not fit.
    if (state_ == nullptr || SubclassWord() + 4 > state_ + stateSize_) return;
    PutLe32(SubclassWord(), elapsed_);
}

void CircuitPuzzle::FlashMessage(int stringId, uint32_t rgb) {
    // The buffer holds 40 characters and a terminating zero. It starts zeroed, so a missing string
    // leaves it empty.
    char text[41] = {};
    if (pgRes != nullptr) pgRes->GetString(stringId, text, sizeof text);
    if (pgWinMan == nullptr || font_ == nullptr) return;
    // The text is centred across the screen, taken as 640 pixels wide when no screen is known.
    const int width = WinScreen() != nullptr ? WinScreen()->width : 640;
    const int x = (width - font_->TextWidth(text)) / 2;
    const int y = Top() + kFlashTop;
    // Odd passes draw in colour 0 and even passes in rgb, 500 ms apart, so the text blinks and the
    // tenth pass leaves it in rgb.
    for (int pass = 1; pass <= kFlashPasses; ++pass) {
        if (pass > 1) Host().WaitWithMessages(kFlashMs, 0);
        Canvas* screen = pgWinMan->BeginPaint(nullptr);
        if (screen != nullptr) {
            // The screen's font and colour are put back after each pass.
            Font* const savedFont = screen->font;
            const uint32_t savedColour = screen->color;
            screen->font = font_;
            screen->SetColor(pass % 2 == 1 ? 0 : rgb);
            screen->DrawFontText(x, y, text);
            screen->color = savedColour;
            screen->font = savedFont;
        }
        pgWinMan->EndPaint();
    }
}

void CircuitPuzzle::AfterModal() {
    clock_->Stop();
    if (panel_) panel_->StopTick();
    // A solve by dropping a piece ends the dialog in OnLBUp without setting the outcome, so it is
    // set here.
    if (count_ == 2) gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
    MouseMan* mouse = Mouse();
    if (mouse != nullptr) mouse->HideMouse(1);
    if (gGameState.GetByteVar(kPuzzleOutcomeVar) == kPuzzleSolved) {
        // The modal run took the board off the screen; the flash is shown on it.
        ShowPuzzleBoard(*this);
        FlashMessage(kStrCircuitCompleted, 0x00FF00);
        Hide(1);
    }
    // While a speech is pending, the narration channel is waited on before the mouse is shown
    // again.
    if (pendingOnceFlags != 0 && sounds_.NarrationChannel() >= 0)
        WaitForPuzzleChannel(sounds_.NarrationChannel(), nullptr);
    if (mouse != nullptr) mouse->ShowMouse();
}
