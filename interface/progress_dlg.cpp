#include "interface/progress_dlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/debug_log.h"
#include "core/file_manager.h"
#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/ink_key.h"
#include "platform/atomic_file.h"
#include "platform/files.h"
#include "windows/static_text.h"
#include "windows/win_man.h"

namespace {

void CopyText(char* to, const char* from) {
    std::snprintf(to, kProgressTextSize, "%s", from != nullptr ? from : "");
}

}  // namespace

ProgressDlg::ProgressDlg(Window* parent, float total, const char* title, const char* caption)
    : Dialog(kProgressTemplate, nullptr, parent), total_(total) {
    CopyText(title_, title);
    CopyText(caption_, caption);
    // A dialog keeps the screen under it already; the window's own flag says so too.
    SetRestore();
}

void ProgressDlg::SetTexts(const char* title, const char* caption) {
    CopyText(title_, title);
    CopyText(caption_, caption);
}

void ProgressDlg::Init() {
    if (StaticText* title = Item<StaticText>(kProgressTitleId)) {
        // A location name may hold '&': it is drawn as it is.
        title->ParseAmpersand(0);
        title->SetText(title_, 0);
    }
    if (Window* caption = GetDlgItem(kProgressCaptionId)) {
        if (gnDebugLevel > 0) {
            caption->SetStyle(caption->GetStyle() & ~static_cast<unsigned long>(kStyleHidden));
            caption->SetText(caption_, 0);
        } else {
            caption->MakeHidden();
        }
    }
}

int ProgressDlg::Percent() const {
    // A total that is not positive has no percentage; the bar stays empty.
    if (!(total_ > 0)) return 0;
    return static_cast<int>(done_ * 100.0f / total_);
}

int ProgressDlg::BarEnd(int percent) const {
    return (std::abs(bar_.right - bar_.left) + 1) * percent / 100 + bar_.left;
}

void ProgressDlg::Begin() {
    done_ = 0;
    begun_ = 1;
    (void)DoModeless(0);
    Window* frame = GetDlgItem(kProgressBarId);
    if (frame == nullptr || !visible_) {
        if (frame == nullptr) DebugPrint(1, "ProgressDlg: the bar control is missing\n");
        return;
    }
    const Rect r = frame->WindowRect();
    bar_ = Rect(r.left + 3, r.top + 3, r.right - 4, r.bottom - 3, 0);
    // Only the frame: painting the whole dialog again would cover its texts, which showing it
    // drew.
    DrawBarAndFrame();
}

void ProgressDlg::Advance(float amount) {
    done_ = std::min(done_ + amount, total_);
    const int percent = Percent();
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", percent);
    if (Window* label = GetDlgItem(kProgressPercentId)) label->SetText(text, 0);
    if (!visible_ || bar_.IsEmpty() || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(this);
    if (screen != nullptr) DrawBar(screen, percent);
    pgWinMan->EndPaint();
}

void ProgressDlg::End() {
    Hide(1);
}

void ProgressDlg::Paint() {
    Dialog::Paint();
    DrawBarAndFrame();
}

void ProgressDlg::DrawBarAndFrame() {
    if (!visible_ || bar_.IsEmpty() || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(this);
    if (screen != nullptr) {
        {
            CanvasStateSaver saved(screen);
            ShadeRect(screen, bar_, 1, 0);
        }
        if (done_ > 0) DrawBar(screen, Percent());
    }
    pgWinMan->EndPaint();
}

// The bar from its left end to the percentage: filled, lit along the left and top, dark along
// the bottom and right. What lies beyond its end stays as it is.
void ProgressDlg::DrawBar(Canvas* screen, int percent) {
    const int end = BarEnd(percent);  // drawn in the paint bracket's copy ink
    screen->fillFlag = 1;
    screen->SetColor(fill_.Rgb());
    screen->Rectangle(bar_.left, bar_.top, end, bar_.bottom);
    screen->SetColor(light_.Rgb());
    MoveTo(screen, bar_.left, bar_.bottom);
    screen->LineTo(bar_.left, bar_.top);
    screen->LineTo(end, bar_.top);
    screen->SetColor(dark_.Rgb());
    MoveTo(screen, bar_.left, bar_.bottom);
    screen->LineTo(end, bar_.bottom);
    screen->LineTo(end, bar_.top);
}

int CopyWithProgress(ProgressDlg* dialog, const char* source, const char* destination) {
    if (pgFileManager == nullptr || source == nullptr) return 0;
    FileEntry* in = pgFileManager->Open(source, plat::OF_READ);
    if (in == nullptr) return 0;
    // The destination is written over, never made: one that does not exist fails the copy.
    if (destination != nullptr &&
        plat::GetFileAttributes(destination) == plat::INVALID_FILE_ATTRIBUTES) {
        DebugPrint(1, "CopyWithProgress: %s does not exist\n", destination);
        pgFileManager->Close(in);
        return 0;
    }
    const int32_t size = pgFileManager->Size(in);
    std::vector<uint8_t> copied;
    std::unique_ptr<uint8_t[]> block(new uint8_t[kProgressCopyBlock]);
    int ok = 1;
    for (int32_t remaining = std::max(size, 0); remaining > 0;) {
        const int32_t want = std::min(remaining, kProgressCopyBlock);
        if (pgFileManager->Read(in, block.get(), want) != want) {
            DebugPrint(1, "CopyWithProgress: %s ends early\n", source);
            ok = 0;
            break;
        }
        if (destination != nullptr) copied.insert(copied.end(), block.get(), block.get() + want);
        if (dialog != nullptr) dialog->Advance(static_cast<float>(want));
        remaining -= want;
    }
    pgFileManager->Close(in);
    if (ok && destination != nullptr && !plat::ReplaceGameFileAtomically(destination, copied)) {
        DebugPrint(1, "CopyWithProgress: %s could not be written\n", destination);
        ok = 0;
    }
    return ok;
}
