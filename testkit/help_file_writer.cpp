/*
 * Builds a help command file in memory as one byte vector. Topics are written in map order, and
 * the table entry for each topic number is the offset of its head. Each head's text offset is
 * counted up in the same order as the texts are written at the end.
 */
#include "testkit/help_file_writer.h"

#include <algorithm>

#include "testkit/byte_writer.h"

namespace testkit {

std::vector<uint8_t> WriteHelpFile(const std::map<int, HelpTopic>& topics, int32_t count) {
    if (count == 0 && !topics.empty()) count = topics.rbegin()->first + 1;
    const size_t tableAt = 274;
    // Table entries are 4 bytes each; with count 4, heads begin at 274 + 16 = 290. A negative
    // count gets no table entries.
    const size_t headsAt = tableAt + 4 * static_cast<size_t>(std::max(count, 0));
    // Heads first, one after another, then the texts.
    size_t textAt = headsAt + 264 * topics.size();
    ByteWriter out;
    out.Text("HELPFILE01\x1a");
    out.U32(static_cast<uint32_t>(count));
    out.Fill(274 - 15, 0);
    for (int32_t t = 0; t < count; ++t) {
        auto it = topics.find(t);
        // The map position is also the order heads are written, so 264 × position lands on this
        // topic's head.
        const size_t index = static_cast<size_t>(std::distance(topics.begin(), it));
        out.U32(it == topics.end() ? 0xFFFFFFFFu : static_cast<uint32_t>(headsAt + 264 * index));
    }
    for (const auto& [number, topic] : topics) {
        out.U32(static_cast<uint32_t>(textAt));
        out.U16(static_cast<uint32_t>(topic.text.size() + 1));
        out.U16(topic.kind);
        // Truncating to 255 keeps at least one zero in the 256-byte title field.
        std::string title = topic.title.substr(0, 255);
        out.Text(title);
        out.Fill(256 - title.size(), 0);
        textAt += topic.text.size() + 1;
    }
    for (const auto& [number, topic] : topics) {
        out.Text(topic.text);
        out.U8(0);
    }
    return out.Take();
}

}  // namespace testkit
