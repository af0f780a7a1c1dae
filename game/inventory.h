// The player's inventory, as the game state uses it so far: redrawing after the item states
// change. The item table and the panel's pictures join this class later.
#pragma once

class Inventory {
public:
    // Rebuilds the shown items from the game state; 'repaint' also redraws the panel.
    void Refresh(int repaint) {
        ++refreshCount_;
        lastRepaint_ = repaint;
    }
    int RefreshCount() const { return refreshCount_; }
    int LastRepaint() const { return lastRepaint_; }

private:
    int refreshCount_ = 0;
    int lastRepaint_ = 0;
};

extern Inventory* pgInventory;
