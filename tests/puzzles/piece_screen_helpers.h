// What the tests of the piece puzzles' screens share: a game host that records the waits (and
// can look at the screen during one), drags of a piece by its top-left corner, and the item
// and topic states.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/game_host.h"
#include "game/game_state.h"
#include "platform/virtual_keys.h"
#include "puzzle_fixture.h"
#include "puzzles/jigsaw_dlg.h"
#include "puzzles/puzzle_sound.h"

namespace puzzle_test {

class WaitRecordingHost : public GameHost {
public:
    void WaitWithMessages(int ms, int filter) override {
        waits.emplace_back(ms, filter);
        if (onWait) onWait();
    }
    std::vector<std::pair<int, int>> waits;  // ms, filter
    std::function<void()> onWait;
};

// Records the speeches asked for; with 'channel' set a speech opens on it and plays for
// 'playingPolls' state queries, then stops.
class NarrationRecorder : public PuzzleSoundPort {
public:
    bool Ready() override { return true; }
    int LoadSound(const SoundSource&) override { return -1; }
    int OpenNarration(int d, int k, std::string* captionFile) override {
        speeches.emplace_back(d, k);
        if (captionFile != nullptr) captionFile->clear();
        return channel;
    }
    void Play(int) override {}
    int GetState(int) override { return playingPolls-- > 0 ? kChannelPlaying : kChannelStopped; }
    void Free(int) override {}

    std::vector<std::pair<int, int>> speeches;  // directory, file
    int channel = -1;
    int playingPolls = 0;
};

// Presses on the piece, turns it 'turns' steps to the right, moves it so that its top-left
// corner lies at (x, y) in dialog coordinates and lets it go there.
inline void DragPiece(JigsawDlg& dlg, int i, int x, int y, int turns = 0) {
    JigsawPiece& p = dlg.Piece(i);
    dlg.OnLBDown(dlg.Left() + p.rect.left + 20, dlg.Top() + p.rect.top + 20);
    ASSERT_EQ(dlg.Held(), &p) << "piece " << i;
    for (int k = 0; k < turns; ++k)
        dlg.OnKeyDown(plat::VK_RIGHT);
    const Point at = dlg.LastPointer();
    dlg.OnMouseMove(at.x + x - p.rect.left, at.y + y - p.rect.top);
    dlg.OnLBUp(dlg.LastPointer().x, dlg.LastPointer().y);
}

inline uint8_t ItemState(int item) {
    return gGameState.GetState(kItemStates, item);
}

inline uint8_t TopicState(int topic) {
    return gGameState.GetState(kTopicStates, topic);
}

inline void TypeSkip() {
    for (char c : {'8', '3', '9'})
        Char(c);
}

}  // namespace puzzle_test
