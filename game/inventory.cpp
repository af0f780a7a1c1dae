#include "game/inventory.h"

#include "core/not_built.h"

Inventory* pgInventory = nullptr;

void Inventory::Refresh(int /*repaint*/) {
    NotBuiltYet("inventory panel");
}
