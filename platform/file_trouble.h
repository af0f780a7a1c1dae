// What stands in the way of a game file, as the host tells it: the reason a file could not be
// read or written, in a few kinds that can be put to the player in plain words.
#pragma once

#include <cstdint>
#include <string_view>

namespace plat {

enum class FileTrouble : uint8_t {
    kNone,            // nothing the host objects to: the bytes themselves are at fault
    kMissing,         // nothing of that name
    kFolderMissing,   // a folder on its path does not exist
    kFolder,          // a folder of that name
    kNotAFile,        // a device, a pipe or a socket of that name
    kNoAccess,        // the host does not let the program read it
    kTooLarge,        // 2 GiB or more, or larger than the program may make a file
    kReadOnlyFile,    // the file may not be changed
    kReadOnlyFolder,  // its folder may not be changed
    kReadOnlyDisk,    // the disk may not be changed
    kDiskFull,        // no room left on the disk
};

// Why the file at a game path cannot be opened and read.
FileTrouble ReadTrouble(std::string_view gamePath);
// Why a file could not be read, given the error number a refused whole-file read left (EFBIG for
// one over the size limit, EINVAL for one that is not a plain file); kNone when it says nothing.
FileTrouble ReadTroubleOfError(int error);
// Why it could not be written, given the system's error number of the failed write.
FileTrouble WriteTrouble(std::string_view gamePath, int error);

}  // namespace plat
