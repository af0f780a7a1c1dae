// How the run ends: the main loop's quit flag and whether the resume save outlives the run. Set
// by the main loop, the window procedure, the console's Exit and the disc prompt; read by the
// main loop and the shutdown. Interface thread only.
#pragma once

// The main loop ends when set.
extern int gQuitGame;
// At exit games\savegame.000 stays when set and is deleted when clear; initially clear.
extern int gKeepResumeSave;
