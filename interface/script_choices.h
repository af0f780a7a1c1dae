// The interpreter's choice opcodes (three to five replies) show their replies in the game
// screen's reply menu or notebook; the interface registers them with the interpreter.
#pragma once

#include "interface/script_questions.h"

// Registers the choice opcodes and the question opcodes, acting on the screen 'screen' gives.
void RegisterInterfaceScriptHandlers(GameScreenSource screen);
