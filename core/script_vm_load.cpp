// Reading a program from its library. The library reader is not part of the build yet, so
// this reports the failure the room and scene loaders already handle.
#include "core/debug_log.h"
#include "core/script_vm.h"

int ScriptVM::LoadProgram(const char* library, const char* member) {
    DebugPrint(1, "ScriptVM::LoadProgram(%s, %s): library members cannot be read yet\n",
               library ? library : "(null)", member ? member : "(null)");
    return 0;
}
