#include "interface/response_menu.h"

#include "game/game_host.h"
#include "game/script_vm.h"
#include "graphics/canvas.h"
#include "interface/game_screen.h"
#include "windows/win_man.h"

ResponseMenu::ResponseMenu() = default;

ResponseMenu::~ResponseMenu() = default;

void ResponseMenu::AddResponse(const char* text, int kind) {
    if (replyCount_ >= kMaxResponses) return;
    replies_[replyCount_] = std::string(text ? text : "").substr(0, kResponseLength);
    kinds_[replyCount_] = static_cast<uint8_t>(kind);
    ++replyCount_;
}

void ResponseMenu::OnHelp() {
    (void)Host().ShowHelpTopic(nullptr, kSceneHelpTopic);
}

void ResponseMenu::ChooseResponse(int i) {
    if (!pgScriptVM || i < 0 || i >= replyCount_) return;
    pgScriptVM->chosenResponse = i + 1;
    if (kinds_[i] == 1) {
        if (pgGameScreen != nullptr && pgGameScreen->GetNotebookPanel() != nullptr)
            pgGameScreen->GetNotebookPanel()->OpenForPick();
        pgScriptVM->choicesInNotebook = 1;
    } else if (kinds_[i] == 2)
        pgScriptVM->waitingForItem = 1;
    else
        pgScriptVM->choiceMade = 1;
}

void ResponseMenu::SaveScreen() {
    if (pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr) snapshot_ = screen->Grab(0, 0, screen->width - 1, screen->height - 1);
    pgWinMan->EndPaint();
}
