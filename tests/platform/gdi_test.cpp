// The drawing calls: bitmaps read from resources and files in every stored form, refused when
// damaged; contexts over bitmaps and over display surfaces, brushes, copies (stretched or not),
// clipping and the dialog font's text, checked pixel by pixel.
#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/debug_output.h"
#include "platform/memory_surface.h"
#include "platform/resource_module.h"
#include "testkit/dib_writer.h"
#include "testkit/temp_drive.h"

namespace {

using testkit::DibOptions;

// Colours are written as 0x00RRGGBB, the form that Px gives for a pixel.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kGrey = 0x808080;

// A 5 x 3 picture of four colours, as indices and as colours.
const std::vector<uint32_t> kPalette = {kRed, kGreen, kBlue, kGrey};
// The 15 indices are read row after row, five to a row.
const std::vector<uint32_t> kIndices = {0, 1, 2, 3, 0, 1, 1, 2, 2, 3, 3, 3, 0, 0, 1};
// Maps each index through the palette, giving the colours that every stored form must read back
// as.
std::vector<uint32_t> Colours() {
    std::vector<uint32_t> out;
    for (uint32_t i : kIndices)
        out.push_back(kPalette[i]);
    return out;
}

struct Form {
    const char* name;
    DibOptions options;
};

// Every form is written by WriteDib from the same picture, so each one must read back as the same
// 5 x 3 colours.
TEST(ReadDibTest, ReadsEveryStoredForm) {
    auto indexed = [](int bits) {
        DibOptions o;
        o.bits = bits;
        o.palette = kPalette;
        return o;
    };
    std::vector<Form> forms = {{"4 bits", indexed(4)}, {"8 bits", indexed(8)}};
    forms.push_back({"8 bits top-down", indexed(8)});
    forms.back().options.topDown = true;
    forms.push_back({"8 bits in a file", indexed(8)});
    forms.back().options.fileHeader = true;
    forms.push_back({"8 bits, colours not counted", indexed(8)});
    forms.back().options.countColours = false;
    // Without a colour count, a reader takes an 8-bit table to have 2^8 = 256 entries, so the
    // palette is padded out to that length.
    forms.back().options.palette.resize(256, 0);
    forms.push_back({"4 bits, core header", indexed(4)});
    forms.back().options.coreHeader = true;
    // The 4-bit core-header form is likewise padded to its full 16 entries.
    forms.back().options.palette.resize(16, 0);
    DibOptions rgb;
    forms.push_back({"24 bits", rgb});
    // push_back already took a copy of rgb, so this change affects only the 32-bit entry.
    rgb.bits = 32;
    forms.push_back({"32 bits", rgb});
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        // Forms of 8 bits or fewer store indices into the palette. Deeper forms store the colours
        // themselves.
        const bool isIndexed = form.options.bits <= 8;
        const auto bytes = testkit::WriteDib(5, 3, isIndexed ? kIndices : Colours(), form.options);
        plat::DibImage image;
        std::string error;
        ASSERT_TRUE(plat::ReadDib(bytes, image, error)) << error;
        EXPECT_EQ(image.width, 5);
        EXPECT_EQ(image.height, 3);
        EXPECT_EQ(image.pixels, Colours());
    }
}

// With 1 bit per pixel, each byte holds 8 pixels, the leftmost in the top bit. Pixel 9 is the
// second bit of byte 1, pixel 18 the third bit of byte 2, and 19 + 17 is x = 17 on the second row.
TEST(ReadDibTest, OneBitPixelsPackedFromTheLeft) {
    DibOptions o;
    o.bits = 1;
    o.palette = {0x000000, 0xFFFFFF};
    std::vector<uint32_t> values(19 * 2, 0);
    values[0] = values[9] = values[18] = values[19 + 17] = 1;
    plat::DibImage image;
    std::string error;
    ASSERT_TRUE(plat::ReadDib(testkit::WriteDib(19, 2, values, o), image, error)) << error;
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(image.pixels[i], values[i] ? 0xFFFFFFu : 0u) << i;
}

