// The player's inventory, as the game state uses it so far: redrawing after the item states
// change. The item table and the panel's pictures join this class later.
#pragma once

class Inventory {
public:
    virtual ~Inventory() = default;
    // Rebuilds the shown items from the game state; 'repaint' also redraws the panel.
    virtual void Refresh(int repaint);
};

extern Inventory* pgInventory;
