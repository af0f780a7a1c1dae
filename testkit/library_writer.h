// Writes library archives (.LS): a "~INDEX~" member whose data is the directory, then every
// member as a header and its stored bytes. Both the "LSls" form and the "MDmd" variant, whose
// headers carry 67 more bytes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testkit/lzw_encoder.h"

namespace testkit {

struct LibraryMember {
    LibraryMember(std::string name, std::string data, bool lzw = false, LzwOptions options = {})
        : name(std::move(name)), data(std::move(data)), lzw(lzw), lzwOptions(options) {}

    std::string name;  // at most 12 characters
    std::string data;
    bool lzw = false;
    LzwOptions lzwOptions;  // its scramble flag sets the member's scramble flag too
    // Written in place of the packed stream when not empty (damaged streams for tests).
    std::vector<uint8_t> packedOverride;
    int32_t unpackedOverride = -1;
    int scrambleFlag = -1;  // the header's flag when >= 0, else whether the bytes are scrambled  //
                            // written in place of the real unpacked size when >= 0
};

std::vector<uint8_t> WriteLibrary(const std::vector<LibraryMember>& members, bool variant = false);
// Writes the library to a host file; false when it cannot be written.
bool WriteLibraryFile(const std::string& hostPath, const std::vector<LibraryMember>& members,
                      bool variant = false);

}  // namespace testkit
