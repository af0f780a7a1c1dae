// The classic (not extended) binary dialog template, read into native records. Layout, all
// little-endian: style u32, extended style u32, item count u16, x, y, cx, cy s16; the menu and
// class fields (0x0000 none, 0xFFFF and an ordinal u16, or a zero-ended UTF-16 string); the
// UTF-16 title; with DS_SETFONT (0x40) a point size u16 and a face name. Then each item on a
// 4-byte boundary: style u32, extended style u32, x, y, cx, cy s16, id u16, the class field, the
// title field, and a creation-data size u16 followed by that many bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

inline constexpr uint32_t kDsSetFont = 0x40;
inline constexpr uint32_t kWsCaptionBits = 0x00C00000;

// Class ordinals of template items.
enum : uint16_t {
    kClassButton = 0x80,
    kClassEdit = 0x81,
    kClassStatic = 0x82,
    kClassListBox = 0x83,
    kClassScrollBar = 0x84,
    kClassComboBox = 0x85,
};

struct DialogTemplateItem {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint16_t id = 0;
    bool classByName = false;  // a class named by a string: no control is made for it
    uint16_t classOrdinal = 0;
    std::string title;  // 8-bit text; empty for an ordinal title
};

struct DialogTemplate {
    static constexpr size_t kTitleMax = 255;

    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string title;  // 8-bit text, at most kTitleMax characters
    std::vector<DialogTemplateItem> items;
};

// Reads a whole template; false (with a debug line) when it runs past its bytes.
[[nodiscard]] bool ParseDialogTemplate(std::span<const uint8_t> bytes, DialogTemplate& out);
