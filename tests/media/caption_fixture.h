// A window manager over a memory screen of 640 x 480 or 800 x 600 with a dialog font whose
// printable glyphs are one full row of five pixels, the user settings installed with captions
// on, and caption files written on a temporary drive.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../graphics/aa_font_fixture.h"
#include "core/app_active.h"
#include "core/game_settings.h"
#include "graphics/canvas16.h"
#include "platform/headless_backend.h"
#include "platform/memory_surface.h"
#include "platform/messages.h"
#include "testkit/footer_writer.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"
#include "windows/win_man.h"

namespace captiontest {

inline testkit::CaptionRecordSpec Record(int32_t start, std::string text, int32_t speaker = 1,
                                         int32_t track = 1, int32_t end = -1) {
    testkit::CaptionRecordSpec r;
    r.start = start;
    r.end = end;
    r.speaker = speaker;
    r.track = track;
    r.text = std::move(text);
    return r;
}

class CaptionFixture {
public:
    explicit CaptionFixture(int width = 640, int height = 480)
        : scoped_(std::make_unique<plat::HeadlessBackend>()), surface_(width, height, 16) {
        plat::ResetMessageSystem();
        gAppActive.store(1);
        auto* screen = new Canvas16(&surface_);
        screen->lockBlock->enable = 1;
        winMan_ = std::make_unique<WinMan>(screen, nullptr);
        testkit::AaFontGlyphs spec;
        spec.SetLineHeight(13);
        for (int c = 33; c < 127; ++c)
            spec.glyphs[c] = testkit::AaGlyph::FromArt(6, {"#####"});
        spec.glyphs[' '] = testkit::AaGlyph::FromArt(6, {});
        font_ = aa_test::Attach(testkit::WriteAaFont(spec));
        winMan_->SetDlgFont(font_.get());
        settings_.captioning = 1;
    }
    ~CaptionFixture() {
        winMan_.reset();
        plat::ResetMessageSystem();
    }

    Canvas* Screen() { return winMan_->Screen(); }
    uint32_t Pixel(int x, int y) { return Screen()->GetPixel(x, y); }
    uint32_t PixelOf(uint32_t rgb) {
        const uint32_t saved = Screen()->color;
        const uint32_t value = Screen()->SetColor(rgb);
        Screen()->color = saved;
        return value;
    }
    // A pattern that is never one of the colours the captions draw.
    void Pattern() {
        for (int y = 0; y < Screen()->height; ++y)
            for (int x = 0; x < Screen()->width; ++x) {
                Screen()->color = static_cast<uint32_t>(0x0841 + ((x * 7 + y * 13) & 0x3FF));
                Screen()->Plot(x, y);
            }
    }
    std::vector<uint32_t> Area(int left, int top, int right, int bottom) {
        std::vector<uint32_t> v;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                v.push_back(Pixel(x, y));
        return v;
    }
    // The rows of the area holding a pixel of the value.
    std::vector<int> RowsWith(uint32_t value, int left, int top, int right, int bottom) {
        std::vector<int> rows;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (Pixel(x, y) == value) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    }
    int CountOf(uint32_t value, int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                n += Pixel(x, y) == value;
        return n;
    }
    // A movie file of some content bytes and a caption block of one entry.
    void PutCaptions(const std::string& name, int32_t format,
                     const std::vector<testkit::CaptionRecordSpec>& records) {
        testkit::CaptionEntrySpec entry;
        entry.records = records;
        testkit::FooterBlockSpec block;
        block.data = testkit::WriteCaptionBlock(format, {entry});
        const std::vector<uint8_t> file =
            testkit::WriteFooterFile(std::vector<uint8_t>(300, 0x5A), {block});
        drive_.Put(name, std::string(file.begin(), file.end()));
    }

    testkit::TempDrive drive_;
    plat::ScopedBackend scoped_;
    plat::MemorySurface surface_;
    std::unique_ptr<WinMan> winMan_;
    std::unique_ptr<AAFont> font_;
    GameSettings settings_{"Dak.ini"};
    testkit::ScopedInstall<GameSettings> installSettings_{pgUserSettings, &settings_};
};

}  // namespace captiontest
