// Scripted input for headless runs: one timed event a line, handed to a HeadlessBackend.
//
//   # a comment; blank lines are skipped
//   <ms> keydown <key>          <ms> keyup <key>         (key: A-Z, 0-9, a name, or a number)
//   <ms> move <x> <y>           <ms> wheel <steps> <x> <y>
//   <ms> down <left|right|middle> <x> <y>               <ms> up <button> <x> <y>
//   <ms> activate | deactivate | close
//   <ms> power <code>           <ms> syscommand <code>  (codes decimal or 0x hexadecimal)
//   <ms> frame                  the frame last shown, pointer and all, written as FRAMnnnn.TGA
//                               in the current folder (the screen dump leaves the pointer out)
//   <ms> still <quiet> <limit>  the lines after wait until no frame shown has differed from the
//                               one before for <quiet> ms (or <limit> ms have passed); each then
//                               comes as much later as the wait lasted
//
// Key names: BACK TAB RETURN SHIFT CONTROL ALT ESCAPE SPACE PRIOR NEXT END HOME LEFT UP RIGHT
// DOWN INSERT DELETE F1-F12.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

namespace plat {

class HeadlessBackend;

// Parses a whole script; on failure 'error' names the line and nothing is returned.
[[nodiscard]] bool ParseInputScript(std::string_view text, std::vector<InputEvent>& events,
                                    std::string& error);

// Reads a script file and injects its events; false, with a debug line, when it cannot.
[[nodiscard]] bool LoadInputScript(const std::string& path, HeadlessBackend& backend);

}  // namespace plat
