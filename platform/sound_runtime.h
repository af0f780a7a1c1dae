// The 3D sound runtime the sound manager is written against, reached as the game reached it:
// component calls (initialise, create an instance by class and interface, release), one
// runtime object, one listener and streaming emitters that play submitted sample buffers and
// signal each buffer's event when it has played.
//
// Behind it is a mixer of our own. Every emitter plays 16-bit mono samples at 22,050 Hz; its
// intensity, its distance from the listener against its model's ranges and its side of the
// listener give each sample a gain per ear. The mix is 16-bit stereo at 22,050 Hz. Output goes
// to the SDL back end's audio device, or, headless, to a sink that renders as the virtual clock
// moves (every platform clock read or sleep renders what is due), counts the frames and records
// every buffer that played. Every call is logged, and each set-up step can be made to fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/direct_draw.h"
#include "platform/sync.h"
#include "platform/wave_format.h"
#include "platform/win_types.h"

namespace plat {

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT SOUND_E_DEVICE_IN_USE = static_cast<HRESULT>(0x80040200u);
constexpr HRESULT SOUND_E_BAD_FORMAT = static_cast<HRESULT>(0x80040201u);
constexpr HRESULT SOUND_E_NOT_INITIALISED = static_cast<HRESULT>(0x80040202u);
constexpr HRESULT SOUND_E_FAILED = static_cast<HRESULT>(0x80040203u);

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;

// The component calls. CoInitialize gives S_OK, or S_FALSE when already initialised on this
// thread; each success wants one CoUninitialize.
HRESULT CoInitialize(void* reserved);
void CoUninitialize();

class IUnknown {
public:
    virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

// Creates an object of the class with the interface asked for; the caller releases it.
HRESULT CoCreateInstance(const GUID& classId, IUnknown* outer, DWORD context, const GUID& iid,
                         void** out);

extern const GUID IID_IUnknown;
extern const GUID CLSID_SoundRuntime;
extern const GUID IID_ISoundRuntime;
extern const GUID CLSID_SoundListener;
extern const GUID IID_ISoundListener;
extern const GUID CLSID_SoundEmitter;
extern const GUID IID_ISoundEmitter;

constexpr uint32_t kSoundRate = 22050;

// The runtime's configuration record: size 20 and a flag word.
struct SoundEnvironment {
    uint32_t size = 20;
    uint32_t flags = 0;
    uint32_t reserved[3] = {};
};

class ISoundRuntime : public IUnknown {
public:
    // Accepted and logged; it changes nothing in the mix.
    virtual HRESULT SetEnvironment(const SoundEnvironment* environment) = 0;
};

struct SoundListenerDesc {
    uint32_t size = 16;
    uint32_t flags = 0;
    HWND window = nullptr;
    uint32_t reserved = 0;
};

class ISoundListener : public IUnknown {
public:
    // Binds the listener to the runtime whose IUnknown is given; fails for a record whose size
    // is not 16 or an object that is not the runtime. One listener per runtime hears the mix.
    virtual HRESULT Initialize(const SoundListenerDesc* desc, IUnknown* runtime) = 0;
    virtual HRESULT SetPosition(float x, float y, float z) = 0;
    virtual HRESULT SetOrientation(float frontX, float frontY, float frontZ, float upX, float upY,
                                   float upZ) = 0;
    // Suspending stops the whole output (nothing plays, no buffer ends) until it resumes.
    // S_OK, or SOUND_E_FAILED when not initialised.
    virtual HRESULT SuspendOutput() = 0;
    virtual HRESULT ResumeOutput() = 0;
};

// Emitter flags. A flat emitter plays centred at its intensity alone, wherever it is.
constexpr uint32_t kSoundEmitterStreaming = 0x1;
constexpr uint32_t kSoundEmitterFlat = 0x2;

struct SoundEmitterDesc {
    uint32_t size = 20;
    uint32_t flags = 0;
    uint32_t reserved = 0;
    const WAVEFORMATEX* format = nullptr;
    uint32_t reserved2 = 0;
};

// How loudness falls with distance. Inside the inner range the emitter plays at its intensity;
// from there it fades linearly to silence at the outer range. Each range is taken between its
// back and front values by the listener's side of the emitter's orientation.
struct SoundModel {
    uint32_t size = 24;
    float innerBack = 1;
    float innerFront = 1;
    float outerBack = 10;
    float outerFront = 10;
    float intensity = 1;
};

// One buffer handed to an emitter: it plays 'bytes' bytes from 'data' (whole 16-bit samples),
// then signals 'event'. The bytes are copied at submit; the caller may reuse its buffer.
struct SoundBufferDesc {
    uint32_t size = 40;
    uint32_t reserved = 0;
    uint32_t bytes = 0;
    uint8_t* data = nullptr;
    HANDLE event = nullptr;
    uint32_t reserved2[5] = {};
};

class ISoundEmitter : public IUnknown {
public:
    // Fails for a record whose size is not 20, a format other than the one above, or an
    // object that is not the runtime.
    virtual HRESULT Initialize(const SoundEmitterDesc* desc, IUnknown* runtime) = 0;
    virtual HRESULT GetModel(SoundModel* model) = 0;
    virtual HRESULT SetModel(const SoundModel* model) = 0;
    // A muted emitter plays its buffers silently.
    virtual HRESULT SetMute(BOOL mute) = 0;
    virtual HRESULT SetPosition(float x, float y, float z) = 0;
    virtual HRESULT SetOrientation(float x, float y, float z) = 0;
    virtual HRESULT SubmitBuffer(const SoundBufferDesc* buffer) = 0;
    // Ends output at once and drops every queued buffer without signalling its event; buffers
    // submitted later play again.
    virtual HRESULT Flush() = 0;
    // The done mark: TRUE while a buffer submitted with 'event' is queued (neither played to its
    // end nor dropped). A report of that event taken before the buffer was submitted is stale.
    virtual BOOL IsQueued(HANDLE event) = 0;
};

// ---- Control and record, for the back ends, the program and tests ----

// Set-up steps that can be made to fail while a ScopedSoundRuntimeFaults lives.
struct SoundRuntimeFaults {
    bool coInitialize = false;
    bool createRuntime = false;
    bool queryUnknown = false;
    bool createListener = false;
    bool initListener = false;
    int createEmitterAt = -1;  // the n-th emitter creation (0 first) from now fails
    int initEmitterAt = -1;    // the n-th emitter initialisation from now fails
    bool openOutput = false;   // the output device is taken by someone else
};

class ScopedSoundRuntimeFaults {
public:
    explicit ScopedSoundRuntimeFaults(const SoundRuntimeFaults& faults);
    ~ScopedSoundRuntimeFaults();
    ScopedSoundRuntimeFaults(const ScopedSoundRuntimeFaults&) = delete;
    ScopedSoundRuntimeFaults& operator=(const ScopedSoundRuntimeFaults&) = delete;
};

// One emitter as the runtime sees it now.
struct SoundEmitterState {
    int id = 0;  // creation number since the program began
    uint32_t flags = 0;
    bool initialised = false;
    bool muted = true;
    SoundModel model;
    float position[3] = {};
    float orientation[3] = {0, 0, 1};
    size_t queued = 0;  // buffers submitted and not yet played
};

struct SoundListenerState {
    bool exists = false;
    bool initialised = false;
    bool suspended = false;
    float position[3] = {};
    float front[3] = {0, 0, -1};
    float up[3] = {0, 1, 0};
};

// A buffer that played to its end, with its samples.
struct PlayedSoundBuffer {
    int emitter = 0;
    uint32_t bytes = 0;
    std::vector<int16_t> samples;
};

struct SoundRuntimeRecord {
    SoundListenerState listener;
    std::vector<SoundEmitterState> emitters;  // alive, in creation order
    int runtimes = 0;                         // runtime objects alive
    bool outputOpen = false;
    uint64_t framesRendered =
        0;                 // stereo frames the output has taken since it opened or the last clear
    int32_t peakLeft = 0;  // largest magnitude since the last clear
    int32_t peakRight = 0;
};

SoundRuntimeRecord GetSoundRuntimeRecord();
// Every call made, oldest first (bounded).
std::vector<std::string> SoundRuntimeLog();
// Buffers that have played to their end, oldest first (bounded).
std::vector<PlayedSoundBuffer> PlayedSoundBuffers();
// Forgets the call log, the played buffers and the peaks.
void ClearSoundRuntimeRecord();

// Headless output: renders what the virtual clock says is due since the output opened or last
// rendered. The platform's clock calls do this on their own; tests may call it after moving
// the clock. Nothing happens under the SDL output.
void PumpSoundOutput();
// Headless output: renders exactly 'frames' frames now, whatever the clock says.
void RenderSoundFrames(size_t frames);
// Headless output: called after each piece a clock pump renders, outside the runtime's lock, so
// that a refiller without a thread of its own answers the buffers that ended before the next
// piece plays; a run then sounds the same however busy the machine is. Null removes it.
using SoundPumpHook = void (*)(void* user);
void SetHeadlessSoundPumpHook(SoundPumpHook hook, void* user);

// Mixes 'frames' stereo frames of the current emitters into 'out' (interleaved left, right),
// signalling the events of buffers that end. Silence when suspended or when nothing plays. The
// output devices call this.
void MixSoundFrames(int16_t* out, size_t frames);

}  // namespace plat
