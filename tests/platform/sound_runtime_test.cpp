/*
 * These tests drive the COM-style sound runtime against the headless back end. The fixture creates
 * a runtime, its IUnknown, and a listener initialised against that IUnknown; emitters are made the
 * same way. Submitted buffers are copied and played as RenderSoundFrames runs or the virtual clock
 * advances, and each buffer's event is signalled once its last frame has played. A global record
 * keeps the count of runtimes, whether the output is open, the frames rendered and the peak on
 * each ear. The recording fixture sets WARDHALL_SOUND_FILE before setup so that the output also
 * writes a WAV file, with a source callback added into each piece.
 */
#include "platform/sound_runtime.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/headless_backend.h"
#include "platform/sound_output.h"
#include "testkit/scoped_temp_dir.h"

namespace {

using namespace plat;

// A runtime, a listener and emitters made and initialised as the sound manager makes them.
class RuntimeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The record is global, so it is cleared first; otherwise peaks and frame counts from an
        // earlier test would show up here.
        ClearSoundRuntimeRecord();
        // Any non-negative HRESULT counts as success here, so either S_OK or S_FALSE passes.
        ASSERT_GE(CoInitialize(nullptr), 0);
        void* object = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_SoundRuntime, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_ISoundRuntime, &object),
                  S_OK);
        runtime_ = static_cast<ISoundRuntime*>(object);
        // Listeners and emitters are initialised with this IUnknown. Initialize fails when it is
        // given anything other than the runtime.
        ASSERT_EQ(runtime_->QueryInterface(IID_IUnknown, &object), S_OK);
        unknown_ = static_cast<IUnknown*>(object);
        ASSERT_EQ(CoCreateInstance(CLSID_SoundListener, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_ISoundListener, &object),
                  S_OK);
        listener_ = static_cast<ISoundListener*>(object);
        SoundListenerDesc desc;
        ASSERT_EQ(listener_->Initialize(&desc, unknown_), S_OK);
    }
    void TearDown() override {
        ReleaseAll();
        CoUninitialize();
        // Once every object is released, no runtime may be left and the output must be closed.
        EXPECT_EQ(GetSoundRuntimeRecord().runtimes, 0);
        EXPECT_FALSE(GetSoundRuntimeRecord().outputOpen);
    }
    // Releases every object; the last runtime object closes the output.
    void ReleaseAll() {
        for (ISoundEmitter* e : emitters_)
            e->Release();
        emitters_.clear();
        // The null checks cover a SetUp that stopped at a failed ASSERT. Nulling the pointers
        // afterwards turns a second call into a no-op, which matters when a test calls ReleaseAll
        // before TearDown does.
        for (IUnknown* object :
             {static_cast<IUnknown*>(listener_), static_cast<IUnknown*>(runtime_), unknown_})
            if (object != nullptr) object->Release();
        listener_ = nullptr;
        runtime_ = nullptr;
        unknown_ = nullptr;
    }

    // The tests pass 15 for an emitter that ignores placement and 1 for one whose position and
    // model set the ears, as PlacementSetsTheEarsAndDistanceFadesByTheModel shows.
    ISoundEmitter* MakeEmitter(uint32_t flags) {
        void* object = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_SoundEmitter, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_ISoundEmitter, &object),
                  S_OK);
        auto* e = static_cast<ISoundEmitter*>(object);
        // A default format is the one playback format; EmittersTakeOnlyTheOnePlaybackFormat shows
        // that two channels are refused.
        WAVEFORMATEX format;
        SoundEmitterDesc desc;
        desc.flags = flags;
        desc.format = &format;
        EXPECT_EQ(e->Initialize(&desc, unknown_), S_OK);
        // Emitters are unmuted so their samples reach the ears; SetMute(1) silences them.
        e->SetMute(0);
        emitters_.push_back(e);
        return e;
    }

    // The headless back end is installed as a member before SetUp runs and stays until after
    // TearDown, so every runtime object lives inside it.
    ScopedBackend backend_{std::make_unique<HeadlessBackend>()};
    ISoundRuntime* runtime_ = nullptr;
    IUnknown* unknown_ = nullptr;
    ISoundListener* listener_ = nullptr;
    std::vector<ISoundEmitter*> emitters_;
};

