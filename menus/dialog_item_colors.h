// What the player and saved-game dialogs share: a saved game's date and clock time as short
// texts, and the colouring of dialog items and of the saved-game lists.
#pragma once

#include <cstdint>
#include <span>

class Dialog;
class Window;

// The date of a saved game as its header keeps it.
struct SaveDate {
    int16_t yearsSince1900 = 0;
    uint8_t month = 0;  // 0-11
    uint8_t day = 0;    // 1-31
};

// The clock time of a saved game (its seconds are not shown).
struct SaveTime {
    uint8_t hour = 0;  // 0-23
    uint8_t minute = 0;
};

// Every text the two formatters make fits in this many bytes with its ending zero.
inline constexpr int kDateTimeTextSize = 16;

// "12/31/97": month + 1, day, the year's last two digits. The character count.
int FormatDate(char (&buffer)[kDateTimeTextSize], const SaveDate& date);
// "12:05 AM": a 12-hour clock. Hours past 23 (a damaged file) read as afternoon ones.
int FormatTime(char (&buffer)[kDateTimeTextSize], const SaveTime& time);

// One row of an item colour table: the control and the colour of its text.
struct ItemColor {
    int32_t id;
    int32_t red;
    int32_t green;
    int32_t blue;
};
inline constexpr int32_t kItemColorsEnd = -1;

// Sets colour entry 3 (the text) of each listed item of the dialog, and entry 4 of an entry (its
// text), up to the row whose id is kItemColorsEnd or the table's end; items the dialog lacks are
// skipped.
void SetDialogItemColors(Dialog* dialog, std::span<const ItemColor> table);

// The saved-game lists' colours: entries 0 (row background), 4 (row text), 7 (selected row text
// with the focus), 11 (selected row background) and 12 (selected row text otherwise); the other
// entries of the list's set stay.
void SetListColors(Window* list);

// The dialogs' tables.
inline constexpr ItemColor kPlayLevelItemColors[] = {
    {2034, 0, 192, 0},
    {2014, 0, 192, 0},
    {kItemColorsEnd, 0, 0, 0},
};
inline constexpr ItemColor kSaveGameItemColors[] = {
    {2008, 0, 192, 0}, {2015, 0, 192, 0}, {2012, 0, 192, 0},   {2013, 0, 192, 0},
    {2011, 0, 192, 0}, {2014, 0, 192, 0}, {2007, 255, 255, 0}, {kItemColorsEnd, 0, 0, 0},
};
inline constexpr ItemColor kSavedGameDetailItemColors[] = {
    {2032, 0, 192, 0},   {2022, 0, 148, 255},       {2021, 0, 148, 255},
    {2020, 255, 255, 0}, {kItemColorsEnd, 0, 0, 0},
};
inline constexpr ItemColor kChatItemColors[] = {
    {2035, 0, 192, 0},
    {2036, 0, 192, 0},
    {kItemColorsEnd, 0, 0, 0},
};
