/*
 * Checks the opcode table in both directions: each opcode's operand byte count, the rejection of
 * numbers outside the set, lookup by mnemonic, and how a signature string is split into typed
 * operands. kOpcodesByLength is the expected data. Its position in the outer list is the operand
 * byte count, and each inner list names the opcodes with that count. ScriptOperandBytes,
 * FindScriptOpcode and ParseOperands are each checked against it or against literal cases.
 */
#include "game/script_opcodes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Operand bytes of every opcode, listed by length.
const std::vector<std::vector<int>> kOpcodesByLength = {
    {0,  2,   25,  28,  37,  42,  43,  44,  45,  57,  58,  71,  75,  82,  83,  86,  87,  88, 89,
     91, 104, 107, 108, 124, 125, 126, 134, 138, 144, 158, 159, 167, 169, 170, 171, 172, 173},
    {23,  35,  40,  60,  70,  73,  81,  84,  96,  97,  98,  123, 127,
     128, 129, 139, 140, 145, 146, 149, 150, 151, 160, 161, 162, 166},
    {1,   3,   4,   5,   6,   7,   8,   9,   10,  14,  18,  20,  29,  32,  33,  34,  36,
     38,  41,  51,  53,  54,  59,  64,  65,  67,  68,  69,  74,  76,  85,  94,  95,  99,
     100, 101, 103, 109, 112, 114, 115, 116, 122, 131, 133, 135, 137, 142, 152, 157, 165},
    {12, 16, 19, 30, 56, 80, 102, 141, 143, 154, 156},
    {11, 22, 24, 27, 46, 55, 61, 63, 66, 92, 93, 110, 130, 132, 147, 148, 163, 164, 168},
    {13, 17, 31, 47, 52, 72, 78, 117, 118, 153},
    {21, 48, 62, 106, 113, 120, 121},
    {39, 105},
    {15, 49, 77, 90, 155},
    {111},
    {26, 50, 79},
    {136},
    {},
    {},
    {},
    {},
    {119},
};

// The outer index is the expected byte count, so the sixteenth-position entry, 119, must report
// 16; empty inner lists simply contribute nothing.
TEST(ScriptOpcodes, EveryOpcodeHasTheListedOperandLength) {
    std::set<int> seen;
    for (size_t length = 0; length < kOpcodesByLength.size(); ++length) {
        for (int opcode : kOpcodesByLength[length]) {
            EXPECT_EQ(ScriptOperandBytes(opcode), static_cast<int>(length)) << "opcode " << opcode;
            // Inserting into a set catches an opcode placed under two lengths, which would
            // otherwise pass whichever length check it met first.
            EXPECT_TRUE(seen.insert(opcode).second) << "opcode " << opcode << " listed twice";
        }
    }
    // Together with the duplicate check this means the table lists each opcode exactly once and
    // misses none.
    EXPECT_EQ(seen.size(), static_cast<size_t>(kScriptOpcodeCount));
}

TEST(ScriptOpcodes, BytesOutsideTheSetAreNotOpcodes) {
    // 174 is one past the highest listed opcode, 173; 255 and -1 probe the top of a byte and a
    // negative argument.
    EXPECT_EQ(ScriptOperandBytes(174), -1);
    EXPECT_EQ(ScriptOperandBytes(255), -1);
    EXPECT_EQ(ScriptOperandBytes(-1), -1);
}

TEST(ScriptOpcodes, MnemonicsAreUniqueAndFoundWithoutRegardToCase) {
    std::set<std::string> names;
    for (int op = 0; op < kScriptOpcodeCount; ++op) {
        EXPECT_TRUE(names.insert(kScriptOpcodes[op].mnemonic).second) << op;
        // Every mnemonic must resolve back to its own index, so a duplicate would make one of them
        // unreachable.
        EXPECT_EQ(FindScriptOpcode(kScriptOpcodes[op].mnemonic), op);
    }
    // A lowercase spelling still resolves, since the lookup ignores case.
    EXPECT_EQ(FindScriptOpcode("jmp"), 14);
    EXPECT_EQ(FindScriptOpcode("NOSUCH"), -1);
}

TEST(ScriptOpcodes, SignaturesSplitIntoOperands) {
    ScriptOperand operands[kMaxScriptOperands];
    ASSERT_EQ(ParseOperands("O i16 i16 i16 i16 i16 i16 T", operands), 8);
    EXPECT_EQ(operands[0].kind, OperandKind::Object);
    EXPECT_EQ(operands[7].kind, OperandKind::Target);
    // An underscore followed by a number is a single Skip operand whose size is that number.
    ASSERT_EQ(ParseOperands("_11", operands), 1);
    EXPECT_EQ(operands[0].kind, OperandKind::Skip);
    EXPECT_EQ(operands[0].size, 11);
    // Each failing case returns -1: an unknown kind, a zero-length skip, and nine operands where
    // the eight above parse.
    EXPECT_EQ(ParseOperands("u32", operands), -1);
    EXPECT_EQ(ParseOperands("_0", operands), -1);
    EXPECT_EQ(ParseOperands("u8 u8 u8 u8 u8 u8 u8 u8 u8", operands), -1);
}

}  // namespace
