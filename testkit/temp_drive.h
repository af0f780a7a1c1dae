// A temporary host directory mapped as a drive letter for the length of a test, with the drive
// table, current and program directory put back afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives.h"

namespace testkit {

class TempDrive {
public:
    // Maps 'letter' to a new empty directory and makes its root the current directory.
    explicit TempDrive(char letter = 'C', uint32_t type = plat::DRIVE_FIXED,
                       std::string label = "WARDHALL");
    ~TempDrive();
    TempDrive(const TempDrive&) = delete;
    TempDrive& operator=(const TempDrive&) = delete;

    // Maps another letter to a new subdirectory of this one; returns its host directory.
    std::string AddDrive(char letter, uint32_t type, std::string label, bool mediaPresent = true);

    const std::string& HostDir() const { return dir_; }
    // The host path of a '/'-separated path below the drive's root (an absolute one as is).
    std::string Host(std::string_view relative) const;
    // Writes a host file (making its directories) or reads one; "" when it is missing.
    void Put(std::string_view relative, std::string_view bytes) const;
    std::string Get(std::string_view relative) const;
    bool Exists(std::string_view relative) const;

private:
    plat::ScopedDriveTable saved_;
    std::string dir_;
    std::vector<std::string> extraDirs_;
};

}  // namespace testkit
