#include "app/room.h"

Room* pgRoom = nullptr;
