// Deleting a player, as the new game and load game dialogs both offer it: the refusals and the
// question first, then the player's file and every saved game named after the player.
#pragma once

#include "windows/string_ids.h"

#include <string>

class Window;

// The messages are 'owner''s. Refused with a message when no name is chosen or when
// 'playerOfRunningGame' says the name is that of the game being played; otherwise asked with
// Yes/No. A file that could not be deleted is reported, and the player then counts as not deleted.
// 1 when the player's files are gone.
int DeletePlayerAsked(Window& owner, const std::string& name, bool playerOfRunningGame);
