// libFuzzer entry point for the examine table: the input is a whole exam.dat; every record the
// head counts is parsed, and a few beyond.
#include <cstddef>
#include <cstdint>
#include <span>

#include "game/exam_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> table(data, size);
    const int count = ExamRecordCount(table);
    ExamRecord record;
    for (int n = -1; n < count + 2 && n < 4096; ++n)
        if (ParseExamRecord(table, n, record))
            (void)ExamNarrationPath("C:\\DATA\\EXAM\\EXAM.007", record.items[0], record.flags);
    return 0;
}