TEST(ReadDibTest, RefusesWhatItCannotRead) {
    DibOptions eight;
    eight.bits = 8;
    eight.palette = kPalette;
    const auto good = testkit::WriteDib(5, 3, kIndices, eight);
    plat::DibImage image;
    std::string error;
    // Every shortened copy fails.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(plat::ReadDib({good.data(), n}, image, error)) << n;

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Starts from the good 8-bit options and lets each case change the options or the width. It
    // then writes zero indices at that width, so only the change itself can make the read fail.
    auto with = [&](auto change) {
        DibOptions o = eight;
        int width = 5;
        change(o, width);
        std::vector<uint32_t> values(static_cast<size_t>(width) * 3, 0);
        return testkit::WriteDib(width, 3, values, o);
    };
    // Each case must be refused with a non-empty error. A 1-bit picture can index only 2 colours,
    // so a 4-colour table does not fit.
    std::vector<Case> cases = {
        {"two planes", with([](DibOptions& o, int&) { o.planes = 2; })},
        {"run-length packed", with([](DibOptions& o, int&) { o.compression = 1; })},
        {"16 bits", with([](DibOptions& o, int&) { o.bits = 16; })},
        {"too wide", with([](DibOptions&, int& w) { w = 5000; })},
        {"no width", with([](DibOptions&, int& w) { w = 0; })},
        {"more colours than indices", with([](DibOptions& o, int&) {
             o.bits = 1;
             o.palette = kPalette;
         })},
    };
    std::vector<uint8_t> odd = good;
    odd[0] = 20;  // an info header of no known size
    cases.push_back({"odd header", odd});
    for (const Case& c : cases) {
        EXPECT_FALSE(plat::ReadDib(c.bytes, image, error)) << c.name;
        // A refusal must say why, and the message is what callers pass on.
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

// Counts live GDI objects before and after each test, so a leaked object, or one freed twice,
// fails the teardown.
class GdiTest : public testing::Test {
protected:
    void SetUp() override { live_ = plat::LiveGdiObjects(); }
    void TearDown() override { EXPECT_EQ(plat::LiveGdiObjects(), live_); }
    int live_ = 0;
};

// Turns a COLORREF into 0x00RRGGBB so that pixels can be compared with the constants above.
uint32_t Px(plat::COLORREF c) {
    return static_cast<uint32_t>(plat::GetRValue(c) << 16 | plat::GetGValue(c) << 8 |
                                 plat::GetBValue(c));
}

TEST_F(GdiTest, BitmapsFromAModuleCopiedThroughMemoryContexts) {
    plat::ResourceModule module;
    DibOptions o;
    o.bits = 8;
    o.palette = kPalette;
    o.fileHeader = false;
    module.Add(plat::RT_BITMAP, 77, testkit::WriteDib(5, 3, kIndices, o));
    // No bitmap has id 78. Id 79 holds three bytes that are not a bitmap, and that resource is
    // refused as well.
    EXPECT_EQ(plat::LoadBitmap(&module, 78), nullptr);
    module.Add(plat::RT_BITMAP, 79, {1, 2, 3});
    EXPECT_EQ(plat::LoadBitmap(&module, 79), nullptr);

    plat::HBITMAP picture = plat::LoadBitmap(&module, 77);
    ASSERT_NE(picture, nullptr);
    plat::BITMAP info;
    // GetObject returns the number of bytes it filled in, here the whole BITMAP.
    ASSERT_EQ(plat::GetObject(picture, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 5);
    EXPECT_EQ(info.bmHeight, 3);

    plat::HDC source = plat::CreateCompatibleDC(nullptr);
    // SelectObject returns the context's previous bitmap. The test keeps it so that it can put it
    // back later.
    plat::HGDIOBJ old = plat::SelectObject(source, picture);
    ASSERT_NE(old, nullptr);
    // A bitmap that is still selected into a context cannot be deleted.
    EXPECT_FALSE(plat::DeleteObject(picture));  // still selected

    plat::HBITMAP canvas = plat::CreateCompatibleBitmap(nullptr, 10, 10);
    plat::HDC dest = plat::CreateCompatibleDC(nullptr);
    plat::HGDIOBJ oldDest = plat::SelectObject(dest, canvas);
    plat::HBRUSH white = plat::CreateSolidBrush(plat::RGB(255, 255, 255));
    const plat::RECT all{0, 0, 10, 10};
    EXPECT_EQ(plat::FillRect(dest, &all, white), 1);
    // Copied to (7, 8): only the top-left 3 x 2 fits.
    EXPECT_TRUE(plat::BitBlt(dest, 7, 8, 5, 3, source, 0, 0, plat::SRCCOPY));
    EXPECT_EQ(Px(plat::GetPixel(dest, 7, 8)), kRed);
    EXPECT_EQ(Px(plat::GetPixel(dest, 9, 8)), kBlue);
    EXPECT_EQ(Px(plat::GetPixel(dest, 8, 9)), kGreen);
    EXPECT_EQ(Px(plat::GetPixel(dest, 6, 8)), 0xFFFFFFu);
    // Column 10 is outside the 10-pixel-wide canvas, so no colour is given.
    EXPECT_EQ(plat::GetPixel(dest, 10, 8), plat::CLR_INVALID);
    EXPECT_FALSE(plat::BitBlt(dest, 0, 0, 1, 1, source, 0, 0, 0x00EE0086));  // only copies

    // Putting the old bitmap back returns the picture, and only after that does the delete
    // succeed.
    EXPECT_EQ(plat::SelectObject(source, old), picture);
    EXPECT_TRUE(plat::DeleteObject(picture));
    // A second delete of the same bitmap fails, and so does a second DeleteDC below.
    EXPECT_FALSE(plat::DeleteObject(picture));
    plat::SelectObject(dest, oldDest);
    EXPECT_TRUE(plat::DeleteObject(canvas));
    EXPECT_TRUE(plat::DeleteObject(white));
    EXPECT_TRUE(plat::DeleteDC(source));
    EXPECT_TRUE(plat::DeleteDC(dest));
    EXPECT_FALSE(plat::DeleteDC(dest));
    EXPECT_TRUE(plat::DeleteObject(plat::GetStockObject(plat::BLACK_BRUSH)));  // stays
    EXPECT_EQ(plat::GetSysColor(plat::COLOR_BTNFACE), plat::RGB(192, 192, 192));
}

// The context's origin sits at bitmap (5, 6), and the clip is given in bitmap coordinates. Any
// fill, however wide, touches only the 4 x 4 block x 5..8, y 6..9.
TEST_F(GdiTest, ABitmapContextDrawsFromItsOriginInsideItsClip) {
    plat::HBITMAP canvas = plat::CreateCompatibleBitmap(nullptr, 20, 20);
    plat::HDC dc = plat::CreateBitmapDC(canvas, 5, 6, plat::RECT{5, 6, 9, 10});
    const plat::RECT wide{-10, -10, 100, 100};
    EXPECT_EQ(plat::FillRect(dc, &wide, plat::GetSysColorBrush(plat::COLOR_HIGHLIGHT)), 1);
    // A fill with the null brush reports success but changes no pixel, which the pixel check
    // confirms.
    EXPECT_EQ(plat::FillRect(dc, &wide, plat::GetStockObject(plat::NULL_BRUSH)), 1);
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(plat::GetBitmapPixels(canvas, w, h, pixels));
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 5 && x < 9 && y >= 6 && y < 10;
            EXPECT_EQ(pixels[static_cast<size_t>(y) * 20 + x], inside ? 0x000080u : 0u)
                << x << "," << y;
        }
    }
    EXPECT_EQ(Px(plat::GetPixel(dc, 0, 0)), 0x000080u);  // context (0, 0) is bitmap (5, 6)
    // Context (4, 0) is bitmap (9, 6), just right of the clip, so no colour is given.
    EXPECT_EQ(plat::GetPixel(dc, 4, 0), plat::CLR_INVALID);
    plat::DeleteDC(dc);
    plat::DeleteObject(canvas);
}

TEST_F(GdiTest, TextInTheDialogFontWithOrWithoutItsBackground) {
    plat::HBITMAP canvas = plat::CreateCompatibleBitmap(nullptr, 40, 20);
    plat::HDC dc = plat::CreateBitmapDC(canvas, 0, 0, plat::RECT{0, 0, 40, 20});
    plat::SetTextColor(dc, plat::RGB(255, 0, 0));
    plat::SetBkColor(dc, plat::RGB(0, 0, 255));
    // '!' is one column: ink on rows 1-6 and 8-9 of its cell, nothing on row 7.
    EXPECT_TRUE(plat::TextOut(dc, 3, 2, "!", 1));
    // With the text at y = 2, row 1 of the cell is y = 3, in ink, and row 7 is y = 9, filled with
    // the background colour.
    EXPECT_EQ(Px(plat::GetPixel(dc, 3, 3)), kRed);
    EXPECT_EQ(Px(plat::GetPixel(dc, 3, 9)), kBlue);  // the opaque background
    // One pixel below the cell is untouched, so the background covers the cell and nothing more.
    EXPECT_EQ(Px(plat::GetPixel(dc, 3, 2 + plat::DialogFontHeight())), 0u);
    // SetBkMode returns the mode it replaces, which starts as OPAQUE.
    EXPECT_EQ(plat::SetBkMode(dc, plat::TRANSPARENT), plat::OPAQUE);
    EXPECT_TRUE(plat::TextOut(dc, 20, 2, "!", 1));
    EXPECT_EQ(Px(plat::GetPixel(dc, 20, 3)), kRed);
    EXPECT_EQ(Px(plat::GetPixel(dc, 20, 9)), 0u);  // left as it was
    plat::SIZE size;
    ASSERT_TRUE(plat::GetTextExtentPoint32(dc, "!!", 2, &size));
    // Two '!' measure 4, so each advances 2 pixels.
    EXPECT_EQ(size.cx, 4);
    EXPECT_EQ(size.cy, plat::DialogFontHeight());
    // Broken at spaces to the width: "!! !!" is 12 pixels, so two lines in 12.
    plat::RECT box{0, 0, 12, 60};
    // By the extent above, "!! !!" is 4 + space + 4 = 12, so the space is 4 wide. The three words
    // fit as "!! !!" and "!!", and DrawText returns the height of those two lines.
    EXPECT_EQ(plat::DrawText(dc, "!! !! !!", -1, &box, plat::DT_WORDBREAK),
              2 * plat::DialogFontHeight());
    // With DT_SINGLELINE the text is not broken, so the height is one line.
    EXPECT_EQ(plat::DrawText(dc, "!! !! !!", -1, &box, plat::DT_SINGLELINE),
              plat::DialogFontHeight());
    plat::DeleteDC(dc);
    plat::DeleteObject(canvas);
}

// A bitmap of the given 0x00RRGGBB pixels (rows top first), drawn through a memory context.
plat::HBITMAP BitmapOf(int width, int height, const std::vector<uint32_t>& pixels) {
    // The context is deleted before the bitmap is returned, so the bitmap is free to be selected
    // elsewhere or deleted.
    plat::HBITMAP bitmap = plat::CreateCompatibleBitmap(nullptr, width, height);
    plat::HDC dc = plat::CreateBitmapDC(bitmap, 0, 0, plat::RECT{0, 0, width, height});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            plat::SetPixel(dc, x, y, plat::RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF));
        }
    plat::DeleteDC(dc);
    return bitmap;
}

