// The window manager's screen with the pointer manager over it: the screen filled with a pattern,
// made the screen canvas of the pictures, a drive for picture files, picture strips made in
// memory, and the pointer timer ticked by the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/file_manager.h"
#include "graphics/canvas16.h"
#include "graphics/screen_canvas.h"
#include "platform/headless_backend.h"
#include "platform/timers.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"
#include "window_fixture.h"
#include "windows/mouse_cursor.h"
#include "windows/mouse_man.h"

class PointerFixture : public WindowFixture {
protected:
    static constexpr uint32_t kKey = 0xF81F;  // magenta in 5-6-5

    PointerFixture() {
        gWindowActive.store(1);
        Pattern();
    }
    ~PointerFixture() override {
        // The manager goes before the descriptions the test selected.
        winMan_.reset();
        gWindowActive.store(1);
    }

    MouseMan* Mouse() { return winMan_->GetMouseMan(); }
    plat::HeadlessBackend& Headless() { return static_cast<plat::HeadlessBackend&>(scoped_.Get()); }
    // One period of the pointer timer on the virtual clock.
    void Tick() {
        Headless().Time().Advance(50);
        plat::RunMultimediaTimers();
    }
    void PutFile(const char* name, const std::vector<uint8_t>& bytes) {
        drive.Put(name, std::string(bytes.begin(), bytes.end()));
    }

    // The 5-6-5 value of frame f's colour.
    static uint32_t FrameColor(int f) { return 0x0841u * static_cast<uint32_t>(f + 1) + 0x20u; }
    // A strip of 'frames' frames of w x h, frame f filled with FrameColor(f) but for its top-left
    // pixel, which is the key.
    static std::unique_ptr<Canvas> StripCanvas(int frames, int w, int h) {
        auto strip = std::make_unique<Canvas16>(frames * w, h);
        for (int f = 0; f < frames; ++f)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    strip->color = x == 0 && y == 0 ? kKey : FrameColor(f);
                    strip->Plot(f * w + x, y);
                }
        return strip;
    }
    static std::unique_ptr<MouseCursor> Strip(int frames, int mode, int delay = 1, int w = 8,
                                              int h = 8, int hotX = 2, int hotY = 3) {
        return std::make_unique<MouseCursor>(StripCanvas(frames, w, h), frames, hotX, hotY, delay,
                                             mode);
    }

    static uint32_t PatternAt(int x, int y) {
        return static_cast<uint32_t>((x * 7 + y * 13) & 0xFFFF);
    }
    // The screen around (x, y) must be the pattern with frame 'frame' of a w x h strip drawn with
    // its hotspot there (frame -1: no pointer).
    void ExpectPointer(int x, int y, int frame, int w = 8, int h = 8, int hotX = 2, int hotY = 3) {
        const int left = x - hotX;
        const int top = y - hotY;
        int wrong = 0;
        for (int py = top - 2; py < top + h + 2; ++py)
            for (int px = left - 2; px < left + w + 2; ++px) {
                if (px < 0 || py < 0 || px >= 640 || py >= 480) continue;
                const bool inside = px >= left && px < left + w && py >= top && py < top + h;
                const bool key = px == left && py == top;
                const uint32_t want =
                    frame >= 0 && inside && !key ? FrameColor(frame) : PatternAt(px, py);
                if (Pixel(px, py) != want && ++wrong <= 3) {
                    ADD_FAILURE() << "pixel " << px << "," << py << " is " << Pixel(px, py)
                                  << ", expected " << want << " (frame " << frame << ")";
                }
            }
        EXPECT_EQ(wrong, 0);
    }
    // The whole screen is the pattern.
    bool ScreenIsPattern() {
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (Pixel(x, y) != PatternAt(x, y)) return false;
        return true;
    }

    testkit::TempDrive drive{'C'};
    FileManager files{16};
    testkit::ScopedInstall<FileManager> installFiles{pgFileManager, &files};
    testkit::ScopedInstall<Canvas> installScreen{pgScreenCanvas, Screen()};
};