// Each value is written as a 16-bit little-endian sample. For example, -2000 is 0xF830, stored as
// the bytes 0x30 then 0xF8.
std::vector<uint8_t> Samples(size_t count, int16_t value) {
    std::vector<uint8_t> bytes(count * 2);
    for (size_t i = 0; i < count; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(value & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    }
    return bytes;
}

// The descriptor only points at the vector; the runtime copies the bytes when the buffer is
// submitted, so the vector may change afterwards.
SoundBufferDesc Buffer(std::vector<uint8_t>& bytes, HANDLE event) {
    SoundBufferDesc desc;
    desc.bytes = static_cast<uint32_t>(bytes.size());
    desc.data = bytes.data();
    desc.event = event;
    return desc;
}

TEST_F(RuntimeFixture, ABufferSignalsItsEventOnceItHasPlayedAndTheNextPlaysOn) {
    ISoundEmitter* e = MakeEmitter(15);
    HANDLE first = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE second = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    std::vector<uint8_t> a = Samples(100, 1000);
    std::vector<uint8_t> b = Samples(50, -2000);
    SoundBufferDesc da = Buffer(a, first);
    SoundBufferDesc db = Buffer(b, second);
    ASSERT_EQ(e->SubmitBuffer(&da), S_OK);
    ASSERT_EQ(e->SubmitBuffer(&db), S_OK);
    // Zeroing the source after submitting proves the copy, since the samples played afterwards
    // still read 1000.
    a.assign(a.size(), 0);  // the runtime copied the bytes
    // The buffers hold one sample per frame. The first event fires only on the 100th frame, and 50
    // of the next 60 frames finish the second buffer.
    RenderSoundFrames(99);
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_TIMEOUT);
    RenderSoundFrames(1);
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
    RenderSoundFrames(60);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
    const std::vector<PlayedSoundBuffer> played = PlayedSoundBuffers();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].samples, std::vector<int16_t>(100, 1000));
    EXPECT_EQ(played[1].bytes, 100u);
    const SoundRuntimeRecord record = GetSoundRuntimeRecord();
    EXPECT_EQ(record.peakLeft, 2000);
    EXPECT_EQ(record.peakRight, 2000);
    // 99 + 1 + 60 = 160: the output keeps counting frames after the queue runs dry, and the peak
    // of 2000 comes from the second buffer's -2000.
    EXPECT_EQ(record.framesRendered, 160u);
    CloseHandle(first);
    CloseHandle(second);
}

TEST_F(RuntimeFixture, AHaltDropsQueuedBuffersWithoutSignallingAndLaterOnesPlay) {
    ISoundEmitter* e = MakeEmitter(15);
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    std::vector<uint8_t> a = Samples(100, 10);
    SoundBufferDesc da = Buffer(a, event);
    e->SubmitBuffer(&da);
    e->SubmitBuffer(&da);
    RenderSoundFrames(50);
    // The flush after 50 frames drops both queued copies, so neither signals even after 500 more
    // frames; a buffer submitted afterwards plays and signals as usual.
    e->Flush();
    RenderSoundFrames(500);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    e->SubmitBuffer(&da);
    RenderSoundFrames(100);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    CloseHandle(event);
}

TEST_F(RuntimeFixture, SuspendedOutputPlaysNothingUntilResumed) {
    ISoundEmitter* e = MakeEmitter(15);
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    std::vector<uint8_t> a = Samples(100, 10);
    SoundBufferDesc da = Buffer(a, event);
    e->SubmitBuffer(&da);
    // While suspended, 500 frames pass without the queued buffer playing; after ResumeOutput, 100
    // frames play it to its end.
    EXPECT_EQ(listener_->SuspendOutput(), S_OK);
    RenderSoundFrames(500);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    EXPECT_EQ(listener_->ResumeOutput(), S_OK);
    RenderSoundFrames(100);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    CloseHandle(event);
}

