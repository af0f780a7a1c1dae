// The opcodes that ask the player: the ladder and money questions, the travel panel opened for
// a choice, modal travel, waits, title pictures and the final score.
#pragma once

#include <string>

void RegisterQuestionScriptHandlers();

// The money question's text: the number of points at the first "*", the dollars at the next
// one, each over the "*" and the three places after it (a longer number widens its field).
std::string FillMoneyQuestion(std::string text, int points, int dollars);
