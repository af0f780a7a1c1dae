/*
 * ReadPng and WritePng move pictures between PNG files and RgbPicture through libpng's simplified
 * png_image interface, always as packed 8-bit RGB. Reading happens in two steps: the first opens
 * the file and learns its size, the second converts and decodes into a buffer sized for RGB.
 * Writing first creates the parent folders, then encodes into a stdio file that FileCloser closes.
 */
#include "tests/screens/png_file.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace screens {
namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

}  // namespace

bool ReadPng(const std::filesystem::path& path, RgbPicture& out, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = path.string() + ": " + image.message;
        return false;
    }
    // The format has to be set between begin_read and finish_read so libpng converts any layout to
    // RGB; PNG_IMAGE_SIZE then gives width * height * 3 bytes.
    image.format = PNG_FORMAT_RGB;
    RgbPicture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 asks for packed rows, top row first, as RgbPicture expects.
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
        error = path.string() + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    // 'out' is only replaced on success, so a failed read leaves it as it was.
    out = std::move(picture);
    return true;
}

bool WritePng(const std::filesystem::path& path, const RgbPicture& picture) {
    std::error_code ignored;
    // A failure here is not reported directly; it shows up as fopen failing below.
    std::filesystem::create_directories(path.parent_path(), ignored);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    const bool written =
        png_image_write_to_stdio(&image, file.get(), 0, picture.rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    // The flush result is checked so a write error still buffered in the FILE is reported; the
    // close itself happens afterwards, in FileCloser.
    return written && std::fflush(file.get()) == 0;
}

}  // namespace screens
