#include "platform/code_page.h"

namespace plat {
namespace {

// 0x80-0x9F: the typographic characters the code page puts where Latin-1 has control codes;
// 0 marks the five codes it leaves unassigned.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

char32_t WideFromAnsi(unsigned char code) {
    if (code >= 0x80 && code <= 0x9F && kHighControls[code - 0x80] != 0) {
        return kHighControls[code - 0x80];
    }
    return code;
}

int AnsiFromWide(char32_t ch) {
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return static_cast<int>(ch);
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == ch && ch != 0) return 0x80 + i;
    }
    // The unassigned codes map to themselves, so every byte survives a round trip.
    if (ch >= 0x80 && ch <= 0x9F && kHighControls[ch - 0x80] == 0) return static_cast<int>(ch);
    return -1;
}

std::string AnsiFromWideText(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t unit : text) {
        const int code = AnsiFromWide(unit);
        out.push_back(code < 0 ? '?' : static_cast<char>(code));
    }
    return out;
}

std::u16string WideFromAnsiText(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char c : text)
        out.push_back(static_cast<char16_t>(WideFromAnsi(static_cast<unsigned char>(c))));
    return out;
}

}  // namespace plat
