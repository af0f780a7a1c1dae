#include "app/script_place_ops.h"

#include "app/character_scene.h"
#include "app/main_loop.h"
#include "app/room.h"
#include "core/debug_log.h"
#include "game/game_state.h"
#include "game/script_vm.h"

namespace {

// A room loaded from inside a run leaves the program counter at the new room's set-up entry;
// clearing the run request lets that entry continue in the same run. A room that cannot be
// read leaves the program alone and the script goes on after the opcode.
void EnterRoom(ScriptVM& vm, int room, int viewpoint) {
    if (!pgRoom) {
        DebugPrint(1, "ScriptVM: no room manager to enter room %d\n", room);
        return;
    }
    if (!pgRoom->Load(room, viewpoint)) return;
    pgRoom->MarkStarted();
    vm.runRequest = 0;
}

void OpRoom(ScriptVM& vm) {
    const uint8_t room = vm.ReadByte();
    const uint8_t viewpoint = vm.ReadByte();
    vm.Skip(1);
    if (vm.Pc() < 0) return;
    EnterRoom(vm, room, viewpoint);
}

// Back to the remembered room where the viewer stands now.
void OpReturnToRoom(ScriptVM& vm) {
    EnterRoom(vm, static_cast<int16_t>(gGameState.Word(kRememberedRoomOffset)), 0);
}

void OpScene(ScriptVM& vm) {
    const uint8_t character = vm.ReadByte();
    vm.Skip(1);
    if (vm.Pc() < 0) return;
    if (!pgCharacterScene) {
        DebugPrint(1, "ScriptVM: no scene manager to enter scene %d\n", character);
        return;
    }
    if (pgCharacterScene->Enter(character, 0)) vm.runRequest = 0;
}

void OpSceneResumeEntry(ScriptVM& vm) {
    gGameState.SetWord(kSceneEntryOffset, vm.ReadByte());
}

void OpTopicAsked(ScriptVM& vm) {
    const uint8_t character = vm.ReadByte();
    const uint8_t topic = vm.ReadByte();
    const uint8_t set = vm.ReadByte();
    if (pgCharacterScene) pgCharacterScene->SetTopicAsked(character, topic, set);
}

void OpPreferredDisc(ScriptVM& vm) {
    gGameState.SetByte(kPreferredDiscOffset, vm.ReadByte());
}

void OpEndGame(ScriptVM& vm) {
    EndGame();
    vm.stopFlag = 1;
}

}  // namespace

void RegisterPlaceScriptHandlers() {
    SetScriptHandler(71, OpEndGame);
    SetScriptHandler(19, OpRoom);
    SetScriptHandler(20, OpScene);
    SetScriptHandler(40, OpSceneResumeEntry);
    SetScriptHandler(126, OpReturnToRoom);
    SetScriptHandler(139, OpPreferredDisc);
    SetScriptHandler(156, OpTopicAsked);
}
