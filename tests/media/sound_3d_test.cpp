/*
 * Drives the 3D sound manager through the headless back end and checks what it leaves in the sound
 * runtime's record: emitters, listener, played buffers and sync handles. Most tests build the
 * manager with Manual() options, so no refill thread runs, and RunSound stands in for that thread
 * by rendering frames and then servicing refill events. Each channel owns two emitters, the flat
 * one at index 2n and the positioned one at 2n+1, and Emitter(n, which) reads them back from the
 * newest record. Tests that build several managers clear the record before each one, so that these
 * indexes refer to the new manager.
 */
#include "media/sound_3d.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "core/file_manager.h"
#include "platform/sync.h"
#include "sound_fixture.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"

namespace {

using soundtest::Emitter;
using soundtest::Manual;
using soundtest::OwnedSound;
using soundtest::PlayedBy;
using soundtest::RunSound;

// Takes the headless back end and the record cleared in SetUp from SoundTest and adds nothing of
// its own.
class Sound3DTest : public soundtest::SoundTest {};

TEST_F(Sound3DTest, ConstructionMakesElevenChannelsOfTwoEmitters) {
    // With a first argument of 3 the positioned emitters get flags 15; the next test shows that
    // another value gives 5.
    Sound3D sound(3, Manual());
    ASSERT_TRUE(sound.Ready());
    const plat::SoundRuntimeRecord record = plat::GetSoundRuntimeRecord();
    // Eleven channels, kStreamChannel included, with two emitters each make 22 entries.
    ASSERT_EQ(record.emitters.size(), 22u);
    for (int n = 0; n <= kStreamChannel; ++n) {
        EXPECT_EQ(Emitter(n, 0).flags, 15u);
        EXPECT_EQ(Emitter(n, 1).flags, 1u);
        // Every emitter starts muted, and a load later unmutes the one its sound uses.
        EXPECT_TRUE(Emitter(n, 0).muted);
        EXPECT_TRUE(Emitter(n, 1).muted);
        EXPECT_EQ(sound.GetState(n), kSoundFree);
    }
    EXPECT_TRUE(record.listener.initialised);
    const std::vector<std::string> log = plat::SoundRuntimeLog();
    // std::find compares whole strings, so any change to the wording of this log line fails the
    // test.
    EXPECT_NE(std::find(log.begin(), log.end(), "runtime environment size 20 flags 3"), log.end());
}

TEST_F(Sound3DTest, OtherDeviceTypesGiveThePositionedEmittersFlagsFive) {
    Sound3D sound(1, Manual());
    ASSERT_TRUE(sound.Ready());
    // Channel 4's positioned emitter stands for all of them here.
    EXPECT_EQ(Emitter(4, 1).flags, 5u);
}

// One set-up step, named for SCOPED_TRACE, and the fault that makes it fail, applied to a fresh
// SoundRuntimeFaults.
struct FailureCase {
    const char* name;
    std::function<void(plat::SoundRuntimeFaults&)> set;
};

TEST_F(Sound3DTest, EveryFailedSetUpStepLeavesASilentManagerAndUndoesWhatWasDone) {
    // createEmitterAt and initEmitterAt count emitters from 0 in creation order, so 21 is the last
    // positioned emitter, the stream channel's.
    const std::vector<FailureCase> cases = {
        {"component", [](auto& f) { f.coInitialize = true; }},
        {"runtime", [](auto& f) { f.createRuntime = true; }},
        {"device in use", [](auto& f) { f.openOutput = true; }},
        {"unknown", [](auto& f) { f.queryUnknown = true; }},
        {"listener", [](auto& f) { f.createListener = true; }},
        {"listener init", [](auto& f) { f.initListener = true; }},
        {"first emitter", [](auto& f) { f.createEmitterAt = 0; }},
        {"stream positioned emitter", [](auto& f) { f.createEmitterAt = 21; }},
        {"emitter init", [](auto& f) { f.initEmitterAt = 7; }},
    };
    testkit::TempDrive drive{'C'};
    FileManager files{16};
    // The file manager is installed as pgFileManager so that the test can check LoadStream closes
    // the file it is handed.
    testkit::ScopedInstall<FileManager> installFiles(pgFileManager, &files);
    // One sound shared by every case; a manager that is not ready must refuse it with -1.
    OwnedSound<> s(100);
    // Taken once, before any case, so that each case must come back to it; any event left open by
    // a failed construction shows up as a difference.
    const int handlesBefore = plat::OpenSyncHandleCount();
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        plat::SoundRuntimeFaults faults;
        c.set(faults);
        {
            // The faults hold only inside this scope, so the checks after it see what the
            // destroyed manager left behind.
            plat::ScopedSoundRuntimeFaults scoped(faults);
            Sound3D sound(3, Manual());
            EXPECT_FALSE(sound.Ready());
            EXPECT_EQ(sound.LoadSound(s.source, 1, -1), -1);
            drive.Put("SPEECH.WAV", "RIFF");
            FileEntry* file = files.Open("C:\\SPEECH.WAV", 0);
            ASSERT_NE(file, nullptr);
            // Even a manager that is not ready answers kStreamChannel and closes the file it was
            // given.
            EXPECT_EQ(sound.LoadStream(file), kStreamChannel);
            EXPECT_EQ(files.OpenCount(), 0) << "the stream's file is closed";
            EXPECT_EQ(sound.GetState(0), kSoundFree);
            // Both return 0 with no listener to reach, against 1 on a working manager.
            EXPECT_EQ(sound.SuspendOutput(), 0);
            EXPECT_EQ(sound.ResumeOutput(), 0);
            // On a silent manager these calls must do nothing, including not crashing.
            sound.Play(0);
            sound.SetMasterVolume(0.5f);
        }
        const plat::SoundRuntimeRecord after = plat::GetSoundRuntimeRecord();
        EXPECT_EQ(after.runtimes, 0);
        EXPECT_TRUE(after.emitters.empty());
        EXPECT_FALSE(after.listener.exists);
        EXPECT_FALSE(after.outputOpen);
        EXPECT_EQ(plat::OpenSyncHandleCount(), handlesBefore);
        // Component initialisation is balanced: nothing may be created now.
        void* object = nullptr;
        // CO_E_NOTINITIALIZED shows that every successful component initialisation was matched by
        // an uninitialisation.
        EXPECT_EQ(
            plat::CoCreateInstance(plat::CLSID_SoundRuntime, nullptr, plat::CLSCTX_INPROC_SERVER,
                                   plat::IID_ISoundRuntime, &object),
            plat::CO_E_NOTINITIALIZED);
    }
}

