#include "app/world_view_host.h"

#include <cstdio>

#include "app/character_scene.h"
#include "app/display_startup.h"
#include "app/message_pumps.h"
#include "core/not_built.h"
#include "interface/game_screen.h"
#include "interface/progress_dlg.h"
#include "media/sound_3d.h"
#include "platform/message_box.h"
#include "windows/mouse_man.h"
#include "windows/win_man.h"

namespace {

// The load's progress in the progress window, which lives from Begin to the end of the load.
class ProgressWindow final : public LoadProgress {
public:
    ProgressWindow(const std::string& title, const std::string& stem)
        : dialog_(pgWinMan->Root(), 100.0f, title.c_str(), stem.c_str()) {}
    void Begin() override { dialog_.Begin(); }
    void Advance(float amount) override { dialog_.Advance(amount); }
    void End() override { dialog_.End(); }

private:
    ProgressDlg dialog_;
};

}  // namespace

std::unique_ptr<LoadProgress> AppWorldViewHost::MakeProgress(const std::string& title,
                                                             const std::string& stem) {
    if (pgWinMan == nullptr || pgWinMan->Root() == nullptr) return nullptr;
    return std::make_unique<ProgressWindow>(title, stem);
}

bool AppWorldViewHost::CharacterSceneActive() {
    return pgCharacterScene != nullptr;
}

void AppWorldViewHost::ShowTitlePicture(int n) {
    if (pgGameScreen != nullptr) pgGameScreen->ShowTitlePicture(n);
}

void AppWorldViewHost::PollMovementKeys() {
    NotBuiltYet("the game screen's movement keys");
}

void AppWorldViewHost::SetPointerShape(int shape) {
    if (pgWinMan == nullptr) return;
    if (MouseMan* mouse = pgWinMan->GetMouseMan()) mouse->SetCursor(shape);
}

void AppWorldViewHost::PumpDuringLoad() {
    (void)FilteredPumpTrackMouse();
}

void AppWorldViewHost::FlushInput() {
    FlushKeyboardMessages(ghMainWnd);
    FlushMouseMessages(ghMainWnd);
}

void AppWorldViewHost::LoadTimeMessage(uint32_t ms) {
    char text[64];
    std::snprintf(text, sizeof text, "LoadTime %d ms", static_cast<int>(ms));
    plat::MessageBox(ghMainWnd, text, "Load Time", 2);
}

void AppWorldViewHost::FreeSounds() {
    if (pgSound3D != nullptr) pgSound3D->FreeAll();
}
