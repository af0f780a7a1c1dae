// The inventory item carried on the pointer: one program-wide state, an item is held or not.
// Its picture (taking, showing, moving, redrawing after a 3-D frame) joins this class later.
#pragma once

class HeldItemCursor {
public:
    // Ends holding: no item is held afterwards.
    static void Drop();

    static inline int held = 0;
    static inline int heldItem = -1;
};
