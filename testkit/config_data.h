// Stand-in pictures of the configuration screen, members of "graphics.ls": the 640 x 480
// background "cfg.gif", the tab faces "cfgtab.gif" (ten strips, each tab's normal then selected
// face, one colour per strip, named by the labeller when one is given), the slider pictures
// "cfga00.gif"-"cfga13.gif" and the brightness test picture "cfgtex.gif".
#pragma once

#include <vector>

#include "testkit/console_pictures.h"
#include "testkit/library_writer.h"

namespace testkit {

inline constexpr int kConfigTabFaceWidth = 90;
inline constexpr int kConfigTabStripHeight = 34;
inline constexpr uint32_t kConfigBackgroundColor = 0x303848;
inline constexpr uint32_t kConfigTabColor = 0x806040;
inline constexpr uint32_t kConfigTestColor = 0xA0A0A0;

// The names written on the tabs, in the order of the screen's pages.
inline constexpr const char* kConfigTabNames[] = {"Brightness", "Sound", "Keys", "Display",
                                                  "Drives"};

std::vector<LibraryMember> ConfigLibraryMembers(const ConsoleLabeller& label = nullptr);

}  // namespace testkit
