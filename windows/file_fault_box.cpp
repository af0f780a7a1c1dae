/*
 * Turns the noted file faults into message boxes. For each kind, the notes are taken, listed as
 * file names with reasons and written into that kind's resource string at its first "%s". The
 * result is shown in a modal OK box titled with the file-error string. Without the resource object
 * nothing is shown.
 */
#include "windows/file_fault_box.h"

#include <cstring>
#include <string>

#include "windows/msg_box.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"

namespace {

constexpr unsigned long kOkBox = 2;

std::string ResourceText(int id) {
    // A missing string, or one answered with kInvalidStringId, gives "", so no marker text reaches
    // a box.
    if (pgRes == nullptr) return {};
    const char* text = pgRes->GetString(id);
    return text != nullptr && std::strcmp(text, kInvalidStringId) != 0 ? text : "";
}

// The text with its first "%s" replaced.
std::string FillIn(std::string text, const std::string& value) {
    if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, value);
    return text;
}

void Tell(FileFault fault, int textId) {
    if (pgRes == nullptr) return;
    const std::vector<FileFaultNote> notes = TakeFileFaults(fault);
    // No box for a kind with no notes.
    if (notes.empty()) return;
    const std::string text = FillIn(ResourceText(textId), FaultList(notes));
    MsgBox(text.c_str(), ResourceText(kStrFileError).c_str(), kOkBox).DoModal();
}

}  // namespace

std::string FaultReasonText(const FileFaultNote& note) {
    // Reason strings follow kStrFaultReasonFirst in the order of the FaultReason values; the
    // member name fills the reason's "%s".
    return FillIn(ResourceText(kStrFaultReasonFirst + static_cast<int>(note.reason)), note.member);
}

std::string FaultList(const std::vector<FileFaultNote>& notes) {
    std::string list;
    for (const FileFaultNote& note : notes) {
        if (!list.empty()) list += ", ";
        list += note.file;
        const std::string reason = FaultReasonText(note);
        if (!reason.empty()) list += " (" + reason + ")";
    }
    return list;
}

void TellFileFaults() {
    // One box per kind, in this fixed order.
    Tell(FileFault::kSettingsNotRead, kStrSettingsNotRead);
    Tell(FileFault::kRegistryNotRead, kStrRegistryNotRead);
    Tell(FileFault::kPlayerDamaged, kStrPlayerDamaged);
    Tell(FileFault::kNotRead, kStrFilesNotRead);
    Tell(FileFault::kLeftOut, kStrFilesLeftOut);
    Tell(FileFault::kNotSaved, kStrFilesNotSaved);
}

void TellUnsavedFiles() {
    Tell(FileFault::kNotSaved, kStrFilesNotSaved);
}

void TellFilesNeededToStart() {
    Tell(FileFault::kNotRead, kStrFilesNeeded);
}

void TellRefusedResumeSave(std::string_view file, FaultReason why, std::string_view keptAs) {
    if (pgRes == nullptr) return;
    // The list fills the first "%s"; when the file was kept elsewhere, the second "%s" then takes
    // the new name.
    const std::string list = FaultList({{FaultFileName(file), why, {}}});
    std::string text =
        FillIn(ResourceText(keptAs.empty() ? kStrResumeSaveKept : kStrResumeSaveKeptAs), list);
    if (!keptAs.empty()) text = FillIn(text, FaultFileName(keptAs));
    MsgBox(text.c_str(), ResourceText(kStrFileError).c_str(), kOkBox).DoModal();
    // A file counted as told is told only once, whichever kinds it was noted under.
    CountAsTold(FileFault::kNotRead, file);
    CountAsTold(FileFault::kLeftOut, file);
    if (keptAs.empty()) CountAsTold(FileFault::kNotSaved, file);
}
