/*
 * Builds and draws the notebook page and runs its panel. BuildNotebookLines wraps each topic's
 * text into fixed line slots and moves a topic that would straddle a page break. DrawEntries
 * copies the background into the page canvas and writes the current page's lines in slanted
 * handwriting, one character at a time. SlideIn raises that page canvas over the screen in
 * NotebookRiseStep steps, OnOpened places the sixteen hot quads, and OnLBDown turns clicks into
 * page turns, closing, or a topic handed to the script VM. The page canvas, lines_ and page_ are
 * shared by these, so lines_ must be built before page_ indexes them.
 */
#include "interface/notebook_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/debug_log.h"
#include "core/game_settings.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/ink_key.h"
#include "graphics/picture_helpers.h"
#include "graphics/word_wrap.h"
#include "interface/game_screen_host.h"
#include "media/movie_player.h"
#include "platform/clock.h"
#include "windows/resource32.h"
#include "windows/scroll_picture.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

namespace {

constexpr int kPerPage = NotebookLines::kLinesPerPage;

// Where each line of a page begins, in picture coordinates: the page is written slightly
// slanted.
constexpr int kLineStart[kPerPage][2] = {{20, 51},  {22, 64},  {24, 78},  {26, 92},
                                         {28, 106}, {30, 121}, {32, 136}, {35, 151},
                                         {37, 166}, {39, 182}, {42, 198}, {44, 214}};

// The line quads, then the next-page and close quads, in picture coordinates.
constexpr int16_t kQuads[14][8] = {
    {7, 64, 176, 36, 179, 47, 8, 76},        {8, 78, 179, 49, 182, 60, 10, 90},
    {10, 92, 182, 62, 185, 74, 12, 104},     {12, 106, 185, 76, 188, 87, 14, 118},
    {14, 120, 188, 89, 191, 101, 16, 132},   {16, 134, 191, 103, 195, 115, 18, 146},
    {18, 148, 195, 117, 198, 130, 20, 161},  {20, 163, 198, 132, 202, 144, 22, 176},
    {22, 178, 202, 146, 205, 159, 24, 192},  {24, 194, 205, 161, 209, 174, 26, 207},
    {26, 209, 209, 176, 212, 189, 28, 223},  {28, 225, 212, 191, 216, 204, 30, 240},
    {67, 250, 226, 218, 226, 245, 191, 252}, {126, 0, 170, 0, 170, 18, 126, 18}};

// The next-page label is right-aligned so that it ends at x 190, whatever its width.
constexpr int kNextLabelRight = 190;
constexpr int kNextLabelY = 225;
constexpr int kCloseLabelX = 132;
constexpr int kCloseLabelY = -7;
// Caps on label lengths, applied through Limited before drawing.
constexpr size_t kCloseLabelMax = 10;
constexpr size_t kNextLabelMax = 100;
// Topic texts and wrapped lines are held in buffers of 255 characters plus the terminator.
constexpr size_t kTopicTextMax = 255;

constexpr const char* kStillsLibrary = "Stills.ls";
// Where a scene's still stands on the screen, by the screen's height.
constexpr int kStillTopTall = 154;
constexpr int kStillTopShort = 94;
// The video device shows movies in its own window (bit 0) unless bit 7 says otherwise.
constexpr int32_t kMciDisplayDevice = 0x1;
constexpr int32_t kMciDisplayNotDevice = 0x80;

void CopyWhole(Canvas* target, Canvas* source) {
    if (target == nullptr || source == nullptr) return;
    // The saver puts back the target's ink and key skip, so callers find the canvas as they left
    // it.
    CanvasStateSaver saved(target);
    target->SetInk(InkCopy, -1);
    target->SetKeySkip(0);
    target->Blit(0, 0, source);
}

std::string Limited(const char* text, size_t most) {
    // A null text becomes empty; longer text is cut, so "Done" under a cap of 10 stays whole.
    return std::string(text != nullptr ? text : "").substr(0, most);
}

}  // namespace

