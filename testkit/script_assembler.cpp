/*
 * Assembles script text into a byte program in two passes. ParseLine turns each line into a
 * Program: it records labels and entry points at the running code size and appends instruction or
 * raw-data items whose sizes are known before any operand is resolved. AssembleScript then settles
 * the entry count. Emitter writes, in order, the count word, zero padding up to byte 16, the entry
 * table of 16-bit absolute offsets, the code, and a pool of zero-terminated strings placed right
 * after the code. Any error is thrown as a Failure and becomes the result's error text.
 */
#include "testkit/script_assembler.h"

#include <cctype>
#include <charconv>
#include <map>
#include <optional>

#include "game/script_opcodes.h"

namespace {

// One operand token: number is meaningful only for Number, text only for Name and String.
struct Value {
    enum Kind { Number, Name, String } kind = Number;
    long number = 0;
    std::string text;
};

struct Item {
    int line = 0;
    int opcode = -1;  // -1: raw data
    int rawSize = 0;  // 1 for 'byte', 2 for 'word'
    std::vector<Value> values;
    // Relative to the code start, not the file; Emitter adds codeBase_ when it writes an absolute
    // offset.
    uint32_t offset = 0;  // from the start of the code
};

// Labels and entries map to code-relative offsets; declaredEntries stays -1 unless an 'entries'
// directive appears.
struct Program {
    std::vector<Item> items;
    std::map<std::string, uint32_t> labels;
    std::map<int, uint32_t> entries;
    int declaredEntries = -1;
    uint32_t codeSize = 0;
};

// Thrown from any stage and caught only in AssembleScript, so the first error stops the whole
// assembly.
class Failure {
public:
    Failure(int line, std::string message)
        : text("line " + std::to_string(line) + ": " + message) {}
    std::string text;
};

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

// Handles an optional sign, then an optional 0x prefix; for example "-0x10" gives -16, while "0x"
// alone keeps base 10 and fails because from_chars stops at 'x'.
std::optional<long> ParseNumber(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    long value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    // The empty check rejects a lone sign such as "-", and the end check rejects trailing
    // characters such as "12ab".
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return negative ? -value : value;
}

// Splits the operands of one line: quoted strings (with \" \\ \n escapes), numbers and names,
// separated by blanks or commas. A comment starts at ';' or '#' outside a string.
std::vector<Value> SplitValues(std::string_view s, int line) {
    std::vector<Value> values;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
            ++i;
        } else if (c == ';' || c == '#') {
            break;
        } else if (c == '"') {
            Value v{Value::String, 0, {}};
            for (++i; i < s.size() && s[i] != '"'; ++i) {
                if (s[i] == '\\' && i + 1 < s.size()) {
                    ++i;
                    v.text += s[i] == 'n' ? '\n' : s[i];
                } else {
                    v.text += s[i];
                }
            }
            if (i >= s.size()) throw Failure(line, "unterminated string");
            ++i;
            values.push_back(std::move(v));
        } else {
            size_t end = i;
            // A token ends at a blank, ',' or ';' but not at '#', so '#' starts a comment only at
            // the beginning of a token.
            while (end < s.size() && !std::isspace(static_cast<unsigned char>(s[end])) &&
                   s[end] != ',' && s[end] != ';')
                ++end;
            const std::string_view token = s.substr(i, end - i);
            // Numbers are tried first, so "10" becomes a Number even though digits are also name
            // characters.
            if (const auto n = ParseNumber(token)) {
                values.push_back({Value::Number, *n, {}});
            } else {
                for (char t : token)
                    if (!IsNameChar(t))
                        throw Failure(line, "bad operand '" + std::string(token) + "'");
                values.push_back({Value::Name, 0, std::string(token)});
            }
            i = end;
        }
    }
    return values;
}

// An instruction's size comes from the opcode table, not from its values, so every label and entry
// offset is fixed in the first pass before any operand is resolved.
uint32_t ItemSize(const Item& item) {
    if (item.opcode < 0) return static_cast<uint32_t>(item.rawSize * item.values.size());
    return 1 + static_cast<uint32_t>(ScriptOperandBytes(item.opcode));
}

// Skip operands are padding that is written as zeros and never given in the text, so they are not
// counted.
int WrittenOperandCount(int opcode) {
    ScriptOperand operands[kMaxScriptOperands];
    const int count = ParseOperands(kScriptOpcodes[opcode].signature, operands);
    int written = 0;
    for (int i = 0; i < count; ++i)
        written += operands[i].kind != OperandKind::Skip;
    return written;
}

long SingleNumber(const std::vector<Value>& values, int line, const char* directive) {
    if (values.size() != 1 || values[0].kind != Value::Number)
        throw Failure(line, std::string(directive) + " takes one number");
    return values[0].number;
}

