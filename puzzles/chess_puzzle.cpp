/*
 * Runs the chess problem screen on top of the jigsaw dialog. Load reads the move tree, button
 * pictures, result font and texts, and Init stands the pieces on their squares and draws the rows
 * for the first choice node. A row's preview button animates the player's move on the flat board,
 * and a second click or another row's preview puts it back. The play button makes the move on both
 * boards, reads its outcome from the tree, shows check or mate, animates the reply and offers the
 * next node. busy_ stays set through every animation and wait, so input delivered while messages
 * are pumped is dropped.
 */
#include "puzzles/chess_puzzle.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/debug_log.h"
#include "core/file_manager.h"
#include "game/game_events.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/font.h"
#include "graphics/ink_key.h"
#include "puzzles/puzzle_dlg.h"
#include "puzzles/puzzle_shared.h"
#include "windows/mouse_man.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

namespace {

// These are members of the puzzle's own library, except the result font, which comes from the font
// library.
constexpr const char* kTreeFile = "chess2.mov";
constexpr const char* kPreviewPicture = "chess230.gif";
constexpr const char* kPlayPicture = "chess231.gif";
constexpr const char* kFontLibrary = "fonts.ls";
constexpr const char* kResultFontName = "bed24.mfa";

// The button columns start at these x values, and the column rects below keep the same left edges;
// eight rows of 20 pixels from y 270 end at 429.
constexpr int kPreviewX = 390;
constexpr int kPlayX = 568;
constexpr int kButtonTop = 270;
constexpr int kButtonStep = 20;
const Rect kPreviewColumn(390, 270, 431, 429, 0);
const Rect kPlayColumn(568, 270, 610, 429, 0);
// Labels sit between the two columns; the strip cleared for them runs from just right of the
// preview column to just left of the play column.
constexpr int kLabelX = 476;
constexpr int kLabelClearLeft = 433;
constexpr int kLabelClearRight = 565;
constexpr int kLabelClearHeight = 17;
const Rect kStatusBox(30, 410, 359, 459, 0);
constexpr uint32_t kStatusFill = 0x181818;
constexpr uint32_t kOfferedInk = 0xE0E0E0;
constexpr uint32_t kNotOfferedInk = 0x404040;
constexpr uint32_t kPlayerResultInk = 0xFFFF00;
constexpr uint32_t kReplyResultInk = 0x0068FF;

// A move advances about 3 pixels every 20 ms, so a 60-pixel move takes 20 steps, roughly 400 ms.
constexpr int kStepPixels = 3;
constexpr int kStepMs = 20;
constexpr int kReplyDelayMs = 1000;
constexpr int kLostDelayMs = 5000;
constexpr int kWaitPassMoves = 1;
constexpr int kWaitPassReleases = 2;
constexpr int kWaitDropInput = 0;
constexpr int kMateDir = 96;
constexpr int kMateFile = 12;
// A captured piece is moved this many pixels to the right, and CancelPreview can put it back from
// its recorded corner.
constexpr int kTakenAside = 1000;

struct ScaleStep {
    int fromY;
    int percent;
};
// Entries are checked in order, and the first whose fromY does not exceed y gives the percent: y
// 230 skips 272 and 248 and takes 90 from 226. A smaller y gives a smaller piece.
constexpr ScaleStep kPerspectiveScale[] = {{272, 100}, {248, 95}, {226, 90}, {209, 82},
                                           {193, 80},  {179, 75}, {167, 73}, {0, 70}};

// Both edges are inclusive, matching rects whose right and bottom name the last pixel.
bool Inside(const Rect& r, int x, int y) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

}  // namespace

// Indexed by piece number over both boards; each value is a picture index that PieceImageId checks
// against the pictures loaded.
const std::array<int, 2 * kChessBoardPieces> kChessPieceImages = {
    2,  0,  2,  5,  3,  5,  5,  4,  5,  5,  3,  4,  1,  8,  8,  6,  11, 11, 9,  9,  10, 7,  11,
    14, 12, 14, 17, 15, 17, 17, 16, 17, 17, 15, 16, 13, 20, 20, 18, 23, 23, 21, 21, 22, 19, 23};

