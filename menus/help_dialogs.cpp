/*
 * Provides the help system's four modal dialogs, all working through a HelpSystem that reads
 * topics and keeps the history. HelpDlg shows one topic at a time in a HelpTextList over its list
 * control. Its OnCommand turns a link row, Contents, Search, History, Back or Forward into a topic
 * number, updates the history, then calls ShowTopic. HelpSearchDlg lists topic titles split at '|'
 * as keywords, and HelpHistoryDlg lists visited topics; each reports the chosen topic, or -1 when
 * cancelled, to RunSearch or RunHistory. AboutDlg writes the version and build into its template
 * texts.
 */
#include "menus/help_dialogs.h"

#include <cstdio>
#include <cstring>

#include "core/debug_log.h"
#include "core/game_settings.h"
#include "game/data_files.h"
#include "game/game_state.h"
#include "graphics/canvas.h"
#include "media/movie_player.h"
#include "menus/help_system.h"
#include "menus/help_text_list.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/virtual_keys.h"
#include "windows/entry.h"
#include "windows/list_box.h"
#include "windows/resource32.h"
#include "windows/win_man.h"

namespace {

// Keys and pointer input the main window got while a movie played are not meant for the help.
void FlushInputMessages() {
    plat::MSG msg;
    // Keyboard messages are drained first, then pointer messages; PM_REMOVE takes each one from
    // the queue, and each loop ends when none are left.
    while (plat::PeekMessage(&msg, nullptr, plat::WM_KEYFIRST, plat::WM_KEYLAST, plat::PM_REMOVE)) {
    }
    while (plat::PeekMessage(&msg, nullptr, plat::WM_MOUSEFIRST, plat::WM_MOUSELAST,
                             plat::PM_REMOVE)) {
    }
}

}  // namespace

// ---- the topic viewer ----

HelpDlg::HelpDlg(HelpSystem* help, int topic, const char* title, const char* text)
    : Dialog(kHelpDlgTemplate, nullptr, nullptr),
      help_(help),
      topic_(topic),
      title_(title != nullptr ? title : ""),
      text_(text != nullptr ? text : "") {
    SetRestore();
    // Without the heading font, HelpTextList::DrawRow receives a null font for headings.
    if (pgRes != nullptr) headingFont_ = pgRes->GetAAFont("fonts.ls", kHelpHeadingFont);
    if (headingFont_ == nullptr)
        DebugPrint(1, "HelpDlg: no %s, headings in the dialog font\n", kHelpHeadingFont);
}

HelpDlg::~HelpDlg() {
    // rows_ is released before the heading font is freed and deleted.
    rows_.reset();
    if (headingFont_ != nullptr && pgRes != nullptr) {
        pgRes->FreeFont(headingFont_);
        pgRes->Delete_Font(headingFont_);
    }
}

void HelpDlg::Init() {
    // rows_ exists only from here on, and Fill uses it unchecked, so Fill must not run before
    // Init.
    rows_ = std::make_unique<HelpTextList>(Item<ListBox>(kHelpListId));
    SetText(title_.c_str(), 0);
    rows_->SetText(text_.c_str());
}

void HelpDlg::Fill(const char* text) {
    // Clears, refills and scrolls back to the first row, so a new topic starts at its top.
    rows_->Reset();
    SetText(title_.c_str(), 0);
    rows_->SetText(text);
    rows_->Show();
    if (ListBox* list = rows_->List()) {
        (void)list->SetTopItem(0);
        list->Paint();
    }
}

void HelpDlg::ShowTopic(int topic) {
    // topic_ is set even when the topic cannot be read; that case empties the view and keeps the
    // old title.
    topic_ = topic;
    const char* text = help_ != nullptr ? help_->ReadTopic(topic) : nullptr;
    if (rows_ == nullptr) return;
    if (text == nullptr) {
        rows_->Reset();
        if (rows_->List() != nullptr) rows_->List()->Paint();
        return;
    }
    title_ = help_->TopicTitle();
    // Movie topics show their text, hide the dialog for the movie and then show it again.
    // Title-only topics leave the view as it was, and every other kind just shows the text.
    switch (help_->TopicKind()) {
        case kHelpKindMovie:
            Fill(text);
            Hide(1);
            PlayTopicMovie(title_.c_str());
            // Input given during the movie is dropped before the dialog comes back.
            FlushInputMessages();
            Show();
            break;
        case kHelpKindTitle:
            break;
        default:
            Fill(text);
            break;
    }
}

