// The script opcodes of sound, music, speech, movies and timed text. They drive the sound
// manager, the music module, the movie player, the speech caption box and the timed-text caption
// track, so the media layer registers them with the interpreter. What they need of the layers
// above (the room's sound records, the game screen, the message pumps) they ask through the
// ScriptMediaHost that the application installs; the pointer and the waits go through GameHost.
#pragma once

#include <cstdint>
#include <memory>

struct SoundSource3D;
class CaptionBox;
class ListBox;
class MovieCaptions;

class ScriptMediaHost {
public:
    virtual ~ScriptMediaHost() = default;
    // The sound record of a world sound id in the room's world; null when there is none.
    virtual const SoundSource3D* GetSoundSource(int /*id*/) { return nullptr; }
    // The game screen's speech caption box; null without a game screen.
    virtual CaptionBox* SpeechCaptionBox() { return nullptr; }
    // Leaves mouse-look (with 'reenable' the play panels are enabled again).
    virtual void EndMouseLook(int /*reenable*/) {}
    // Ends a drag of the movement panel and stops the viewer's motion.
    virtual void StopMotion() {}
    // A new snapshot of the screen for the reply menu.
    virtual void SaveResponseScreen() {}
    // The main loop's pumps: every waiting message, input dropped but the pointer moved (the
    // exit code of a quit request, else 0); and up to n messages through the skip keys (-1 when
    // the player asked to skip).
    virtual int FilteredPumpTrackMouse() { return 0; }
    virtual int PumpUntilSkip(int /*n*/) { return 0; }
};

// The installed host; never null (one that does nothing until the application sets its own).
ScriptMediaHost& MediaHost();
// Installs a host that the caller keeps alive; null puts back the one that does nothing.
void SetScriptMediaHost(ScriptMediaHost* host);

class ScopedScriptMediaHost {
public:
    explicit ScopedScriptMediaHost(ScriptMediaHost& host) : previous_(&MediaHost()) {
        SetScriptMediaHost(&host);
    }
    ~ScopedScriptMediaHost() { SetScriptMediaHost(previous_); }
    ScopedScriptMediaHost(const ScopedScriptMediaHost&) = delete;
    ScopedScriptMediaHost& operator=(const ScopedScriptMediaHost&) = delete;

private:
    ScriptMediaHost* previous_;
};

void RegisterMediaScriptHandlers();

// ---- the module's state, which lives as long as the program and is not saved ----

inline constexpr int kScriptChannelFree = -1;
// The world sound id that opcodes 23 and 34 started on sound channel 0-9, -1 for none (also
// outside 0-9).
int ScriptSoundOnChannel(int channel);
// The generic remark to be played next: 0, 1 or 2 (file 20, 21 or 22 of the SOUND directory).
int GenericRemarkCounter();

// The timed-text block of opcode 78: a 32-byte head and caption records, at most 2,048 bytes.
inline constexpr int kTimedTextBlockSize = 2048;
inline constexpr int kTimedTextHeadSize = 32;
inline constexpr int kTimedTextRecordHead = 20;
inline constexpr int kTimedTextTrack = 1;
inline constexpr int kTimedTextDuration = 10;  // tenths of a second
inline constexpr int kTimedTextListId = 2501;
inline constexpr int kTimedTextListWidth = 400;
inline constexpr int kTimedTextListHeight = 150;
inline constexpr int kTimedTextStepMs = 100;
inline constexpr int kTimedTextHoldMs = 9000;
// The block's bytes written so far (0 when there is none) and the largest start time.
int TimedTextBytes();
int TimedTextLargestStart();
const uint8_t* TimedTextBlock();
// The caption track that shows the timed texts; one for the program's life.
MovieCaptions& TimedTextCaptions();

// Everything as at start-up: channel table free, counter 0, no timed-text block. For a new run
// of the interpreter's owner (and tests).
void ResetScriptMediaState();