TEST_F(Sound3DTest, AFailedEventCreationFailsConstructionAfterTryingThemAll) {
    const int handlesBefore = plat::OpenSyncHandleCount();
    {
        // Event creations after the 20th fail, yet the manager goes on to try the rest, so 20
        // handles stay open while it lives.
        plat::ScopedEventCreationLimit limit(20);
        Sound3D sound(3, Manual());
        EXPECT_FALSE(sound.Ready());
        // Construction keeps the events it did create until the destructor closes them.
        EXPECT_EQ(plat::OpenSyncHandleCount(), handlesBefore + 20);
    }
    EXPECT_EQ(plat::OpenSyncHandleCount(), handlesBefore);
    EXPECT_TRUE(plat::GetSoundRuntimeRecord().emitters.empty());
}

TEST_F(Sound3DTest, ASoundIsStoppedAfterLoadPlaysAfterPlayAndIsFreeAfterItsEnd) {
    Sound3D sound(3, Manual());
    // Three full 4096-sample blocks and a 100-sample tail, so the last block is short.
    OwnedSound<> s(4096 * 3 + 100);
    const int n = sound.LoadSound(s.source, 1, -1);
    ASSERT_EQ(n, 0);
    EXPECT_EQ(sound.GetState(n), kSoundStopped);
    EXPECT_FALSE(Emitter(n, 0).muted);
    sound.Play(n);
    EXPECT_EQ(sound.GetState(n), kSoundPlaying);
    // Twice the sound's length in frames leaves room for every block and the final end report.
    RunSound(sound, 4096 * 6);
    EXPECT_EQ(sound.GetState(n), kSoundFree);
    // Every block played, the last one included.
    EXPECT_EQ(PlayedBy(Emitter(n, 0).id), s.samples);
}

