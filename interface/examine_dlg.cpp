/*
 * The examine dialog shows an item's text page from the string resources, an animation stepped
 * into an off-screen picture on a timer, or a still picture; Run's arguments choose which.
 * Narration can play with it, with captions shown in a borrowed caption box. Run stores its
 * arguments and enters the modal loop. Init finds the item's file, loads the text or opens the
 * file, starts the timer and, when asked, the narration. OnTimer notices when narration ends,
 * steps the animation, and ends the dialog on Escape, Return, Space or any mouse button. OnCancel
 * and the destructor give the caption box back with the look it had before. On screens 800 pixels
 * wide or more, the dialog is offset and framed by black bands.
 */
#include "interface/examine_dlg.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "core/debug_log.h"
#include "core/file_manager.h"
#include "core/footer_blocks.h"
#include "game/data_files.h"
#include "game/exam_records.h"
#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "graphics/image_file.h"
#include "graphics/picture_helpers.h"
#include "graphics/screen_canvas.h"
#include "graphics/word_wrap.h"
#include "media/anim_clip.h"
#include "media/caption_box.h"
#include "media/movie_captions.h"
#include "media/sound_3d.h"
#include "platform/debug_output.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/virtual_keys.h"
#include "windows/interface_fonts.h"
#include "windows/mouse_man.h"
#include "windows/msg_box.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

namespace {

// The text page buffer holds this many characters plus the terminating NUL.
constexpr int kTextMax = 1023;
constexpr int kNarratedFrameItem = 32;  // its text page is the text after its first line
// From this screen width upward, the dialog moves by kWideX and kWideY and black bands are painted
// around it.
constexpr int kWideScreen = 800;
constexpr int kWideX = 80;
constexpr int kWideY = 60;
constexpr int kLineBufferSize = 512;
// The wrap width in pixels for the text page's paragraphs.
constexpr int kPageWrap = 280;
constexpr uint8_t kCaptionGreen = 96;

bool KeyDown(int vk) {
    // The high bit of GetAsyncKeyState is set while the key is down at the moment of the call.
    return (plat::GetAsyncKeyState(vk) & 0x8000) != 0;
}

// The captions as the box shows them on one line: no carriage returns, line feeds and tabs
// as blanks.
std::string CaptionText(std::string_view text) {
    // For example, "a\r\nb\tc" becomes "a b c": the carriage return is dropped, and the line feed
    // and tab each become a blank.
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\r') continue;
        out.push_back(c == '\n' || c == '\t' ? ' ' : c);
    }
    return out;
}

// Draws the text word-wrapped at 'wrap' pixels from (x, y), one line per line height; the y
// below the last line.
int DrawWrapped(Canvas* canvas, AAFont* font, int x, int y, int wrap, const std::string& text) {
    // With no font or no text, nothing is drawn and y comes back unchanged. The line height is at
    // least 1, so y always advances.
    if (font == nullptr || text.empty()) return y;
    canvas->aaFont = font;
    const int lineHeight = std::max(1, font->LineHeight());
    char line[kLineBufferSize];
    const char* p = text.c_str();
    // WordWrap takes at least one character per call while text remains, so the loop reaches the
    // end of the text. Line feeds act as blanks.
    while (p != nullptr && *p != '\0') {
        int width = 0;
        p = WordWrap(p, wrap, kWrapNewlineBlank, line, sizeof line, &width, font, 1);
        canvas->DrawFontText(x, y, line);
        y += lineHeight;
    }
    return y;
}

}  // namespace

std::unique_ptr<Canvas> LoadExamPicture(const char* library, const char* name) {
    // A null name gives null. A null library loads the name as a loose file. The picture comes
    // back converted to the screen's format.
    if (name == nullptr) return nullptr;
    ImageFile picture =
        library != nullptr ? ImageFile(library, name, kImageGif) : ImageFile(name, kImageGif);
    return PictureInScreenFormat(picture);
}

int IsInExamLibrary(const char* name) {
    if (name == nullptr || pgFileManager == nullptr) return 0;
    // The library is one place of two an examined item may be in: without it nothing is amiss.
    if (plat::GetFileAttributes(kExamLibrary) == plat::INVALID_FILE_ATTRIBUTES) return 0;
    FileEntry* library = pgFileManager->Open(kExamLibrary, plat::OF_READ);
    if (library == nullptr) return 0;
    // The member name is upper-cased before the lookup; "lamp.gif" is looked up as "LAMP.GIF".
    std::string upper(name);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The library is closed before returning, whether or not the name was found.
    const int found = pgFileManager->HasMember(library, upper.c_str()) ? 1 : 0;
    (void)pgFileManager->Close(library);
    return found;
}

