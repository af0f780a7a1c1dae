// What the media opcodes ask of the layers above them, answered from the global objects: the
// room's sound records, the game screen's caption box and panels, the main loop's pumps.
#pragma once

#include "media/script_media_ops.h"

class AppScriptMediaHost : public ScriptMediaHost {
public:
    const SoundSource3D* GetSoundSource(int id) override;
    CaptionBox* SpeechCaptionBox() override;
    void EndMouseLook(int reenable) override;
    void StopMotion() override;
    void SaveResponseScreen() override;
    int FilteredPumpTrackMouse() override;
    int PumpUntilSkip(int n) override;
};