// Indexed by move number. Piece and square are flat-board indices, and AnimateMove adds the board
// offsets for the perspective board.
const std::array<ChessMove, kChessMoves> kChessPlayerMoves = {
    {{13, 59}, {14, 12}, {21, 11}, {19, 29}, {19, 11}, {18, 12}, {22, 12}, {15, 61}}};

const std::array<ChessMove, kChessMoves> kChessReplyMoves = {
    {{12, 45}, {11, 12}, {1, 11}, {1, 4}, {1, 3}, {12, 54}, {1, 2}, {12, 53}}};

// Row k shows move kChessRowOrder[k], and kChessRowY gives the y of each row's label.
const std::array<int, kChessRows> kChessRowOrder = {5, 1, 6, 2, 3, 0, 7, 4};
const std::array<int, kChessRows> kChessRowY = {270, 290, 310, 330, 351, 371, 391, 411};

int ChessPerspectiveScale(int y) {
    for (const ScaleStep& s : kPerspectiveScale)
        if (s.fromY <= y) return s.percent;
    // Reached only for a negative y, since the last entry starts at 0.
    return kPerspectiveScale[std::size(kPerspectiveScale) - 1].percent;
}

int ChessButtonRow(int y) {
    const int d = y - kButtonTop;
    // Example: y 295 gives d 25 and row 1, while y 289 gives d 19, the last pixel of row 0's step,
    // and so -1.
    if (d < 0 || d >= kChessRows * kButtonStep || d % kButtonStep == kButtonStep - 1) return -1;
    return d / kButtonStep;
}

ChessPuzzle::ChessPuzzle() : JigsawDlg(kChessPuzzleRow) {}

bool ChessPuzzle::Load() {
    // Only a failed base load stops here. A missing tree, picture or font below is just logged and
    // leaves that part undrawn or unoffered.
    if (!JigsawDlg::Load()) return false;
    LoadMoveTree();
    previewPicture_ = LoadCanvas(info_->library, kPreviewPicture);
    playPicture_ = LoadCanvas(info_->library, kPlayPicture);
    if (previewPicture_ == nullptr || playPicture_ == nullptr)
        DebugPrint(1, "ChessPuzzle: no button pictures %s, %s\n", kPreviewPicture, kPlayPicture);
    if (pgRes != nullptr) resultFont_ = pgRes->GetAAFont(kFontLibrary, kResultFontName);
    if (resultFont_ == nullptr)
        DebugPrint(1, "ChessPuzzle: no %s; results not written\n", kResultFontName);
    // A button's state picks a third of its picture: 0 for a move not offered, 1 for offered, 2
    // for pressed.
    previewButtons_.fill(1);
    playButtons_.fill(1);
    LoadMoveTexts();
    return true;
}

ChessPuzzle::~ChessPuzzle() {
    // The font was taken from pgRes in Load, so it is handed back only while pgRes exists.
    if (resultFont_ != nullptr && pgRes != nullptr) {
        pgRes->FreeFont(resultFont_);
        pgRes->Delete_Font(resultFont_);
    }
    resultFont_ = nullptr;
    previewPicture_.reset();
    playPicture_.reset();
}

void ChessPuzzle::LoadMoveTree() {
    std::vector<uint8_t> bytes;
    FileEntry* library =
        pgFileManager != nullptr ? pgFileManager->Open(info_->library, 0) : nullptr;
    if (library != nullptr) {
        uint8_t* data = nullptr;
        const int32_t size = pgFileManager->ReadMember(library, kTreeFile, &data);
        // The buffer that ReadMember returns is owned here and released with delete[] when the
        // block ends, after its bytes are copied.
        std::unique_ptr<uint8_t[]> owned(data);
        if (data != nullptr && size > 0) bytes.assign(data, data + size);
        (void)pgFileManager->Close(library);
    }
    // Without a tree no move is offered: the player can only leave.
    if (bytes.empty()) DebugPrint(1, "ChessPuzzle: no move tree %s\n", kTreeFile);
    // Load keeps at most kChessTreeMax bytes, so any offset past that drops its move.
    tree_.Load(bytes);
    treeAt_ = kChessFirstNode;
}

