/*
 * Serialises exam.dat: a zero byte, the 16-bit record count, five zero bytes, then each ExamRow's
 * fields in declaration order, words little-endian through the shared byte writer.
 */
#include "testkit/exam_table_writer.h"

#include "testkit/byte_writer.h"

namespace testkit {

std::vector<uint8_t> ExamTableBytes(const std::vector<ExamRow>& rows, int count) {
    ByteWriter w;
    w.U8(0);
    w.U16(static_cast<uint16_t>(count < 0 ? static_cast<int>(rows.size()) : count));
    w.Fill(5, 0);
    for (const ExamRow& row : rows) {
        for (const int16_t item : row.items)
            w.U16(static_cast<uint16_t>(item));
        w.U16(static_cast<uint16_t>(row.byteVar));
        w.U8(row.value);
        w.U8(row.topics[0]);
        w.U8(row.topics[1]);
        w.U8(row.destinations[0]);
        w.U8(row.destinations[1]);
        w.U8(row.flags);
        w.U8(row.discMask);
        w.U8(row.file);
        w.U16(static_cast<uint16_t>(row.event));
    }
    return w.Take();
}

}  // namespace testkit
