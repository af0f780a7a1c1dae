/*
 * Implements the chat strip and the free functions that create, destroy, show, hide and toggle its
 * single instance in pgChatDlg. The constructor scales the template so it spans the screen. Init
 * binds the controls and wraps the list in a TextList, which receives each line together with a
 * colour index. AddLine gives user messages alternating colour indexes and gives system lines
 * their own; DrawRow later uses that index, stored as row data, to pick an ink from kRowInk. Turn
 * messages update turnState_ and the turn button's caption.
 */
#include "menus/chat_dlg.h"

#include <cstdio>
#include <string>

#include "core/debug_log.h"
#include "game/game_state.h"
#include "graphics/canvas.h"
#include "graphics/picture_helpers.h"
#include "menus/dialog_item_colors.h"
#include "windows/button.h"
#include "windows/entry.h"
#include "windows/interface_fonts.h"
#include "windows/list_box.h"
#include "windows/text_list.h"
#include "windows/win_man.h"

// Set before DoModeless runs, and cleared when creation fails or the strip is destroyed.
ChatDlg* pgChatDlg = nullptr;

namespace {

constexpr int kTemplateWidthUnits = 236;
constexpr int kYUnit = 16;  // two pixels a unit down, as the full-screen dialogs have

// Indexed by row colour: first, second, system.
constexpr uint32_t kRowInk[3] = {0x000000, 0x1F1F1F, 0x00007F};

// kHasControl gives YIELD, kWaiting gives WAITING, and any other state gives REQUEST.
const char* CaptionOfState(int state) {
    switch (state) {
        case ChatDlg::kHasControl:
            return "YIELD";
        case ChatDlg::kWaiting:
            return "WAITING";
        default:
            return "REQUEST";
    }
}

}  // namespace

ChatDlg::ChatDlg(Window* parent) : Dialog(kChatTemplate, nullptr, parent) {
    // The strip spans the screen: its units are chosen so that the template's width fills it.
    const Canvas* screen = WinScreen();
    const int screenWidth = screen != nullptr ? screen->width : 640;
    // With a 640-pixel screen the x unit is 638 * 4 / 236, which is 10 after integer division.
    Customize(nullptr, 1, nullptr, (screenWidth - 2) * 4 / kTemplateWidthUnits, kYUnit, 0, 1,
              screenWidth, 0);
    BorderWidth(1);
}

ChatDlg::~ChatDlg() {
    // The list is one of the dialog's controls: the text list lets go of it before they close.
    text_.reset();
}

void ChatDlg::Init() {
    SetDialogItemColors(this, kChatItemColors);
    text_ = std::make_unique<TextList>(Item<ListBox>(kChatListId));
    entry_ = Item<Entry>(kChatEntryId);
    turnButton_ = Item<Button>(kChatTurnId);
    lock_ = Item<Button>(kChatLockId);
    // The lock takes focus first and the entry takes it next, so the entry ends up focused.
    if (lock_ != nullptr) lock_->SetFocus();
    if (entry_ != nullptr) {
        entry_->SetFocus();
        entry_->LimitEntry(kChatEntryLength);
        entry_->SetEntry("", 1);
    }
    turnState_ = kMayRequest;
    SetTurnCaption(CaptionOfState(turnState_));
}

ListBox* ChatDlg::List() const {
    return text_ != nullptr ? text_->List() : nullptr;
}

// The turn button does nothing here; the lock hides the strip; every other id goes to Dialog.
void ChatDlg::OnCommand(Window* sender, int code) {
    const int id = sender != nullptr ? sender->GetID() : 0;
    switch (id) {
        case kChatSendId:
            Send();
            break;
        case kChatTurnId:
            break;
        case kChatLockId:
            (void)HideChatDlg();
            break;
        default:
            Dialog::OnCommand(sender, code);
            break;
    }
}

// The entry is cleared and refocused before the empty check, so even an empty send leaves the
// field ready. Text is sent as "name:  text", with two spaces, and is not a system line.
void ChatDlg::Send() {
    if (entry_ == nullptr) return;
    char text[kChatEntryLength];
    entry_->GetEntry(text, sizeof text);
    entry_->SetEntry("", 1);
    entry_->SetFocus();
    if (text[0] == '\0') return;
    const std::string name = gGameState.PlayerName();
    std::string line = name + ":  " + text;
    AddLine(line.c_str(), 0);
}

// A nonzero system argument gives kColourSystem. Otherwise the line takes nextColour_, which then
// flips, so three messages get indexes 0, 1 and 0. The last row is selected and scrolled into
// view, and the list repaints only when it is visible.
void ChatDlg::AddLine(const char* text, int system) {
    ListBox* list = List();
    if (list == nullptr || text == nullptr) return;
    int colour = kColourSystem;
    if (!system) {
        colour = nextColour_;
        nextColour_ = nextColour_ == kColourFirst ? kColourSecond : kColourFirst;
    }
    text_->AddText(text, static_cast<uint32_t>(colour));
    const int count = list->GetCount();
    if (count <= 0) return;
    list->SetCurSel(count - 1);
    list->ShowCurSel();
    if (list->IsVisible()) list->Paint();
}

void ChatDlg::Clear() {
    if (text_ == nullptr) return;
    text_->Reset();
    ListBox* list = List();
    if (list != nullptr && list->IsVisible()) list->Paint();
}

// Repaints the button only when it is visible.
void ChatDlg::SetTurnCaption(const char* caption) {
    if (turnButton_ == nullptr) return;
    turnButton_->SetText(caption, 0);
    if (turnButton_->IsVisible()) turnButton_->Paint();
}