int HelpDlg::RunSearch() {
    HelpSearchDlg search(help_);
    // Gives -1 when the search is cancelled, otherwise the topic of the last chosen row.
    return search.DoModal() == kHelpOkId ? search.Chosen() : -1;
}

int HelpDlg::RunHistory(int& position) {
    HelpHistoryDlg history(help_);
    const int result = history.DoModal();
    // position is written however the dialog ended, but the caller uses it only when a topic comes
    // back.
    position = history.ChosenPosition();
    return result == kHelpOkId ? history.Chosen() : -1;
}

void HelpDlg::RunAbout() {
    AboutDlg about;
    (void)about.DoModal();
}

void HelpDlg::PlayTopicMovie(const char* name) {
    // Only a game in progress has anything to keep.
    if (gGameState.gameActive != 0 && gGameState.EmergencySave() == 0)
        DebugPrint(1, "HelpDlg: the emergency save failed\n");
    std::string dir;
    if (!LocateDataDirectory(dir) || pgWinMan == nullptr) return;
    // The whole screen is grabbed so it can be put back when the movie ends.
    std::unique_ptr<Canvas> saved;
    if (Canvas* screen = pgWinMan->BeginPaint(nullptr))
        saved = screen->Grab(0, 0, screen->width - 1, screen->height - 1);
    pgWinMan->EndPaint();
    plat::FindData found;
    // The movie is found as name plus any extension in the data directory. Only the first match is
    // used, and its extension starts at its first point, so "intro.avi" gives dir + "intro" +
    // ".avi".
    const plat::FileHandle search = plat::FindFirstFile((dir + name + ".*").c_str(), found);
    if (search != plat::INVALID_HANDLE_VALUE) {
        (void)plat::FindClose(search);
        const size_t dot = found.name.find('.');
        char path[kMoviePathSize] = {};
        std::snprintf(path, sizeof path, "%s%s%s", dir.c_str(), name,
                      dot != std::string::npos ? found.name.c_str() + dot : "");
        if (pgMoviePlayer != nullptr) {
            // The player gets the user's captioning setting, or 0 when there are no settings.
            const int captions = pgUserSettings != nullptr ? pgUserSettings->captioning : 0;
            (void)pgMoviePlayer->PlayMovie(path, captions, 0, 1);
            (void)pgMoviePlayer->CloseMciDevice(0);
        }
    } else {
        DebugPrint(2, "HelpDlg: no movie %s in %s\n", name, dir.c_str());
    }
    // Restores the grabbed screen over whatever the movie left.
    if (saved != nullptr) {
        if (Canvas* screen = pgWinMan->BeginPaint(nullptr)) screen->Blit(0, 0, saved.get());
        pgWinMan->EndPaint();
    }
}

void HelpDlg::OnCommand(Window* sender, int code) {
    if (sender == nullptr || help_ == nullptr) return;
    int topic = -1;
    switch (sender->GetID()) {
        case kHelpListId:
            if (code != kListSelChanged || rows_ == nullptr) return;
            // Rows carry a topic in their data; rows with negative data are not links and are
            // ignored.
            topic = rows_->GetItemData(rows_->GetCurSel());
            if (topic < 0) return;
            help_->AddToHistory(topic);
            break;
        case kHelpContentsId:
            topic = kHelpContentsTopic;
            help_->AddToHistory(topic);
            break;
        case kHelpSearchId:
            topic = RunSearch();
            if (topic < 0) return;
            help_->AddToHistory(topic);
            break;
        case kHelpHistoryId: {
            int position = -1;
            topic = RunHistory(position);
            if (topic < 0) return;
            // A topic taken from the history moves the history position instead of adding an
            // entry.
            help_->SetHistoryPosition(position);
            break;
        }
        case kHelpBackId:
            // Back and Forward move through the history themselves; a negative result shows
            // nothing.
            topic = help_->Back();
            break;
        case kHelpForwardId:
            topic = help_->Forward();
            break;
        case kHelpAboutId:
            RunAbout();
            return;
        case kIdCancel:
            EndDialog(2);
            return;
        default:
            Dialog::OnCommand(sender, code);
            return;
    }
    if (topic >= 0) ShowTopic(topic);
}

