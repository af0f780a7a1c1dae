// Writes help command files: a 274-byte header with the topic count at bytes 11-14, a table of
// topic head offsets (-1 for a missing topic), 264-byte topic heads (text offset, text length
// with its closing zero, kind, 256-byte title "title|keyword...") and the zero-ended texts.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testkit {

struct HelpTopic {
    std::string title;  // with "|keyword" parts
    std::string text;
    uint16_t kind = 1;  // 1 text, 2 movie, 3 title only
};

// Topic numbers 0 .. count - 1; numbers without an entry get a negative table entry. A count of
// 0 takes the highest topic number + 1.
std::vector<uint8_t> WriteHelpFile(const std::map<int, HelpTopic>& topics, int32_t count = 0);

}  // namespace testkit
