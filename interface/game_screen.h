// The full-screen game window, as the game core uses it so far: the panels it owns.
#pragma once

#include "interface/response_menu.h"

class GameScreen {
public:
    ResponseMenu* GetResponseMenu() { return &responseMenu_; }

private:
    ResponseMenu responseMenu_;
};

extern GameScreen* pgGameScreen;
