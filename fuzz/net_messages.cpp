// Game messages from another player: the first byte says whether the message is the player's
// own, the rest is the message, handed to the dispatcher with the program's objects. A chat
// strip runs on a memory screen (made again after a lost connection closed it), so that texts
// and turn messages reach its list; the game state takes the bytes it is sent. Whatever a
// message says, the record must be written only inside itself and no text read past its end.
#include <cstdint>
#include <memory>
#include <span>

#include "app/net_messages.h"
#include "core/app_active.h"
#include "core/program_resources.h"
#include "graphics/canvas16.h"
#include "menus/chat_dlg.h"
#include "platform/backend.h"
#include "platform/headless_backend.h"
#include "platform/memory_surface.h"
#include "platform/messages.h"
#include "platform/resource_module.h"
#include "windows/dialog.h"
#include "windows/resource32.h"
#include "windows/win_man.h"

namespace {

// A box the lost connection shows is answered at once.
int AnswerBoxes() {
    Window* front = pgWinMan != nullptr ? pgWinMan->FocusCapture() : nullptr;
    if (front != nullptr && front->Type() == kTypeMsgBox) static_cast<Dialog*>(front)->EndDialog(1);
    return 0;
}

struct Screen {
    Screen() : backend(std::make_unique<plat::HeadlessBackend>()), surface(640, 480, 16) {
        plat::ResetMessageSystem();
        gAppActive.store(1);
        winMan = std::make_unique<WinMan>(new Canvas16(&surface), nullptr);
        WinMan::SetPumpFunctions(AnswerBoxes, nullptr);
        if (InstallProgramResources()) {
            module = *plat::GetModuleHandle(nullptr);
            resources = std::make_unique<Resource32>(&module);
            pgRes = resources.get();
        }
    }
    plat::ScopedBackend backend;
    plat::MemorySurface surface;
    std::unique_ptr<WinMan> winMan;
    plat::ResourceModule module;
    std::unique_ptr<Resource32> resources;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Screen screen;
    if (size < 1) return 0;
    if (pgChatDlg == nullptr) (void)CreateChatDlg();
    (void)DispatchNetMessage(data[0] & 1, std::span<const uint8_t>(data + 1, size - 1));
    // The list would otherwise grow over the whole run.
    if (pgChatDlg != nullptr) pgChatDlg->Clear();
    return 0;
}
