// The configuration screen's effects on the running game: the player's game state, the 3-D view
// and its rasterizer, the start-up switches, the 3-D sound manager and the music driver.
#pragma once

#include "menus/config_screen.h"

class AppConfigEffects : public ConfigEffects {
public:
    void StoreKeyBindings(const uint8_t* bindings) override;
    void SetViewport(int x, int y, int width, int height, int rastSwMode) override;
    void SetSpeedPreset(int row) override;
    Switches CurrentSwitches() override;
    void SetSwitches(const Switches& switches) override;
    void SetFilterSettings(int trilinear, int bilinear, int mipMapping) override;
    void ScanDiscDrives() override;
    void CloseMusicDriver() override;
    void OpenMusicDriver() override;
    void RebuildSound(int deviceType) override;
    void SetSoundMasterVolume(float volume) override;
    void SetMusicVolume(int volume) override;
    const char* MusicDriverName(int n) override;
    int HasWorld() override;
    int ReloadTextures() override;
    void EmergencySave() override;
    void ShutdownAndExit(int code) override;
};
