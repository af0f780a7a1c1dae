// Dialogs over a memory screen: a font with known metrics (every printable character five
// pixels wide, twelve rows high; '0' seven wide and eight high, so the dialog units are 6 and 8),
// a resource module the tests fill with templates, and a scripted pump that drives modal loops:
// each turn of the pump runs the next step; after a hundred idle turns it asks for the user exit
// so that no loop waits for ever.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "../graphics/aa_font_fixture.h"
#include "platform/input_state.h"
#include "platform/resource_module.h"
#include "platform/virtual_keys.h"
#include "testkit/dialog_template_writer.h"
#include "window_fixture.h"
#include "windows/resource32.h"

namespace dialog_test {

constexpr int kF = 12;

// Template window styles.
constexpr uint32_t kWsChild = 0x40000000;
constexpr uint32_t kWsVisible = 0x10000000;
constexpr uint32_t kWsDisabled = 0x08000000;
constexpr uint32_t kWsCaption = 0x00C00000;
constexpr uint32_t kWsGroup = 0x00020000;
constexpr uint32_t kWsTabStop = 0x00010000;
constexpr uint32_t kVisibleChild = kWsChild | kWsVisible;

inline std::deque<std::function<void()>>& Script() {
    static std::deque<std::function<void()>> script;
    return script;
}

inline int& IdleTurns() {
    static int turns = 0;
    return turns;
}

inline int ScriptedPumpOne() {
    if (Script().empty()) {
        // A loop still waiting after many idle turns will wait for ever: end it.
        if (++IdleTurns() > 100 && pgWinMan != nullptr) pgWinMan->UserExit();
        return 0;
    }
    IdleTurns() = 0;
    auto step = std::move(Script().front());
    Script().pop_front();
    step();
    return 1;
}

inline testkit::DialogItemLayout Item(uint16_t classOrdinal, uint16_t id, const char16_t* text,
                                      uint32_t style, int16_t x, int16_t y, int16_t cx,
                                      int16_t cy) {
    testkit::DialogItemLayout item;
    item.classOrdinal = classOrdinal;
    item.id = id;
    item.text = text;
    item.style = style;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    return item;
}

class DialogFixture : public WindowFixture {
protected:
    void SetUp() override {
        testkit::AaFontGlyphs spec;
        spec.SetLineHeight(kF);
        for (int c = 33; c < 127; ++c)
            spec.glyphs[c] = testkit::AaGlyph::FromArt(5, {"####", "####"});
        spec.glyphs[' '] = testkit::AaGlyph::FromArt(5, {});
        spec.glyphs['0'] = testkit::AaGlyph::FromArt(
            7, {"####", "####", "####", "####", "####", "####", "####", "####"});
        font_ = aa_test::Attach(testkit::WriteAaFont(spec));
        winMan_->SetDlgFont(font_.get());
        Script().clear();
        IdleTurns() = 0;
        WinMan::SetPumpFunctions(ScriptedPumpOne, nullptr);
    }
    void TearDown() override {
        Script().clear();
        WinMan::SetPumpFunctions(nullptr, nullptr);
        plat::detail::NoteAsyncKey(plat::VK_LBUTTON, false);
        winMan_->CancelUserExit();
    }

    void AddTemplate(int id, const testkit::DialogLayout& layout) {
        module_.Add(plat::RT_DIALOG, id, testkit::WriteDialogTemplate(layout));
    }
    void Step(std::function<void()> step) { Script().push_back(std::move(step)); }
    static long Lp(int x, int y) { return static_cast<long>((y << 16) | (x & 0xFFFF)); }
    void Click(int x, int y) {
        Step([=] {
            plat::detail::NoteAsyncKey(plat::VK_LBUTTON, true);
            pgWinMan->DispatchMessageA(plat::WM_LBUTTONDOWN, 1, Lp(x, y));
        });
        Step([=] {
            plat::detail::NoteAsyncKey(plat::VK_LBUTTON, false);
            pgWinMan->DispatchMessageA(plat::WM_LBUTTONUP, 0, Lp(x, y));
        });
    }
    void Key(unsigned message, unsigned code) {
        Step([=] { pgWinMan->DispatchMessageA(message, code, 0); });
    }

    std::unique_ptr<AAFont> font_;
    plat::ResourceModule module_;
    Resource32 res_{&module_};
};

}  // namespace dialog_test
