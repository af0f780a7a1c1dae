/*
 * Splits a dialog item's text into space-separated words, writing key values into
 * CaptionAttributes and the remaining words into a bounded caption buffer. ParseCaption walks the
 * text once. It offers each word to ApplyKey, which switches on the case-folded first letter. The
 * integer readers saturate to the field's range, and the text and order readers truncate to their
 * arrays. Words that are not keys reach the caption through CaptionOut, which drops characters
 * beyond the 255th.
 */
#include "windows/caption_attributes.h"

#include <climits>
#include <cstring>

namespace {

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Decimal reading as the C library's atoi does it (leading white space, an optional sign,
// digits), but saturating where atoi's overflow is undefined.
long long ReadInteger(const char* p, long long low, long long high) {
    while (IsWhiteSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Capping at high - low keeps value * 10 far from overflow. For the 16-bit range, "99999"
        // stops at 65535 and then clamps to 32767, or to -32768 when negated.
        if (value > high - low) value = high - low;  // stays far from overflowing
    }
    if (negative) value = -value;
    return value < low ? low : (value > high ? high : value);
}

int16_t ReadShort(const char* p) {
    return static_cast<int16_t>(ReadInteger(p, INT16_MIN, INT16_MAX));
}

int ReadInt(const char* p) {
    return static_cast<int>(ReadInteger(p, INT_MIN, INT_MAX));
}

// The characters up to the next blank or the end, cut to size - 1.
void ReadText(const char* p, char* out, int size) {
    int n = 0;
    for (; p[n] != '\0' && p[n] != ' ' && n < size - 1; ++n)
        out[n] = p[n];
    out[n] = '\0';
}

void ReadOrder(const char* p, int8_t* order) {
    int n = 0;
    // Each digit becomes one frame number from 0 to 9. At most 19 are kept, so the end mark always
    // fits. A value that starts with no digit gives an order holding only the end mark.
    for (; p[n] >= '0' && p[n] <= '9' && n < CaptionAttributes::kOrderSize - 1; ++n)
        order[n] = static_cast<int8_t>(p[n] - '0');
    order[n] = CaptionAttributes::kOrderEnd;
}

// Applies the key word at 'word' (its value starts at word + 2); false when it is no key.
bool ApplyKey(const char* word, CaptionAttributes& a) {
    if (word[0] == '\0' || word[1] != ':' || word[2] == '\0') return false;
    const char* value = word + 2;
    // The OR with 0x20 folds upper-case key letters to lower case. The earlier check has already
    // required the colon and a non-empty value.
    switch (word[0] | 0x20) {
        case 'x':
            a.x = ReadShort(value);
            return true;
        case 'y':
            a.y = ReadShort(value);
            return true;
        case 'w':
            a.w = ReadShort(value);
            return true;
        case 'h':
            a.h = ReadShort(value);
            return true;
        case 'f':
            ReadText(value, a.library, CaptionAttributes::kLibrarySize);
            return true;
        case 's':
            ReadText(value, a.sprite, CaptionAttributes::kSpriteSize);
            return true;
        case 'n':
            a.frames = ReadInt(value);
            return true;
        case 'a':
            ReadOrder(value, a.order);
            return true;
        case 'd':
            a.delay = ReadInt(value);
            return true;
        case 'o':
            a.o = ReadInt(value);
            return true;
        case 'i':
            a.i = ReadInt(value);
            return true;
        case 'j':
            a.j = ReadInt(value);
            return true;
        default:
            return false;
    }
}

// The caption being built: characters past the 255th are dropped.
class CaptionOut {
public:
    explicit CaptionOut(char* buffer) : buffer_(buffer) {}
    void Put(char c) {
        // This keeps one slot free for the terminator that Finish writes.
        if (length_ < kCaptionBufferSize - 1) buffer_[length_++] = c;
    }
    void Blanks(int n) {
        for (int k = 0; k < n; ++k)
            Put(' ');
    }
    int Finish() {
        buffer_[length_] = '\0';
        return length_;
    }

private:
    char* buffer_;
    int length_ = 0;
};

}  // namespace

const char* ParseCaption(const char* text, CaptionAttributes& attributes,
                         char (&caption)[kCaptionBufferSize]) {
    if (text == nullptr) return nullptr;
    if (text[0] == '\0') return text;
    CaptionOut out(caption);
    const char* p = text;
    int blanks = 0;
    for (;;) {
        blanks = 0;
        while (*p == ' ') {
            ++blanks;
            ++p;
        }
        if (*p == '\0') break;
        // The blanks counted before a '^' segment are not written. An unclosed segment copies to
        // the end of the text.
        if (*p == '^') {
            for (++p; *p != '\0' && *p != '^'; ++p)
                out.Put(*p);
            if (*p == '^') ++p;
            continue;
        }
        if (ApplyKey(p, attributes)) {
            while (*p != '\0' && *p != ' ')
                ++p;
            // The blanks after a key are consumed here, so the next word counts none: "Ok x:5 Go"
            // gives the caption "OkGo".
            while (*p == ' ')
                ++p;
            continue;
        }
        out.Blanks(blanks);
        for (; *p != '\0' && *p != ' '; ++p)
            out.Put(*p);
    }
    // Blanks after the last word are kept, so "Ok  " gives "Ok  ".
    out.Blanks(blanks);
    // A text made only of keys writes no caption character and returns null.
    return out.Finish() > 0 ? caption : nullptr;
}
