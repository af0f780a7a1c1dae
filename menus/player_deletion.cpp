/*
 * Guards the deletion of a player behind two refusals and a Yes/No question, each shown in a
 * message box owned by the calling dialog, and then deletes through the game state. Every path
 * except a complete deletion returns 0, so callers change their lists only on 1.
 */
#include "menus/player_deletion.h"

#include "core/debug_log.h"
#include "game/game_state.h"
#include "menus/saved_game_list.h"
#include "windows/string_ids.h"
#include "windows/window.h"

int DeletePlayerAsked(Window& owner, const std::string& name, bool playerOfRunningGame) {
    const std::string warning = StringOrEmpty(kStrWarning);
    // The checks run in this order, so an empty name is reported before the running-game refusal.
    if (name.empty()) {
        (void)owner.Message_Box(StringOrEmpty(kStrNoPlayerSelected).c_str(), warning.c_str(),
                                kBoxOk);
        return 0;
    }
    if (playerOfRunningGame) {
        (void)owner.Message_Box(StringOrEmpty(kStrCurrentPlayer).c_str(), warning.c_str(), kBoxOk);
        return 0;
    }
    if (owner.Message_Box(StringOrEmpty(kStrDeletePlayerQuestion).c_str(), warning.c_str(),
                          kBoxYesNo) != kIdYes)
        return 0;
    if (gGameState.DeletePlayer(name.c_str()) != 0) {
        // What could not be deleted is still there: the player stays listed.
        DebugPrint(1, "DeletePlayerAsked: player \"%s\" was not wholly deleted\n", name.c_str());
        (void)owner.Message_Box(
            FillIn(StringOrEmpty(kStrDeletePlayerFailed).c_str(), name.c_str()).c_str(),
            warning.c_str(), kBoxOk);
        return 0;
    }
    return 1;
}
