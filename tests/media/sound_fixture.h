// Shared set-up of the sound manager's tests: a headless back end, the runtime's record
// cleared, sounds built by the test kit, and a driver that renders the output half by half
// and answers the refills in between, as the refill thread would.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "media/sound_3d.h"
#include "platform/backend.h"
#include "platform/headless_backend.h"
#include "platform/sound_runtime.h"
#include "testkit/sound_file_writer.h"

namespace soundtest {

// A sound image and the record that points to it.
template <typename Source = SoundSource>
struct OwnedSound {
    std::vector<int16_t> samples;
    std::vector<uint8_t> image;
    Source source;

    OwnedSound(size_t count, size_t perBlock = 4096, int seed = 1)
        : samples(testkit::TestTone(count, seed)),
          image(testkit::WriteSoundFile(samples, perBlock)) {
        Point();
    }
    explicit OwnedSound(std::vector<uint8_t> bytes) : image(std::move(bytes)) { Point(); }
    void Point() { source.data = std::span<const uint8_t>(image); }
};

inline Sound3D::Options Manual() {
    Sound3D::Options options;
    options.startRefillThread = false;
    return options;
}

// Renders 'frames' frames in small pieces, answering the refills after each, so that a half
// is refilled before the other has played (the tests' blocks are longer than a piece).
inline void RunSound(Sound3D& sound, size_t frames) {
    constexpr size_t kPiece = 250;
    while (frames > 0) {
        const size_t piece = std::min<size_t>(frames, kPiece);
        plat::RenderSoundFrames(piece);
        sound.ServiceRefillEvents();
        frames -= piece;
    }
}

// Every sample that emitter 'id' played to the end of its buffers, in order.
inline std::vector<int16_t> PlayedBy(int id) {
    std::vector<int16_t> out;
    for (const plat::PlayedSoundBuffer& b : plat::PlayedSoundBuffers()) {
        if (b.emitter == id) out.insert(out.end(), b.samples.begin(), b.samples.end());
    }
    return out;
}

inline std::vector<uint32_t> BufferSizesBy(int id) {
    std::vector<uint32_t> out;
    for (const plat::PlayedSoundBuffer& b : plat::PlayedSoundBuffers()) {
        if (b.emitter == id) out.push_back(b.bytes);
    }
    return out;
}

// The flat (0) or positioned (1) emitter of a channel of the newest manager.
inline plat::SoundEmitterState Emitter(int channel, int which) {
    const plat::SoundRuntimeRecord record = plat::GetSoundRuntimeRecord();
    const size_t at = static_cast<size_t>(2 * channel + which);
    return at < record.emitters.size() ? record.emitters[at] : plat::SoundEmitterState{};
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override { plat::ClearSoundRuntimeRecord(); }

    plat::ScopedBackend backend_{std::make_unique<plat::HeadlessBackend>()};
};

}  // namespace soundtest
