// The opcodes that ask the player: the ladder and money questions, the travel panel opened for
// a choice, modal travel, waits, title pictures and the final score.
#pragma once

#include <string>

class GameScreen;

// How the interface's opcodes find the game screen they act on: its owner passes a function
// that gives it (null while there is none, and the opcodes then leave the panels alone).
using GameScreenSource = GameScreen* (*)();

void RegisterQuestionScriptHandlers(GameScreenSource screen);

// The money question's text: the number of points at the first "*", the dollars at the next
// one, each over the "*" and the three places after it (a longer number widens its field).
std::string FillMoneyQuestion(std::string text, int points, int dollars);
