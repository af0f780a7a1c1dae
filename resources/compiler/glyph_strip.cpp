// The glyph compiler: turns a bitmap font drawn as text into a resource script that holds the
// font in its stored form (the 772-byte glyph header and the one-bit strip), for wardhall_rc.
//
//   wardhall_glyphs IN.glyphs OUT.rc
//
// The text form, one statement a line ("//" starts a comment line):
//   resource <id> <type>        the resource the font becomes
//   strip <bytes> <rows>        strip row length in bytes and height in rows
//   advance <pixels>            the width of every character and of every drawing
//   top <row>                   the row a drawing's first line lands on (default 0)
//   glyph <code> [top <row>]    then the drawing: lines of '.' (blank) and '#' (ink)
//   mark <name> [top <row>]     a drawing that compositions lay over a glyph
//   compose <code> <base> <mark>...   base: a code or a mark name
// A drawing ends at an empty line or the next statement. Each character with a glyph gets its
// own cell of the strip in code order, after cell 0, which stays blank for every other one.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bitmap = std::vector<std::string>;  // rows of '.' and '#', all of the strip's height

struct Font {
    int id = -1;
    std::string type;
    int stripBytes = 0;
    int rows = 0;
    int advance = 0;
    int top = 0;
    std::map<int, Bitmap> glyphs;
    std::map<std::string, Bitmap> marks;
};

class Parser {
public:
    Parser(const std::string& path, Font& font) : path_(path), font_(font) {}

    bool Run(std::istream& in) {
        std::string line;
        while (std::getline(in, line)) {
            ++lineNumber_;
            while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
                line.pop_back();
            if (!Line(line)) return false;
        }
        if (font_.id < 0 || font_.type.empty()) return Fail("no resource statement");
        return true;
    }

private:
    bool Fail(const std::string& message) {
        std::fprintf(stderr, "%s:%d: error: %s\n", path_.c_str(), lineNumber_, message.c_str());
        return false;
    }

    bool Line(const std::string& line) {
        if (line.empty()) {
            drawing_ = nullptr;
            return true;
        }
        if (line.rfind("//", 0) == 0) return true;
        if (line[0] == '.' || line[0] == '#') return DrawingLine(line);
        drawing_ = nullptr;
        std::istringstream words(line);
        std::string statement;
        words >> statement;
        if (statement == "resource")
            return (words >> font_.id >> font_.type) || Fail("resource <id> <type>");
        if (statement == "strip") return Strip(words);
        if (statement == "advance") return (words >> font_.advance) || Fail("advance <pixels>");
        if (statement == "top") return Row(words, font_.top);
        if (statement == "glyph") return Glyph(words);
        if (statement == "mark") return Mark(words);
        if (statement == "compose") return Compose(words);
        return Fail("unknown statement " + statement);
    }

    bool Strip(std::istringstream& words) {
        if (!(words >> font_.stripBytes >> font_.rows) || font_.stripBytes <= 0 ||
            font_.stripBytes > 0xFFFF || font_.rows <= 0 || font_.rows > 255) {
            return Fail("strip <bytes 1-65535> <rows 1-255>");
        }
        return true;
    }

    bool Row(std::istringstream& words, int& row) {
        if (!(words >> row) || row < 0 || row >= font_.rows) return Fail("a row of the strip");
        return true;
    }

    static bool Code(std::istringstream& words, int& code) {
        std::string text;
        if (!(words >> text)) return false;
        size_t used = 0;
        try {
            code = std::stoi(text, &used, 0);
        } catch (...) {
            return false;
        }
        return used == text.size() && code >= 0 && code <= 255;
    }

    // Reads an optional "top <row>" and starts a drawing there.
    bool StartDrawing(std::istringstream& words, Bitmap& bitmap) {
        if (font_.rows == 0 || font_.advance == 0) return Fail("strip and advance come first");
        row_ = font_.top;
        std::string word;
        if (words >> word && (word != "top" || !Row(words, row_)))
            return Fail("expected top <row>");
        bitmap.assign(static_cast<size_t>(font_.rows),
                      std::string(static_cast<size_t>(font_.advance), '.'));
        drawing_ = &bitmap;
        return true;
    }

    bool Glyph(std::istringstream& words) {
        int code = 0;
        if (!Code(words, code)) return Fail("glyph <code 0-255>");
        if (font_.glyphs.count(code)) return Fail("glyph " + std::to_string(code) + " given twice");
        return StartDrawing(words, font_.glyphs[code]);
    }

    bool Mark(std::istringstream& words) {
        std::string name;
        if (!(words >> name)) return Fail("mark <name>");
        if (font_.marks.count(name)) return Fail("mark " + name + " given twice");
        return StartDrawing(words, font_.marks[name]);
    }

