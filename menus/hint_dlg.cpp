/*
 * Runs the hint book dialog. It opens on a directory of available topics drawn into the background
 * picture, and choosing a row switches to that topic's hints, shown twelve rows at a time. Titles
 * and the score are drawn into background_ and copied to the screen area by area, while hint lines
 * and markers are painted straight onto the screen. The game state holds the topic states, event
 * flags and score; they are read and written in place, and each write raises stateChanged. A stack
 * of page start positions lets page up return to earlier pages, and the row buttons act as topic
 * choices in the directory and as the reveal button inside a topic.
 */
#include "menus/hint_dlg.h"

#include <algorithm>
#include <cstdio>

#include "core/debug_log.h"
#include "game/game_events.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "graphics/picture_helpers.h"
#include "graphics/word_wrap.h"
#include "platform/virtual_keys.h"
#include "windows/button.h"
#include "windows/interface_fonts.h"
#include "windows/resource32.h"
#include "windows/win_man.h"

namespace {

// clang-format off
// Only the rows of the story written so far; the other topics have no hints yet.
constexpr int16_t kTopic0[] = {0, 1, 2, 3, 4, 6, 5, 7, -1};
constexpr int16_t kTopic1[] = {8, 9, 10, 678, 679, -1};
constexpr int16_t kTopic80[] = {682, 683, 684, -1};

// Groups of {event, topic, ..., -1}; the final lone -1 sits where an event would be and ends the
// table, which is where UnlockFollowUpTopics stops.
constexpr int16_t kFollowUps[] = {
    0, 1, -1,
    17, 5, -1,
    689, 26, -1,
    -1};
// clang-format on

constexpr std::span<const int16_t> kTopicLists[kHintTopicCount] = {
    kTopic0, kTopic1, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},       {}, {}, {}, {},
    {},      {},      {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},       {}, {}, {}, {},
    {},      {},      {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},       {}, {}, {}, {},
    {},      {},      {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},       {}, {}, {}, {},
    {},      {},      {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, kTopic80, {}};

// The game's tables, returned by GameHintTables and used by default by HintDlg and
// UnlockFollowUpTopics.
const HintTables kGameTables{kTopicLists, kFollowUps};

// Row r of the text area starts at kTextTop + kRowPitch * r. Row 11 starts at 144 + 264 = 408, and
// its 18-pixel marker ends at 426, the bottom of kTextArea and kMarkerColumn.
constexpr int kRowPitch = 24;
constexpr int kTextTop = 144;
constexpr int kHintTextX = 78;
constexpr int kTitleTextX = 82;
constexpr int kTitleTextTop = 145;
// Wrap widths in pixels: hint lines use kHintWrap, the topic title in the title area uses
// kTitleWrap.
constexpr int kHintWrap = 515;
constexpr int kTitleWrap = 330;
constexpr int kTitleX = 187;
constexpr int kTitleY = 75;
constexpr int kTitleLinePitch = 16;
constexpr int kTitleLines = 2;  // what the title area holds
constexpr int kScoreX = 560;
constexpr int kScoreY = 93;
constexpr int kMarkerX = 34;
constexpr int kMarkerSize = 18;
// Buffer sizes for one wrapped line and for one resource string, terminator included.
constexpr int kLineBytes = 256;
constexpr int kStringBytes = 1024;

// RGB values for SetColor: red for the score, titles and bought hints, green for achieved steps,
// blue for directory titles.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;

// Areas are relative to the dialog's top-left as drawn in background_; they are offset by rect_
// when copied to the screen.
constexpr HintArea kScoreArea{540, 92, 623, 111};
constexpr HintArea kTitleArea{185, 73, 521, 109};
constexpr HintArea kTextArea{73, 139, 598, 426};
constexpr HintArea kMarkerColumn{34, 144, 52, 426};

// The shared dialog font when it is set, else the window manager's font; null when neither exists,
// and callers pass that on as is.
AAFont* DialogFont() {
    if (gDialogFont != nullptr) return gDialogFont;
    return pgWinMan != nullptr ? pgWinMan->GetDlgFont() : nullptr;
}

// Sets the canvas colour to a fixed key RGB to learn its pixel value in that canvas's format, then
// puts back the colour the canvas had.
uint32_t KeyPixel(Canvas* canvas) {
    const uint32_t colour = canvas->color;
    const uint32_t key = canvas->SetColorRGB(252, 0, 252);
    canvas->color = colour;
    return key;
}

// Empty when pgRes is null, because the buffer starts zeroed.
std::string ResourceText(int id) {
    char text[kStringBytes] = {};
    if (pgRes != nullptr) pgRes->GetString(id, text, kStringBytes);
    return text;
}

// Lines of the text wrapped to the width in the dialog font.
std::vector<std::string> Wrap(const std::string& text, int width) {
    std::vector<std::string> lines;
    const AAFont* font = DialogFont();
    const char* p = text.c_str();
    // WordWrap returns where the next line begins. The loop ends at the string's end or on null,
    // so empty text gives no lines.
    while (p != nullptr && *p != '\0') {
        char line[kLineBytes];
        int lineWidth = 0;
        p = WordWrap(p, width, kWrapNewlineBlank, line, sizeof line, &lineWidth, font, 1);
        lines.emplace_back(line);
    }
    return lines;
}

// The score is a signed 16-bit word in the game state: a score of 3 changed by -4 is stored as -1,
// which the int16_t cast reads back.
void ChangeScore(int by) {
    const auto score = static_cast<int16_t>(gGameState.Word(kScoreOffset));
    gGameState.SetWord(kScoreOffset, static_cast<uint16_t>(score + by));
    gGameState.stateChanged = 1;
}

// A list in stored form, cut at its -1.
std::span<const int16_t> UpToEnd(std::span<const int16_t> list) {
    // With no -1 the whole span is kept; an empty span stays empty.
    const auto end = std::find(list.begin(), list.end(), int16_t{-1});
    return list.first(static_cast<size_t>(end - list.begin()));
}

}  // namespace

