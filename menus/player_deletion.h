// Deleting a player, as the new game and load game dialogs both offer it: the refusals and the
// question first, then the player's file and every saved game named after the player.
#pragma once

#include <string>

class Window;

inline constexpr int kNoPlayerSelectedString = 14;
inline constexpr int kWarningCaption = 15;
inline constexpr int kCurrentPlayerString = 16;
inline constexpr int kDeletePlayerQuestion = 17;
inline constexpr int kDeletePlayerFailedString = 16062;

// The messages are 'owner''s. Refused with a message when no name is chosen or when
// 'playerOfRunningGame' says the name is that of the game being played; otherwise asked with
// Yes/No. A file that could not be deleted is reported, and the player then counts as not deleted.
// 1 when the player's files are gone.
int DeletePlayerAsked(Window& owner, const std::string& name, bool playerOfRunningGame);