TEST_F(Sound3DTest, AOneBlockSoundSubmitsHalfZeroOnlyAndEndsOnItsReport) {
    Sound3D sound(3, Manual());
    OwnedSound<> s(1000);
    const int n = sound.LoadSound(s.source, 1, -1);
    sound.Play(n);
    // A single block fills only half 0, so one buffer is queued rather than two.
    EXPECT_EQ(Emitter(n, 0).queued, 1u);
    RunSound(sound, 1000);
    EXPECT_EQ(sound.GetState(n), kSoundFree);
    EXPECT_EQ(PlayedBy(Emitter(n, 0).id), s.samples);
}

TEST_F(Sound3DTest, AnEleventhSoundGetsNoChannelAndTheTenPlayOn) {
    Sound3D sound(3, Manual());
    std::vector<std::unique_ptr<OwnedSound<>>> sounds;
    for (int i = 0; i < 11; ++i)
        sounds.push_back(std::make_unique<OwnedSound<>>(3000, 1000, i + 1));
    for (int i = 0; i < 10; ++i) {
        // A loop count of -1 repeats endlessly, which keeps all ten playing through the whole run.
        EXPECT_EQ(sound.LoadSound(sounds[i]->source, -1, -1), i);
        sound.Play(i);
    }
    // The ten plain channels are busy and LoadSound does not hand out kStreamChannel, so the
    // eleventh gets -1.
    EXPECT_EQ(sound.LoadSound(sounds[10]->source, 1, -1), -1);
    RunSound(sound, 20000);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(sound.GetState(i), kSoundPlaying);
}

TEST_F(Sound3DTest, LoopCountsPlayTheDataThatManyTimesAndZeroRepeatsLikeMinusOne) {
    struct Case {
        int loops;
        int expectedPlays;  // -1: still playing
    };
    // Six lengths of the sound are rendered: a count of up to 3 ends well within that, while an
    // endless one produces at least four copies.
    for (const Case c : {Case{1, 1}, Case{3, 3}, Case{0, -1}, Case{-1, -1}}) {
        SCOPED_TRACE(c.loops);
        // Clearing the record lets each row's new manager take emitter indexes from 0.
        plat::ClearSoundRuntimeRecord();
        Sound3D sound(3, Manual());
        // 2500 samples in blocks of 1000 make blocks of 1000, 1000 and 500.
        OwnedSound<> s(2500, 1000);
        const int n = sound.LoadSound(s.source, c.loops, -1);
        sound.Play(n);
        RunSound(sound, 2500 * 6);
        std::vector<int16_t> played = PlayedBy(Emitter(n, 0).id);
        if (c.expectedPlays < 0) {
            EXPECT_EQ(sound.GetState(n), kSoundPlaying);
            EXPECT_GE(played.size(), s.samples.size() * 4);
        } else {
            EXPECT_EQ(sound.GetState(n), kSoundFree);
            std::vector<int16_t> expected;
            for (int i = 0; i < c.expectedPlays; ++i)
                expected.insert(expected.end(), s.samples.begin(), s.samples.end());
            EXPECT_EQ(played, expected);
        }
    }
}

TEST_F(Sound3DTest, ANextChannelStartsFromItsBeginningAndTheFirstBecomesFree) {
    Sound3D sound(3, Manual());
    OwnedSound<> second(3000, 1000, 2);
    OwnedSound<> first(1500, 1000, 1);
    const int b = sound.LoadSound(second.source, 1, -1);
    // The last argument names the channel that follows: when a ends, b starts from its first block
    // without a Play of its own.
    const int a = sound.LoadSound(first.source, 1, b);
    sound.Play(a);
    // 1500 frames cover a's blocks of 1000 and 500, so a has ended and b has started.
    RunSound(sound, 1500);
    EXPECT_EQ(sound.GetState(a), kSoundFree);
    EXPECT_EQ(sound.GetState(b), kSoundPlaying);
    RunSound(sound, 4000);
    EXPECT_EQ(sound.GetState(b), kSoundFree);
    // b's record holds its samples exactly once, from the beginning.
    EXPECT_EQ(PlayedBy(Emitter(b, 0).id), second.samples);
}

