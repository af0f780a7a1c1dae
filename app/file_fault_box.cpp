/*
 * Takes the noted files of one fault kind as a list and shows them in a modal OK box, putting the
 * list in place of the first %s in the string-table text; nothing shows when no files are noted or
 * no resources are loaded.
 */
#include "app/file_fault_box.h"

#include <string>

#include "core/file_faults.h"
#include "windows/msg_box.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"

namespace {

constexpr unsigned long kOkBox = 2;

void Tell(FileFault fault, int textId) {
    const std::string files = TakeFileFaults(fault);
    if (files.empty() || pgRes == nullptr) return;
    // The text's "%s" stands for the list.
    std::string text = pgRes->GetString(textId);
    if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, files);
    MsgBox(text.c_str(), pgRes->GetString(kStrFileError), kOkBox).DoModal();
}

}  // namespace

void TellFileFaults() {
    Tell(FileFault::kNotRead, kStrFilesNotRead);
    Tell(FileFault::kNotSaved, kStrFilesNotSaved);
}

void TellUnsavedFiles() {
    Tell(FileFault::kNotSaved, kStrFilesNotSaved);
}
