// The SDL back end's system message box: a real one, through SDL's message box call.
#include <SDL.h>

#include <vector>

#include "platform/debug_output.h"
#include "platform/end_request_watch.h"
#include "platform/sdl_backend.h"

namespace plat {
namespace {

const char* ButtonText(int id) {
    switch (id) {
        case IDOK:
            return "OK";
        case IDCANCEL:
            return "Cancel";
        case IDABORT:
            return "Abort";
        case IDRETRY:
            return "Retry";
        case IDIGNORE:
            return "Ignore";
        case IDYES:
            return "Yes";
        case IDNO:
            return "No";
        default:
            return "?";
    }
}

Uint32 IconFlags(unsigned flags) {
    switch (flags & MB_ICONMASK) {
        case MB_ICONERROR:
            return SDL_MESSAGEBOX_ERROR;
        case MB_ICONWARNING:
            return SDL_MESSAGEBOX_WARNING;
        default:
            return SDL_MESSAGEBOX_INFORMATION;
    }
}

}  // namespace

int SdlBackend::ShowMessageBox(const MessageBoxRequest& request) {
    const int enter = MessageBoxDefaultAnswer(request.flags);
    const int escape = MessageBoxEscapeAnswer(request.flags);
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (int id : MessageBoxButtons(request.flags)) {
        Uint32 keys = 0;
        if (id == enter) keys |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (id == escape) keys |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back({keys, id, ButtonText(id)});
    }
    SDL_MessageBoxData data{};
    data.flags = IconFlags(request.flags);
    data.window = request.hasOwner ? window_ : nullptr;
    data.title = request.caption.c_str();
    data.message = request.text.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    // The pointer is hidden over the game window; the box needs it.
    const int cursor = SDL_ShowCursor(SDL_QUERY);
    SDL_ShowCursor(SDL_ENABLE);
    int pressed = -1;
    int result = 0;
    {
        // SDL waits on the box's own process until a button is clicked; a request to end the
        // program ends the box instead, and reaches the program once the wait is over.
        EndRequestWatch endRequests;
        result = SDL_ShowMessageBox(&data, &pressed);
        if (EndRequestWatch::Requested() != 0) {
            SDL_ShowCursor(cursor);
            return escape;
        }
    }
    SDL_ShowCursor(cursor);
    if (result != 0) {
        OutputDebugString(std::string("SDL_ShowMessageBox: ") + SDL_GetError() + "\n");
        return 0;
    }
    // Closing the box without a button counts as Escape.
    return pressed < 0 ? escape : pressed;
}

}  // namespace plat
