/*
 * Builds game-message bytes for tests: the header with its size, and payload pieces.
 */
#include "testkit/net_message_writer.h"

#include <cstring>

#include "testkit/byte_writer.h"

namespace testkit {

std::vector<uint8_t> WriteNetMessage(int code, int32_t param, const std::vector<uint8_t>& payload) {
    ByteWriter w;
    // The header takes 20 bytes (size 4, filler 8, code 2, spare 2, parameter 4), so an 8-byte
    // payload gives 28.
    w.U32(static_cast<uint32_t>(20 + payload.size()));
    w.Fill(8, 0xEE);
    w.U16(static_cast<uint32_t>(code));
    w.U16(0);
    w.U32(static_cast<uint32_t>(param));
    w.Bytes(payload);
    return w.Take();
}

std::vector<uint8_t> NetValues(std::initializer_list<int32_t> values) {
    ByteWriter w;
    for (int32_t v : values)
        w.U32(static_cast<uint32_t>(v));
    return w.Take();
}

std::vector<uint8_t> NetText(const char* text) {
    return std::vector<uint8_t>(text, text + std::strlen(text) + 1);
}

void SetNetMessageSize(std::vector<uint8_t>& message, int32_t size) {
    // A message shorter than the size field is grown to 4 bytes first; -1 goes in as FF FF FF FF.
    if (message.size() < 4) message.resize(4);
    for (int i = 0; i < 4; ++i)
        message[i] = static_cast<uint8_t>(static_cast<uint32_t>(size) >> (8 * i));
}

}  // namespace testkit
