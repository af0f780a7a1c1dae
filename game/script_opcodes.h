// The script opcode set: one row per opcode byte 0-173 with the mnemonic the test kit's
// assembler uses and the operands that follow the opcode byte. The interpreter takes operand
// lengths from here, so the assembler and the interpreter cannot disagree on them.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr int kScriptOpcodeCount = 174;
inline constexpr int kMaxScriptOperands = 8;

enum class OperandKind : uint8_t {
    U8,      // unsigned byte
    I8,      // signed byte
    U16,     // unsigned 16-bit word
    I16,     // signed 16-bit word
    Target,  // 16-bit jump target: offset from the program start
    Text,    // 16-bit offset of a zero-terminated string in the program
    Object,  // 16-bit script object number
    Sound,   // byte position in the sound table
    Group,   // byte position in the collision-group table
    Anim,    // byte position in the animated-texture table
    Skip,    // bytes that are not read
};

struct ScriptOperand {
    OperandKind kind;
    uint8_t size;  // bytes
};

struct ScriptOpcode {
    const char* mnemonic;
    // Operands after the opcode byte, e.g. "u16 u8 T"; see ParseOperands for the codes.
    const char* signature;
};

extern const ScriptOpcode kScriptOpcodes[kScriptOpcodeCount];

// Splits a signature into operands: u8 i8 u16 i16 T (target) X (text) O (object) S G A
// (sound, group, animation positions) and _n (n unread bytes). Returns the count, -1 for a
// malformed signature or more than kMaxScriptOperands operands.
int ParseOperands(const char* signature, ScriptOperand out[kMaxScriptOperands]);

// Bytes after the opcode byte; -1 for a byte that is not an opcode.
int ScriptOperandBytes(int opcode);

// The opcode with that mnemonic (case-insensitive), -1 when none.
int FindScriptOpcode(std::string_view mnemonic);
