// A file manager still holding files when the process exits: its destructor closes them
// through the platform's tables, which must still be there whatever order statics die in.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/debug_log.h"
#include "core/file_manager.h"
#include "testkit/temp_drive.h"

namespace {

TEST(FileManagerAtExit, FilesStillOpenAtExitAreClosedSafely) {
    // A fresh process, so that the platform's tables are made after the file manager.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static FileManager files(16);
            static testkit::TempDrive drive{'C'};
            drive.Put("LEFT.DAT", "open at exit");
            gnDebugLevel = 1;  // the destructor reports what it closes
            if (files.Open("C:\\LEFT.DAT", plat::OF_READ) == nullptr) std::exit(3);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