// ---- the lines ---------------------------------------------------------------------------------

void NotebookLines::Clear() {
    for (std::string& t : text)
        t.clear();
    // Only text and topic are reset: count and pages keep their values until the next build.
    topic.fill(-1);
}

void BuildNotebookLines(NotebookLines& lines, std::span<const int> topics,
                        const std::function<std::string(int)>& textOf, const NotebookWrap& wrap) {
    lines.Clear();
    lines.count = 0;
    constexpr int kSlots = NotebookLines::kSlots;
    bool full = false;
    for (const int topic : topics) {
        if (full) break;
        const std::string text = textOf(topic);
        const char* rest = text.c_str();
        const int first = lines.count;  // where this topic's first line is now
        // A topic whose text is empty or missing makes no lines at all.
        while (rest != nullptr && *rest != '\0') {
            if (lines.count >= kSlots) {
                DebugPrint(1, "NotebookPanel: more than %d lines; topic %d and later left out\n",
                           kSlots, topic);
                full = true;
                break;
            }
            // A fresh zeroed buffer for each line, so a wrap that writes nothing leaves an empty
            // string.
            char line[kTopicTextMax + 1] = {};
            const char* next = wrap(rest, line, sizeof line);
            // A wrap that takes nothing would loop for ever: the rest is dropped.
            if (next == rest) next = nullptr;
            rest = next;
            lines.text[lines.count] = line;
            lines.topic[lines.count] = topic;
            ++lines.count;
            const bool more = rest != nullptr && *rest != '\0';
            if (!more || lines.count % kPerPage != 0) continue;
            // The page is full and the topic goes on. One that began part-way down the page
            // starts again at the top of the next; one that began at the top of a page cannot
            // be helped by moving and simply continues.
            const int pageTop = lines.count - kPerPage;
            // pageTop is 0 and first is 9 here, so the topic began part-way down and is moved.
            if (first <= pageTop) continue;
            const int moved = lines.count - first;
            // Moving the topic must not push past the 128 slots; if it would, the topic just runs
            // on across the break.
            if (lines.count + moved > kSlots) continue;
            for (int i = 0; i < moved; ++i) {
                lines.text[lines.count + i] = std::move(lines.text[first + i]);
                lines.topic[lines.count + i] = topic;
                lines.text[first + i].clear();
                lines.topic[first + i] = -1;
            }
            lines.count += moved;
        }
    }
    // Rounds up: 15 lines give (15 + 11) / 12 = 2 pages, and 0 lines give 0 pages.
    lines.pages = (lines.count + kPerPage - 1) / kPerPage;
}

NotebookRise NotebookRiseStep(int step, int steps, int height) {
    NotebookRise rise;
    if (height <= 0 || steps <= 0) return rise;
    // The per-step height is kept in 1/256 units so that small steps do not all round to zero.
    const int per = height * 256 / steps;
    // The last step is forced to the full height because rounding can fall short: height 257 over
    // 20 steps gives 256 rows at step 20.
    rise.shown = step >= steps ? height : std::clamp(step * per / 256, 0, height);
    // The page starts 33 to the right and moves left in proportion. At height 260 and step 10,
    // shown is 130, x is 33 - 16 = 17, and y is 130.
    rise.x = kNotebookRiseShift - rise.shown * kNotebookRiseShift / height;
    rise.y = height - rise.shown;
    return rise;
}

const char* SceneStillName(int scene, char (&name)[16]) {
    if (scene < 3 || scene > 11 || scene == 10) return nullptr;
    // The scene number is zero-padded to two digits, so scene 7 gives "C07.TGA".
    std::snprintf(name, sizeof name, "C%02d.TGA", scene);
    return name;
}

// ---- the panel ---------------------------------------------------------------------------------

