#include "app/shutdown.h"

#include "core/not_built.h"

void ShutdownGame() {
    NotBuiltYet("ShutdownGame");
}
