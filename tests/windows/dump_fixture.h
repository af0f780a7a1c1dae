// A window manager over a 4 x 3 screen of distinct pixels, under a headless back end, with a
// drive the screen dumps go to: the fixture of the screen dump's tests.
#pragma once

#include <memory>

#include "../graphics/picture_fixture.h"
#include "graphics/canvas16.h"
#include "platform/backend.h"
#include "platform/headless_backend.h"
#include "platform/memory_surface.h"
#include "platform/messages.h"
#include "windows/win_man.h"

class DumpTest : public PictureFixture {
protected:
    DumpTest() : scoped_(std::make_unique<plat::HeadlessBackend>()), surface_(4, 3, 16) {
        plat::ResetMessageSystem();
        winMan_ = std::make_unique<WinMan>(new Canvas16(&surface_), nullptr);
        Canvas* s = winMan_->Screen();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                s->color = static_cast<uint32_t>(0x0100 * y + x + 1);
                s->Plot(x, y);
            }
    }
    ~DumpTest() override {
        winMan_.reset();
        plat::ResetMessageSystem();
    }
    plat::ScopedBackend scoped_;
    plat::MemorySurface surface_;
    std::unique_ptr<WinMan> winMan_;
};
