/*
 * Decodes one shared-game message and hands it to a NetMessageTarget. DispatchNetMessage checks
 * the header and declared size, reads the code and parameter, drops the player's own messages
 * unless ActsWhenOwn lets the code through, and passes the payload span to Act. Act's switch
 * checks the payload's length or text end before it calls the target method for the code.
 * AppNetMessageTarget carries each call to the program's global objects, most of them skipped
 * while the object they need is null. A puzzle message reaches a top-level window found by ID, and
 * only when a dynamic_cast confirms the kind the parameter names.
 */
#include "app/net_messages.h"

#include <cstring>

#include "app/character_scene.h"
#include "core/byte_reader.h"
#include "core/debug_log.h"
#include "game/camera_state.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "game/script_vm.h"
#include "interface/game_screen.h"
#include "interface/inventory_panel.h"
#include "interface/notebook_panel.h"
#include "interface/response_menu.h"
#include "interface/travel_panel.h"
#include "interface/travel_strip.h"
#include "interface/verb_menu.h"
#include "menus/chat_dlg.h"
#include "puzzles/jigsaw_dlg.h"
#include "puzzles/puzzle_dlg.h"
#include "windows/win_man.h"

namespace {

// The 32-bit value n of the payload; the caller has checked the length.
int32_t Value(std::span<const uint8_t> payload, int n) {
    // Reads little-endian at byte 4 * n, so n = 2 reads payload bytes 8-11.
    return ReadLe32(payload.data() + 4 * n);
}

bool HasValues(std::span<const uint8_t> payload, int n, int code) {
    // The payload must hold n whole 4-byte values; n = 3 needs at least 12 bytes, and extra bytes
    // are allowed.
    if (payload.size() >= static_cast<size_t>(4 * n)) return true;
    DebugPrint(1, "DispatchNetMessage: message %d needs %d values, has %zu bytes\n", code, n,
               payload.size());
    return false;
}

// The payload as a text, or null when no terminator ends it inside the payload.
const char* TextOf(std::span<const uint8_t> payload, int code) {
    // The zero byte must lie inside the span, so a string read from data() stops before the
    // payload ends; an empty payload is refused.
    if (!payload.empty() && std::memchr(payload.data(), 0, payload.size()) != nullptr)
        return reinterpret_cast<const char*>(payload.data());
    DebugPrint(1, "DispatchNetMessage: the text of message %d has no end\n", code);
    return nullptr;
}

// The parameter's high and low 16-bit halves multiplied: where the bytes go in the game state.
int WriteGameState(int32_t param, std::span<const uint8_t> payload, NetMessageTarget& target) {
    const auto bits = static_cast<uint32_t>(param);
    // Param 0x00030010 gives 3 * 16 = 48. The 64-bit product cannot overflow even at 0xFFFF *
    // 0xFFFF, and the sum below stays exact.
    const uint64_t offset = uint64_t{bits >> 16} * uint64_t{bits & 0xFFFF};
    // A write that ends exactly at kGameStateSize still passes.
    if (offset + payload.size() > static_cast<uint64_t>(kGameStateSize)) {
        DebugPrint(1, "DispatchNetMessage: %zu game state bytes at %llu lie outside the record\n",
                   payload.size(), static_cast<unsigned long long>(offset));
        return 0;
    }
    target.WriteGameState(static_cast<size_t>(offset), payload);
    return 1;
}

// The codes the player's own messages also reach.
bool ActsWhenOwn(int code) {
    // For the player's own message, any other code makes DispatchNetMessage return 0 before the
    // payload is looked at.
    return code == kNetChatText || code == kNetTurnRequest || code == kNetHostSaved ||
           code == kNetConnectionLost || code == kNetExamined;
}

// Returns 1 once the target was called, 0 when the payload is refused or the code is not handled.
int Act(int own, int code, int32_t param, std::span<const uint8_t> payload,
        NetMessageTarget& target) {
    switch (code) {
        case kNetChatText: {
            const char* text = TextOf(payload, code);
            if (text == nullptr) return 0;
            target.AddChatLine(text, 0);
            return 1;
        }
        case kNetTurnRequest:
            // The line is optional: a turn message without one still changes the button.
            target.ChatTurn(own, code, payload.empty() ? nullptr : TextOf(payload, code));
            return 1;
        case kNetTurnWaiting:
        case kNetTurnRequestable:
            target.ChatTurn(own, code, nullptr);
            return 1;
        case kNetTurnHost:
            target.ChatTurn(own, code, nullptr);
            // System 1 marks the program's own line.
            target.AddChatLine(kNetHostPlayerLine, 1);
            return 1;
        case kNetNewGame:
            target.BeginNewGame();
            return 1;
        case kNetGameStateBytes:
            return WriteGameState(param, payload, target);
        case kNetHostSaved:
            target.AddChatLine(kNetHostSavedLine, 1);
            return 1;
        case kNetConnectionLost:
            target.ConnectionLost();
            return 1;
        case kNetCamera:
            // Only the first kCameraStateSize bytes are read; extra bytes are ignored.
            if (payload.size() < static_cast<size_t>(kCameraStateSize)) {
                DebugPrint(1, "DispatchNetMessage: a camera state of %zu bytes\n", payload.size());
                return 0;
            }
            target.SetCamera(ReadCameraState(payload.data()));
            return 1;
        case kNetVerbMenu:
            if (!HasValues(payload, 3, code)) return 0;
            // Payload values 0, 1 and 2 are x, y and region; the target takes them as region, x,
            // y.
            target.ShowVerbMenu(Value(payload, 2), Value(payload, 0), Value(payload, 1));
            return 1;
        case kNetVerbChosen:
            target.EndVerbMenu(param);
            return 1;
        case kNetInventoryOpen:
        case kNetInventoryClose:
            // The open and close codes share one call: 1 opens, 0 closes.
            target.InventoryPanel(code == kNetInventoryOpen ? 1 : 0);
            return 1;
        case kNetCombine:
            if (!HasValues(payload, 4, code)) return 0;
            target.CombineItems(Value(payload, 0), Value(payload, 1), Value(payload, 2),
                                Value(payload, 3));
            return 1;
        case kNetExamine:
            target.ExamineItem(param);
            return 1;
        case kNetExamined:
            target.RemoteExamined();
            return 1;
        case kNetTravelOpen:
        case kNetTravelClose:
            target.TravelPanel(code == kNetTravelOpen ? 1 : 0);
            return 1;
        case kNetTravelSelect:
            target.SelectDestination(param);
            return 1;
        case kNetTravel:
            target.TravelTo(param);
            return 1;
        case kNetNotebookOpen:
        case kNetNotebookClose:
            target.NotebookPanel(code == kNetNotebookOpen ? 1 : 0);
            return 1;
        case kNetReplyValue:
            target.SetReplyValue(param);
            return 1;
        case kNetNotebookPage:
            target.ShowNotebookPage(param);
            return 1;
        case kNetResponse:
            target.ChooseResponse(param);
            return 1;
        case kNetSpecialScreen:
            if (!HasValues(payload, 5, code)) return 0;
            // Five values are required although values 1 and 2 are not read.
            target.RunSpecialScreen(Value(payload, 0), Value(payload, 3), Value(payload, 4));
            return 1;
        default:
            // Puzzle codes 36903-36908: payload value 1 names the window and the parameter its
            // kind; the target gets the whole payload.
            if (code >= kNetPuzzleFirst && code <= kNetPuzzleLast) {
                if (!HasValues(payload, 2, code)) return 0;
                target.PuzzleMessage(code, Value(payload, 1), param, payload);
                return 1;
            }
            return 0;
    }
}

}  // namespace

