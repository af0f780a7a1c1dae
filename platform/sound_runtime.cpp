/*
 * Emulates a component-style 3D sound runtime in which runtime, listener and emitter objects made
 * by CoCreateInstance all share one process-wide Device guarded by a single mutex. Emitters queue
 * copies of 16-bit mono buffers, and MixLocked drains them into interleaved stereo frames, giving
 * each ear a gain derived from the listener's pose, signalling each buffer's event as it ends and
 * tracking peaks and frame counts. The first runtime object opens the sound output and the release
 * of the last one closes it. A headless output is driven by PumpSoundOutputAt, which turns elapsed
 * clock milliseconds into frames, renders them in pieces, may record them, and calls a pump hook
 * between pieces. Callers can inject faults with ScopedSoundRuntimeFaults and read back the log,
 * the finished buffers and a state snapshot.
 */
#include "platform/sound_runtime.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/backend.h"
#include "platform/headless_backend.h"
#include "platform/sound_output.h"

namespace plat {

// Identifiers compared by value against the class and interface arguments of CoCreateInstance and
// QueryInterface to pick an object or an answer.
const GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID CLSID_SoundRuntime = {
    0xE78F7620, 0x96CB, 0x11CF, {0xA0, 0x0B, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID IID_ISoundRuntime = {
    0xB5B40681, 0x1AC8, 0x11D0, {0x98, 0x5D, 0x00, 0xAA, 0x00, 0x3B, 0x43, 0xAF}};
const GUID CLSID_SoundListener = {
    0x4B2CE922, 0x1C45, 0x11D0, {0x98, 0x5D, 0x00, 0xAA, 0x00, 0x3B, 0x43, 0xAF}};
const GUID IID_ISoundListener = {
    0xE78F7634, 0x96CB, 0x11CF, {0xA0, 0x0B, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID CLSID_SoundEmitter = {
    0x4B2CE921, 0x1C45, 0x11D0, {0x98, 0x5D, 0x00, 0xAA, 0x00, 0x3B, 0x43, 0xAF}};
const GUID IID_ISoundEmitter = {
    0xE78F7630, 0x96CB, 0x11CF, {0xA0, 0x0B, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

namespace {

// Log drops its oldest line once it holds more than this many.
constexpr size_t kLogLimit = 8192;
// Finished buffers kept for PlayedSoundBuffers beyond this count push out the oldest.
constexpr size_t kPlayedLimit = 2048;
// A headless pump renders at most this much at once; time beyond it is skipped as silence.
constexpr uint64_t kMaxPumpFrames = kSoundRate * 60;
// Frames mixed per MixLocked call by a pump or render, which bounds d.mix to 8192 floats.
constexpr uint64_t kPumpPieceFrames = 4096;

// Declared ahead because Device holds pointers to all three types.
class Runtime;
class Listener;
class Emitter;

// The bytes are copied at submit, so the caller may refill its buffer while this one plays.
struct QueuedBuffer {
    std::vector<uint8_t> data;
    // Set to bytes / 2, so an odd final byte is copied but never mixed; 9 bytes give 4 samples.
    uint32_t samples = 0;
    uint32_t bytes = 0;
    // Signalled with SetEvent once the last sample is mixed; null means nothing is signalled.
    HANDLE event = nullptr;
    uint32_t played = 0;  // samples already mixed
};

// The one device every runtime object, listener and emitter belongs to.
struct Device {
    std::mutex mutex;
    // Compared on the entry points that can be refused; replaced only by ScopedSoundRuntimeFaults.
    SoundRuntimeFaults faults;
    int emitterCreations = 0;  // since the faults were set
    // Counts every Initialize call on any emitter, failed ones included; compared with
    // faults.initEmitterAt.
    int emitterInits = 0;
    // Never reused, so a released emitter's id does not come back.
    int nextEmitterId = 0;
    // Live runtime objects; the output stays open while this is above zero.
    int runtimes = 0;
    Runtime* runtime = nullptr;  // the first live runtime object
    // The first listener to initialise; mixing and the snapshot use only this one.
    Listener* listener = nullptr;
    // Every created emitter, initialised or not, until its last Release.
    std::vector<Emitter*> emitters;
    std::unique_ptr<SoundOutput> output;
    // Cached Headless() of the open output; finished buffers are only kept when this is true.
    bool headless = false;
    // Platform clock time up to which the headless pump has rendered.
    uint32_t lastPumpMs = 0;
    // Thousandths of a frame left over from the last pump, carried so rounding does not drift.
    uint64_t pumpRemainder = 0;
    uint64_t frames = 0;
    // Largest absolute output sample per channel since the last clear, measured after clamping.
    int32_t peakLeft = 0;
    int32_t peakRight = 0;
    // Float accumulator reused by every mix, two entries per frame.
    std::vector<float> mix;
    std::deque<std::string> log;
    std::deque<PlayedSoundBuffer> played;
};

// Created on first use and never deleted.
Device& Dev() {
    static Device* device =
        new Device();  // outlives static teardown: the audio thread may pull late
    return *device;
}

// Lets PumpSoundOutputAt return after one relaxed load; set and cleared only under the device
// lock.
std::atomic<bool> gHeadlessOutputOpen{false};
// Per-thread count of successful CoInitialize calls; CoCreateInstance fails on a thread where it
// is zero.
thread_local int tComInitialised = 0;

void Log(Device& d, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Called with the device lock held; vsnprintf truncates lines longer than 199 characters.
void Log(Device& d, const char* format, ...) {
    char text[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    d.log.emplace_back(text);
    if (d.log.size() > kLogLimit) d.log.pop_front();
}

float Dot(const float* a, const float* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

class Runtime final : public ISoundRuntime {
public:
    // Only the queryUnknown fault takes the lock, and it refuses IID_IUnknown alone; the runtime
    // interface is still answered.
    HRESULT QueryInterface(const GUID& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        Device& d = Dev();
        {
            std::lock_guard lock(d.mutex);
            if (iid == IID_IUnknown && d.faults.queryUnknown) {
                Log(d, "runtime query unknown refused");
                return E_NOINTERFACE;
            }
        }
        if (!(iid == IID_IUnknown) && !(iid == IID_ISoundRuntime)) return E_NOINTERFACE;
        AddRef();
        *out = static_cast<ISoundRuntime*>(this);
        return S_OK;
    }
    uint32_t AddRef() override { return ++references_; }
    uint32_t Release() override;
    // Checks the pointer and logs the environment; nothing else is stored.
    HRESULT SetEnvironment(const SoundEnvironment* environment) override {
        Device& d = Dev();
        std::lock_guard lock(d.mutex);
        if (!environment) return E_POINTER;
        Log(d, "runtime environment size %u flags %u", environment->size, environment->flags);
        return S_OK;
    }

private:
    std::atomic<uint32_t> references_{1};
};

// Under the device lock: 'unknown' is a live runtime object.
bool IsRuntime(Device& d, IUnknown* unknown) {
    return unknown && d.runtime && unknown == static_cast<IUnknown*>(d.runtime);
}

class Listener final : public ISoundListener {
public:
    ~Listener() override = default;
    HRESULT QueryInterface(const GUID& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!(iid == IID_IUnknown) && !(iid == IID_ISoundListener)) return E_NOINTERFACE;
        AddRef();
        *out = static_cast<ISoundListener*>(this);
        return S_OK;
    }
    uint32_t AddRef() override { return ++references_; }
    // Clears d.listener under the lock before deleting, so a mix never reaches a freed listener.
    uint32_t Release() override {
        const uint32_t left = --references_;
        if (left == 0) {
            Device& d = Dev();
            {
                std::lock_guard lock(d.mutex);
                if (d.listener == this) d.listener = nullptr;
                Log(d, "listener released");
            }
            delete this;
        }
        return left;
    }
    // The fault is checked before the arguments; a second listener that initialises is marked
    // initialised but is not used by mixing.
    HRESULT Initialize(const SoundListenerDesc* desc, IUnknown* runtime) override {
        Device& d = Dev();
        std::lock_guard lock(d.mutex);
        if (d.faults.initListener) {
            Log(d, "listener initialise refused");
            return SOUND_E_FAILED;
        }
        // The size field must match exactly, and the runtime must be the one IsRuntime accepts.
        if (!desc || desc->size != 16 || !IsRuntime(d, runtime)) return E_INVALIDARG;
        initialised = true;
        if (!d.listener) d.listener = this;
        Log(d, "listener initialise");
        return S_OK;
    }
    HRESULT SetPosition(float x, float y, float z) override {
        Device& d = Dev();
        std::lock_guard lock(d.mutex);
        position[0] = x, position[1] = y, position[2] = z;
        Log(d, "listener position %g %g %g", x, y, z);
        return S_OK;
    }
    HRESULT SetOrientation(float fx, float fy, float fz, float ux, float uy, float uz) override {
        Device& d = Dev();
        std::lock_guard lock(d.mutex);
        front[0] = fx, front[1] = fy, front[2] = fz;
        up[0] = ux, up[1] = uy, up[2] = uz;
        Log(d, "listener orientation %g %g %g up %g %g %g", fx, fy, fz, ux, uy, uz);
        return S_OK;
    }
    HRESULT SuspendOutput() override { return Suspend(true); }
    HRESULT ResumeOutput() override { return Suspend(false); }

    bool initialised = false;
    bool suspended = false;
    float position[3] = {};
    float front[3] = {0, 0, -1};
    float up[3] = {0, 1, 0};

private:
    // Needs Initialize first; while the device's listener is suspended MixLocked writes silence
    // and no queue advances.
    HRESULT Suspend(bool on) {
        Device& d = Dev();
        std::lock_guard lock(d.mutex);
        if (!initialised) return SOUND_E_FAILED;
        suspended = on;
        Log(d, on ? "listener suspend" : "listener resume");
        return S_OK;
    }

    std::atomic<uint32_t> references_{1};
};

class Emitter final : public ISoundEmitter {
public:
    explicit Emitter(int number) : id(number) {}
    HRESULT QueryInterface(const GUID& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!(iid == IID_IUnknown) && !(iid == IID_ISoundEmitter)) return E_NOINTERFACE;
        AddRef();
        *out = static_cast<ISoundEmitter*>(this);
        return S_OK;
    }
    uint32_t AddRef() override { return ++references_; }
    // Removes itself from d.emitters under the lock before deleting, so a mix never walks a freed
    // emitter.
    uint32_t Release() override {
        const uint32_t left = --references_;
        if (left == 0) {
            Device& d = Dev();
            {
                std::lock_guard lock(d.mutex);
                std::erase(d.emitters, this);
                Log(d, "emitter %d released", id);
            }
            delete this;
        }
        return left;
    }
    // The zero-based attempt index is compared with the fault: initEmitterAt 2 refuses the third
    // call made since the faults were set.
    HRESULT Initialize(const SoundEmitterDesc* desc, IUnknown* runtime) override {
        Device& d = Dev();
        std::lock_guard lock(d.mutex);
        const int attempt = d.emitterInits++;
        if (attempt == d.faults.initEmitterAt) {
            Log(d, "emitter %d initialise refused", id);
            return SOUND_E_FAILED;
        }
        if (!desc || desc->size != 20 || !IsRuntime(d, runtime)) return E_INVALIDARG;
        const WAVEFORMATEX* f = desc->format;
        // Only one layout is accepted: tag 1, one channel, kSoundRate, 16 bits and 2-byte blocks;
        // anything else gives SOUND_E_BAD_FORMAT.
        if (!f || f->formatTag != 1 || f->channels != 1 || f->samplesPerSec != kSoundRate ||
            f->bitsPerSample != 16 || f->blockAlign != 2) {
            Log(d, "emitter %d initialise: format refused", id);
            return SOUND_E_BAD_FORMAT;
        }
        flags = desc->flags;
        initialised = true;
        Log(d, "emitter %d initialise flags %u", id, flags);
        return S_OK;
    }
    HRESULT GetModel(SoundModel* out) override {
        Device& d = Dev();
        std::lock_guard lock(d.mutex);
        if (!out) return E_POINTER;
        *out = model;
        return S_OK;
    }
    HRESULT SetModel(const SoundModel* in) override {
        Device& d = Dev();
        std::lock_guard lock(d.mutex);
        // The size field must be exactly 24; the whole model is then copied.
        if (!in || in->size != 24) return E_INVALIDARG;
        model = *in;
        Log(d, "emitter %d model %g %g %g %g intensity %g", id, in->innerBack, in->innerFront,
            in->outerBack, in->outerFront, in->intensity);
        return S_OK;
    }
    // Emitters start muted; a muted emitter still drains its queue and signals events, but adds
    // nothing to the mix.
    HRESULT SetMute(BOOL on) override {
        Device& d = Dev();
        std::lock_guard lock(d.mutex);
        muted = on != 0;
        Log(d, "emitter %d mute %d", id, muted ? 1 : 0);
        return S_OK;
    }
    HRESULT SetPosition(float x, float y, float z) override {
        Device& d = Dev();
        std::lock_guard lock(d.mutex);
        position[0] = x, position[1] = y, position[2] = z;
        Log(d, "emitter %d position %g %g %g", id, x, y, z);
        return S_OK;
    }
    HRESULT SetOrientation(float x, float y, float z) override {
        Device& d = Dev();
        std::lock_guard lock(d.mutex);
        orientation[0] = x, orientation[1] = y, orientation[2] = z;
        Log(d, "emitter %d orientation %g %g %g", id, x, y, z);
        return S_OK;
    }
    // Null data is allowed only with zero bytes; such an empty buffer ends, and its event fires,
    // as soon as a mix reaches it.
    HRESULT SubmitBuffer(const SoundBufferDesc* buffer) override {
        Device& d = Dev();
        std::lock_guard lock(d.mutex);
        if (!initialised) return SOUND_E_NOT_INITIALISED;
        if (!buffer || buffer->size != 40 || (!buffer->data && buffer->bytes != 0))
            return E_INVALIDARG;
        QueuedBuffer q;
        q.data.assign(buffer->data, buffer->data + buffer->bytes);
        q.bytes = buffer->bytes;
        q.samples = buffer->bytes / 2;
        q.event = buffer->event;
        queue.push_back(std::move(q));
        Log(d, "emitter %d submit %u", id, buffer->bytes);
        return S_OK;
    }
    // Drops every queued buffer, the partly played one too, without signalling their events.
    HRESULT Flush() override {
        Device& d = Dev();
        std::lock_guard lock(d.mutex);
        Log(d, "emitter %d halt (%zu dropped)", id, queue.size());
        queue.clear();
        return S_OK;
    }
    // True while a buffer with this event is queued, including one that is partly played; a null
    // event matches buffers submitted without one.
    BOOL IsQueued(HANDLE event) override {
        Device& d = Dev();
        std::lock_guard lock(d.mutex);
        for (const QueuedBuffer& b : queue)
            if (b.event == event) return TRUE;
        return FALSE;
    }

    const int id;
    uint32_t flags = 0;
    bool initialised = false;
    bool muted = true;
    SoundModel model;
    float position[3] = {};
    // Default facing +z, used by EmitterGains to tell front from back.
    float orientation[3] = {0, 0, 1};
    std::deque<QueuedBuffer> queue;

private:
    std::atomic<uint32_t> references_{1};
};

// Listeners and emitters do not hold the runtime alive; they stay after it, but the output closes
// when the count of runtime objects reaches zero.
uint32_t Runtime::Release() {
    const uint32_t left = --references_;
    if (left != 0) return left;
    Device& d = Dev();
    std::unique_ptr<SoundOutput> closing;
    {
        std::lock_guard lock(d.mutex);
        if (d.runtime == this) d.runtime = nullptr;
        Log(d, "runtime released");
        if (--d.runtimes == 0) {
            closing = std::move(d.output);
            // Stops PumpSoundOutputAt at its atomic check from now on.
            gHeadlessOutputOpen = false;
        }
    }
    closing.reset();  // outside the lock: an audio thread may be waiting for it
    delete this;
    return 0;
}

// Under the device lock: the per-ear gains of an emitter for the current listener.
void EmitterGains(const Device& d, const Emitter& e, float& left, float& right) {
    // Clamped to 0..1, so one emitter never adds more than its own sample to an ear.
    const float intensity = std::clamp(e.model.intensity, 0.0f, 1.0f);
    if ((e.flags & kSoundEmitterFlat) || !d.listener) {
        left = right = intensity;
        return;
    }
    const Listener& l = *d.listener;
    float toListener[3] = {l.position[0] - e.position[0], l.position[1] - e.position[1],
                           l.position[2] - e.position[2]};
    const float distance = std::sqrt(Dot(toListener, toListener));
    // Front when the listener lies ahead of the emitter's orientation.
    float side = 0.5f;
    const float orientationLength = std::sqrt(Dot(e.orientation, e.orientation));
    if (distance > 0 && orientationLength > 0)
        side = 0.5f + 0.5f * Dot(toListener, e.orientation) / (distance * orientationLength);
    const float inner = e.model.innerBack + side * (e.model.innerFront - e.model.innerBack);
    const float outer = e.model.outerBack + side * (e.model.outerFront - e.model.outerBack);
    float attenuation = 1;
    if (distance > inner) {
        attenuation = outer > inner ? std::max(0.0f, (outer - distance) / (outer - inner)) : 0.0f;
    }
    // Placement: the game's camera is left-handed (right x, up y, front z), so the listener's
    // right is up x front.
    const float* f = l.front;
    const float* u = l.up;
    float right3[3] = {u[1] * f[2] - u[2] * f[1], u[2] * f[0] - u[0] * f[2],
                       u[0] * f[1] - u[1] * f[0]};
    const float rightLength = std::sqrt(Dot(right3, right3));
    float pan = 0;
    if (distance > 0 && rightLength > 0)
        pan = -Dot(toListener, right3) / (distance * rightLength);  // emitter's side of the head
    left = intensity * attenuation * std::min(1.0f, 1.0f - pan);
    right = intensity * attenuation * std::min(1.0f, 1.0f + pan);
}

// Under the device lock.
void MixLocked(Device& d, int16_t* out, size_t frames) {
    const bool suspended = d.listener && d.listener->suspended;
    // Suspended or zero-length calls leave queues, peaks and d.frames untouched.
    if (suspended || frames == 0) {
        if (out) std::fill(out, out + frames * 2, int16_t{0});
        return;
    }
    d.mix.assign(frames * 2, 0.0f);
    for (Emitter* e : d.emitters) {
        if (e->queue.empty()) continue;
        float gainLeft = 0;
        float gainRight = 0;
        EmitterGains(d, *e, gainLeft, gainRight);
        if (e->muted) gainLeft = gainRight = 0;
        size_t done = 0;
        // Invariant: 'done' frames of this emitter are mixed; the front buffer has unplayed
        // samples or has just ended.
        while (done < frames && !e->queue.empty()) {
            QueuedBuffer& b = e->queue.front();
            // Bounded by both what is left of the front buffer and what is left of this call; a
            // buffer can span many calls through 'played'.
            const size_t n = std::min<size_t>(b.samples - b.played, frames - done);
            const uint8_t* src = b.data.data() + static_cast<size_t>(b.played) * 2;
            float* dst = d.mix.data() + done * 2;
            for (size_t i = 0; i < n; ++i) {
                const float s =
                    static_cast<float>(static_cast<int16_t>(src[2 * i] | (src[2 * i + 1] << 8)));
                dst[2 * i] += s * gainLeft;
                dst[2 * i + 1] += s * gainRight;
            }
            b.played += static_cast<uint32_t>(n);
            done += n;
            if (b.played >= b.samples) {
                // Only headless runs keep a copy of each finished buffer, decoded whole, for
                // PlayedSoundBuffers.
                if (d.headless) {
                    PlayedSoundBuffer p;
                    p.emitter = e->id;
                    p.bytes = b.bytes;
                    p.samples.resize(b.samples);
                    for (uint32_t i = 0; i < b.samples; ++i)
                        p.samples[i] =
                            static_cast<int16_t>(b.data[2 * i] | (b.data[2 * i + 1] << 8));
                    d.played.push_back(std::move(p));
                    if (d.played.size() > kPlayedLimit) d.played.pop_front();
                }
                // Copied because pop_front destroys b; the buffer has already left the queue when
                // its event fires, so IsQueued then reports false.
                const HANDLE event = b.event;
                e->queue.pop_front();
                if (event) SetEvent(event);
            }
        }
    }
    for (size_t i = 0; i < frames * 2; ++i) {
        // Sums of several emitters can exceed 16 bits: two at full gain with 20000 give 40000,
        // which clamps to 32767.
        const int32_t v =
            static_cast<int32_t>(std::lrint(std::clamp(d.mix[i], -32768.0f, 32767.0f)));
        int32_t& peak = (i & 1) ? d.peakRight : d.peakLeft;
        peak = std::max(peak, v < 0 ? -v : v);
        if (out) out[i] = static_cast<int16_t>(v);
    }
    d.frames += frames;
}

// A second live runtime shares the open output and skips the openOutput fault. On a later run an
// output already open keeps its place, and 'opened' is discarded after the lock is released.
HRESULT CreateRuntime(Device& d, void** out) {
    std::unique_ptr<SoundOutput> opened;
    {
        std::lock_guard lock(d.mutex);
        if (d.faults.createRuntime) {
            Log(d, "runtime creation refused");
            return REGDB_E_CLASSNOTREG;
        }
        if (d.runtimes > 0) {
            auto* runtime = new Runtime();
            ++d.runtimes;
            Log(d, "runtime created");
            *out = static_cast<ISoundRuntime*>(runtime);
            return S_OK;
        }
        if (d.faults.openOutput) {
            Log(d, "runtime creation: output device in use");
            return SOUND_E_DEVICE_IN_USE;
        }
    }
    // The output is opened without the lock: an audio device may pull a mix at once.
    opened = OpenSoundOutput();
    std::lock_guard lock(d.mutex);
    if (!opened) {
        Log(d, "runtime creation: no output device");
        return SOUND_E_DEVICE_IN_USE;
    }
    auto* runtime = new Runtime();
    ++d.runtimes;
    if (!d.runtime) d.runtime = runtime;
    if (!d.output) {
        d.output = std::move(opened);
        d.headless = d.output->Headless();
        d.frames = 0;
        d.lastPumpMs = 0;
        d.pumpRemainder = 0;
        if (d.headless) {
            // Starts the pump at the current virtual time, so the first pump renders only time
            // since opening; another back end leaves it at 0.
            if (auto* h = dynamic_cast<HeadlessBackend*>(&GetBackend()))
                d.lastPumpMs = h->Time().Peek();
            gHeadlessOutputOpen = true;
        }
    }
    Log(d, "runtime created");
    *out = static_cast<ISoundRuntime*>(runtime);
    return S_OK;
}

}  // namespace

// A fault refuses without counting; the first success on a thread gives S_OK and later ones
// S_FALSE.
HRESULT CoInitialize(void*) {
    Device& d = Dev();
    {
        std::lock_guard lock(d.mutex);
        if (d.faults.coInitialize) {
            Log(d, "component initialise refused");
            return E_FAIL;
        }
    }
    return tComInitialised++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    // Never goes below zero, so extra calls are harmless.
    if (tComInitialised > 0) --tComInitialised;
}

// Checks run in order: output pointer, aggregation, thread initialised, in-process context, then
// class. Listener and emitter answer only their own interface, not IID_IUnknown.
HRESULT CoCreateInstance(const GUID& classId, IUnknown* outer, DWORD context, const GUID& iid,
                         void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (tComInitialised == 0) return CO_E_NOTINITIALIZED;
    if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
    Device& d = Dev();
    if (classId == CLSID_SoundRuntime) {
        if (!(iid == IID_ISoundRuntime) && !(iid == IID_IUnknown)) return E_NOINTERFACE;
        // CreateRuntime takes the lock itself, since it must drop it while opening the output.
        return CreateRuntime(d, out);
    }
    std::lock_guard lock(d.mutex);
    if (classId == CLSID_SoundListener) {
        if (!(iid == IID_ISoundListener)) return E_NOINTERFACE;
        if (d.faults.createListener) {
            Log(d, "listener creation refused");
            return REGDB_E_CLASSNOTREG;
        }
        auto* listener = new Listener();
        Log(d, "listener created");
        *out = static_cast<ISoundListener*>(listener);
        return S_OK;
    }
    if (classId == CLSID_SoundEmitter) {
        if (!(iid == IID_ISoundEmitter)) return E_NOINTERFACE;
        // Counted only for requests that reach this point; createEmitterAt 0 refuses the first
        // emitter since the faults were set.
        const int attempt = d.emitterCreations++;
        if (attempt == d.faults.createEmitterAt) {
            Log(d, "emitter creation refused");
            return E_OUTOFMEMORY;
        }
        auto* emitter = new Emitter(d.nextEmitterId++);
        // The emitter joins the device at creation, before Initialize; a listener joins only when
        // it initialises.
        d.emitters.push_back(emitter);
        Log(d, "emitter %d created", emitter->id);
        *out = static_cast<ISoundEmitter*>(emitter);
        return S_OK;
    }
    return REGDB_E_CLASSNOTREG;
}

// Resets the attempt counters so indexed faults count from this point.
ScopedSoundRuntimeFaults::ScopedSoundRuntimeFaults(const SoundRuntimeFaults& faults) {
    Device& d = Dev();
    std::lock_guard lock(d.mutex);
    d.faults = faults;
    d.emitterCreations = 0;
    d.emitterInits = 0;
}

// Restores default faults but leaves the counters as they are.
ScopedSoundRuntimeFaults::~ScopedSoundRuntimeFaults() {
    Device& d = Dev();
    std::lock_guard lock(d.mutex);
    d.faults = SoundRuntimeFaults{};
}

// A copy taken under the lock, so it stays consistent even while an audio thread mixes.
SoundRuntimeRecord GetSoundRuntimeRecord() {
    Device& d = Dev();
    std::lock_guard lock(d.mutex);
    SoundRuntimeRecord r;
    if (d.listener) {
        const Listener& l = *d.listener;
        r.listener.exists = true;
        r.listener.initialised = l.initialised;
        r.listener.suspended = l.suspended;
        std::copy(l.position, l.position + 3, r.listener.position);
        std::copy(l.front, l.front + 3, r.listener.front);
        std::copy(l.up, l.up + 3, r.listener.up);
    }
    for (const Emitter* e : d.emitters) {
        SoundEmitterState s;
        s.id = e->id;
        s.flags = e->flags;
        s.initialised = e->initialised;
        s.muted = e->muted;
        s.model = e->model;
        std::copy(e->position, e->position + 3, s.position);
        std::copy(e->orientation, e->orientation + 3, s.orientation);
        s.queued = e->queue.size();
        r.emitters.push_back(s);
    }
    r.runtimes = d.runtimes;
    r.outputOpen = d.output != nullptr;
    r.framesRendered = d.frames;
    r.peakLeft = d.peakLeft;
    r.peakRight = d.peakRight;
    return r;
}

std::vector<std::string> SoundRuntimeLog() {
    Device& d = Dev();
    std::lock_guard lock(d.mutex);
    return {d.log.begin(), d.log.end()};
}

std::vector<PlayedSoundBuffer> PlayedSoundBuffers() {
    Device& d = Dev();
    std::lock_guard lock(d.mutex);
    return {d.played.begin(), d.played.end()};
}

// Leaves queues, the listener and the pump clock untouched.
void ClearSoundRuntimeRecord() {
    Device& d = Dev();
    std::lock_guard lock(d.mutex);
    d.log.clear();
    d.played.clear();
    d.peakLeft = d.peakRight = 0;
    d.frames = 0;
}

// out holds 2 × frames interleaved samples and may be null.
void MixSoundFrames(int16_t* out, size_t frames) {
    Device& d = Dev();
    std::lock_guard lock(d.mutex);
    MixLocked(d, out, frames);
}

// Only for an open headless output. It holds the lock throughout, neither records nor calls the
// hook, and does not move lastPumpMs.
void RenderSoundFrames(size_t frames) {
    Device& d = Dev();
    std::lock_guard lock(d.mutex);
    if (!d.output || !d.headless) return;
    while (frames > 0) {
        const size_t piece = std::min<size_t>(frames, kPumpPieceFrames);
        MixLocked(d, nullptr, piece);
        frames -= piece;
    }
}

namespace {

std::mutex gPumpHookMutex;
SoundPumpHook gPumpHook = nullptr;
void* gPumpHookUser = nullptr;
// Hook calls running now. The hook is called outside the mutex (it takes the sound manager's
// lock, which a thread that pumps may hold), so a change waits for these to end instead.
std::atomic<int> gPumpHookCalls{0};

// The count rises under the same mutex that SetHeadlessSoundPumpHook swaps under, so a change
// either sees this call counted or this call sees the new hook.
void CallPumpHook() {
    SoundPumpHook hook;
    void* user;
    {
        std::lock_guard lock(gPumpHookMutex);
        hook = gPumpHook;
        user = gPumpHookUser;
        if (hook == nullptr) return;
        gPumpHookCalls.fetch_add(1);
    }
    hook(user);
    gPumpHookCalls.fetch_sub(1);
}

}  // namespace

// Must not be called from inside a hook: that call keeps the count above zero, so the wait would
// not end.
void SetHeadlessSoundPumpHook(SoundPumpHook hook, void* user) {
    {
        std::lock_guard lock(gPumpHookMutex);
        gPumpHook = hook;
        gPumpHookUser = user;
    }
    // The old hook's owner may go away once this returns: no call of it may still be running.
    while (gPumpHookCalls.load() > 0)
        std::this_thread::yield();
}

void PumpSoundOutputAt(uint32_t nowMs) {
    if (!gHeadlessOutputOpen.load(std::memory_order_relaxed)) return;
    Device& d = Dev();
    uint64_t frames = 0;
    uint32_t startMs = 0;
    {
        std::lock_guard lock(d.mutex);
        if (!d.output || !d.headless) return;
        // Unsigned subtraction read as signed copes with the millisecond clock wrapping; a clock
        // that stands or goes back renders nothing.
        const uint32_t elapsed = nowMs - d.lastPumpMs;
        if (static_cast<int32_t>(elapsed) <= 0) return;  // not later than the last pump
        startMs = d.lastPumpMs;
        d.lastPumpMs = nowMs;
        // At a rate of 22050, 7 ms gives 154350 thousandths: 154 frames, with 350 carried to the
        // next pump.
        const uint64_t scaled = static_cast<uint64_t>(elapsed) * kSoundRate + d.pumpRemainder;
        frames = std::min(scaled / 1000, kMaxPumpFrames);
        d.pumpRemainder = scaled % 1000;
    }
    // In pieces, so the mix buffer stays small. A buffer nobody has answered yet leaves a gap,
    // as an underrun would on a device; the hook answers between the pieces.
    std::vector<int16_t> recorded;
    uint64_t done = 0;
    while (frames > done) {
        const size_t piece =
            static_cast<size_t>(std::min<uint64_t>(frames - done, kPumpPieceFrames));
        done += piece;
        {
            std::lock_guard lock(d.mutex);
            // The lock is dropped between pieces, so the output may have closed meanwhile; the
            // rest is then abandoned.
            if (!d.output || !d.headless) return;
            if (d.output->Records()) {
                // The music follows the piece's own time, which ends where the clock says its
                // last frame falls.
                recorded.resize(piece * 2);
                MixLocked(d, recorded.data(), piece);
                // For a 1000 ms pump at 22050, the first 4096-frame piece ends 185 ms after
                // startMs; the cap keeps a frame added by the carried remainder from passing
                // nowMs.
                const uint32_t endMs =
                    startMs + static_cast<uint32_t>(
                                  std::min(done * 1000 / kSoundRate, uint64_t{nowMs - startMs}));
                MixRecordingSource(recorded.data(), piece, endMs);
                d.output->Record(recorded.data(), piece);
            } else {
                MixLocked(d, nullptr, piece);
            }
        }
        // Runs without the device lock, letting the hook submit buffers that the next piece plays.
        CallPumpHook();
    }
}

// Only with the headless back end; Peek supplies the virtual time to render up to.
void PumpSoundOutput() {
    if (!gHeadlessOutputOpen.load(std::memory_order_relaxed)) return;
    if (auto* headless = dynamic_cast<HeadlessBackend*>(&GetBackend()))
        PumpSoundOutputAt(headless->Time().Peek());
}

}  // namespace plat
