/*
 * Shows timed caption records in a box while a sound plays. Start reads the records into records_,
 * may grab the screen under the box, and starts the timer. Each OnTimer tick then shows at most
 * one record whose start time has passed, walking the records by byte offset, and stops everything
 * once the watched channel ends. Stop kills the timer, clears the text, puts the saved screen back
 * and frees the records. The drawing calls all draw the current text in speaker_'s colour.
 */
#include "media/caption_box.h"

#include <cstdlib>
#include <span>
#include <utility>

#include "core/game_settings.h"
#include "game/speaker_colors.h"
#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/word_wrap.h"
#include "media/movie_captions.h"
#include "media/sound_3d.h"
#include "platform/clock.h"
#include "windows/win_man.h"

namespace {

constexpr unsigned long kCaptionBoxStyle = 0x280;  // static, owner-drawn
constexpr int kLineBufferSize = 512;
constexpr int kLinePitch = 20;

bool CaptioningOn() {
    return pgUserSettings != nullptr && pgUserSettings->captioning != 0;
}

}  // namespace

CaptionBox::CaptionBox(int x, int y, int w, int h, Window* parent)
    : Button("", x, y, w, h, parent, -1, kCaptionBoxStyle) {
    // Until the caller sets a fill colour, the fill is the default-constructed colour.
    colors_.entry[0] = Color24{};
}

CaptionBox::~CaptionBox() {
    Stop();
    // Whatever the setting, nothing outlives the box.
    if (pgWinMan != nullptr) pgWinMan->KillTimer(this, kTimerId);
    ReleaseRecords();
    saveUnder_.reset();
}

void CaptionBox::ReleaseRecords() {
    // Dropping the records also ends the stepping: a next offset of -1 means nothing is left to
    // show.
    records_ = CaptionRecords{};
    recordIndex_ = 0;
    nextOffset_ = -1;
}

void CaptionBox::Start(const char* file, int saveBackground) {
    if (!CaptioningOn()) return;
    Stop();
    // Stop has already cleared the previous run. A file with no readable records leaves the box
    // empty and no timer running.
    if (file == nullptr || ReadTtlrRecord(file, records_, 0) == 0) return;
    recordIndex_ = 0;
    nextOffset_ = records_.count > 0 ? 0 : -1;
    const std::span<uint8_t> bytes(records_.bytes.get(), records_.size);
    CaptionRecord first;
    // The first record's speaker is taken at once, before its text is shown by the timer.
    if (records_.count > 0 && CaptionRecordAt(bytes, 0, first)) speaker_ = first.speaker;
    if (saveBackground != 0 && pgWinMan != nullptr) {
        Canvas* screen = pgWinMan->BeginPaint(nullptr);
        if (screen != nullptr) {
            saveUnder_ = screen->Grab(Left(), Top(), Right(), Bottom());
            // Hiding the box puts the picture back where it was taken.
            saveUnderX_ = Left();
            saveUnderY_ = Top();
        }
        pgWinMan->EndPaint();
    }
    CleanCaptionTexts(bytes, records_.count);
    if (pgWinMan != nullptr) pgWinMan->SetTimer(this, kTimerId, kTimerMs);
    // Times in the records are measured from this moment.
    startTime_ = plat::timeGetTime();
    // A record due at once shows without waiting for the first tick.
    OnTimer(kTimerId);
}

void CaptionBox::Stop() {
    if (!CaptioningOn()) return;
    if (pgWinMan != nullptr) pgWinMan->KillTimer(this, kTimerId);
    SetText(nullptr, 0);
    if (saveUnder_ != nullptr) {
        if (!(drawFlags & kKeepBackground) && pgWinMan != nullptr) {
            Canvas* screen = pgWinMan->BeginPaint(nullptr);
            if (screen != nullptr) screen->Blit(Left(), Top(), saveUnder_.get());
            pgWinMan->EndPaint();
        }
        saveUnder_.reset();
    }
    ReleaseRecords();
    channel_ = -1;
}

void CaptionBox::OnTimer(int id) {
    if (id != kTimerId) {
        Button::OnTimer(id);
        return;
    }
    // Guards against a nested call while a tick is being handled.
    if (timerGuard_) return;
    timerGuard_ = 1;
    if (nextOffset_ >= 0) {
        const std::span<const uint8_t> bytes(records_.bytes.get(), records_.size);
        CaptionRecord record;
        // A record that cannot be read at the stored offset ends the stepping for the rest of this
        // run.
        if (!CaptionRecordAt(bytes, static_cast<size_t>(nextOffset_), record)) {
            nextOffset_ = -1;
        } else if (static_cast<uint32_t>(plat::timeGetTime() - startTime_) >=
                   static_cast<uint32_t>(record.start)) {
            // One record per tick: two due together show 88 ms apart.
            speaker_ = record.speaker;
            ++recordIndex_;
            // Records lie back to back. For example, a record at offset 0 with length 40 puts the
            // next one at 40. After the last record the offset becomes -1.
            nextOffset_ = recordIndex_ < records_.count ? nextOffset_ + record.length : -1;
            // The text is terminated inside the record.
            SetText(record.text.data(), 0);
        }
    }
    if (channel_ >= 0) {
        // Without a sound manager no channel plays, as a free one.
        const int state = pgSound3D != nullptr ? pgSound3D->GetState(channel_) : kSoundFree;
        if (state == kSoundStopped || state == kSoundFree) Stop();
    }
    timerGuard_ = 0;
}

