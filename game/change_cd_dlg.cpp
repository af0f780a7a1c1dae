/*
 * Builds and runs the Change CD dialog: the message is set and, without cancel, the buttons are
 * rearranged when it opens; Esc (only with cancel) and each control's command end it with a button
 * id.
 */
#include "game/change_cd_dlg.h"

namespace {

constexpr size_t kMessageMax = 127;

}  // namespace

ChangeCdDlg::ChangeCdDlg(const char* message, int allowCancel)
    : Dialog(kChangeCdTemplate, nullptr, nullptr),
      message_(std::string(message != nullptr ? message : "").substr(0, kMessageMax)),
      allowCancel_(allowCancel) {}

void ChangeCdDlg::Init() {
    if (Window* text = GetDlgItem(kChangeCdText)) text->SetText(message_.c_str(), 0);
    if (allowCancel_) return;
    Window* cancel = GetDlgItem(2);
    if (cancel == nullptr) return;
    cancel->Hide(0);
    cancel->MakeHidden();
    cancel->Disable();
    if (Window* exit = GetDlgItem(kChangeCdExit))
        exit->Move(cancel->Right() - (exit->Right() - exit->Left()), exit->Top());
    if (Window* configure = GetDlgItem(kChangeCdConfigure)) {
        const int width = configure->Right() - configure->Left() + 1;
        configure->Move((Left() + Right() + 1) / 2 - width / 2, configure->Top());
    }
}

void ChangeCdDlg::OnCancel() {
    if (allowCancel_) EndDialog(2);
}

void ChangeCdDlg::OnCommand(Window* sender, int /*code*/) {
    // Any command from a control ends the dialog with that control's id.
    if (sender != nullptr) EndDialog(sender->GetID());
}
