/*
 * Parses a room's positioned-sound file from bytes it takes ownership of. A header gives a record
 * count at offset 8 and, at offset 32, the offset of a table of 4-byte record offsets. Each
 * 60-byte record is copied into a SoundSource3D whose data span is the RIFF chunk it names inside
 * the same image. Every offset is checked with LeSpan::Covers before it is read, and the first
 * failure ends parsing with a debug line and null.
 */
#include "engine/sound_source_file.h"

#include <utility>

#include "core/debug_log.h"
#include "engine/le_span.h"

namespace {

// Three consecutive little-endian floats, x, y and z, at at, at + 4 and at + 8.
SoundVector VectorAt(LeSpan& in, int64_t at) {
    return {in.F32(at), in.F32(at + 4), in.F32(at + 8)};
}

// The extent of the RIFF image at 'offset': its 8-byte chunk header and the RIFF size after it.
// Empty when there is no RIFF chunk there or it runs past the file.
std::span<const uint8_t> RiffImageAt(std::span<const uint8_t> file, int64_t offset) {
    LeSpan in(file);
    if (!in.Covers(offset, 1, 8)) return {};
    const uint8_t* tag = file.data() + offset;
    if (tag[0] != 'R' || tag[1] != 'I' || tag[2] != 'F' || tag[3] != 'F') return {};
    // The extent is formed in 64 bits, so a stored size near 2^32 cannot wrap around before Covers
    // checks it.
    const int64_t extent = 8 + int64_t{in.U32(offset + 4)};
    if (!in.Covers(offset, 1, extent)) return {};
    return file.subspan(static_cast<size_t>(offset), static_cast<size_t>(extent));
}

}  // namespace

std::unique_ptr<SoundSourceFile> SoundSourceFile::Parse(std::vector<uint8_t> bytes) {
    std::unique_ptr<SoundSourceFile> file(new SoundSourceFile());
    // The bytes are moved in before any span is taken, so the data spans made below point into
    // image_.
    file->image_ = std::move(bytes);
    const std::span<const uint8_t> image(file->image_);
    LeSpan in(image);
    if (!in.Covers(0, 1, kSoundFileHeaderSize)) {
        DebugPrint(1, "Sound sources: file of %zu bytes is shorter than its header\n",
                   image.size());
        return nullptr;
    }
    const int32_t count = in.I32(8);
    const int32_t table = in.I32(32);
    if (!in.Covers(table, count, 4)) {
        DebugPrint(1, "Sound sources: table of %d records at %d is outside the file\n", count,
                   table);
        return nullptr;
    }
    file->sources_.resize(static_cast<size_t>(count));
    for (int32_t n = 0; n < count; ++n) {
        // Each table entry is the offset of one record; the record's fields run from flags at +0
        // to object at +56, with ranges at +36, +40, +44 and +48.
        const int64_t at = in.I32(table + 4 * int64_t{n});
        if (!in.Covers(at, 1, kSoundRecordSize)) {
            DebugPrint(1, "Sound sources: record %d at %lld is outside the file\n", n,
                       static_cast<long long>(at));
            return nullptr;
        }
        SoundSource3D& s = file->sources_[static_cast<size_t>(n)];
        s.flags = in.U32(at);
        const int32_t data = in.I32(at + 4);
        s.position = VectorAt(in, at + 8);
        s.direction = VectorAt(in, at + 20);
        s.gain = in.F32(at + 32);
        for (int r = 0; r < 4; ++r)
            s.ranges[r] = in.F32(at + 36 + 4 * r);
        s.unused = in.F32(at + 52);
        s.object = in.I32(at + 56);
        // A record whose data offset does not start a whole RIFF chunk inside the file fails the
        // whole parse; the partly filled file is then destroyed.
        s.data = RiffImageAt(image, data);
        if (s.data.empty()) {
            DebugPrint(1, "Sound sources: record %d names no whole RIFF image at %d\n", n, data);
            return nullptr;
        }
    }
    return file;
}