void HelpDlg::OnKeyDown(int key) {
    ListBox* list = rows_ != nullptr ? rows_->List() : nullptr;
    // Up and Down scroll the text list whichever control has the focus.
    if ((key == plat::VK_UP || key == plat::VK_DOWN) && list != nullptr) {
        list->OnKeyDown(key);
        return;
    }
    Dialog::OnKeyDown(key);
}

void HelpDlg::OnOwnerDraw(odstruct* od) {
    if (od == nullptr || od->controlId != kHelpListId) return;
    // Only the text list is owner-drawn; headings use headingFont_, which may be null.
    HelpTextList::DrawRow(*od, GetControlColors(), headingFont_);
}

// ---- the keyword search ----

HelpSearchDlg::HelpSearchDlg(HelpSystem* help)
    : Dialog(kHelpSearchTemplate, nullptr, nullptr), help_(help) {
    SetRestore();
}

void HelpSearchDlg::Init() {
    ListBox* list = Item<ListBox>(kHelpSearchListId);
    if (list == nullptr || help_ == nullptr) return;
    char title[kHelpTitleSize];
    // Topics from kHelpFirstSearchTopic up are searched. A title "Saving|Loading" adds two rows
    // that both carry its topic, and empty parts are skipped.
    for (int topic = kHelpFirstSearchTopic; topic < help_->TopicCount(); ++topic) {
        if (!help_->ReadTopicTitle(topic, title)) continue;
        for (char* part = title; part != nullptr;) {
            char* bar = std::strchr(part, '|');
            if (bar != nullptr) *bar = '\0';
            if (*part != '\0') (void)list->AddItem(part, static_cast<uint32_t>(topic));
            part = bar != nullptr ? bar + 1 : nullptr;
        }
    }
    auto* entry = Item<Entry>(kHelpSearchEntryId);
    // If the previous search text still names a row, it reselects that row and refills the entry;
    // otherwise the first row is chosen.
    const int last = gszHelpSearchText[0] != '\0' ? list->FindItem(gszHelpSearchText) : -1;
    if (last >= 0) {
        ChooseRow(last);
        if (entry != nullptr) entry->SetEntry(gszHelpSearchText, 1);
    } else if (list->GetCount() > 0) {
        ChooseRow(0);
    }
    (void)list->SetFocus();
    // The entry gets the focus last, so typing goes straight into it.
    if (entry != nullptr) (void)entry->SetFocus();
}

void HelpSearchDlg::ChooseRow(int row) {
    ListBox* list = Item<ListBox>(kHelpSearchListId);
    if (list == nullptr || row < 0 || row >= list->GetCount()) return;
    (void)list->SetCurSel(row);
    (void)list->SetTopItem(row);
    // The row is made current and scrolled to the top of the list before its topic becomes
    // chosen_.
    chosen_ = static_cast<int>(list->GetItemData(row));
}

void HelpSearchDlg::OnCommand(Window* sender, int code) {
    if (sender == nullptr) return;
    ListBox* list = Item<ListBox>(kHelpSearchListId);
    switch (sender->GetID()) {
        case kHelpSearchEntryId: {
            if (code != kEntryChanging || list == nullptr) return;
            char typed[kHelpSearchTextSize];
            static_cast<Entry*>(sender)->GetEntry(typed, sizeof typed);
            // Each change jumps to the row FindItemPartial matches with the typed text; no match
            // keeps the current row.
            const int row = list->FindItemPartial(typed);
            if (row >= 0) ChooseRow(row);
            return;
        }
        case kHelpSearchListId:
            if (list == nullptr || list->GetCurSel() < 0) return;
            chosen_ = static_cast<int>(list->GetItemData(list->GetCurSel()));
            // A double click goes through the OK case, so the row's text is remembered too.
            if (code == kListDoubleClick) OnCommand(GetDlgItem(kHelpOkId), 0);
            return;
        case kHelpOkId:
            // The selected row's text, not the typed text, is saved for the next search.
            if (list != nullptr && list->GetCurSel() >= 0)
                (void)list->GetItem(list->GetCurSel(), gszHelpSearchText, kHelpSearchTextSize);
            EndDialog(kHelpOkId);
            return;
        case kIdCancel:
            chosen_ = -1;
            EndDialog(kIdCancel);
            return;
        default:
            Dialog::OnCommand(sender, code);
    }
}

