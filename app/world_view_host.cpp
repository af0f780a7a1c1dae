#include "app/world_view_host.h"

#include <cstdio>
#include <cstdlib>

#include "app/character_scene.h"
#include "app/display_startup.h"
#include "app/message_pumps.h"
#include "core/app_active.h"
#include "engine/world.h"
#include "interface/game_screen.h"
#include "interface/held_item_cursor.h"
#include "interface/progress_dlg.h"
#include "media/sound_3d.h"
#include "platform/message_box.h"
#include "windows/mouse_man.h"
#include "windows/win_man.h"

namespace {

// The moving objects' places as the sound manager asks for them; an id that is not a moving
// object stands at the origin.
class WorldSoundPositions final : public SoundObjectPositions {
public:
    explicit WorldSoundPositions(const World& world) : world_(world) {}
    SoundVector GetObjectPosition(int32_t object) const override {
        SoundVector at{0, 0, 0};
        world_.GetObjectPosition(object, &at.x, &at.y, &at.z);
        return at;
    }

private:
    const World& world_;
};

SoundVector ToSoundVector(const float v[3]) {
    return SoundVector{v[0], v[1], v[2]};
}

// WARDHALL_LOAD_PAUSE_MS (whole-program test runs only): how long the progress window stays as
// it is after it appears and after each step, pumping messages (a screen dump among them), so
// that a run can dump it; a load is otherwise over before the next input event. 0 when unset
// or not a number from 1 to 60000.
int LoadPauseMs() {
    const char* text = std::getenv("WARDHALL_LOAD_PAUSE_MS");
    if (text == nullptr) return 0;
    char* end = nullptr;
    const long ms = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && ms >= 1 && ms <= 60000 ? static_cast<int>(ms) : 0;
}

// The load's progress in the progress window, which lives from Begin to the end of the load.
class ProgressWindow final : public LoadProgress {
public:
    ProgressWindow(const std::string& title, const std::string& stem)
        : dialog_(pgWinMan->Root(), 100.0f, title.c_str(), stem.c_str()), pauseMs_(LoadPauseMs()) {}
    void Begin() override {
        dialog_.Begin();
        Pause();
    }
    void Advance(float amount) override {
        dialog_.Advance(amount);
        Pause();
    }
    void End() override { dialog_.End(); }

private:
    void Pause() {
        if (pauseMs_ > 0) (void)WaitPumping(pauseMs_);
    }

    ProgressDlg dialog_;
    const int pauseMs_;
};

}  // namespace

std::unique_ptr<LoadProgress> AppWorldViewHost::MakeProgress(const std::string& title,
                                                             const std::string& stem) {
    if (pgWinMan == nullptr || pgWinMan->Root() == nullptr) return nullptr;
    return std::make_unique<ProgressWindow>(title, stem);
}

bool AppWorldViewHost::MainWindowActive() {
    return gWindowActive.load() != 0;
}

bool AppWorldViewHost::CharacterSceneActive() {
    return pgCharacterScene != nullptr;
}

void AppWorldViewHost::ShowTitlePicture(int n) {
    if (pgGameScreen != nullptr) pgGameScreen->ShowTitlePicture(n);
}

void AppWorldViewHost::PollMovementKeys() {
    if (pgGameScreen != nullptr) pgGameScreen->PollMovementKeys();
}

void AppWorldViewHost::SetPointerShape(int shape) {
    if (MouseMan* mouse = Mouse()) mouse->SetCursor(shape);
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

void AppWorldViewHost::RedrawHeldItem() {
    HeldItemCursor::Redraw();
}

void AppWorldViewHost::UpdateListener(const float position[3], const float front[3],
                                      const float up[3], World* world) {
    if (pgSound3D == nullptr) return;
    pgSound3D->SetListener(ToSoundVector(position), ToSoundVector(front), ToSoundVector(up));
    // Without a world no emitter follows an object.
    if (world != nullptr) pgSound3D->UpdateEmitters(WorldSoundPositions(*world));
}