int DispatchNetMessage(int own, std::span<const uint8_t> message, NetMessageTarget& target) {
    // Checked before any header field is read, so the reads below stay inside the buffer.
    if (message.size() < static_cast<size_t>(kNetHeaderSize)) {
        DebugPrint(1, "DispatchNetMessage: a message of %zu bytes has no header\n", message.size());
        return 0;
    }
    const int32_t size = ReadLe32(message.data());
    // The declared size lies between the header size and the buffer length; a size of 28 in a
    // 40-byte buffer gives an 8-byte payload, and the trailing 12 bytes are ignored.
    if (size < kNetHeaderSize || static_cast<size_t>(size) > message.size()) {
        DebugPrint(1, "DispatchNetMessage: a message says it has %d bytes and has %zu\n", size,
                   message.size());
        return 0;
    }
    // The mask keeps the code in 0-65535, so codes above 32767 such as 36902 compare as written.
    const int code = ReadLe16(message.data() + kNetCodeOffset) & 0xFFFF;
    const int32_t param = ReadLe32(message.data() + kNetParamOffset);
    if (own && !ActsWhenOwn(code)) return 0;
    const std::span<const uint8_t> payload =
        message.subspan(kNetHeaderSize, static_cast<size_t>(size - kNetHeaderSize));
    return Act(own, code, param, payload, target);
}

