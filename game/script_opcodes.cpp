/*
 * Names every interpreter opcode by a mnemonic and an operand signature, a space-separated list of
 * tokens, and turns those signatures into operand lists and byte counts. ParseToken maps one token
 * to a kind and a size. ParseOperands walks a whole signature token by token. ComputeOperandBytes
 * adds up the sizes for every opcode once, and ScriptOperandBytes serves that cached sum, which is
 * how the handlers step over the operands of an opcode they do not act on. FindScriptOpcode goes
 * the other way, from a mnemonic to its number, ignoring case.
 */
#include "game/script_opcodes.h"

#include <algorithm>
#include <array>
#include <cctype>

// Opcodes without effect carry their byte in the name so every mnemonic is unique.
const ScriptOpcode kScriptOpcodes[kScriptOpcodeCount] = {
    {"STOP", ""},                                 // 0
    {"NOP1", "_2"},                               // 1
    {"REMARK", ""},                               // 2
    {"JVERB_LOOK", "T"},                          // 3
    {"JMOVIERES", "T"},                           // 4
    {"JVERB_GET", "T"},                           // 5
    {"JVERB_MOVE", "T"},                          // 6
    {"JVERB_USE", "T"},                           // 7
    {"JVERB_TALK", "T"},                          // 8
    {"JVERB_OPEN", "T"},                          // 9
    {"NOP10", "_2"},                              // 10
    {"OBJ_PATH", "O i16"},                        // 11
    {"SETB", "u16 u8"},                           // 12
    {"JEQB", "u16 u8 T"},                         // 13
    {"JMP", "T"},                                 // 14
    {"SETCAM", "i16 i16 i16 i16"},                // 15
    {"SETITEM", "u16 u8"},                        // 16
    {"JITEM", "u16 u8 T"},                        // 17
    {"JVERB_OFF", "T"},                           // 18
    {"ROOM", "u8 u8 _1"},                         // 19
    {"SCENE", "u8 _1"},                           // 20
    {"JOBJKEY", "O u16 T"},                       // 21
    {"JOBJDONE", "O T"},                          // 22
    {"SFX", "S"},                                 // 23
    {"JHEIGHT", "i16 T"},                         // 24
    {"ENDASK", ""},                               // 25
    {"JBOX", "i16 i16 i16 i16 T"},                // 26
    {"NOP27", "_4"},                              // 27
    {"NOP28", ""},                                // 28
    {"SETTOPIC", "u8 u8"},                        // 29
    {"TIMER", "u8 u16"},                          // 30
    {"JTIMER", "u8 u16 T"},                       // 31
    {"SETDEST", "u8 u8"},                         // 32
    {"JVERB_ON", "T"},                            // 33
    {"AMBIENT", "S u8"},                          // 34
    {"MUS_SECTION", "u8"},                        // 35
    {"MUS_BRANCH", "u8 u8"},                      // 36
    {"RENDER", ""},                               // 37
    {"MONEY_ADD", "i16"},                         // 38
    {"TT_PLAY", "_7"},                            // 39
    {"SCENE_RESUME", "u8"},                       // 40
    {"MONEY_SUB", "i16"},                         // 41
    {"NOP42", ""},                                // 42
    {"VIDEOPHONE", ""},                           // 43
    {"NOP44", ""},                                // 44
    {"TRAVEL_PANEL", ""},                         // 45
    {"JTOPIC", "u8 u8 T"},                        // 46
    {"SPECIAL", "u8 u16 u16"},                    // 47
    {"CHOICE3", "X X X"},                         // 48
    {"CHOICE4", "X X X X"},                       // 49
    {"CHOICE5", "X X X X X"},                     // 50
    {"NOP51", "_2"},                              // 51
    {"MOVIE", "_2 _2 u8"},                        // 52
    {"WAIT", "u16"},                              // 53
    {"VERBS", "u16"},                             // 54
    {"MONEYQ", "i16 T"},                          // 55
    {"JREPLY", "u8 T"},                           // 56
    {"RET", ""},                                  // 57
    {"CHARCLASS", ""},                            // 58
    {"NOP59", "_2"},                              // 59
    {"NOP60", "_1"},                              // 60
    {"SETW", "u16 u16"},                          // 61
    {"JEQW", "u16 u16 T"},                        // 62
    {"JHAVE", "i16 T"},                           // 63
    {"OBJ_STOP", "O"},                            // 64
    {"GOSUB", "T"},                               // 65
    {"JDEST", "u8 u8 T"},                         // 66
    {"JVERB_CLOSE", "T"},                         // 67
    {"OBJ_HIDE", "O"},                            // 68
    {"OBJ_SHOW", "O"},                            // 69
    {"NOP70", "_1"},                              // 70
    {"ENDGAME", ""},                              // 71
    {"JNEB", "u16 u8 T"},                         // 72
    {"SCORE_ADD", "i8"},                          // 73
    {"SETHINT", "u8 u8"},                         // 74
    {"MUS_RESTART", ""},                          // 75
    {"EVENT", "u16"},                             // 76
    {"JOBJRANGE", "O u16 u16 T"},                 // 77
    {"TT_ADD", "u8 u16 X"},                       // 78
    {"NOP79", "_10"},                             // 79
    {"NOP80", "_3"},                              // 80
    {"NOP81", "_1"},                              // 81
    {"NOP82", ""},                                // 82
    {"SFX_FREEALL", ""},                          // 83
    {"SFX_FREE", "S"},                            // 84
    {"MUS_LOAD", "u16"},                          // 85
    {"MUS_START", ""},                            // 86
    {"MUS_PAUSE", ""},                            // 87
    {"MUS_RESUME", ""},                           // 88
    {"MUS_STOP", ""},                             // 89
    {"JNEAR", "i16 i16 u16 T"},                   // 90
    {"NOP91", ""},                                // 91
    {"JCONTACT", "u8 u8 T"},                      // 92
    {"JCFLAG", "u8 u8 T"},                        // 93
    {"SETCONTACT", "u8 u8"},                      // 94
    {"SETCFLAG", "u8 u8"},                        // 95
    {"MUS_AT_MARK0", "u8"},                       // 96
    {"MUS_AT_END", "u8"},                         // 97
    {"MUS_AT_MARK2", "u8"},                       // 98
    {"NOPT99", "T"},                              // 99
    {"LOWLIMIT", "i16"},                          // 100
    {"UPLIMIT", "i16"},                           // 101
    {"ADDB", "u16 u8"},                           // 102
    {"EYE", "i16"},                               // 103
    {"MONEY_ZERO", ""},                           // 104
    {"NOP105", "_7"},                             // 105
    {"JOBJHIGH", "O i16 T"},                      // 106
    {"NOP107", ""},                               // 107
    {"NOP108", ""},                               // 108
    {"NOP109", "_2"},                             // 109
    {"NOP110", "_4"},                             // 110
    {"NOP111", "_9"},                             // 111
    {"LOWER_ALL", "i16"},                         // 112
    {"CEILING", "O i16 i16"},                     // 113
    {"JMUSIC", "T"},                              // 114
    {"NOP115", "_2"},                             // 115
    {"NOP116", "_2"},                             // 116
    {"JGTB", "u16 u8 T"},                         // 117
    {"JLTB", "u16 u8 T"},                         // 118
    {"JNEAROBJ", "O i16 i16 i16 i16 i16 i16 T"},  // 119
    {"RANDB", "u16 u16 u16"},                     // 120
    {"ODD6", "_6"},                               // 121
    {"LADDER", "T"},                              // 122
    {"SAY", "u8"},                                // 123
    {"REMEMBER", ""},                             // 124
    {"RECALL_CAM", ""},                           // 125
    {"RETURN_ROOM", ""},                          // 126
    {"NOP127", "_1"},                             // 127
    {"COLL_ON", "G"},                             // 128
    {"COLL_OFF", "G"},                            // 129
    {"COPYB", "u16 u16"},                         // 130
    {"ADDP", "u8 u8"},                            // 131
    {"JEQP", "u8 u8 T"},                          // 132
    {"SETP", "u8 u8"},                            // 133
    {"SAVE_PLAYER", ""},                          // 134
    {"RAISE_ALL", "i16"},                         // 135
    {"NOP136", "_11"},                            // 136
    {"NOPT137", "T"},                             // 137
    {"NOP138", ""},                               // 138
    {"DISC", "u8"},                               // 139
    {"SCORE_GAMER", "i8"},                        // 140
    {"ORB", "u16 u8"},                            // 141
    {"NOP142", "_2"},                             // 142
    {"JMP2", "_1 T"},                             // 143
    {"STOPMOTION", ""},                           // 144
    {"NOP145", "_1"},                             // 145
    {"SAY_ASYNC", "u8"},                          // 146
    {"OBJ_DURATION", "O u16"},                    // 147
    {"NOP148", "_4"},                             // 148
    {"ATEX_RESTART", "A"},                        // 149
    {"ATEX_PAUSE", "A"},                          // 150
    {"ATEX_RESUME", "A"},                         // 151
    {"ATEX_MODE", "A u8"},                        // 152
    {"JATEX_FRAME", "A u16 T"},                   // 153
    {"JATEX_DONE", "A T"},                        // 154
    {"JOBJBETWEEN", "O u16 u16 T"},               // 155
    {"TOPIC_ASKED", "u8 u8 u8"},                  // 156
    {"ZONE", "u8 u8"},                            // 157
    {"TRAVEL_SAVE", ""},                          // 158
    {"TRAVEL_RESTORE", ""},                       // 159
    {"VOL_DEFAULT", "u8"},                        // 160
    {"VOL_NEXT", "u8"},                           // 161
    {"TRAVEL_RUN", "u8"},                         // 162
    {"PENDING_POS", "i16 i16"},                   // 163
    {"OBJ_SETKEY", "O i16"},                      // 164
    {"OBJ_MIDKEY", "O"},                          // 165
    {"TITLE", "u8"},                              // 166
    {"FINAL_SCORE", ""},                          // 167
    {"JNEP", "u8 u8 T"},                          // 168
    {"NOP169", ""},                               // 169
    {"NOP170", ""},                               // 170
    {"NOP171", ""},                               // 171
    {"NOP172", ""},                               // 172
    {"NOP173", ""},                               // 173
};

