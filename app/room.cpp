#include "app/room.h"

#include "core/not_built.h"

Room* pgRoom = nullptr;

void Room::Step() {
    NotBuiltYet("room steps");
}