void ChessPuzzle::LoadMoveTexts() {
    for (size_t n = 0; n < texts_.size(); ++n) {
        // The buffer is zeroed, so a missing string, or an absent pgRes, is stored as an empty
        // string.
        char text[64] = {};
        if (pgRes != nullptr)
            pgRes->GetString(kStrChessTextFirst + static_cast<int>(n), text, sizeof text);
        texts_[n] = text;
    }
}

const std::string& ChessPuzzle::Text(int id) const {
    // Ids outside the twenty loaded strings return this shared empty string, and callers test
    // empty() to skip drawing.
    static const std::string none;
    const int n = id - kStrChessTextFirst;
    return n >= 0 && n < static_cast<int>(texts_.size()) ? texts_[static_cast<size_t>(n)] : none;
}

// ---- opening ----

void ChessPuzzle::Init() {
    JigsawDlg::Init();
    // Pieces set near a square stand exactly on it.
    for (int i = 0; i < pieceCount_; ++i) {
        JigsawPiece& p = pieces_[i];
        NearestTarget(p);
        const Point ref = ReferencePoint(p);
        const int dx = p.targetX - ref.x, dy = p.targetY - ref.y;
        if (std::abs(dx) <= tolerance_ && std::abs(dy) <= tolerance_)
            p.rect = MoveRect(p.rect, dx, dy);
    }
    (void)SortByBottom(1);
    // The pictures are lettered and the first node's rows drawn only after the pieces have their
    // places. The rows go into the canvases alone, since show is false.
    LetterPictures();
    ShowMoveChoices(false);
}

void ChessPuzzle::LetterPictures() {
    const std::string& letters = Text(kStrChessLetters);
    if (letters.empty() || font_ == nullptr) return;
    // Each of the first twelve pictures gets one letter, taken from the string in turn and cycling
    // when the string runs out: with letters "abc", picture 4 gets 'b'.
    for (int n = 0; n < 2 * 6 && n < pictureCount_; ++n) {
        Canvas* picture = pictures_[static_cast<size_t>(n)].get();
        if (picture == nullptr) continue;
        const char text[2] = {letters[static_cast<size_t>(n) % letters.size()], '\0'};
        // The picture's font and colour are borrowed and then restored, so later drawing on it is
        // unchanged.
        Font* const savedFont = picture->font;
        const uint32_t savedColour = picture->color;
        picture->font = font_;
        picture->SetColor(0);
        picture->DrawFontText((picture->width - font_->TextWidth(text)) / 2,
                              (picture->height - font_->height) / 2, text);
        picture->color = savedColour;
        picture->font = savedFont;
        PuzzleKeyOn(picture);
    }
}

Canvas* ChessPuzzle::PieceImageId(int piece, int /*faces*/, int /*face*/) {
    // The faces arguments are ignored. A piece outside the table, or a picture index beyond the
    // loaded pictures, yields null.
    if (piece < 0 || piece >= static_cast<int>(kChessPieceImages.size())) return nullptr;
    const int n = kChessPieceImages[static_cast<size_t>(piece)];
    return n < pictureCount_ ? pictures_[static_cast<size_t>(n)].get() : nullptr;
}

void ChessPuzzle::DrawPiece(const JigsawPiece& piece, Canvas* canvas, int flags) {
    // Perspective pieces are rescaled from their current bottom edge before each draw, so a piece
    // that moves up the board is drawn smaller. The stored piece is changed through its index
    // because the argument is const.
    if (piece.index >= kChessBoardPieces && piece.index < pieceCount_) {
        JigsawPiece& p = pieces_[static_cast<size_t>(piece.index)];
        p.scale = static_cast<uint8_t>(ChessPerspectiveScale(p.rect.bottom));
    }
    JigsawDlg::DrawPiece(piece, canvas, flags);
}

// ---- the rows ----

