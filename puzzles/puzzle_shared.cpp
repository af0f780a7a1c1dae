/*
 * Implements the helpers every puzzle screen shares: the play-level test, the key colour, the
 * black surround, the skip sequence, the help and hint wrapper, and PuzzleSoundSet. The sound set
 * copies each loaded member into its slot's own string, and the slot's SoundSource views those
 * bytes, so each slot owns its sound data. Every channel it plays or narrates on is recorded in a
 * mask of channels 0 to 30, which FreeAll frees. Waits on a channel poll every 10 ms, refreshing
 * the screen and ticking captions, and give up at a cap so that a channel which never stops cannot
 * hang the screen.
 */
#include "puzzles/puzzle_shared.h"

#include <cstdio>
#include <memory>

#include "core/debug_log.h"
#include "core/file_manager.h"
#include "game/game_events.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "graphics/canvas.h"
#include "graphics/ink_key.h"
#include "media/caption_box.h"
#include "platform/clock.h"
#include "platform/virtual_keys.h"
#include "puzzles/puzzle_sound.h"
#include "windows/mouse_man.h"
#include "windows/win_man.h"

namespace {

constexpr int kGamerLevel = 1;
constexpr int kWideScreen = 800;
constexpr uint32_t kSurroundFrame = 0x202020;
constexpr int kCaptionHeight = 76;
constexpr int kWaitStepMs = 10;

}  // namespace

bool PuzzleAtGamerLevel() {
    return gGameState.Byte(kPlayLevelOffset) == kGamerLevel;
}

Color24 PuzzleRgb(const uint8_t c[3]) {
    return Color24::FromRgb(c[0], c[1], c[2]);
}

void PuzzleKeyOn(Canvas* canvas) {
    if (canvas == nullptr) return;
    // SetColor is used only to turn the key colour into the canvas's colour form, which is then
    // copied to keyColor; the drawing colour is put back afterwards, so the caller's colour is
    // unchanged.
    const uint32_t saved = canvas->color;
    canvas->SetColor(kPuzzleKeyRgb);
    canvas->keyColor = canvas->color;
    canvas->color = saved;
    canvas->SetKeySkip(1);
}

void ShowPuzzleBoard(Window& dialog) {
    // A dialog that is already visible is left as it is.
    if (pgWinMan == nullptr || dialog.IsVisible()) return;
    pgWinMan->BeginPaint(nullptr);
    dialog.Window::Show();  // a dialog's own Show refuses once the dialog has ended
    pgWinMan->EndPaint();
}

void PaintPuzzleSurround(const Window& dialog) {
    Canvas* screen0 = WinScreen();
    // Screens narrower than 800 get no surround at all.
    if (screen0 == nullptr || screen0->width < kWideScreen || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    const int w = screen->width - 1;
    const int h = screen->height - 1;
    const int l = dialog.Left(), t = dialog.Top(), r = dialog.Right(), b = dialog.Bottom();
    // The paint bracket puts the screen's drawing state back.
    screen->fillFlag = 1;
    screen->SetColor(0);
    // There are four bands: the top and bottom span the full width, and the left and right fill
    // the rows between them. A band is drawn only where there is room. Example: on an 800x600
    // screen with the dialog at 80,60 to 719,539, the bands cover rows 0-59, columns 0-79, columns
    // 720-799 and rows 540-599.
    if (t > 0) screen->Rectangle(0, 0, w, t - 1);
    if (l > 0) screen->Rectangle(0, t, l - 1, b);
    if (r < w) screen->Rectangle(r + 1, t, w, b);
    if (b < h) screen->Rectangle(0, b + 1, w, h);
    screen->fillFlag = 0;
    screen->SetColor(kSurroundFrame);
    // With fillFlag cleared, this draws an outline one pixel outside the dialog's edges.
    screen->Rectangle(l - 1, t - 1, r + 1, b + 1);
    pgWinMan->EndPaint();
}

bool PuzzleSkipKey(const char* skip, int* position, int ch) {
    // At the Gamer level the skip sequence never works.
    if (PuzzleAtGamerLevel() || skip == nullptr || skip[0] == '\0' || position == nullptr)
        return false;
    // On a mismatch, a character equal to the first one starts a new attempt. With "abc", typing
    // "aab" leaves the position at 2.
    if (ch == skip[*position])
        ++*position;
    else
        *position = ch == skip[0] ? 1 : 0;
    // The sequence is complete once the position reaches the terminator.
    if (skip[*position] != '\0') return false;
    gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSkipped);
    return true;
}

