/*
 * Runs the 3-D sound manager on a platform sound runtime. It keeps a set of channels, the last of
 * them a file stream, and each channel owns a flat emitter, a positioned emitter and two half
 * buffers that are filled and submitted in turn. Load picks the first free channel, parses the
 * wave header and unmutes the emitter it chooses; Play, Pause, Resume, Stop and Free then move the
 * channel's state under the manager's lock. Each half's descriptor carries its own event, and the
 * pump hook serves those events through ServiceRefillEvents unless a refill thread is started
 * instead. The constructor records each step that succeeds in its own flag, so the destructor
 * undoes just those steps, and ready_ is set only at the end.
 */
#include "media/sound_3d.h"

#include <algorithm>

#include "core/debug_log.h"
#include "core/file_manager.h"
#include "media/sound_lock.h"

Sound3D* pgSound3D = nullptr;

namespace {

using plat::HRESULT;

// Every emitter plays the one format the halves hold.
const plat::WAVEFORMATEX kPlaybackFormat{};

constexpr uint32_t kFlatEmitterFlags = 15;

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// True for 0 through kStreamChannel, so the stream channel passes as well; Resume checks its own
// bound, kSoundChannelCount.
bool ChannelIndex(int n) {
    return n >= 0 && n <= kStreamChannel;
}

// Creates one emitter and initialises it on the runtime with the shared playback format. Returns
// null when either step fails, and releases an object that was created but would not initialise.
plat::ISoundEmitter* CreateEmitter(plat::IUnknown* runtime, uint32_t flags) {
    void* object = nullptr;
    if (plat::CoCreateInstance(plat::CLSID_SoundEmitter, nullptr, plat::CLSCTX_INPROC_SERVER,
                               plat::IID_ISoundEmitter, &object) < 0)
        return nullptr;
    auto* emitter = static_cast<plat::ISoundEmitter*>(object);
    plat::SoundEmitterDesc desc;
    desc.flags = flags;
    desc.format = &kPlaybackFormat;
    if (emitter->Initialize(&desc, runtime) < 0) {
        emitter->Release();
        return nullptr;
    }
    return emitter;
}

}  // namespace

// ---- Channels ----

SoundChannel::SoundChannel(plat::IUnknown* runtime, int deviceType) {
    flags = kSoundFreeAtEnd;
    // The positioned emitter is only tried when the flat one exists; device type 3 gets flags 1,
    // and any other type gets flags 5.
    flat = CreateEmitter(runtime, kFlatEmitterFlags);
    if (flat) positioned = CreateEmitter(runtime, deviceType == 3 ? 1u : 5u);
    // Each half's descriptor points at that half's own storage, at full size until Submit sets the
    // bytes of one block.
    for (SoundHalf& half : halves) {
        half.desc.bytes = kSoundHalfBytes;
        half.desc.data = half.data.data();
    }
    if (!flat || !positioned) return;
    // Both emitters start muted; Load and LoadStream unmute the one they make current.
    flat->SetMute(1);
    positioned->SetMute(1);
    // A channel is ready only with both emitters, and the manager's constructor stops at the first
    // channel that is not.
    ready_ = true;
}

// Releases whichever emitters the constructor managed to create.
SoundChannel::~SoundChannel() {
    if (flat) flat->Release();
    if (positioned) positioned->Release();
}

// Queues one half on the current emitter with the given byte count. On success it marks the half
// in flight, records blockMark as the place its data began (Pause resumes from there), and stamps
// it with a rising submission count so Pause can tell which queued half is older. It fails with no
// current emitter or a refused submit, and then leaves the in-flight, start and order records
// untouched.
bool SoundChannel::Submit(int half, size_t bytes) {
    halves[half].desc.bytes = static_cast<uint32_t>(bytes);
    if (!current || current->SubmitBuffer(&halves[half].desc) < 0) return false;
    inFlight[half] = true;
    halfStart[half] = blockMark;
    halfOrder[half] = ++submissions;
    return true;
}

StreamChannel::StreamChannel(plat::IUnknown* runtime, int deviceType)
    : SoundChannel(runtime, deviceType) {}

// ---- The manager ----

Sound3D::Sound3D(int deviceType) : Sound3D(deviceType, Options{}) {}