int DispatchNetMessage(int own, std::span<const uint8_t> message) {
    // AppNetMessageTarget declares no fields, so a fresh one per call loses nothing.
    AppNetMessageTarget target;
    return DispatchNetMessage(own, message, target);
}

// ---- the program's objects ---------------------------------------------------------------------

void AppNetMessageTarget::AddChatLine(const char* text, int system) {
    if (pgChatDlg != nullptr) pgChatDlg->AddLine(text, system);
}

void AppNetMessageTarget::ChatTurn(int own, int code, const char* text) {
    if (pgChatDlg != nullptr) pgChatDlg->OnTurnMessage(own, code, text);
}

void AppNetMessageTarget::ConnectionLost() {
    if (pgWinMan != nullptr) {
        Window* parent = pgWinMan->Root();
        // The box has the root window as parent and its result is ignored. The chat dialog below
        // is destroyed even when there is no window manager.
        if (parent != nullptr) (void)parent->Message_Box(kNetLostText, kNetLostCaption, 2);
    }
    DestroyChatDlg();
}

void AppNetMessageTarget::BeginNewGame() {
    if (pgCharacterScene != nullptr) (void)pgCharacterScene->Enter(1, 0);
}

void AppNetMessageTarget::WriteGameState(size_t offset, std::span<const uint8_t> bytes) {
    // Checked again for callers other than DispatchNetMessage: offset is tested first, so
    // kGameStateSize - offset cannot wrap.
    if (offset > static_cast<size_t>(kGameStateSize) || bytes.size() > kGameStateSize - offset)
        return;
    // An empty write copies nothing.
    if (!bytes.empty()) std::memcpy(gGameState.Record() + offset, bytes.data(), bytes.size());
}

void AppNetMessageTarget::SetCamera(const CameraState& state) {
    Host().SetCameraState(&state);
}

void AppNetMessageTarget::ShowVerbMenu(int region, int x, int y) {
    if (pgGameScreen != nullptr) (void)::ShowVerbMenu(pgGameScreen, region, x, y, 0);
}

void AppNetMessageTarget::EndVerbMenu(int choice) {
    ::EndVerbMenu(choice);
}

namespace {

// Shared by the inventory and travel panels. Closing first leaves peek mode, matching
// NotebookPanel's close with its own clear.
void SlidePanelTo(SlidePanel* panel, int open) {
    if (open) {
        panel->Open(1, 1);
    } else {
        panel->SetPeekMode(0);
        panel->Close(1);
    }
}

}  // namespace

void AppNetMessageTarget::InventoryPanel(int open) {
    if (pgGameScreen != nullptr) SlidePanelTo(pgGameScreen->GetInventoryPanel(), open);
}

void AppNetMessageTarget::CombineItems(int a, int positionA, int b, int positionB) {
    if (pgInventory == nullptr) return;
    (void)pgInventory->Combine(a, positionA, b, positionB);
    // The inventory is redrawn whatever Combine returned.
    pgInventory->Refresh(1);
}

void AppNetMessageTarget::ExamineItem(int item) {
    if (pgInventory != nullptr) (void)pgInventory->ExamineItem(item);
}

