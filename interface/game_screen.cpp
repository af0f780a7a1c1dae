#include "interface/game_screen.h"

GameScreen* pgGameScreen = nullptr;
