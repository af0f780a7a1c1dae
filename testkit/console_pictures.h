// The console's pictures, plain and recognisable: "console.gif" (a trapezoid of dark wood on
// magenta, the faces of the nine shown buttons painted in) and the ten two-frame buttons
// "connew.gif" ... "conchat.gif" (pressed above, released below), each face filling its shape.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "testkit/library_writer.h"
#include "testkit/rgb_image.h"

namespace testkit {

inline constexpr uint32_t kConsoleFace = 0x4A3424;
inline constexpr uint32_t kConsoleButtonFace = 0x7A6040;
inline constexpr uint32_t kConsoleButtonPressed = 0xC8A050;

// Writes a button's name centred on (cx, top) in palette entry 'ink'; may be empty (no names).
using ConsoleLabeller =
    std::function<void(IndexedImage&, int cx, int top, const std::string&, uint8_t ink)>;

// The pictures for the screen width (800, else the 640 layout).
std::vector<LibraryMember> ConsolePanelPictures(int screenWidth,
                                                const ConsoleLabeller& label = nullptr);

}  // namespace testkit