NotebookPanel::NotebookPanel(Window* parent) : SlidePanel(parent, kDockBottom, "notebook.gif") {
    if (pgRes != nullptr) font_ = pgRes->GetAAFont("fonts.ls", "handwrit.mfa");
    if (font_ == nullptr) DebugPrint(1, "NotebookPanel: handwriting font not read\n");
    ComputeRects();
    for (int i = 0; i < kQuadCount; ++i) {
        // Indices 0 to 13 read the table in order; 14 and 15 read entries 12 and 13 again, the
        // next-page and close quads.
        const int16_t(&q)[8] = kQuads[i < kLineQuads ? i : i < 14 ? i : i - 2];
        quads_[i] = HotQuad(q);
    }
    // The close label is written into the picture once, with black as its key colour; then
    // the picture keys out magenta again and draws in black with the plain ink.
    Canvas* bg = Background();
    if (bg != nullptr) {
        bg->keyColor = bg->SetColorRGB(0, 0, 0);
        bg->SetInk(bg->InkMode(), -1);
        if (font_ != nullptr && pgRes != nullptr) {
            const std::string label = Limited(pgRes->GetString(kStrDone), kCloseLabelMax);
            bg->SetColorRGB(255, 0, 0);
            DrawHandwriting(bg, kCloseLabelX, kCloseLabelY, label.c_str());
        }
        bg->keyColor = bg->SetColorRGB(252, 0, 252);
        bg->SetColorRGB(0, 0, 0);
        bg->SetInk(InkCopy, -1);
    }
}

NotebookPanel::~NotebookPanel() {
    if (font_ != nullptr && pgRes != nullptr) {
        pgRes->FreeFont(font_);
        pgRes->Delete_Font(font_);
    }
}

void NotebookPanel::ComputeRects() {
    const int R = RootRight(), B = RootBottom();
    const int w = background_ != nullptr ? background_->width : 0;
    const int h = background_ != nullptr ? background_->height : 0;
    // The closed rectangle is a one-row strip at the bottom right, as wide as the background; the
    // open one is the background's full height.
    closed_ = Rect(R - w, B - 1, R, B, 0);
    open_ = Rect(R - w, B - h, R, B, 0);
    hover_ = closed_;
    // Hover and peek equal the closed strip, so neither state shows more of the page.
    peek_ = closed_;
    PlaceWindow(closed_);
}

std::vector<int> NotebookPanel::Topics() const {
    std::vector<int> topics;
    // The count is clamped to the range 0 to kTopicCount, so a negative or oversized list count
    // cannot over-reserve.
    const int n = std::clamp(gGameState.ListCount(kTopicList), 0, kTopicCount);
    topics.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        topics.push_back(static_cast<int16_t>(gGameState.ListId(kTopicList, i)));
    return topics;
}

std::string NotebookPanel::TopicText(int topic) const {
    if (pgRes == nullptr) return {};
    char buffer[kTopicTextMax + 1] = {};
    // Topic texts are numbered strings from 10000 up, so topic 7 reads string 10007; a failed read
    // gives an empty text.
    if (pgRes->GetString(kTopicStringBase + topic, buffer, sizeof buffer) == nullptr) return {};
    return buffer;
}

const char* NotebookPanel::WrapLine(const char* text, char* line, size_t capacity) const {
    int width = 0;
    return WordWrap(text, kWrapWidth, kWrapNewlineBlank | kWrapDropUnbroken, line, capacity, &width,
                    font_, 1);
}

void NotebookPanel::BuildLines() {
    const std::vector<int> topics = Topics();
    BuildNotebookLines(
        lines_, topics, [this](int t) { return TopicText(t); },
        [this](const char* text, char* line, size_t cap) { return WrapLine(text, line, cap); });
}

int NotebookPanel::Narrowing() const {
    // Without font data of at least ten bytes the narrowing is 0.
    if (font_ == nullptr || font_->Data() == nullptr || font_->DataSize() <= 9) return 0;
    // The tenth data byte divided by three: a byte of 12 takes 4 off each character's advance.
    return font_->Data()[9] / 3;
}

