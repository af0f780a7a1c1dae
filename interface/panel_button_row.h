// One row of a slide panel's static button table: the button's id, its place on the open
// panel, its picture and the four corners of its hit shape relative to the button (clockwise
// from the top-left). Each panel has one table per screen width.
#pragma once

#include <cstdint>

struct PanelButtonRow {
    int id;
    const char* picture;
    int x, y;
    int32_t shape[8];
};
