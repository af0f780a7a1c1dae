/*
 * Shows patterns of line-drawn shapes in a fixed area under a jigsaw key piece (piece 0), with the
 * outlines read from the magkey.pat member of the screen's library. Init flashes the three
 * patterns for a second each; after that, the narration timer alternates a blank area with the
 * next pattern in turn. Each redraw restores the background saved under the key, draws the pattern
 * into the work canvas, saves the new background under the key and redraws the pieces. This keeps
 * the key on top and lets later restores bring back the pattern. KeyShapes checks the stored count
 * and offsets against the bytes it actually holds.
 */
#include "puzzles/mag_key_puzzle.h"

#include <algorithm>
#include <memory>

#include "core/byte_reader.h"
#include "core/debug_log.h"
#include "core/file_manager.h"
#include "game/game_host.h"
#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/ink_key.h"
#include "puzzles/puzzle_dlg.h"
#include "windows/mouse_man.h"
#include "windows/win_man.h"

namespace {

constexpr int kNarrationDir = 96;
constexpr int kIntroFile = 8;
constexpr uint8_t kIntroDone = 0x01;
// Each pattern of the opening sequence is held this long; the blank after the last one is not
// waited on.
constexpr int kSequenceMs = 1000;
constexpr int kCommandClicked = 100;
// A 0xFF byte where a point's x would be ends a shape's outline.
constexpr uint8_t kShapeEnd = 0xFF;

}  // namespace

// Top-left offset of each of the 24 cells, in six rows of four, added to every point of the shape
// drawn there.
const std::array<Point, kKeyPatternCells> kKeyCellOrigins = {{
    {132, 0},   {214, 0},   {332, 0},   {413, 0},   {132, 78},  {214, 78},  {332, 78},  {413, 79},
    {132, 162}, {214, 162}, {332, 162}, {413, 162}, {132, 245}, {214, 245}, {332, 245}, {413, 244},
    {132, 327}, {214, 327}, {332, 327}, {413, 327}, {132, 408}, {214, 408}, {332, 408}, {413, 407},
}};

namespace {

// Cells not listed stay -1, meaning no shape, and the k-th listed cell gets shape first + k; the
// first pattern puts shape 0 in cell 0 and shape 1 in cell 3.
constexpr std::array<int8_t, kKeyPatternCells> Pattern(std::array<int, 8> cells, int first) {
    std::array<int8_t, kKeyPatternCells> p{};
    for (auto& c : p)
        c = -1;
    for (int k = 0; k < 8; ++k)
        p[static_cast<size_t>(cells[static_cast<size_t>(k)])] = static_cast<int8_t>(first + k);
    return p;
}

}  // namespace

// The last two patterns use the same eight cells, with shapes 8 to 15 and 16 to 23.
const std::array<std::array<int8_t, kKeyPatternCells>, kKeyPatterns> kKeyPatternShapes = {
    Pattern({0, 3, 8, 11, 16, 19, 21, 22}, 0),
    Pattern({1, 2, 4, 7, 12, 15, 20, 23}, 8),
    Pattern({1, 2, 4, 7, 12, 15, 20, 23}, 16),
};

const Rect kKeyPatternArea(131, 0, 491, 479, 0);

// ---- the shape file ----

void KeyShapes::Load(std::span<const uint8_t> bytes) {
    bytes_.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(
                                                     bytes.size(), kKeyShapeFileMax)));
    count_ = 0;
    if (bytes_.size() < 2) return;
    // The first two bytes hold a signed little-endian shape count, followed by one two-byte offset
    // per shape.
    const int stored = static_cast<int16_t>(ReadLe16(bytes_.data()));
    const int room = static_cast<int>(bytes_.size() - 2) / 2;
    // For 10 bytes claiming 6 shapes there is room for (10 - 2) / 2 = 4 offsets, so count_ is 4; a
    // negative count gives 0.
    count_ = std::clamp(stored, 0, room);
    if (count_ != stored)
        DebugPrint(1, "KeyShapes: %d shapes stored, %d offsets present\n", stored, count_);
}

std::vector<Point> KeyShapes::Outline(int s) const {
    std::vector<Point> out;
    if (s < 0 || s >= count_) return out;
    const int size = static_cast<int>(bytes_.size());
    // The offset is signed and counted from the start of the data; a negative offset, or one with
    // no room for a point, gives an empty outline.
    const int at = static_cast<int16_t>(ReadLe16(bytes_.data() + 2 + 2 * s));
    if (at < 0 || at + 2 > size) return out;
    // Points are unsigned byte pairs (x, y); the first point is read even if its x is 0xFF.
    const Point start(bytes_[static_cast<size_t>(at)], bytes_[static_cast<size_t>(at + 1)]);
    out.push_back(start);
    for (int p = at + 2; p < size && bytes_[static_cast<size_t>(p)] != kShapeEnd; p += 2) {
        if (p + 1 >= size) break;  // a point cut off by the end of the data
        out.emplace_back(bytes_[static_cast<size_t>(p)], bytes_[static_cast<size_t>(p + 1)]);
    }
    // Repeating the start closes the outline: bytes 3, 4, 10, 4, 0xFF give (3,4), (10,4), (3,4).
    out.push_back(start);
    return out;
}

// ---- the screen ----

MagKeyPuzzle::MagKeyPuzzle() : JigsawDlg(kRow) {}

// Without its places or its shapes the key can be neither placed nor matched.
std::vector<std::string> MagKeyPuzzle::DataMembers() const {
    std::vector<std::string> members = PieceFiles();
    members.emplace_back("magkey.pat");
    return members;
}