int NotebookPanel::HandwritingWidth(const char* text) const {
    if (font_ == nullptr || text == nullptr) return 0;
    // Keeps measuring consistent with DrawHandwriting, apart from letterSpacing_, which it does
    // not subtract.
    return font_->TextWidth(text) - Narrowing() * static_cast<int>(std::strlen(text));
}

void NotebookPanel::DrawHandwriting(Canvas* canvas, int x, int y, const char* text) {
    if (canvas == nullptr || font_ == nullptr || text == nullptr) return;
    AAFont* const saved = canvas->aaFont;
    canvas->aaFont = font_;
    const int k = Narrowing() + letterSpacing_;
    int advance = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        const char one[2] = {*c, '\0'};
        canvas->penX = x + advance;
        // The pen rises 18 for every 100 of advance, so a character 50 along sits 9 higher.
        canvas->penY = y - advance * 18 / 100;
        canvas->DrawText(one, 0);
        advance += font_->TextWidth(one) - k;
    }
    canvas->aaFont = saved;
}

void NotebookPanel::DrawEntries(int rebuild) {
    if (rebuild) BuildLines();
    Canvas* bg = Background();
    if (pageCanvas_ == nullptr || bg == nullptr) return;
    Canvas* page = pageCanvas_.get();
    CopyWhole(page, bg);
    // The next-page label is only written when there are at least two pages to turn.
    if (lines_.pages >= 2 && pgRes != nullptr) {
        const std::string label = Limited(pgRes->GetString(kStrNext), kNextLabelMax);
        page->SetColorRGB(255, 0, 0);
        DrawHandwriting(page, kNextLabelRight - HandwritingWidth(label.c_str()), kNextLabelY,
                        label.c_str());
    }
    // A page index past the last page leaves just the background and label on the canvas.
    if (page_ >= lines_.pages) return;
    for (int j = 0; j < kPerPage; ++j) {
        const int i = page_ * kPerPage + j;
        if (i >= lines_.count) break;
        const int topic = lines_.topic[i];
        if (topic < 0) continue;
        const int x = kLineStart[j][0], y = kLineStart[j][1];
        page->SetColorRGB(40, 40, 40);
        // The three leading spaces leave room for the marks drawn afterwards at the same origin.
        DrawHandwriting(page, x, y, ("   " + lines_.text[i]).c_str());
        const int previous = i > 0 ? lines_.topic[i - 1] : -1;
        // Only a topic's first line is marked. A line whose predecessor has the same topic is a
        // continuation, while one after blanks left by a move counts as first.
        if (topic == previous) continue;
        DrawHandwriting(page, x, y, "|");
        // Topics already asked get an extra mark in dark red over the bar.
        if (GetGameScreenHost().TopicAsked(topic)) {
            page->SetColorRGB(128, 0, 0);
            DrawHandwriting(page, x, y, "^");
        }
    }
}

void NotebookPanel::SetPage(int page) {
    page_ = page;
    DrawEntries(1);
    Paint();
}

void NotebookPanel::CloseAndClear(int animate) {
    Close(animate);
    Disable();
    // Clear leaves count and pages as they were; only the line texts and topics are blanked.
    lines_.Clear();
}

void NotebookPanel::Reset(int flag) {
    if (flag == 0) visible_ = 0;
    if (Shown() && Enabled()) CloseAndClear(0);
}

void NotebookPanel::PreparePicture() {
    Canvas* bg = Background();
    if (pageCanvas_ == nullptr && bg != nullptr)
        pageCanvas_ = bg->CreateCompatible(bg->width, bg->height);
    CopyWhole(pageCanvas_.get(), bg);
    // The slide draws picture_, so pointing it at the page canvas makes the rise show the written
    // entries.
    if (pageCanvas_ != nullptr) picture_ = pageCanvas_.get();
    page_ = 0;
    DrawEntries(1);
}