TEST_F(RuntimeFixture, ABufferIsQueuedUntilItHasPlayedOrIsDropped) {
    ISoundEmitter* e = MakeEmitter(15);
    HANDLE first = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE second = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    std::vector<uint8_t> a = Samples(100, 10);
    SoundBufferDesc da = Buffer(a, first);
    SoundBufferDesc db = Buffer(a, second);
    EXPECT_FALSE(e->IsQueued(first));
    e->SubmitBuffer(&da);
    e->SubmitBuffer(&db);
    EXPECT_TRUE(e->IsQueued(first));
    RenderSoundFrames(100);
    // The buffer stops counting as queued once its last frame has played, by the time its event
    // can be waited on. A flush removes the remaining buffer at once.
    EXPECT_FALSE(e->IsQueued(first)) << "played to its end before its event";
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(e->IsQueued(second));
    e->Flush();
    EXPECT_FALSE(e->IsQueued(second));
    CloseHandle(first);
    CloseHandle(second);
}

TEST_F(RuntimeFixture, TheVirtualClockDrivesTheHeadlessOutput) {
    auto& headless = static_cast<HeadlessBackend&>(backend_.Get());
    ISoundEmitter* e = MakeEmitter(15);
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    std::vector<uint8_t> a = Samples(2205, 10);  // 100 ms
    SoundBufferDesc da = Buffer(a, event);
    e->SubmitBuffer(&da);
    // At 22,050 Hz, 99 ms is short of the buffer's 2205 frames. After Sleep moves the virtual
    // clock by 1 ms to reach 100 ms, exactly 2205 frames have been rendered and the event fires.
    headless.Time().Advance(99);
    (void)GetTickCount();
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    Sleep(1);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(GetSoundRuntimeRecord().framesRendered, 2205u);
    CloseHandle(event);
}

// A headless run asked to record (WARDHALL_SOUND_FILE) from the output's opening on.
class RecordingFixture : public RuntimeFixture {
protected:
    void SetUp() override {
        // The variable is set before the base SetUp so it is already in place when the output
        // opens.
        ASSERT_EQ(setenv("WARDHALL_SOUND_FILE", file_.c_str(), 1), 0);
        RuntimeFixture::SetUp();
    }
    void TearDown() override {
        // The source is a global callback, so it is cleared before the base TearDown closes the
        // output; the variable is removed only after that.
        SetRecordingSource(nullptr);
        RuntimeFixture::TearDown();
        unsetenv("WARDHALL_SOUND_FILE");
    }

    testkit::ScopedTempDir dir_;
    // file_ is declared after dir_, so the directory exists before the path is taken from it.
    const std::string file_ = dir_.File("heard.wav");
};

struct SourceCall {
    size_t frames;
    uint32_t endMs;
    bool operator==(const SourceCall&) const = default;
};
// The source is a plain function pointer, so its calls are collected in this global, which each
// test clears before use.
std::vector<SourceCall> gSourceCalls;

// A mix interleaves two channels, so frames * 2 samples each get 100 added.
void AddHundred(int16_t* mix, size_t frames, uint32_t endMs) {
    gSourceCalls.push_back({frames, endMs});
    for (size_t i = 0; i < frames * 2; ++i)
        mix[i] = static_cast<int16_t>(mix[i] + 100);
}

