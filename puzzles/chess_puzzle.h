// The chess problem: one position shown on a flat board (pieces lettered) and on a board in
// perspective. The player drags nothing: each of eight rows offers a move with a preview button
// (the move shown on the flat board, a second click takes it back) and a play button (the move
// made on both boards, then the opponent's answer from the move tree). A mating move solves the
// screen; a mating answer ends it unsolved. Nothing is kept between visits and no points are paid.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "graphics/rect.h"
#include "puzzles/chess_move_tree.h"
#include "puzzles/jigsaw_dlg.h"

class AAFont;
class Canvas;

inline constexpr int kChessPuzzleRow = 12;
inline constexpr int kChessBoardPieces = 23;  // per board: 0-22 flat, 23-45 perspective
inline constexpr int kChessBoardSquares = 64;
inline constexpr int kChessRows = 8;
inline constexpr int kChessFirstEvent = 624;  // playing move n as the n-th move marks 625 + n

struct ChessMove {
    int piece;   // on the flat board
    int square;  // on the flat board
};
extern const std::array<int, 2 * kChessBoardPieces> kChessPieceImages;
extern const std::array<ChessMove, kChessMoves> kChessPlayerMoves;
extern const std::array<ChessMove, kChessMoves> kChessReplyMoves;
extern const std::array<int, kChessRows> kChessRowOrder;
extern const std::array<int, kChessRows> kChessRowY;

// The scale (percent) of a perspective-board piece whose anchor lies at y.
int ChessPerspectiveScale(int y);
// The button row under dialog y in a button column; -1 outside the rows or on the one-pixel gap
// below each button.
int ChessButtonRow(int y);

enum class ChessBoard { Flat, Perspective };

class ChessPuzzle : public JigsawDlg {
public:
    struct RowRecord {
        int move = 0;
        int label = 0;
        int offset = 0;  // of the move's outcome record in the tree
        int state = 0;   // 0 not offered, 1 offered, 2 just played
    };

    ChessPuzzle();
    ~ChessPuzzle() override;

    void ShowMoveChoices(bool show);
    // afterReply: the colour of the answer's result.
    void ShowResult(int result, bool afterReply);
    void PreviewMove(int row);
    void PlayMove(int row);
    void CancelPreview();
    // Moves the table's piece onto its square on the board, capturing what stands there.
    void AnimateMove(ChessBoard board, const std::array<ChessMove, kChessMoves>& table, int move);
    void CountMove(int move);
    void DrawPreviewButton(int row, bool show);
    void DrawPlayButton(int row, bool show);
    void ClearLabels();

    void DrawPiece(const JigsawPiece& piece, Canvas* canvas, int flags) override;
    Canvas* PieceImageId(int piece, int faces, int face) override;
    int IsSolved() override { return 0; }
    void OnLBDown(int x, int y) override;
    void OnMouseMove(int x, int y) override;

    const ChessMoveTree& Tree() const { return tree_; }
    int TreeCursor() const { return treeAt_; }
    const RowRecord& Record(int row) const { return rows_[static_cast<size_t>(row)]; }
    int PreviewButton(int row) const { return previewButtons_[static_cast<size_t>(row)]; }
    int PlayButton(int row) const { return playButtons_[static_cast<size_t>(row)]; }
    int Selected() const { return selected_; }
    bool Finished() const { return finished_; }
    int MovesPlayed() const { return played_; }
    bool OnLine() const { return onLine_; }
    const std::string& Text(int id) const;

protected:
    bool Load() override;
    bool PaysPoints() const override { return false; }
    bool SavesState() const override { return false; }
    void Init() override;

private:
    void LoadMoveTree();
    void LoadMoveTexts();
    void LetterPictures();
    void DrawButton(Canvas* picture, int x, int row, int state, bool show);
    void DrawLabel(int row, uint32_t rgb);
    // Screen position of the piece's top-left corner.
    Point ScreenCorner(const JigsawPiece& piece) const;
    // Lifts the piece, moves its top-left corner to the screen point at once and drops it.
    void PutPiece(JigsawPiece& piece, Point corner);
    void Wait(int ms, int filter);

    ChessMoveTree tree_;
    int treeAt_ = kChessFirstNode;  // the choice node shown, or the last outcome read
    std::unique_ptr<Canvas> previewPicture_;
    std::unique_ptr<Canvas> playPicture_;
    AAFont* resultFont_ = nullptr;
    std::array<RowRecord, kChessRows> rows_{};
    std::array<int, kChessRows> previewButtons_{};
    std::array<int, kChessRows> playButtons_{};
    std::array<std::string, 20> texts_;  // strings 400-419
    int selected_ = -1;
    int previewed_ = -1;  // the piece the preview moved, and where it stood
    Point previewedFrom_;
    int captured_ = -1;  // the piece a move took last, and where it stood
    Point capturedFrom_;
    bool finished_ = false;
    bool busy_ = false;  // a move is being animated or a wait runs
    int played_ = 0;
    bool onLine_ = true;
};
