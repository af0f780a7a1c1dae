/*
 * Reads a picture's raw bytes into a unique_ptr array through the global file manager. It tries a
 * member of a named library, a plain file, or the capitalised name as a member of
 * gGraphicsLibrary, in that order, and a size of 0 always comes with an empty array.
 * NoteBrokenPicture is the step after a decoder rejects such bytes: it reports the failure and
 * records the source file as damaged.
 */
#include "graphics/picture_bytes.h"

#include <cctype>
#include <new>
#include <string>

#include "core/debug_log.h"
#include "core/file_faults.h"
#include "core/file_manager.h"

namespace {

// One read of fileSize bytes; the count actually read is returned, so a short read gives fewer
// bytes. A non-positive size, a failed allocation or a read giving nothing yields 0, possibly with
// the buffer still held, which ReadPictureBytes then drops.
int32_t ReadPlainFile(FileEntry* file, std::unique_ptr<uint8_t[]>& bytes) {
    const int32_t size = file->fileSize;
    if (size <= 0) return 0;
    bytes.reset(new (std::nothrow) uint8_t[size]);
    if (!bytes) return 0;
    const int32_t got = pgFileManager->Read(file, bytes.get(), size);
    return got > 0 ? got : 0;
}

}  // namespace

int32_t ReadMemberBytes(FileEntry* library, const char* name, std::unique_ptr<uint8_t[]>& bytes) {
    bytes.reset();
    if (pgFileManager == nullptr || library == nullptr || name == nullptr) return 0;
    uint8_t* buffer = nullptr;
    const int32_t size = pgFileManager->ReadMember(library, name, &buffer);
    bytes.reset(buffer);  // the buffer is ours also when the read failed
    if (size > 0) return size;
    bytes.reset();
    return 0;
}

int32_t ReadPictureBytes(const char* name, const char* library, std::unique_ptr<uint8_t[]>& bytes,
                         std::string* source) {
    bytes.reset();
    if (pgFileManager == nullptr || name == nullptr) return 0;
    int32_t size = 0;
    if (library != nullptr) {
        if (FileEntry* entry = pgFileManager->Open(library, plat::OF_READ)) {
            size = ReadMemberBytes(entry, name, bytes);
            // The source names the library even when its member could not be read.
            if (source != nullptr) *source = entry->name;
            pgFileManager->Close(entry);
        }
    } else if (FileEntry* file = pgFileManager->Open(name, plat::OF_READ)) {
        size = ReadPlainFile(file, bytes);
        if (source != nullptr) *source = file->name;
        pgFileManager->Close(file);
    } else if (gGraphicsLibrary != nullptr) {
        // Members of the main library are looked up capitalised: "title.tga" is asked for as
        // "TITLE.TGA".
        std::string upper(name);
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        size = ReadMemberBytes(gGraphicsLibrary, upper.c_str(), bytes);
        if (source != nullptr) *source = gGraphicsLibrary->name;
    }
    // Also reached when no file or library opened, so the debug line covers every failed path.
    if (size == 0) {
        bytes.reset();
        DebugPrint(1, "Picture %s%s%s: no data\n", library ? library : "", library ? ":" : "",
                   name);
    }
    return size;
}

void NoteBrokenPicture(const std::string& source, const char* name) {
    ReportFailure("Picture %s of %s is damaged\n", name != nullptr ? name : "", source.c_str());
    NoteFileFault(FileFault::kNotRead, source, FaultReason::kDamaged);
}