void ChessPuzzle::DrawButton(Canvas* picture, int x, int row, int state, bool show) {
    if (picture == nullptr) return;
    // The button picture holds three states stacked vertically, each a third of its height.
    const int h = picture->height / 3;
    const int y = kButtonTop + kButtonStep * row;
    // The button goes into both canvases, and CanvasStateSaver restores each canvas's ink and key
    // settings afterwards.
    for (Canvas* c : {background_.get(), work_.get()}) {
        if (c == nullptr) continue;
        CanvasStateSaver saved(c);
        c->SetInk(InkCopy, -1);
        c->SetKeySkip(1);
        (void)c->BlitPart(x, y, picture, 0, state * h, picture->width - 1, (state + 1) * h - 1);
    }
    if (show) CopyToScreen(Rect(x, y, x + picture->width - 1, y + h - 1, 0));
}

void ChessPuzzle::DrawPreviewButton(int row, bool show) {
    DrawButton(previewPicture_.get(), kPreviewX, row, previewButtons_[static_cast<size_t>(row)],
               show);
}

void ChessPuzzle::DrawPlayButton(int row, bool show) {
    DrawButton(playPicture_.get(), kPlayX, row, playButtons_[static_cast<size_t>(row)], show);
}

void ChessPuzzle::ClearLabels() {
    // Every row's label strip is filled with 0 on both canvases, including rows whose labels are
    // redrawn right after.
    for (int k = 0; k < kChessRows; ++k) {
        const int y = kChessRowY[static_cast<size_t>(k)];
        for (Canvas* c : {background_.get(), work_.get()})
            if (c != nullptr)
                FillCanvasRect(
                    c, Rect(kLabelClearLeft, y, kLabelClearRight, y + kLabelClearHeight, 0), 0);
    }
}

void ChessPuzzle::DrawLabel(int row, uint32_t rgb) {
    // The label id comes from the row record, so ShowMoveChoices fills the record before drawing;
    // move 4 may carry label 8.
    const std::string& text = Text(kStrChessMoveFirst + rows_[static_cast<size_t>(row)].label);
    if (font_ == nullptr || text.empty()) return;
    for (Canvas* c : {background_.get(), work_.get()}) {
        if (c == nullptr) continue;
        Font* const savedFont = c->font;
        const uint32_t savedColour = c->color;
        c->font = font_;
        c->SetColor(rgb);
        c->DrawFontText(kLabelX, kChessRowY[static_cast<size_t>(row)] + 1, text.c_str());
        c->color = savedColour;
        c->font = savedFont;
    }
}

void ChessPuzzle::ShowMoveChoices(bool show) {
    ClearLabels();
    // The node is read at treeAt_. A cursor of -1, left by a line that was cut off, gives a node
    // that offers nothing.
    const ChessChoice choice = tree_.Choice(treeAt_);
    for (int k = 0; k < kChessRows; ++k) {
        const auto row = static_cast<size_t>(k);
        // Row k always holds move kChessRowOrder[k], so a move keeps the same row from node to
        // node.
        const int m = kChessRowOrder[row];
        RowRecord& r = rows_[row];
        if (choice.Offered(m)) {
            // An offered row stores where its outcome record lies, and PlayMove moves the cursor
            // there.
            r = RowRecord{m, choice.Label(m), choice.at[static_cast<size_t>(m)], 1};
            previewButtons_[row] = playButtons_[row] = 1;
            DrawLabel(k, kOfferedInk);
        } else {
            // Both buttons show state 0 whether or not the record is reset below.
            previewButtons_[row] = playButtons_[row] = 0;
            // The move just played keeps its empty row.
            if (r.state != 2) {
                r = RowRecord{m, choice.Label(m), 0, 0};
                DrawLabel(k, kNotOfferedInk);
            }
        }
        // The buttons are drawn into the canvases only; the two columns are copied to the screen
        // together below when show is set.
        DrawPreviewButton(k, false);
        DrawPlayButton(k, false);
    }
    // The copied rect spans from the preview column's left edge to the play column's right edge,
    // so the labels between them are shown too.
    if (show)
        CopyToScreen(Rect(kPreviewColumn.left, kPreviewColumn.top, kPlayColumn.right,
                          kPlayColumn.bottom, 0));
}

