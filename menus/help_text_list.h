// The rows of a help topic in a list box: the topic's text word-wrapped to the list's width, with
// headings (a separator row before each), link rows that carry the topic they lead to, and rows
// of up to three bar-separated parts. The help dialog draws the rows itself (DrawRow).
//
// Markup of a topic's text: a line feed ends a row; a tab is four blanks; "\*" at the start of a
// row makes it a heading; "^text^dddd" makes a link row to topic dddd (the rest of that line is
// dropped); '|' separates the left, centred and right parts of a row. Every row carries the
// linked topic or -1.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class AAFont;
class ListBox;
class Window;
struct ControlColor;
struct odstruct;

// The longest row kept, in characters.
inline constexpr int kHelpRowMax = 1023;
// The text of the separator row put before a heading.
inline constexpr const char* kHelpSeparatorRow = "\\-";

struct HelpRow {
    std::string text;
    int32_t data = -1;  // the linked topic, or -1
    bool operator==(const HelpRow&) const = default;
};

// The rows of a text for a row width of 'available' pixels, measured on the whole row built so
// far by 'width'. Every character of the text lands in a row except line feeds, the blanks that
// follow a row ending on a blank, and the markup of links.
std::vector<HelpRow> BuildHelpRows(const char* text, int available,
                                   const std::function<int(const std::string&)>& width);

class HelpTextList {
public:
    // Adopts a dialog's list (not deleted with this object) and puts it into text-list mode:
    // no selection highlight, the arrow keys scroll, a scroll repaints the rows. Null: every
    // operation does nothing.
    explicit HelpTextList(ListBox* list);
    // Not called by the game: makes, shows and owns a list (id 0); it must end before the parent
    // window does.
    HelpTextList(int x, int y, int width, int height, Window* parent);
    ~HelpTextList();
    HelpTextList(const HelpTextList&) = delete;
    HelpTextList& operator=(const HelpTextList&) = delete;

    // Appends the rows of a topic's text, wrapped with the screen's font to the list's usable
    // width less 4 pixels.
    void SetText(const char* text);
    // Empties the list and gives its storage back.
    void Reset();
    void Show();

    int GetItem(int index, char* buffer, int size);
    int AddItem(const char* text, int32_t data);
    int32_t GetItemData(int index) const;
    void SetItemData(int index, int32_t value);
    int GetCurSel() const;
    ListBox* List() const { return list_; }

    // Draws one row of an owner-drawn list of these rows (the parent's OnOwnerDraw): separator
    // rows draw nothing; a heading is drawn in 'headingFont' (the canvas's font without one) over
    // its row and the separator row above it; links in colour entry 15, other text in entry 4,
    // on entry 0.
    static void DrawRow(const odstruct& od, const ControlColor& colors, AAFont* headingFont);

private:
    ListBox* list_ = nullptr;
    bool ownsList_ = false;
};