// kNetTurnRequest changes the caption but not turnState_; kNetTurnHost blanks the caption; unknown
// codes are ignored.
void ChatDlg::OnTurnMessage(int /*own*/, int code, const char* text) {
    switch (code) {
        case kNetTurnRequest:
            if (text != nullptr) AddLine(text, 0);
            SetTurnCaption("REQUEST");
            break;
        case kNetTurnGiven:
            turnState_ = kHasControl;
            SetTurnCaption("YIELD");
            break;
        case kNetTurnWaiting:
            turnState_ = kWaiting;
            SetTurnCaption("WAITING");
            break;
        case kNetTurnRequestable:
            turnState_ = kMayRequest;
            SetTurnCaption("REQUEST");
            break;
        case kNetTurnHost:
            SetTurnCaption("");
            break;
        default:
            break;
    }
}

// ---- drawing ----------------------------------------------------------------------------------

void ChatDlg::OnOwnerDraw(odstruct* request) {
    // Rows of the chat list and the lock button are drawn here; other owner-draw requests are
    // ignored.
    if (request == nullptr || request->window == nullptr) return;
    if (request->controlType == kOwnerDrawListRow && request->controlId == kChatListId)
        DrawRow(request);
    else if (request->controlType == kOwnerDrawButton && request->controlId == kChatLockId)
        DrawLock(request);
}

void ChatDlg::DrawRow(odstruct* request) {
    auto* list = static_cast<ListBox*>(request->window);
    // A canvas supplied by the request is used as it is; otherwise the row opens and closes its
    // own paint bracket.
    const bool ownBracket = request->canvas == nullptr;
    Canvas* canvas =
        ownBracket ? (pgWinMan != nullptr ? pgWinMan->BeginPaint(list) : nullptr) : request->canvas;
    if (canvas == nullptr) return;
    const ControlColor colours = list->GetControlColors();
    // Colour entry 11 is the background of a selected row and entry 0 of any other row.
    const int background = (request->state & kOwnerDrawSelected) ? 11 : 0;
    canvas->SetColor(colours.entry[background].Rgb());
    canvas->fillFlag = 1;
    canvas->Rectangle(request->left, request->top, request->right, request->bottom);
    const char* text = list->ItemText(request->item);
    if (text != nullptr) {
        AAFont* const saved = canvas->aaFont;
        if (gDialogFont != nullptr) canvas->aaFont = gDialogFont;
        // Row data above kColourSystem falls back to index 0.
        const unsigned long colour = request->data <= kColourSystem ? request->data : 0;
        canvas->SetColor(kRowInk[colour]);
        canvas->penX = request->left;
        canvas->penY = request->top;
        canvas->DrawText(text, 0);
        // The font is swapped to gDialogFont only for this text and is then restored.
        canvas->aaFont = saved;
    }
    if (ownBracket) pgWinMan->EndPaint();
}

void ChatDlg::DrawLock(odstruct* request) {
    auto* button = static_cast<Button*>(request->window);
    if (!button->IsVisible()) return;
    // The picture is loaded on every draw; its top half is the released button and its bottom half
    // the pressed one.
    std::unique_ptr<Canvas> picture = LoadPicture(nullptr, kChatLockPicture);
    if (picture == nullptr || picture->height < 2) {
        DebugPrint(1, "ChatDlg: the lock picture %s cannot be read\n", kChatLockPicture);
        return;
    }
    const bool pressed = (request->action & Button::kDrawPressed) != 0 ||
                         ((request->action & Button::kDrawRedraw) && button->GetDepressed());
    // With height 40: half is 20, released rows are 0-19 and pressed rows 21-39, and row 20 is
    // drawn in neither state.
    const int half = picture->height / 2;
    const int top = pressed ? half + 1 : 0;
    const int bottom = pressed ? picture->height - 1 : half - 1;
    Canvas* screen = pgWinMan != nullptr ? pgWinMan->BeginPaint(button) : nullptr;
    if (screen == nullptr) return;
    // The paint bracket keeps the screen's drawing state: the key set here ends with it.
    SetColorKey(screen);
    screen->BlitPart(request->left, request->top, picture.get(), 0, top, picture->width - 1,
                     bottom);
    pgWinMan->EndPaint();
}

// ---- the one strip -----------------------------------------------------------------------------

int CreateChatDlg() {
    // Only one strip may exist; a second call returns 0.
    if (pgChatDlg != nullptr) return 0;
    auto* dialog = new ChatDlg();
    pgChatDlg = dialog;
    (void)dialog->DoModeless(0);
    if (dialog->FirstChild() == nullptr) {
        // The template could not be read (a box or a debug line said so): no strip runs.
        pgChatDlg = nullptr;
        delete dialog;
        return 0;
    }
    return 1;
}

void DestroyChatDlg() {
    ChatDlg* dialog = pgChatDlg;
    if (dialog == nullptr) return;
    // The global is cleared before the strip is hidden and deleted.
    pgChatDlg = nullptr;
    dialog->Hide(1);
    delete dialog;
}

int ToggleChatDlg() {
    if (pgChatDlg == nullptr) return 0;
    // Returns whatever HideChatDlg or ShowChatDlg returns.
    if (pgChatDlg->IsVisible()) return HideChatDlg();
    return ShowChatDlg();
}

int ShowChatDlg() {
    if (pgChatDlg == nullptr || pgChatDlg->IsVisible()) return 0;
    pgChatDlg->Show();
    return 1;
}

int HideChatDlg() {
    if (pgChatDlg == nullptr || !pgChatDlg->IsVisible()) return 0;
    pgChatDlg->Hide(1);
    return 1;
}
