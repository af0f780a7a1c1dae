// Assembles script programs from a small text form, for tests, tools and the sample game.
//
//   ; a comment (also '#')         entries 4      number of entries (default: highest + 1)
//   entry 0                        the next instruction starts entry 0
//   loop:                          a label, usable as a jump target
//     SETB 10 5                    a mnemonic of the opcode table and its operands
//     JEQB 10 5 loop               targets are labels or numbers
//     CHOICE3 "Yes" "No" "^1Ask"   texts are quoted strings (or numbers: raw offsets)
//   byte 200 0                     raw bytes; 'word' writes raw 16-bit words
//
// Unread operand bytes (_n in the opcode table) are written as zeros and not given in the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ScriptAssembly {
    bool ok = false;
    std::vector<uint8_t> program;
    std::string error;  // "line N: ..." when not ok
};

ScriptAssembly AssembleScript(std::string_view text);