namespace {

// Writes *out only on success, so a rejected token leaves it as it was. For example "u16" gives
// U16 with 2 bytes, "_10" gives Skip with 10 bytes, and "x" gives false.
bool ParseToken(std::string_view token, ScriptOperand* out) {
    struct Code {
        std::string_view text;
        OperandKind kind;
        uint8_t size;
    };
    // Fixed tokens match exactly and case-sensitively, so "U8" is not accepted. T, X and O take
    // two bytes each, while S, G and A take one.
    static constexpr Code kCodes[] = {
        {"u8", OperandKind::U8, 1},    {"i8", OperandKind::I8, 1},    {"u16", OperandKind::U16, 2},
        {"i16", OperandKind::I16, 2},  {"T", OperandKind::Target, 2}, {"X", OperandKind::Text, 2},
        {"O", OperandKind::Object, 2}, {"S", OperandKind::Sound, 1},  {"G", OperandKind::Group, 1},
        {"A", OperandKind::Anim, 1},
    };
    for (const Code& code : kCodes) {
        if (token == code.text) {
            *out = {code.kind, code.size};
            return true;
        }
    }
    // A skip token is an underscore followed by at least one digit. A lone "_" fails here, and so
    // does any other unknown token that does not start with '_'.
    if (token.size() < 2 || token[0] != '_') return false;
    int n = 0;
    // Any character that is not a digit rejects the whole token, for example "_4a". Leading zeros
    // are allowed, so "_07" counts as 7.
    for (char c : token.substr(1)) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        n = n * 10 + (c - '0');
    }
    // Zero bytes would be a skip that skips nothing, and anything above 255 would not fit the
    // uint8_t size. Both are refused, as in "_0" or "_256".
    if (n < 1 || n > 255) return false;
    *out = {OperandKind::Skip, static_cast<uint8_t>(n)};
    return true;
}

