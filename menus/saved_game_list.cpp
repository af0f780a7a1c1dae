/*
 * Builds and runs the saved-game list that the load and save dialogs share. SavedGameItem::Make
 * turns each saved game into one fixed-width text row, with blank-padded fields at set offsets and
 * a six-byte date key. Fill sets up the columns from the dialog's header controls, rebuilds
 * gUsedSaveNumbers, lists the player's games through gGameState.ListSaveGames, then sorts and
 * selects the first row. A header click picks the sort column or flips its direction, and
 * ApplySort re-sorts while keeping the selection. DrawRow and ShowDetails cut a copy of a row into
 * fields with SplitItemFields, and DeleteGame and NextFreeNumber work from the same rows and
 * number set.
 */
#include "menus/saved_game_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/debug_log.h"
#include "core/file_faults.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "game/player_files.h"
#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "menus/dialog_item_colors.h"
#include "platform/files.h"
#include "platform/virtual_keys.h"
#include "windows/dialog.h"
#include "windows/list_box.h"
#include "windows/resource32.h"
#include "windows/scroll_picture.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

// The sort column is 1-based, and gSaveSortDescending is indexed by column - 1. At start, number
// and date sort descending and the other columns ascending.
int gnSaveSortColumn = 1;
uint8_t gSaveSortDescending[6] = {1, 1, 0, 0, 0, 0};
// One bit per three-digit extension, so bits 0-999 are used.
std::bitset<1024> gUsedSaveNumbers;

namespace {

constexpr int kMaxSaveNumber = 999;
constexpr int kSceneTableSize = 72;
constexpr int kSceneWithoutPrefix = 21;
// Where SplitItemFields ends the fields.
constexpr int kFieldEnds[] = {24, 33, 63, 70, 83, 134, 138, kSavedGameItemSize - 1};

// keyOffset and keyLength give the span the list sorts on, which can differ from the text drawn at
// textOffset. For example, the date column draws the text at kItemDate but sorts on the 6 key
// bytes at kItemSortKey, so the order is chronological whatever the date format.
struct ColumnSpec {
    int headerId;
    int textOffset;
    int keyOffset;
    int keyLength;
    int exactBytes;  // the date key: unsigned bytes, no case folding
};

// Column 3 (time) sorts as column 2.
constexpr ColumnSpec kColumnSpecs[SavedGameList::kColumns] = {
    {2031, kItemNumber, kItemNumber, 4, 0},      {2025, kItemDate, kItemSortKey, 6, 1},
    {2026, kItemTime, kItemSortKey, 6, 1},       {2029, kItemDay, kItemDay, 13, 0},
    {2030, kItemLocation, kItemLocation, 51, 0}, {2024, kItemComment, kItemComment, 144, 0},
};
// Both are 1-based like gnSaveSortColumn, so columns_ and kColumnSpecs take them minus one.
constexpr int kDateColumn = 2;
constexpr int kTimeColumn = 3;
// The list makes room for this many rows at its first growth.
constexpr int kListRows = 1001;
// This is room for 1000 rows of kSavedGameItemSize: 1000 x 283 = 283000.
constexpr int kListTextBytes = 283000;

// Writes 'text' into the row at 'offset', at most length - 1 characters: the last byte of a
// field is where its zero goes. Texts read from saved files may be of any length.
void PutField(SavedGameItem& item, int offset, int length, const char* text) {
    // No zero is copied. The row is pre-filled with blanks, so a short text is padded up to the
    // field's end. For example, the date field spans 16-24: at most 8 characters go to 16-23, and
    // byte 24 stays blank until SplitItemFields zeroes it.
    const size_t n = std::min(std::strlen(text), static_cast<size_t>(length - 1));
    std::memcpy(item.text + offset, text, n);
}

uint8_t KeyByte(int value) {
    // A damaged date must not put a zero into the row, which would end its text early.
    const auto key = static_cast<uint8_t>(value + 32);
    return key != 0 ? key : 1;
}

// Scenes from kSceneTableSize up, and scene kSceneWithoutPrefix, show the character's name without
// the "talking to" string in front.
bool SceneTakesPrefix(int scene) {
    return scene < kSceneTableSize && scene != kSceneWithoutPrefix;
}

// 'caption' is a string id. 'answer', when given, receives the box's result, such as kIdYes.
void Message(Dialog* owner, const std::string& text, int caption, unsigned long type,
             int* answer = nullptr) {
    const std::string title = StringOrEmpty(caption);
    const int result = owner->Message_Box(text.c_str(), title.c_str(), type);
    if (answer != nullptr) *answer = result;
}

// Strips the blank padding that PutField leaves after a field's text.
std::string TrimmedRight(const char* text) {
    std::string s(text);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

}  // namespace

std::string StringOrEmpty(int id) {
    if (pgRes == nullptr) return {};
    const char* text = pgRes->GetString(id);
    // A string equal to kInvalidStringId counts as missing, just like null.
    if (text == nullptr || std::strcmp(text, kInvalidStringId) == 0) return {};
    return text;
}

std::string FillIn(const char* format, const char* argument) {
    std::string text = format != nullptr ? format : "";
    // Only the first "%s" is replaced, and any other % sequence stays as written.
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, argument != nullptr ? argument : "");
    return text;
}