ExamTextParts SplitExamText(const std::string& text) {
    ExamTextParts parts;
    // For example, "Object: Lamp~ Info: Old" finds the colon at 6 and steps back to 0. The tilde
    // is at 12, so the subject is "Object: Lamp". "Info:" is searched from 12 and found at 14, so
    // the info is the text from 20, "Old". Without a tilde, the subject runs to the end of the
    // text and no info is found.
    const size_t colon = text.find(':');
    size_t after = 0;
    if (colon != std::string::npos) {
        // Back to the blank before the word that ends in the colon, never before the text.
        size_t start = colon;
        while (start > 0 && text[start - 1] != ' ')
            --start;
        const size_t tilde = text.find('~', colon);
        const size_t end = tilde == std::string::npos ? text.size() : tilde;
        parts.hasSubject = true;
        parts.subject = text.substr(start, end - start);
        after = end;
    }
    const size_t info = text.find("Info:", after);
    if (info != std::string::npos) {
        const size_t rest = info + 6;  // past "Info:" and the blank after it
        // When "Info:" and its blank end the text, hasInfo stays false.
        if (rest < text.size()) {
            parts.hasInfo = true;
            parts.info = text.substr(rest);
        }
    }
    return parts;
}

Rect ExamCaptionRect(int widest, int height, int screenWidth) {
    // Adds 21 to each size. For example, widest 300 and height 40 on a 640-wide screen give x =
    // (620-300)/2 = 160 and y = 450-40 = 410, so the rectangle is (160, 410, 480, 470). On a wide
    // screen, x = 240 and y is fixed at 480.
    const int w = widest + 21;
    const int h = height + 21;
    const int x = screenWidth >= kWideScreen ? (780 - widest) / 2 : (620 - widest) / 2;
    const int y = screenWidth >= kWideScreen ? 480 : 450 - height;
    return Rect(x, y, x + w - 1, y + h - 1, 0);
}

ExamineDlg::ExamineDlg(CaptionBox* captionBox)
    : Dialog(kExamineTemplate, nullptr, nullptr),
      captions_(std::make_unique<MovieCaptions>()),
      captionBox_(captionBox) {
    // Below 800 pixels, the offsets keep their initial values.
    if (ScreenWidth() >= kWideScreen) {
        xOffset_ = kWideX;
        yOffset_ = kWideY;
    }
    Customize(nullptr, 0, gDialogFont, 0, 0, 0, 0, kExamineWidth, kExamineHeight);
}

ExamineDlg::~ExamineDlg() {
    // The animation and picture are freed first. Then narration stops and the caption box goes
    // back; this last step does nothing if OnCancel already gave it back.
    animation_.reset();
    picture_.reset();
    StopNarration();
    GiveCaptionBoxBack();
}

int ExamineDlg::Run(int item, int textPage, int hasFile, int narration, int show,
                    uint8_t discMask) {
    // These values are read later by Init, Paint and OnTimer during the modal loop started below.
    item_ = item;
    textPage_ = textPage;
    hasFile_ = hasFile;
    narration_ = narration;
    show_ = show;
    discMask_ = discMask;
    return DoModal();
}

void ExamineDlg::Init() {
    Move(xOffset_, yOffset_);
    // A missing path is only logged; the file or narration opened from it later then fails.
    if (!ExamFilePath(item_, discMask_, filePath_))
        DebugPrint(1, "Exam: no path for item %d\n", item_);
    if (show_ != 0) {
        // A text page comes from the string resources at kExamineTextBase plus the item number,
        // and needs no file.
        if (textPage_ != 0) {
            char buffer[kTextMax + 1] = {};
            if (pgRes != nullptr) pgRes->GetString(kExamineTextBase + item_, buffer, sizeof buffer);
            text_ = buffer;
            hasText_ = true;
        } else if (!OpenExamineFile()) {
            char line[600];
            std::snprintf(line, sizeof line, "\nERROR: Exam: File not found: %s\n",
                          filePath_.c_str());
            plat::OutputDebugString(line);
            MsgBox box("EXAMINE ITEM: File not found", filePath_.c_str(), 2);
            (void)box.DoModal();
            EndDialog(-1);
            return;
        }
    }
    if (pgWinMan != nullptr) pgWinMan->SetTimer(this, kExamineTimer, kExamineTimerMs);
    running_ = 1;
    // A negative narration number means no narration.
    if (narration_ >= 0) StartNarration();
}

