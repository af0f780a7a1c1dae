// The list of a player's saved games that the load and save dialogs share: six columns (number,
// date, time, day, location, comment) drawn by the dialog from one text row per saved game,
// sorted by any column with a click on its header, the details of the selected row, the deletion
// of a saved game and the proposal of a free save number. The sort column and directions last
// for the whole run.
#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "graphics/rect.h"
#include "menus/player_deletion.h"
#include "windows/dialog.h"
#include "windows/string_ids.h"

class ListBox;
struct SaveGameHeader;
struct odstruct;

// Controls of the saved-game half of both dialogs.
inline constexpr int kSavedGameListId = 2002;
inline constexpr int kSavedGameFileNameId = 2032;
inline constexpr int kSavedGameScoreId = 2022;
inline constexpr int kSavedGameLevelId = 2021;
inline constexpr int kSavedGameCommentId = 2020;
inline constexpr int kDeleteGameId = 2004;

// Names the game's data brings.
inline constexpr int kLocationStringBase = 5000;   // + room
inline constexpr int kCharacterStringBase = 6000;  // + scene

// Message box kinds and answers.
inline constexpr unsigned long kBoxOk = 2;
inline constexpr unsigned long kBoxYesNo = 4;

// One row of the list: blanks with the fields written at fixed offsets; the text ends with the
// comment's zero.
inline constexpr int kSavedGameItemSize = 283;
inline constexpr int kItemSortKey = 10;  // 6 bytes: year, month, day, hour, minute, second + 32
inline constexpr int kItemDate = 16;
inline constexpr int kItemTime = 25;
inline constexpr int kItemLevel = 34;
// Six characters of score: a signed 16-bit score down to -32768 shows whole.
inline constexpr int kItemScore = 64;
inline constexpr int kItemDay = 71;
inline constexpr int kItemLocation = 84;
inline constexpr int kItemNumber = 135;
inline constexpr int kItemComment = 139;
inline constexpr int kItemLocationMax = 50;

struct SavedGameItem {
    char text[kSavedGameItemSize];

    // The row of a saved game; 'fileName' gives the last three characters as its number.
    static SavedGameItem Make(const SaveGameHeader& header, const char* fileName);
};

// Cuts a copy of a row into zero-terminated fields (nothing when already cut).
void SplitItemFields(char (&item)[kSavedGameItemSize]);

// The location a saved game shows, cut to size - 1 characters.
void SaveLocationText(const SaveGameHeader& header, char* buffer, int size);
// The same for a scene (nonzero 'sceneActive') or a room, as the save dialog shows the game now.
void LocationText(int sceneActive, int scene, int room, char* buffer, int size);
// The play levels a player or a saved game can have (IsKnownPlayLevel, game/game_state.h).
inline constexpr int kEntertainmentLevel = 0;
inline constexpr int kGamerLevel = 1;
// String 7000 + level; empty for an unknown level, or when the resources have none.
std::string LevelName(int level);

// The sort column (1-6) and direction of each column, kept for the run; and the numbers of the
// current player's saved games, rebuilt by every fill.
extern int gnSaveSortColumn;
extern uint8_t gSaveSortDescending[6];
extern std::bitset<1024> gUsedSaveNumbers;

// Called for each saved game of the player: marks its number and adds its row. Files whose
// extension is not three characters long are left out, as a row cannot name them, and so are
// damaged games (an unknown play level), whose number stays taken and which are noted for the
// player (core/file_faults.h).
void AddSavedGameItem(ListBox* list, const SaveGameHeader& header, const char* fileName);

// One column: its header control, where it is drawn and hit, whether it is right-aligned and
// where its text lies in a row.
struct SavedGameColumn {
    int headerId = 0;
    Rect draw;
    Rect hit;
    int rightAligned = 0;
    int textOffset = 0;
};

class SavedGameList {
public:
    static constexpr int kColumns = 6;

    explicit SavedGameList(Dialog* owner);

    // (Re)builds the columns and the rows for the current player.
    void Fill();
    // 1 when (x, y) lies on a column header and the list was sorted by it.
    int OnHeaderClick(int x, int y);
    void DrawRow(const odstruct& request);
    // The details of a row, or empty ones for null.
    void ShowDetails(const char* item);
    // The Delete Game button.
    void DeleteGame();
    // The list colours on the list.
    void SetListColors();
    // A number 0-999 for a new saved game: one above the highest used, or the lowest free when
    // 999 is taken (999 when all are).
    static int NextFreeNumber();

    ListBox* List() const;
    const SavedGameColumn& Column(int n) const { return columns_[n]; }

private:
    void ApplySort(int column);

    Dialog* owner_;
    SavedGameColumn columns_[kColumns];
};

// What the load and save dialogs share: 640 x 480 over the tiled texture, not moveable, the
// saved-game list with its header clicks and rows, and F1 for the dialog's help topic.
class SavedGameDialog : public Dialog {
public:
    SavedGameDialog(int templateId, int helpTopic);
    ~SavedGameDialog() override;

    void OnKeyDown(int key) override;
    void OnHelp() override;
    void OnLBUp(int x, int y) override;
    void OnOwnerDraw(odstruct* request) override;

    SavedGameList& List() { return *list_; }

protected:
    std::unique_ptr<SavedGameList> list_;

private:
    int helpTopic_;
};

// Formats 'format' with 'argument' in place of its first "%s", within 'size' bytes.
std::string FillIn(const char* format, const char* argument);
// The same with each "%s" in turn taking the next argument; a "%s" inside an argument stays.
std::string FillIn(const char* format, std::initializer_list<std::string> arguments);
// The resource string, or "" when the resources have none.
std::string StringOrEmpty(int id);
