// The text form of a module's resources, which the build compiles into the program's resource
// container. A script holds, in any order:
//
//   STRINGTABLE BEGIN 16002 "Only one copy ..." ... END
//   <id> DIALOG x, y, cx, cy
//     STYLE <flags>  EXSTYLE <flags>  CAPTION "text"  FONT points, "face"
//     CLASS <id or "name">  MENU <id or "name">
//   BEGIN
//     CONTROL "text" or number, id, <class>, <flags>, x, y, cx, cy [, <exflags>]
//   END
//   <id or name> <type> "file"          the file's bytes, relative to the script's folder
//   <id or name> <type> BEGIN <bytes> END   numbers 0-255 and "strings" (no terminator)
//
// <flags> are numbers and style names joined by '|', with NOT name to clear bits. Nothing is
// added to what a template's STYLE and CONTROL flags say, except DS_SETFONT, which FONT sets.
// Text is UTF-8 and must fit the game's 8-bit code page. Comments: // and /* */.
#pragma once

#include <string>
#include <string_view>

#include "platform/resource_module.h"

namespace plat {

struct ResourceScriptError {
    int line = 0;
    std::string message;
};

// Compiles one script into 'module'; 'folder' is where included files are looked for.
// False with the first error's line and message.
[[nodiscard]] bool CompileResourceScript(std::string_view text, const std::string& folder,
                                         ResourceModule& module, ResourceScriptError& error);

// The value of a style name ("WS_CHILD"); false when the name is not known.
bool LookUpStyleName(std::string_view name, uint32_t& value);

}  // namespace plat
