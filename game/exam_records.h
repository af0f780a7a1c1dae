// The examine table exam.dat: an 8-byte head whose bytes 1-2 hold the record count, then one
// 20-byte record per item (record n for item n) listing what examining the item changes and
// where its examine file lies. Also the names of an item's narration file.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

inline constexpr int kExamHeadSize = 8;
inline constexpr int kExamRecordSize = 20;

// Record flags.
inline constexpr uint8_t kExamHasNarration = 0x01;
inline constexpr uint8_t kExamTextPage = 0x10;

inline constexpr int16_t kExamNone = -1;   // item, byte variable and event fields
inline constexpr uint8_t kExamNoId = 255;  // topic and destination fields

struct ExamRecord {
    // -1 none; the examined item itself keeps it; any other item is added.
    std::array<int16_t, 4> items{-1, -1, -1, -1};
    int16_t byteVar = kExamNone;
    uint8_t value = 0;
    std::array<uint8_t, 2> topics{kExamNoId, kExamNoId};
    std::array<uint8_t, 2> destinations{kExamNoId, kExamNoId};
    uint8_t flags = 0;
    uint8_t discMask = 0;
    uint8_t file = 0;  // nonzero: the examine file is an animation or a movie
    int16_t event = kExamNone;
};

// The record count of a table held in memory; 0 when the head is incomplete or the count is
// not positive.
int ExamRecordCount(std::span<const uint8_t> table);
// Record n of a table held in memory; false when n is not below the count or the record lies
// past the end of the bytes.
[[nodiscard]] bool ParseExamRecord(std::span<const uint8_t> table, int n, ExamRecord& out);

// The narration of the examine file 'examPath' of 'item': "ExamW" with the file's extension in
// the same directory (items 182-189 share ".182"); variant n >= 1 is "ExamW<n>". Empty when the
// path has no extension.
std::string ExamNarrationPath(const std::string& examPath, int item, int variant);
