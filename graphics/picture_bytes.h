// The bytes of a picture file: a library member, or a plain file with the main picture library
// as the fall-back. The one member reader of the picture readers.
#pragma once

#include <cstdint>
#include <memory>

struct FileEntry;

// With a library name, the member 'name' of that library; otherwise the plain file 'name', or
// when it does not open the capitalised name as a member of gGraphicsLibrary. The byte count,
// 0 when nothing could be read (then 'bytes' is empty).
int32_t ReadPictureBytes(const char* name, const char* library, std::unique_ptr<uint8_t[]>& bytes);

// The member 'name' of a library that is open already. The byte count, 0 when nothing could be
// read (then 'bytes' is empty).
int32_t ReadMemberBytes(FileEntry* library, const char* name, std::unique_ptr<uint8_t[]>& bytes);
