// A room's positioned sounds (.SND): the file image, kept whole, and one record per source whose
// data is the RIFF/WAVE image it names inside that file image.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "game/sound_source.h"

inline constexpr int kSoundFileHeaderSize = 64;
inline constexpr int kSoundRecordSize = 60;

class SoundSourceFile {
public:
    // Takes the file's bytes. Null, with a debug line, when the header, the offset table, a
    // record or the RIFF image a record names does not lie inside the file.
    [[nodiscard]] static std::unique_ptr<SoundSourceFile> Parse(std::vector<uint8_t> bytes);

    SoundSourceFile(const SoundSourceFile&) = delete;
    SoundSourceFile& operator=(const SoundSourceFile&) = delete;

    int32_t Count() const { return static_cast<int32_t>(sources_.size()); }
    // Record n, or null when n is not 0 .. Count() - 1.
    const SoundSource3D* Get(int32_t n) const {
        return n >= 0 && n < Count() ? &sources_[static_cast<size_t>(n)] : nullptr;
    }

private:
    SoundSourceFile() = default;
    // The records' data spans point into this; it is never resized after parsing.
    std::vector<uint8_t> image_;
    std::vector<SoundSource3D> sources_;
};