// Several labels may precede one statement, as in "a: b: SETB 1 2", and all of them take the
// current code size.
void ParseLine(std::string_view raw, int line, Program& program) {
    std::string_view s = Trim(raw);
    // Labels: a name followed by ':' at the start of the line.
    while (true) {
        size_t n = 0;
        while (n < s.size() && IsNameChar(s[n]))
            ++n;
        // A name with no ':' after it is not a label, so the loop stops and the name is read as
        // the mnemonic.
        if (n == 0 || n >= s.size() || s[n] != ':') break;
        const std::string name(s.substr(0, n));
        if (!program.labels.emplace(name, program.codeSize).second)
            throw Failure(line, "label '" + name + "' defined twice");
        s = Trim(s.substr(n + 1));
    }
    // A line that holds only labels returns here, so those labels point at whatever item comes
    // next.
    if (s.empty() || s[0] == ';' || s[0] == '#') return;
    size_t n = 0;
    while (n < s.size() && IsNameChar(s[n]))
        ++n;
    const std::string word(s.substr(0, n));
    std::vector<Value> values = SplitValues(s.substr(n), line);
    if (word == "entry") {
        const long entry = SingleNumber(values, line, "entry");
        if (entry < 0 || entry > 32767) throw Failure(line, "entry number out of range");
        // The entry takes the current code size, so it names the next instruction, not this line.
        if (!program.entries.emplace(static_cast<int>(entry), program.codeSize).second)
            throw Failure(line, "entry " + std::to_string(entry) + " given twice");
        return;
    }
    if (word == "entries") {
        const long count = SingleNumber(values, line, "entries");
        if (count < 0 || count > 32767) throw Failure(line, "entry count out of range");
        program.declaredEntries = static_cast<int>(count);
        return;
    }
    Item item;
    item.line = line;
    item.values = std::move(values);
    item.offset = program.codeSize;
    if (word == "byte" || word == "word") {
        item.rawSize = word == "byte" ? 1 : 2;
    } else {
        item.opcode = FindScriptOpcode(word);
        if (item.opcode < 0) throw Failure(line, "unknown mnemonic '" + word + "'");
        // Only the operand count is checked here; kinds and ranges are checked when the item is
        // emitted.
        if (static_cast<int>(item.values.size()) != WrittenOperandCount(item.opcode))
            throw Failure(line, word + " takes " +
                                    std::to_string(WrittenOperandCount(item.opcode)) + " operands");
    }
    program.codeSize += ItemSize(item);
    program.items.push_back(std::move(item));
}

// The code starts after a 16-byte header and two bytes per entry; for example, 4 entries put the
// code at offset 24.
class Emitter {
public:
    Emitter(const Program& program, int entryCount)
        : program_(program), codeBase_(16 + 2 * static_cast<uint32_t>(entryCount)) {}

    std::vector<uint8_t> Emit(int entryCount) {
        Put16(static_cast<uint16_t>(entryCount));
        // Pads after the count word with zeros up to the code start, so PutAt can fill the entry
        // table in place.
        out_.resize(codeBase_, 0);
        for (int i = 0; i < entryCount; ++i) {
            const auto found = program_.entries.find(i);
            // An entry number that was never given is written as 0xFFFF.
            PutAt(16 + 2 * i,
                  found == program_.entries.end() ? 0xFFFF : CodeOffset(found->second, 0));
        }
        for (const Item& item : program_.items)
            EmitItem(item);
        for (const std::string& s : pool_) {
            out_.insert(out_.end(), s.begin(), s.end());
            out_.push_back(0);
        }
        // out_ is moved away, so an Emitter produces a program only once.
        return std::move(out_);
    }

private:
    // Converts a code-relative offset to an absolute one, and fails if the result does not fit in
    // 16 bits.
    uint16_t CodeOffset(uint32_t offset, int line) const {
        const uint32_t absolute = codeBase_ + offset;
        if (absolute > 0xFFFF) throw Failure(line, "program too large for 16-bit offsets");
        return static_cast<uint16_t>(absolute);
    }

    void Put16(uint16_t v) {
        out_.push_back(static_cast<uint8_t>(v));
        out_.push_back(static_cast<uint8_t>(v >> 8));
    }
    void PutAt(size_t at, uint16_t v) {
        out_[at] = static_cast<uint8_t>(v);
        out_[at + 1] = static_cast<uint8_t>(v >> 8);
    }

    long Checked(const Value& v, long low, long high, int line) {
        if (v.kind != Value::Number) throw Failure(line, "expected a number");
        if (v.number < low || v.number > high)
            throw Failure(line, "value " + std::to_string(v.number) + " out of range");
        return v.number;
    }

