// A list box used as a scrolling text display: each added text is word-wrapped to the width the
// list has for text, one line per item, every line carrying the text's data value (the captions
// put the speaker there). The list is adopted (a dialog's control) or made and owned.
#pragma once

#include <cstdint>

class ListBox;
class Window;

class TextList {
public:
    static constexpr int kLineMax = 255;

    // Adopts the list (null: every operation does nothing); it gains the no-selection flag.
    explicit TextList(ListBox* list);
    // Makes, shows and owns a list (id 0). It must end before the parent window does.
    TextList(int x, int y, int width, int height, Window* parent);
    ~TextList();
    TextList(const TextList&) = delete;
    TextList& operator=(const TextList&) = delete;

    void AddText(const char* text, uint32_t data);
    // Empties the list and gives its storage back.
    void Reset();
    ListBox* List() const { return list_; }

private:
    ListBox* list_ = nullptr;
    bool ownsList_ = false;
};
