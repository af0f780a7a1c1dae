#include "puzzles/pass_picture_dlg.h"

#include <cstdio>

#include "core/debug_log.h"
#include "graphics/canvas.h"

PassPictureDlg::PassPictureDlg(int picture) : PuzzleDlg(kPassPictureRow) {
    if (Failed() || Background() == nullptr) return;
    char name[32];
    std::snprintf(name, sizeof name, Info()->frameFormat, picture);
    std::unique_ptr<Canvas> pass = LoadCanvas(Info()->library, name);
    if (pass == nullptr) {
        DebugPrint(2, "PassPictureDlg: no picture %s\n", name);
        return;
    }
    Blit(Background(), kPassPictureX, kPassPictureY, pass.get());
}

void PassPictureDlg::OnCommand(Window* sender, int /*code*/) {
    if (sender == nullptr) return;
    if (sender->GetID() == kIdOK || sender->GetID() == kIdCancel) EndDialog(0);
}

void PassPictureDlg::Run(int32_t a, int32_t /*b*/) {
    auto dlg = PuzzleScreen::Open<PassPictureDlg>(static_cast<int16_t>(a));
    if (dlg == nullptr) return;
    (void)dlg->DoModal();
}
