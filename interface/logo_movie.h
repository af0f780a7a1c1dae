// The maker's logo movie: played at start-up when no room or scene is asked for, and by the
// console's credits. It lies in the game disc's data directory as "QuorLogo" with whatever
// extension the disc's movie kind has.
#pragma once

#include <string>

class Window;

// The full path of the logo movie: the data directory and the first "QuorLogo.*" found there,
// with the found file's extension. Empty when the data directory or the file cannot be found
// (or the found name has no extension).
std::string FindLogoMovie();

// Lets the logo's first bytes decide the movie kind for the rest of the run, then plays it over
// the given window (the root) and closes a video device kept open after it. Nothing plays
// without a movie player or a logo file.
void PlayLogoMovie(Window* over);
