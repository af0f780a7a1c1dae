// The bytes of a picture file: a library member, or a plain file with the main picture library
// as the fall-back. Shared by the picture readers.
#pragma once

#include <cstdint>
#include <memory>

// With a library name, the member 'name' of that library; otherwise the plain file 'name', or
// when it does not open the capitalised name as a member of gGraphicsLibrary. The byte count,
// 0 when nothing could be read (then 'bytes' is empty).
int32_t ReadPictureBytes(const char* name, const char* library, std::unique_ptr<uint8_t[]>& bytes);
