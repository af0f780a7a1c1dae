// Writes the examine table exam.dat: an 8-byte head with the record count at bytes 1-2, then
// one 20-byte record per item.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace testkit {

struct ExamRow {
    std::array<int16_t, 4> items{-1, -1, -1, -1};
    int16_t byteVar = -1;
    uint8_t value = 0;
    std::array<uint8_t, 2> topics{255, 255};
    std::array<uint8_t, 2> destinations{255, 255};
    uint8_t flags = 0;  // 1 narration, 0x10 text page
    uint8_t discMask = 1;
    uint8_t file = 0;  // nonzero: animation or movie
    int16_t event = -1;
};

// Row n of 'rows' is the record of item n. 'count' -1 writes the number of rows; another
// value is stored as it is (to describe more records than the file holds).
std::vector<uint8_t> ExamTableBytes(const std::vector<ExamRow>& rows, int count = -1);

}  // namespace testkit
