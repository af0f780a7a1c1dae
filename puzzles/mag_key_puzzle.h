// The magnetic key: one key card, turned in quarter turns, must be laid exactly on its place.
// Meanwhile the screen flashes, one at a time, three patterns of outlines over the middle of the
// picture (one second each, five seconds apart), from which the player reads how to lay the key.
// The outlines come from a shape file: a count, an offset per shape, then each shape's points.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "graphics/rect.h"
#include "puzzles/jigsaw_dlg.h"

inline constexpr int kKeyShapeFileMax = 800;
inline constexpr int kKeyPatternCells = 24;
inline constexpr int kKeyPatterns = 3;
inline constexpr uint32_t kKeyShapeColor = 0xBE780B;  // (190, 120, 11)
inline constexpr int kKeyPatternOnTicks = 1;
inline constexpr int kKeyPatternOffTicks = 5;

// The shape file as read (at most 800 bytes). Every offset and point is checked against the bytes
// read: a shape whose offset lies outside them draws nothing, a point cut off ends the shape.
class KeyShapes {
public:
    void Load(std::span<const uint8_t> bytes);
    // The shape count the bytes can hold (the stored count bounded by the offset table).
    int Count() const { return count_; }
    // The closed outline of shape s, start point last again; empty when s is not below the
    // count or the shape has no start point.
    std::vector<Point> Outline(int s) const;

private:
    std::vector<uint8_t> bytes_;
    int count_ = 0;
};

// The cell origins (dialog coordinates) and the shape each pattern draws in each cell (-1 none).
extern const std::array<Point, kKeyPatternCells> kKeyCellOrigins;
extern const std::array<std::array<int8_t, kKeyPatternCells>, kKeyPatterns> kKeyPatternShapes;
extern const Rect kKeyPatternArea;

class MagKeyPuzzle : public JigsawDlg {
public:
    static constexpr int kRow = 8;
    MagKeyPuzzle();

    void ShowPattern(int p, bool toScreen);
    void DrawShape(Canvas* canvas, int x, int y, int s);
    void ShowPatternSequence();

    void RestoreBackground(const JigsawPiece& piece) override;
    void OnCommand(Window* sender, int code) override;
    void OnTimer(int id) override;

    int CurrentPattern() const { return current_; }
    int Countdown() const { return countdown_; }
    const KeyShapes& Shapes() const { return shapes_; }

protected:
    void Init() override;
    std::vector<std::string> DataMembers() const override;

private:
    KeyShapes shapes_;
    int current_ = -1;
    int next_ = 0;
    int countdown_ = -1;
};
