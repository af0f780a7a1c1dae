/*
 * Carries the configuration screen's choices into the running game by writing engine globals and
 * calling the world view, rasterizer, sound manager, music driver and game state; most calls on an
 * object held in a global skip when it is null. CurrentSwitches and SetSwitches copy the same
 * seven globals in opposite directions, so the screen can read the switches and later put them
 * back.
 */
#include "app/config_effects.h"

#include <algorithm>

#include "app/startup.h"
#include "core/debug_log.h"
#include "core/disc_locator.h"
#include "engine/rasterizer.h"
#include "engine/view_switches.h"
#include "engine/viewer_motion.h"
#include "engine/world_view.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "graphics/rect.h"
#include "media/music.h"
#include "media/sound_3d.h"

// The bindings are stored in the game state first and then the whole player file is written; a
// failed write is only logged and the bindings stay in memory.
void AppConfigEffects::StoreKeyBindings(const uint8_t* bindings) {
    gGameState.SetKeyBindings(bindings);
    if (gGameState.WritePlayerFile() != 0)
        DebugPrint(1, "ConfigScreen: the player file was not written\n");
}

void AppConfigEffects::SetViewport(int x, int y, int width, int height, int rastSwMode) {
    // Raster switch mode 2 turns pixel doubling on; any other mode turns it off.
    if (pgRasterizer != nullptr) pgRasterizer->SetPixelDouble(rastSwMode == 2 ? 1 : 0);
    if (pgWorldView != nullptr) (void)pgWorldView->SetViewport(Rect::FromSize(x, y, width, height));
}

void AppConfigEffects::SetSpeedPreset(int row) {
    if (pgWorldView != nullptr) pgWorldView->SetSpeedPreset(row);
}

ConfigEffects::Switches AppConfigEffects::CurrentSwitches() {
    Switches s;
    s.showFrameRate = gShowFrameRate;
    s.trilinear = gnTrilinear;
    s.bilinear = gnBilinear;
    s.mipMapping = gMipMapping;
    s.soundDeviceType = gn3DSound;
    s.showDebugInfo = gDebugDisplay;
    s.collisionsOn = gCollisionOn;
    return s;
}

void AppConfigEffects::SetSwitches(const Switches& s) {
    gShowFrameRate = s.showFrameRate;
    gnTrilinear = s.trilinear;
    gnBilinear = s.bilinear;
    gMipMapping = s.mipMapping;
    gn3DSound = s.soundDeviceType;
    gDebugDisplay = s.showDebugInfo;
    gCollisionOn = s.collisionsOn;
}

void AppConfigEffects::SetFilterSettings(int trilinear, int bilinear, int mipMapping) {
    if (pgWorldView != nullptr)
        (void)pgWorldView->SetFilterSettings(trilinear, bilinear, mipMapping);
}

void AppConfigEffects::ScanDiscDrives() {
    ::ScanDiscDrives();
}

void AppConfigEffects::CloseMusicDriver() {
    (void)::CloseMusicDriver();
}

void AppConfigEffects::OpenMusicDriver() {
    // A nonzero result from opening the driver is only logged.
    if (::OpenMusicDriver() != 0) DebugPrint(1, "ConfigScreen: the music driver did not open\n");
}

void AppConfigEffects::RebuildSound(int deviceType) {
    // The new manager plays as loud as the old one: its master volume and every channel's own
    // (the stream's was set from the settings at start-up and would else be full again).
    const float master = pgSound3D != nullptr ? pgSound3D->MasterVolume() : 1.0f;
    // With no manager every saved volume is 1.0.
    float channels[kStreamChannel + 1];
    for (int n = 0; n <= kStreamChannel; ++n)
        channels[n] = pgSound3D != nullptr ? pgSound3D->Volume(n) : 1.0f;
    // The old manager is deleted before the new one is made, so two never exist at once.
    delete pgSound3D;
    pgSound3D = nullptr;
    // One that cannot start leaves the game silent, as at start-up.
    pgSound3D = MakeSoundManager(deviceType).release();
    pgSound3D->SetMasterVolume(master);
    for (int n = 0; n <= kStreamChannel; ++n)
        pgSound3D->SetVolume(n, channels[n]);
}

void AppConfigEffects::SetSoundMasterVolume(float volume) {
    if (pgSound3D != nullptr) pgSound3D->SetMasterVolume(volume);
}

// The volume is clamped before narrowing to 16 bits: -5 becomes 0 and 150 becomes 100.
void AppConfigEffects::SetMusicVolume(int volume) {
    ::SetMusicVolume(static_cast<uint16_t>(std::clamp(volume, 0, 100)));
}

const char* AppConfigEffects::MusicDriverName(int n) {
    return GetMusicDriverName(n);
}

int AppConfigEffects::HasWorld() {
    return pgWorldView != nullptr ? pgWorldView->HasWorld() : 0;
}

// Textures are released, then reloaded; a reload result of 0 maps to 1, anything else to 0, and no
// world view gives 0.
int AppConfigEffects::ReloadTextures() {
    if (pgWorldView == nullptr) return 0;
    (void)pgWorldView->ReleaseTextures();
    return pgWorldView->ReloadTextures() == 0 ? 1 : 0;
}

void AppConfigEffects::EmergencySave() {
    // A nonzero result is only logged; the game carries on.
    if (gGameState.EmergencySave() != 0) DebugPrint(1, "ConfigScreen: the emergency save failed\n");
}

void AppConfigEffects::ShutdownAndExit(int code) {
    Host().ShutdownAndExit(code);
}
