// The opcodes that ask the player: Yes/No questions, the money question, the travel panel
// opened for a choice, waits, title pictures and the final score.
#include "interface/script_questions.h"

#include <algorithm>
#include <climits>
#include <string>

#include "engine/world_view.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "graphics/canvas.h"
#include "graphics/screen_canvas.h"
#include "interface/console_panel.h"
#include "interface/game_screen.h"
#include "interface/inventory_panel.h"
#include "interface/move_panel.h"
#include "interface/travel_panel.h"
#include "windows/mouse_man.h"
#include "windows/msg_box.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

namespace {

constexpr int kAnswerYes = 6;
constexpr unsigned long kBoxOk = 2;
constexpr unsigned long kBoxYesNo = 4;
constexpr uint8_t kGamerLevel = 1;

GameScreenSource gScreen = nullptr;

GameScreen* Screen() {
    return gScreen != nullptr ? gScreen() : nullptr;
}

std::string Text(int id) {
    return pgRes ? pgRes->GetString(id) : kInvalidStringId;
}

int Ask(const std::string& text, const std::string& caption, unsigned long type) {
    return MsgBox(text.c_str(), caption.c_str(), type).DoModal();
}

void EndMouseLookAndMotion(GameScreen& screen, int reenable) {
    screen.EndMouseLook(reenable);
    screen.StopMotion();
}

void OpLadder(ScriptVM& vm) {
    const uint16_t target = vm.ReadWord();
    if (vm.Pc() < 0) return;
    if (GameScreen* screen = Screen()) EndMouseLookAndMotion(*screen, 1);
    if (Ask(Text(kStrLadderQuestion), Text(kStrLadderCaption), kBoxYesNo) == kAnswerYes)
        vm.Jump(target);
}

}  // namespace

// Each "*" and the three characters after it become the number, padded with blanks to those
// four places; a longer number widens the field instead of running over the text after it.
std::string FillMoneyQuestion(std::string text, int points, int dollars) {
    size_t from = 0;
    for (int value : {points, dollars}) {
        const size_t star = text.find('*', from);
        if (star == std::string::npos) break;
        std::string field = std::to_string(value);
        if (field.size() < 4) field.resize(4, ' ');
        text.replace(star, std::min<size_t>(4, text.size() - star), field);
        from = star + field.size();
    }
    return text;
}

namespace {

int16_t Money() {
    return static_cast<int16_t>(gGameState.Word(kMoneyOffset));
}

// Missing money is offered for score points, in steps of 500 dollars.
void OpMoneyQuestion(ScriptVM& vm) {
    const int16_t amount = vm.ReadInt16();
    const uint16_t target = vm.ReadWord();
    if (vm.Pc() < 0) return;
    if (Money() < amount) {
        int dollars = amount - Money();
        if (dollars % 500 != 0) dollars = (dollars / 500 + 1) * 500;
        const int points = gGameState.Byte(kPlayLevelOffset) == kGamerLevel ? 2 * dollars : dollars;
        if (Ask(FillMoneyQuestion(Text(kStrMoneyQuestion), points, dollars), " ", kBoxYesNo) ==
            kAnswerYes) {
            // The score may go below zero: nothing asks whether it covers the points.
            const int16_t score = static_cast<int16_t>(gGameState.Word(kScoreOffset));
            gGameState.SetWord(kScoreOffset, static_cast<uint16_t>(score - points));
            const int money = std::clamp(Money() + dollars, SHRT_MIN, SHRT_MAX);
            gGameState.SetWord(kMoneyOffset, static_cast<uint16_t>(money));
            gGameState.stateChanged = 1;
        }
    }
    if (Money() >= amount) vm.Jump(target);
}

// The travel panel opened for the player to choose where to go; closing it without travelling
// moves the viewer to the pending position.
void OpTravelPanel(ScriptVM& vm) {
    if (vm.pendingPositionFlag) {
        vm.stopFlag = 1;
        return;
    }
    GameScreen* screen = Screen();
    if (screen) {
        TravelPanel* travel = screen->GetTravelPanel();
        if (gGameState.Byte(kSceneActiveOffset) == 0) {
            if (pgWorldView) pgWorldView->RenderFrame(nullptr, nullptr);
            EndMouseLookAndMotion(*screen, 0);
            screen->GetMovePanel()->ShowAndEnable(0);
            screen->GetInventoryPanel()->ShowAndEnable(0);
            travel->ShowAndEnable(0);
        }
        screen->GetConsolePanel()->Enable();
        if (MouseMan* mouse = Mouse()) mouse->HideMouse(1);
        travel->openedByScript = 1;
        travel->ShowAndEnable(0);
        travel->SetSaveUnder(true);
        travel->ComposeStrip();
        travel->Open(1, 1);
        if (MouseMan* mouse = Mouse()) {
            const int width = pgScreenCanvas ? pgScreenCanvas->width : 640;
            const int height = pgScreenCanvas ? pgScreenCanvas->height : 480;
            mouse->SetMousePos(width / 4, height / 2);
            mouse->ForceShow(1);
        }
    }
    vm.pendingPositionFlag = 1;
    vm.stopFlag = 1;
}

void OpRunTravel(ScriptVM& vm) {
    const uint8_t n = vm.ReadByte();
    GameScreen* screen = Screen();
    if (screen) screen->GetTravelPanel()->RunTravel(n);
    // A journey put the destination's program in place of this one at its start: the run goes
    // on there, as after the room and scene opcodes, before the main loop steps the new place.
    if (vm.runRequest) {
        vm.runRequest = 0;
        vm.stopFlag = 0;
        if (gGameState.Byte(kSceneActiveOffset) == 0) Host().MarkRoomStarted();
    }
    if (pgWinMan && pgWinMan->IsQuitting()) vm.stopFlag = 1;
}

void OpWait(ScriptVM& vm) {
    Host().WaitWithMessages(vm.ReadWord() * 100, 3);
}

void OpTitle(ScriptVM& vm) {
    const uint8_t n = vm.ReadByte();
    if (GameScreen* screen = Screen()) screen->ShowTitlePicture(n);
}

void OpFinalScore(ScriptVM&) {
    const bool gamer = gGameState.Byte(kPlayLevelOffset) == kGamerLevel;
    const int16_t score = static_cast<int16_t>(gGameState.Word(kScoreOffset));
    const std::string text =
        Text(kStrFinalScoreStart) + Text(kStrPlayLevelFirst + (gamer ? 1 : 0)) +
        Text(kStrFinalScoreLevel) + std::to_string(score) + " " + Text(kStrFinalScoreOutOf) +
        std::to_string(gamer ? 4000 : 1500) + " " + Text(kStrFinalScorePoints);
    Ask(text, Text(kStrFinalScoreCaption), kBoxOk);
}

}  // namespace

void RegisterQuestionScriptHandlers(GameScreenSource screen) {
    gScreen = screen;
    SetScriptHandler(45, OpTravelPanel);
    SetScriptHandler(53, OpWait);
    SetScriptHandler(55, OpMoneyQuestion);
    SetScriptHandler(122, OpLadder);
    SetScriptHandler(162, OpRunTravel);
    SetScriptHandler(166, OpTitle);
    SetScriptHandler(167, OpFinalScore);
}
