#include "windows/text_list.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "windows/list_box.h"
#include "windows/win_man.h"

TextList::TextList(ListBox* list) : list_(list) {
    if (list_ != nullptr) list_->SetNoSel();
}

TextList::TextList(int x, int y, int width, int height, Window* parent)
    : list_(new ListBox(x, y, width, height, parent, 0, kListNoSelection)), ownsList_(true) {
    list_->Show();
}

TextList::~TextList() {
    if (!ownsList_ || list_ == nullptr) return;
    list_->Hide(1);
    delete list_;
}

void TextList::Reset() {
    if (list_ != nullptr) list_->Reset(1);
}

void TextList::AddText(const char* text, uint32_t data) {
    if (list_ == nullptr || text == nullptr) return;
    const Canvas* screen = WinScreen();
    const AAFont* font = screen != nullptr ? screen->aaFont : nullptr;
    const int limit = list_->GetUsableWidth() - 2 * gnDlgXUnits;
    // Without a font nothing can be measured: lines end only at line ends and the length cap.
    auto widthOf = [font](const std::string& s) {
        return font != nullptr ? font->TextWidth(s.c_str()) : 0;
    };
    const size_t n = std::strlen(text);
    size_t p = 0;
    while (p < n) {
        std::string line;
        int width = 0;
        int brk = -1;  // the blank the line may be cut after; none yet
        while (p < n) {
            const char c = text[p];
            if (c == '\n' || c == '\r') {
                ++p;
                const char pair = c == '\n' ? '\r' : '\n';
                if (p < n && text[p] == pair) ++p;
                break;
            }
            if (c == '\t') {
                // Five blanks, as many as the line has room for; the last is the break.
                for (int k = 0; k < 5 && line.size() < static_cast<size_t>(kLineMax); ++k)
                    line.push_back(' ');
                brk = static_cast<int>(line.size()) - 1;
            } else {
                if (c == ' ') brk = static_cast<int>(line.size());
                line.push_back(c);
            }
            ++p;
            width = widthOf(line);
            if (width > limit) {
                const bool onBreak =
                    (c == ' ' || c == '\t') && brk == static_cast<int>(line.size()) - 1;
                if (onBreak) {
                    // The blanks stay at the end of this line; the next starts at the next word.
                    while (p < n && text[p] == ' ' && line.size() < static_cast<size_t>(kLineMax)) {
                        line.push_back(' ');
                        ++p;
                    }
                } else if (brk >= 0) {
                    const size_t keep = static_cast<size_t>(brk) + 1;
                    p -= line.size() - keep;  // every character after the break came one for one
                    line.resize(keep);
                } else {
                    // One long word: the last two characters start the next line, but a line
                    // always keeps one, so a narrow list still makes progress.
                    const size_t back = std::min<size_t>(2, line.size() - 1);
                    p -= back;
                    line.resize(line.size() - back);
                }
                break;
            }
            if (line.size() >= static_cast<size_t>(kLineMax)) break;
        }
        list_->AddItem(line.c_str(), data);
    }
}
