// The play level dialog (1005): asks, for the player being begun, whether the game is played at
// the Entertainment level (0) or the Gamer level (1), with the explanation of both below.
// Entertainment is chosen each time it opens.
#pragma once

#include <cstdint>

#include "game/game_state.h"
#include "windows/dialog.h"
#include "windows/string_ids.h"

inline constexpr int kPlayLevelTemplate = 1005;
inline constexpr int kPlayLevelNameId = 2008;
inline constexpr int kPlayLevelExplanationId = 2033;
inline constexpr int kPlayLevelEntertainmentId = 2401;
inline constexpr int kPlayLevelGamerId = 2402;
inline constexpr int kPlayLevelWidth = 490;
inline constexpr int kPlayLevelTop = 130;

class PlayLevelDlg : public Dialog {
public:
    // Keeps at most the first 31 characters of the name.
    explicit PlayLevelDlg(const char* name);

    // 0 Entertainment, 1 Gamer, -1 when the dialog was left without OK.
    static int Run(const char* name);

    int Level() const { return level_; }
    const char* Name() const { return name_; }

    void OnCommand(Window* sender, int code) override;

protected:
    void Init() override;

private:
    char name_[kNameSize] = {};
    int32_t level_ = -1;
};
