// The MIDI library's calls of one name since its log was last cleared, without their times: what
// the music's tests compare.
#pragma once

#include <string>
#include <vector>

#include "platform/midi_library.h"

namespace testkit {

inline std::vector<std::string> MidiCalls(const std::string& name) {
    std::vector<std::string> calls;
    for (const std::string& line : plat::MidiCallLog()) {
        const size_t at = line.find(' ');
        const std::string call = at == std::string::npos ? line : line.substr(at + 1);
        if (call.rfind(name + "(", 0) == 0) calls.push_back(call);
    }
    return calls;
}

}  // namespace testkit
