// The drawing calls: bitmaps read from resources in every stored form, refused when damaged;
// contexts, brushes, copies, clipping and the dialog font's text, checked pixel by pixel.
#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/resource_module.h"
#include "testkit/dib_writer.h"

namespace {

using testkit::DibOptions;

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kGrey = 0x808080;

// A 5 x 3 picture of four colours, as indices and as colours.
const std::vector<uint32_t> kPalette = {kRed, kGreen, kBlue, kGrey};
const std::vector<uint32_t> kIndices = {0, 1, 2, 3, 0, 1, 1, 2, 2, 3, 3, 3, 0, 0, 1};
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
    forms.back().options.palette.resize(256, 0);
    forms.push_back({"4 bits, core header", indexed(4)});
    forms.back().options.coreHeader = true;
    forms.back().options.palette.resize(16, 0);
    DibOptions rgb;
    forms.push_back({"24 bits", rgb});
    rgb.bits = 32;
    forms.push_back({"32 bits", rgb});
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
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
    auto with = [&](auto change) {
        DibOptions o = eight;
        int width = 5;
        change(o, width);
        std::vector<uint32_t> values(static_cast<size_t>(width) * 3, 0);
        return testkit::WriteDib(width, 3, values, o);
    };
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
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

class GdiTest : public testing::Test {
protected:
    void SetUp() override { live_ = plat::LiveGdiObjects(); }
    void TearDown() override { EXPECT_EQ(plat::LiveGdiObjects(), live_); }
    int live_ = 0;
};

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
    EXPECT_EQ(plat::LoadBitmap(&module, 78), nullptr);
    module.Add(plat::RT_BITMAP, 79, {1, 2, 3});
    EXPECT_EQ(plat::LoadBitmap(&module, 79), nullptr);

    plat::HBITMAP picture = plat::LoadBitmap(&module, 77);
    ASSERT_NE(picture, nullptr);
    plat::BITMAP info;
    ASSERT_EQ(plat::GetObject(picture, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 5);
    EXPECT_EQ(info.bmHeight, 3);

    plat::HDC source = plat::CreateCompatibleDC(nullptr);
    plat::HGDIOBJ old = plat::SelectObject(source, picture);
    ASSERT_NE(old, nullptr);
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
    EXPECT_EQ(plat::GetPixel(dest, 10, 8), plat::CLR_INVALID);
    EXPECT_FALSE(plat::BitBlt(dest, 0, 0, 1, 1, source, 0, 0, 0x00EE0086));  // only copies

    EXPECT_EQ(plat::SelectObject(source, old), picture);
    EXPECT_TRUE(plat::DeleteObject(picture));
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

TEST_F(GdiTest, ABitmapContextDrawsFromItsOriginInsideItsClip) {
    plat::HBITMAP canvas = plat::CreateCompatibleBitmap(nullptr, 20, 20);
    plat::HDC dc = plat::CreateBitmapDC(canvas, 5, 6, plat::RECT{5, 6, 9, 10});
    const plat::RECT wide{-10, -10, 100, 100};
    EXPECT_EQ(plat::FillRect(dc, &wide, plat::GetSysColorBrush(plat::COLOR_HIGHLIGHT)), 1);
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
    EXPECT_EQ(Px(plat::GetPixel(dc, 3, 3)), kRed);
    EXPECT_EQ(Px(plat::GetPixel(dc, 3, 9)), kBlue);  // the opaque background
    EXPECT_EQ(Px(plat::GetPixel(dc, 3, 2 + plat::DialogFontHeight())), 0u);
    EXPECT_EQ(plat::SetBkMode(dc, plat::TRANSPARENT), plat::OPAQUE);
    EXPECT_TRUE(plat::TextOut(dc, 20, 2, "!", 1));
    EXPECT_EQ(Px(plat::GetPixel(dc, 20, 3)), kRed);
    EXPECT_EQ(Px(plat::GetPixel(dc, 20, 9)), 0u);  // left as it was
    plat::SIZE size;
    ASSERT_TRUE(plat::GetTextExtentPoint32(dc, "!!", 2, &size));
    EXPECT_EQ(size.cx, 4);
    EXPECT_EQ(size.cy, plat::DialogFontHeight());
    // Broken at spaces to the width: "!! !!" is 12 pixels, so two lines in 12.
    plat::RECT box{0, 0, 12, 60};
    EXPECT_EQ(plat::DrawText(dc, "!! !! !!", -1, &box, plat::DT_WORDBREAK),
              2 * plat::DialogFontHeight());
    EXPECT_EQ(plat::DrawText(dc, "!! !! !!", -1, &box, plat::DT_SINGLELINE),
              plat::DialogFontHeight());
    plat::DeleteDC(dc);
    plat::DeleteObject(canvas);
}

}  // namespace
