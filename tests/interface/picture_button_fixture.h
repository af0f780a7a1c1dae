// A window manager over a 640 x 480 memory screen with a drive for pictures: plain files and
// library members written as TGA by the test kit, read in the screen's format.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../windows/window_fixture.h"
#include "core/file_manager.h"
#include "graphics/screen_canvas.h"
#include "testkit/library_writer.h"
#include "testkit/rgb_image.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"
#include "testkit/tga_writer.h"

class PictureButtonFixture : public WindowFixture {
protected:
    ~PictureButtonFixture() override { files_.CloseAll(); }

    static std::string Tga(const testkit::RgbImage& image) {
        testkit::TgaOptions o;
        o.depth = 24;
        const std::vector<uint8_t> bytes = testkit::WriteTga(image, o);
        return std::string(bytes.begin(), bytes.end());
    }
    // The screen's value of an 0xRRGGBB colour.
    uint32_t Value(uint32_t rgb) {
        return Screen()->SetColorRGB(static_cast<uint8_t>(rgb >> 16),
                                     static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
    }

    testkit::TempDrive drive_{'C'};
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
    testkit::ScopedInstall<Canvas> installScreen_{pgScreenCanvas, Screen()};
};