bool ExamineDlg::OpenExamineFile() {
    // The name is the part after the last slash or backslash, or the whole path when there is
    // neither.
    const size_t slash = filePath_.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? filePath_ : filePath_.substr(slash + 1);
    // When the name is a member of the exam library, the file is read from the library with that
    // member name. Otherwise it is read from the path itself.
    const bool inLibrary = !name.empty() && IsInExamLibrary(name.c_str());
    const char* library = inLibrary ? kExamLibrary : nullptr;
    const char* source = inLibrary ? kExamLibrary : filePath_.c_str();
    const char* member = inLibrary ? name.c_str() : nullptr;
    if (hasFile_ != 0) {
        if (pgScreenCanvas == nullptr) return false;
        animation_ = std::make_unique<AnimClip>();
        // Without a window manager, the screen canvas is read directly, without the paint bracket.
        Canvas* screen = pgWinMan != nullptr ? pgWinMan->BeginPaint(nullptr) : pgScreenCanvas;
        picture_ = screen != nullptr
                       ? screen->Grab(xOffset_, yOffset_, xOffset_ + kExamineWidth - 1,
                                      yOffset_ + kExamineHeight - 1)
                       : nullptr;
        if (pgWinMan != nullptr) pgWinMan->EndPaint();
        if (picture_ == nullptr) return false;
        // The picture takes the size of the dialog area grabbed from the screen and is filled
        // black. The animation then draws its frames into it at (0, 0).
        picture_->SetKeySkip(0);
        picture_->color = gBlackPixel;
        picture_->fillFlag = 1;
        picture_->Rectangle(0, 0, picture_->width - 1, picture_->height - 1);
        picture_->fillFlag = 0;
        picture_->aaFont = gDialogFont;
        if (animation_->Open(source, member, picture_.get(), 0, 0, 256, 0) == 0) return false;
        (void)animation_->Prepare(1);
        return true;
    }
    // A still picture loads from the library member or from the path itself.
    picture_ = LoadExamPicture(library, inLibrary ? member : filePath_.c_str());
    if (picture_ == nullptr) return false;
    picture_->aaFont = gDialogFont;
    return true;
}

Rect ExamineDlg::LayOutCaptions(const std::string& narrationPath) const {
    int widest = 0;
    int mostLines = 0;
    CaptionRecords records;
    // Each caption record is wrapped at kExamineCaptionWrap, and the widest line and the largest
    // line count are kept. For example, records of 3 and 5 lines at line height 16 give a height
    // of 80. With no font or no records, the sizes stay 0.
    if (gDialogFont != nullptr && ReadTtlrRecord(narrationPath.c_str(), records, 0) != 0) {
        const std::span<const uint8_t> bytes(records.bytes.get(), records.size);
        size_t at = 0;
        CaptionRecord record;
        // Stops after the record count or at the first record that cannot be read. Each record
        // moves the offset forward by its own length.
        for (int i = 0; i < records.count && CaptionRecordAt(bytes, at, record); ++i) {
            at += static_cast<size_t>(record.length);
            const std::string text = CaptionText(record.text);
            char line[kLineBufferSize];
            int lines = 0;
            const char* p = text.c_str();
            while (p != nullptr && *p != '\0') {
                int width = 0;
                p = WordWrap(p, kExamineCaptionWrap, 0, line, sizeof line, &width, gDialogFont, 1);
                widest = std::max(widest, width);
                ++lines;
            }
            mostLines = std::max(mostLines, lines);
        }
    }
    const int lineHeight = gDialogFont != nullptr ? gDialogFont->LineHeight() : 0;
    return ExamCaptionRect(widest, mostLines * lineHeight, ScreenWidth());
}