// Each step that succeeds sets its own flag before the next step is tried. Any failure returns
// with ready_ still 0, so calls that check ready_ do nothing, and the destructor undoes just what
// the flags record.
Sound3D::Sound3D(int deviceType, const Options& options) {
    if (plat::CoInitialize(nullptr) < 0) {
        DebugPrint(1, "Sound3D: component initialisation failed\n");
        return;
    }
    comInitialised_ = true;

    void* object = nullptr;
    if (plat::CoCreateInstance(plat::CLSID_SoundRuntime, nullptr, plat::CLSCTX_INPROC_SERVER,
                               plat::IID_ISoundRuntime, &object) < 0) {
        DebugPrint(1, "Sound3D: no 3D sound runtime\n");
        return;
    }
    runtime_ = static_cast<plat::ISoundRuntime*>(object);
    runtimeCreated_ = true;

    // The listener and every emitter are initialised against this IUnknown of the runtime.
    if (runtime_->QueryInterface(plat::IID_IUnknown, &object) < 0) return;
    unknown_ = static_cast<plat::IUnknown*>(object);
    unknownObtained_ = true;

    if (plat::CoCreateInstance(plat::CLSID_SoundListener, nullptr, plat::CLSCTX_INPROC_SERVER,
                               plat::IID_ISoundListener, &object) < 0)
        return;
    listener_ = static_cast<plat::ISoundListener*>(object);
    plat::SoundListenerDesc listenerDesc;
    listenerDesc.window = options.mainWindow;
    if (listener_->Initialize(&listenerDesc, unknown_) < 0) {
        DebugPrint(1, "Sound3D: the listener would not start\n");
        return;
    }
    listenerReady_ = true;

    // Channels below kStreamChannel are plain and the last one is the stream. A channel without
    // both emitters stops set-up here and leaves the later slots empty.
    for (int n = 0; n <= kStreamChannel; ++n) {
        if (n < kStreamChannel) {
            channels_[n] = std::make_unique<SoundChannel>(unknown_, deviceType);
        } else {
            channels_[n] = std::make_unique<StreamChannel>(unknown_, deviceType);
        }
        if (!channels_[n]->Ready()) {
            DebugPrint(1, "Sound3D: channel %d has no emitters\n", n);
            return;
        }
    }
    channelsReady_ = true;

    plat::SoundEnvironment environment;
    environment.flags = 3;
    (void)runtime_->SetEnvironment(&environment);

    // Every creation is tried, so that the destructor closes exactly those made.
    bool allEvents = true;
    for (plat::HANDLE& event : events_) {
        event = plat::CreateEvent(nullptr, plat::FALSE, plat::FALSE, nullptr);
        if (!event) allEvents = false;
    }
    if (!allEvents) {
        DebugPrint(1, "Sound3D: events could not be made\n");
        return;
    }
    eventsCreated_ = true;
    // The halves of channel n signal events 2n and 2n+1, and Stop and Pause reset the same pair;
    // for example, channel 3 uses events 6 and 7.
    for (int n = 0; n <= kStreamChannel; ++n) {
        channels_[n]->halves[0].desc.event = events_[2 * n];
        channels_[n]->halves[1].desc.event = events_[2 * n + 1];
    }

    // The lock exists before the thread can take it.
    plat::InitializeCriticalSection(&lock_);
    lockInitialised_ = true;
    // Refills are served either from the headless pump hook or from a refill thread, never both;
    // with neither option set, the manager still becomes ready.
    if (options.refillOnHeadlessPump) {
        plat::SetHeadlessSoundPumpHook(&Sound3D::ServeRefillsOnPump, this);
        pumpHooked_ = true;
    } else if (options.startRefillThread) {
        thread_ =
            plat::CreateThread(nullptr, 8192, &Sound3D::SoundRefillThread, this, 0, &threadId_);
        if (!thread_) {
            DebugPrint(1, "Sound3D: the refill thread would not start\n");
            return;
        }
        threadStarted_ = true;
    }
    ready_ = true;
}

// This is the trampoline for the pump hook: the pointer is the manager registered in the
// constructor, and the result of serving the events is dropped.
void Sound3D::ServeRefillsOnPump(void* manager) {
    (void)static_cast<Sound3D*>(manager)->ServiceRefillEvents();
}

