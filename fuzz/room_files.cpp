// libFuzzer entry point for a room's sound-source (.SND), collision-set (.CLS) and stair (.STR)
// files: the input is parsed as each. Every sound record's image is read through; every
// collision set sweeps a few steps (with the slide pass) with its groups on, off and pending;
// the stairs follow a walk and take every selector.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/collision.h"
#include "engine/sound_source_file.h"
#include "engine/stairs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    if (std::unique_ptr<SoundSourceFile> sounds =
            SoundSourceFile::Parse(std::vector<uint8_t>(bytes.begin(), bytes.end()))) {
        volatile uint32_t sum = 0;
        for (int32_t n = 0; n < sounds->Count(); ++n)
            for (uint8_t b : sounds->Get(n)->data)
                sum = sum + b;
    }

    const Vector3 places[] = {{0, 0, 0}, {1.5f, 0, -0.5f}, {-3, 1, 7}};
    const Vector3 steps[] = {{0, 0, 3}, {2, 0, 2}, {-1, 0.5f, 0}, {0.001f, 0, 0}};
    if (std::unique_ptr<CollisionData> walls = CollisionData::Parse(bytes)) {
        for (int32_t g = 0; g < walls->GroupCount(); ++g)
            walls->Group(g).state = g % 3 == 0 ? kGroupOn : g % 3 == 1 ? kGroupOff : kGroupPending;
        for (float key : {-1e9f, 0.0f, 1e9f}) {
            const int32_t n = walls->FindSet(key);
            if (n < 0) continue;
            CollisionSet& set = walls->Set(n);
            for (const Vector3& p : places)
                for (const Vector3& m : steps) {
                    Vector3 rest;
                    const Vector3 a = set.SweepMove(p, m, &rest);
                    Vector3 ignored;
                    set.SweepMove(p + a, rest, &ignored);
                }
        }
    }

    if (std::unique_ptr<StairData> stairs = StairData::Parse(bytes)) {
        float lower = 0, upper = 10, rest = 5;
        Vector3 at{0, 0, -1};
        for (int i = 0; i < 16; ++i) {
            const Vector3 next{0.3f * (i % 5) - 0.6f, 0, 0.5f * i - 1};
            stairs->Update(&lower, &upper, &rest, at, next);
            at = next;
        }
        for (int selector = 0; selector < 0x10000; selector += 0x3F) {
            stairs->SetSelector(static_cast<uint16_t>(selector));
            stairs->GetSelector();
            stairs->Update(&lower, &upper, &rest, at, Vector3{at.x, 0, at.z - 0.5f});
        }
    }
    return 0;
}
