// The base of the piece puzzles (jigsaw, dominoes, circuit, passcards, name grille, brick rows,
// cash machine, magnetic key, brick wall, cell door, chess squares, chess problem): one row of
// JigsawInfo names the pictures, the start and target files and the rules' numbers. The player
// drags pieces over the background, turns them with the arrow keys and drops them; a piece
// dropped near its target jumps onto it, and the screen ends solved when every piece lies on its
// target. Positions, turns and stacking are kept in the game state between visits, beside what
// every puzzle screen keeps (PuzzleScreen).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/rect.h"
#include "puzzles/jigsaw_model.h"
#include "puzzles/puzzle_score_panel.h"
#include "puzzles/puzzle_screen.h"
#include "windows/string_ids.h"

class Canvas;
class Font;

inline constexpr int kJigsawRows = 13;
inline constexpr int kJigsawNarrationTimer = kPuzzleNarrationTimer;
inline constexpr int kJigsawFirstTickTimer = kPuzzleFirstTickTimer;
// The puzzle-solved bit of piece row r is kJigsawSolvedBase + r.
inline constexpr int kJigsawSolvedBase = 32;

struct JigsawInfo {
    uint32_t dialog;
    const char* library;
    const char* background;
    const char* pictureFormat;
    const char* startFile;
    const char* targetFile;
    uint32_t pictureCount;
    uint8_t pieceCount;
    uint8_t faces;
    uint32_t tolerance;
    uint8_t turnStep;
    uint32_t stateIndex;
    uint8_t captionColor[3];
    const char* skip;
    uint8_t pieceFlags;
    int32_t area[4];
    PanelArgs panel;
    int32_t award[2];  // Entertainment, Gamer
    int32_t extra[2];
    uint8_t captionBorder[3];
    uint32_t helpTopic;
};

extern const JigsawInfo kJigsawInfo[kJigsawRows];

struct JigsawPiece {
    int index = 0;
    Canvas* picture = nullptr;  // the current face as turned; null: the piece is inert
    Rect rect;
    int targetX = 0;
    int targetY = 0;
    uint8_t targetIndex = 0;
    uint8_t orientation = 0;
    uint8_t turnStep = 0;
    uint8_t z = 0;
    uint8_t scale = 100;
    uint8_t flags = 0;
    std::array<Canvas*, 2> facePictures{};
    uint8_t faceCount = 1;
    uint8_t face = 0;
    std::array<uint8_t, 2> faceOrientation{};
};

class JigsawDlg : public PuzzleScreen {
public:
    explicit JigsawDlg(int row);
    ~JigsawDlg() override;

    virtual void NearestTarget(JigsawPiece& piece);
    virtual void RestoreBackground(const JigsawPiece& piece);
    // flags bit 0: also copy the drawn rectangle to the screen.
    virtual void DrawPiece(const JigsawPiece& piece, Canvas* canvas, int flags);
    virtual Canvas* PieceImageId(int piece, int faces, int face);
    // Screen coordinates.
    virtual void GrabPiece(JigsawPiece& piece, int x, int y);
    virtual int IsSolved();
    // The pieces' places, turns and stacking, beside the panel's record and the once flags.
    void SaveState() override;
    virtual void SnapHeldPiece();

    // Dialog coordinates; null when no piece is there.
    JigsawPiece* PieceAt(int x, int y);
    JigsawPiece* PieceAtNext(int x, int y);
    Point ReferencePoint(const JigsawPiece& piece) const;
    void SetOrientation(JigsawPiece& piece, int orientation, int keepInside);
    bool SortByBottom(int direction);
    void RedrawPieces(const JigsawPiece* piece);
    void SaveUnder(const Rect& r);
    void RestoreUnder(const Rect& r);
    void ShowTipBanner(int show);
    void PushFront(JigsawPiece& piece);
    void Unlink(JigsawPiece& piece);
    void TurnHeldPiece(int delta);
    void DropHeldPiece();
    void MoveHeldPiece(int x, int y);

    void OnCommand(Window* sender, int code) override;
    void OnKeyDown(int key) override;
    void OnLBDown(int x, int y) override;
    void OnLBUp(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void OnOwnerDraw(odstruct*) override {}
    void Paint() override;

    const JigsawInfo* Info() const { return info_; }
    int PieceCount() const { return pieceCount_; }
    JigsawPiece& Piece(int i) { return pieces_[static_cast<size_t>(i)]; }
    const std::vector<Point>& Targets() const { return targets_; }
    int TargetCount() const { return targetCount_; }
    JigsawPiece* Held() const { return held_; }
    // Bottom first.
    const std::vector<int>& Stack() const { return stack_; }
    Canvas* Work() const { return work_.get(); }
    int Tolerance() const { return tolerance_; }
    bool BannerShown() const { return banner_ != 0; }
    const Rect& Area() const { return area_; }
    Point LastPointer() const { return last_; }

protected:
    // The row's pictures and state; false for a row outside the table, a state buffer that
    // cannot hold its pieces or a missing background.
    bool Load() override;
    void Init() override;
    // The members of the row's library the screen cannot play without, looked for as it opens:
    // one the library lacks is told (as missing from it) and the screen does not open. None
    // unless a screen names them.
    virtual std::vector<std::string> DataMembers() const { return {}; }
    // The row's start file (when no pieces are stored yet) and its target file.
    std::vector<std::string> PieceFiles() const;
    // Whether the row's library holds 'member'; a member it lacks is noted for the player.
    bool LibraryHolds(const std::string& member) const;
    static int TemplateOf(int row);
    void CopyToScreen(const Rect& r);
    void ConfineHeld();
    // The panel's rectangle in screen coordinates, or null without a panel.
    const Rect* PanelRect();
    uint8_t* OnceByte() const override;
    uint8_t* SubclassWord() const;
    void PassToChild(int x, int y, bool down);
    // A held piece lets the pointer go for help and is dropped where it was after.
    void PointerBeforeHelp() override;
    void PointerAfterHelp() override;
    // Not called by the game: the multiplayer mirror, reached through the message dispatcher
    // alone. Payload: two 32-bit header words, then piece index, x, y and orientation (32-bit
    // each) and an outcome byte.
    void OnNetMessage(int type, const uint8_t* bytes, size_t size) override;

    const JigsawInfo* info_ = nullptr;
    std::unique_ptr<Canvas> work_;
    std::unique_ptr<Canvas> scratch_;
    std::array<std::unique_ptr<Canvas>, kJigsawMaxPictures> pictures_;
    int pictureCount_ = 0;
    std::array<JigsawPiece, kJigsawMaxPieces> pieces_{};
    int pieceCount_ = 0;
    std::vector<Point> targets_;
    int targetCount_ = 0;
    std::vector<int> stack_;
    int cursor_ = -1;  // position in stack_ of the piece below the last hit; -1: none
    JigsawPiece* held_ = nullptr;
    Point last_;
    Rect area_;
    int tolerance_ = 0;
    Rect panelRect_;
    int banner_ = 0;
    int bannerWidth_ = 0;
    Color24 captionColor_;
    int stateSize_ = 0;
    int storedCount_ = 0;  // the piece count the buffer holds for this row (0: fresh)
    // Whether a piece was held when help opened.
    bool helpHolding_ = false;

private:
    int askedRow_;  // the row the screen was made for, checked by Load
};
