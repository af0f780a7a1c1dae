/*
 * Each service forwards to a global object — the screen canvas, movie player, game screen's
 * caption box, sound, world view or message box — and does nothing, or returns a fallback, while
 * that object is null. Places() always returns the installed set, which is the program's own
 * unless SetRoomServices has put in another.
 */
#include "app/room_services.h"

#include "app/shutdown.h"
#include "engine/world_view.h"
#include "game/camera_state.h"
#include "graphics/canvas.h"
#include "graphics/screen_canvas.h"
#include "interface/game_screen.h"
#include "media/caption_box.h"
#include "media/movie_player.h"
#include "media/music.h"
#include "media/sound_3d.h"
#include "platform/process.h"
#include "windows/msg_box.h"

namespace {

RoomServices gProgramServices;
// SetRoomServices maps null back to gProgramServices, so gServices is never null.
RoomServices* gServices = &gProgramServices;

}  // namespace

RoomServices& Places() {
    return *gServices;
}

void SetRoomServices(RoomServices* services) {
    gServices = services ? services : &gProgramServices;
}

int RoomServices::ScreenWidth() {
    // Without a screen canvas, the width is taken as 640.
    return pgScreenCanvas ? pgScreenCanvas->width : 640;
}

void RoomServices::CloseMciDevice(int repaint) {
    if (pgMoviePlayer) (void)pgMoviePlayer->CloseMciDevice(repaint);
}

namespace {

// The game screen makes the box only when a window manager exists.
CaptionBox* SpeechCaptions() {
    return pgGameScreen ? pgGameScreen->GetCaptionBox() : nullptr;
}

}  // namespace

void RoomServices::PlaceCaptionBox(int x, int y, int width, int height, int frameFlags) {
    CaptionBox* box = SpeechCaptions();
    if (!box) return;
    box->Place(x, y, width, height);
    // Only the low 8 bits of the flags are kept.
    box->drawFlags = static_cast<uint8_t>(frameFlags);
}

void RoomServices::StopCaptions() {
    if (CaptionBox* box = SpeechCaptions()) box->Stop();
}

void RoomServices::FreeAllSounds() {
    if (pgSound3D) pgSound3D->FreeAll();
}

void RoomServices::StopMusic() {
    ::StopMusic();
}

int RoomServices::HasWorld() {
    // Without a world view, there is no world.
    return pgWorldView && pgWorldView->HasWorld();
}

int RoomServices::LoadWorld(const char* stem, int room, int gamma) {
    // -1 without a world view, which callers read as a failure because 0 means success.
    return pgWorldView ? pgWorldView->LoadWorld(stem, room, gamma) : -1;
}

void RoomServices::UnloadWorld() {
    if (pgWorldView) (void)pgWorldView->UnloadWorld();
}

void RoomServices::ResetWorldState() {
    if (pgWorldView) pgWorldView->ResetWorldState();
}

void RoomServices::SetCameraState(const CameraState& camera) {
    if (pgWorldView) pgWorldView->SetCameraState(&camera);
}

void RoomServices::RenderFrame() {
    if (pgWorldView) (void)pgWorldView->RenderFrame(nullptr, nullptr);
}

int RoomServices::PickAtPoint(int x, int y) {
    return pgWorldView ? pgWorldView->PickAtPoint(x, y) : -1;
}

void RoomServices::EnterPlayMode() {
    if (pgGameScreen) pgGameScreen->EnterPlayMode();
}

void RoomServices::SetPanelsSaveUnder(int on) {
    if (pgGameScreen) pgGameScreen->SetPanelsSaveUnder(on != 0);
}

void RoomServices::HidePlayPanels() {
    if (pgGameScreen) pgGameScreen->HidePlayPanels();
}

int RoomServices::ShowMessage(const char* text, const char* caption, int type) {
    // Modal: returns only once a button has been pressed.
    return MsgBox(text, caption, static_cast<unsigned long>(type)).DoModal();
}

void RoomServices::ShutdownAndExit(int code) {
    // The game's objects are torn down before the process exits with the code.
    ShutdownGame();
    plat::ExitProcess(code);
}