void ExamineDlg::StartNarration() {
    // Narration starts out marked finished, so every early return leaves it so; only a stream that
    // actually plays clears the mark.
    narrationFinished_ = 1;
    const std::string path = ExamNarrationPath(filePath_, item_, narration_);
    CaptionBox* box = captionBox_;
    // The box's look is saved only when it is not already borrowed. A second start therefore keeps
    // the look it first had.
    if (box != nullptr && borrowedBox_ == nullptr) {
        borrowedBox_ = box;
        savedRect_ = Rect(box->Left(), box->Top(), box->Right(), box->Bottom(), 0);
        savedFlags_ = box->drawFlags;
        box->GetFillColor(&savedFill_);
        box->GetBorderColor(&savedBorder_);
    }
    captionRect_ = LayOutCaptions(path);
    if (box != nullptr) {
        box->drawFlags = CaptionBox::kFill;
        box->SetFillColor(Color24{});
        box->SetBorderColor(0, kCaptionGreen, 0);
        // Place takes a width and height. An inclusive rectangle from 160 to 480 gives a width of
        // 321.
        box->Place(captionRect_.left, captionRect_.top, captionRect_.right - captionRect_.left + 1,
                   captionRect_.bottom - captionRect_.top + 1);
        // The box starts even when the narration sound then fails to open.
        box->Start(path.c_str(), 0);
    }
    FileEntry* file = pgFileManager != nullptr && !path.empty()
                          ? pgFileManager->Open(path.c_str(), plat::OF_READ)
                          : nullptr;
    if (file == nullptr) {
        // A missing narration file also stops Paint from drawing the caption box.
        narration_ = -1;
        return;
    }
    if (pgSound3D == nullptr) {
        (void)pgFileManager->Close(file);
        return;
    }
    const int channel = pgSound3D->LoadStream(file);
    if (channel < 0) return;
    pgSound3D->Play(channel);
    channel_ = channel;
    narrationFinished_ = 0;
    if (box != nullptr) box->SetChannel(channel);
}

void ExamineDlg::StopNarration() {
    // The channel is stopped only while narration is still playing. Afterwards both fields are
    // reset, so a second call does nothing to the sound system.
    if (narrationFinished_ == 0 && channel_ >= 0 && pgSound3D != nullptr) pgSound3D->Stop(channel_);
    narrationFinished_ = 1;
    channel_ = -1;
}

void ExamineDlg::GiveCaptionBoxBack() {
    // borrowedBox_ is cleared before the box is restored, so OnCancel and then the destructor
    // restore it only once.
    if (borrowedBox_ == nullptr) return;
    CaptionBox* box = borrowedBox_;
    borrowedBox_ = nullptr;
    box->Stop();
    box->drawFlags = savedFlags_;
    box->SetFillColor(savedFill_);
    box->SetBorderColor(savedBorder_);
    // The box's right and bottom lie width and height past its corner.
    box->Place(savedRect_.left, savedRect_.top, savedRect_.right - savedRect_.left,
               savedRect_.bottom - savedRect_.top);
}

void ExamineDlg::OnTimer(int id) {
    // busy_ makes a timer call that arrives while one is still running return at once.
    if (id != kExamineTimer || busy_ != 0) return;
    busy_ = 1;
    if (running_ != 0) {
        if (narrationFinished_ == 0 && channel_ >= 0) {
            // With no sound system, the state counts as free, so the narration is taken as
            // finished.
            const int state = pgSound3D != nullptr ? pgSound3D->GetState(channel_) : kSoundFree;
            if (state == kSoundStopped || state == kSoundFree) {
                narrationFinished_ = 1;
                channel_ = -1;
            }
        }
        if (animation_ != nullptr) {
            // The picture is redrawn only when Step reports a new frame. The captions are drawn
            // into the picture before it goes to the screen.
            if (animation_->IsOpen() && animation_->Step(0) != 0) {
                if (borrowedBox_ != nullptr) borrowedBox_->DrawTo(picture_.get());
                BlitPicture();
            }
        } else if (channel_ == -1) {
            running_ = 0;
        }
    }
    // Polled on every tick, also after running has ended, so any of these keys or buttons closes
    // the dialog.
    if (KeyDown(plat::VK_ESCAPE) || KeyDown(plat::VK_RETURN) || KeyDown(plat::VK_SPACE) ||
        KeyDown(plat::VK_LBUTTON) || KeyDown(plat::VK_RBUTTON) || KeyDown(plat::VK_MBUTTON)) {
        running_ = 0;
        OnCancel();
    }
    busy_ = 0;
}

void ExamineDlg::OnCancel() {
    // The timer is killed first so OnTimer does not run again after the dialog ends.
    if (pgWinMan != nullptr) pgWinMan->KillTimer(this, kExamineTimer);
    // The box goes back whenever it was borrowed, also when the narration file was missing.
    GiveCaptionBoxBack();
    StopNarration();
    EndDialog(2);
}

