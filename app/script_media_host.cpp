/*
 * Answers the media opcodes' host queries from the world view, the game screen and the main loop's
 * pump functions. Each answer gives null or does nothing while the global object it needs is null.
 */
#include "app/script_media_host.h"

#include "app/message_pumps.h"
#include "engine/world_view.h"
#include "interface/game_screen.h"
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
    if (pgGameScreen != nullptr) pgGameScreen->StopMotion();
}

void AppScriptMediaHost::SaveResponseScreen() {
    if (pgGameScreen != nullptr) pgGameScreen->GetResponseMenu()->SaveScreen();
}

int AppScriptMediaHost::FilteredPumpTrackMouse() {
    // The scope operator calls the free pump function, not this member, which would call itself.
    return ::FilteredPumpTrackMouse();
}

int AppScriptMediaHost::PumpUntilSkip(int n) {
    return ::PumpUntilSkip(n);
}
