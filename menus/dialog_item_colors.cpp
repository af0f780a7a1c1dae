/*
 * Formats a saved game's date and time into fixed 16-byte buffers, and recolours dialog items and
 * list controls. Each colour change reads the control's current colour set, changes a few entries
 * and writes the set back, so the other entries keep their values.
 */
#include "menus/dialog_item_colors.h"

#include <cstdio>

#include "windows/dialog.h"
#include "windows/window.h"

namespace {

// Each component keeps only its low 8 bits, so 256 becomes 0.
Color24 ColorOf(int32_t red, int32_t green, int32_t blue) {
    Color24 c;
    c.red = static_cast<uint8_t>(red);
    c.green = static_cast<uint8_t>(green);
    c.blue = static_cast<uint8_t>(blue);
    return c;
}

// snprintf returns the length it would have written. A truncated text counts as 15 characters and
// an error as 0.
int Written(int count) {
    if (count < 0) return 0;
    return count < kDateTimeTextSize ? count : kDateTimeTextSize - 1;
}

}  // namespace

int FormatDate(char (&buffer)[kDateTimeTextSize], const SaveDate& date) {
    // Kept non-negative for a year before 1900 from a damaged file.
    const int year = (date.yearsSince1900 % 100 + 100) % 100;
    return Written(
        std::snprintf(buffer, sizeof buffer, "%d/%02d/%02d", date.month + 1, date.day, year));
}

int FormatTime(char (&buffer)[kDateTimeTextSize], const SaveTime& time) {
    // Hours 0 and 12 both show as 12, and 13 shows as 1 PM.
    const int hour = time.hour % 12 == 0 ? 12 : time.hour % 12;
    const char half = time.hour < 12 ? 'A' : 'P';
    return Written(std::snprintf(buffer, sizeof buffer, "%d:%02d %cM", hour, time.minute, half));
}

void SetDialogItemColors(Dialog* dialog, std::span<const ItemColor> table) {
    if (dialog == nullptr) return;
    for (const ItemColor& row : table) {
        // Rows after the end marker are never read.
        if (row.id == kItemColorsEnd) break;
        Window* item = dialog->GetDlgItem(row.id);
        if (item == nullptr) continue;
        ControlColor colors = item->GetControlColors();
        colors.entry[3] = ColorOf(row.red, row.green, row.blue);
        // An entry draws its text with entry 4: without it the table would not colour one.
        if (item->Type() == kTypeEntry) colors.entry[4] = colors.entry[3];
        item->SetControlColors(colors);
    }
}

void SetListColors(Window* list) {
    if (list == nullptr) return;
    ControlColor colors = list->GetControlColors();
    colors.entry[0] = ColorOf(0, 0, 0);
    colors.entry[4] = ColorOf(0, 148, 252);
    colors.entry[7] = ColorOf(255, 255, 255);
    colors.entry[11] = ColorOf(192, 0, 0);
    colors.entry[12] = ColorOf(255, 255, 255);
    list->SetControlColors(colors);
}
