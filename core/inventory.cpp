/*
 * Defines the global inventory pointer; it stays null until code assigns it.
 */
#include "core/inventory.h"

Inventory* pgInventory = nullptr;
