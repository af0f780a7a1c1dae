#include "menus/help_text_list.h"

#include <algorithm>
#include <cstring>

#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "windows/list_box.h"
#include "windows/scroll_picture.h"
#include "windows/win_man.h"

namespace {

constexpr int kTabBlanks = 4;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Builds rows one at a time from a text that ends at its zero byte.
class RowBuilder {
public:
    RowBuilder(const char* text, int available, const std::function<int(const std::string&)>& width)
        : text_(text), n_(std::strlen(text)), available_(available), width_(width) {}

    std::vector<HelpRow> Build() {
        while (p_ < n_) {
            if (text_[p_] == '\\' && p_ + 1 < n_ && text_[p_ + 1] == '*')
                rows_.push_back(HelpRow{kHelpSeparatorRow, -1});
            rows_.push_back(NextRow());
        }
        return std::move(rows_);
    }

private:
    bool Full(const std::string& row) const { return row.size() >= size_t{kHelpRowMax}; }

    HelpRow NextRow() {
        HelpRow row;
        // Where the row may end and where the text then goes on; none yet.
        size_t keep = 0, resume = 0;
        bool hasBreak = false;
        while (p_ < n_) {
            if (Full(row.text)) break;
            const char c = text_[p_];
            if (c == '\n') {
                ++p_;
                break;
            }
            if (c == '\t') {
                for (int k = 0; k < kTabBlanks && !Full(row.text); ++k)
                    row.text.push_back(' ');
                ++p_;
                keep = row.text.size(), resume = p_, hasBreak = true;
                continue;
            }
            if (c == '^') {
                Link(row);
                break;
            }
            if (c == ' ') keep = row.text.size() + 1, resume = p_ + 1, hasBreak = true;
            row.text.push_back(c);
            ++p_;
            if (width_(row.text) <= available_) continue;
            if (c == ' ') {
                while (p_ < n_ && text_[p_] == ' ')
                    ++p_;
            } else if (hasBreak) {
                row.text.resize(keep);
                p_ = resume;
            } else {
                // A word longer than the row: its last character that fitted starts the next
                // row, but a row always keeps one so that the text moves on.
                const size_t back = std::min<size_t>(2, row.text.size() - 1);
                row.text.resize(row.text.size() - back);
                p_ -= back;
            }
            break;
        }
        return row;
    }

    // At a caret: the link text up to the closing caret and one blank; the four characters after
    // it give the topic; the rest of the line goes. Without a closing caret on its line the text
    // stays an ordinary row to the line's end.
    void Link(HelpRow& row) {
        size_t close = p_ + 1;
        while (close < n_ && text_[close] != '^' && text_[close] != '\n')
            ++close;
        if (close >= n_ || text_[close] != '^') {
            for (size_t i = p_; i < close && !Full(row.text); ++i)
                row.text.push_back(text_[i]);
            p_ = close < n_ ? close + 1 : n_;
            return;
        }
        for (size_t i = p_ + 1; i < close && row.text.size() + 1 < size_t{kHelpRowMax}; ++i)
            row.text.push_back(text_[i]);
        row.text.push_back(' ');
        size_t q = close + 1;
        int32_t topic = 0;
        int digits = 0;
        for (; digits < 4 && q < n_ && IsDigit(text_[q]); ++digits, ++q)
            topic = topic * 10 + (text_[q] - '0');
        row.data = digits > 0 ? topic : -1;
        while (q < n_ && text_[q] != '\n')
            ++q;
        p_ = q < n_ ? q + 1 : n_;
    }

    const char* text_;
    size_t n_;
    size_t p_ = 0;
    int available_;
    const std::function<int(const std::string&)>& width_;
    std::vector<HelpRow> rows_;
};

// The parts of a row between vertical bars; the first three are drawn.
std::vector<std::string> Parts(const char* text) {
    std::vector<std::string> parts(1);
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '|') {
            if (parts.size() == 3) break;
            parts.emplace_back();
        } else {
            parts.back().push_back(*c);
        }
    }
    return parts;
}

}  // namespace

std::vector<HelpRow> BuildHelpRows(const char* text, int available,
                                   const std::function<int(const std::string&)>& width) {
    if (text == nullptr) return {};
    return RowBuilder(text, available, width).Build();
}

