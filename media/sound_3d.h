// The 3D sound manager: every digital sound of the game. Ten channels play sounds whose
// RIFF/WAVE images lie in memory, one stream channel plays a sound read from a file while it
// plays. Each channel has a flat and a positioned emitter of the platform's 3D sound runtime
// and two 8192-byte halves: while the runtime plays one, the refill thread decodes the next
// compressed block into the other.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "game/sound_source.h"
#include "media/wave_header.h"
#include "platform/sound_runtime.h"
#include "platform/sync.h"
#include "platform/win_types.h"

struct FileEntry;

constexpr int kSoundChannelCount = 10;  // memory sound channels 0-9
constexpr int kStreamChannel = 10;
constexpr int kSoundEventCount = 34;
constexpr int kSoundQuitEvent = 33;
constexpr int kSoundHalfBytes = 8192;
// The first bytes of a stream file read to find its data.
constexpr int kStreamPrimeBytes = 256;

// Channel states.
constexpr int32_t kSoundStopped = 0;
constexpr int32_t kSoundPlaying = 1;
constexpr int32_t kSoundPaused = 2;
constexpr int32_t kSoundFree = 3;

// A channel's flag: free the channel when its sound ends by itself.
constexpr uint32_t kSoundFreeAtEnd = 0x1;
// Where the moving objects of the world are; the app hands the current world's answer in.
class SoundObjectPositions {
public:
    virtual ~SoundObjectPositions() = default;
    virtual SoundVector GetObjectPosition(int32_t object) const = 0;
};

// One half: the runtime's buffer record and the decoded bytes it points to.
struct SoundHalf {
    plat::SoundBufferDesc desc;
    std::array<uint8_t, kSoundHalfBytes> data{};
};

class SoundChannel {
public:
    SoundChannel(plat::IUnknown* runtime, int deviceType);
    virtual ~SoundChannel();
    SoundChannel(const SoundChannel&) = delete;
    SoundChannel& operator=(const SoundChannel&) = delete;

    bool Ready() const { return ready_; }

    // Decodes the next block into half 'half' and submits it; false, with the read position
    // moved to the data length, when no whole block is left. Under the manager's lock.
    virtual bool FillBuffer(int half);

    WaveHeader header;
    const uint8_t* data = nullptr;
    uint32_t flags = 0;
    int32_t dataLength = 0;
    int32_t readPosition = 0;
    int32_t blockMark = 0;
    int32_t loopCount = 0;
    int32_t loopsLeft = 0;
    int32_t nextChannel = -1;
    float volume = 1;
    SoundHalf halves[2];
    bool inFlight[2] = {false, false};  // submitted and not yet reported
    int32_t halfStart[2] = {0, 0};      // read position of the block each half holds
    uint32_t halfOrder[2] = {0, 0};     // when each half was submitted, counting submissions
    uint32_t submissions = 0;
    std::atomic<int32_t> state{kSoundFree};
    const SoundSource* source = nullptr;
    const SoundSource3D* placed = nullptr;  // the source when it plays positioned
    plat::ISoundEmitter* current = nullptr;
    plat::ISoundEmitter* flat = nullptr;
    plat::ISoundEmitter* positioned = nullptr;

protected:
    bool Submit(int half, size_t bytes);

private:
    bool ready_ = false;
};

class StreamChannel final : public SoundChannel {
public:
    StreamChannel(plat::IUnknown* runtime, int deviceType);

    // Tops the window up from the file and decodes its next block into 'half'.
    bool FillBuffer(int half) override;
    // Reads the first bytes of the file and finds the data; false when the file is no usable
    // sound file.
    [[nodiscard]] bool Prime();

    FileEntry* file = nullptr;
    std::array<uint8_t, kSoundHalfBytes> window{};
    int32_t cursor = 0;     // first unconsumed byte of the window
    int32_t windowEnd = 0;  // end of the bytes the window holds
    int32_t bytesRead = 0;  // data bytes read from the file so far
};

class Sound3D {
public:
    struct Options {
        plat::HWND mainWindow = nullptr;
        // Off for tests that drive the refills themselves (ServiceRefillEvents).
        bool startRefillThread = true;
        // Headless runs: no thread; the refills are served whenever the headless output has
        // rendered a piece, so a run plays the same whatever the machine's load.
        bool refillOnHeadlessPump = false;
    };

    explicit Sound3D(int deviceType);
    Sound3D(int deviceType, const Options& options);
    ~Sound3D();
    Sound3D(const Sound3D&) = delete;
    Sound3D& operator=(const Sound3D&) = delete;

    bool Ready() const { return ready_; }

    // The channel (0-9) the sound was loaded on, or -1. 'loops' plays: -1 (or 0) without end.
    // The caller keeps the record and its image alive while the sound plays. A plain record
    // plays flat; a positioned one (kSoundPositioned) on the positioned emitter.
    int LoadSound(const SoundSource& source, int loops, int next);
    int LoadSound(const SoundSource3D& source, int loops, int next);
    // Takes the open file (it is closed when the stream stops or cannot be played); 10.
    int LoadStream(FileEntry* file);
    void Play(int n);
    void Stop(int n);
    void Free(int n);
    void Pause(int n);
    void Resume(int n);
    int GetState(int n) const;
    void PauseAll();
    void ResumeAll();
    void StopAll();
    void FreeAll();
    // 1 when the runtime did it, else 0.
    int SuspendOutput();
    int ResumeOutput();
    void SetListener(const SoundVector& position, const SoundVector& front, const SoundVector& up);
    void SetMasterVolume(float volume);
    void SetVolume(int n, float volume);
    void UpdateEmitters(const SoundObjectPositions& world);

    float MasterVolume() const { return masterVolume_; }
    // A channel's own volume (0-10, kStreamChannel among them), as SetVolume left it; 1 for
    // a channel that does not exist or a manager that is not ready.
    float Volume(int n) const;

    // Handles one signalled event under the lock, as the refill thread does; false for the
    // quit event.
    bool HandleRefillEvent(int index);
    // Handles every event signalled now, without waiting; the number handled. For a manager
    // made without its refill thread.
    int ServiceRefillEvents();

private:
    friend class SoundLock;
    static plat::DWORD SoundRefillThread(void* manager);
    static void ServeRefillsOnPump(void* manager);

    int Load(const SoundSource& source, const SoundSource3D* placed, int loops, int next);
    int FindFreeChannel() const;
    void StartChannel(int n, int32_t start);
    void StartStream();
    void EndSound(int n);
    void ApplyIntensity(plat::ISoundEmitter* emitter, float intensity);
    void CloseStreamFile();

    plat::ISoundRuntime* runtime_ = nullptr;
    plat::IUnknown* unknown_ = nullptr;
    plat::ISoundListener* listener_ = nullptr;
    std::unique_ptr<SoundChannel> channels_[kSoundChannelCount + 1];
    plat::HANDLE events_[kSoundEventCount] = {};
    plat::HANDLE thread_ = nullptr;
    plat::DWORD threadId_ = 0;
    float masterVolume_ = 1;
    bool comInitialised_ = false;
    bool runtimeCreated_ = false;
    bool unknownObtained_ = false;
    bool listenerReady_ = false;
    bool channelsReady_ = false;
    bool eventsCreated_ = false;
    bool threadStarted_ = false;
    bool pumpHooked_ = false;
    bool lockInitialised_ = false;
    bool ready_ = false;
    mutable plat::CRITICAL_SECTION lock_;
};

// The one manager, made at start-up; null before and after, and while the configuration
// screen re-creates it.
extern Sound3D* pgSound3D;