TEST_F(Sound3DTest, VolumesAreClampedAndDropThePositionedGain) {
    Sound3D sound(3, Manual());
    struct Case {
        float in;
        float out;
    };
    for (const Case c : {Case{2.0f, 1.0f}, Case{-1.0f, 0.0f}, Case{0.25f, 0.25f}}) {
        // Out-of-range values clamp to 0 to 1, and both emitters of the channel take the same
        // intensity.
        sound.SetVolume(2, c.in);
        EXPECT_FLOAT_EQ(Emitter(2, 0).model.intensity, c.out);
        EXPECT_FLOAT_EQ(Emitter(2, 1).model.intensity, c.out);
    }
    sound.SetVolume(2, 0.5f);
    // The master multiplies in: channel 2's 0.5 times 0.5 gives 0.25, while channel 7, never set,
    // shows the master alone.
    sound.SetMasterVolume(0.5f);
    EXPECT_FLOAT_EQ(sound.MasterVolume(), 0.5f);
    EXPECT_FLOAT_EQ(Emitter(2, 0).model.intensity, 0.25f);
    EXPECT_FLOAT_EQ(Emitter(7, 1).model.intensity, 0.5f);
    // The master is clamped the same way, so 3.0 reads back as 1.0.
    sound.SetMasterVolume(3.0f);
    EXPECT_FLOAT_EQ(sound.MasterVolume(), 1.0f);

    OwnedSound<SoundSource3D> placed(500);
    placed.source.flags = kSoundPositioned;
    placed.source.gain = 0.5f;
    // Loading applies the source's gain, 0.5 at master 1.0, but SetMasterVolume recomputes from
    // channel volume and master alone, so 0.8 replaces it.
    const int n = sound.LoadSound(placed.source, 1, -1);
    EXPECT_FLOAT_EQ(Emitter(n, 1).model.intensity, 0.5f);
    sound.SetMasterVolume(0.8f);
    EXPECT_FLOAT_EQ(Emitter(n, 1).model.intensity, 0.8f);
}

TEST_F(Sound3DTest, APositionedSoundIsPlacedWithZTurnedAndItsRangesReordered) {
    Sound3D sound(3, Manual());
    sound.SetMasterVolume(0.5f);
    OwnedSound<SoundSource3D> placed(500);
    placed.source.flags = kSoundPositioned;
    // z is negated on placement: 5 becomes -5, while x and y are unchanged.
    placed.source.position = {1, 2, 5};
    placed.source.direction = {0, 1, 0};
    placed.source.gain = 0.5f;
    // Ranges 0 to 3 land in innerBack, outerBack, innerFront and outerFront in that order, so 1,
    // 2, 3, 4 read back as 1, 3, 2, 4 in the order checked below.
    placed.source.ranges[0] = 1;
    placed.source.ranges[1] = 2;
    placed.source.ranges[2] = 3;
    placed.source.ranges[3] = 4;
    const int n = sound.LoadSound(placed.source, 1, -1);
    const plat::SoundEmitterState e = Emitter(n, 1);
    EXPECT_FALSE(e.muted);
    EXPECT_TRUE(Emitter(n, 0).muted);
    EXPECT_FLOAT_EQ(e.position[0], 1);
    EXPECT_FLOAT_EQ(e.position[1], 2);
    EXPECT_FLOAT_EQ(e.position[2], -5);
    EXPECT_FLOAT_EQ(e.orientation[1], 1);
    EXPECT_FLOAT_EQ(e.model.innerBack, 1);
    EXPECT_FLOAT_EQ(e.model.innerFront, 3);
    EXPECT_FLOAT_EQ(e.model.outerBack, 2);
    EXPECT_FLOAT_EQ(e.model.outerFront, 4);
    // Gain times master: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(e.model.intensity, 0.25f);
}

TEST_F(Sound3DTest, AFlagWithoutPositionedFieldsPlaysFlat) {
    Sound3D sound(3, Manual());
    OwnedSound<> plain(500);
    // The flag on a plain SoundSource, which has no positioned fields, still leaves the sound on
    // the flat emitter.
    plain.source.flags = kSoundPositioned;
    const int n = sound.LoadSound(plain.source, 1, -1);
    EXPECT_FALSE(Emitter(n, 0).muted);
    EXPECT_TRUE(Emitter(n, 1).muted);
    // A positioned record without the flag plays flat too.
    OwnedSound<SoundSource3D> unflagged(500);
    const int m = sound.LoadSound(unflagged.source, 1, -1);
    EXPECT_FALSE(Emitter(m, 0).muted);
    EXPECT_TRUE(Emitter(m, 1).muted);
}