void ChessPuzzle::ShowResult(int result, bool afterReply) {
    if (background_ == nullptr) return;
    // The box is cleared first, so a result with no text leaves it empty.
    FillCanvasRect(background_.get(), kStatusBox, kStatusFill);
    const std::string& text = Text(result == kChessCheck  ? kStrCheck
                                   : result == kChessMate ? kStrCheckmate
                                                          : 0);
    if (!text.empty() && resultFont_ != nullptr) {
        Canvas* c = background_.get();
        AAFont* const savedFont = c->aaFont;
        const uint32_t savedColour = c->color;
        c->aaFont = resultFont_;
        c->SetColor(afterReply ? kReplyResultInk : kPlayerResultInk);
        // The text is centred in the box both ways, using the font's text width and line height.
        c->penX =
            kStatusBox.left + (RectWidth(kStatusBox) - resultFont_->TextWidth(text.c_str())) / 2;
        c->penY = kStatusBox.top + (RectHeight(kStatusBox) - resultFont_->LineHeight()) / 2;
        c->DrawText(text.c_str(), 0);
        c->color = savedColour;
        c->aaFont = savedFont;
    }
    // The result is drawn on the background only, then copied to the work canvas and to the
    // screen.
    CopyCanvasRect(work_.get(), background_.get(), kStatusBox);
    CopyToScreen(kStatusBox);
}

// ---- clicks ----

void ChessPuzzle::OnLBDown(int x, int y) {
    // A click over any window other than this one goes to PassToChild.
    if (pgWinMan != nullptr) {
        Window* w = pgWinMan->InWindow(x, y);
        if (w != nullptr && w != this) {
            PassToChild(x, y, true);
            return;
        }
    }
    // A click that arrives while a move is shown waits for nothing: it is dropped.
    if (finished_ || busy_) return;
    // Coordinates become dialog-relative. The row comes from y alone and the column from the two
    // rects, and only rows in state 1 react.
    const int dx = x - Left(), dy = y - Top();
    const int row = ChessButtonRow(dy);
    if (row >= 0 && rows_[static_cast<size_t>(row)].state == 1) {
        if (Inside(kPreviewColumn, dx, dy))
            PreviewMove(row);
        else if (Inside(kPlayColumn, dx, dy))
            PlayMove(row);
    }
    // Focus and capture are taken after each click handled here, unless the dialog has ended.
    if (IsEnded() || pgWinMan == nullptr) return;
    pgWinMan->SetFocusCapture(this, 1);
    SetFocus();
}

void ChessPuzzle::OnMouseMove(int x, int y) {
    // The animations move the held piece themselves.
    if (busy_) return;
    JigsawDlg::OnMouseMove(x, y);
}

void ChessPuzzle::PreviewMove(int row) {
    // An active preview is always undone first, and a click on the previewed row's button only
    // undoes it.
    if (selected_ >= 0) {
        const int was = selected_;
        CancelPreview();
        if (was == row) return;
    }
    selected_ = row;
    previewButtons_[static_cast<size_t>(row)] = 2;
    DrawPreviewButton(row, true);
    const int move = rows_[static_cast<size_t>(row)].move;
    const int piece = kChessPlayerMoves[static_cast<size_t>(move)].piece;
    // The moved flat-board piece and its corner are recorded, and captured_ is cleared, so
    // CancelPreview can put both pieces back.
    previewed_ = piece < pieceCount_ ? piece : -1;
    if (previewed_ >= 0) previewedFrom_ = ScreenCorner(pieces_[static_cast<size_t>(piece)]);
    captured_ = -1;
    AnimateMove(ChessBoard::Flat, kChessPlayerMoves, move);
}

Point ChessPuzzle::ScreenCorner(const JigsawPiece& piece) const {
    return Point(Left() + piece.rect.left, Top() + piece.rect.top);
}

