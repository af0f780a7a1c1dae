// The bytes of a picture file: a library member, or a plain file with the main picture library
// as the fall-back. The one member reader of the picture readers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct FileEntry;

// With a library name, the member 'name' of that library; otherwise the plain file 'name', or
// when it does not open the capitalised name as a member of gGraphicsLibrary. The byte count,
// 0 when nothing could be read (then 'bytes' is empty).
// 'source', when given, is set to the file the bytes were read from (the library, or the plain
// file), as the player is told of it should they not make a picture.
int32_t ReadPictureBytes(const char* name, const char* library, std::unique_ptr<uint8_t[]>& bytes,
                         std::string* source = nullptr);

// The member 'name' of a library that is open already. The byte count, 0 when nothing could be
// read (then 'bytes' is empty).
int32_t ReadMemberBytes(FileEntry* library, const char* name, std::unique_ptr<uint8_t[]>& bytes);

// Bytes that were read but make no picture: the file they came from is damaged, and the player is
// told of it (once a run), with a debug line naming the picture.
void NoteBrokenPicture(const std::string& source, const char* name);