// The pump hook is removed first, so no refill is served during teardown. The sounds are then
// freed, and the thread is told to quit through its event and awaited before the events it waits
// on are closed.
Sound3D::~Sound3D() {
    if (pumpHooked_) plat::SetHeadlessSoundPumpHook(nullptr, nullptr);
    // The stream too, so that its file is closed.
    if (ready_) {
        for (int n = 0; n <= kStreamChannel; ++n)
            Free(n);
    }
    if (threadStarted_) {
        plat::SetEvent(events_[kSoundQuitEvent]);
        plat::WaitForSingleObject(thread_, plat::INFINITE);
        plat::CloseHandle(thread_);
    }
    for (plat::HANDLE event : events_) {
        if (event) plat::CloseHandle(event);
    }
    // The stream channel goes first, then the plain ones. The emitters go before the runtime
    // objects they were initialised on, and the lock is deleted last.
    channels_[kStreamChannel].reset();
    for (int n = 0; n < kStreamChannel; ++n)
        channels_[n].reset();
    if (listener_) listener_->Release();
    if (runtime_) runtime_->Release();
    if (unknown_) unknown_->Release();
    if (comInitialised_) plat::CoUninitialize();
    if (lockInitialised_) plat::DeleteCriticalSection(&lock_);
}

// Returns the lowest index below kSoundChannelCount whose state is free, or -1.
int Sound3D::FindFreeChannel() const {
    for (int n = 0; n < kSoundChannelCount; ++n) {
        if (channels_[n]->state.load() == kSoundFree) return n;
    }
    return -1;
}

// Reads the emitter's model, sets its size to 24 and its intensity, and writes it back, so its
// other settings survive; a null emitter is skipped.
void Sound3D::ApplyIntensity(plat::ISoundEmitter* emitter, float intensity) {
    if (!emitter) return;
    plat::SoundModel model;
    (void)emitter->GetModel(&model);
    model.size = 24;
    model.intensity = intensity;
    (void)emitter->SetModel(&model);
}

int Sound3D::LoadSound(const SoundSource& source, int loops, int next) {
    return Load(source, nullptr, loops, next);
}

// A 3-D source plays positioned only with kSoundPositioned in its flags; otherwise it goes through
// the flat emitter like a plain source.
int Sound3D::LoadSound(const SoundSource3D& source, int loops, int next) {
    return Load(source, (source.flags & kSoundPositioned) ? &source : nullptr, loops, next);
}

// Returns the channel it loaded, or -1 when the manager is not ready, all channels are busy, the
// image is empty or its header does not parse. The lock is taken before the search, so no other
// caller can claim the same free channel. The channel keeps pointers to source and placed, and
// data points into the source's image, so these must live as long as the sound does.
int Sound3D::Load(const SoundSource& source, const SoundSource3D* placed, int loops, int next) {
    if (!ready_) return -1;
    SoundLock lock(*this);
    const int n = FindFreeChannel();
    if (n < 0) return -1;
    if (source.data.empty()) {
        DebugPrint(1, "Sound3D: a sound without its image\n");
        return -1;
    }
    // A sound whose header does not parse is refused rather than decoded from its first bytes.
    const std::span<const uint8_t> image = source.data;
    WaveHeader header;
    const size_t offset = ParseWaveHeader(image, header);
    if (offset == 0 || offset > image.size()) {
        DebugPrint(1, "Sound3D: not a sound file\n");
        return -1;
    }
    // The channel starts stopped; Play restores loopsLeft from loopCount and starts it.
    SoundChannel& ch = *channels_[n];
    ch.volume = 1;
    ch.source = &source;
    ch.placed = placed;
    ch.flags = kSoundFreeAtEnd;
    ch.state = kSoundStopped;
    ch.loopCount = ch.loopsLeft = loops;
    ch.nextChannel = next;
    ch.header = header;
    // The data chunk's own size, within the image: footers behind the RIFF content stay out.
    ch.dataLength = static_cast<int32_t>(
        std::min<size_t>({header.dataSize, image.size() - offset, size_t{0x7FFFFFFF}}));
    // For example, a header offset of 44, a declared dataSize of 100000 and an image of 80044
    // bytes give a dataLength of 80000 bytes starting at byte 44; the 0x7FFFFFFF cap keeps the
    // length within an int32_t.
    ch.data = image.data() + offset;
    ch.readPosition = ch.blockMark = 0;

    // The positioned emitter becomes current and is unmuted, and the flat one is left as it was.
    if (placed) {
        ch.current = ch.positioned;
        ch.current->SetMute(0);
        plat::SoundModel model;
        // Ranges 1, 3, 2, 4 into the model's slots, as the game passed them.
        model.innerBack = placed->ranges[0];
        model.innerFront = placed->ranges[2];
        model.outerBack = placed->ranges[1];
        model.outerFront = placed->ranges[3];
        // ch.volume is 1 here, so this is the source's gain times the master volume.
        model.intensity = ch.volume * placed->gain * masterVolume_;
        (void)ch.current->SetModel(&model);
        // The runtime's z axis runs the other way.
        (void)ch.current->SetPosition(placed->position.x, placed->position.y, -placed->position.z);
        (void)ch.current->SetOrientation(placed->direction.x, placed->direction.y,
                                         placed->direction.z);
    } else {
        ch.current = ch.flat;
        ch.current->SetMute(0);
        ApplyIntensity(ch.current, ch.volume * masterVolume_);
    }
    return n;
}