void ChessPuzzle::PutPiece(JigsawPiece& piece, Point corner) {
    // The piece goes through the same grab, move and drop calls as a drag.
    const Point from = ScreenCorner(piece);
    GrabPiece(piece, from.x, from.y);
    MoveHeldPiece(corner.x, corner.y);
    DropHeldPiece();
}

void ChessPuzzle::CancelPreview() {
    if (selected_ < 0) return;
    const bool wasBusy = busy_;
    // busy_ is held so the mouse handlers stay out while pieces move back. Its previous value is
    // restored because PlayMove calls this while already busy.
    busy_ = true;
    if (previewed_ >= 0) PutPiece(pieces_[static_cast<size_t>(previewed_)], previewedFrom_);
    if (captured_ >= 0) PutPiece(pieces_[static_cast<size_t>(captured_)], capturedFrom_);
    (void)SortByBottom(1);
    // All pieces are redrawn and the whole work canvas is copied, since two pieces may have moved.
    RedrawPieces(nullptr);
    CopyToScreen(Rect(0, 0, work_->width - 1, work_->height - 1, 0));
    busy_ = wasBusy;
    previewed_ = captured_ = -1;
    previewButtons_[static_cast<size_t>(selected_)] = 1;
    DrawPreviewButton(selected_, true);
    selected_ = -1;
}

void ChessPuzzle::AnimateMove(ChessBoard board, const std::array<ChessMove, kChessMoves>& table,
                              int move) {
    if (move < 0 || move >= kChessMoves) return;
    const ChessMove& m = table[static_cast<size_t>(move)];
    // The perspective board uses pieces from 23 and squares from 64: move 0 there moves piece
    // 13+23=36 to square 59+64=123.
    const int first = board == ChessBoard::Flat ? 0 : kChessBoardPieces;
    const int index = m.piece + first;
    const int square = m.square + (board == ChessBoard::Flat ? 0 : kChessBoardSquares);
    // A piece or target beyond those loaded skips the move, with a log line.
    if (index >= pieceCount_ || square >= targetCount_) {
        DebugPrint(1, "ChessPuzzle: move %d: piece %d or square %d is missing\n", move, index,
                   square);
        return;
    }
    const bool wasBusy = busy_;
    busy_ = true;
    JigsawPiece& piece = pieces_[static_cast<size_t>(index)];
    const Point start = ScreenCorner(piece);
    GrabPiece(piece, start.x, start.y);
    const Point to = targets_[static_cast<size_t>(square)];
    const Point ref = ReferencePoint(piece);
    const int dx = to.x - ref.x, dy = to.y - ref.y;
    // Example: dx 90 and dy -30 give 30 steps of 768 and -256 in 8.8 fixed point, that is 3 and -1
    // pixels per step. A distance under 3 pixels gives no steps.
    const int steps = std::max(std::abs(dx), std::abs(dy)) / kStepPixels;
    // The pointer runs in 8.8 fixed point so that a long slant keeps its line.
    int px = start.x * 256, py = start.y * 256;
    // IsEnded stops the steps early, but the piece still lands below.
    for (int s = 0; s < steps && !IsEnded(); ++s) {
        px += dx * 256 / steps;
        py += dy * 256 / steps;
        MoveHeldPiece(px / 256, py / 256);
        Wait(kStepMs, kWaitDropInput);
    }
    // The last move goes to the exact end, since per-step truncation can leave the pointer short:
    // dx 10 over 3 steps reaches only 9.
    MoveHeldPiece(start.x + dx, start.y + dy);
    DropHeldPiece();
    const Point at = ReferencePoint(piece);
    // Any other piece of the same board whose reference point now equals the mover's is taken: its
    // area is restored on screen and it is moved aside. captured_ keeps the last piece taken, with
    // its old corner.
    for (int i = first; i < first + kChessBoardPieces && i < pieceCount_; ++i) {
        JigsawPiece& other = pieces_[static_cast<size_t>(i)];
        if (i == index || ReferencePoint(other) != at) continue;
        captured_ = i;
        capturedFrom_ = ScreenCorner(other);
        RestoreBackground(other);
        CopyToScreen(other.rect);
        other.rect = MoveRect(other.rect, kTakenAside, 0);
    }
    (void)SortByBottom(1);
    // Pieces are re-sorted so lower ones draw in front, then redrawn with the mover passed in.
    RedrawPieces(&piece);
    // busy_ returns to its previous value, so PlayMove stays busy across its several animations.
    busy_ = wasBusy;
}

