#include "game/inventory.h"

Inventory* pgInventory = nullptr;