void RunPuzzleHelpKey(Window* dialog, int key, int topic) {
    // The focus is taken before help opens, and it is given back afterwards only if that window is
    // still live.
    Window* focus = pgWinMan != nullptr ? pgWinMan->InFocus() : nullptr;
    if (pgWinMan != nullptr) pgWinMan->PauseTimers(nullptr, -1);
    if (key == plat::VK_F1) {
        (void)Host().ShowHelpTopic(dialog, topic);
    } else {
        (void)RunHintScreen();
    }
    if (pgWinMan != nullptr) pgWinMan->UnpauseTimers(nullptr, -1);
    if (focus != nullptr && pgWinMan != nullptr && pgWinMan->IsLive(focus)) focus->SetFocus();
}

// ---- sounds ----

PuzzleSoundSet::~PuzzleSoundSet() {
    FreeAll();
}

void PuzzleSoundSet::FreeAll() {
    // The loop covers channels 0 to 30, the same range that Note records.
    for (int channel = 0; channel < 31; ++channel)
        if (mask_ & (1u << channel)) PuzzleSound().Free(channel);
    mask_ = 0;
    narrating_ = 0;
    for (Slot& slot : slots_) {
        slot.source.reset();
        slot.data.clear();
    }
}

void PuzzleSoundSet::Note(int channel) {
    if (channel >= 0 && channel < 31) mask_ |= 1u << channel;
}

void PuzzleSoundSet::LoadMember(FileEntry* library, const char* member, int slot) {
    if (slot < 0 || slot >= kPuzzleSlotCount) return;
    Slot& s = slots_[slot];
    // The slot is cleared first, so a failed load leaves it empty and HasSlot returns false for
    // it.
    s.source.reset();
    s.data.clear();
    if (library == nullptr || member == nullptr || pgFileManager == nullptr) return;
    uint8_t* bytes = nullptr;
    const int32_t size = pgFileManager->ReadMember(library, member, &bytes);
    // The read buffer is owned from here on, so it is freed on every return path.
    std::unique_ptr<uint8_t[]> owned(bytes);
    if (size <= 0 || bytes == nullptr) {
        DebugPrint(2, "Puzzle: no sound %s\n", member);
        return;
    }
    // The SoundSource spans the slot's own copy of the bytes, which stays valid for as long as the
    // slot's string is unchanged.
    s.data.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
    SoundSource source;
    source.data =
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data.data()), s.data.size());
    s.source = source;
}

void PuzzleSoundSet::Load(const char* library, const char* member, int slot) {
    if (pgFileManager == nullptr) return;
    FileEntry* file = pgFileManager->Open(library, 0);
    LoadMember(file, member, slot);
    if (file != nullptr) (void)pgFileManager->Close(file);
}

void PuzzleSoundSet::LoadSeries(const char* library, const char* format, int count, int first) {
    if (pgFileManager == nullptr) return;
    FileEntry* file = pgFileManager->Open(library, 0);
    for (int slot = first; slot < first + count; ++slot) {
        char name[32];
        // Example: the format "snd%02d" with first 3 and count 2 loads snd03 into slot 3 and snd04
        // into slot 4. Names are cut to 31 characters, and slots outside 0-14 are ignored by
        // LoadMember.
        std::snprintf(name, sizeof name, format, slot);
        LoadMember(file, name, slot);
    }
    if (file != nullptr) (void)pgFileManager->Close(file);
}

