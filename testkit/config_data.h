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
// The brightness page's test box: a keeper's head and shoulders in a grey barely lighter than
// the black around them, so that the figure shows only once the monitor's brightness is turned
// up far enough, as the page asks; a grey frame marks the box.
inline constexpr int kConfigTestWidth = 160;
inline constexpr int kConfigTestHeight = 120;
inline constexpr uint32_t kConfigTestGround = 0x000000;
inline constexpr uint32_t kConfigTestSilhouette = 0x181818;
inline constexpr uint32_t kConfigTestFrame = 0x808080;
// The head's middle and the shoulders' top in the picture.
inline constexpr int kConfigTestHeadX = 80;
inline constexpr int kConfigTestHeadY = 45;
inline constexpr int kConfigTestShouldersY = 70;

// The names written on the tabs, in the order of the screen's pages.
inline constexpr const char* kConfigTabNames[] = {"Brightness", "Sound", "Keys", "Display",
                                                  "Drives"};

std::vector<LibraryMember> ConfigLibraryMembers(const ConsoleLabeller& label = nullptr);

}  // namespace testkit
