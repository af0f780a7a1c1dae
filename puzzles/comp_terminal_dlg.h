// The computer terminal (special screen 21): pages of text with Prev and Next, guarded on some
// terminals by a password typed at a "Password:" prompt. Terminal 1 replays a message clip every
// ten seconds; terminal 4 shows the cash-machine pictures and closes; terminal 5 closes once its
// password is right. The outcome is 1 once the content is shown, 3 when the password was passed
// over with the skip sequence.
#pragma once

#include <cstdint>
#include <memory>

#include "puzzles/puzzle_dlg.h"

class AnimClip;

inline constexpr int kTerminalRows = 7;
inline constexpr int kTerminalTextBytes = 1500;
inline constexpr int kTerminalMaxLines = 100;
inline constexpr int kTerminalWrapWidth = 446;
inline constexpr int kTerminalPasswordSize = 20;
inline constexpr int kTerminalTypedMax = 18;  // the last position; later characters replace it
inline constexpr int kTerminalPrevId = 2096;
inline constexpr int kTerminalNextId = 2095;
inline constexpr int kTerminalNoClip = 100000;  // seconds: no further try in practice
// The text area in dialog coordinates, both ends inclusive.
inline constexpr int kTerminalAreaLeft = 89;
inline constexpr int kTerminalAreaTop = 83;
inline constexpr int kTerminalAreaRight = 549;
inline constexpr int kTerminalAreaBottom = 392;

struct TerminalRow {
    int32_t password;  // string id, -1 none
    int32_t text;      // first string id of the text, -1 none
};
extern const TerminalRow kTerminalTable[kTerminalRows];

// Lines per page and the last page for a count of wrapped lines: exactly 15 make one page of 15,
// any other count pages of 14.
struct TerminalPaging {
    int linesPerPage;
    int lastPage;
};
TerminalPaging TerminalPages(int lineCount);

// Wrapped lines, each terminated, one after another in a bounded buffer.
struct TerminalLines {
    char buffer[kTerminalTextBytes] = {};
    const char* lines[kTerminalMaxLines] = {};
    int count = 0;

    // Every backslash-r pair of the text becomes a carriage return, which ends a line; the
    // rest wraps at 'width' pixels in the font. Stops at 100 lines or when the next line does
    // not fit the buffer with its terminator.
    void Wrap(const char* text, int width, const void* font, int antiAliased);
};

// The password field: letters and digits, positions 0-18, the nineteenth and later characters
// replacing the last; compared ignoring case.
struct TerminalPassword {
    char password[kTerminalPasswordSize] = {};
    char typed[kTerminalPasswordSize] = {};
    int length = 0;

    // False for anything but a letter or digit.
    static bool Accepts(int ch);
    // Stores the character where the next one goes; false when it is refused.
    bool Type(int ch);
    // Removes the last character; false when nothing was typed.
    bool Backspace();
    bool Full() const { return typed[kTerminalTypedMax] != '\0'; }
    bool Matches() const;
    void Clear();
};

class CompTerminalDlg : public PuzzleDlg {
public:
    CompTerminalDlg(int terminal, int picture);
    ~CompTerminalDlg() override;

    void OnCommand(Window* sender, int code) override;
    void OnKeyDown(int key) override;
    void OnChar(int ch) override;
    void OnLBDown(int x, int y) override;
    void OnLBUp(int x, int y) override;
    void OnMouseMove(int, int) override {}
    void OnOwnerDraw(odstruct*) override {}
    void OnTimer(int id) override;
    void Paint() override;

    void DrawPage(bool toScreen);
    void PlayMessageClip();
    void ShowAtmSequence();

    int Terminal() const { return terminal_; }
    int Page() const { return page_; }
    int LastPage() const { return lastPage_; }
    int LinesPerPage() const { return linesPerPage_; }
    const TerminalLines& Lines() const { return lines_; }
    const TerminalPassword& Password() const { return password_; }
    bool Entering() const { return (passwordFlags_ & 1) != 0; }
    int ClipCountdown() const { return clipCountdown_; }
    int SkipUsed() const { return skipUsed_; }

protected:
    bool Load() override;
    // Outcome 3 when the skip was used.
    void AfterModal() override;
    bool PaysPoints() const override { return false; }
    bool SavesState() const override { return false; }
    void Init() override;

private:
    void LoadText();
    void ClearTextArea(bool onScreen);
    void DrawPrompt();
    void TypeChar(int ch);
    void EraseLast();
    void ShowCursor(bool on);
    void Enter();
    void ContentShown();
    void Capture();
    template <typename Event>
    void Forward(int x, int y, Event event);
    void DrawLabel(int id, const char* label, bool shown);
    int TextWidth(const char* text) const;

    int terminal_ = 0;
    int picture_ = 0;
    char prevLabel_[30] = {};
    char nextLabel_[30] = {};
    TerminalLines lines_;
    int page_ = 0;
    int lastPage_ = 0;
    int linesPerPage_ = 14;
    int textId_ = -1;
    uint8_t passwordFlags_ = 0;  // bit 0 entry active, bit 1 prompt drawn
    int promptX_ = 110;
    int promptY_ = 97;
    int inputX_ = 110;
    int inputY_ = 97;
    int cursorShown_ = 0;
    int typedWidth_ = 0;
    TerminalPassword password_;
    uint8_t skipUsed_ = 0;
    std::unique_ptr<AnimClip> clip_;
    int clipCountdown_ = -1;
    uint8_t clipFinished_ = 0;
};