// Takes the file: it ends up held by the stream channel or closed through the file manager. Always
// returns kStreamChannel, even when nothing was loaded, so a caller tells failure by GetState
// reporting free.
int Sound3D::LoadStream(FileEntry* file) {
    if (!ready_) {
        // The file is the manager's from the call on, so it is closed here too.
        if (file && pgFileManager) pgFileManager->Close(file);
        return kStreamChannel;
    }
    SoundLock lock(*this);
    auto& ch = static_cast<StreamChannel&>(*channels_[kStreamChannel]);
    // A stream still loaded or playing is freed first, which closes its file before the new one is
    // stored.
    if (ch.state.load() != kSoundFree || ch.file) Free(kStreamChannel);
    ch.file = file;
    ch.flags = kSoundFreeAtEnd;
    ch.state = kSoundStopped;
    ch.loopCount = ch.loopsLeft = 1;
    ch.nextChannel = -1;
    ch.readPosition = ch.blockMark = 0;
    ch.volume = 1;
    ch.source = nullptr;
    ch.placed = nullptr;
    // Streams always play through the flat emitter.
    ch.current = ch.flat;
    ch.current->SetMute(0);
    ApplyIntensity(ch.current, ch.volume * masterVolume_);
    // A null file, or one that Prime rejects, leaves the channel free, and Free closes the file.
    if (!file || !ch.Prime()) {
        DebugPrint(1, "Sound3D: the stream is no usable sound file\n");
        Free(kStreamChannel);
    }
    return kStreamChannel;
}

// A free channel is ignored, and a playing or paused one is stopped first, so Play always starts
// the sound from its beginning.
void Sound3D::Play(int n) {
    if (!ChannelIndex(n) || !ready_) return;
    SoundLock lock(*this);
    SoundChannel& ch = *channels_[n];
    if (ch.state.load() == kSoundFree) return;
    if (ch.state.load() != kSoundStopped) Stop(n);
    if (n == kStreamChannel) {
        // A stream that was playing was freed by the stop: it plays once per load.
        if (ch.state.load() != kSoundFree) StartStream();
        return;
    }
    // The full loop count is restored on each Play, not only on the first.
    ch.loopsLeft = ch.loopCount;
    StartChannel(n, 0);
}

// Stopped or free channels are left alone. Otherwise the runtime's queue is flushed and both
// halves count as idle. The stream cannot stay stopped: it becomes free and its file is closed.
void Sound3D::Stop(int n) {
    if (!ChannelIndex(n) || !ready_) return;
    SoundLock lock(*this);
    SoundChannel& ch = *channels_[n];
    const int32_t state = ch.state.load();
    if (state == kSoundStopped || state == kSoundFree) return;
    ch.state = kSoundStopped;
    if (ch.current) (void)ch.current->Flush();
    ch.inFlight[0] = ch.inFlight[1] = false;
    // Reports of halves that ended just before the halt are stale now.
    plat::ResetEvent(events_[2 * n]);
    plat::ResetEvent(events_[2 * n + 1]);
    if (n == kStreamChannel) {
        ch.state = kSoundFree;
        CloseStreamFile();
    }
}

