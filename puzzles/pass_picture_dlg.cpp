/*
 * Shows a numbered pass picture: after the dialog base loads, the picture named by the info's
 * frame format and the number is laid onto the background at a fixed point. OK or Cancel closes
 * the dialog.
 */
#include "puzzles/pass_picture_dlg.h"

#include <cstdio>

#include "core/debug_log.h"
#include "graphics/canvas.h"

PassPictureDlg::PassPictureDlg(int picture) : PuzzleDlg(kPassPictureRow), picture_(picture) {}

bool PassPictureDlg::Load() {
    if (!PuzzleDlg::Load()) return false;
    if (Background() == nullptr) return true;
    char name[32];
    // The name is cut at 31 characters.
    std::snprintf(name, sizeof name, Info()->frameFormat, picture_);
    std::unique_ptr<Canvas> pass = LoadCanvas(Info()->library, name);
    if (pass == nullptr) {
        DebugPrint(2, "PassPictureDlg: no picture %s\n", name);
        return true;
    }
    Blit(Background(), kPassPictureX, kPassPictureY, pass.get());
    return true;
}

void PassPictureDlg::OnCommand(Window* sender, int /*code*/) {
    if (sender == nullptr) return;
    if (sender->GetID() == kIdOK || sender->GetID() == kIdCancel) EndDialog(0);
}