// Positions of world objects by id; an id not in the map answers the zero vector.
struct ObjectTable : SoundObjectPositions {
    std::map<int32_t, SoundVector> at;
    SoundVector GetObjectPosition(int32_t object) const override {
        auto it = at.find(object);
        return it == at.end() ? SoundVector{} : it->second;
    }
};

TEST_F(Sound3DTest, AFollowingSoundTakesItsObjectsPositionUnchangedWhilePlaying) {
    Sound3D sound(3, Manual());
    OwnedSound<SoundSource3D> follower(20000, 4096);
    follower.source.flags = kSoundPositioned;
    // Object 3 makes this sound follow that object instead of using a fixed position.
    follower.source.object = 3;
    OwnedSound<SoundSource3D> still(20000, 4096, 2);
    still.source.flags = kSoundPositioned;
    still.source.position = {0, 0, 9};
    const int a = sound.LoadSound(follower.source, 1, -1);
    const int b = sound.LoadSound(still.source, 1, -1);
    ObjectTable world;
    world.at[3] = {4, 5, 6};
    // Before Play, UpdateEmitters leaves the follower's emitter where it was.
    sound.UpdateEmitters(world);
    EXPECT_FLOAT_EQ(Emitter(a, 1).position[2], 0) << "not playing yet";
    sound.Play(a);
    sound.Play(b);
    for (float z : {6.0f, 7.5f}) {
        world.at[3] = {4, 5, z};
        sound.UpdateEmitters(world);
        EXPECT_FLOAT_EQ(Emitter(a, 1).position[0], 4);
        // The object's z is taken unchanged, not negated, while b keeps its fixed position with z
        // negated to -9.
        EXPECT_FLOAT_EQ(Emitter(a, 1).position[2], z);
        EXPECT_FLOAT_EQ(Emitter(b, 1).position[2], -9);
    }
}

// A pause anywhere in a block resumes from that block's start: the part of it already heard is
// heard again, nothing is lost. Only buffers that played to their end are recorded, so the record
// holds every block once, in order, the interrupted one from its resumed play.
TEST_F(Sound3DTest, PauseAndResumeReplayTheInterruptedBlockFromItsStart) {
    // The pause points fall inside, at the boundaries of and just before the boundaries of the
    // five 4000-sample blocks.
    for (const size_t pauseAt : {2000, 4000, 5500, 9999, 15000, 19000}) {
        SCOPED_TRACE(pauseAt);
        plat::ClearSoundRuntimeRecord();
        Sound3D sound(3, Manual());
        OwnedSound<> s(4000 * 5, 4000);
        const int n = sound.LoadSound(s.source, 1, -1);
        sound.Play(n);
        RunSound(sound, pauseAt);
        sound.Pause(n);
        EXPECT_EQ(sound.GetState(n), kSoundPaused);
        // Pause empties the emitter's queue, so nothing more plays while paused.
        EXPECT_EQ(Emitter(n, 0).queued, 0u);
        // Rendering while paused must neither advance the sound nor end it.
        RunSound(sound, 8000);
        EXPECT_EQ(sound.GetState(n), kSoundPaused);
        sound.Resume(n);
        EXPECT_EQ(sound.GetState(n), kSoundPlaying);
        RunSound(sound, 4000 * 6);
        EXPECT_EQ(sound.GetState(n), kSoundFree);
        const std::vector<int16_t> played = PlayedBy(Emitter(n, 0).id);
        // The size check comes first so that a length mismatch gives a clearer message than the
        // comparison of contents.
        EXPECT_EQ(played.size(), s.samples.size());
        EXPECT_EQ(played, s.samples);
    }
}

