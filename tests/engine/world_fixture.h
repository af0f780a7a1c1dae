// Puts the kit's world files on a temporary drive for the engine tests.
#pragma once

#include <filesystem>
#include <string>

#include "testkit/temp_drive.h"
#include "testkit/world_writer.h"

namespace enginetest {

// Writes 'files' as <dir>/<stem>.* below the drive's root (making the directory).
inline void PutWorld(const testkit::TempDrive& drive, const testkit::WorldFiles& files,
                     const std::string& dir, const std::string& stem) {
    std::filesystem::create_directories(drive.Host(dir));
    ASSERT_TRUE(testkit::WriteWorldFiles(files, drive.Host(dir), stem));
}

inline void PutFile(const testkit::TempDrive& drive, const std::string& relative,
                    const std::vector<uint8_t>& bytes) {
    drive.Put(relative, std::string(bytes.begin(), bytes.end()));
}

}  // namespace enginetest
