// The save game dialog (1001): what will be saved (player, score, date, time, location, level),
// a comment, a save number and the player's saved games in the shared saved-game list. Save
// writes the game as "<player>.<number>" in games and closes the dialog; a save that could not be
// written is reported and the dialog stays open, the earlier file on disk untouched.
#pragma once

#include <memory>

#include "menus/dialog_item_colors.h"
#include "menus/saved_game_list.h"
#include "windows/string_ids.h"

class Entry;

inline constexpr int kSaveGameTemplate = 1001;
inline constexpr int kSavePlayerId = 2008;
inline constexpr int kSaveScoreId = 2015;
inline constexpr int kSaveDateId = 2012;
inline constexpr int kSaveTimeId = 2013;
inline constexpr int kSaveLocationId = 2011;
inline constexpr int kSaveLevelId = 2014;
inline constexpr int kSaveCommentId = 2007;
inline constexpr int kSaveSlotId = 2023;
inline constexpr int kSaveGameHelpTopic = 160;
inline constexpr int kSaveCommentMax = 143;
inline constexpr int kSaveSlotMax = 3;

class SaveGameDlg : public SavedGameDialog {
public:
    SaveGameDlg();
    ~SaveGameDlg() override;

    // Always 0; without a game in progress the dialog does not open.
    static int Run();

    // 0 when the game was written, -1 when the dialog stays open (the overwrite declined, or
    // the save failed and was reported).
    int SaveToSlot();

    void OnCommand(Window* sender, int code) override;

    const SaveDate& Date() const { return date_; }
    const SaveTime& Time() const { return time_; }

protected:
    void Init() override;

private:
    Entry* EntryItem(int id);
    void SetItemText(int id, const char* text);

    SaveDate date_;
    SaveTime time_;
};