// Paused after its last block played but before its end was reported, a sound resumes into its
// end: a sound that loops starts again, one that does not ends having played once.
TEST_F(Sound3DTest, ResumingASoundPausedAtItsEndLoopsOrEndsIt) {
    struct Case {
        int loops;
        int state;
        size_t plays;
    };
    // Endless loops and a count of 2 start over and play a second time; a count of 1 ends without
    // replaying.
    for (const Case c :
         {Case{-1, kSoundPlaying, 2}, Case{2, kSoundPlaying, 2}, Case{1, kSoundFree, 1}}) {
        SCOPED_TRACE(c.loops);
        plat::ClearSoundRuntimeRecord();
        Sound3D sound(3, Manual());
        OwnedSound<> s(1000, 1000);
        const int n = sound.LoadSound(s.source, c.loops, -1);
        sound.Play(n);
        // The only block renders without refill events being serviced, so its end report is still
        // pending when Pause comes.
        plat::RenderSoundFrames(1000);  // played, not yet reported
        sound.Pause(n);
        sound.Resume(n);
        // With a count of 1, Resume itself ends the sound: it is free before any further
        // rendering.
        EXPECT_EQ(sound.GetState(n), c.state);
        RunSound(sound, 1000);
        EXPECT_EQ(PlayedBy(Emitter(n, 0).id).size(), s.samples.size() * c.plays);
    }
}

TEST_F(Sound3DTest, StopHaltsWithoutReportsAndPlayRestartsFromTheBeginning) {
    Sound3D sound(3, Manual());
    OwnedSound<> s(3000, 1000);
    const int n = sound.LoadSound(s.source, 1, -1);
    sound.Play(n);
    // Stopped in the middle of the first block, whose buffer never plays to its end and so is not
    // recorded.
    RunSound(sound, 500);
    sound.Stop(n);
    EXPECT_EQ(sound.GetState(n), kSoundStopped);
    // Rendering after Stop raises no report that could change the state.
    RunSound(sound, 4000);
    EXPECT_EQ(sound.GetState(n), kSoundStopped);
    // Clearing drops the buffers from the first play, so the comparison sees only the restart.
    plat::ClearSoundRuntimeRecord();
    sound.Play(n);
    RunSound(sound, 4000);
    EXPECT_EQ(PlayedBy(Emitter(n, 0).id), s.samples);
    sound.Free(n);
    EXPECT_EQ(sound.GetState(n), kSoundFree);
}

// The refill thread takes a half's report from its event, then waits for the lock while the
// interface thread restarts the sound; the report it then hands in is stale. Each row restarts
// by a play, or by a pause and resume, with half 0's or half 1's report pending.
TEST_F(Sound3DTest, AReportTakenBeforeARestartDoesNotCutTheLastBlock) {
    struct Case {
        bool pause;
        int half;
    };
    for (const Case c : {Case{false, 0}, Case{false, 1}, Case{true, 0}, Case{true, 1}}) {
        SCOPED_TRACE(testing::Message() << c.pause << " " << c.half);
        plat::ClearSoundRuntimeRecord();
        Sound3D sound(3, Manual());
        // 9192 = 4096 + 4096 + 1000, so the third block is the short last one.
        OwnedSound<> s(9192);  // blocks of 4096, 4096 and 1000 samples
        const int n = sound.LoadSound(s.source, 1, -1);
        sound.Play(n);
        // 4096 frames finish half 0; 8192 finish both halves, and half 0's report is handled first
        // so that half 1's is the pending one.
        plat::RenderSoundFrames(c.half == 0 ? 4096 : 8192);  // the half's report is due
        // Refill event 2n + h belongs to half h of channel n.
        if (c.half == 1) sound.HandleRefillEvent(2 * n);
        if (c.pause) {
            sound.Pause(n);
            sound.Resume(n);
        } else {
            sound.Play(n);
        }
        plat::ClearSoundRuntimeRecord();
        // The stale report arrives after the restart and must not be taken as the end of the
        // restarted play.
        sound.HandleRefillEvent(2 * n + c.half);  // the report taken before the restart
        RunSound(sound, 4096 * 4);
        EXPECT_EQ(sound.GetState(n), kSoundFree);
        const std::vector<int16_t> played = PlayedBy(Emitter(n, 0).id);
        ASSERT_GE(played.size(), 1000u);
        // Whatever the restart started from, the sound plays on to its last sample.
        EXPECT_TRUE(std::equal(played.end() - 1000, played.end(), s.samples.end() - 1000));
        if (!c.pause) {
            // Play restarts from the first block, so exactly the sound's samples follow; pause and
            // resume replay from the interrupted block, so only the ending is checked for them.
            EXPECT_EQ(played.size(), 9192u);
        }
    }
}

