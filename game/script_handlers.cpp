// The handler table of the interpreter. Opcodes whose effect is not built yet consume their
// operands and say so once, so a program runs on past them; those that would end the run or
// leave the room stop it instead.
#include <array>
#include <functional>

#include <string>

#include "core/debug_log.h"
#include "core/not_built.h"
#include "game/game_events.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "game/script_opcodes.h"
#include "game/script_vm.h"

namespace {

int CurrentOpcode(const ScriptVM& vm) {
    return vm.Program()[vm.OpcodeOffset()];
}

void OpNoEffect(ScriptVM& vm) {
    vm.Skip(ScriptOperandBytes(CurrentOpcode(vm)));
}

void ReportNotBuilt(int opcode) {
    const std::string name =
        "opcode " + std::to_string(opcode) + " (" + kScriptOpcodes[opcode].mnemonic + ")";
    NotBuiltYet(name.c_str());
}

void OpNotBuilt(ScriptVM& vm) {
    const int opcode = CurrentOpcode(vm);
    ReportNotBuilt(opcode);
    vm.Skip(ScriptOperandBytes(opcode));
}

// Opcodes that end the run or change the room or scene: running on past them would reach code
// the script never meant to run, so until they are built they stop the run.
void OpNotBuiltStops(ScriptVM& vm) {
    const int opcode = CurrentOpcode(vm);
    ReportNotBuilt(opcode);
    DebugPrint(2, "ScriptVM: opcode %d (%s) not built; run stopped\n", opcode,
               kScriptOpcodes[opcode].mnemonic);
    vm.Skip(ScriptOperandBytes(opcode));
    vm.stopFlag = 1;
}

// Control flow.

void OpStop(ScriptVM& vm) {
    vm.stopFlag = 1;
}

void OpJump(ScriptVM& vm) {
    vm.JumpIf(true);
}

void OpJumpSkipByte(ScriptVM& vm) {
    vm.Skip(1);
    vm.JumpIf(true);
}

// One return point, no stack: a second gosub overwrites it.
void OpGosub(ScriptVM& vm) {
    const uint16_t target = vm.ReadWord();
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
    if (vm.askingMode) vm.stopFlag = 1;
}

// Skips its bytes and ends the run request. Its return point is the next instruction, so a
// later return continues there instead of inside this opcode's operands.
void OpSkipSixClearRun(ScriptVM& vm) {
    vm.Skip(6);
    vm.runRequest = 0;
    if (vm.Pc() >= 0) vm.SetReturnPoint(vm.Pc());
}

template <uint16_t verb>
void OpJumpOnVerb(ScriptVM& vm) {
    vm.JumpIf(vm.currentVerb == verb);
}

// Variables.

void OpSetByte(ScriptVM& vm) {
    const uint16_t var = vm.ReadWord();
    const uint8_t value = vm.ReadByte();
    gGameState.SetByteVar(var, value);
}

template <typename Compare>
void OpJumpByteCompare(ScriptVM& vm) {
    const uint16_t var = vm.ReadWord();
    const uint8_t value = vm.ReadByte();
    vm.JumpIf(Compare{}(gGameState.GetByteVar(var), value));
}

void OpSetWord(ScriptVM& vm) {
    const uint16_t var = vm.ReadWord();
    const uint16_t value = vm.ReadWord();
    gGameState.SetWordVar(var, static_cast<int16_t>(value));
}

void OpJumpWordEqual(ScriptVM& vm) {
    const uint16_t var = vm.ReadWord();
    const uint16_t value = vm.ReadWord();
    vm.JumpIf(static_cast<uint16_t>(gGameState.GetWordVar(var)) == value);
}

void OpAddByte(ScriptVM& vm) {
    const uint16_t var = vm.ReadWord();
    const uint8_t value = vm.ReadByte();
    gGameState.SetByteVar(var, static_cast<uint8_t>(gGameState.GetByteVar(var) + value));
}

void OpOrByte(ScriptVM& vm) {
    const uint16_t var = vm.ReadWord();
    const uint8_t bits = vm.ReadByte();
    gGameState.SetByteVar(var, static_cast<uint8_t>(gGameState.GetByteVar(var) | bits));
}

void OpCopyByte(ScriptVM& vm) {
    const uint16_t destination = vm.ReadWord();
    const uint16_t source = vm.ReadWord();
    gGameState.SetByteVar(destination, gGameState.GetByteVar(source));
}

// An empty or reversed range has no number to draw from; it gives 'low' instead of dividing
// by zero.
void OpRandomByte(ScriptVM& vm) {
    const uint16_t low = vm.ReadWord();
    const uint16_t high = vm.ReadWord();
    const uint16_t var = vm.ReadWord();
    int value = low;
    if (high > low)
        value = low + vm.randomSource() % (high - low);
    else
        DebugPrint(2, "ScriptVM: random range %u-%u is empty\n", low, high);
    gGameState.SetByteVar(var, static_cast<uint8_t>(value));
}

// Class of each character 0-69 (0, 1 or 2), as the scripts test it in byte variable 3.
constexpr uint8_t kCharacterClass[70] = {1, 0, 0, 1, 2, 2, 2, 2, 2, 2, 1, 2, 0, 2, 2, 2, 1, 1,
                                         2, 2, 0, 2, 2, 2, 1, 2, 2, 2, 2, 1, 2, 2, 1, 1, 1, 2,
                                         0, 0, 2, 2, 2, 1, 2, 1, 2, 1, 1, 1, 2, 2, 2, 2, 2, 2,
                                         2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
constexpr int kCharacterClassVar = 3;

// A character outside the table leaves the variable as it was.
void OpCharacterClass(ScriptVM&) {
    const int character = gGameState.GetWordVar(0);
    if (character < 0 || character >= static_cast<int>(sizeof kCharacterClass)) {
        DebugPrint(1, "ScriptVM: no class for character %d\n", character);
        return;
    }
    gGameState.SetByteVar(kCharacterClassVar, kCharacterClass[character]);
}

// Player variables live in the player record, so every change is written to the player file.
// A failed write has told why already; the game goes on with the record in memory.
void SavePlayer() {
    if (gGameState.WritePlayerFile() != 0) DebugPrint(2, "ScriptVM: player file not written\n");
}

void OpSetPlayerVar(ScriptVM& vm) {
    const uint8_t var = vm.ReadByte();
    const uint8_t value = vm.ReadByte();
    gGameState.SetState(kPlayerVars, var, value);
    SavePlayer();
}

void OpAddPlayerVar(ScriptVM& vm) {
    const uint8_t var = vm.ReadByte();
    const uint8_t value = vm.ReadByte();
    gGameState.SetState(kPlayerVars, var,
                        static_cast<uint8_t>(gGameState.GetState(kPlayerVars, var) + value));
    SavePlayer();
}

void OpSavePlayer(ScriptVM&) {
    SavePlayer();
}

// Opcodes that test one byte of a state array: an index, a value, a target.
template <const StateBytes& array, typename Compare = std::equal_to<>>
void OpJumpOnState(ScriptVM& vm) {
    const uint8_t index = vm.ReadByte();
    const uint8_t value = vm.ReadByte();
    vm.JumpIf(Compare{}(gGameState.GetState(array, index), value));
}

// Money, score, events and hints.

void AddMoney(int amount) {
    const int16_t money = static_cast<int16_t>(gGameState.Word(kMoneyOffset));
    gGameState.SetWord(kMoneyOffset, static_cast<uint16_t>(money + amount));
    gGameState.stateChanged = 1;
}

void AddScore(int points) {
    const int16_t score = static_cast<int16_t>(gGameState.Word(kScoreOffset));
    gGameState.SetWord(kScoreOffset, static_cast<uint16_t>(score + points));
    gGameState.stateChanged = 1;
}

void OpMoneyAdd(ScriptVM& vm) {
    AddMoney(vm.ReadInt16());
}

void OpMoneySubtract(ScriptVM& vm) {
    AddMoney(-vm.ReadInt16());
}

void OpMoneyZero(ScriptVM&) {
    gGameState.SetWord(kMoneyOffset, 0);
    gGameState.stateChanged = 1;
}

void OpScoreAdd(ScriptVM& vm) {
    AddScore(static_cast<int8_t>(vm.ReadByte()));
}

constexpr uint8_t kGamerLevel = 1;

void OpScoreGamer(ScriptVM& vm) {
    const int8_t points = static_cast<int8_t>(vm.ReadByte());
    if (gGameState.Byte(kPlayLevelOffset) == kGamerLevel) AddScore(points);
}

void OpEvent(ScriptVM& vm) {
    MarkEventDone(vm.ReadWord());
}

// A used hint stays used.
void OpSetHint(ScriptVM& vm) {
    const uint8_t hint = vm.ReadByte();
    const uint8_t state = vm.ReadByte();
    if (gGameState.GetState(kHintStates, hint) == kStateUsed) return;
    gGameState.SetState(kHintStates, hint, state);
    gGameState.stateChanged = 1;
}

// Items, topics, destinations and contacts.

// Panels repaint only when something of the game is on the screen.
int PanelsShown() {
    return gGameState.Byte(kSceneActiveOffset) != 0 || Host().RoomHasStepped();
}

void OpSetItem(ScriptVM& vm) {
    const uint16_t item = vm.ReadWord();
    const uint8_t state = vm.ReadByte();
    gGameState.SetItemState(item, state);
    if (pgInventory) pgInventory->Refresh(PanelsShown());
}

// The mark bit is not part of the state the scripts test.
void OpJumpOnItem(ScriptVM& vm) {
    const uint16_t item = vm.ReadWord();
    const uint8_t value = vm.ReadByte();
    vm.JumpIf((gGameState.GetState(kItemStates, item) & ~kStateMark) == value);
}

void OpJumpIfHave(ScriptVM& vm) {
    const int16_t item = vm.ReadInt16();
    vm.JumpIf(gGameState.GetState(kItemStates, item) != 0);
}

// Opcodes that give one topic, destination or contact a new state: an id, a state.
template <void (GameState::*set)(int, int)>
void OpSetListState(ScriptVM& vm) {
    const uint8_t id = vm.ReadByte();
    const uint8_t state = vm.ReadByte();
    (gGameState.*set)(id, state);
}

void OpSetDestination(ScriptVM& vm) {
    OpSetListState<&GameState::SetTravelState>(vm);
    Host().RefreshTravelStrip(PanelsShown(), -1);
}

// Bit 1 of a contact's flag byte locks it.
void OpSetContactFlag(ScriptVM& vm) {
    const uint8_t contact = vm.ReadByte();
    const uint8_t value = vm.ReadByte();
    if (gGameState.GetState(kContactFlags, contact) & 2) return;
    gGameState.SetState(kContactFlags, contact, value);
    gGameState.stateChanged = 1;
}

// Empties the travel strip and keeps a backup; a backup already held is kept.
void OpTravelSave(ScriptVM&) {
    gGameState.SaveTravelStates();
    for (int destination = 0; destination < kDestinationCount; ++destination)
        gGameState.SetTravelState(destination, 0);
    Host().ClearTravelSelection();
}

void OpTravelRestore(ScriptVM&) {
    gGameState.RestoreTravelStates();
    Host().ClearTravelSelection();
}

// Countdown timers.

void OpStartTimer(ScriptVM& vm) {
    const uint8_t timer = vm.ReadByte();
    const uint16_t tenths = vm.ReadWord();
    gGameState.StartTimer(timer, tenths);
}

void OpJumpOnTimer(ScriptVM& vm) {
    const uint8_t timer = vm.ReadByte();
    const uint16_t value = vm.ReadWord();
    vm.JumpIf(gGameState.TimerActive(timer) == value);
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
    vm.RunSpecialScreen(14, 0, 0);
}

void OpDefaultVolume(ScriptVM& vm) {
    vm.SetDefaultVolume(vm.ReadByte());
}

void OpNextVolume(ScriptVM& vm) {
    vm.SetNextVolume(vm.ReadByte());
}

void OpPendingPosition(ScriptVM& vm) {
    vm.pendingX = vm.ReadInt16();
    vm.pendingZ = vm.ReadInt16();
}

constexpr int kNoEffectOpcodes[] = {1,   10,  27,  28,  42,  44,  51,  59,  60,  70,  79,  80,
                                    81,  82,  91,  99,  105, 107, 108, 109, 110, 111, 115, 116,
                                    127, 136, 137, 138, 142, 145, 148, 169, 170, 171, 172, 173};

constexpr int kStoppingOpcodes[] = {2, 19, 20, 45, 71, 126};

std::array<ScriptHandler, kScriptOpcodeCount> BuildHandlers() {
    std::array<ScriptHandler, kScriptOpcodeCount> h;
    h.fill(OpNotBuilt);
    for (int op : kNoEffectOpcodes)
        h[op] = OpNoEffect;
    for (int op : kStoppingOpcodes)
        h[op] = OpNotBuiltStops;
    h[0] = OpStop;
    h[3] = OpJumpOnVerb<kVerbLook>;
    h[5] = OpJumpOnVerb<kVerbGet>;
    h[6] = OpJumpOnVerb<kVerbMove>;
    h[7] = OpJumpOnVerb<kVerbUseItem>;
    h[8] = OpJumpOnVerb<kVerbTalk>;
    h[9] = OpJumpOnVerb<kVerbOpen>;
    h[12] = OpSetByte;
    h[13] = OpJumpByteCompare<std::equal_to<>>;
    h[14] = OpJump;
    h[16] = OpSetItem;
    h[17] = OpJumpOnItem;
    h[18] = OpJumpOnVerb<kVerbOff>;
    h[25] = OpEndAsking;
    h[29] = OpSetListState<&GameState::SetTopicState>;
    h[30] = OpStartTimer;
    h[31] = OpJumpOnTimer;
    h[32] = OpSetDestination;
    h[33] = OpJumpOnVerb<kVerbOn>;
    h[38] = OpMoneyAdd;
    h[41] = OpMoneySubtract;
    h[43] = OpVideoPhone;
    h[46] = OpJumpOnState<kTopicStates>;
    h[47] = OpSpecialScreen;
    h[54] = OpVerbMask;
    h[56] = OpJumpOnReply;
    h[57] = OpReturn;
    h[58] = OpCharacterClass;
    h[61] = OpSetWord;
    h[62] = OpJumpWordEqual;
    h[63] = OpJumpIfHave;
    h[65] = OpGosub;
    h[66] = OpJumpOnState<kDestinationStates>;
    h[67] = OpJumpOnVerb<kVerbClose>;
    h[72] = OpJumpByteCompare<std::not_equal_to<>>;
    h[73] = OpScoreAdd;
    h[74] = OpSetHint;
    h[76] = OpEvent;
    h[92] = OpJumpOnState<kContactStates>;
    h[93] = OpJumpOnState<kContactFlags>;
    h[94] = OpSetListState<&GameState::SetContactState>;
    h[95] = OpSetContactFlag;
    h[102] = OpAddByte;
    h[104] = OpMoneyZero;
    h[117] = OpJumpByteCompare<std::greater<>>;
    h[118] = OpJumpByteCompare<std::less<>>;
    h[120] = OpRandomByte;
    h[121] = OpSkipSixClearRun;
    h[130] = OpCopyByte;
    h[131] = OpAddPlayerVar;
    h[132] = OpJumpOnState<kPlayerVars>;
    h[133] = OpSetPlayerVar;
    h[134] = OpSavePlayer;
    h[140] = OpScoreGamer;
    h[141] = OpOrByte;
    h[143] = OpJumpSkipByte;
    h[158] = OpTravelSave;
    h[159] = OpTravelRestore;
    h[160] = OpDefaultVolume;
    h[161] = OpNextVolume;
    h[163] = OpPendingPosition;
    h[168] = OpJumpOnState<kPlayerVars, std::not_equal_to<>>;
    return h;
}

}  // namespace

namespace {

std::array<ScriptHandler, kScriptOpcodeCount>& Handlers() {
    static std::array<ScriptHandler, kScriptOpcodeCount> handlers = BuildHandlers();
    return handlers;
}

}  // namespace

ScriptHandler GetScriptHandler(int opcode) {
    if (opcode < 0 || opcode >= kScriptOpcodeCount) return nullptr;
    return Handlers()[opcode];
}

void SetScriptHandler(int opcode, ScriptHandler handler) {
    if (opcode < 0 || opcode >= kScriptOpcodeCount) return;
    Handlers()[opcode] = handler ? handler : BuildHandlers()[opcode];
}
