// The verse puzzle (special screen 26): five labels naming passages and five fields, one word or
// number each. Variant 0 is dialog 1050 (no clue text, two more points); any other variant is
// dialog 1051, whose clue area shows the passage of the selected label. The typed words stay in
// the puzzle's state between visits; the five answers together solve it.
#pragma once

#include <cstdint>

#include "puzzles/puzzle_dlg.h"
#include "windows/string_ids.h"

class AAFont;

inline constexpr int kVerseFields = 5;
inline constexpr int kVerseTextSize = 26;  // 25 characters and the terminator
inline constexpr int kVerseFieldFirst = 2350;
inline constexpr int kVerseLabelFirst = 2700;
inline constexpr int kVerseClueArea = 2044;
inline constexpr int kVerseClueBytes = 300;
inline constexpr uint8_t kVerseStateMark = 130;

// Leading and trailing blanks dropped and runs of blanks made one, into out (terminated, cut to
// size - 1 characters).
void NormaliseVerseText(const char* text, char* out, int size);

// The answers and the check, without drawing.
struct VerseAnswers {
    char answers[kVerseFields][kVerseTextSize] = {};
    char alternative[kVerseTextSize] = {};

    // The typed text of a field against its answer, blanks normalised and case ignored; field 4
    // (the fifth) also takes the alternative.
    bool Matches(int field, const char* typed) const;
    bool IsSolved(const char typed[kVerseFields][kVerseTextSize]) const;
};

class VersePuzzleDlg : public PuzzleDlg {
public:
    explicit VersePuzzleDlg(int variant);
    ~VersePuzzleDlg() override;

    void OnCommand(Window* sender, int code) override;
    void OnChar(int ch) override;
    void OnLBDown(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void RestoreState() override;
    void SaveState() override;

    bool IsSolved() const { return answers_.IsSolved(typed_); }
    void HighlightLabel(int n);
    void ShowClue(int n);
    void FillAnswers();

    const char* Typed(int field) const { return typed_[field]; }
    int Highlighted() const { return highlighted_; }
    int Selected() const { return selected_; }
    int SkipUsed() const { return skipUsed_; }
    const VerseAnswers& Answers() const { return answers_; }

protected:
    bool Load() override;
    bool PaysPoints() const override { return !skipUsed_; }
    // Outcome 3 when the skip was used.
    void AfterSave() override;
    void Init() override;

private:
    void CheckAnswer(int field);
    void DrawLabel(int n, bool highlighted);
    void SetFieldColors(Window* field);
    // The label under the point (screen coordinates), -1 for none.
    int LabelAt(int x, int y);

    VerseAnswers answers_;
    char typed_[kVerseFields][kVerseTextSize] = {};
    int highlighted_ = -1;
    int selected_ = -1;
    int restoredLabel_ = -1;
    AAFont* clueFont_ = nullptr;
    uint8_t skipUsed_ = 0;
    int variant_ = 0;  // 0: the first row's, two more points
};
