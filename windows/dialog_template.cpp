/*
 * Reads a dialog template from raw bytes into a DialogTemplate: a fixed header, menu and class
 * fields, a title, an optional font block, then the items. Each item is aligned to 4 bytes and
 * holds fixed fields, a class, a title and skipped creation data. Every reader returns false when
 * the bytes run out, and the parser then logs which part overran and returns false.
 */
#include "windows/dialog_template.h"

#include <algorithm>

#include "core/byte_reader.h"
#include "core/debug_log.h"
#include "platform/code_page.h"

namespace {

// A zero-ended UTF-16 string; false when it runs past the bytes.
bool ReadString(ByteReader& in, std::u16string& out) {
    out.clear();
    for (;;) {
        const uint16_t unit = in.U16();
        if (in.Failed()) return false;
        // A zero unit ends the string and is not stored; running out first is a failure, not a
        // short string.
        if (unit == 0) return true;
        out.push_back(static_cast<char16_t>(unit));
    }
}

// A menu, class or title field: 0x0000 none, 0xFFFF and an ordinal, or a string.
struct Field {
    bool ordinal = false;
    uint16_t value = 0;
    std::u16string text;
};

bool ReadField(ByteReader& in, Field& field) {
    field = Field();
    const uint16_t first = in.U16();
    if (in.Failed()) return false;
    // 0x0000 leaves the field empty, with ordinal false and no text.
    if (first == 0) return true;
    if (first == 0xFFFF) {
        field.ordinal = true;
        field.value = in.U16();
        return !in.Failed();
    }
    // Any other first unit is the first character of a string, so it has to be kept before the
    // rest is read.
    field.text.push_back(static_cast<char16_t>(first));
    std::u16string rest;
    if (!ReadString(in, rest)) return false;
    field.text += rest;
    return true;
}

bool AlignTo4(ByteReader& in) {
    // Padding up to the next multiple of 4: position 22 gives (4 - 2) % 4 = 2, and position 24
    // gives 0.
    const size_t pad = (4 - in.Position() % 4) % 4;
    // The last item may end without its padding.
    if (pad > in.Remaining()) return in.Seek(in.Position() + in.Remaining());
    return in.Skip(pad);
}

bool Fail(const char* what) {
    DebugPrint(1, "Dialog template: %s runs past the end of the template\n", what);
    return false;
}

}  // namespace

bool ParseDialogTemplate(std::span<const uint8_t> bytes, DialogTemplate& out) {
    out = DialogTemplate();
    ByteReader in(bytes);
    out.style = in.U32();
    out.exStyle = in.U32();
    const uint16_t count = in.U16();
    out.x = static_cast<int16_t>(in.U16());
    out.y = static_cast<int16_t>(in.U16());
    out.cx = static_cast<int16_t>(in.U16());
    out.cy = static_cast<int16_t>(in.U16());
    // The header reads are checked together, because the reader's failed state still shows after
    // the later reads.
    if (in.Failed()) return Fail("the header");
    Field menu, windowClass;
    if (!ReadField(in, menu) || !ReadField(in, windowClass)) return Fail("the menu or class");
    std::u16string title;
    if (!ReadString(in, title)) return Fail("the title");
    out.title = plat::AnsiFromWideText(title);
    // The title is cut to kTitleMax characters after conversion.
    if (out.title.size() > DialogTemplate::kTitleMax) out.title.resize(DialogTemplate::kTitleMax);
    if (out.style & kDsSetFont) {
        std::u16string face;
        (void)in.U16();
        if (in.Failed() || !ReadString(in, face)) return Fail("the font");
    }
    if (!AlignTo4(in)) return Fail("the header's padding");
    // Every item takes at least 24 bytes: no count can make the vector outgrow the bytes.
    out.items.reserve(std::min<size_t>(count, bytes.size() / 24 + 1));
    for (int n = 0; n < count; ++n) {
        DialogTemplateItem item;
        item.style = in.U32();
        item.exStyle = in.U32();
        item.x = static_cast<int16_t>(in.U16());
        item.y = static_cast<int16_t>(in.U16());
        item.cx = static_cast<int16_t>(in.U16());
        item.cy = static_cast<int16_t>(in.U16());
        item.id = in.U16();
        if (in.Failed()) return Fail("an item header");
        Field itemClass, itemTitle;
        if (!ReadField(in, itemClass) || !ReadField(in, itemTitle)) return Fail("an item");
        item.classByName = !itemClass.ordinal;
        item.classOrdinal = itemClass.value;
        // A title given as an ordinal leaves the item's title empty.
        if (!itemTitle.ordinal) item.title = plat::AnsiFromWideText(itemTitle.text);
        // A length, then that many bytes of creation data, which are skipped without being read.
        const uint16_t extra = in.U16();
        if (in.Failed() || !in.Skip(extra)) return Fail("an item's creation data");
        out.items.push_back(std::move(item));
        if (!AlignTo4(in)) return Fail("an item's padding");
    }
    return true;
}
