/*
 * Compiles the text form of a module's resources into a ResourceModule: string tables, dialogs and
 * typed blobs of bytes or file contents. Lexer turns the text into tokens, converting quoted UTF-8
 * text to the game's 8-bit code page and counting lines. Compiler parses with one token of
 * lookahead in tok_, stopping at the first error with its message and line. Dialogs are gathered
 * into a DialogTemplate, then turned into the binary dialog-template layout by WriteTemplate. Each
 * finished statement is added to the module at once, so resources compiled before an error stay in
 * it.
 */
#include "platform/resource_script.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/code_page.h"

namespace plat {
namespace {

// A name paired with its number; serves both the style table and the class ordinals below.
struct StyleName {
    const char* name;
    uint32_t value;
};

// The window, dialog and control style names a template may use, with their numeric values.
constexpr StyleName kStyleNames[] = {
    {"WS_OVERLAPPED", 0x00000000},
    {"WS_POPUP", 0x80000000},
    {"WS_CHILD", 0x40000000},
    {"WS_MINIMIZE", 0x20000000},
    {"WS_VISIBLE", 0x10000000},
    {"WS_DISABLED", 0x08000000},
    {"WS_CLIPSIBLINGS", 0x04000000},
    {"WS_CLIPCHILDREN", 0x02000000},
    {"WS_MAXIMIZE", 0x01000000},
    {"WS_CAPTION", 0x00C00000},
    {"WS_BORDER", 0x00800000},
    {"WS_DLGFRAME", 0x00400000},
    {"WS_VSCROLL", 0x00200000},
    {"WS_HSCROLL", 0x00100000},
    {"WS_SYSMENU", 0x00080000},
    {"WS_THICKFRAME", 0x00040000},
    {"WS_GROUP", 0x00020000},
    {"WS_TABSTOP", 0x00010000},
    {"WS_MINIMIZEBOX", 0x00020000},
    {"WS_MAXIMIZEBOX", 0x00010000},
    {"WS_EX_DLGMODALFRAME", 0x1},
    {"WS_EX_TOPMOST", 0x8},
    {"WS_EX_TRANSPARENT", 0x20},
    {"WS_EX_CLIENTEDGE", 0x200},
    {"WS_EX_STATICEDGE", 0x20000},
    {"DS_ABSALIGN", 0x1},
    {"DS_SYSMODAL", 0x2},
    {"DS_3DLOOK", 0x4},
    {"DS_FIXEDSYS", 0x8},
    {"DS_NOFAILCREATE", 0x10},
    {"DS_LOCALEDIT", 0x20},
    {"DS_SETFONT", 0x40},
    {"DS_MODALFRAME", 0x80},
    {"DS_NOIDLEMSG", 0x100},
    {"DS_SETFOREGROUND", 0x200},
    {"DS_CONTROL", 0x400},
    {"DS_CENTER", 0x800},
    {"DS_CENTERMOUSE", 0x1000},
    {"DS_CONTEXTHELP", 0x2000},
    {"BS_PUSHBUTTON", 0x0},
    {"BS_DEFPUSHBUTTON", 0x1},
    {"BS_CHECKBOX", 0x2},
    {"BS_AUTOCHECKBOX", 0x3},
    {"BS_RADIOBUTTON", 0x4},
    {"BS_3STATE", 0x5},
    {"BS_AUTO3STATE", 0x6},
    {"BS_GROUPBOX", 0x7},
    {"BS_USERBUTTON", 0x8},
    {"BS_AUTORADIOBUTTON", 0x9},
    {"BS_OWNERDRAW", 0xB},
    {"BS_LEFTTEXT", 0x20},
    {"BS_BITMAP", 0x80},
    {"BS_MULTILINE", 0x2000},
    {"SS_LEFT", 0x0},
    {"SS_CENTER", 0x1},
    {"SS_RIGHT", 0x2},
    {"SS_ICON", 0x3},
    {"SS_BLACKRECT", 0x4},
    {"SS_GRAYRECT", 0x5},
    {"SS_WHITERECT", 0x6},
    {"SS_BLACKFRAME", 0x7},
    {"SS_GRAYFRAME", 0x8},
    {"SS_WHITEFRAME", 0x9},
    {"SS_SIMPLE", 0xB},
    {"SS_LEFTNOWORDWRAP", 0xC},
    {"SS_BITMAP", 0xE},
    {"SS_NOPREFIX", 0x80},
    {"SS_SUNKEN", 0x1000},
    {"ES_LEFT", 0x0},
    {"ES_CENTER", 0x1},
    {"ES_RIGHT", 0x2},
    {"ES_MULTILINE", 0x4},
    {"ES_UPPERCASE", 0x8},
    {"ES_LOWERCASE", 0x10},
    {"ES_PASSWORD", 0x20},
    {"ES_AUTOVSCROLL", 0x40},
    {"ES_AUTOHSCROLL", 0x80},
    {"ES_NOHIDESEL", 0x100},
    {"ES_READONLY", 0x800},
    {"ES_WANTRETURN", 0x1000},
    {"ES_NUMBER", 0x2000},
    {"LBS_NOTIFY", 0x1},
    {"LBS_SORT", 0x2},
    {"LBS_NOREDRAW", 0x4},
    {"LBS_MULTIPLESEL", 0x8},
    {"LBS_OWNERDRAWFIXED", 0x10},
    {"LBS_OWNERDRAWVARIABLE", 0x20},
    {"LBS_HASSTRINGS", 0x40},
    {"LBS_USETABSTOPS", 0x80},
    {"LBS_NOINTEGRALHEIGHT", 0x100},
    {"LBS_WANTKEYBOARDINPUT", 0x400},
    {"LBS_DISABLENOSCROLL", 0x1000},
    {"CBS_SIMPLE", 0x1},
    {"CBS_DROPDOWN", 0x2},
    {"CBS_DROPDOWNLIST", 0x3},
    {"CBS_OWNERDRAWFIXED", 0x10},
    {"CBS_OWNERDRAWVARIABLE", 0x20},
    {"CBS_AUTOHSCROLL", 0x40},
    {"CBS_SORT", 0x100},
    {"CBS_HASSTRINGS", 0x200},
    {"CBS_NOINTEGRALHEIGHT", 0x400},
    {"CBS_DISABLENOSCROLL", 0x800},
    {"SBS_HORZ", 0x0},
    {"SBS_VERT", 0x1},
};

// The control classes a template names by ordinal.
constexpr StyleName kClassOrdinals[] = {
    {"BUTTON", 0x80},  {"EDIT", 0x81},      {"STATIC", 0x82},
    {"LISTBOX", 0x83}, {"SCROLLBAR", 0x84}, {"COMBOBOX", 0x85},
};

// Same bit as DS_SETFONT in kStyleNames. WriteTemplate sets it whenever a FONT line was given, and
// DialogOptions rejects it without one.
constexpr uint32_t kDsSetFont = 0x40;

// End is both the default kind and what the lexer gives, again and again, once the text is used
// up.
enum class Tok { Number, Word, String, Comma, Pipe, End };

// number is 64-bit so that both a negative literal and an unsigned value up to 0xFFFFFFFF fit.
// line is where the token starts, after blanks and comments.
struct Token {
    Tok kind = Tok::End;
    int64_t number = 0;
    std::string text;  // Word: as written; String: 8-bit text
    int line = 1;
};

// Case-insensitive match of text against word, which must already be upper-case: "begin" matches
// "BEGIN", but a mixed-case word could never match anything.
bool Upper(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) != word[i]) return false;
    }
    return true;
}

