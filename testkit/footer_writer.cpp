/*
 * Builds a file's tail of footer blocks and the data of a caption block. WriteFooterFile appends
 * each block's data, '!' padding and 16-byte trailer after the content. WriteCaptionBlock first
 * turns each entry's records into bytes with RecordBytes, so the sizes are known. It then writes
 * the header and index with running offsets, and puts all the record bytes after the index. Every
 * field with an override writes the override in place of the computed value.
 */
#include "testkit/footer_writer.h"

#include "testkit/byte_writer.h"

namespace testkit {

namespace {

std::vector<uint8_t> RecordBytes(const CaptionRecordSpec& r) {
    // Five 4-byte fields plus the text and an optional terminator: the text "Hi" with its zero
    // byte gives 23.
    const int32_t length = static_cast<int32_t>(20 + r.text.size() + (r.terminate ? 1 : 0));
    ByteWriter w;
    w.U32(static_cast<uint32_t>(r.lengthField.value_or(length)));
    w.U32(static_cast<uint32_t>(r.start));
    w.U32(static_cast<uint32_t>(r.end));
    w.U32(static_cast<uint32_t>(r.speaker));
    w.U32(static_cast<uint32_t>(r.track));
    w.Text(r.text);
    if (r.terminate) w.U8(0);
    return w.Take();
}

}  // namespace

std::vector<uint8_t> WriteFooterFile(const std::vector<uint8_t>& content,
                                     const std::vector<FooterBlockSpec>& blocks) {
    ByteWriter w;
    w.Bytes(content);
    for (const FooterBlockSpec& b : blocks) {
        const uint32_t size = static_cast<uint32_t>(b.data.size());
        // Finds the smallest multiple of 512 that is at least size + 17: 495 bytes fit in 512,
        // while 496 bytes need 1024.
        uint32_t padded = 512;
        while (padded < size + 17)
            padded += 512;
        if (b.paddedSize) padded = *b.paddedSize;
        w.Bytes(b.data);
        // Padding fills the block out to `padded` bytes, trailer included. An override smaller
        // than size + 16 gets no padding.
        if (padded >= size + 16) w.Fill(padded - size - 16, '!');
        w.U32(b.sizeField.value_or(size));
        w.U32(b.paddedField.value_or(padded));
        // Only the first four characters of the tag and the mark are written.
        w.Text(b.tag.substr(0, 4));
        w.Text(b.mark.substr(0, 4));
    }
    return w.Take();
}

std::vector<uint8_t> WriteCaptionBlock(int32_t format,
                                       const std::vector<CaptionEntrySpec>& entries) {
    std::vector<std::vector<uint8_t>> recordBytes;
    for (const CaptionEntrySpec& e : entries) {
        std::vector<uint8_t> bytes;
        for (const CaptionRecordSpec& r : e.records) {
            const std::vector<uint8_t> one = RecordBytes(r);
            bytes.insert(bytes.end(), one.begin(), one.end());
        }
        recordBytes.push_back(std::move(bytes));
    }
    ByteWriter w;
    w.U32(0);
    w.U32(static_cast<uint32_t>(format));
    w.Fill(24, 0);
    // Records start right after the 32-byte header and the index: with 2 entries, at 64.
    uint32_t offset = static_cast<uint32_t>(32 + 16 * entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const CaptionEntrySpec& e = entries[i];
        const uint32_t size = static_cast<uint32_t>(recordBytes[i].size());
        w.U32(static_cast<uint32_t>(e.offsetField.value_or(static_cast<int32_t>(offset))));
        w.U32(static_cast<uint32_t>(e.countField.value_or(static_cast<int32_t>(e.records.size()))));
        w.U32(static_cast<uint32_t>(e.sizeField.value_or(static_cast<int32_t>(size))));
        w.U32(0);
        offset += size;
    }
    for (const std::vector<uint8_t>& bytes : recordBytes)
        w.Bytes(bytes);
    return w.Take();
}

}  // namespace testkit
