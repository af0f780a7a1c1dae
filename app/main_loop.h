// The main loop, the end of a game and the immediate quit.
#pragma once

#include "app/message_pumps.h"

// Runs until gQuitGame is set: drains the message queue, then advances the game by one frame
// (the interpreter when it asked to run, then the character scene or the room). It never waits.
void MainLoop();

// The end of a game (the end-of-game opcode): music and sounds stopped, panels and the held
// item put away, the title picture and the menu shown, a new game state; then two seconds in
// which input is dropped while the pointer still moves.
void EndGame();

// The window was closed or a quit request reached the window procedure: the resume save is
// kept and every loop is asked to end (the user exit and the quit flag). Nothing is shut down
// here, since a dialog's loop may still be on the stack: the run ends from the main loop.
void RequestQuit();

// The quit at once, from where no loop is on the stack: as RequestQuit, then music and sound
// are freed, everything is shut down and the process ends with exit code 0. Never returns.
[[noreturn]] void QuitGame();