// A stored surface pixel of 2, 3 or 4 bytes.
uint32_t Stored(plat::MemorySurface& surface, int bits, int x, int y) {
    // 15-bit pixels take 2 bytes, like 16-bit ones. The bytes are put together with the lowest
    // first.
    const int bytes = bits == 15 ? 2 : bits / 8;
    const uint8_t* p = surface.Memory() + static_cast<ptrdiff_t>(y) * surface.Pitch() + x * bytes;
    uint32_t raw = 0;
    for (int i = 0; i < bytes; ++i)
        raw |= static_cast<uint32_t>(p[i]) << (8 * i);
    return raw;
}

// A colour as a surface of that depth stores it: each channel cut to its width.
uint32_t Encoded(uint32_t rgb, int bits) {
    const uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    // Each channel keeps only its top bits. At 16 bits, yellow 0xFFFF00 becomes 31 << 11 | 63 << 5
    // = 0xFFE0. At 15 bits it becomes 31 << 10 | 31 << 5 = 0x7FE0.
    if (bits == 15) return (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
    if (bits == 16) return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
    return rgb;  // 24 bits: blue, green, red bytes; 32: the same word
}

// The same text drawn into a bitmap gives the expected picture. At each depth, every stored
// surface pixel must equal that picture with each channel cut to the depth's width.
TEST_F(GdiTest, TextThroughASurfaceContextLooksAsInABitmapAtEveryDepth) {
    const char* text = "Skipped 12 frames";
    constexpr int kWidth = 120, kHeight = 20;
    // The same text in a bitmap is the picture the surface must show.
    plat::HBITMAP reference = plat::CreateCompatibleBitmap(nullptr, kWidth, kHeight);
    plat::HDC referenceDc = plat::CreateBitmapDC(reference, 0, 0, plat::RECT{0, 0, 200, 200});
    const plat::RECT all{0, 0, kWidth, kHeight};
    plat::FillRect(referenceDc, &all, plat::GetStockObject(plat::WHITE_BRUSH));
    plat::SetTextColor(referenceDc, plat::RGB(255, 255, 0));
    ASSERT_TRUE(plat::TextOut(referenceDc, 3, 4, text, 17));
    plat::DeleteDC(referenceDc);
    int w = 0, h = 0;
    std::vector<uint32_t> expected;
    ASSERT_TRUE(plat::GetBitmapPixels(reference, w, h, expected));
    plat::DeleteObject(reference);
    int ink = 0;
    for (uint32_t p : expected)
        ink += p == 0xFFFF00u;
    // More than 40 yellow pixels show that there is text to compare, so an empty picture cannot
    // match an empty surface.
    ASSERT_GT(ink, 40);  // the text is there to be compared

    for (const int bits : {15, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        plat::MemorySurface surface(kWidth, kHeight, bits);
        plat::HDC dc = nullptr;
        ASSERT_EQ(plat::GetSurfaceDC(&surface, &dc), plat::DD_OK);
        // The context leads back to the surface it was taken from.
        EXPECT_EQ(plat::SurfaceOfDC(dc), &surface);
        EXPECT_EQ(plat::FillRect(dc, &all, plat::GetStockObject(plat::WHITE_BRUSH)), 1);
        plat::SetTextColor(dc, plat::RGB(255, 255, 0));
        EXPECT_TRUE(plat::TextOut(dc, 3, 4, text, 17));
        // Locked only while each call drew.
        EXPECT_FALSE(surface.IsLocked());
        // Equal lock and unlock counts show that every lock taken while drawing was released.
        EXPECT_EQ(surface.LockCount(), surface.UnlockCount());
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ASSERT_EQ(Stored(surface, bits, x, y),
                          Encoded(expected[static_cast<size_t>(y) * kWidth + x], bits))
                    << x << "," << y;
        // Read back through the context as the colour it was drawn with.
        EXPECT_EQ(Px(plat::GetPixel(dc, 0, 0)), 0xFFFFFFu);
        EXPECT_EQ(plat::ReleaseSurfaceDC(&surface, dc), plat::DD_OK);
    }
}

TEST_F(GdiTest, SurfaceContextsAreReleasedOnlyWithTheirSurface) {
    plat::MemorySurface surface(8, 8, 16), other(8, 8, 16);
    plat::HDC dc = nullptr;
    // A null surface or a null place for the result is refused before any context is made.
    EXPECT_EQ(plat::GetSurfaceDC(nullptr, &dc), plat::DDERR_INVALIDPARAMS);
    EXPECT_EQ(plat::GetSurfaceDC(&surface, nullptr), plat::DDERR_INVALIDPARAMS);
    ASSERT_EQ(plat::GetSurfaceDC(&surface, &dc), plat::DD_OK);
    EXPECT_EQ(plat::LiveSurfaceDCs(), 1);
    // It draws into its surface alone.
    plat::HBITMAP bitmap = plat::CreateCompatibleBitmap(nullptr, 2, 2);
    // A surface context draws into its surface only, so selecting a bitmap into it is refused and
    // returns null.
    EXPECT_EQ(plat::SelectObject(dc, bitmap), nullptr);
    // A surface context is not deleted like other contexts. It ends only through ReleaseSurfaceDC
    // with its own surface, and a release with any other surface is refused.
    EXPECT_FALSE(plat::DeleteDC(dc));
    EXPECT_EQ(plat::ReleaseSurfaceDC(&other, dc), plat::DDERR_INVALIDPARAMS);
    // A surface whose locks fail draws nothing and says so.
    surface.SetLockFailure(true);
    // When the surface cannot be locked, drawing fails and the call returns false.
    EXPECT_FALSE(plat::TextOut(dc, 0, 0, "a", 1));
    surface.SetLockFailure(false);
    EXPECT_EQ(plat::ReleaseSurfaceDC(&surface, dc), plat::DD_OK);
    // After the first release the context is gone, so a second release is refused and the context
    // no longer maps to a surface.
    EXPECT_EQ(plat::ReleaseSurfaceDC(&surface, dc), plat::DDERR_INVALIDPARAMS);
    EXPECT_EQ(plat::LiveSurfaceDCs(), 0);
    EXPECT_EQ(plat::SurfaceOfDC(dc), nullptr);
    plat::DeleteObject(bitmap);
}

// Each destination pixel takes the source pixel its position scales down to, rounded down, and any
// pixel whose source falls outside the bitmap is left alone.
TEST_F(GdiTest, StretchedCopiesPickTheNearestSourcePixel) {
    // 3 x 2 source: a b c / d e f.
    const std::vector<uint32_t> source = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
    plat::HBITMAP picture = BitmapOf(3, 2, source);
    plat::HDC from = plat::CreateCompatibleDC(nullptr);
    plat::SelectObject(from, picture);
    struct Case {
        const char* name;
        int x, y, width, height, xSource, ySource, widthSource, heightSource;
        std::vector<uint32_t> expected;  // the 6 x 4 destination, 0xFF where untouched
    };
    // In the halved case, destination x 0 and 1 map to source x 0 and 3 / 2 rounded down to 1,
    // giving 0x10 and 0x20 at (4, 3) and (5, 3). In the partly-outside case, source column 2
    // exists but column 3 does not, so destination columns 2 and 3 keep 0xFF.
    const std::vector<Case> cases = {
        {"doubled", 0, 0, 6, 4, 0, 0, 3, 2, {0x10, 0x10, 0x20, 0x20, 0x30, 0x30, 0x10, 0x10,
                                             0x20, 0x20, 0x30, 0x30, 0x40, 0x40, 0x50, 0x50,
                                             0x60, 0x60, 0x40, 0x40, 0x50, 0x50, 0x60, 0x60}},
        {"halved into a corner", 4, 3, 2, 1, 0, 0, 3, 2, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                          0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x20}},
        {"a source rectangle partly outside leaves the rest",
         0,
         0,
         4,
         2,
         2,
         1,
         2,
         1,
         {0x60, 0x60, 0xFF, 0xFF, 0xFF, 0xFF, 0x60, 0x60, 0xFF, 0xFF, 0xFF, 0xFF,
          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"past the destination's edge is cut", 5, 3, 2, 2, 0, 0, 2, 2, {0xFF, 0xFF, 0xFF, 0xFF,
                                                                        0xFF, 0xFF, 0xFF, 0xFF,
                                                                        0xFF, 0xFF, 0xFF, 0xFF,
                                                                        0xFF, 0xFF, 0xFF, 0xFF,
                                                                        0xFF, 0xFF, 0xFF, 0xFF,
                                                                        0xFF, 0xFF, 0xFF, 0x10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::HBITMAP canvas = BitmapOf(6, 4, std::vector<uint32_t>(24, 0xFF));
        plat::HDC to = plat::CreateCompatibleDC(nullptr);
        plat::SelectObject(to, canvas);
        EXPECT_TRUE(plat::StretchBlt(to, c.x, c.y, c.width, c.height, from, c.xSource, c.ySource,
                                     c.widthSource, c.heightSource, plat::SRCCOPY));
        plat::DeleteDC(to);
        int w = 0, h = 0;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(plat::GetBitmapPixels(canvas, w, h, pixels));
        EXPECT_EQ(pixels, c.expected);
        plat::DeleteObject(canvas);
    }
    // A negative width, which would mirror the picture, is refused.
    EXPECT_FALSE(plat::StretchBlt(from, 0, 0, -3, 2, from, 0, 0, 3, 2, plat::SRCCOPY));  // mirror
    // Any raster operation other than SRCCOPY is refused.
    EXPECT_FALSE(plat::StretchBlt(from, 0, 0, 3, 2, from, 0, 0, 3, 2, 0x00EE0086));
    plat::DeleteDC(from);
    plat::DeleteObject(picture);
}

TEST_F(GdiTest, ACopyOntoASurfaceStretchesAndACopyWithinItSeesThePixelsAsTheyWere) {
    plat::HBITMAP picture = BitmapOf(2, 1, {kRed, kBlue});
    plat::HDC from = plat::CreateCompatibleDC(nullptr);
    plat::SelectObject(from, picture);
    plat::MemorySurface surface(8, 2, 16);
    plat::HDC dc = nullptr;
    ASSERT_EQ(plat::GetSurfaceDC(&surface, &dc), plat::DD_OK);
    // Stretching 2 x 1 to 8 x 2 makes columns 0 to 3 red and columns 4 to 7 blue. At 16 bits, red
    // is stored as 0xF800 and blue as 0x001F.
    EXPECT_TRUE(plat::StretchBlt(dc, 0, 0, 8, 2, from, 0, 0, 2, 1, plat::SRCCOPY));
    EXPECT_EQ(Stored(surface, 16, 3, 1), 0xF800u);
    EXPECT_EQ(Stored(surface, 16, 4, 0), 0x001Fu);
    // Overlapping: the left half moved one pixel right reads the left half before the move.
    EXPECT_TRUE(plat::BitBlt(dc, 1, 0, 4, 2, dc, 0, 0, plat::SRCCOPY));
    // Destination columns 1 to 4 take the old columns 0 to 3, which were all red, so (4, 0) turns
    // red while (5, 0) stays blue.
    EXPECT_EQ(Stored(surface, 16, 4, 0), 0xF800u);
    EXPECT_EQ(Stored(surface, 16, 5, 0), 0x001Fu);
    // Blits within one surface must also release their lock.
    EXPECT_FALSE(surface.IsLocked());
    plat::ReleaseSurfaceDC(&surface, dc);
    plat::DeleteDC(from);
    plat::DeleteObject(picture);
}

// The bitmap is stored both as the resource "PICTURE" and as a file. The cut file keeps only its
// first 60 bytes, which end inside the colour table.
TEST_F(GdiTest, ImagesFromAModuleOrAFileKeepTheirDepthAndSize) {
    DibOptions o;
    o.bits = 8;
    o.palette = kPalette;
    plat::ResourceModule module;
    module.Add(plat::RT_BITMAP, "PICTURE", testkit::WriteDib(5, 3, kIndices, o));
    testkit::TempDrive drive;
    o.fileHeader = true;
    const std::vector<uint8_t> file = testkit::WriteDib(5, 3, kIndices, o);
    drive.Put("ART/Picture.bmp", std::string(file.begin(), file.end()));
    drive.Put("ART/cut.bmp", std::string(file.begin(), file.begin() + 60));

    struct Case {
        const char* name;
        plat::HMODULE module;
        const char* path;
        int width, height;
        plat::UINT flags;
        int bits;  // what GetObject reports
    };
    // Resource names and file paths are matched without regard to case. LR_CREATEDIBSECTION keeps
    // the stored 8-bit depth, and without it the image takes the display's 32 bits.
    const Case cases[] = {
        {"a resource, its depth kept", &module, "picture", 0, 0, plat::LR_CREATEDIBSECTION, 8},
        {"a resource as the display's", &module, "PICTURE", 0, 0, 0, 32},
        {"a file by its game path", nullptr, "c:\\art\\PICTURE.BMP", 0, 0,
         plat::LR_LOADFROMFILE | plat::LR_CREATEDIBSECTION, 8},
        {"a file stretched", nullptr, "C:\\ART\\picture.bmp", 10, 6, plat::LR_LOADFROMFILE, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::HBITMAP bitmap =
            plat::LoadImage(c.module, c.path, plat::IMAGE_BITMAP, c.width, c.height, c.flags);
        ASSERT_NE(bitmap, nullptr);
        plat::BITMAP info;
        ASSERT_EQ(plat::GetObject(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
        EXPECT_EQ(info.bmBitsPixel, c.bits);
        int w = 0, h = 0;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(plat::GetBitmapPixels(bitmap, w, h, pixels));
        // A non-zero requested size here is 10 x 6, twice 5 x 3, so each source pixel must fill a
        // 2 x 2 block.
        const int scale = c.width == 0 ? 1 : 2;
        ASSERT_EQ(w, 5 * scale);
        ASSERT_EQ(h, 3 * scale);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(pixels[static_cast<size_t>(y) * w + x],
                          Colours()[static_cast<size_t>(y / scale) * 5 + x / scale]);
        plat::DeleteObject(bitmap);
    }

    // The capture collects debug output, to show which failures are reported and which are not.
    plat::ScopedDebugCapture debug;
    // Missing is no failure to report: the caller looks elsewhere.
    EXPECT_EQ(plat::LoadImage(&module, "other", plat::IMAGE_BITMAP, 0, 0, 0), nullptr);
    EXPECT_EQ(plat::LoadImage(nullptr, "C:\\ART\\none.bmp", plat::IMAGE_BITMAP, 0, 0,
                              plat::LR_LOADFROMFILE),
              nullptr);
    // Neither the missing resource nor the missing file wrote anything.
    EXPECT_EQ(debug.Text(), "");
    EXPECT_EQ(plat::LoadImage(nullptr, "C:\\ART\\cut.bmp", plat::IMAGE_BITMAP, 0, 0,
                              plat::LR_LOADFROMFILE),
              nullptr);
    // A damaged file is reported with its path and the reason the reader gave.
    EXPECT_EQ(debug.Text(), "LoadImage: bitmap C:\\ART\\cut.bmp: the colour table is cut short\n");
    EXPECT_EQ(plat::LoadImage(&module, "picture", 1, 0, 0, 0), nullptr);  // only bitmaps
}

}  // namespace
