// Reading a program from its library through the file manager.
#include "core/debug_log.h"
#include "core/file_manager.h"
#include "game/script_vm.h"
#include "platform/files.h"

// The member is unpacked straight into the program buffer; one that does not fit is refused
// instead of overrunning it.
int ScriptVM::LoadProgram(const char* library, const char* member) {
    ForgetProgram();
    FileEntry* file = pgFileManager ? pgFileManager->Open(library, plat::OF_READ) : nullptr;
    if (!file) {
        DebugPrint(1, "ScriptVM: library %s cannot be opened\n", library ? library : "(null)");
        return 0;
    }
    const int32_t size =
        pgFileManager->ReadMemberInto(file, member, program_.get(), kScriptProgramCapacity);
    pgFileManager->Close(file);
    if (size < 0) {
        DebugPrint(1, "ScriptVM: program %s of %s cannot be read or exceeds %d bytes\n",
                   member ? member : "(null)", library, kScriptProgramCapacity);
        return 0;
    }
    programSize_ = static_cast<size_t>(size);
    return 1;
}
