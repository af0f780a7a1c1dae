/*
 * Runs the video phone screen. Create loads the background picture, Init lists each contact whose
 * contact-state byte is nonzero and starts a blink timer, and every tick flips blink_ and repaints
 * the Dial and Message lamps. Dial and PlayNextMessage look up a PhoneScene, ask the host to enter
 * that character scene and end the dialog; the destructor then lets the script interpreter carry
 * on into it. waiting_ and unseen_ are recounted from the per-contact flag bytes and drive the
 * Message lamp. List rows are owner-drawn into the background picture and copied to the screen
 * from there.
 */
#include "puzzles/video_phone_dlg.h"

#include <algorithm>

#include "core/debug_log.h"
#include "core/file_faults.h"
#include "game/game_events.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "graphics/canvas.h"
#include "graphics/picture_helpers.h"
#include "media/caption_box.h"
#include "media/script_media_ops.h"
#include "platform/virtual_keys.h"
#include "windows/button.h"
#include "windows/interface_fonts.h"
#include "windows/list_box.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

// The contact the next message search starts at; PlayNextMessage clamps it into
// 0..kPhoneContactCount-1 and advances it with wraparound, so repeated presses walk round the
// contacts across openings of the phone.
int PhoneMessageCursor = 0;

namespace {

constexpr char kPictureLibrary[] = "puzzle.ls";
constexpr char kBackground[] = "vid.gif";
constexpr int kWideScreen = 800;
constexpr int kNameBytes = 50;
constexpr int kMessageBoxYesNo = 4;
constexpr int kLampWidth = 10;
constexpr int kLampHeight = 9;
constexpr int kDialLampX = 34;
constexpr int kMessageLampX = 36;
constexpr int kLampY = 10;
constexpr int kMaxShownCount = 9;

constexpr int kDialEntries = 26;
constexpr int kMessageEntries = 10;
constexpr int kMessageTableStart = 16;  // the message table is the dial table's last ten rows

// Indexed by contact; the last ten rows double as the message table of contacts 0-9.
constexpr PhoneScene kPhoneDialTable[kDialEntries] = {
    {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {7, 0},  {-1, 0},
    {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {15, 0}, {12, 0}, {18, 0},
    {17, 0}, {16, 0}, {15, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0},
};
// Keeps the message rows ending exactly at the table's end, so PhoneMessageScene's index 16 +
// contact stays inside the array for contacts 0-9.
static_assert(kMessageTableStart + kMessageEntries == kDialEntries);

// The black, no border, screen-not-restored caption box a call talks in, under the picture.
constexpr uint8_t kCallCaptionFlags = CaptionBox::kFill | CaptionBox::kKeepBackground;

// Converts an RGB triple to the canvas's pixel value through SetColorRGB, then puts the saved
// colour back, so callers get the value without changing the pen colour.
uint32_t Pixel(Canvas* canvas, uint8_t r, uint8_t g, uint8_t b) {
    const uint32_t colour = canvas->color;
    const uint32_t value = canvas->SetColorRGB(r, g, b);
    canvas->color = colour;
    return value;
}

// Corners are inclusive, hence the -1: a lamp at (x, y) covers x..x+9 and y..y+8. It leaves
// fillFlag set and the pen in 'colour'.
void Block(Canvas* canvas, int x, int y, uint32_t colour) {
    canvas->color = colour;
    canvas->fillFlag = 1;
    canvas->Rectangle(x, y, x + kLampWidth - 1, y + kLampHeight - 1);
}

}  // namespace

// A contact outside the table gets a default PhoneScene whose scene is -1, which Dial treats as
// nothing to call; for example, contact 7 gives scene 7 entry 0 and contact 26 gives none.
PhoneScene PhoneDialScene(int contact) {
    return contact >= 0 && contact < kDialEntries ? kPhoneDialTable[contact] : PhoneScene{};
}

// For example, contact 0 reads row 16 and gets scene 12, and contact 3 reads row 19 and gets scene
// 16.
PhoneScene PhoneMessageScene(int contact) {
    // Contacts 10-24 have no row: their messages play nothing.
    return contact >= 0 && contact < kMessageEntries ? kPhoneDialTable[kMessageTableStart + contact]
                                                     : PhoneScene{};
}

// Clearing the run flag here means the destructor resumes the interpreter only when something
// during this phone session raises it again.
VideoPhoneDlg::VideoPhoneDlg() : Dialog(kVideoPhoneTemplate, nullptr, nullptr) {
    if (pgScriptVM != nullptr) pgScriptVM->runRequest = 0;
}

// Without the background there is no picture to draw on or to copy list rows from, so the phone
// refuses to open. Messages are counted here so the lamps are right from the first tick.
bool VideoPhoneDlg::Create() {
    background_ = LoadPicture(kPictureLibrary, kBackground);
    if (background_ == nullptr) {
        DebugPrint(1, "VideoPhoneDlg: %s:%s not read; the phone does not open\n", kPictureLibrary,
                   kBackground);
        NoteFileFault(FileFault::kNotRead, kPictureLibrary, FaultReason::kDamaged);
        return false;
    }
    // Magenta pixels of the picture become the key colour, which SetKeySkip makes drawing skip.
    background_->keyColor = Pixel(background_.get(), 252, 0, 252);
    (void)background_->SetKeySkip(1);
    background_->aaFont = gDialogFont;
    if (pgRes != nullptr) lightFont_ = pgRes->GetFont(kVideoPhoneLightFont);
    Customize(background_.get(), 0, gDialogFont, 8, 16, 0, 0, 640, 480);
    blink_ = 0;
    CountMessages();
    return true;
}

VideoPhoneDlg::~VideoPhoneDlg() {
    // Id -1 removes every timer of this window, so no blink tick reaches a destroyed dialog.
    if (pgWinMan != nullptr) pgWinMan->KillTimer(this, -1);
    if (lightFont_ != nullptr && pgRes != nullptr) pgRes->FreeFont(lightFont_);
    ScriptVM* vm = pgScriptVM;
    // With a nesting count above zero an interpreter run is already in progress further up, so
    // only the request is dropped and that run goes on; otherwise the scene's program is run now.
    if (vm == nullptr || vm->runRequest == 0) return;
    // Opened from a running program: that run goes on in the scene entered.
    if (vm->nestingCount > 0)
        vm->runRequest = 0;
    else
        vm->Run();
}

void VideoPhoneDlg::RunDialog() {
    (void)DoModal();
}

ListBox* VideoPhoneDlg::List() {
    return Item<ListBox>(kVideoPhoneListId);
}

void VideoPhoneDlg::Init() {
    Center();
    ListBox* list = List();
    if (list == nullptr) {
        DebugPrint(1, "VideoPhoneDlg: template %d has no contact list\n", kVideoPhoneTemplate);
    } else {
        // The item data holds the contact number, so Dial recovers the contact whatever position
        // the row takes in the list.
        for (int n = 0; n < kPhoneContactCount; ++n) {
            if (gGameState.GetState(kContactStates, n) == 0) continue;
            // Zero-filled so a missing string resource, or no resources at all, gives an empty
            // name rather than garbage.
            char name[kNameBytes] = {};
            if (pgRes != nullptr) pgRes->GetString(kContactNameBase + n, name, kNameBytes);
            list->AddItem(name, static_cast<uint32_t>(n));
        }
        SetListColors();
        list->SetNoScroll();
        list->SetItemHeight(kVideoPhoneRowHeight);
    }
    // The timer's ticks reach OnTimer, which blinks the lamps every kVideoPhoneTimerMs.
    if (pgWinMan != nullptr) pgWinMan->SetTimer(this, kVideoPhoneTimer, kVideoPhoneTimerMs);
}

void VideoPhoneDlg::SetListColors() {
    ListBox* list = List();
    if (list == nullptr) return;
    ControlColor colours = list->GetControlColors();
    // The first three control colour entries are reset to a default-constructed Color24.
    for (int i = 0; i < 3; ++i)
        colours.entry[i] = Color24{};
    list->SetControlColors(colours);
}

// waiting_ counts every byte with the waiting bit, seen messages (value 5) included; unseen_
// counts only the exact value 1. For example, flags {1, 5, 2, 0} give waiting_ 2 and unseen_ 1.
void VideoPhoneDlg::CountMessages() {
    waiting_ = 0;
    unseen_ = 0;
    for (int n = 0; n < kPhoneContactCount; ++n) {
        const uint8_t state = gGameState.GetState(kContactFlags, n);
        if (state & kPhoneMessageWaiting) ++waiting_;
        if (state == kPhoneMessageWaiting) ++unseen_;
    }
}

void VideoPhoneDlg::Dial() {
    ListBox* list = List();
    if (list == nullptr || list->GetCurSel() < 0) return;
    const int contact = static_cast<int>(list->GetItemData(list->GetCurSel()));
    const PhoneScene call = PhoneDialScene(contact);
    // A contact with no scene does nothing and the phone stays open.
    if (call.scene < 0) return;
    if (!Host().EnterCharacterScene(call.scene, call.entry))
        DebugPrint(1, "VideoPhoneDlg: scene %d of contact %d not entered\n", call.scene, contact);
    // Even when the scene is not entered, the speech caption box is placed under the picture,
    // lower and further right on an 800-wide screen, before the phone closes.
    if (CaptionBox* box = MediaHost().SpeechCaptionBox()) {
        if (ScreenWidth() == kWideScreen)
            box->Place(110, 440, 580, 80);
        else
            box->Place(30, 380, 580, 80);
        box->SetFillColor(0, 0, 0);
        box->drawFlags = kCallCaptionFlags;
    }
    gGameState.SetByteVar(kPhoneCallVar, 1);
    EndDialog(kIdOK);
}

// Makes at most kPhoneContactCount tries, so one full round of the contacts, and on each try looks
// at the cursor's contact and moves the cursor past it.
void VideoPhoneDlg::PlayNextMessage() {
    for (int tries = 0; tries < kPhoneContactCount; ++tries) {
        // The cursor is a plain global: bring a value from outside the contacts back in.
        const int n = std::clamp(PhoneMessageCursor, 0, kPhoneContactCount - 1);
        PhoneMessageCursor = n + 1 < kPhoneContactCount ? n + 1 : 0;
        if (!(gGameState.GetState(kContactFlags, n) & kPhoneMessageWaiting)) continue;
        // The seen value keeps the waiting bit, so a seen message is found again on later rounds
        // and replays until it is deleted. Contacts 10-24 are marked seen even though they have no
        // scene, and the search goes on past them.
        gGameState.SetState(kContactFlags, n, kPhoneMessageSeen);
        gGameState.stateChanged = 1;
        const PhoneScene message = PhoneMessageScene(n);
        if (message.scene < 0) continue;
        if (!Host().EnterCharacterScene(message.scene, message.entry))
            DebugPrint(1, "VideoPhoneDlg: scene %d of contact %d's message not entered\n",
                       message.scene, n);
        // The cursor already points past this contact, so the next press continues from there.
        EndDialog(kIdOK);
        return;
    }
    // Messages passed over are seen now; the lamp shows it.
    CountMessages();
}

void VideoPhoneDlg::OfferDeleteViewed() {
    CountMessages();
    // Equal counts mean every waiting message is still unseen, so there is nothing viewed to
    // delete and no question is asked.
    if (waiting_ == unseen_) return;
    const char* question = pgRes != nullptr ? pgRes->GetString(kStrDeleteViewed) : nullptr;
    if (Message_Box(question != nullptr ? question : "", " ", kMessageBoxYesNo) != kIdYes) return;
    // Any byte with the seen bit becomes the deleted value, which lacks the waiting bit, so those
    // messages drop out of both counts and of PlayNextMessage.
    for (int n = 0; n < kPhoneContactCount; ++n)
        if (gGameState.GetState(kContactFlags, n) & kPhoneMessageSeenBit)
            gGameState.SetState(kContactFlags, n, kPhoneMessageDeleted);
    gGameState.stateChanged = 1;
}

void VideoPhoneDlg::DrawLights() {
    if (!visible_ || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(this);
    if (screen == nullptr) {
        // EndPaint is called even when BeginPaint gives no canvas, so the paint bracket stays
        // balanced.
        pgWinMan->EndPaint();
        return;
    }
    // Lamps alternate between red and black on each tick, which makes them flash.
    const uint32_t lamp = blink_ ? Pixel(screen, 255, 0, 0) : gBlackPixel;
    ListBox* list = List();
    Window* dial = GetDlgItem(kVideoPhoneDialId);
    if (list != nullptr && list->GetCurSel() >= 0 && dial != nullptr)
        Block(screen, dial->Left() + kDialLampX, dial->Top() + kLampY, lamp);
    Window* message = GetDlgItem(kVideoPhoneMessageId);
    if (waiting_ > 0 && message != nullptr) {
        const int x = message->Left() + kMessageLampX;
        const int y = message->Top() + kLampY;
        // With unseen messages the lamp area is blacked and a digit blinks in it, capped at 9: 12
        // unseen show '9'. The digit is drawn only when the light font was loaded.
        if (unseen_ > 0) {
            Block(screen, x, y, gBlackPixel);
            const char digit[2] = {static_cast<char>('0' + std::min(unseen_, kMaxShownCount)), 0};
            if (lightFont_ != nullptr) {
                screen->font = lightFont_;
                screen->color = lamp;
                screen->DrawFontText(x + 2, y - 2, digit);
            }
        } else {
            Block(screen, x, y, lamp);
        }
    }
    pgWinMan->EndPaint();
}

template <typename F>
void VideoPhoneDlg::WithTimersPaused(F&& run) {
    // nullptr and -1 pause the timers of every window, so no blink fires while the help or hint
    // screen runs modally.
    if (pgWinMan != nullptr) pgWinMan->PauseTimers(nullptr, -1);
    run();
    if (pgWinMan != nullptr) pgWinMan->UnpauseTimers(nullptr, -1);
}

void VideoPhoneDlg::OnKeyDown(int key) {
    if (key == plat::VK_F1) {
        WithTimersPaused([this] { (void)Host().ShowHelpTopic(this, kVideoPhoneHelpTopic); });
    } else if (key == plat::VK_F4) {
        WithTimersPaused([] { (void)RunHintScreen(); });
    } else {
        Dialog::OnKeyDown(key);
    }
}

void VideoPhoneDlg::OnCommand(Window* sender, int code) {
    if (sender == nullptr) return;
    const int id = sender->GetID();
    // Exit and Cancel offer to delete viewed messages before closing, and the dialog ends with the
    // clicked button's id.
    if ((id == kIdOK || id == kIdCancel) && code == Button::kClicked) {
        OfferDeleteViewed();
        EndDialog(id);
    } else if (id == kVideoPhoneMessageId) {
        PlayNextMessage();
    } else if (id == kVideoPhoneDialId) {
        Dial();
    }
}

void VideoPhoneDlg::OnOwnerDraw(odstruct* request) {
    if (request == nullptr || request->controlType != kOwnerDrawListRow || background_ == nullptr)
        return;
    ListBox* list = List();
    Canvas* picture = background_.get();
    // The row is drawn into the picture (at the dialog's offset) and copied from there.
    const int left = request->left - rect_.left;
    const int top = request->top - rect_.top;
    const int right = request->right - rect_.left;
    const int bottom = request->bottom - rect_.top;
    picture->fillFlag = 0;
    // A one-pixel frame, white when the row is selected and black otherwise, around a black
    // interior, with the name in green inset 4 pixels right and 2 down.
    picture->color = (request->state & kOwnerDrawSelected) ? Pixel(picture, 255, 255, 255)
                                                           : Pixel(picture, 0, 0, 0);
    picture->Rectangle(left, top, right, bottom);
    picture->fillFlag = 1;
    picture->color = Pixel(picture, 0, 0, 0);
    picture->Rectangle(left + 1, top + 1, right - 1, bottom - 1);
    if (list != nullptr && list->ItemText(request->item) != nullptr) {
        picture->aaFont = gDialogFont;
        picture->color = Pixel(picture, 0, 192, 0);
        picture->penX = left + 4;
        picture->penY = top + 2;
        picture->DrawText(list->ItemText(request->item), 0);
    }
    // Without a canvas in the request the row is painted outside a paint pass, so the method opens
    // and closes its own paint bracket.
    const bool ownBracket = request->canvas == nullptr;
    Canvas* screen =
        ownBracket ? (pgWinMan != nullptr ? pgWinMan->BeginPaint(this) : nullptr) : request->canvas;
    if (screen != nullptr)
        screen->BlitPart(request->left, request->top, picture, left, top, right, bottom);
    if (ownBracket && pgWinMan != nullptr) pgWinMan->EndPaint();
}

void VideoPhoneDlg::OnTimer(int id) {
    if (id != kVideoPhoneTimer) {
        Dialog::OnTimer(id);
        return;
    }
    // XOR flips blink_ between 0 and 1 on every tick.
    blink_ ^= 1;
    DrawLights();
}

void VideoPhoneDlg::Paint() {
    if (!visible_ || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr) {
        // The picture's magenta lets the screen under the phone show through.
        screen->keyColor = Pixel(screen, 252, 0, 252);
        (void)screen->SetKeySkip(1);
    }
    Dialog::Paint();
    // On a screen other than 640 wide the dialog does not fill it, so the area around it is
    // painted as well.
    if (screen != nullptr && screen->width != 640) PaintSurround(screen);
    pgWinMan->EndPaint();
}

// Fills up to four black bands around the dialog's inclusive rectangle, each only when it is
// non-empty, then draws a dark grey outline one pixel outside it. For example, a dialog at left
// 80, top 60, right 719, bottom 539 on an 800x600 screen gets rows 0-59, rows 540-599, columns
// 0-79 and columns 720-799.
void VideoPhoneDlg::PaintSurround(Canvas* screen) {
    const Rect r = rect_;
    const int w = screen->width;
    const int h = screen->height;
    screen->fillFlag = 1;
    screen->color = gBlackPixel;
    if (r.top > 0) screen->Rectangle(0, 0, w - 1, r.top - 1);
    if (r.bottom + 1 < h) screen->Rectangle(0, r.bottom + 1, w - 1, h - 1);
    if (r.left > 0) screen->Rectangle(0, r.top, r.left - 1, r.bottom);
    if (r.right + 1 < w) screen->Rectangle(r.right + 1, r.top, w - 1, r.bottom);
    screen->fillFlag = 0;
    screen->color = Pixel(screen, 32, 32, 32);
    screen->Rectangle(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
}
