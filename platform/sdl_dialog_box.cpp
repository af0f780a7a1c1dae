// The SDL back end's dialogs: the drawn dialog in a window of its own (the game's window stays
// as it is behind it). A press of the left button on a control is a user action (on a list, the
// item under the pointer; two quick presses a double click), Enter, Escape, F1 and the arrow
// keys (the list's selection) are the keys, and closing the window is Escape. While the dialog
// is up, input meant for other windows is dropped, as a modal dialog's owner is disabled.
#include <SDL.h>

#include <string>
#include <vector>

#include "platform/debug_output.h"
#include "platform/dialog_box.h"

namespace plat {
namespace {

constexpr Uint32 kWaitMs = 50;

struct DialogWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    int cursor = SDL_DISABLE;
};
DialogWindow gWindow;

void Close() {
    if (gWindow.texture) SDL_DestroyTexture(gWindow.texture);
    if (gWindow.renderer) SDL_DestroyRenderer(gWindow.renderer);
    if (gWindow.window) {
        SDL_DestroyWindow(gWindow.window);
        SDL_ShowCursor(gWindow.cursor);
    }
    gWindow = DialogWindow{};
}

bool Show(const DialogView& view) {
    if (view.width <= 0 || view.height <= 0 || view.pixels.empty()) return false;
    if (gWindow.window && (gWindow.width != view.width || gWindow.height != view.height)) Close();
    if (!gWindow.window) {
        gWindow.window = SDL_CreateWindow(view.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, view.width, view.height, 0);
        if (!gWindow.window) {
            OutputDebugString(std::string("dialog: SDL_CreateWindow: ") + SDL_GetError() + "\n");
            return false;
        }
        gWindow.renderer = SDL_CreateRenderer(gWindow.window, -1, SDL_RENDERER_SOFTWARE);
        if (gWindow.renderer)
            gWindow.texture =
                SDL_CreateTexture(gWindow.renderer, SDL_PIXELFORMAT_RGB888,
                                  SDL_TEXTUREACCESS_STREAMING, view.width, view.height);
        if (!gWindow.texture) {
            OutputDebugString(std::string("dialog: SDL renderer: ") + SDL_GetError() + "\n");
            Close();
            return false;
        }
        gWindow.width = view.width;
        gWindow.height = view.height;
        gWindow.cursor = SDL_ShowCursor(SDL_QUERY);
        SDL_ShowCursor(SDL_ENABLE);
        SDL_RaiseWindow(gWindow.window);
    }
    SDL_SetWindowTitle(gWindow.window, view.title.c_str());
    SDL_UpdateTexture(gWindow.texture, nullptr, view.pixels.data(),
                      view.width * static_cast<int>(sizeof(uint32_t)));
    SDL_RenderClear(gWindow.renderer);
    SDL_RenderCopy(gWindow.renderer, gWindow.texture, nullptr, nullptr);
    SDL_RenderPresent(gWindow.renderer);
    return true;
}

// The arrow keys move the selection of the dialog's first list.
bool Arrow(const DialogView& view, int step, DialogAction& out) {
    for (const DialogView::Control& c : view.controls) {
        if (c.kind != "list" || !c.enabled || c.items.empty()) continue;
        const int last = static_cast<int>(c.items.size()) - 1;
        int index = c.selection < 0 ? 0 : c.selection + step;
        index = index < 0 ? 0 : index > last ? last : index;
        out = DialogAction::Select(c.id, index);
        return true;
    }
    return false;
}

}  // namespace

bool SdlDialogAction(const DialogView& view, DialogAction& out) {
    if (!Show(view)) return false;
    const Uint32 window = SDL_GetWindowID(gWindow.window);
    SDL_Event event;
    const Uint32 until = SDL_GetTicks() + kWaitMs;
    for (Uint32 now = SDL_GetTicks(); !SDL_TICKS_PASSED(now, until); now = SDL_GetTicks()) {
        if (!SDL_WaitEventTimeout(&event, static_cast<int>(until - now))) break;
        switch (event.type) {
            case SDL_QUIT:
                out = DialogAction::Escape();
                return true;
            case SDL_WINDOWEVENT:
                if (event.window.windowID != window) break;
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    out = DialogAction::Escape();
                    return true;
                }
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED) Show(view);
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.windowID != window || event.button.button != SDL_BUTTON_LEFT)
                    break;
                if (DialogPointAction(view, event.button.x, event.button.y, event.button.clicks,
                                      out))
                    return true;
                break;
            case SDL_KEYDOWN:
                if (event.key.windowID != window) break;
                switch (event.key.keysym.sym) {
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER:
                        out = DialogAction::Enter();
                        return true;
                    case SDLK_ESCAPE:
                        out = DialogAction::Escape();
                        return true;
                    case SDLK_F1:
                        out = DialogAction::Help();
                        return true;
                    case SDLK_UP:
                    case SDLK_DOWN:
                        if (Arrow(view, event.key.keysym.sym == SDLK_UP ? -1 : 1, out)) return true;
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
    }
    // Nothing done for a moment: the dialog's timers get their turn.
    out = DialogAction::Wait(0);
    return true;
}

void SdlDialogClosed() {
    Close();
}

}  // namespace plat
