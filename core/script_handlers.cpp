// The handler table of the interpreter. Opcodes whose effect is not built yet consume their
// operands and say so in a debug line, so a program runs on past them.
#include <array>

#include "core/debug_log.h"
#include "core/game_state.h"
#include "core/script_opcodes.h"
#include "core/script_vm.h"
#include "interface/game_screen.h"

namespace {

// The opcode byte of the running instruction, read back from the program at the instruction's own
// offset.
int CurrentOpcode(const ScriptVM& vm) {
    return vm.Program()[vm.OpcodeOffset()];
}

void OpNoEffect(ScriptVM& vm) {
    // Operand sizes come from the opcode table, so the next instruction starts where it should.
    vm.Skip(ScriptOperandBytes(CurrentOpcode(vm)));
}

void OpNotBuilt(ScriptVM& vm) {
    const int opcode = CurrentOpcode(vm);
    DebugPrint(2, "ScriptVM: opcode %d (%s) not built yet; operands skipped\n", opcode,
               kScriptOpcodes[opcode].mnemonic);
    vm.Skip(ScriptOperandBytes(opcode));
}

// Control flow.

void OpStop(ScriptVM& vm) {
    vm.stopFlag = 1;
}

void OpJump(ScriptVM& vm) {
    // Goes through JumpIf like the conditional jumps, with a condition that always holds.
    vm.JumpIf(true);
}

void OpJumpSkipByte(ScriptVM& vm) {
    // One byte before the target is passed over unread.
    vm.Skip(1);
    vm.JumpIf(true);
}

// One return point, no stack: a second gosub overwrites it.
void OpGosub(ScriptVM& vm) {
    const uint16_t target = vm.ReadWord();
    // Set after the target word is read, so the return lands on the instruction after this one.
    vm.SetReturnPoint(vm.Pc());
    vm.Jump(target);
}

void OpReturn(ScriptVM& vm) {
    vm.ContinueAt(vm.ReturnPoint());
}

void OpVerbMask(ScriptVM& vm) {
    vm.verbMask = vm.ReadWord();
}

void OpEndAsking(ScriptVM& vm) {
    // Outside asking mode nothing happens, and no operand is read either way.
    if (vm.askingMode) vm.stopFlag = 1;
}

template <uint16_t verb>
void OpJumpOnVerb(ScriptVM& vm) {
    // One instantiation per verb; each jumps only when the current verb matches.
    vm.JumpIf(vm.currentVerb == verb);
}

// Variables.

void OpSetByte(ScriptVM& vm) {
    const uint16_t var = vm.ReadWord();
    const uint8_t value = vm.ReadByte();
    gGameState.SetByteVar(var, value);
}

void OpJumpByteEqual(ScriptVM& vm) {
    const uint16_t var = vm.ReadWord();
    const uint8_t value = vm.ReadByte();
    vm.JumpIf(gGameState.GetByteVar(var) == value);
}

void OpSetWord(ScriptVM& vm) {
    const uint16_t var = vm.ReadWord();
    const uint16_t value = vm.ReadWord();
    // The word is stored signed: 0xFFFF becomes -1.
    gGameState.SetWordVar(var, static_cast<int16_t>(value));
}

void OpJumpWordEqual(ScriptVM& vm) {
    const uint16_t var = vm.ReadWord();
    const uint16_t value = vm.ReadWord();
    // Compared unsigned, so a stored -1 matches the operand 0xFFFF.
    vm.JumpIf(static_cast<uint16_t>(gGameState.GetWordVar(var)) == value);
}

// Choices: the replies are shown and the script is suspended until ResumeAfterChoice.

template <int replies>
void OpChoice(ScriptVM& vm) {
    const char* texts[replies];
    for (int i = 0; i < replies; ++i)
        texts[i] = vm.ReadString();
    // A negative Pc after the reads ends the instruction before the menu or any flag is touched.
    if (vm.Pc() < 0) return;
    // Replaces any gosub return point with this instruction's own offset.
    vm.SetReturnPoint(vm.OpcodeOffset());
    vm.waitingForItem = 0;
    ResponseMenu* menu = pgGameScreen ? pgGameScreen->GetResponseMenu() : nullptr;
    if (menu) menu->Clear();
    for (const char* text : texts) {
        int kind = 0;
        // A leading '^' and a digit set the reply's kind: "^3Leave" gives kind 3 and the text
        // "Leave"; a lone "^" stays as text of kind 0.
        if (text[0] == '^' && text[1] != '\0') {
            kind = text[1] - '0';
            text += 2;
        }
        if (menu) menu->AddResponse(text, kind);
    }
    // The point past the last reply, kept for the resume.
    vm.SetResumePoint(vm.Pc());
    // With the notebook option the replies, though added to the menu, are shown in the notebook
    // panel instead.
    if (pgGameScreen && vm.choicesInNotebook) {
        pgGameScreen->GetNotebookPanel()->DrawEntries(1);
        pgGameScreen->GetNotebookPanel()->Open(0, 1);
    } else if (menu) {
        menu->PlaceAndShow();
    }
    // The script stops here with no choice made and no run requested.
    vm.choiceMade = 0;
    vm.stopFlag = 1;
    vm.runRequest = 0;
}

void OpJumpOnReply(ScriptVM& vm) {
    const uint8_t reply = vm.ReadByte();
    vm.JumpIf(vm.chosenResponse == reply);
}

// Special screens, volumes and the pending position: the interpreter's own services.

void OpSpecialScreen(ScriptVM& vm) {
    const uint8_t row = vm.ReadByte();
    const uint16_t a = vm.ReadWord();
    const uint16_t b = vm.ReadWord();
    vm.RunSpecialScreen(row, a, b);
}

void OpVideoPhone(ScriptVM& vm) {
    // Row 14 of the special screens, with both arguments zero and no operands read.
    vm.RunSpecialScreen(14, 0, 0);
}

void OpDefaultVolume(ScriptVM& vm) {
    vm.SetDefaultVolume(vm.ReadByte());
}

void OpNextVolume(ScriptVM& vm) {
    vm.SetNextVolume(vm.ReadByte());
}

void OpPendingPosition(ScriptVM& vm) {
    // Two signed 16-bit operands, X before Z.
    vm.pendingX = vm.ReadInt16();
    vm.pendingZ = vm.ReadInt16();
}

// Opcodes whose operands are skipped without the debug line that OpNotBuilt prints.
constexpr int kNoEffectOpcodes[] = {1,   10,  27,  28,  42,  44,  51,  59,  60,  70,  79,  80,
                                    81,  82,  91,  99,  105, 107, 108, 109, 110, 111, 115, 116,
                                    127, 136, 137, 138, 142, 145, 148, 169, 170, 171, 172, 173};

std::array<ScriptHandler, kScriptOpcodeCount> BuildHandlers() {
    std::array<ScriptHandler, kScriptOpcodeCount> h;
    // Every opcode starts as not built; the no-effect list and the handlers below then overwrite
    // their entries.
    h.fill(OpNotBuilt);
    for (int op : kNoEffectOpcodes)
        h[op] = OpNoEffect;
    h[0] = OpStop;
    h[3] = OpJumpOnVerb<kVerbLook>;
    h[5] = OpJumpOnVerb<kVerbGet>;
    h[6] = OpJumpOnVerb<kVerbMove>;
    h[7] = OpJumpOnVerb<kVerbUseItem>;
    h[8] = OpJumpOnVerb<kVerbTalk>;
    h[9] = OpJumpOnVerb<kVerbOpen>;
    h[12] = OpSetByte;
    h[13] = OpJumpByteEqual;
    h[14] = OpJump;
    h[18] = OpJumpOnVerb<kVerbOff>;
    h[25] = OpEndAsking;
    h[33] = OpJumpOnVerb<kVerbOn>;
    h[43] = OpVideoPhone;
    h[47] = OpSpecialScreen;
    h[48] = OpChoice<3>;
    h[49] = OpChoice<4>;
    h[50] = OpChoice<5>;
    h[54] = OpVerbMask;
    h[56] = OpJumpOnReply;
    h[57] = OpReturn;
    h[61] = OpSetWord;
    h[62] = OpJumpWordEqual;
    h[65] = OpGosub;
    h[67] = OpJumpOnVerb<kVerbClose>;
    h[143] = OpJumpSkipByte;
    h[160] = OpDefaultVolume;
    h[161] = OpNextVolume;
    h[163] = OpPendingPosition;
    return h;
}

}  // namespace

ScriptHandler GetScriptHandler(int opcode) {
    // Built once, on the first call.
    static const std::array<ScriptHandler, kScriptOpcodeCount> kHandlers = BuildHandlers();
    // An opcode outside the table gives null rather than a handler.
    if (opcode < 0 || opcode >= kScriptOpcodeCount) return nullptr;
    return kHandlers[opcode];
}
