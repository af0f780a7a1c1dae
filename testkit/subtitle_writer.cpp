/*
 * Builds the subtitle chunk body first so its size is known, then writes the RIFF and chunk
 * headers in front of it. The override fields and cutAt let a test write counts and sizes that
 * differ from the content, or cut the file short.
 */
#include "testkit/subtitle_writer.h"

#include "testkit/byte_writer.h"

namespace testkit {

std::vector<uint8_t> WriteSubtitledMovie(const SubtitleFileSpec& spec) {
    ByteWriter body;
    body.U32(0);
    body.U32(0);
    body.U32(spec.trackCount);
    body.U32(spec.entryCountField.value_or(static_cast<uint32_t>(spec.entries.size())));
    body.Fill(16, 0);
    // At most 4096 descriptors are written, even when the count field says more. Each descriptor
    // is its index followed by 68 spaces.
    for (uint32_t t = 0; t < spec.trackCount && t < 4096; ++t) {
        body.U32(t);
        body.Fill(68, 0x20);
    }
    for (const SubtitleEntrySpec& e : spec.entries) {
        const auto size = static_cast<uint32_t>(20 + e.text.size() + (e.terminated ? 1 : 0));
        body.U32(e.sizeField.value_or(size));
        body.U32(static_cast<uint32_t>(e.first));
        body.U32(static_cast<uint32_t>(e.last));
        body.U32(e.style);
        body.U32(static_cast<uint32_t>(e.track));
        body.Text(e.text);
        if (e.terminated) body.U8(0);
    }
    ByteWriter file;
    file.Text("RIFF");
    // 4 bytes for "AVI " plus the chunk's 8-byte id and size.
    file.U32(static_cast<uint32_t>(4 + 8 + body.Size()));
    file.Text("AVI ");
    file.Text(spec.subtitleChunk ? "SUBT" : "LIST");
    file.U32(static_cast<uint32_t>(body.Size()));
    file.Bytes(body.Data());
    std::vector<uint8_t> bytes = file.Take();
    if (spec.cutAt < bytes.size()) bytes.resize(spec.cutAt);
    return bytes;
}

}  // namespace testkit
