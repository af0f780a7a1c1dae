/*
 * Assembles small script texts with AssembleScript and checks the bytes it lays out: a 16-byte
 * header whose first word is the entry count, then one 16-bit offset per entry, then the code,
 * then NUL-terminated strings. Labels, raw byte and word lines and negative operands are each
 * traced to exact offsets. Bad input must come back with ok false and an error that names its
 * line.
 */
#include "testkit/script_assembler.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads a little-endian 16-bit value with the low byte at 'at'; the caller keeps at + 1 inside p.
uint16_t Word(const std::vector<uint8_t>& p, size_t at) {
    return static_cast<uint16_t>(p[at] | (p[at + 1] << 8));
}

TEST(ScriptAssembler, WritesHeaderEntriesCodeAndStrings) {
    const ScriptAssembly a = AssembleScript(R"(
        ; entry 1 is left out
        entries 3
        entry 0
        start: SETB 0x10, 5      ; bytevar 16 = 5
               JMP start
        entry 2
               CHOICE3 "Yes" "No" "Yes"
               JMP2 end
        end:   STOP
    )");
    ASSERT_TRUE(a.ok) << a.error;
    const std::vector<uint8_t>& p = a.program;
    EXPECT_EQ(Word(p, 0), 3);
    for (int i = 2; i < 16; ++i)
        EXPECT_EQ(p[i], 0) << i;
    // The entry table starts at 16 with one word per declared entry, so for three entries the code
    // begins at 22.
    const uint16_t code = 16 + 2 * 3;
    EXPECT_EQ(Word(p, 16), code);
    // An entry with no 'entry' line is stored as 0xFFFF; entry 2 lands at code + 7 because SETB
    // takes 4 bytes and JMP takes 3.
    EXPECT_EQ(Word(p, 18), 0xFFFF);
    EXPECT_EQ(Word(p, 20), code + 7);
    // SETB 16 5; JMP start
    EXPECT_EQ(p[code], 12);
    EXPECT_EQ(Word(p, code + 1), 16);
    EXPECT_EQ(p[code + 3], 5);
    EXPECT_EQ(p[code + 4], 14);
    EXPECT_EQ(Word(p, code + 5), code);
    // CHOICE3: the same text is stored once.
    EXPECT_EQ(p[code + 7], 48);
    const uint16_t yes = Word(p, code + 8);
    const uint16_t no = Word(p, code + 10);
    EXPECT_EQ(Word(p, code + 12), yes);
    // The operands are absolute file offsets to NUL-terminated text, so the strings can be read in
    // place.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&p[yes])), "Yes");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&p[no])), "No");
    // JMP2: an unread zero byte before the target.
    EXPECT_EQ(p[code + 14], 143);
    EXPECT_EQ(p[code + 15], 0);
    EXPECT_EQ(Word(p, code + 16), code + 18);
    EXPECT_EQ(p[code + 18], 0);
    // STOP is one byte at code + 18, so the strings start at code + 19 and the file ends after
    // "Yes\0" (4 bytes) and "No\0" (3 bytes).
    EXPECT_EQ(yes, code + 19);
    EXPECT_EQ(p.size(), static_cast<size_t>(code + 19 + 4 + 3));
}

TEST(ScriptAssembler, RawBytesWordsAndNegativeOperands) {
    const ScriptAssembly a = AssembleScript("entry 0\nMONEY_SUB -2\nbyte 200 -1\nword 0x1234\n");
    ASSERT_TRUE(a.ok) << a.error;
    // With no 'entries' line, a single 'entry 0' still yields one table word, so the code starts
    // at 16 + 2 = 18.
    const std::vector<uint8_t> code(a.program.begin() + 18, a.program.end());
    // MONEY_SUB's -2 is stored as the word 0xFFFE, low byte first; the byte line turns -1 into
    // 0xFF; word 0x1234 becomes 34 12.
    EXPECT_EQ(code, (std::vector<uint8_t>{41, 0xFE, 0xFF, 200, 0xFF, 0x34, 0x12}));
}

TEST(ScriptAssembler, RefusesBadTextWithTheLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"entry 0\nFROB 1", "line 2: unknown mnemonic 'FROB'"},
        {"SETB 1", "line 1: SETB takes 2 operands"},
        {"JMP nowhere", "line 1: unknown label 'nowhere'"},
        {"SETB 1 256", "line 1: value 256 out of range"},
        {"SCORE_ADD 128", "line 1: value 128 out of range"},
        {"CHOICE3 \"a\" \"b\" 3$", "line 1: bad operand '3$'"},
        {"CHOICE3 \"a\" \"b\" \"c", "line 1: unterminated string"},
        {"x: STOP\nx: STOP", "line 2: label 'x' defined twice"},
        {"entries 1\nentry 3\nSTOP", "an entry lies beyond the declared entry count"},
    };
    for (const auto& c : cases) {
        const ScriptAssembly a = AssembleScript(c.text);
        EXPECT_FALSE(a.ok) << c.text;
        // Matching a substring lets the message carry more text; the last case is matched without
        // any line prefix.
        EXPECT_NE(a.error.find(c.error), std::string::npos) << c.text << " -> " << a.error;
    }
}

}  // namespace
