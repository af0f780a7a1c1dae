/*
 * Registers the three-, four- and five-reply choice opcodes with the interpreter. Each handler
 * reads its reply strings, refills the game screen's reply menu and shows the replies in the
 * notebook or the menu. It then stops the script until a reply is made.
 */
#include "interface/script_choices.h"

#include "game/script_vm.h"
#include "interface/game_screen.h"
#include "interface/notebook_panel.h"
#include "interface/response_menu.h"

namespace {

GameScreenSource gScreen = nullptr;

// Choices: the replies are shown and the script is suspended until ResumeAfterChoice.

template <int replies>
void OpChoice(ScriptVM& vm) {
    const char* texts[replies];
    for (int i = 0; i < replies; ++i)
        texts[i] = vm.ReadString();
    // With a negative program counter after the reads, the handler returns before touching the
    // screen or the VM's flags.
    if (vm.Pc() < 0) return;
    vm.SetReturnPoint(vm.OpcodeOffset());
    vm.waitingForItem = 0;
    GameScreen* screen = gScreen != nullptr ? gScreen() : nullptr;
    ResponseMenu* menu = screen ? screen->GetResponseMenu() : nullptr;
    if (menu) menu->Clear();
    for (const char* text : texts) {
        int kind = 0;
        // "^1 text": the kind, then the text after one blank.
        if (text[0] == '^' && text[1] != '\0') {
            // For "^2 Leave" the kind is 2 and the menu gets "Leave"; the blank after the digit
            // may be left out.
            kind = text[1] - '0';
            text += 2;
            if (*text == ' ') ++text;
        }
        if (menu) menu->AddResponse(text, kind);
    }
    // The return point is this opcode and the resume point is just past its operands, so the
    // script can go on from either.
    vm.SetResumePoint(vm.Pc());
    if (screen && vm.choicesInNotebook) {
        screen->GetNotebookPanel()->ShowEntries();
    } else if (menu) {
        menu->PlaceAndShow();
    }
    vm.choiceMade = 0;
    // The run stops here; choiceMade is cleared so that it can record the reply.
    vm.stopFlag = 1;
    vm.runRequest = 0;
}

}  // namespace

void RegisterInterfaceScriptHandlers(GameScreenSource screen) {
    gScreen = screen;
    SetScriptHandler(48, OpChoice<3>);
    SetScriptHandler(49, OpChoice<4>);
    SetScriptHandler(50, OpChoice<5>);
    RegisterQuestionScriptHandlers(screen);
}
