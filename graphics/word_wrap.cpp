#include "graphics/word_wrap.h"

#include <cstring>

#include "graphics/aa_font.h"
#include "graphics/font.h"

namespace {

// Width of c when next follows it, by the kind of font.
struct Measure {
    const void* font;
    bool antiAliased;

    int operator()(char c, char next) const {
        if (font == nullptr) return 0;
        if (antiAliased) return static_cast<const AAFont*>(font)->CharWidth(c, next);
        return static_cast<const Font*>(font)->CharWidth(c);
    }
};

// Past the next '\n' or '\r', or the end of the text.
const char* SkipTextLine(const char* t) {
    while (*t && *t != '\n' && *t != '\r')
        ++t;
    return *t ? t + 1 : t;
}

}  // namespace

const char* WordWrap(const char* text, int maxWidth, int flags, char* line, size_t lineCapacity,
                     int* width, const void* font, int antiAliased) {
    if (text == nullptr) {
        if (line != nullptr && lineCapacity > 0) line[0] = 0;
        if (width != nullptr) *width = 0;
        return nullptr;
    }
    if (line == nullptr || lineCapacity == 0) return text + std::strlen(text);
    const Measure measure{font, antiAliased != 0};

    int w = 0, lastWidth = 0;
    size_t length = 0;
    bool haveBreak = false, full = false;
    int breakWidth = 0;
    size_t breakLength = 0;
    const char* breakAt = nullptr;
    const char* t = text;
    while (w <= maxWidth && *t) {
        char c = *t++;
        if (c == '\n') {
            if (!(flags & kWrapNewlineBlank)) break;
            c = ' ';
        } else if (c == '\r') {
            if (flags & kWrapNewlineBlank) continue;
            break;
        }
        if (c == ' ') haveBreak = true, breakWidth = w, breakLength = length, breakAt = t;
        // A full buffer ends the line as a character that does not fit would.
        if (length + 1 >= lineCapacity) {
            full = true;
            --t;
            break;
        }
        line[length++] = c;
        lastWidth = measure(c, *t);
        w += lastWidth;
    }

    if (w > maxWidth || full) {
        if (haveBreak && breakWidth != 0) {
            length = breakLength, w = breakWidth, t = breakAt;
        } else {
            if (!full) --length, w -= lastWidth, --t;
            if (flags & kWrapDropUnbroken) {
                t = SkipTextLine(t);
            } else if (t == text && *t) {
                // Not even one character fits: take it anyway, or the caller would loop forever.
                const char c = *t == '\n' ? ' ' : *t;
                if (length + 1 < lineCapacity) line[length++] = c, w += measure(c, t[1]);
                ++t;
            }
        }
    }
    line[length] = 0;
    if (width != nullptr) *width = w;
    return t;
}