std::string FillIn(const char* format, std::initializer_list<std::string> arguments) {
    std::string text = format != nullptr ? format : "";
    size_t from = 0;
    for (const std::string& argument : arguments) {
        const size_t at = text.find("%s", from);
        if (at == std::string::npos) break;
        text.replace(at, 2, argument);
        // The search resumes after the inserted text. For example, "%s and %s" with {"%s", "b"}
        // gives "%s and b".
        from = at + argument.size();
    }
    return text;
}

std::string LevelName(int level) {
    // Other strings follow the level names in the table: a damaged level must not name one.
    if (!IsKnownPlayLevel(level)) return {};
    return StringOrEmpty(kStrPlayLevelFirst + level);
}

void LocationText(int sceneActive, int scene, int room, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return;
    std::string text;
    // There are three cases: no active scene shows the room's name, scene 0 shows the continuation
    // string, and any other scene shows the character's name. snprintf cuts the result to size - 1
    // characters.
    if (sceneActive == 0) {
        text = StringOrEmpty(kLocationStringBase + room);
    } else if (scene == 0) {
        text = StringOrEmpty(kStrGameContinuation);
    } else {
        if (SceneTakesPrefix(scene)) text = StringOrEmpty(kStrTalkingTo);
        text += StringOrEmpty(kCharacterStringBase + scene);
    }
    std::snprintf(buffer, static_cast<size_t>(size), "%s", text.c_str());
}

void SaveLocationText(const SaveGameHeader& header, char* buffer, int size) {
    LocationText(header.sceneActive, header.scene, header.room, buffer, size);
}

SavedGameItem SavedGameItem::Make(const SaveGameHeader& header, const char* fileName) {
    SavedGameItem item;
    std::memset(item.text, ' ', sizeof item.text);
    // The year is masked to one byte so it fits the key. KeyByte then shifts each value by 32.
    const int key[6] = {header.yearsSince1900 & 0xFF,
                        header.month,
                        header.day,
                        header.hour,
                        header.minute,
                        header.second};
    for (int i = 0; i < 6; ++i)
        item.text[kItemSortKey + i] = static_cast<char>(KeyByte(key[i]));

    char stamp[kDateTimeTextSize];
    (void)FormatDate(
        stamp, SaveDate{static_cast<int16_t>(header.yearsSince1900), header.month, header.day});
    PutField(item, kItemDate, kItemTime - kItemDate, stamp);
    (void)FormatTime(stamp, SaveTime{header.hour, header.minute});
    PutField(item, kItemTime, kItemLevel - kItemTime, stamp);
    char text[64];
    PutField(item, kItemLevel, kItemScore - kItemLevel, LevelName(header.playLevel).c_str());
    // The number is left-aligned and padded to five. The score field is 7 bytes, so at most 6
    // characters are kept.
    std::snprintf(text, sizeof text, "%-5d", header.score);
    PutField(item, kItemScore, kItemDay - kItemScore, text);
    std::snprintf(text, sizeof text, "%s %d", StringOrEmpty(kStrDay).c_str(), header.byteVar2);
    PutField(item, kItemDay, kItemLocation - kItemDay, text);
    // The buffer holds 50 characters plus a zero, and the location field (84-134) also takes at
    // most 50.
    char location[kItemLocationMax + 1];
    SaveLocationText(header, location, sizeof location);
    PutField(item, kItemLocation, kItemNumber - kItemLocation, location);

    const size_t nameLength = fileName != nullptr ? std::strlen(fileName) : 0;
    // The number is the name's last three characters, so "ann.007" gives "007". A name shorter
    // than three characters leaves the field blank.
    const char* number = nameLength >= 3 ? fileName + nameLength - 3 : "";
    PutField(item, kItemNumber, kItemComment - kItemNumber, number);
    // The comment ends the text: it keeps its zero.
    const size_t commentLength =
        std::min(header.comment.size(), static_cast<size_t>(kSavedGameItemSize - kItemComment - 1));
    std::memcpy(item.text + kItemComment, header.comment.data(), commentLength);
    item.text[kItemComment + commentLength] = '\0';
    // A zero inside the comment (none is read, but the row must end) leaves the rest unused.
    item.text[kSavedGameItemSize - 1] = '\0';
    return item;
}

