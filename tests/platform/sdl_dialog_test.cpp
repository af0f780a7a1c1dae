// The SDL back end's dialog window under SDL's dummy video driver: the drawn view is shown and
// keys and closing become the user's actions; with nothing done the dialog's loop gets its
// turn. What a press of the pointer does is checked on its own, without a window.
#ifdef WARDHALL_HAVE_SDL
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/dialog_box.h"
#include "platform/sdl_backend.h"

namespace {

using plat::DialogAction;

class SdlDialogTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        backend_ = plat::SdlBackend::Create(plat::SdlBackend::Options{});
        if (!backend_) GTEST_SKIP() << "SDL video could not start here";
        view_.id = 9;
        view_.title = "A dialog";
        view_.width = 100;
        view_.height = 80;
        view_.pixels.assign(100 * 80, 0xC0C0C0);
        DialogView::Control button;
        button.id = 5;
        button.kind = "button";
        button.rect = {10, 10, 50, 30};
        DialogView::Control off = button;
        off.id = 7;
        off.enabled = false;
        off.rect = {60, 10, 90, 30};
        DialogView::Control list;
        list.id = 6;
        list.kind = "list";
        list.items = {"a", "b", "c", "d"};
        list.topIndex = 1;
        list.rect = {0, 40, 100, 80};
        view_.controls = {button, off, list};
    }
    void TearDown() override { plat::SdlDialogClosed(); }

    // The dialog's window, found by its title.
    Uint32 Window() {
        for (Uint32 id = 1; id < 64; ++id) {
            SDL_Window* w = SDL_GetWindowFromID(id);
            if (w && std::strcmp(SDL_GetWindowTitle(w), "A dialog") == 0) return id;
        }
        return 0;
    }
    DialogAction Next() {
        DialogAction out = DialogAction::Enter();
        EXPECT_TRUE(plat::SdlDialogAction(view_, out));
        return out;
    }
    void Key(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = Window();
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }

    using DialogView = plat::DialogView;
    std::unique_ptr<plat::SdlBackend> backend_;
    DialogView view_;
};

TEST_F(SdlDialogTest, KeysAndClosingBecomeActions) {
    // Nothing done: a wait of nothing, so the dialog's timers run.
    DialogAction a = Next();
    EXPECT_EQ(a.kind, DialogAction::kWait);
    ASSERT_NE(Window(), 0u);

    const struct {
        SDL_Keycode key;
        DialogAction::Kind kind;
        int value;
    } keys[] = {{SDLK_RETURN, DialogAction::kEnter, 0},
                {SDLK_ESCAPE, DialogAction::kEscape, 0},
                {SDLK_F1, DialogAction::kHelp, 0},
                {SDLK_DOWN, DialogAction::kSelect, 0}};
    for (const auto& k : keys) {
        Key(k.key);
        a = Next();
        EXPECT_EQ(a.kind, k.kind) << k.key;
        EXPECT_EQ(a.value, k.value) << k.key;
    }

    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = Window();
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&close);
    EXPECT_EQ(Next().kind, DialogAction::kEscape);

    plat::SdlDialogClosed();
    EXPECT_EQ(Window(), 0u);
}

TEST_F(SdlDialogTest, PointerPressesOnControls) {
    DialogAction a;
    ASSERT_TRUE(plat::DialogPointAction(view_, 20, 20, 1, a));
    EXPECT_EQ(a.kind, DialogAction::kClick);
    EXPECT_EQ(a.id, 5);
    EXPECT_FALSE(plat::DialogPointAction(view_, 70, 20, 1, a));  // disabled
    EXPECT_FALSE(plat::DialogPointAction(view_, 95, 35, 1, a));  // nothing there
    ASSERT_TRUE(plat::DialogPointAction(view_, 5, 40 + 1 + 16 + 3, 1, a));
    EXPECT_EQ(a.kind, DialogAction::kSelect);
    EXPECT_EQ(a.id, 6);
    EXPECT_EQ(a.value, 2);  // the list shows from item 1
    ASSERT_TRUE(plat::DialogPointAction(view_, 5, 40 + 1 + 3, 2, a));
    EXPECT_EQ(a.kind, DialogAction::kDoubleClick);
    EXPECT_EQ(a.value, 1);
    EXPECT_FALSE(plat::DialogPointAction(view_, 5, 40 + 1 + 3 * 16 + 3, 1, a));  // past the end
}

TEST_F(SdlDialogTest, AViewWithoutPixelsCannotBeShown) {
    view_.pixels.clear();
    DialogAction out;
    EXPECT_FALSE(plat::SdlDialogAction(view_, out));
}

}  // namespace
#endif
