// Writes dialog templates in the classic (not extended) layout: a header, menu, class and
// title fields, the font when DS_SETFONT is set, then each item on a 4-byte boundary with its
// 18-byte header, class, title and a creation-data size of 0. Texts are UTF-16.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testkit {

struct DialogItemLayout {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint16_t id = 0;
    uint16_t classOrdinal = 0;  // 0x80 button ... 0x85 combo box; 0: className is written
    std::u16string className;
    std::optional<uint16_t> textOrdinal;  // written instead of text when set
    std::u16string text;
};

struct DialogLayout {
    uint32_t style = 0;  // DS_SETFONT (0x40) makes the font fields present
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::u16string title;
    uint16_t pointSize = 0;
    std::u16string face;
    std::vector<DialogItemLayout> items;
};

std::vector<uint8_t> WriteDialogTemplate(const DialogLayout& layout);

}  // namespace testkit
