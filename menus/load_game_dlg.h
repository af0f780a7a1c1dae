// The load game dialog (1000): the player is chosen in a combo box and one of the player's saved
// games in the saved-game list; Load restores the game and enters its room or character scene.
// The dialog also deletes players and single saved games. Choosing a player changes the current
// player's name at once; Cancel and Esc put back the player record the dialog opened with.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "game/game_state.h"
#include "menus/saved_game_list.h"

class ComboBox;

inline constexpr int kLoadGameTemplate = 1000;
inline constexpr int kLoadPlayerComboId = 2001;
inline constexpr int kLoadDeletePlayerId = 2003;
inline constexpr int kLoadNetworkId = 2041;
inline constexpr int kLoadGameHelpTopic = 240;

class LoadGameDlg : public SavedGameDialog {
public:
    LoadGameDlg();
    ~LoadGameDlg() override;

    // 1 when a game was loaded, else 0.
    static int Run();

    void OnCommand(Window* sender, int code) override;
    void OnCancel() override;

    // The player record as it was when the dialog opened.
    const std::array<uint8_t, kPlayerRecordSize>& SavedRecord() const { return savedRecord_; }

protected:
    void Init() override;

private:
    ComboBox* Players();
    void RestoreRecord();
    void LoadSelected();
    // Tells why the game 'file' is not loaded; the dialog stays open.
    void Refuse(int stringId, const std::string& file);
    void DeletePlayer();
    void PlayerChosen();
    void FillList();

    std::array<uint8_t, kPlayerRecordSize> savedRecord_{};
};

// Makes 'name' the current player's name (the rest of the name field cleared).
void SetPlayerName(const char* name);