void SplitItemFields(char (&item)[kSavedGameItemSize]) {
    // Byte 138 is the last end in kFieldEnds before the comment. If it is already zero, the copy
    // was cut before.
    if (item[kItemComment - 1] == '\0') return;
    // Each end is the byte just before the next field's offset. For example, a zero at 24 ends the
    // date that starts at 16.
    for (const int end : kFieldEnds)
        item[end] = '\0';
}

namespace {

// Marks the number of a file of the player's in gUsedSaveNumbers; false when its extension is not
// three digits.
bool MarkSaveNumber(const char* fileName) {
    const std::string name(fileName);
    const size_t dot = name.rfind('.');
    // The extension must be exactly three characters. One that is three characters but not all
    // digits still returns true: the row is listed, but no number is marked.
    if (dot == std::string::npos || name.size() - dot != 4) return false;
    int number = 0;
    bool digits = true;
    for (const char c : name.substr(dot + 1)) {
        digits = digits && c >= '0' && c <= '9';
        number = number * 10 + (c - '0');
    }
    if (digits && number <= kMaxSaveNumber) gUsedSaveNumbers.set(static_cast<size_t>(number));
    return true;
}

}  // namespace

void AddSavedGameItem(ListBox* list, const SaveGameHeader& header, const char* fileName) {
    if (list == nullptr || fileName == nullptr) return;
    // A rejected file gets no row, since the number field could not name it.
    if (!MarkSaveNumber(fileName)) {
        DebugPrint(2, "SavedGameList: %s is not listed: its extension is not a number\n", fileName);
        return;
    }
    const SavedGameItem item = SavedGameItem::Make(header, fileName);
    (void)list->AddItem(item.text, 0);
}

// ---- the list ----------------------------------------------------------------------------------

SavedGameList::SavedGameList(Dialog* owner) : owner_(owner) {}

ListBox* SavedGameList::List() const {
    return owner_ != nullptr ? owner_->Item<ListBox>(kSavedGameListId) : nullptr;
}

void SavedGameList::SetListColors() {
    ::SetListColors(List());
}

void SavedGameList::Fill() {
    for (int i = 0; i < kColumns; ++i) {
        SavedGameColumn& column = columns_[i];
        // Each column is cleared first, so a header missing from the dialog leaves headerId 0, and
        // DrawRow and OnHeaderClick then skip that column.
        column = SavedGameColumn{};
        column.textOffset = kColumnSpecs[i].textOffset;
        Window* header = owner_ != nullptr ? owner_->GetDlgItem(kColumnSpecs[i].headerId) : nullptr;
        if (header == nullptr) continue;
        column.headerId = kColumnSpecs[i].headerId;
        column.draw = column.hit = header->WindowRect();
        column.rightAligned = (header->GetStyle() & kStyleRightText) != 0;
        header->Disable();
    }
    // The date header's click area stops where the time header begins. A click on either then
    // sorts by date, since OnHeaderClick maps time to date.
    columns_[kDateColumn - 1].hit.right = columns_[kTimeColumn - 1].hit.left;

    ListBox* list = List();
    if (list == nullptr) return;
    SetListColors();
    SetDialogItemColors(owner_, kSavedGameDetailItemColors);
    list->SetCaseSort(0);
    list->SetSortIndex(kItemNumber);
    // The clamp keeps a bad gnSaveSortColumn from indexing outside gSaveSortDescending.
    list->SetSortDirection(gSaveSortDescending[std::clamp(gnSaveSortColumn, 1, kColumns) - 1]);
    list->SetIndexInc(kListRows);
    list->SetMemInc(kListTextBytes);
    (void)list->Reset(0);

    // Cleared before listing, so numbers from a previous player or an earlier fill do not stay
    // marked.
    gUsedSaveNumbers.reset();
    // A damaged file's number stays taken, so that a new save is not proposed over it.
    (void)gGameState.ListSaveGames(
        [list](const SaveGameHeader& header, const char* fileName) {
            AddSavedGameItem(list, header, fileName);
        },
        [](const char* fileName) { (void)MarkSaveNumber(fileName); });
    if (list->GetCount() > 0) {
        list->Sort();
        (void)list->SetCurSel(0);
        // After the sort, row 0 is the first row in the chosen order, and its details are shown.
        ShowDetails(list->ItemText(0));
    } else {
        ShowDetails(nullptr);
    }
}