// Closes the stream's file through the file manager when both exist, and forgets the file either
// way.
void Sound3D::CloseStreamFile() {
    auto& ch = static_cast<StreamChannel&>(*channels_[kStreamChannel]);
    if (ch.file && pgFileManager) pgFileManager->Close(ch.file);
    ch.file = nullptr;
}

void Sound3D::Free(int n) {
    if (!ChannelIndex(n) || !ready_) return;
    SoundLock lock(*this);
    // Stop runs first, so queued halves are flushed and their events reset before the channel is
    // marked free.
    Stop(n);
    channels_[n]->state = kSoundFree;
    // A stream loaded and never played is closed as well.
    if (n == kStreamChannel) CloseStreamFile();
}

// The stream is not paused but freed, which closes its file, so PauseAll ends any stream.
void Sound3D::Pause(int n) {
    if (!ChannelIndex(n) || !ready_) return;
    SoundLock lock(*this);
    if (n == kStreamChannel) {
        Free(n);
        return;
    }
    SoundChannel& ch = *channels_[n];
    if (ch.state.load() != kSoundPlaying) return;
    ch.state = kSoundPaused;
    // Resume from the start of the block that was playing, the older of the halves still queued
    // in the runtime: its interrupted part is heard twice rather than lost. The block filled
    // last is queued behind it. A half that has played but whose report is not handled yet is
    // done; with no half queued everything read has played.
    int playing = -1;
    // IsQueued must be asked before the flush below, which empties the queue. For example, with
    // half 1 submitted as number 7 and half 0 as number 8 and both still queued, 8 minus 7 is not
    // negative, so half 1 stays the older one and reading restarts at halfStart[1].
    for (int half = 0; half < 2; ++half) {
        if (!ch.inFlight[half] || !ch.current || !ch.current->IsQueued(events_[2 * n + half]))
            continue;
        if (playing < 0 || int32_t(ch.halfOrder[half] - ch.halfOrder[playing]) < 0) playing = half;
    }
    if (ch.current) (void)ch.current->Flush();
    if (playing >= 0) ch.readPosition = ch.halfStart[playing];
    ch.inFlight[0] = ch.inFlight[1] = false;
    plat::ResetEvent(events_[2 * n]);
    plat::ResetEvent(events_[2 * n + 1]);
}

// Only channels below kSoundChannelCount are resumed, and only paused ones; play restarts from the
// read position Pause left, refilling both halves from there.
void Sound3D::Resume(int n) {
    if (n < 0 || n >= kSoundChannelCount || !ready_) return;
    SoundLock lock(*this);
    SoundChannel& ch = *channels_[n];
    if (ch.state.load() != kSoundPaused) return;
    // Paused after its last block had played: it ends now, looping or freeing as at its end.
    if (ch.readPosition >= ch.dataLength) {
        EndSound(n);
        return;
    }
    StartChannel(n, ch.readPosition);
}

// Reports free when the manager is not ready or the index is outside 0 through kStreamChannel.
int Sound3D::GetState(int n) const {
    if (!ChannelIndex(n) || !ready_) return kSoundFree;
    // Under the lock: a loop's restart on the refill thread passes through stopped, which an
    // asker must not see as the sound's end.
    SoundLock lock(*this);
    return channels_[n]->state.load();
}

// Includes the stream, which Pause frees; ResumeAll below stops short of kSoundChannelCount.
void Sound3D::PauseAll() {
    for (int n = 0; n <= kStreamChannel; ++n)
        Pause(n);
}

void Sound3D::ResumeAll() {
    for (int n = 0; n < kSoundChannelCount; ++n)
        Resume(n);
}

void Sound3D::StopAll() {
    for (int n = 0; n <= kStreamChannel; ++n)
        Stop(n);
}

void Sound3D::FreeAll() {
    for (int n = 0; n <= kStreamChannel; ++n)
        Free(n);
}

// Returns 1 only when the listener call returns exactly 0, and 0 as well when the manager is not
// ready.
int Sound3D::SuspendOutput() {
    if (!ready_) return 0;
    return listener_->SuspendOutput() == 0 ? 1 : 0;
}

int Sound3D::ResumeOutput() {
    if (!ready_) return 0;
    return listener_->ResumeOutput() == 0 ? 1 : 0;
}

