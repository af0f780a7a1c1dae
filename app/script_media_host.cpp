#include "app/script_media_host.h"

#include "app/message_pumps.h"
#include "engine/world_view.h"
#include "interface/game_screen.h"
#include "interface/move_panel.h"
#include "interface/response_menu.h"

const SoundSource3D* AppScriptMediaHost::GetSoundSource(int id) {
    return pgWorldView != nullptr ? pgWorldView->GetSoundSource(id) : nullptr;
}

CaptionBox* AppScriptMediaHost::SpeechCaptionBox() {
    return pgGameScreen != nullptr ? pgGameScreen->GetCaptionBox() : nullptr;
}

void AppScriptMediaHost::EndMouseLook(int reenable) {
    if (pgGameScreen != nullptr) pgGameScreen->EndMouseLook(reenable);
}

void AppScriptMediaHost::StopMotion() {
    if (pgGameScreen == nullptr) return;
    if (MovePanel* move = pgGameScreen->GetMovePanel()) move->StopMotion();
}

void AppScriptMediaHost::SaveResponseScreen() {
    if (pgGameScreen == nullptr) return;
    if (ResponseMenu* menu = pgGameScreen->GetResponseMenu()) menu->SaveScreen();
}

int AppScriptMediaHost::FilteredPumpTrackMouse() {
    return ::FilteredPumpTrackMouse();
}

int AppScriptMediaHost::PumpUntilSkip(int n) {
    return ::PumpUntilSkip(n);
}
