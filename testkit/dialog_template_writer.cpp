/*
 * Writes a classic dialog template as little-endian bytes. Out appends 16- and 32-bit words,
 * rectangles, zero-terminated UTF-16 strings and 0xFFFF-prefixed ordinals. WriteDialogTemplate
 * writes the header first, then each item in layout order.
 */
#include "testkit/dialog_template_writer.h"

namespace testkit {
namespace {

struct Out {
    std::vector<uint8_t> bytes;

    void Word(uint16_t v) {
        bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    void Dword(uint32_t v) {
        Word(static_cast<uint16_t>(v & 0xFFFF));
        Word(static_cast<uint16_t>(v >> 16));
    }
    void Rect(int16_t x, int16_t y, int16_t cx, int16_t cy) {
        for (int16_t v : {x, y, cx, cy})
            Word(static_cast<uint16_t>(v));
    }
    void String(const std::u16string& s) {
        for (char16_t c : s)
            Word(c);
        Word(0);
    }
    void Ordinal(uint16_t v) {
        Word(0xFFFF);
        Word(v);
    }
    // Alignment counts from the vector's first byte, which is also the template's first byte, so
    // items land on 4-byte boundaries of the template.
    void PadTo4() {
        while (bytes.size() & 3)
            bytes.push_back(0);
    }
};

}  // namespace

std::vector<uint8_t> WriteDialogTemplate(const DialogLayout& layout) {
    Out out;
    out.Dword(layout.style);
    out.Dword(layout.exStyle);
    out.Word(static_cast<uint16_t>(layout.items.size()));
    out.Rect(layout.x, layout.y, layout.cx, layout.cy);
    out.Word(0);  // no menu
    out.Word(0);  // the standard dialog class
    out.String(layout.title);
    // Without DS_SETFONT the point size and face are left out entirely, so the first item follows
    // the title.
    if (layout.style & 0x40) {
        out.Word(layout.pointSize);
        out.String(layout.face);
    }
    for (const DialogItemLayout& item : layout.items) {
        out.PadTo4();
        out.Dword(item.style);
        out.Dword(item.exStyle);
        out.Rect(item.x, item.y, item.cx, item.cy);
        out.Word(item.id);
        if (item.classOrdinal) {
            out.Ordinal(item.classOrdinal);
        } else {
            out.String(item.className);
        }
        if (item.textOrdinal) {
            out.Ordinal(*item.textOrdinal);
        } else {
            out.String(item.text);
        }
        // The item's creation-data size, always 0, so no extra data follows the title.
        out.Word(0);
    }
    return out.bytes;
}

}  // namespace testkit
