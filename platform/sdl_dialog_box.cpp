// The SDL back end's dialogs, plainly: the dialog's texts and list in one box, with a button
// for every push button, check box and radio button that can be pressed, and one for each list
// entry (up to a few). Each press is one user action; the dialog's procedure answers it and the
// box comes back with the new state until the dialog ends.
#include <SDL.h>

#include <string>
#include <vector>

#include "platform/debug_output.h"
#include "platform/dialog_box.h"

namespace plat {
namespace {

constexpr int kMaxListButtons = 6;

std::string WithoutHotKeys(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] != '&') continue;
        out += text[i];
    }
    return out;
}

}  // namespace

bool SdlDialogAction(const DialogView& view, DialogAction& out) {
    std::string message;
    std::vector<DialogAction> actions;
    std::vector<std::string> labels;
    for (const DialogView::Control& c : view.controls) {
        const std::string text = WithoutHotKeys(c.text);
        if (c.kind == "static" || c.kind == "group") {
            if (!text.empty()) message += text + "\n\n";
        } else if (c.kind == "list") {
            for (size_t i = 0; i < c.items.size(); ++i) {
                message += (static_cast<int>(i) == c.selection ? "> " : "  ") + c.items[i] + "\n";
                if (c.enabled && static_cast<int>(i) < kMaxListButtons) {
                    actions.push_back(DialogAction::Select(c.id, static_cast<int>(i)));
                    labels.push_back("Select " + std::to_string(i + 1));
                }
            }
            if (!c.items.empty()) message += "\n";
        } else if (c.enabled) {
            std::string label = text;
            if (c.kind == "checkbox") label = (c.checked ? "[x] " : "[ ] ") + text;
            if (c.kind == "radio") label = (c.checked ? "(*) " : "( ) ") + text;
            actions.push_back(DialogAction::Click(c.id));
            labels.push_back(label);
        }
    }
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (size_t i = 0; i < actions.size(); ++i) {
        Uint32 keys = 0;
        const DialogView::Control* c = view.Find(actions[i].id);
        if (c && c->kind == "default" && actions[i].kind == DialogAction::kClick)
            keys |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        buttons.push_back({keys, static_cast<int>(i), labels[i].c_str()});
    }
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.title = view.title.c_str();
    data.message = message.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    const int cursor = SDL_ShowCursor(SDL_QUERY);
    SDL_ShowCursor(SDL_ENABLE);
    int pressed = -1;
    const int result = SDL_ShowMessageBox(&data, &pressed);
    SDL_ShowCursor(cursor);
    if (result != 0) {
        OutputDebugString(std::string("SDL_ShowMessageBox: ") + SDL_GetError() + "\n");
        return false;
    }
    // Closing the box is Escape.
    out = pressed >= 0 && pressed < static_cast<int>(actions.size())
              ? actions[static_cast<size_t>(pressed)]
              : DialogAction::Escape();
    return true;
}

}  // namespace plat
