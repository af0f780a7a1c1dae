// A drive with a file manager for picture tests: pictures written as plain files or library
// members, and the main picture library installed as the game installs it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_manager.h"
#include "testkit/library_writer.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"

class PictureFixture : public testing::Test {
protected:
    PictureFixture() = default;
    ~PictureFixture() override {
        gGraphicsLibrary = nullptr;
        EXPECT_EQ(files.CloseAll(), 0);
    }

    static std::string Bytes(const std::vector<uint8_t>& bytes) {
        return std::string(bytes.begin(), bytes.end());
    }
    void PutFile(const char* name, const std::vector<uint8_t>& bytes) {
        drive.Put(name, Bytes(bytes));
    }
    void PutLibrary(const char* name, const std::vector<testkit::LibraryMember>& members) {
        ASSERT_TRUE(testkit::WriteLibraryFile(drive.Host(name), members));
    }
    // Opens the library as the main picture library.
    void InstallGraphicsLibrary(const std::vector<testkit::LibraryMember>& members) {
        PutLibrary("GRAPHICS.LS", members);
        gGraphicsLibrary = files.Open("GRAPHICS.LS", plat::OF_READ);
        ASSERT_NE(gGraphicsLibrary, nullptr);
    }

    testkit::TempDrive drive{'C'};
    FileManager files{16};
    testkit::ScopedInstall<FileManager> installFiles{pgFileManager, &files};
};