// Reads one UTF-8 character; false on a malformed sequence.
bool DecodeUtf8(std::string_view s, size_t& pos, char32_t& out) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(pos);
    const int extra = lead < 0x80             ? 0
                      : (lead & 0xE0) == 0xC0 ? 1
                      : (lead & 0xF0) == 0xE0 ? 2
                      : (lead & 0xF8) == 0xF0 ? 3
                                              : -1;
    if (extra < 0 || pos + extra >= s.size()) return false;
    // 0x7F >> (extra + 1) keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for one, two or three
    // continuation bytes.
    out = extra == 0 ? lead : lead & (0x7F >> (extra + 1));
    for (int i = 1; i <= extra; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) return false;
        out = out << 6 | (byte(pos + i) & 0x3F);
    }
    pos += extra + 1;
    return true;
}

// Holds only a view, so the text must outlive the lexer. The Compiler's text lives for the whole
// CompileResourceScript call.
class Lexer {
public:
    explicit Lexer(std::string_view text) : s_(text) {}

    // False with a message when the text cannot be read as a token.
    bool Next(Token& t, std::string& error) {
        SkipBlanks();
        t = Token{};
        t.line = line_;
        // At the end of text t stays an End token and the call still succeeds; Statements relies
        // on this to stop.
        if (pos_ >= s_.size()) return true;
        const char c = s_[pos_];
        if (c == ',' || c == '|') {
            t.kind = c == ',' ? Tok::Comma : Tok::Pipe;
            ++pos_;
            return true;
        }
        if (c == '"') return ReadString(t, error);
        // A '-' not followed by digits fails in ReadNumber with "a number needs digits".
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '-') return ReadNumber(t, error);
        // A word starts with a letter or '_' and goes on over letters, digits and '_'; keywords
        // and style names are both words.
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            const size_t start = pos_;
            while (pos_ < s_.size() &&
                   (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_')) {
                ++pos_;
            }
            t.kind = Tok::Word;
            t.text = std::string(s_.substr(start, pos_ - start));
            return true;
        }
        error = std::string("unexpected character '") + c + "'";
        return false;
    }

