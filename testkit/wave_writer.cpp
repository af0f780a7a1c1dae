/*
 * Lays out a RIFF/WAVE file in order: the header, the chunks listed before the format chunk, the
 * format fields plus any extra bytes, the chunks listed before data, and the data chunk. The RIFF
 * size is written last by patching offset 4. Each override replaces a computed size.
 */
#include "testkit/wave_writer.h"

#include "testkit/byte_writer.h"

namespace testkit {

namespace {

// Writes the tag, the byte count and the bytes, with no pad byte after an odd-sized body.
void Chunk(ByteWriter& out, const WaveChunk& chunk) {
    out.Text(chunk.tag);
    out.U32(static_cast<uint32_t>(chunk.bytes.size()));
    out.Bytes(chunk.bytes);
}

}  // namespace

std::vector<uint8_t> WriteWaveFile(std::span<const uint8_t> data, const WaveFileOptions& o) {
    ByteWriter out;
    out.Text("RIFF");
    out.U32(0);  // patched below
    out.Text(o.waveTag);
    for (const WaveChunk& chunk : o.beforeFormat)
        Chunk(out, chunk);
    out.Text("fmt ");
    const uint32_t formatSize = static_cast<uint32_t>(16 + o.formatExtra.size());
    out.U32(o.formatSizeOverride >= 0 ? static_cast<uint32_t>(o.formatSizeOverride) : formatSize);
    out.U16(o.formatTag);
    out.U16(o.channels);
    out.U32(o.samplesPerSecond);
    out.U32(o.bytesPerSecond);
    out.U16(o.blockAlign);
    out.U16(o.bitsPerSample);
    out.Bytes(o.formatExtra);
    for (const WaveChunk& chunk : o.beforeData)
        Chunk(out, chunk);
    out.Text("data");
    out.U32(o.dataSizeOverride >= 0 ? static_cast<uint32_t>(o.dataSizeOverride)
                                    : static_cast<uint32_t>(data.size()));
    out.Bytes(std::vector<uint8_t>(data.begin(), data.end()));
    // Counts every byte after the first eight. With a four-byte tag, no extra chunks and 100 data
    // bytes, that is 4 + 24 + 108 = 136.
    const uint32_t riffSize = static_cast<uint32_t>(out.Size() - 8);
    out.PatchU32(4, o.riffSizeOverride >= 0 ? static_cast<uint32_t>(o.riffSizeOverride) : riffSize);
    return out.Take();
}

}  // namespace testkit
