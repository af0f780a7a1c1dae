// The help topics the game screen and the reply menu ask the host for.
#include <gtest/gtest.h>

#include <vector>

#include "game/game_host.h"
#include "game/game_state.h"
#include "interface/game_screen.h"
#include "interface/inventory_panel.h"
#include "interface/move_panel.h"
#include "interface/notebook_panel.h"
#include "interface/response_menu.h"
#include "platform/virtual_keys.h"

namespace {

struct HelpHost : GameHost {
    int ShowHelpTopic(Window* caller, int topic) override {
        callers.push_back(caller);
        topics.push_back(topic);
        return 1;
    }
    std::vector<int> topics;
    std::vector<Window*> callers;
};

TEST(HelpTopics, TheGameScreenAndTheReplyMenuShowTheirTopics) {
    HelpHost host;
    ScopedGameHost scoped(host);
    const uint8_t before = gGameState.Byte(kSceneActiveOffset);
    GameScreen screen;
    gGameState.SetByte(kSceneActiveOffset, 0);
    screen.OnHelp();  // in a room: the contents
    gGameState.SetByte(kSceneActiveOffset, 1);
    screen.OnHelp();  // in a character scene: conversations
    screen.GetResponseMenu()->OnHelp();
    gGameState.SetByte(kSceneActiveOffset, before);
    EXPECT_EQ(host.topics, (std::vector<int>{30, 150, 150}));
    // Each window's help shows over it.
    EXPECT_EQ(host.callers, (std::vector<Window*>{&screen, &screen, screen.GetResponseMenu()}));
}

// F1 over the inventory, movement and notebook panels shows each panel's own topic over it.
TEST(HelpTopics, FunctionKeyOneOverThePanelsShowsTheirTopics) {
    HelpHost host;
    ScopedGameHost scoped(host);
    GameScreen screen;
    ASSERT_NE(screen.GetInventoryPanel(), nullptr);
    ASSERT_NE(screen.GetMovePanel(), nullptr);
    ASSERT_NE(screen.GetNotebookPanel(), nullptr);
    screen.GetInventoryPanel()->OnKeyDown(plat::VK_F1);
    screen.GetMovePanel()->OnKeyDown(plat::VK_F1);
    screen.GetNotebookPanel()->OnKeyDown(plat::VK_F1);
    EXPECT_EQ(host.topics, (std::vector<int>{110, 90, 390}));
    EXPECT_EQ(host.callers, (std::vector<Window*>{screen.GetInventoryPanel(), screen.GetMovePanel(),
                                                  screen.GetNotebookPanel()}));
}

}  // namespace