void HelpSearchDlg::OnKeyDown(int key) {
    ListBox* list = Item<ListBox>(kHelpSearchListId);
    // Arrow and page keys move the list while the entry keeps the focus.
    if (list != nullptr && (key == plat::VK_UP || key == plat::VK_DOWN || key == plat::VK_PRIOR ||
                            key == plat::VK_NEXT)) {
        list->OnKeyDown(key);
        return;
    }
    Dialog::OnKeyDown(key);
}

// ---- the history ----

HelpHistoryDlg::HelpHistoryDlg(HelpSystem* help)
    : Dialog(kHelpHistoryTemplate, nullptr, nullptr), help_(help) {
    SetRestore();
}

void HelpHistoryDlg::Init() {
    ListBox* list = Item<ListBox>(kHelpHistoryListId);
    if (list == nullptr || help_ == nullptr) return;
    char title[kHelpTitleSize];
    for (int i = 0; i < help_->HistoryCount(); ++i) {
        const int topic = help_->HistoryAt(i);
        // An unreadable title shows the topic number, and only the part before the first '|' is
        // listed.
        if (!help_->ReadTopicTitle(topic, title)) std::snprintf(title, sizeof title, "%d", topic);
        if (char* bar = std::strchr(title, '|')) *bar = '\0';
        (void)list->AddItem(title, static_cast<uint32_t>(topic));
    }
    // With an empty history nothing is selected, and chosen_ and position_ keep their initial
    // values.
    if (help_->HistoryCount() == 0) return;
    position_ = help_->HistoryPosition();
    (void)list->SetCurSel(position_);
    chosen_ = help_->HistoryAt(position_);
}

void HelpHistoryDlg::OnCommand(Window* sender, int code) {
    if (sender == nullptr) return;
    ListBox* list = Item<ListBox>(kHelpHistoryListId);
    switch (sender->GetID()) {
        case kHelpHistoryListId:
            if (list == nullptr || list->GetCurSel() < 0) return;
            // The selected row index is the history position, since rows were added in history
            // order.
            position_ = list->GetCurSel();
            chosen_ = static_cast<int>(list->GetItemData(position_));
            if (code == kListDoubleClick) EndDialog(kHelpOkId);
            return;
        case kHelpOkId:
            EndDialog(kHelpOkId);
            return;
        case kIdCancel:
            chosen_ = -1;
            EndDialog(kIdCancel);
            return;
        case kHelpClearId:
            if (help_ != nullptr) help_->ClearHistory();
            if (list != nullptr) {
                (void)list->Reset(1);
                list->Paint();
            }
            // After Clear, OK makes RunHistory return -1, so the viewer shows no new topic.
            chosen_ = -1;
            position_ = -1;
            return;
        default:
            Dialog::OnCommand(sender, code);
    }
}

// ---- the about box ----

AboutDlg::AboutDlg() : Dialog(kAboutTemplate, nullptr, nullptr) {}

void AboutDlg::Init() {
    Center();
    // Missing default settings give empty values.
    const char* values[] = {pgDefaultSettings != nullptr ? pgDefaultSettings->version : "",
                            pgDefaultSettings != nullptr ? pgDefaultSettings->build : ""};
    const int ids[] = {kAboutVersionId, kAboutBuildId};
    for (int i = 0; i < 2; ++i) {
        Window* field = GetDlgItem(ids[i]);
        if (field == nullptr) continue;
        const char* format = field->GetText() != nullptr ? field->GetText() : "%s";
        // The template's own text is the format; only "%s" is expected there.
        std::string text(format);
        const size_t at = text.find("%s");
        char value[16];
        // At most eight characters of each value replace the first "%s"; a field without "%s"
        // keeps its text unchanged.
        std::snprintf(value, sizeof value, "%.8s", values[i]);
        if (at != std::string::npos) text.replace(at, 2, value);
        field->SetText(text.c_str(), 0);
    }
}

void AboutDlg::OnCommand(Window* sender, int code) {
    if (sender != nullptr && sender->GetID() == kIdOK) {
        // OK ends with 0; other controls go to the base dialog.
        EndDialog(0);
        return;
    }
    Dialog::OnCommand(sender, code);
}
