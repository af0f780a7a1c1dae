/*
 * Defines the global song buffer pointer, which stays null until something assigns it.
 */
#include "media/song_buffer.h"

void* gSongBuffer = nullptr;
