/*
 * Holds the global Room pointer, which starts out null.
 */
#include "core/room.h"

Room* pgRoom = nullptr;