// Position and orientation go to the listener as given, with no change of z sign, unlike the
// position Load sets on a positioned emitter.
void Sound3D::SetListener(const SoundVector& position, const SoundVector& front,
                          const SoundVector& up) {
    if (!ready_) return;
    (void)listener_->SetPosition(position.x, position.y, position.z);
    (void)listener_->SetOrientation(front.x, front.y, front.z, up.x, up.y, up.z);
}

// Clamps to 0..1, applies the master volume times each channel's volume to both emitters of every
// channel, whatever its state, and then stores the value for later loads. For example, 1.5 becomes
// 1, and a channel at volume 0.5 gets intensity 0.5.
void Sound3D::SetMasterVolume(float volume) {
    if (!ready_) return;
    SoundLock lock(*this);
    const float v = Clamp01(volume);
    for (int n = 0; n <= kStreamChannel; ++n) {
        SoundChannel& ch = *channels_[n];
        ApplyIntensity(ch.flat, ch.volume * v);
        ApplyIntensity(ch.positioned, ch.volume * v);
    }
    masterVolume_ = v;
}

// Updates both emitters of the channel with the master volume times the clamped volume; the next
// Load or LoadStream on the channel resets its volume to 1.
void Sound3D::SetVolume(int n, float volume) {
    if (!ChannelIndex(n) || !ready_) return;
    SoundLock lock(*this);
    SoundChannel& ch = *channels_[n];
    ch.volume = Clamp01(volume);
    ApplyIntensity(ch.flat, masterVolume_ * ch.volume);
    ApplyIntensity(ch.positioned, masterVolume_ * ch.volume);
}

// Returns 1.0 for an invalid index or an unready manager, and reads the volume without the lock.
float Sound3D::Volume(int n) const {
    if (!ChannelIndex(n) || !ready_) return 1.0f;
    return channels_[n]->volume;
}

// Guarded by lockInitialised_ rather than ready_. Moves only playing, positioned channels whose
// source names an object other than -1 to that object's current world position.
void Sound3D::UpdateEmitters(const SoundObjectPositions& world) {
    if (!lockInitialised_) return;
    SoundLock lock(*this);
    for (int n = 0; n < kSoundChannelCount; ++n) {
        SoundChannel* ch = channels_[n].get();
        if (!ch || ch->state.load() != kSoundPlaying || !ch->placed) continue;
        const SoundSource3D* placed = ch->placed;
        if (placed->object == -1 || !ch->current) continue;
        // As the world gives it: no change of sign here.
        const SoundVector at = world.GetObjectPosition(placed->object);
        (void)ch->current->SetPosition(at.x, at.y, at.z);
    }
}

// Starts a plain channel at byte offset start: half 0 is filled, and half 1 only if data remains
// after it. When neither half could be submitted, the channel is stopped, and freed if it frees at
// its end.
void Sound3D::StartChannel(int n, int32_t start) {
    SoundLock lock(*this);
    SoundChannel& ch = *channels_[n];
    ch.state = kSoundPlaying;
    ch.readPosition = ch.blockMark = start;
    ch.inFlight[0] = ch.inFlight[1] = false;
    ch.FillBuffer(0);
    if (ch.readPosition < ch.dataLength) ch.FillBuffer(1);
    if (!ch.inFlight[0] && !ch.inFlight[1]) {
        // Nothing could be played: the sound ends here, without loops or a next channel
        // (which could start this one again without end).
        DebugPrint(1, "Sound3D: channel %d has no sound to play\n", n);
        Stop(n);
        if (ch.flags & kSoundFreeAtEnd) ch.state = kSoundFree;
    }
}

// Works like StartChannel but always from offset 0; on failure, Stop frees the stream and closes
// its file.
void Sound3D::StartStream() {
    SoundLock lock(*this);
    SoundChannel& ch = *channels_[kStreamChannel];
    ch.state = kSoundPlaying;
    ch.readPosition = ch.blockMark = 0;
    ch.inFlight[0] = ch.inFlight[1] = false;
    ch.FillBuffer(0);
    if (ch.readPosition < ch.dataLength) ch.FillBuffer(1);
    if (!ch.inFlight[0] && !ch.inFlight[1]) Stop(kStreamChannel);
}
