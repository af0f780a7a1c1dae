// The new game dialog (1002, "Begin a New Game"): the player types a name or picks one of the
// previous players, chooses the play level, and the game starts from the beginning for that
// player, whose file is read or made. Players are deleted here too, with all their saved games.
#pragma once

#include <string>
#include <string_view>

#include "windows/dialog.h"
#include "windows/string_ids.h"

class Entry;
class ListBox;

inline constexpr int kNewGameTemplate = 1002;
inline constexpr int kNewGamePlayersId = 2001;
inline constexpr int kNewGameDeleteId = 2003;
inline constexpr int kNewGameNameId = 2008;
inline constexpr int kNewGameNetworkId = 2041;
inline constexpr int kNewGameHelpTopic = 80;
inline constexpr int kNewGameFirstScene = 1;

// A player name as the name entry takes it: 1-31 letters, digits and blanks, and one that can name
// the player's files. Names read from player files must pass it too before they are shown or
// used.
[[nodiscard]] bool IsPlayerNameText(std::string_view name);

class NewGameDlg : public Dialog {
public:
    NewGameDlg();

    // Runs the dialog with the room paused; on Begin the game starts anew for the player, in
    // the first character scene. 1 when a game was begun, else 0.
    static int Run();

    // 1 when the player record is ready and the dialog may close, 0 to stay open.
    int BeginPlayer();
    void DeletePlayer();

    void OnCommand(Window* sender, int code) override;
    void OnKeyDown(int key) override;
    void OnHelp() override;

protected:
    void Init() override;

private:
    Entry* NameEntry();
    ListBox* PlayerList();
    // The entry's text, blanks at either end dropped.
    std::string TypedName();
    // Makes the player of that name the current one at the level: its file's record when the
    // file holds a valid one (the level stored and the file written when it differs), else a
    // new record, written.
    void PreparePlayer(const std::string& name, int level);
    void ShowCurrentName();
    // Hides the dialog, putting back the screen it covered, and ends with 1.
    void EndBegun();
};