void ChessPuzzle::CountMove(int move) {
    // Events are marked only while each move played has matched its turn: a first move of move 0
    // marks kChessFirstEvent+1, 625. A single move that does not match stops the marking for the
    // rest of the visit.
    ++played_;
    if (!onLine_) return;
    if (played_ - 1 == move)
        MarkEventDone(kChessFirstEvent + played_);
    else
        onLine_ = false;
}

void ChessPuzzle::Wait(int ms, int filter) {
    // WaitWithMessages keeps delivering messages, so busy_ is set to drop clicks and pointer moves
    // in the meantime; the old value is restored for callers that were already busy.
    const bool wasBusy = busy_;
    busy_ = true;
    Host().WaitWithMessages(ms, filter);
    busy_ = wasBusy;
}

void ChessPuzzle::PlayMove(int row) {
    const auto k = static_cast<size_t>(row);
    const int move = rows_[k].move;
    // busy_ stays set for the whole move and is cleared only when the next choices are offered.
    busy_ = true;
    playButtons_[k] = 2;
    DrawPlayButton(row, true);
    // A move that was not previewed first undoes any other preview and is then animated on the
    // flat board.
    if (selected_ != row) {
        CancelPreview();
        AnimateMove(ChessBoard::Flat, kChessPlayerMoves, move);
    } else {
        // The flat board already shows the move.
        previewButtons_[k] = 1;
        DrawPreviewButton(row, true);
    }
    AnimateMove(ChessBoard::Perspective, kChessPlayerMoves, move);
    CountMove(move);
    playButtons_[k] = 1;
    DrawPlayButton(row, true);
    // Both boards now show the move, and clearing the selection keeps a later CancelPreview from
    // undoing it.
    selected_ = previewed_ = captured_ = -1;

    // State 2 keeps the row unlabelled if the next node does not offer its move.
    rows_[k].state = 2;
    treeAt_ = rows_[k].offset;
    const ChessOutcome outcome = tree_.Outcome(treeAt_);
    ShowResult(outcome.result, false);
    // A mating move solves the screen: the outcome variable is set, the pointer is hidden during
    // the narration, and the dialog closes without a reply.
    if (outcome.result == kChessMate) {
        gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
        finished_ = true;
        MouseMan* mouse = Mouse();
        if (mouse != nullptr) mouse->HideMouse(1);
        PlayNarration(kMateDir, kMateFile, 1);
        if (mouse != nullptr) mouse->ShowMouse();
        EndDialog(0);
        return;
    }
    // A one-second pause comes before the reply; if the dialog ended during it, nothing more is
    // done.
    Wait(kReplyDelayMs, kWaitPassMoves);
    if (IsEnded()) return;
    if (outcome.reply >= 0) {
        AnimateMove(ChessBoard::Flat, kChessReplyMoves, outcome.reply);
        AnimateMove(ChessBoard::Perspective, kChessReplyMoves, outcome.reply);
        // This is cleared so that a later CancelPreview never puts back the piece the reply
        // captured.
        captured_ = -1;
        ShowResult(outcome.replyResult, true);
    }
    // A mating reply leaves the outcome open and closes the dialog after a five-second wait,
    // during which finished_ makes clicks be dropped.
    if (outcome.reply >= 0 && outcome.replyResult == kChessMate) {
        gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleOpen);
        finished_ = true;
        Wait(kLostDelayMs, kWaitPassReleases);
        EndDialog(0);
        return;
    }
    // A line cut off in the tree offers nothing more.
    treeAt_ = outcome.next;
    // Input is accepted again before the new rows are drawn and copied to the screen.
    busy_ = false;
    ShowMoveChoices(true);
}