void AppNetMessageTarget::RemoteExamined() {
    if (pgInventory != nullptr) pgInventory->OnRemoteExamined();
}

void AppNetMessageTarget::TravelPanel(int open) {
    if (pgGameScreen != nullptr) SlidePanelTo(pgGameScreen->GetTravelPanel(), open);
}

void AppNetMessageTarget::SelectDestination(int row) {
    if (pgGameScreen == nullptr || pgTravelStrip == nullptr) return;
    ::TravelPanel* panel = pgGameScreen->GetTravelPanel();
    // A selection applies only while the travel panel is shown and the row lies in 0 to
    // kTravelRows - 1; other rows are dropped without a debug line.
    if (!panel->Shown()) return;
    if (row < 0 || row >= kTravelRows) return;
    pgTravelStrip->SetSelection(row);
    pgTravelStrip->Refresh(1, row);
}

void AppNetMessageTarget::TravelTo(int row) {
    if (pgTravelStrip == nullptr) return;
    // Unlike SelectDestination, travel does not require the panel to be shown, and a bad row is
    // logged.
    if (row < 0 || row >= kTravelRows) {
        DebugPrint(1, "DispatchNetMessage: no destination row %d\n", row);
        return;
    }
    pgTravelStrip->SetSelection(row);
    (void)pgTravelStrip->Travel(0);
}

void AppNetMessageTarget::NotebookPanel(int open) {
    if (pgGameScreen == nullptr) return;
    ::NotebookPanel* notebook = pgGameScreen->GetNotebookPanel();
    if (open)
        notebook->Open(1, 1);
    else
        notebook->CloseAndClear(1);
}

void AppNetMessageTarget::ShowNotebookPage(int page) {
    if (pgGameScreen == nullptr) return;
    ::NotebookPanel* notebook = pgGameScreen->GetNotebookPanel();
    // A page before the first would index the lines backwards; one past the last shows none.
    if (page < 0) return;
    notebook->SetPage(page);
}

void AppNetMessageTarget::SetReplyValue(int value) {
    if (pgScriptVM == nullptr) return;
    // The value is stored before runRequest is set, so the script finds it once it runs.
    pgScriptVM->chosenValue = value;
    pgScriptVM->runRequest = 1;
}

void AppNetMessageTarget::ChooseResponse(int response) {
    if (pgGameScreen != nullptr) pgGameScreen->GetResponseMenu()->ChooseResponse(response);
}

void AppNetMessageTarget::RunSpecialScreen(int entry, int32_t a, int32_t b) {
    if (pgScriptVM != nullptr) pgScriptVM->RunSpecialScreen(entry, a, b);
}

void AppNetMessageTarget::PuzzleMessage(int code, int window, int kind,
                                        std::span<const uint8_t> payload) {
    if (pgWinMan == nullptr || pgWinMan->Root() == nullptr) return;
    Window* found = nullptr;
    // Only direct children of the root are searched, and the first with the ID wins.
    for (Window* w = pgWinMan->Root()->FirstChild(); w != nullptr; w = w->NextSibling())
        if (w->GetID() == window) {
            found = w;
            break;
        }
    if (found == nullptr) return;
    // The parameter only claims the screen's kind: the window must really be one.
    if (kind == kNetPuzzleDialog) {
        if (auto* puzzle = dynamic_cast<PuzzleDlg*>(found)) {
            // HasValues guaranteed at least 8 bytes, so dropping the two header values leaves a
            // valid, possibly empty, span. A jigsaw gets the whole payload instead.
            const std::span<const uint8_t> data = payload.subspan(8);
            puzzle->HandleNetMessage(code, data.data(), data.size());
            return;
        }
    } else if (kind == kNetPuzzleJigsaw) {
        if (auto* jigsaw = dynamic_cast<JigsawDlg*>(found)) {
            jigsaw->HandleNetMessage(code, payload.data(), payload.size());
            return;
        }
    }
    // Reached for a kind other than the two known ones, or when the window is not of the named
    // class.
    DebugPrint(1, "DispatchNetMessage: window %d is no screen of kind %d\n", window, kind);
}