TEST_F(Sound3DTest, ASoundFileThatDoesNotParseIsRefused) {
    Sound3D sound(3, Manual());
    OwnedSound<> s(1000);
    // Overwriting a byte of the header is enough to make parsing fail.
    s.image[8] = 'X';
    EXPECT_EQ(sound.LoadSound(s.source, 1, -1), -1);
    OwnedSound<> empty(1000);
    // An empty data span is refused the same way.
    empty.source.data = {};
    EXPECT_EQ(sound.LoadSound(empty.source, 1, -1), -1);
    // A refused load leaves channel 0 free.
    EXPECT_EQ(sound.GetState(0), kSoundFree);
}

TEST_F(Sound3DTest, DataRunsOnlyToTheDataChunksEndWithinTheImage) {
    Sound3D sound(3, Manual());
    OwnedSound<> s(3000, 1000);
    // A footer behind the RIFF content must not be read as blocks.
    s.image.insert(s.image.end(), {'T', 't', 'l', 'r', 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3});
    // insert may reallocate the image, so the span must be pointed at it again.
    s.Point();
    const int n = sound.LoadSound(s.source, 1, -1);
    sound.Play(n);
    RunSound(sound, 6000);
    EXPECT_EQ(sound.GetState(n), kSoundFree);
    EXPECT_EQ(PlayedBy(Emitter(n, 0).id), s.samples);
}

TEST_F(Sound3DTest, OperationsOutsideTheChannelsAreIgnored) {
    Sound3D sound(3, Manual());
    // -1 and values past the last channel, 11 and 1000, are ignored by every call.
    for (int n : {-1, 11, 1000}) {
        sound.Play(n);
        sound.Stop(n);
        sound.Pause(n);
        sound.SetVolume(n, 0.5f);
        EXPECT_EQ(sound.GetState(n), kSoundFree);
    }
}

TEST_F(Sound3DTest, SuspendAndResumeReachTheListener) {
    Sound3D sound(3, Manual());
    // 1 reports that the listener was reached.
    EXPECT_EQ(sound.SuspendOutput(), 1);
    EXPECT_TRUE(plat::GetSoundRuntimeRecord().listener.suspended);
    EXPECT_EQ(sound.ResumeOutput(), 1);
    EXPECT_FALSE(plat::GetSoundRuntimeRecord().listener.suspended);
    // Unlike emitter positions, the listener's z of 3 is stored without negation.
    sound.SetListener({1, 2, 3}, {0, 0, -1}, {0, 1, 0});
    EXPECT_FLOAT_EQ(plat::GetSoundRuntimeRecord().listener.position[2], 3);
}

TEST_F(Sound3DTest, DestroyingTheManagerWhileSoundsPlayEndsTheRefillThreadFirst) {
    testkit::TempDrive drive{'C'};
    FileManager files{16};
    testkit::ScopedInstall<FileManager> installFiles(pgFileManager, &files);
    // A speech file eight blocks long, streamed from the drive on kStreamChannel beside six
    // looping sounds.
    OwnedSound<> speech(4096 * 8, 4096, 9);
    drive.Put("SPEECH.WAV", std::string(speech.image.begin(), speech.image.end()));
    std::vector<std::unique_ptr<OwnedSound<>>> sounds;
    for (int round = 0; round < 3; ++round) {
        // Default options start the refill thread, so the destructor must end it while sounds and
        // the stream are still playing.
        Sound3D sound(3);
        ASSERT_TRUE(sound.Ready());
        for (int i = 0; i < 6; ++i) {
            // The sounds are kept in the outer vector, so their data outlives the manager that
            // plays them.
            sounds.push_back(std::make_unique<OwnedSound<>>(5000, 1200, i));
            sound.Play(sound.LoadSound(sounds.back()->source, -1, -1));
        }
        FileEntry* file = files.Open("C:\\SPEECH.WAV", 0);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(sound.LoadStream(file), kStreamChannel);
        sound.Play(kStreamChannel);
        // No ServiceRefillEvents here: the real thread answers the refills.
        for (int i = 0; i < 20; ++i)
            plat::RenderSoundFrames(700);
    }
    // Each manager closed its stream file and released its runtime.
    EXPECT_EQ(files.OpenCount(), 0);
    EXPECT_EQ(plat::GetSoundRuntimeRecord().runtimes, 0);
}

}  // namespace