// A channel that never stops (a sound manager that is not ready) must not hang the screen: the
// wait ends when the manager is not ready or after the cap.
void WaitForPuzzleChannel(int channel, CaptionBox* captions) {
    PuzzleSoundPort& sound = PuzzleSound();
    const uint32_t start = plat::GetTickCount();
    uint32_t lastCaption = start;
    while (sound.Ready()) {
        const int state = sound.GetState(channel);
        if (state == kChannelStopped || state == kChannelFree) return;
        const uint32_t now = plat::GetTickCount();
        // Unsigned subtraction keeps the elapsed time right even when the tick count wraps.
        if (now - start >= kPuzzleWaitCapMs) {
            DebugPrint(1, "Puzzle: channel %d still playing after %u ms; not waiting longer\n",
                       channel, kPuzzleWaitCapMs);
            return;
        }
        // No messages are dispatched during the wait, so the caption box is ticked here at its own
        // timer interval.
        if (captions != nullptr && now - lastCaption >= CaptionBox::kTimerMs) {
            lastCaption = now;
            captions->OnTimer(CaptionBox::kTimerId);
        }
        // Nothing is dispatched meanwhile: without this the player would see the screen from
        // before the wait, without the screen just opened and its captions, until it ends.
        Host().ShowScreenChanges();
        plat::Sleep(kWaitStepMs);
    }
}

void PuzzleSoundSet::Play(int slot, int wait) {
    if (!HasSlot(slot)) return;
    PuzzleSoundPort& sound = PuzzleSound();
    // A negative channel means the sound could not be loaded; nothing is played or noted.
    const int channel = sound.LoadSound(*slots_[slot].source);
    if (channel < 0) return;
    Note(channel);
    sound.Play(channel);
    if (wait) WaitForPuzzleChannel(channel, nullptr);
}

void PuzzleSoundSet::Narrate(Window* parent, const Color24& border, int directory, int file,
                             int flags) {
    PuzzleSoundPort& sound = PuzzleSound();
    // Any narration still marked is freed before a new one opens.
    if (narrating_) {
        sound.Free(narrationChannel_);
        narrating_ = 0;
    }
    std::string captionFile;
    const int channel = sound.OpenNarration(directory, file, &captionFile);
    if (channel < 0) return;
    narrationChannel_ = channel;
    Note(channel);
    narrating_ = 1;
    std::unique_ptr<CaptionBox> box;
    MouseMan* mouse = Mouse();
    // Either caption bit shows the box, and the pointer is hidden while it shows.
    if (flags & 3) {
        if (mouse != nullptr) mouse->HideMouse(1);
        const Canvas* screen = WinScreen();
        const int w = screen != nullptr ? screen->width : 640;
        const int h = screen != nullptr ? screen->height : 480;
        box = std::make_unique<CaptionBox>(0, h - kCaptionHeight, w, kCaptionHeight, parent);
        box->SetRestore();
        box->drawFlags = CaptionBox::kFill | CaptionBox::kBorder;
        box->SetBorderColor(border);
        box->SetChannel(channel);
        box->Start(captionFile.c_str(), 1);
        box->Show();
    }
    sound.Play(channel);
    // With bit 0 clear there is no wait: the box passes to its parent and the pointer is shown
    // again.
    if (!(flags & 1)) {
        if (box != nullptr) {
            // Without waiting the box runs on its own timer and its parent frees it.
            (void)box.release();
            if (mouse != nullptr) mouse->ShowMouse();
        }
        return;
    }
    WaitForPuzzleChannel(channel, box.get());
    // The box always exists here, because bit 0 set means flags & 3 was also non-zero.
    box->Hide(1);
    box.reset();
    if (mouse != nullptr) mouse->ShowMouse();
}

bool PuzzleSoundSet::NarrationEnded() {
    // Clearing narrating_ makes this return true only once for each narration.
    if (!narrating_) return false;
    const int state = PuzzleSound().GetState(narrationChannel_);
    if (state != kChannelStopped && state != kChannelFree) return false;
    narrating_ = 0;
    return true;
}