void MagKeyPuzzle::Init() {
    JigsawDlg::Init();
    // Saving under the key before any pattern is drawn gives the first RestoreUnder of the
    // sequence something to put back.
    if (pieceCount_ > 0) SaveUnder(pieces_[0].rect);
    FileEntry* library =
        pgFileManager != nullptr ? pgFileManager->Open(info_->library, 0) : nullptr;
    if (library != nullptr) {
        uint8_t* bytes = nullptr;
        const int32_t size = pgFileManager->ReadMember(library, "magkey.pat", &bytes);
        // Takes ownership of the returned buffer, so it is freed whether or not the shapes load.
        std::unique_ptr<uint8_t[]> owned(bytes);
        if (bytes != nullptr && size > 0)
            shapes_.Load(std::span<const uint8_t>(bytes, static_cast<size_t>(size)));
        else
            DebugPrint(1, "MagKeyPuzzle: no shape file magkey.pat\n");
        (void)pgFileManager->Close(library);
    }
    Paint();
    ShowPatternSequence();
    // The blank area lasts kKeyPatternOffTicks before the timer shows its first pattern.
    countdown_ = kKeyPatternOffTicks;
}

void MagKeyPuzzle::DrawShape(Canvas* canvas, int x, int y, int s) {
    const std::vector<Point> outline = shapes_.Outline(s);
    if (canvas == nullptr || outline.empty()) return;
    CanvasStateSaver saved(canvas);
    canvas->SetInk(InkCopy, -1);
    canvas->SetColor(kKeyShapeColor);
    canvas->penX = x + outline[0].x;
    canvas->penY = y + outline[0].y;
    for (size_t k = 1; k < outline.size(); ++k)
        canvas->LineTo(x + outline[k].x, y + outline[k].y);
}

void MagKeyPuzzle::ShowPattern(int p, bool toScreen) {
    // Asking for the pattern already shown does nothing, so a redraw happens only when current_
    // changes.
    if (p == current_ || work_ == nullptr || background_ == nullptr) return;
    current_ = p;
    const Rect& a = kKeyPatternArea;
    // Copying the background erases the previous pattern; -1 leaves the area blank.
    CopyCanvasRect(work_.get(), background_.get(), a);
    if (p >= 0 && p < kKeyPatterns) {
        for (int c = 0; c < kKeyPatternCells; ++c) {
            const int s = kKeyPatternShapes[static_cast<size_t>(p)][static_cast<size_t>(c)];
            if (s >= 0) DrawShape(work_.get(), kKeyCellOrigins[c].x, kKeyCellOrigins[c].y, s);
        }
    }
    if (toScreen) CopyToScreen(a);
}

void MagKeyPuzzle::ShowPatternSequence() {
    MouseMan* mouse = Mouse();
    if (mouse != nullptr) mouse->HideMouse(1);
    for (int p : {0, 1, 2, -1}) {
        // The key stays drawn above the pattern.
        if (pieceCount_ > 0) RestoreUnder(pieces_[0].rect);
        // Drawn off-screen only, so the area reaches the screen in one copy after the banner and
        // panel are drawn over it.
        ShowPattern(p, false);
        if (pieceCount_ > 0) {
            SaveUnder(pieces_[0].rect);
            RedrawPieces(nullptr);
        }
        // The pattern area reaches under the tip banner and the score panel: both go back over
        // it, as on every later pattern.
        if (banner_ && ScreenHeight() == 480) ShowTipBanner(1);
        if (panel_ && Top() == 0) panel_->Draw(work_.get(), 3);
        CopyToScreen(kKeyPatternArea);
        if (p >= 0) Host().WaitWithMessages(kSequenceMs, 0);
    }
    if (!(onceFlags & kIntroDone)) {
        PlayNarration(kNarrationDir, kIntroFile, 1);
        onceFlags |= kIntroDone;
    }
    if (mouse != nullptr) mouse->ShowMouse();
}

void MagKeyPuzzle::OnTimer(int id) {
    JigsawDlg::OnTimer(id);
    // A countdown_ of -1 stops the cycle; only ticks of the narration timer count, and a piece
    // must exist.
    if (countdown_ == -1 || id != kJigsawNarrationTimer || pieceCount_ < 1) return;
    if (--countdown_ > 0) return;
    if (banner_) ShowTipBanner(0);
    JigsawPiece& key = pieces_[0];
    RestoreUnder(key.rect);
    // Alternates: a shown pattern gives way to a blank for the off ticks, and a blank to the next
    // pattern for the on ticks.
    if (current_ != -1) {
        ShowPattern(-1, false);
        countdown_ = kKeyPatternOffTicks;
    } else {
        ShowPattern(next_, false);
        // next_ wraps modulo kKeyPatterns, cycling 0, 1, 2.
        next_ = (next_ + 1) % kKeyPatterns;
        countdown_ = kKeyPatternOnTicks;
    }
    SaveUnder(key.rect);
    RedrawPieces(&key);
    if (panel_ && Top() == 0) panel_->Draw(work_.get(), 3);
    CopyToScreen(kKeyPatternArea);
}

void MagKeyPuzzle::RestoreBackground(const JigsawPiece& piece) {
    // Restores from the copy saved under the piece, which already contains the current pattern.
    RestoreUnder(piece.rect);
}

void MagKeyPuzzle::OnCommand(Window* sender, int code) {
    if (sender == nullptr || code != kCommandClicked) return;
    // Only clicks on OK or Cancel act here; they close the dialog.
    if (sender->GetID() == kIdOK || sender->GetID() == kIdCancel) EndDialog(0);
}
