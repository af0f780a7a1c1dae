// The background pause: modal screens opened during play (the console's dialogs, help, hints,
// the new-game, load and save dialogs) silence the room while they are open. The outermost
// pause pauses the 3D sounds and stops a playing song; the last resume restarts the song's theme
// from its start and resumes the sounds. Interface thread only.
#pragma once

// Opens one pause.
void PauseBackground();
// Closes one pause; nothing when none is open.
void ResumeBackground();
// Closes every pause without resuming anything (the screen that paused changed the game), and
// frees the room's sounds; nothing when none is open.
void ClearBackgroundPause();
