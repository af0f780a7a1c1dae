/*
 * Defines the song buffer cell, null until something fills it.
 */
#include "core/song_buffer.h"

void* gSongBuffer = nullptr;