const HintTables& GameHintTables() {
    return kGameTables;
}

// Groups are scanned in order. Each group's first entry is compared with the event, and the
// entries after it are that group's topics.
void UnlockFollowUpTopics(int event, const HintTables& tables) {
    const std::span<const int16_t> table = tables.followUps;
    size_t i = 0;
    while (i < table.size() && table[i] != -1) {
        const bool match = table[i] == event;
        // i walks over the topics of a group that does not match as well, so that it always
        // reaches that group's -1.
        for (++i; i < table.size() && table[i] != -1; ++i) {
            if (!match) continue;
            const int topic = table[i];
            // Completed topics stay completed; a locked or available topic becomes available.
            if (gGameState.GetState(kHintStates, topic) != kTopicCompleted)
                gGameState.SetState(kHintStates, topic, kTopicAvailable);
        }
        ++i;  // the group's -1
    }
    // Raised even when no group matched.
    gGameState.stateChanged = 1;
}

// ---- construction ------------------------------------------------------------------------------

HintDlg::HintDlg(const HintTables& tables)
    : Dialog(kHintTemplate, nullptr, nullptr), tables_(tables) {
    // Every directory row starts empty.
    std::fill(std::begin(rowTopic_), std::end(rowTopic_), -1);
    background_ = LoadPicture(kHintLibrary, kHintBackground);
    // The marker is loaded only when the background loaded; the log message then names whichever
    // picture is missing.
    if (background_ != nullptr) marker_ = LoadPicture(kHintLibrary, kHintMarker);
    if (background_ == nullptr || marker_ == nullptr) {
        DebugPrint(1, "HintDlg: %s:%s not read; the hints do not open\n", kHintLibrary,
                   background_ == nullptr ? kHintBackground : kHintMarker);
        // Returning here skips the score change, so a dialog that cannot open costs no point.
        failed_ = 1;
        return;
    }
    // Both pictures take their own key colour and skip it when drawn.
    for (Canvas* picture : {background_.get(), marker_.get()}) {
        picture->keyColor = KeyPixel(picture);
        (void)picture->SetKeySkip(1);
    }
    ChangeScore(-1);
    Customize(background_.get(), 0, nullptr, 8, 16, 0, 0, 640, 480);
    background_->aaFont = DialogFont();
}

HintDlg::~HintDlg() = default;

// Lays out the first screen with show 0: everything is drawn into the background only, and
// ResetScreen then calls Show.
void HintDlg::Init() {
    Center();
    background_->fillFlag = 1;
    ResetScreen(0);
}

// ---- the tables ------------------------------------------------------------------------------

