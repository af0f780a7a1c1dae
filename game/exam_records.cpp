/*
 * Reads examine records from an exam.dat held in memory, checking each against the count and the
 * byte length, and builds narration file names from an examine path.
 */
#include "game/exam_records.h"

#include <cstdio>

#include "core/byte_reader.h"
#include "core/debug_log.h"

int ExamRecordCount(std::span<const uint8_t> table) {
    if (table.size() < static_cast<size_t>(kExamHeadSize)) return 0;
    // The count is signed: bytes FF FF read as -1 and give 0 records.
    const int16_t count = static_cast<int16_t>(LeU16At(table, 1));
    return count > 0 ? count : 0;
}

bool ParseExamRecord(std::span<const uint8_t> table, int n, ExamRecord& out) {
    if (n < 0 || n >= ExamRecordCount(table)) return false;
    // Record n starts at 8 + 20n: record 3 covers bytes 68-87, so the table needs at least 88
    // bytes.
    const size_t at = static_cast<size_t>(kExamHeadSize) + static_cast<size_t>(n) * kExamRecordSize;
    if (at + kExamRecordSize > table.size()) {
        DebugPrint(1, "exam.dat: record %d lies past the end of the file\n", n);
        return false;
    }
    // Field order fixes the 20 bytes: eight of items, two of byte variable, one value, two topics,
    // two destinations, flags, disc mask, file, two of event; 'out' changes only when all are
    // read.
    ByteReader r(table.data() + at, kExamRecordSize);
    ExamRecord record;
    for (int16_t& item : record.items)
        item = r.I16();
    record.byteVar = r.I16();
    record.value = r.U8();
    for (uint8_t& topic : record.topics)
        topic = r.U8();
    for (uint8_t& destination : record.destinations)
        destination = r.U8();
    record.flags = r.U8();
    record.discMask = r.U8();
    record.file = r.U8();
    record.event = r.I16();
    if (r.Failed()) return false;
    out = record;
    return true;
}

std::string ExamNarrationPath(const std::string& examPath, int item, int variant) {
    const size_t slash = examPath.find_last_of("\\/");
    const size_t dot = examPath.find_last_of('.');
    // A dot inside a directory name, as in 'A.B\EXAM', is no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    const std::string directory = slash == std::string::npos ? "" : examPath.substr(0, slash + 1);
    std::string extension = examPath.substr(dot);
    // The ledger pages all speak the first page's narration.
    if (item >= 182 && item <= 189) extension = ".182";
    std::string stem = "ExamW";
    if (variant >= 1) stem += std::to_string(variant);
    // 'E:\DATA\EXAM\EXAM.042' gives 'E:\DATA\EXAM\ExamW.042', variant 2 gives 'ExamW2.042', and
    // item 185 gives 'ExamW.182'.
    return directory + stem + extension;
}