void SavedGameList::ApplySort(int column) {
    ListBox* list = List();
    if (list == nullptr) return;
    // 'column' is 1-6. OnHeaderClick never passes the time column.
    const ColumnSpec& spec = kColumnSpecs[column - 1];
    list->SetSortIndex(spec.keyOffset);
    list->SetSortLen(spec.keyLength);
    list->SetCaseSort(spec.exactBytes);
    list->SetSortDirection(gSaveSortDescending[column - 1]);
    std::string selected;
    // The selected text is kept because sorting moves rows. FindItem locates it again afterwards.
    if (const char* text = list->ItemText(list->GetCurSel())) selected = text;
    list->Sort();
    if (!selected.empty()) {
        const int row = list->FindItem(selected.c_str());
        if (row >= 0) {
            (void)list->SetCurSel(row);
            list->ShowCurSel();
        }
    }
    list->Paint();
}

int SavedGameList::OnHeaderClick(int x, int y) {
    int hit = 0;
    // Bounds are inclusive, and the first column whose rectangle holds the point wins.
    for (int i = 0; i < kColumns && hit == 0; ++i) {
        const Rect& r = columns_[i].hit;
        if (columns_[i].headerId != 0 && x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)
            hit = i + 1;
    }
    if (hit == 0) return 0;
    if (hit == kTimeColumn) hit = kDateColumn;
    // Clicking the current column flips its direction. Clicking another column sorts by it in that
    // column's remembered direction: for example, comment (6) sorts ascending until it is flipped.
    if (hit == gnSaveSortColumn) {
        gSaveSortDescending[hit - 1] = gSaveSortDescending[hit - 1] != 0 ? 0 : 1;
    } else {
        gnSaveSortColumn = hit;
    }
    ApplySort(hit);
    return 1;
}

void SavedGameList::DrawRow(const odstruct& request) {
    ListBox* list = List();
    if (list == nullptr || request.window != list) return;
    const char* text = list->ItemText(request.item);
    if (text == nullptr) return;
    Canvas* canvas = request.canvas;
    // When the request carries no canvas, DrawRow opens and closes its own paint on the list.
    const bool ownPaint = canvas == nullptr;
    if (ownPaint) canvas = pgWinMan != nullptr ? pgWinMan->BeginPaint(list) : nullptr;
    if (canvas != nullptr) {
        const ControlColor& colors = list->GetControlColors();
        const bool selected = (request.state & kOwnerDrawSelected) != 0;
        const bool focused = (request.state & kOwnerDrawFocused) != 0;
        FillSolid(canvas, request.left, request.top, request.right, request.bottom,
                  colors.entry[selected ? 11 : 0].Rgb());
        canvas->SetColor(colors.entry[selected ? (focused ? 7 : 12) : 4].Rgb());
        char fields[kSavedGameItemSize] = {};
        // The row is copied into a zeroed buffer, so cutting it into fields leaves the list's row
        // whole.
        std::snprintf(fields, sizeof fields, "%s", text);
        SplitItemFields(fields);
        const Rect savedClip = canvas->clip;
        for (const SavedGameColumn& column : columns_) {
            if (column.headerId == 0) continue;
            const std::string field = TrimmedRight(fields + column.textOffset);
            const Rect cell(column.draw.left, request.top, column.draw.right, request.bottom, 0);
            const Rect clip = savedClip.Intersect(cell);
            // A column outside the current clip is skipped. After each drawn column, the saved
            // clip is restored for the next one.
            if (clip.IsEmpty()) continue;
            canvas->clip = clip;
            const int width =
                canvas->aaFont != nullptr ? canvas->aaFont->TextWidth(field.c_str()) : 0;
            // A right-aligned field ends at the column's right edge. Without an antialiased font
            // the width is 0, so it starts there.
            canvas->penX = column.rightAligned ? column.draw.right - width : column.draw.left;
            canvas->penY = request.top + 1;
            canvas->DrawText(field.c_str(), 0);
            canvas->clip = savedClip;
        }
    }
    if (ownPaint && pgWinMan != nullptr) pgWinMan->EndPaint();
    // Drawing the selected row refreshes the details, so they follow the selection.
    if (request.state & kOwnerDrawSelected) ShowDetails(text);
}