    bool Compose(std::istringstream& words) {
        int code = 0;
        if (!Code(words, code)) return Fail("compose <code 0-255> <base> <mark>...");
        if (font_.glyphs.count(code)) return Fail("glyph " + std::to_string(code) + " given twice");
        std::string part;
        Bitmap result;
        while (words >> part) {
            const Bitmap* piece = Piece(part);
            if (!piece) return Fail("no glyph or mark " + part);
            if (result.empty()) {
                result = *piece;
                continue;
            }
            for (size_t y = 0; y < result.size(); ++y) {
                for (size_t x = 0; x < result[y].size(); ++x) {
                    if ((*piece)[y][x] == '#') result[y][x] = '#';
                }
            }
        }
        if (result.empty()) return Fail("compose needs a base");
        font_.glyphs[code] = result;
        return true;
    }

    const Bitmap* Piece(const std::string& name) {
        auto mark = font_.marks.find(name);
        if (mark != font_.marks.end()) return &mark->second;
        std::istringstream words(name);
        int code = 0;
        if (!Code(words, code)) return nullptr;
        auto glyph = font_.glyphs.find(code);
        return glyph == font_.glyphs.end() ? nullptr : &glyph->second;
    }

    bool DrawingLine(const std::string& line) {
        if (!drawing_) return Fail("a drawing line outside a glyph or mark");
        if (line.size() != static_cast<size_t>(font_.advance) ||
            line.find_first_not_of(".#") != std::string::npos) {
            return Fail("a drawing line is " + std::to_string(font_.advance) + " of '.' and '#'");
        }
        if (row_ >= font_.rows) return Fail("the drawing is taller than the strip");
        (*drawing_)[static_cast<size_t>(row_++)] = line;
        return true;
    }

    std::string path_;
    Font& font_;
    int lineNumber_ = 0;
    Bitmap* drawing_ = nullptr;
    int row_ = 0;
};

// The stored form: the 772-byte header, then the strip rows.
std::vector<uint8_t> Build(const Font& font) {
    const size_t rowBytes = static_cast<size_t>(font.stripBytes);
    std::vector<uint8_t> out(772 + rowBytes * static_cast<size_t>(font.rows), 0);
    out[0] = static_cast<uint8_t>(font.stripBytes);
    out[1] = static_cast<uint8_t>(font.stripBytes >> 8);
    out[2] = static_cast<uint8_t>(font.rows);
    std::map<int, int> cellOf;
    int cell = 1;
    for (const auto& [code, bitmap] : font.glyphs)
        cellOf[code] = cell++;
    for (int c = 0; c < 256; ++c) {
        const int x = (cellOf.count(c) ? cellOf[c] : 0) * font.advance;
        out[3 + 2 * c] = static_cast<uint8_t>(x);
        out[4 + 2 * c] = static_cast<uint8_t>(x >> 8);
        out[515 + c] = static_cast<uint8_t>(font.advance);
    }
    for (const auto& [code, bitmap] : font.glyphs) {
        const size_t left = static_cast<size_t>(cellOf[code] * font.advance);
        for (size_t y = 0; y < bitmap.size(); ++y) {
            for (size_t x = 0; x < bitmap[y].size(); ++x) {
                if (bitmap[y][x] != '#') continue;
                const size_t column = left + x;
                out[772 + y * rowBytes + column / 8] |= static_cast<uint8_t>(0x80 >> (column % 8));
            }
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: wardhall_glyphs IN.glyphs OUT.rc\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }
    Font font;
    if (!Parser(argv[1], font).Run(in)) return 1;
    const size_t cells = font.glyphs.size() + 1;
    if (cells * static_cast<size_t>(font.advance) > static_cast<size_t>(font.stripBytes) * 8 ||
        (cells - 1) * static_cast<size_t>(font.advance) > 0xFFFF) {
        std::fprintf(stderr, "%s: %zu glyphs do not fit the strip\n", argv[1], cells - 1);
        return 1;
    }
    std::ostringstream out;
    const std::string source = argv[1];
    out << "// Generated by wardhall_glyphs from " << source.substr(source.find_last_of('/') + 1)
        << "; edit that instead.\n"
        << font.id << ' ' << font.type << "\nBEGIN";
    const std::vector<uint8_t> bytes = Build(font);
    for (size_t i = 0; i < bytes.size(); ++i)
        out << (i % 24 ? " " : "\n    ") << int(bytes[i]) << ',';
    out << "\nEND\n";
    std::ofstream file(argv[2], std::ios::trunc);
    file << out.str();
    if (!file) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