// Reads an unsigned little-endian value of size bytes by walking from the last byte down; for
// example, the bytes 0x34 0x12 give 0x1234.
uint32_t Le(const std::string& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

// What the output renders goes into the file, the recording's source added in, each piece at
// the time its last frame falls on the clock; the header counts what was written.
TEST_F(RecordingFixture, TheHeadlessOutputRecordsWhatItRendersWithTheSourceOnItsTime) {
    auto& headless = static_cast<HeadlessBackend&>(backend_.Get());
    EXPECT_EQ(SoundRecordingFile(), file_);
    gSourceCalls.clear();
    SetRecordingSource(AddHundred);
    ISoundEmitter* e = MakeEmitter(15);
    std::vector<uint8_t> a = Samples(2205, 1000);  // 100 ms
    SoundBufferDesc da = Buffer(a, nullptr);
    e->SubmitBuffer(&da);
    // 400 ms at 22,050 Hz is 8820 frames. Each piece's end time is truncated to whole ms: 4096
    // frames end at 185.76 ms, giving 185, and 8192 end at 371.52, giving 371.
    headless.Time().Advance(400);
    (void)GetTickCount();
    // 8820 frames in pieces of at most 4096.
    EXPECT_EQ(gSourceCalls, (std::vector<SourceCall>{{4096, 185}, {4096, 371}, {628, 400}}));
    // Releasing everything closes the output, after which the header holds the written sizes; only
    // then is the file read.
    ReleaseAll();

    const std::string wave = testkit::ReadTextFile(file_);
    // The file is a 44-byte header followed by 8820 frames of 4 bytes each, two channels of 16
    // bits.
    ASSERT_EQ(wave.size(), 44u + 8820u * 4u);
    EXPECT_EQ(wave.substr(0, 4), "RIFF");
    // The RIFF size counts everything after its own eight bytes.
    EXPECT_EQ(Le(wave, 4, 4), wave.size() - 8);
    EXPECT_EQ(wave.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Le(wave, 20, 2), 1u);  // PCM
    EXPECT_EQ(Le(wave, 22, 2), 2u);
    EXPECT_EQ(Le(wave, 24, 4), kSoundRate);
    EXPECT_EQ(Le(wave, 34, 2), 16u);
    EXPECT_EQ(wave.substr(36, 4), "data");
    EXPECT_EQ(Le(wave, 40, 4), 8820u * 4u);
    // sample(i) indexes interleaved samples, so 2 * 2204 + 1 is the right channel of the buffer's
    // last frame, which holds 1000 + 100. From frame 2205 on, only the source's 100 remains.
    auto sample = [&](size_t i) { return static_cast<int16_t>(Le(wave, 44 + 2 * i, 2)); };
    EXPECT_EQ(sample(0), 1100);
    EXPECT_EQ(sample(2 * 2204 + 1), 1100);
    EXPECT_EQ(sample(2 * 2205), 100);
    EXPECT_EQ(sample(2 * 8819 + 1), 100);
}

// Without the variable the output keeps nothing and calls no source.
TEST_F(RuntimeFixture, AHeadlessRunRecordsNothingUnlessAsked) {
    auto& headless = static_cast<HeadlessBackend&>(backend_.Get());
    // Without the variable no file is named and the source is never called, yet 100 ms still
    // renders 2205 frames.
    EXPECT_EQ(SoundRecordingFile(), "");
    gSourceCalls.clear();
    SetRecordingSource(AddHundred);
    headless.Time().Advance(100);
    (void)GetTickCount();
    EXPECT_TRUE(gSourceCalls.empty());
    EXPECT_EQ(GetSoundRuntimeRecord().framesRendered, 2205u);
    SetRecordingSource(nullptr);
}

// The loudness per ear of one sample value played by an emitter placed as given.
std::pair<int32_t, int32_t> Ears(ISoundEmitter* e, float x, float y, float z) {
    e->SetPosition(x, y, z);
    std::vector<uint8_t> a = Samples(10, 10000);
    SoundBufferDesc da = Buffer(a, nullptr);
    // The record is cleared just before submitting, so the peaks returned are those of this
    // buffer's 10 frames alone.
    ClearSoundRuntimeRecord();
    e->SubmitBuffer(&da);
    RenderSoundFrames(10);
    const SoundRuntimeRecord r = GetSoundRuntimeRecord();
    return {r.peakLeft, r.peakRight};
}

TEST_F(RuntimeFixture, PlacementSetsTheEarsAndDistanceFadesByTheModel) {
    ISoundEmitter* e = MakeEmitter(1);
    SoundModel model;
    // Full loudness is kept within 2 and falls to nothing at 10. At a distance of 6 the gain is
    // (10 - 6) / (10 - 2) = 0.5, giving 5000.
    model.innerBack = model.innerFront = 2;
    model.outerBack = model.outerFront = 10;
    model.intensity = 1;
    e->SetModel(&model);
    listener_->SetPosition(0, 0, 0);
    listener_->SetOrientation(0, 0, 1, 0, 1, 0);                // the camera's own axes
    EXPECT_EQ(Ears(e, 0, 0, 1), std::make_pair(10000, 10000));  // ahead, inside
    auto right = Ears(e, 1, 0, 0);
    EXPECT_EQ(right.second, 10000);
    EXPECT_EQ(right.first, 0);
    auto left = Ears(e, -1, 0, 0);
    EXPECT_EQ(left.first, 10000);
    EXPECT_EQ(left.second, 0);
    EXPECT_EQ(Ears(e, 0, 0, 6), std::make_pair(5000, 5000));  // half way out
    EXPECT_EQ(Ears(e, 0, 0, 12), std::make_pair(0, 0));       // beyond the outer range
    // A flat emitter ignores the place.
    ISoundEmitter* flat = MakeEmitter(15);
    flat->SetModel(&model);
    // The flat emitter stays at full loudness even 50 away, but it still takes the model's
    // intensity and its mute.
    EXPECT_EQ(Ears(flat, 50, 0, 0), std::make_pair(10000, 10000));
    model.intensity = 0.5f;
    flat->SetModel(&model);
    EXPECT_EQ(Ears(flat, 0, 0, 0), std::make_pair(5000, 5000));
    flat->SetMute(1);
    EXPECT_EQ(Ears(flat, 0, 0, 0), std::make_pair(0, 0));
}

// The camera is left-handed: right = up x front. Each row turns the listener and places a
// source to its left, right, ahead or behind.
TEST_F(RuntimeFixture, TheEarsFollowTheLeftHandedCamera) {
    ISoundEmitter* e = MakeEmitter(1);
    SoundModel model;
    model.innerBack = model.innerFront = 5;
    model.outerBack = model.outerFront = 10;
    model.intensity = 1;
    e->SetModel(&model);
    listener_->SetPosition(0, 0, 0);
    struct Case {
        float front[3];
        float source[3];
        std::pair<int32_t, int32_t> ears;
    };
    // With up (0,1,0), up x front gives the right ear's direction. For front (0,0,1) right is +x;
    // for front (1,0,0) it is -z; for front (0,0,-1) it is -x. A source within the inner range of
    // 5 is not faded, so ahead and behind sound full in both ears.
    const Case cases[] = {
        {{0, 0, 1}, {-1, 0, 0}, {10000, 0}},      // left
        {{0, 0, 1}, {1, 0, 0}, {0, 10000}},       // right
        {{0, 0, 1}, {0, 0, 1}, {10000, 10000}},   // ahead
        {{0, 0, 1}, {0, 0, -1}, {10000, 10000}},  // behind
        {{1, 0, 0}, {0, 0, 1}, {10000, 0}},       // turned right: +z is now on the left
        {{1, 0, 0}, {0, 0, -1}, {0, 10000}},
        {{0, 0, -1}, {1, 0, 0}, {10000, 0}},  // turned round
    };
    for (const Case& c : cases) {
        listener_->SetOrientation(c.front[0], c.front[1], c.front[2], 0, 1, 0);
        EXPECT_EQ(Ears(e, c.source[0], c.source[1], c.source[2]), c.ears)
            << "front " << c.front[0] << " " << c.front[2] << " source " << c.source[0] << " "
            << c.source[2];
    }
}

TEST_F(RuntimeFixture, EmittersTakeOnlyTheOnePlaybackFormat) {
    void* object = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_SoundEmitter, nullptr, CLSCTX_INPROC_SERVER, IID_ISoundEmitter,
                               &object),
              S_OK);
    auto* e = static_cast<ISoundEmitter*>(object);
    WAVEFORMATEX stereo;
    stereo.channels = 2;
    SoundEmitterDesc desc;
    desc.format = &stereo;
    // Initialize returns a failing HRESULT for two channels and for a listener in place of the
    // runtime; with the default format and the runtime it succeeds. This emitter is not in
    // emitters_, so it is released here.
    EXPECT_LT(e->Initialize(&desc, unknown_), 0);
    WAVEFORMATEX good;
    desc.format = &good;
    EXPECT_LT(e->Initialize(&desc, listener_), 0) << "not the runtime";
    EXPECT_EQ(e->Initialize(&desc, unknown_), S_OK);
    SoundModel model;
    model.size = 20;
    EXPECT_LT(e->SetModel(&model), 0);
    e->Release();
}

TEST(SoundRuntime, NothingIsCreatedWithoutComponentInitialisation) {
    void* object = nullptr;
    // Without CoInitialize nothing is created and the out pointer is set to null.
    EXPECT_EQ(CoCreateInstance(CLSID_SoundRuntime, nullptr, CLSCTX_INPROC_SERVER, IID_ISoundRuntime,
                               &object),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    // A second CoInitialize returns S_FALSE and still has to be matched, hence the two
    // CoUninitialize calls.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    GUID unknownClass{1, 2, 3, {}};
    EXPECT_EQ(CoCreateInstance(unknownClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
              REGDB_E_CLASSNOTREG);
    CoUninitialize();
    CoUninitialize();
}

}  // namespace