void SavedGameList::ShowDetails(const char* item) {
    if (owner_ == nullptr) return;
    std::string values[4];
    if (item != nullptr) {
        char fields[kSavedGameItemSize] = {};
        std::snprintf(fields, sizeof fields, "%s", item);
        SplitItemFields(fields);
        // For example, player "ann" and number "007" give "ann.007". DeleteGame later reads this
        // name back from this field.
        values[0] = gGameState.PlayerName() + "." + (fields + kItemNumber);
        values[1] = TrimmedRight(fields + kItemScore);
        values[2] = TrimmedRight(fields + kItemLevel);
        values[3] = fields + kItemComment;
    }
    const int ids[4] = {kSavedGameFileNameId, kSavedGameScoreId, kSavedGameLevelId,
                        kSavedGameCommentId};
    if (pgWinMan != nullptr) pgWinMan->BeginPaint(nullptr);
    for (int i = 0; i < 4; ++i) {
        Window* field = owner_->GetDlgItem(ids[i]);
        if (field == nullptr) continue;
        const char* now = field->GetText();
        // A field whose text is unchanged is neither set nor repainted.
        if (now != nullptr && values[i] == now) continue;
        field->SetText(values[i].c_str(), 0);
        if (field->IsVisible()) field->Paint();
    }
    if (pgWinMan != nullptr) pgWinMan->EndPaint();
}

void SavedGameList::DeleteGame() {
    // The file to delete comes from the file-name detail field that ShowDetails filled, not from
    // the row text.
    Window* nameField = owner_ != nullptr ? owner_->GetDlgItem(kSavedGameFileNameId) : nullptr;
    const std::string file =
        nameField != nullptr && nameField->GetText() != nullptr ? nameField->GetText() : "";
    if (file.empty()) {
        Message(owner_, StringOrEmpty(kStrNoGameSelected), kStrWarning, kBoxOk);
        return;
    }
    ListBox* list = List();
    const int row = list != nullptr ? list->GetCurSel() : -1;
    if (row < 0) return;
    int answer = 0;
    Message(owner_, FillIn(StringOrEmpty(kStrDeleteGameQuestion).c_str(), file.c_str()),
            kStrDeleteCaption, kBoxYesNo, &answer);
    if (answer != kIdYes) return;
    const std::string path = std::string(kGamesDirectory) + "\\" + file;
    // A name rejected by IsSafeFileName is handled like a failed delete.
    if (!IsSafeFileName(file) || !plat::DeleteFile(path.c_str())) {
        // The row stays, so that the list keeps showing what is on disk.
        DebugPrint(1, "SavedGameList: %s was not deleted\n", path.c_str());
        Message(owner_, FillIn(StringOrEmpty(kStrDeleteGameFailed).c_str(), file.c_str()),
                kStrWarning, kBoxOk);
        return;
    }
    list->RemoveItem(row);
    list->Paint();
    ShowDetails(nullptr);
}

// For example, if 0, 1 and 5 are used, the result is 6. If 999 is used and 0-2 are taken but 3 is
// free, the result is 3. If every number is used, the result is 999 even though it is taken.
int SavedGameList::NextFreeNumber() {
    int highest = -1;
    for (int n = kMaxSaveNumber; n >= 0 && highest < 0; --n)
        if (gUsedSaveNumbers.test(static_cast<size_t>(n))) highest = n;
    if (highest < 0) return 0;
    if (highest < kMaxSaveNumber) return highest + 1;
    for (int n = 0; n < kMaxSaveNumber; ++n)
        if (!gUsedSaveNumbers.test(static_cast<size_t>(n))) return n;
    return kMaxSaveNumber;
}

// ---- the dialogs' shared part -----------------------------------------------------------------

SavedGameDialog::SavedGameDialog(int templateId, int helpTopic)
    : Dialog(templateId, nullptr, nullptr),
      list_(std::make_unique<SavedGameList>(this)),
      helpTopic_(helpTopic) {
    Customize(nullptr, 1, nullptr, 8, 16, 0, 0, 640, 480);
    MakeNonMoveable();
}

SavedGameDialog::~SavedGameDialog() = default;

void SavedGameDialog::OnKeyDown(int key) {
    if (key == plat::VK_F1) {
        OnHelp();
        return;
    }
    Dialog::OnKeyDown(key);
}

void SavedGameDialog::OnHelp() {
    (void)Host().ShowHelpTopic(this, helpTopic_);
}

void SavedGameDialog::OnLBUp(int x, int y) {
    // The dialog handles the mouse-up first, and only then is the point checked against the column
    // headers.
    Dialog::OnLBUp(x, y);
    (void)list_->OnHeaderClick(x, y);
}

void SavedGameDialog::OnOwnerDraw(odstruct* request) {
    // Only the saved-game list is owner-drawn here, and other controls' requests are ignored.
    if (request != nullptr && request->controlId == kSavedGameListId) list_->DrawRow(*request);
}