void ExamineDlg::PlayWholeAnimation() {
    if (animation_ != nullptr && animation_->IsOpen()) {
        MouseMan* mouse = Mouse();
        if (mouse != nullptr) mouse->ShowMouse();
        // Step answers 0 after the last counted frame, so the loop ends.
        while (animation_->Step(0) != 0)
            BlitPicture();
        if (mouse != nullptr) mouse->HideMouse(1);
        (void)captions_->ShowForFrame(std::max(animation_->GetFrameIndex() - 1, 0));
        return;
    }
    if (picture_ == nullptr || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(this);
    // Centres the picture: a 480-wide picture on a 640-wide screen goes at x = 80.
    if (screen != nullptr)
        screen->Blit((screen->width - picture_->width) / 2, (screen->height - picture_->height) / 2,
                     picture_.get());
    pgWinMan->EndPaint();
    (void)captions_->ShowForFrame(0);
}

int ExamineDlg::AnimationFrame() const {
    // -1 when there is no animation.
    return animation_ != nullptr ? animation_->GetFrameIndex() : -1;
}

void ExamineDlg::BlitPicture() {
    if (picture_ == nullptr || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(this);
    if (screen != nullptr) screen->Blit(xOffset_, yOffset_, picture_.get());
    pgWinMan->EndPaint();
}

void ExamineDlg::PaintBands(Canvas* screen) {
    // Four black rectangles cover the screen above, below, left and right of the dialog area. The
    // band below is as tall as yOffset_.
    if (ScreenWidth() < kWideScreen) return;
    const int right = xOffset_ + kExamineWidth;
    const int bottom = yOffset_ + kExamineHeight;
    screen->color = gBlackPixel;
    screen->fillFlag = 1;
    screen->Rectangle(0, 0, kWideScreen - 1, yOffset_ - 1);
    screen->Rectangle(0, bottom, kWideScreen - 1, 2 * yOffset_ + kExamineHeight - 1);
    screen->Rectangle(0, yOffset_, xOffset_ - 1, bottom - 1);
    screen->Rectangle(right, yOffset_, kWideScreen - 1, bottom - 1);
}

void ExamineDlg::PaintTextPage(Canvas* screen) {
    const int ox = xOffset_;
    const int oy = yOffset_;
    // Black covers the whole dialog area, with a white column from 150 to 489 pixels across it.
    // Text starts 165 pixels in and 30 down.
    screen->fillFlag = 1;
    screen->color = gBlackPixel;
    screen->Rectangle(ox, oy, ox + kExamineWidth - 1, oy + kExamineHeight - 1);
    screen->color = gWhitePixel;
    screen->Rectangle(ox + 150, oy, ox + 489, oy + kExamineHeight - 1);
    screen->fillFlag = 0;
    screen->color = gBlackPixel;
    const int x = ox + 165;
    int y = oy + 30;
    // This item has no title or rule. Its text after the first line is drawn 190 pixels in.
    if (item_ == kNarratedFrameItem) {
        const size_t feed = text_.find('\n');
        const std::string rest = feed == std::string::npos ? text_ : text_.substr(feed + 1);
        DrawWrapped(screen, gDialogFont, ox + 190, y, kPageWrap, rest);
        return;
    }
    if (gCaptionFont != nullptr && pgRes != nullptr) {
        screen->aaFont = gCaptionFont;
        // The title is drawn in the caption font. A rule goes 20 pixels below it, out to 475
        // pixels in.
        screen->DrawFontText(x, y, pgRes->GetString(kStrExamineTitle));
    }
    y += 20;
    screen->penX = x;
    screen->penY = y;
    screen->LineTo(ox + 475, y);
    if (gDialogFont == nullptr) return;
    const int lineHeight = gDialogFont->LineHeight();
    const ExamTextParts parts = SplitExamText(text_);
    screen->aaFont = gDialogFont;
    // The subject sits two lines below the rule and the info two lines below that. The info text
    // wraps beside its label, 25 pixels past the label's width.
    if (parts.hasSubject) {
        y += 2 * lineHeight;
        screen->DrawFontText(x, y, parts.subject.c_str());
    }
    if (parts.hasInfo) {
        y += 2 * lineHeight;
        screen->DrawFontText(x, y, "Info:");
        const int infoX = x + gDialogFont->TextWidth("Info:") + 25;
        DrawWrapped(screen, gDialogFont, infoX, y, kPageWrap, parts.info);
    }
}

void ExamineDlg::Paint() {
    if (!IsVisible() || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr) {
        PaintBands(screen);
        if (textPage_ != 0 && hasText_) PaintTextPage(screen);
    }
    pgWinMan->EndPaint();
    // Text pages and animations stop here; animations are redrawn by OnTimer. A still picture is
    // drawn again, and the caption box with it while narration is on.
    if (textPage_ != 0 || hasFile_ != 0) return;
    BlitPicture();
    if (narration_ >= 0 && borrowedBox_ != nullptr) borrowedBox_->Paint();
}