std::span<const int16_t> HintDlg::TopicEvents(int topic) const {
    // Topics out of range, including the -1 of an empty row, have no events.
    if (topic < 0 || static_cast<size_t>(topic) >= tables_.topics.size()) return {};
    return UpToEnd(tables_.topics[static_cast<size_t>(topic)]);
}

bool HintDlg::HasHints(int topic) const {
    return !TopicEvents(topic).empty();
}

int HintDlg::SelectedTopic() const {
    return RowTopic(selectedRow_);
}

// -1 for any row the directory did not fill.
int HintDlg::RowTopic(int row) const {
    return row >= 0 && row < rowCount_ ? rowTopic_[row] : -1;
}

int HintDlg::EventCount() const {
    return static_cast<int>(TopicEvents(SelectedTopic()).size());
}

// -1 outside the topic's list; Reveal and HintLines take that as no hint.
int HintDlg::EventAt(int position) const {
    const std::span<const int16_t> events = TopicEvents(SelectedTopic());
    return position >= 0 && static_cast<size_t>(position) < events.size()
               ? events[static_cast<size_t>(position)]
               : -1;
}

// Reads text resource kHintTextBase + event, e.g. event 9 reads string 13009.
std::vector<std::string> HintDlg::HintLines(int position, int width) {
    const int event = EventAt(position);
    return event >= 0 ? Wrap(ResourceText(kHintTextBase + event), width)
                      : std::vector<std::string>{};
}

// ---- controls and areas ----------------------------------------------------------------------

void HintDlg::ShowItem(int id, bool show) {
    // A missing control is skipped; showing acts only on a control that is hidden.
    Window* w = GetDlgItem(id);
    if (w == nullptr) return;
    if (!show) {
        w->MakeHidden();
    } else if (w->IsHidden()) {
        w->ShowHidden();
    }
}

void HintDlg::HideRowButtons() {
    for (int r = 0; r < kHintRows; ++r)
        ShowItem(kHintRowFirstId + r, false);
}