private:
    void SkipBlanks() {
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
            } else if (s_.substr(pos_, 2) == "//") {
                while (pos_ < s_.size() && s_[pos_] != '\n')
                    ++pos_;
            } else if (s_.substr(pos_, 2) == "/*") {
                const size_t end = s_.find("*/", pos_ + 2);
                const size_t stop = end == std::string_view::npos ? s_.size() : end + 2;
                for (; pos_ < stop; ++pos_)
                    line_ += s_[pos_] == '\n';
            } else {
                return;
            }
        }
    }

    // Decimal, or hex after "0x"/"0X", with an optional leading '-'. The loop scans hex digits but
    // stops at one beyond the base, so "12a" gives 12 and leaves "a" for a following word token.
    // Example: "-0x10" gives -16.
    bool ReadNumber(Token& t, std::string& error) {
        const bool negative = s_[pos_] == '-';
        if (negative) ++pos_;
        int base = 10;
        if (s_.substr(pos_, 2) == "0x" || s_.substr(pos_, 2) == "0X") {
            base = 16;
            pos_ += 2;
        }
        int64_t value = 0;
        size_t digits = 0;
        for (; pos_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[pos_])); ++pos_) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s_[pos_])));
            const int d = c <= '9' ? c - '0' : c - 'a' + 10;
            if (d >= base) break;
            value = value * base + d;
            ++digits;
            // Checked after each digit, so value * base never overflows int64 (at most 0xFFFFFFFF
            // * 16 + 15). The bound holds for the magnitude, before the sign is applied.
            if (value > 0xFFFFFFFFLL) {
                error = "number too large";
                return false;
            }
        }
        if (digits == 0) {
            error = "a number needs digits";
            return false;
        }
        t.kind = Tok::Number;
        t.number = negative ? -value : value;
        return true;
    }

    // Entered with pos_ on the character after the backslash (ReadString checks it exists).
    bool ReadEscape(std::string& out, std::string& error) {
        const char e = s_[pos_++];
        switch (e) {
            case 'n':
                out += '\n';
                return true;
            case 't':
                out += '\t';
                return true;
            case 'r':
                out += '\r';
                return true;
            case '\\':
                out += '\\';
                return true;
            case '"':
                out += '"';
                return true;
            case 'x': {
                if (pos_ + 2 > s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[pos_])) ||
                    !std::isxdigit(static_cast<unsigned char>(s_[pos_ + 1]))) {
                    error = "\\x needs two hex digits";
                    return false;
                }
                // The two hex digits give the byte itself, not passed through the code page, so
                // "\x41" adds 0x41.
                out += static_cast<char>(std::stoi(std::string(s_.substr(pos_, 2)), nullptr, 16));
                pos_ += 2;
                return true;
            }
            default:
                error = std::string("unknown escape \\") + e;
                return false;
        }
    }

    // Enters on the opening quote. The text may not cross a line. Each character except escapes
    // must be UTF-8 with a counterpart in the game's 8-bit code page, so the token holds 8-bit
    // text.
    bool ReadString(Token& t, std::string& error) {
        ++pos_;
        std::string out;
        while (true) {
            if (pos_ >= s_.size() || s_[pos_] == '\n') {
                error = "string not closed on its line";
                return false;
            }
            const char c = s_[pos_];
            if (c == '"') {
                ++pos_;
                break;
            }
            if (c == '\\') {
                ++pos_;
                if (pos_ >= s_.size() || !ReadEscape(out, error)) {
                    // ReadEscape writes its own message. This one covers a backslash that is the
                    // last character of the text.
                    if (error.empty()) error = "string not closed";
                    return false;
                }
                continue;
            }
            char32_t ch = 0;
            if (!DecodeUtf8(s_, pos_, ch)) {
                error = "text is not UTF-8";
                return false;
            }
            const int code = AnsiFromWide(ch);
            if (code < 0) {
                error = "character outside the game's 8-bit code page";
                return false;
            }
            out += static_cast<char>(code);
        }
        t.kind = Tok::String;
        t.text = std::move(out);
        return true;
    }

    // s_ is the whole script, pos_ the next unread offset and line_ the 1-based line at pos_.
    std::string_view s_;
    size_t pos_ = 0;
    int line_ = 1;
};