HelpTextList::HelpTextList(ListBox* list) : list_(list) {
    if (list_ == nullptr) return;
    list_->SetNoSel();
    list_->SetNoCopyScroll();
}

HelpTextList::HelpTextList(int x, int y, int width, int height, Window* parent)
    : list_(new ListBox(x, y, width, height, parent, 0, kListNoSelection)), ownsList_(true) {
    list_->Show();
    list_->SetNoSel();
    list_->SetNoCopyScroll();
}

HelpTextList::~HelpTextList() {
    if (!ownsList_ || list_ == nullptr) return;
    list_->Hide(1);
    delete list_;
}

void HelpTextList::SetText(const char* text) {
    if (list_ == nullptr || text == nullptr) return;
    const Canvas* screen = WinScreen();
    const AAFont* font = screen != nullptr ? screen->aaFont : nullptr;
    // Without a font nothing can be measured: rows end only at line ends and the length cap.
    const auto width = [font](const std::string& s) {
        return font != nullptr ? font->TextWidth(s.c_str()) : 0;
    };
    for (const HelpRow& row : BuildHelpRows(text, list_->GetUsableWidth() - 4, width))
        list_->AddItem(row.text.c_str(), static_cast<uint32_t>(row.data));
}

void HelpTextList::Reset() {
    if (list_ != nullptr) list_->Reset(1);
}

void HelpTextList::Show() {
    if (list_ != nullptr) list_->Show();
}

int HelpTextList::GetItem(int index, char* buffer, int size) {
    return list_ != nullptr ? list_->GetItem(index, buffer, size) : 0;
}

int HelpTextList::AddItem(const char* text, int32_t data) {
    return list_ != nullptr ? list_->AddItem(text, static_cast<uint32_t>(data)) : -1;
}

int32_t HelpTextList::GetItemData(int index) const {
    return list_ != nullptr ? static_cast<int32_t>(list_->GetItemData(index)) : -1;
}

void HelpTextList::SetItemData(int index, int32_t value) {
    if (list_ != nullptr) (void)list_->SetItemData(index, static_cast<uint32_t>(value));
}

int HelpTextList::GetCurSel() const {
    return list_ != nullptr ? list_->GetCurSel() : -1;
}

void HelpTextList::DrawRow(const odstruct& od, const ControlColor& colors, AAFont* headingFont) {
    Canvas* canvas = od.canvas;
    if (canvas == nullptr || od.window == nullptr || od.window->Type() != kTypeListBox) return;
    const char* text = static_cast<ListBox*>(od.window)->ItemText(od.item);
    if (text == nullptr || (text[0] == '\\' && text[1] == '-')) return;
    const bool heading = text[0] == '\\' && text[1] == '*';
    AAFont* const saved = canvas->aaFont;
    int top = od.top;
    int firstY = od.top;
    if (heading) {
        text += 2;
        // The heading also covers the separator row above it, and sits on its row's bottom.
        top -= od.bottom - od.top + 1;
        if (headingFont != nullptr) canvas->aaFont = headingFont;
        firstY = od.bottom - (canvas->aaFont != nullptr ? canvas->aaFont->LineHeight() : 0) - 1;
    }
    FillSolid(canvas, od.left, top, od.right, od.bottom, colors.entry[0].Rgb());
    const bool link = static_cast<int32_t>(od.data) >= 0;
    canvas->SetColor(colors.entry[link ? 15 : 4].Rgb());
    const auto widthOf = [canvas](const std::string& s) {
        return canvas->aaFont != nullptr ? canvas->aaFont->TextWidth(s.c_str()) : 0;
    };
    const auto draw = [canvas](int x, int y, const std::string& s) {
        canvas->penX = x;
        canvas->penY = y;
        canvas->DrawText(s.c_str(), 0);
    };
    const std::vector<std::string> parts = Parts(text);
    draw(od.left + 2, firstY, parts[0]);
    if (parts.size() > 1) {
        const int width = od.right - od.left;
        draw(od.left + (width + 1) / 2 - widthOf(parts[1]) / 2, top + 1, parts[1]);
    }
    if (parts.size() > 2) draw(od.right - widthOf(parts[2]) - 2, top + 1, parts[2]);
    canvas->aaFont = saved;
}