// Copies the area from background_ to the screen at the dialog's position, and does nothing before
// the dialog is visible. EndPaint follows BeginPaint even when no canvas came back.
void HintDlg::CopyToScreen(const HintArea& area) {
    if (!visible_ || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(this);
    if (screen != nullptr) {
        (void)screen->SetKeySkip(0);
        screen->BlitPart(rect_.left + area.left, rect_.top + area.top, background_.get(), area.left,
                         area.top, area.right, area.bottom);
    }
    pgWinMan->EndPaint();
}

// Fills the area black in background_, so later copies show black there until it is redrawn.
void HintDlg::ClearArea(const HintArea& area, int show) {
    background_->color = gBlackPixel;
    background_->fillFlag = 1;
    background_->Rectangle(area.left, area.top, area.right, area.bottom);
    if (show) CopyToScreen(area);
}

// Blacks out the row's marker square on the screen only; background_ is left as it is.
void HintDlg::DrawRowMarker(int row) {
    if (pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(this);
    if (screen != nullptr) {
        const int top = rect_.top + kTextTop + kRowPitch * row;
        screen->color = gBlackPixel;
        screen->fillFlag = 1;
        screen->Rectangle(rect_.left + kMarkerX, top, rect_.left + kMarkerX + kMarkerSize,
                          top + kMarkerSize);
    }
    pgWinMan->EndPaint();
}

// Draws the marker picture over the row's square, with the screen's key colour set and skipped.
void HintDlg::DrawMarker(int row) {
    if (pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(this);
    if (screen != nullptr) {
        screen->keyColor = KeyPixel(screen);
        (void)screen->SetKeySkip(1);
        screen->Blit(rect_.left + kMarkerX, rect_.top + kTextTop + kRowPitch * row, marker_.get());
    }
    pgWinMan->EndPaint();
}

// ---- the screens -----------------------------------------------------------------------------

void HintDlg::ResetScreen(int show) {
    // The id range runs from the first row button to page down, so it covers all twelve row
    // buttons and both page buttons; the directory button is handled separately.
    for (int id = kHintRowFirstId; id <= kHintPageDownId; ++id)
        ShowItem(id, false);
    ShowItem(kHintDirectoryId, false);
    for (int id = kHintRowFirstId; id <= kHintPageDownId; ++id)
        if (Window* w = GetDlgItem(id)) w->SetRestore();
    if (Window* w = GetDlgItem(kHintDirectoryId)) w->SetRestore();
    // All three text areas are cleared before anything is redrawn.
    ClearArea(kScoreArea, show);
    ClearArea(kTextArea, show);
    ClearArea(kTitleArea, show);
    if (show) CopyToScreen(kMarkerColumn);
    DrawScore(show);
    // With show 0 the dialog is shown once, after the background is ready.
    if (!show) Show();
    // Completed topics are retired before the list is built, so they drop out of the directory.
    RetireCompletedTopics();
    topicList_ = 1;
    ShowTopicList(1);
}

void HintDlg::DrawScore(int show) {
    // Drawn into the background; show decides whether it reaches the screen now.
    ClearArea(kScoreArea, 0);
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int16_t>(gGameState.Word(kScoreOffset)));
    background_->aaFont = DialogFont();
    (void)background_->SetColor(kRed);
    background_->penX = kScoreX;
    background_->penY = kScoreY;
    background_->DrawText(text, 0);
    if (show) CopyToScreen(kScoreArea);
}

void HintDlg::RetireCompletedTopics() {
    // Only topics below kHintRetiredTopics are checked, and never more than the table holds.
    const int topics = std::min<int>(kHintRetiredTopics, static_cast<int>(tables_.topics.size()));
    for (int t = 0; t < topics; ++t) {
        // HasHints is needed because std::all_of over an empty list is true, so a topic with no
        // hints would otherwise be completed.
        if (gGameState.GetState(kHintStates, t) != kTopicAvailable || !HasHints(t)) continue;
        const std::span<const int16_t> events = TopicEvents(t);
        const bool done = std::all_of(events.begin(), events.end(), [](int16_t e) {
            return (gGameState.GetState(kEventFlags, e) & kEventAchieved) != 0;
        });
        if (!done) continue;
        gGameState.SetState(kHintStates, t, kTopicCompleted);
        gGameState.stateChanged = 1;
        MarkLinkedEvents(t);
    }
}

// The directory shows twelve topics at a time; the page arrows step through the rest, so no
// available topic is out of reach.
void HintDlg::ShowTopicList(int show) {
    ClearArea(kTextArea, 0);
    std::vector<int> available;
    for (int t = 0; t < static_cast<int>(tables_.topics.size()); ++t)
        if (gGameState.GetState(kHintStates, t) == kTopicAvailable && HasHints(t))
            available.push_back(t);
    const int count = static_cast<int>(available.size());
    // Pulls the first row back to the last page start when the list shrank or paging overshot:
    // with 25 topics and firstListed_ 36 it becomes 24; with no topics it is 0.
    if (firstListed_ >= count) firstListed_ = count > 0 ? (count - 1) / kHintRows * kHintRows : 0;
    rowCount_ = 0;
    std::fill(std::begin(rowTopic_), std::end(rowTopic_), -1);
    background_->aaFont = DialogFont();
    (void)background_->SetColor(kBlue);
    // Fills up to twelve rows and shows each filled row's button; the buttons of rows left empty
    // stay hidden from earlier.
    for (int i = firstListed_; i < count && rowCount_ < kHintRows; ++i) {
        const int r = rowCount_++;
        rowTopic_[r] = available[static_cast<size_t>(i)];
        ShowItem(kHintRowFirstId + r, true);
        const std::string title = ResourceText(kHintTopicTitleBase + rowTopic_[r]);
        background_->penX = kTitleTextX;
        background_->penY = kTitleTextTop + kRowPitch * r;
        background_->DrawText(title.c_str(), 0);
    }
    moreTopics_ = firstListed_ + rowCount_ < count;
    ShowItem(kHintPageDownId, moreTopics_ != 0);
    ShowItem(kHintPageUpId, firstListed_ > 0);
    if (show) CopyToScreen(kTextArea);
}

// Switches to the selected topic: the directory controls go away, and the offer state and page
// stack start fresh from page 0.
void HintDlg::EnterTopic() {
    ShowItem(kHintDirectoryId, true);
    HideRowButtons();
    ShowItem(kHintPageUpId, false);
    ShowItem(kHintPageDownId, false);
    ClearArea(kTextArea, 1);
    offeredPosition_ = -1;
    offered_ = 0;
    pages_.clear();
    // Page 0 starts the stack; ShowHintPage pushes the position where the first page ends.
    PushPage(0);
    DrawTopicTitle();
    ShowHintPage(0);
}

// The title wraps to kTitleWrap, and only its first kTitleLines lines are drawn.
void HintDlg::DrawTopicTitle() {
    ClearArea(kTitleArea, 0);
    const std::vector<std::string> lines =
        Wrap(ResourceText(kHintTopicTitleBase + SelectedTopic()), kTitleWrap);
    background_->aaFont = DialogFont();
    (void)background_->SetColor(kRed);
    for (size_t n = 0; n < lines.size() && n < kTitleLines; ++n) {
        background_->penX = kTitleX;
        background_->penY = kTitleY + kTitleLinePitch * static_cast<int>(n);
        background_->DrawText(lines[n].c_str(), 0);
    }
    CopyToScreen(kTitleArea);
}

// True when the hint's last line still lands on a row: from row 10 two lines end on row 11 and
// fit, while three would need row 12 and do not.
bool HintDlg::HintFits(int position, int row, int width) {
    const int lines = static_cast<int>(HintLines(position, width).size());
    return row + lines - 1 < kHintRows;
}

// One page of the topic's hints from list position 'start', drawn on the screen. A hint that
// does not fit below the rows used is left for the next page; one too long for a whole page is
// shown cut at its twelfth row, so that it never blocks the hints after it.
void HintDlg::ShowHintPage(int start) {
    // Copying the marker column from background_ removes the markers of the page drawn before.
    CopyToScreen(kMarkerColumn);
    const int count = EventCount();
    int row = 0;
    int j = std::max(start, 0);
    while (j < count && row < kHintRows) {
        // The first hint on a page is always drawn, so each page moves on by at least one
        // position.
        if (row > 0 && !HintFits(j, row, kHintWrap)) break;
        const int event = EventAt(j);
        const uint8_t state = gGameState.GetState(kEventFlags, event);
        // At least one row, even for empty text.
        const int lines = std::max<int>(1, static_cast<int>(HintLines(j, kHintWrap).size()));
        // Achieved steps show in green with a marker and revealed ones in red. Otherwise only the
        // first hint neither achieved nor revealed is offered behind its row button; once a hint
        // is revealed or offered, later ones stay blank.
        if (state & kEventAchieved) {
            DrawRowMarker(row);
            DrawMarker(row);
            DrawLines(j, row, kGreen);
        } else if (state & kEventRevealed) {
            DrawRowMarker(row);
            DrawHintText(j, row);
            offered_ = 1;
        } else if (offered_ && j != offeredPosition_) {
            DrawRowMarker(row);
        } else {
            offered_ = 1;
            offeredPosition_ = j;
            offeredRow_ = row;
            ShowItem(kHintRowFirstId + row, true);
        }
        // A long hint is clipped at the last row, which also ends the loop.
        row = std::min(row + lines, kHintRows);
        ++j;
    }
    // Hints remain whenever the walk stopped short of the list's end, however many rows it used.
    ShowItem(kHintPageDownId, j < count);
    PushPage(j);
}

void HintDlg::DrawHintText(int position, int row) {
    ShowItem(kHintRowFirstId + row, false);
    DrawLines(position, row, kRed);
}

// The hint's lines on the screen from the row down, as many as the page has rows for.
void HintDlg::DrawLines(int position, int row, uint32_t rgb) {
    // Lines are painted on the screen only, so ClearArea of the text area with show set removes
    // them.
    const std::vector<std::string> text = HintLines(position, kHintWrap);
    if (pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(this);
    if (screen != nullptr) {
        screen->aaFont = DialogFont();
        (void)screen->SetColor(rgb);
        for (size_t n = 0; n < text.size() && row + static_cast<int>(n) < kHintRows; ++n) {
            screen->penX = rect_.left + kHintTextX;
            screen->penY = rect_.top + kTextTop + kRowPitch * (row + static_cast<int>(n));
            screen->DrawText(text[n].c_str(), 0);
        }
    }
    pgWinMan->EndPaint();
}

// ---- the page stack
// ------------------------------------------------------------------------------

// One entry per page shown; every page moves on by at least one hint, so the stack never holds
// more than the topic's hints and one.
void HintDlg::PushPage(int start) {
    // A push beyond the topic's hint count plus one is refused and logged.
    if (static_cast<int>(pages_.size()) > EventCount()) {
        DebugPrint(1, "HintDlg: page stack full at %d pages\n", PageCount());
        return;
    }
    pages_.push_back(start);
}

// 0 when empty, the start of the first page.
int HintDlg::TopPage() const {
    return pages_.empty() ? 0 : pages_.back();
}

// The top entry is where the current page ends and the one below is where it starts; dropping both
// leaves the previous page's start on top. E.g. [0, 5, 9] becomes [0] and returns 0, and drawing
// that page pushes 5 again.
int HintDlg::PopPage() {
    if (pages_.size() < 2) {
        pages_.clear();
        return 0;
    }
    pages_.resize(pages_.size() - 2);
    return TopPage();
}

// ---- commands ------------------------------------------------------------------------------

void HintDlg::Reveal() {
    // Acts on the offered hint: it unlocks the follow-up topics, sets the event's revealed bit,
    // takes four points off and redraws the row in red without its button. With no offer the event
    // is -1 and nothing happens.
    const int event = EventAt(offeredPosition_);
    if (event < 0) return;
    UnlockFollowUpTopics(event, tables_);
    gGameState.SetState(
        kEventFlags, event,
        static_cast<uint8_t>(gGameState.GetState(kEventFlags, event) | kEventRevealed));
    ChangeScore(-4);
    DrawScore(1);
    DrawRowMarker(offeredRow_);
    DrawHintText(offeredPosition_, offeredRow_);
}

void HintDlg::PageUp() {
    HideRowButtons();
    ClearArea(kTextArea, 1);
    ShowHintPage(PopPage());
    // Two entries left after drawing means the first page is showing again.
    if (pages_.size() <= 2) ShowItem(kHintPageUpId, false);
}

void HintDlg::PageDown() {
    HideRowButtons();
    ClearArea(kTextArea, 1);
    // The top entry is where the shown page stopped.
    ShowHintPage(TopPage());
    ShowItem(kHintPageUpId, true);
}

void HintDlg::TopicPage(int step) {
    HideRowButtons();
    // Paging back stops at 0; paging past the end is pulled back by ShowTopicList.
    firstListed_ = std::max(0, firstListed_ + step * kHintRows);
    ShowTopicList(1);
}

// OK and Cancel close the dialog. Row buttons pick a topic in the directory and reveal the offered
// hint inside a topic, and the page buttons page either the directory or the hints, depending on
// topicList_. Unknown ids return without taking focus.
void HintDlg::OnCommand(Window* sender, int /*code*/) {
    if (sender == nullptr) return;
    const int id = sender->GetID();
    if (id == kIdOK || id == kIdCancel) {
        EndDialog(0);
        return;
    }
    if (id == kIdHelp) {
        OnHelp();
    } else if (id >= kHintRowFirstId && id < kHintRowFirstId + kHintRows) {
        const int row = id - kHintRowFirstId;
        if (topicList_) {
            // Empty directory rows are ignored.
            if (RowTopic(row) < 0) return;
            selectedRow_ = row;
            topicList_ = 0;
            EnterTopic();
        } else if (offered_ && row == offeredRow_ && offeredPosition_ >= 0) {
            Reveal();
        }
    } else if (id == kHintDirectoryId) {
        if (topicList_) return;
        topicList_ = 1;
        ResetScreen(1);
    } else if (id == kHintPageUpId) {
        if (topicList_)
            TopicPage(-1);
        else
            PageUp();
    } else if (id == kHintPageDownId) {
        if (topicList_)
            TopicPage(1);
        else
            PageDown();
    } else {
        return;
    }
    (void)SetFocus();
}

void HintDlg::OnHelp() {
    (void)Host().ShowHelpTopic(this, kHintHelpTopic);
    (void)SetFocus();
}

void HintDlg::OnKeyDown(int key) {
    // F1 opens help; every other key goes to Dialog.
    if (key == plat::VK_F1)
        OnHelp();
    else
        Dialog::OnKeyDown(key);
}

// ---- the launcher's view ---------------------------------------------------------------------

namespace {

// Adapts HintDlg to HintScreen for the launcher; each instance owns one dialog built with the
// game's tables.
class BuiltHintDlg : public HintScreen {
public:
    BuiltHintDlg() : dialog_(std::make_unique<HintDlg>()) {}
    // 0 when the pictures failed to load and the dialog should not be run.
    int Built() const override { return dialog_->Failed() ? 0 : 1; }
    int DoModal() override { return dialog_->DoModal(); }

private:
    std::unique_ptr<HintDlg> dialog_;
};

}  // namespace

std::unique_ptr<HintScreen> MakeHintScreen() {
    return std::make_unique<BuiltHintDlg>();
}