void CaptionBox::OnRefresh(int repaint) {
    if (repaint != 0) Paint();
}

void CaptionBox::Draw() {
    if (pgWinMan == nullptr || text_ == nullptr || text_[0] == 0 || !CaptioningOn()) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr) DrawOn(screen);
    pgWinMan->EndPaint();
}

void CaptionBox::DrawTo(Canvas* canvas) {
    if (canvas == nullptr || text_ == nullptr || text_[0] == 0 || !CaptioningOn()) return;
    // The surface is locked only when the target canvas is the screen itself.
    const bool onScreen = pgWinMan != nullptr && canvas == pgWinMan->Screen();
    if (onScreen) pgWinMan->LockSurface();
    canvas->SaveState();
    DrawOn(canvas);
    canvas->RestoreState();
    if (onScreen) pgWinMan->UnlockSurface();
}

void CaptionBox::DrawOn(Canvas* canvas) {
    if (text_ == nullptr || text_[0] == 0 || !CaptioningOn()) return;
    // Putting the saved picture back first removes the previous text before the new text is drawn.
    if (saveUnder_ != nullptr && !(drawFlags & kKeepBackground))
        canvas->Blit(Left(), Top(), saveUnder_.get());
    DrawFrame(canvas);
    AAFont* font = pgWinMan != nullptr ? pgWinMan->GetDlgFont() : nullptr;
    if (font == nullptr) return;
    canvas->aaFont = font;
    const int x = Left();
    int y = Top();
    // The wrap width is 15 pixels less than the box. For example, a box with sides 200 apart wraps
    // at 185.
    const int width = std::abs(Right() - Left()) - 15;
    // No line limit: a text too long for the box runs below it.
    const char* rest = text_;
    while (rest != nullptr && *rest != 0) {
        char line[kLineBufferSize];
        int lineWidth = 0;
        rest = WordWrap(rest, width, kWrapDropUnbroken | kWrapNewlineBlank, line, kLineBufferSize,
                        &lineWidth, font, 1);
        // Each line is drawn twice: in black one pixel right of and below its place, then in the
        // speaker's colour, which leaves a shadow.
        canvas->color = gBlackPixel;
        canvas->penX = x + 9;
        canvas->penY = y + 7;
        canvas->DrawText(line, 0);
        canvas->SetColor(SpeakerColorRgb(speaker_));
        canvas->penX = x + 8;
        canvas->penY = y + 6;
        canvas->DrawText(line, 0);
        y += kLinePitch;
    }
}

void CaptionBox::DrawFrame(Canvas* canvas) {
    // A box with no draw flags draws no frame. The saver puts back the canvas state that the frame
    // changes.
    if (canvas == nullptr || drawFlags == 0) return;
    CanvasStateSaver saved(canvas);
    canvas->SetKeySkip(0);
    if (drawFlags & kFill) {
        canvas->SetColor(colors_.entry[0].Rgb());
        canvas->fillFlag = 1;
        canvas->Rectangle(Left(), Top(), Right(), Bottom());
    }
    if (drawFlags & kBorder) {
        // The border sits one pixel inside the box. The swaps keep the corners in order when the
        // box is under two pixels wide or high.
        int l = Left() + 1, t = Top() + 1, r = Right() - 1, b = Bottom() - 1;
        if (l > r) std::swap(l, r);
        if (t > b) std::swap(t, b);
        canvas->SetColor(colors_.entry[1].Rgb());
        canvas->fillFlag = 0;
        canvas->Rectangle(l, t, r, b);
    }
}

void CaptionBox::Place(int x, int y, int w, int h) {
    const int wasVisible = IsVisible();
    // A visible box is hidden while it is moved and resized, then shown again. A hidden box stays
    // hidden.
    if (wasVisible) Hide(0);
    Move(x, y);
    Size(x + w, y + h, 1);
    if (wasVisible) Show();
}

void CaptionBox::SetFillColor(uint8_t r, uint8_t g, uint8_t b) {
    // The colour is stored with blue first, so the arguments are written in reverse.
    colors_.entry[0] = {b, g, r};
}
void CaptionBox::SetFillColor(Color24 colour) {
    colors_.entry[0] = colour;
}
void CaptionBox::GetFillColor(Color24* out) const {
    if (out != nullptr) *out = colors_.entry[0];
}
void CaptionBox::SetBorderColor(uint8_t r, uint8_t g, uint8_t b) {
    colors_.entry[1] = {b, g, r};
}
void CaptionBox::SetBorderColor(Color24 colour) {
    colors_.entry[1] = colour;
}
void CaptionBox::GetBorderColor(Color24* out) const {
    if (out != nullptr) *out = colors_.entry[1];
}