    uint16_t Target(const Value& v, int line) {
        // A numeric target is taken as an absolute offset as written; codeBase_ is not added.
        if (v.kind == Value::Number) return static_cast<uint16_t>(Checked(v, 0, 0xFFFF, line));
        const auto found = program_.labels.find(v.text);
        if (v.kind != Value::Name || found == program_.labels.end())
            throw Failure(line, "unknown label '" + v.text + "'");
        return CodeOffset(found->second, line);
    }

    // Strings go into a pool after the code, each once.
    uint16_t Text(const Value& v, int line) {
        if (v.kind == Value::Number) return static_cast<uint16_t>(Checked(v, 0, 0xFFFF, line));
        if (v.kind != Value::String) throw Failure(line, "expected a quoted text");
        // The pool begins right after the code. The loop adds each earlier string's length plus
        // its terminator, and a repeated text reuses its first offset. For example, with base 16,
        // code size 10 and pool "Yes","No", "Yes" is at 26 and "No" at 30.
        uint32_t at = codeBase_ + program_.codeSize;
        for (const std::string& s : pool_) {
            if (s == v.text) return CodeOffset(at - codeBase_, line);
            at += static_cast<uint32_t>(s.size()) + 1;
        }
        pool_.push_back(v.text);
        return CodeOffset(at - codeBase_, line);
    }

    void EmitItem(const Item& item) {
        if (item.opcode < 0) {
            for (const Value& v : item.values) {
                // Byte values from -128 to 255 are accepted, so signed and unsigned forms both
                // fit; words likewise accept -32768 to 65535.
                if (item.rawSize == 1)
                    out_.push_back(static_cast<uint8_t>(Checked(v, -128, 255, item.line)));
                else
                    Put16(static_cast<uint16_t>(Checked(v, -32768, 65535, item.line)));
            }
            return;
        }
        out_.push_back(static_cast<uint8_t>(item.opcode));
        ScriptOperand operands[kMaxScriptOperands];
        const int count = ParseOperands(kScriptOpcodes[item.opcode].signature, operands);
        // ParseLine has already matched the value count to the non-Skip operands, so next stays
        // within item.values.
        size_t next = 0;
        for (int i = 0; i < count; ++i) {
            if (operands[i].kind == OperandKind::Skip) {
                // Writes operands[i].size zero bytes for padding that the opcode does not read.
                out_.insert(out_.end(), operands[i].size, 0);
                continue;
            }
            EmitOperand(operands[i].kind, item.values[next++], item.line);
        }
    }

    void EmitOperand(OperandKind kind, const Value& v, int line) {
        switch (kind) {
            case OperandKind::U8:
            case OperandKind::Sound:
            case OperandKind::Group:
            case OperandKind::Anim:
                out_.push_back(static_cast<uint8_t>(Checked(v, 0, 255, line)));
                break;
            case OperandKind::I8:
                out_.push_back(static_cast<uint8_t>(Checked(v, -128, 127, line)));
                break;
            case OperandKind::U16:
            case OperandKind::Object:
                Put16(static_cast<uint16_t>(Checked(v, 0, 0xFFFF, line)));
                break;
            case OperandKind::I16:
                Put16(static_cast<uint16_t>(Checked(v, -32768, 32767, line)));
                break;
            case OperandKind::Target:
                Put16(Target(v, line));
                break;
            case OperandKind::Text:
                Put16(Text(v, line));
                break;
            case OperandKind::Skip:
                break;
        }
    }

    const Program& program_;
    uint32_t codeBase_;
    std::vector<uint8_t> out_;
    std::vector<std::string> pool_;
};

}  // namespace

// Splits the text at '\n' and numbers lines from 1. A last line without a newline is still read,
// and Trim strips any '\r'.
ScriptAssembly AssembleScript(std::string_view text) {
    ScriptAssembly result;
    Program program;
    try {
        int line = 1;
        while (!text.empty()) {
            const size_t end = std::min(text.find('\n'), text.size());
            ParseLine(text.substr(0, end), line++, program);
            text.remove_prefix(std::min(end + 1, text.size()));
        }
        // By default the count is the highest entry plus one; for example, entries 0 and 3 give 4,
        // and entries 1 and 2 become 0xFFFF.
        int entryCount = program.entries.empty() ? 0 : program.entries.rbegin()->first + 1;
        if (program.declaredEntries >= 0) {
            if (program.declaredEntries < entryCount)
                throw Failure(line, "an entry lies beyond the declared entry count");
            entryCount = program.declaredEntries;
        }
        result.program = Emitter(program, entryCount).Emit(entryCount);
        result.ok = true;
    } catch (const Failure& failure) {
        result.error = failure.text;
    }
    return result;
}
