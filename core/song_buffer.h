// The music player's song buffer: the memory manager's start-up reserve fills this cell, and the
// player frees it when it loads a song in its place.
#pragma once

extern void* gSongBuffer;
