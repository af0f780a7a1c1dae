// The interpreter's choice opcodes (three to five replies) show their replies in the game
// screen's reply menu or notebook; the interface registers them with the interpreter.
#pragma once

void RegisterInterfaceScriptHandlers();