void NotebookPanel::OpenForPick() {
    Hide(1);
    SetSaveUnder(true);
    Show();
    Enable();
    Open(1, 1);
    // This flag routes the script's choices through the notebook; the close click sets it back to
    // 0.
    if (pgScriptVM != nullptr) pgScriptVM->choicesInNotebook = 1;
}

void NotebookPanel::ShowEntries() {
    // A pick only hides the page: the panel is still open, and an open panel refuses Open.
    if (Shown()) {
        DrawEntries(1);
        // The rebuild may have produced fewer pages, so an index past the end falls back to page 0
        // and is redrawn without building again.
        if (page_ >= lines_.pages) {
            page_ = 0;
            DrawEntries(0);
        }
        Show();
        return;
    }
    DrawEntries(1);
    Open(1, 0);
}

void NotebookPanel::DrawRiseStep(Canvas* work, Canvas* under, int step) {
    Canvas* pic = picture_;
    const NotebookRise rise = NotebookRiseStep(step, kNotebookRiseSteps, pic->height);
    work->SetInk(InkCopy, -1);
    work->SetKeySkip(0);
    // With nothing under it, work keeps what the previous step left in it.
    if (under != nullptr) work->Blit(0, 0, under);
    if (rise.shown > 0)
        BlitKeyed(work, rise.x, rise.y, pic, Rect(0, 0, pic->width - 1, rise.shown - 1, 0), 252, 0,
                  252);
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr) {
        screen->SetKeySkip(0);  // the paint bracket puts it back
        screen->Blit(open_.left, open_.top, work);
    }
    pgWinMan->EndPaint();
}

void NotebookPanel::SlideIn(int animate) {
    Hide(1);
    PlaceWindow(open_);
    Canvas* pic = picture_;
    Canvas* screen = pgWinMan != nullptr ? pgWinMan->BeginPaint(nullptr) : nullptr;
    std::unique_ptr<Canvas> under, work;
    if (screen != nullptr && pic != nullptr) {
        // The screen under the open rectangle is grabbed once, and only when restoring is asked
        // for; its position is recorded with it.
        if (saveUnder_ == nullptr && restore_) {
            saveUnder_ = screen->Grab(open_.left, open_.top, open_.right, open_.bottom);
            saveUnderX_ = open_.left;
            saveUnderY_ = open_.top;
        }
        // With nothing kept under the panel the page rises over the screen as it is now, so
        // that no step leaves a trail.
        if (saveUnder_ == nullptr)
            under = screen->Grab(open_.left, open_.top, open_.right, open_.bottom);
        work = screen->CreateCompatible(pic->width, pic->height);
    }
    if (pgWinMan != nullptr) pgWinMan->EndPaint();
    if (work != nullptr) {
        Canvas* base = saveUnder_ != nullptr ? saveUnder_.get() : under.get();
        uint32_t previous = plat::GetTickCount();
        // Animated, steps 1 to 20 are drawn; otherwise only step 20, the whole page in place.
        for (int i = animate ? 1 : kNotebookRiseSteps; i <= kNotebookRiseSteps; ++i) {
            DrawRiseStep(work.get(), base, i);
            // A busy wait: the rise pumps no messages.
            while (!plat::TicksElapsed(previous, plat::GetTickCount(), kStepMs))
                plat::Sleep(0);
            // Each wait is measured from the end of the previous step, so drawing time is not
            // counted.
            previous = plat::GetTickCount();
        }
    }
    visible_ = 1;
}

bool NotebookPanel::DrawSceneStill() {
    char name[16];
    const int scene = gGameState.Byte(kSceneOffset);
    if (SceneStillName(scene, name) == nullptr) return false;
    std::unique_ptr<Canvas> still = LoadPicture(kStillsLibrary, name);
    if (still == nullptr) {
        DebugPrint(1, "NotebookPanel: still %s of %s not read\n", name, kStillsLibrary);
        return false;
    }
    // The still was read, so this counts as shown even with no window manager to draw it.
    if (pgWinMan == nullptr) return true;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr) {
        screen->SetKeySkip(0);  // the paint bracket puts it back
        // On a screen 600 high the still stands at 154, otherwise at 94; it is centred across, so
        // a 640-wide still on an 800-wide screen starts at 80.
        const int top = screen->height == 600 ? kStillTopTall : kStillTopShort;
        screen->Blit((screen->width - still->width) / 2, top, still.get());
    }
    pgWinMan->EndPaint();
    return true;
}

