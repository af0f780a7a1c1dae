// Game messages between players: a signed 32-bit total size, eight bytes no reader looks at, a
// 16-bit code, two spare bytes, a signed 32-bit parameter and the payload.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace testkit {

// The message with its size field giving its own length.
std::vector<uint8_t> WriteNetMessage(int code, int32_t param,
                                     const std::vector<uint8_t>& payload = {});
// Payload helpers: 32-bit little-endian values, and a text with its terminator.
std::vector<uint8_t> NetValues(std::initializer_list<int32_t> values);
std::vector<uint8_t> NetText(const char* text);
// Overwrites the size field (a message that lies about its length).
void SetNetMessageSize(std::vector<uint8_t>& message, int32_t size);

}  // namespace testkit
