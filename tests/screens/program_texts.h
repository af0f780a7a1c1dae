// What the program ships for a control to show, as the screen tour reads it: a dialog template's
// item from the resource scripts (resources/*.rc) it is compiled from, and a string of the
// compiled string table. The tour reads a control's text and place from here, where the program
// takes them, never from the paint under check.
#pragma once

#include <string>

namespace screens {

// A template item's caption as the caption attribute language splits it (windows/
// caption_attributes.h): the text the control shows ('&' before its hot key, blanks made single)
// and the keys that place it in screen pixels and name its picture.
struct TemplateItem {
    bool found = false;
    std::string text;
    bool placed = false;  // x, y, w and h given in pixels
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::string library;  // f:
    std::string picture;  // s:
    int frames = 0;       // n:
};

// Item 'id' of dialog template 'dialog' in the resource scripts; found is false when there is none.
TemplateItem TemplateControl(int dialog, int id);
// The item of the template that its caption attributes place at (x, y): for the items that
// share an id (the labels, 65535).
TemplateItem TemplateControlAt(int dialog, int x, int y);

// String 'id' of the program's compiled string table; empty when it has none.
std::string ShippedText(int id);

}  // namespace screens