void NotebookPanel::Show() {
    const int32_t display = pgUserSettings != nullptr ? pgUserSettings->mciDisplay : 0;
    // Device mode needs bit 0 set and bit 7 clear: 0x01 qualifies, 0x81 does not.
    const bool device = (display & kMciDisplayDevice) != 0 && (display & kMciDisplayNotDevice) == 0;
    // The picture is only put down when closing the video device reports nonzero.
    if (device && pgMoviePlayer != nullptr && pgMoviePlayer->CloseMciDevice(0) != 0) {
        if (!DrawSceneStill() && host_ != nullptr) host_->ShowTitlePicture(0);
    }
    Window::Show();
}

void NotebookPanel::OnOpened() {
    for (HotQuad& q : quads_)
        q.PlaceAt(Left(), Top());
    Enable();
    (void)SetFocus();
}

int NotebookPanel::OnHitTest(int x, int y) {
    // Hits are claimed only inside one of the sixteen quads; a disabled panel claims none.
    if (!Enabled()) return 0;
    for (const HotQuad& q : quads_)
        if (q.Contains(x, y)) return 1;
    return 0;
}

void NotebookPanel::OnLBDown(int x, int y) {
    if (!Enabled()) return;
    if (quads_[kNextQuad].Contains(x, y)) {
        if (lines_.pages < 2) return;
        // Pages wrap around: with 3 pages, a click on page 2 goes back to page 0.
        page_ = (page_ + 1) % lines_.pages;
        DrawEntries(0);
        Paint();
        return;
    }
    if (quads_[kCloseQuad].Contains(x, y)) {
        CloseAndClear(1);
        if (pgScriptVM != nullptr) pgScriptVM->choicesInNotebook = 0;
        // Closing hands the pick back to the reply list and clears the script's notebook flag
        // first.
        if (host_ != nullptr) host_->ShowReplies();
        return;
    }
    for (int j = 0; j < kLineQuads; ++j) {
        if (!quads_[j].Contains(x, y)) continue;
        const int i = j + page_ * kPerPage;
        // A click on a blank line or one past the end does nothing.
        if (i >= lines_.count || lines_.topic[i] < 0) return;
        pickedTopic_ = lines_.topic[i];
        GetGameScreenHost().MarkTopicAsked(pickedTopic_);
        Hide(1);
        // The script stays waiting for a topic, so its next choice shows the notebook again.
        if (pgScriptVM != nullptr) {
            pgScriptVM->chosenValue = pickedTopic_;
            pgScriptVM->choiceMade = 1;
        }
        return;
    }
}

void NotebookPanel::OnKeyDown(int key) {
    // Key 112 opens help; every other key goes to the base window.
    if (key == 112) {
        OnHelp();
        return;
    }
    Window::OnKeyDown(key);
}

void NotebookPanel::OnHelp() {
    (void)Host().ShowHelpTopic(this, kHelpTopic);
}

void NotebookPanel::Paint() {
    if (!Shown() || pageCanvas_ == nullptr || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr) {
        Canvas* page = pageCanvas_.get();
        // Keyed on magenta, so the page's keyed-out areas leave the screen under them untouched.
        BlitKeyed(screen, Left(), Top(), page, Rect(0, 0, page->width - 1, page->height - 1, 0),
                  252, 0, 252);
    }
    pgWinMan->EndPaint();
}

void NotebookPanel::OnRefresh(int repaint) {
    // Only a repaint request reaches the screen, and only while the panel is shown.
    if (repaint && Shown()) Paint();
}