// A template field that is a number or a text kept as written.
struct OrdinalOrName {
    // When ordinal is set the name is ignored. Otherwise name is 8-bit text as written, and may be
    // empty.
    std::optional<uint16_t> ordinal;
    std::string name;
};

// Writer of the classic dialog-template layout (little-endian, UTF-16 texts).
class TemplateWriter {
public:
    // Writes the low 16 bits of v, low byte first.
    void U16(uint32_t v) {
        out_.push_back(static_cast<uint8_t>(v));
        out_.push_back(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    // Converts 8-bit text to UTF-16 units and adds a zero terminator; an empty text is a single 0
    // unit.
    void Text(const std::string& ansi) {
        for (char16_t unit : WideFromAnsiText(ansi))
            U16(unit);
        U16(0);
    }
    // An ordinal (0xFFFF and the number) or a text.
    void OrdinalOrText(const OrdinalOrName& field) {
        if (field.ordinal) {
            // 0xFFFF tells the reader of the template that a number follows instead of text.
            U16(0xFFFF);
            U16(*field.ordinal);
        } else {
            Text(field.name);
        }
    }
    // Pads with zeros to a 4-byte boundary. The template starts at offset 0 of out_, so its size
    // alone gives the alignment.
    void Align4() {
        while (out_.size() % 4)
            out_.push_back(0);
    }
    std::vector<uint8_t> Take() { return std::move(out_); }

private:
    std::vector<uint8_t> out_;
};

// A control as parsed, before it is laid out in bytes by WriteTemplate.
struct ControlItem {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint16_t id = 0;
    OrdinalOrName cls;
    OrdinalOrName title;
};

// A dialog as parsed. An absent menu or windowClass is written as a single 0 unit. pointSize and
// face are written only when hasFont is set.
struct DialogTemplate {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::optional<OrdinalOrName> menu;
    std::optional<OrdinalOrName> windowClass;
    std::string caption;
    bool hasFont = false;
    uint16_t pointSize = 0;
    std::string face;
    std::vector<ControlItem> items;
};

// Header: style, exStyle, control count, x, y, cx, cy, menu, class, caption and, with a font,
// point size and face. Then each control starts on a 4-byte boundary. Example: with no menu,
// class, caption or font the header is 4+4+2+8+2+2+2 = 24 bytes, so the first control needs no
// padding.
std::vector<uint8_t> WriteTemplate(const DialogTemplate& d) {
    TemplateWriter w;
    w.U32(d.style | (d.hasFont ? kDsSetFont : 0));
    w.U32(d.exStyle);
    // Dialog fails beyond 0xFFFF controls, so the count fits its 16 bits.
    w.U16(static_cast<uint16_t>(d.items.size()));
    // Negative coordinates keep their two's-complement bits, e.g. -1 is written as 0xFFFF.
    for (int16_t v : {d.x, d.y, d.cx, d.cy})
        w.U16(static_cast<uint16_t>(v));
    for (const auto& field : {d.menu, d.windowClass}) {
        if (field) {
            w.OrdinalOrText(*field);
        } else {
            w.U16(0);
        }
    }
    w.Text(d.caption);
    if (d.hasFont) {
        w.U16(d.pointSize);
        w.Text(d.face);
    }
    for (const ControlItem& item : d.items) {
        w.Align4();
        w.U32(item.style);
        w.U32(item.exStyle);
        for (int16_t v : {item.x, item.y, item.cx, item.cy})
            w.U16(static_cast<uint16_t>(v));
        w.U16(item.id);
        w.OrdinalOrText(item.cls);
        w.OrdinalOrText(item.title);
        w.U16(0);  // no creation data
    }
    return w.Take();
}

// Recursive-descent parser. Each parse method starts with tok_ on its first token and, on success,
// leaves tok_ on the token after what it used. The first error stops everything, with its message
// kept in error_.
class Compiler {
public:
    Compiler(std::string_view text, const std::string& folder, ResourceModule& module)
        : lex_(text), folder_(folder), module_(module) {}

    bool Run(ResourceScriptError& error) {
        // The first Advance loads the first token before any statement is looked at.
        const bool ok = Advance() && Statements();
        if (!ok) {
            // A token that cannot be read is where it stands; anything else is reported at the
            // last token read, where the statement went wrong.
            error.line = lexFailed_ ? tok_.line : lastLine_;
            error.message = error_;
        }
        return ok;
    }

private:
    // The first message wins, so a lexer message already written into error_ is never replaced.
    bool Fail(std::string message) {
        if (error_.empty()) error_ = std::move(message);
        return false;
    }
    // lastLine_ keeps the line of the token being left behind, used by Run for errors found by the
    // parser.
    bool Advance() {
        lastLine_ = tok_.line;
        lexFailed_ = !lex_.Next(tok_, error_);
        return !lexFailed_;
    }
    // Keywords match regardless of case, but w must be given upper-case.
    bool IsWord(std::string_view w) const { return tok_.kind == Tok::Word && Upper(tok_.text, w); }
    bool Expect(Tok kind, const char* what) {
        if (tok_.kind != kind) return Fail(std::string("expected ") + what);
        return Advance();
    }
    bool ExpectWord(std::string_view w) {
        if (!IsWord(w)) return Fail("expected " + std::string(w));
        return Advance();
    }
    // Consumes a comma if one is there; where this is used the comma is optional.
    bool SkipComma() { return tok_.kind == Tok::Comma ? Advance() : true; }

    // Bounds are inclusive and the token is used only when in range: Number(0, 255, ...) rejects
    // 256 with "byte out of range".
    bool Number(int64_t low, int64_t high, const char* what, int64_t& out) {
        if (tok_.kind != Tok::Number) return Fail(std::string("expected ") + what);
        if (tok_.number < low || tok_.number > high)
            return Fail(std::string(what) + " out of range");
        out = tok_.number;
        return Advance();
    }
    bool Int16(const char* what, int16_t& out) {
        int64_t v = 0;
        if (!Number(-32768, 32767, what, v)) return false;
        out = static_cast<int16_t>(v);
        return true;
    }
    bool Text(const char* what, std::string& out) {
        if (tok_.kind != Tok::String) return Fail(std::string("expected ") + what);
        out = tok_.text;
        return Advance();
    }
    // A resource id: a number, a word or a "text".
    bool Id(ResourceId& out) {
        if (tok_.kind == Tok::Number) {
            int64_t v = 0;
            if (!Number(0, 0xFFFF, "resource number", v)) return false;
            out = ResourceId(static_cast<int>(v));
            return true;
        }
        if (tok_.kind != Tok::Word && tok_.kind != Tok::String)
            return Fail("expected a resource id");
        // A module cannot store a name of no characters.
        if (tok_.text.empty()) return Fail("an empty resource name");
        out = ResourceId(std::string_view(tok_.text));
        return Advance();
    }

    // Values joined by '|', starting from 0: a number or a style name ORs its bits in, and NOT
    // before one clears its bits from what came before. Example: "WS_CHILD | WS_VISIBLE | NOT
    // WS_VISIBLE" gives 0x40000000. The lexer caps numbers at 0xFFFFFFFF, so the cast keeps every
    // bit.
    bool Flags(uint32_t& out) {
        out = 0;
        do {
            // Steps over the '|' that made the loop go on.
            if (tok_.kind == Tok::Pipe && !Advance()) return false;
            const bool clear = IsWord("NOT");
            if (clear && !Advance()) return false;
            uint32_t value = 0;
            if (tok_.kind == Tok::Number) {
                if (tok_.number < 0) return Fail("flags cannot be negative");
                value = static_cast<uint32_t>(tok_.number);
            } else if (tok_.kind != Tok::Word || !LookUpStyleName(tok_.text, value)) {
                return Fail(tok_.kind == Tok::Word ? "unknown style name " + tok_.text
                                                   : std::string("expected style flags"));
            }
            out = clear ? out & ~value : out | value;
            if (!Advance()) return false;
        } while (tok_.kind == Tok::Pipe);
        return true;
    }

    // Three statement forms: "STRINGTABLE BEGIN ... END", "name DIALOG ...", and "name type"
    // followed by a file name or a BEGIN ... END byte list. STRINGTABLE is tested before Id so
    // that it is never read as a resource name.
    bool Statements() {
        while (tok_.kind != Tok::End) {
            if (IsWord("STRINGTABLE")) {
                if (!Advance() || !StringTable()) return false;
                continue;
            }
            ResourceId name;
            if (!Id(name)) return false;
            // DIALOG is tested before the type is parsed, so the word DIALOG after a name always
            // starts a dialog template, never a blob.
            if (IsWord("DIALOG")) {
                if (!Advance() || !Dialog(name)) return false;
                continue;
            }
            ResourceId type;
            // RCDATA and BITMAP become their numeric types. Any other number or name is kept as
            // the type, e.g. "logo 42 ..." gives type 42.
            if (IsWord("RCDATA") || IsWord("BITMAP")) {
                type = ResourceId(IsWord("RCDATA") ? RT_RCDATA : RT_BITMAP);
                if (!Advance()) return false;
            } else if (!Id(type)) {
                return false;
            }
            if (!Blob(type, name)) return false;
        }
        return true;
    }

    // Each entry is "id [,] text" until END. Empty text is refused because SetString would take it
    // as a removal. A repeat is found through GetString, and a false from SetString stops the
    // compile.
    bool StringTable() {
        if (!ExpectWord("BEGIN")) return false;
        while (!IsWord("END")) {
            int64_t id = 0;
            std::string text;
            if (!Number(0, 0xFFFF, "string id", id) || !SkipComma() || !Text("string text", text)) {
                return false;
            }
            if (text.empty()) return Fail("a string cannot be empty");
            std::string existing;
            if (module_.GetString(static_cast<uint32_t>(id), existing)) {
                return Fail("string " + std::to_string(id) + " given twice");
            }
            if (!module_.SetString(static_cast<uint32_t>(id), text)) return Fail("string too long");
        }
        return Advance();
    }

    // Options until BEGIN, each named by a word and then its arguments. A repeated option replaces
    // the earlier one; Flags starts from 0 each time. FONT needs "points, face" with the comma.
    // CLASS and MENU take a number or a name.
    bool DialogOptions(DialogTemplate& d) {
        while (!IsWord("BEGIN")) {
            if (tok_.kind != Tok::Word) return Fail("expected a dialog option or BEGIN");
            const std::string option = tok_.text;
            if (!Advance()) return false;
            if (Upper(option, "STYLE")) {
                if (!Flags(d.style)) return false;
            } else if (Upper(option, "EXSTYLE")) {
                if (!Flags(d.exStyle)) return false;
            } else if (Upper(option, "CAPTION")) {
                if (!Text("caption text", d.caption)) return false;
            } else if (Upper(option, "FONT")) {
                int64_t points = 0;
                if (!Number(0, 0xFFFF, "point size", points) || !Expect(Tok::Comma, "','") ||
                    !Text("font face", d.face)) {
                    return false;
                }
                d.hasFont = true;
                d.pointSize = static_cast<uint16_t>(points);
            } else if (Upper(option, "CLASS") || Upper(option, "MENU")) {
                OrdinalOrName field;
                if (!Field(field)) return false;
                (Upper(option, "CLASS") ? d.windowClass : d.menu) = field;
            } else {
                return Fail("unknown dialog option " + option);
            }
        }
        // Only DS_SETFONT without FONT is an error. FONT without DS_SETFONT is fine, since
        // WriteTemplate adds the bit.
        if ((d.style & kDsSetFont) && !d.hasFont) return Fail("DS_SETFONT needs a FONT line");
        return Advance();
    }

    // A number or a word or "text", kept as written.
    bool Field(OrdinalOrName& out) {
        if (tok_.kind == Tok::Number) {
            int64_t v = 0;
            if (!Number(0, 0xFFFF, "ordinal", v)) return false;
            out.ordinal = static_cast<uint16_t>(v);
            return true;
        }
        if (tok_.kind != Tok::Word && tok_.kind != Tok::String) return Fail("expected a name");
        out.name = tok_.text;
        return Advance();
    }

    // The well-known classes become their ordinals; other names are kept as written.
    bool ControlClass(ControlItem& item) {
        if (!Field(item.cls)) return false;
        for (const StyleName& known : kClassOrdinals) {
            if (!item.cls.ordinal && Upper(item.cls.name, known.name)) {
                item.cls.ordinal = static_cast<uint16_t>(known.value);
            }
        }
        return true;
    }

    // Form: CONTROL text, id, class, style, x, y, cx, cy and an optional ", exstyle". The id may
    // be -1, stored through the cast as 0xFFFF.
    bool Control(ControlItem& item) {
        if (!ExpectWord("CONTROL")) return false;
        // The control text must be a number or a quoted string; a bare word is refused here
        // although Field would accept it.
        if (tok_.kind == Tok::Word) return Fail("expected the control text");
        if (!Field(item.title)) return false;
        int64_t id = 0;
        if (!Expect(Tok::Comma, "','") || !Number(-1, 0xFFFF, "control id", id) ||
            !Expect(Tok::Comma, "','") || !ControlClass(item) || !Expect(Tok::Comma, "','") ||
            !Flags(item.style)) {
            return false;
        }
        item.id = static_cast<uint16_t>(id);
        for (int16_t* v : {&item.x, &item.y, &item.cx, &item.cy}) {
            if (!Expect(Tok::Comma, "','") || !Int16("control geometry", *v)) return false;
        }
        if (tok_.kind == Tok::Comma) return Advance() && Flags(item.exStyle);
        return true;
    }

    // Form: "name DIALOG x, y, cx, cy", options, "BEGIN", controls, "END". The repeat check comes
    // only after the body parsed, so a body error is reported first. A compiled dialog is added to
    // the module at once.
    bool Dialog(const ResourceId& name) {
        DialogTemplate d;
        if (!Int16("dialog x", d.x)) return false;
        for (int16_t* v : {&d.y, &d.cx, &d.cy}) {
            if (!Expect(Tok::Comma, "','") || !Int16("dialog geometry", *v)) return false;
        }
        if (!DialogOptions(d)) return false;
        while (!IsWord("END")) {
            // Without this, reaching the end of text would only fail later as "expected CONTROL".
            if (tok_.kind == Tok::End) return Fail("dialog not closed with END");
            ControlItem item;
            if (!Control(item)) return false;
            d.items.push_back(std::move(item));
            // Keeps the count within the 16-bit field WriteTemplate writes.
            if (d.items.size() > 0xFFFF) return Fail("too many controls");
        }
        if (module_.Find(RT_DIALOG, name))
            return Fail("dialog " + name.ToString() + " given twice");
        module_.Add(RT_DIALOG, name, WriteTemplate(d));
        return Advance();
    }

    // A string is a file name whose whole contents become the data. Otherwise BEGIN ... END lists
    // bytes from 0 to 255 and strings, which add their 8-bit characters with no terminator. Commas
    // between them are optional.
    bool Blob(const ResourceId& type, const ResourceId& name) {
        std::vector<uint8_t> bytes;
        if (tok_.kind == Tok::String) {
            if (!ReadFile(tok_.text, bytes) || !Advance()) return false;
        } else {
            if (!ExpectWord("BEGIN")) return false;
            while (!IsWord("END")) {
                if (tok_.kind == Tok::String) {
                    bytes.insert(bytes.end(), tok_.text.begin(), tok_.text.end());
                    if (!Advance()) return false;
                } else {
                    int64_t v = 0;
                    if (!Number(0, 255, "byte", v)) return false;
                    bytes.push_back(static_cast<uint8_t>(v));
                }
                if (!SkipComma()) return false;
            }
            if (!Advance()) return false;
        }
        // A repeat is caught by type and name together, so the same name may appear under
        // different types.
        if (module_.Find(type, name)) {
            return Fail("resource " + name.ToString() + " of type " + type.ToString() +
                        " given twice");
        }
        // A bitmap is kept as the system keeps it: without the header of its file.
        if (type == ResourceId(RT_BITMAP) && bytes.size() >= 14 && bytes[0] == 'B' &&
            bytes[1] == 'M')
            bytes.erase(bytes.begin(), bytes.begin() + 14);
        // The 14-byte cut also applies when the type was written as the number 2, since it
        // compares equal to RT_BITMAP.
        module_.Add(type, name, std::move(bytes));
        return true;
    }

    // A folder opens as a stream on this system, and reading it then throws: only regular
    // files are read, and a read that fails is reported like a file that cannot be opened.
    bool ReadFile(const std::string& file, std::vector<uint8_t>& bytes) {
        const std::string path = file.size() && file[0] == '/' ? file : folder_ + "/" + file;
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) return Fail("cannot read " + path);
        std::ifstream in(path, std::ios::binary);
        if (!in) return Fail("cannot read " + path);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) return Fail("cannot read " + path);
        return true;
    }

    // Reads the script text given to the constructor, which must stay alive for Run.
    Lexer lex_;
    std::string folder_;
    // Entries are added here as each statement finishes, so a failed compile leaves the earlier
    // ones in place.
    ResourceModule& module_;
    Token tok_;
    std::string error_;
    // Line of the last consumed token; with lexFailed_ it picks the line Run reports.
    int lastLine_ = 1;
    bool lexFailed_ = false;
};

}  // namespace

// Linear, case-insensitive scan of kStyleNames giving the first match. value is left untouched
// when no name matches.
bool LookUpStyleName(std::string_view name, uint32_t& value) {
    for (const StyleName& known : kStyleNames) {
        if (Upper(name, known.name)) {
            value = known.value;
            return true;
        }
    }
    return false;
}

// The module may already hold resources: the repeat checks see them too, and a failed compile
// keeps whatever it added before the error. Relative file names in the script resolve against
// folder.
bool CompileResourceScript(std::string_view text, const std::string& folder, ResourceModule& module,
                           ResourceScriptError& error) {
    Compiler compiler(text, folder, module);
    return compiler.Run(error);
}

}  // namespace plat