// Gives each opcode the sum of its operand sizes, for example 5 for "u16 u8 T" (2+1+2) and 0 for
// an empty signature. An opcode whose signature fails to parse gets -1 instead. The largest sum in
// the table is 16, for "O i16 i16 i16 i16 i16 i16 T" (2 + 6×2 + 2), so every value fits int8_t.
std::array<int8_t, kScriptOpcodeCount> ComputeOperandBytes() {
    std::array<int8_t, kScriptOpcodeCount> bytes{};
    for (int op = 0; op < kScriptOpcodeCount; ++op) {
        ScriptOperand operands[kMaxScriptOperands];
        const int count = ParseOperands(kScriptOpcodes[op].signature, operands);
        int total = 0;
        // When ParseOperands returns -1 this loop does not run. Entries it may have written before
        // failing are ignored.
        for (int i = 0; i < count; ++i)
            total += operands[i].size;
        bytes[op] = static_cast<int8_t>(count < 0 ? -1 : total);
    }
    return bytes;
}

}  // namespace

// Returns the number of operands written to out, 0 for an empty or null signature, or -1 on
// failure. A failure is either more than kMaxScriptOperands tokens or any token ParseToken
// rejects. Entries written before a failure stay in out. Leading, trailing and repeated blanks are
// skipped, so " u8  T " parses the same as "u8 T".
int ParseOperands(const char* signature, ScriptOperand out[kMaxScriptOperands]) {
    std::string_view rest(signature ? signature : "");
    int count = 0;
    while (!rest.empty()) {
        const size_t start = rest.find_first_not_of(' ');
        // A signature left with only blanks ends the walk here rather than yielding an empty
        // token.
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        // For the last token find returns npos, and min clamps it to the remaining length so that
        // token is taken whole.
        const size_t end = std::min(rest.find(' '), rest.size());
        // The count is checked before ParseToken runs, so a signature with too many tokens is
        // refused before anything is written past the end of out.
        if (count == kMaxScriptOperands || !ParseToken(rest.substr(0, end), &out[count])) return -1;
        ++count;
        rest.remove_prefix(end);
    }
    return count;
}

// The table is built on the first call and reused afterwards. A negative or too large opcode gives
// -1, the same value as an opcode whose signature does not parse, so a caller cannot tell the two
// apart from the result alone.
int ScriptOperandBytes(int opcode) {
    static const std::array<int8_t, kScriptOpcodeCount> kBytes = ComputeOperandBytes();
    if (opcode < 0 || opcode >= kScriptOpcodeCount) return -1;
    return kBytes[opcode];
}

// A linear search over the table comparing ASCII letters without regard to case, so "jmp" finds
// 14. Returns the first match or -1 when there is none.
int FindScriptOpcode(std::string_view mnemonic) {
    for (int op = 0; op < kScriptOpcodeCount; ++op) {
        const std::string_view name = kScriptOpcodes[op].mnemonic;
        // Comparing lengths first keeps a prefix from matching. For example "JMP" is compared
        // against "JMP2" only by length, and that check fails.
        if (name.size() != mnemonic.size()) continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i)
            same = std::toupper(static_cast<unsigned char>(name[i])) ==
                   std::toupper(static_cast<unsigned char>(mnemonic[i]));
        if (same) return op;
    }
    return -1;
}
