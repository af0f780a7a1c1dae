/*
 * Checks how saved dates and times are printed and how colour tables reach a dialog's items. The
 * colour fixture gives a dialog eight children whose colour records all start grey. Comparing
 * whole records after SetDialogItemColors or SetListColors then shows every entry a call changed
 * and every one it left alone.
 */
#include "menus/dialog_item_colors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "windows/dialog.h"
#include "windows/window.h"

namespace {

TEST(FormatDateTest, MonthDayAndTwoDigitYear) {
    struct Case {
        SaveDate date;
        const char* text;
    };
    // The month is kept from zero and printed plus one, the day is padded to two digits, and only
    // the year's last two digits are shown: {97, 11, 31} gives 12/31/97 and year 101 gives 01. The
    // widest case, 256/255/67, is ten characters plus its zero.
    const Case cases[] = {
        {{97, 11, 31}, "12/31/97"},        {{101, 0, 5}, "1/05/01"}, {{100, 5, 10}, "6/10/00"},
        {{-5, 0, 1}, "1/01/95"},  // before 1900: the year's last two digits all the same
        {{32767, 255, 255}, "256/255/67"},
    };
    for (const Case& c : cases) {
        char buffer[kDateTimeTextSize];
        // Filling the buffer with '#' makes a missing terminator show up in the string comparison.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(FormatDate(buffer, c.date), static_cast<int>(std::strlen(c.text))) << c.text;
        EXPECT_STREQ(buffer, c.text);
    }
}

TEST(FormatTimeTest, TwelveHourClock) {
    struct Case {
        SaveTime time;
        const char* text;
    };
    // Hour 0 shows as 12 and other hours are taken modulo 12, so 30 gives 6 and 255 gives 3.
    // Minutes are padded to two digits but never cut, giving 3:255 PM.
    const Case cases[] = {
        {{0, 5}, "12:05 AM"},
        {{12, 0}, "12:00 PM"},
        {{23, 59}, "11:59 PM"},
        {{11, 59}, "11:59 AM"},
        {{1, 0}, "1:00 AM"},
        {{13, 7}, "1:07 PM"},
        // A damaged file's hours past 23 are afternoon ones.
        {{24, 0}, "12:00 PM"},
        {{30, 15}, "6:15 PM"},
        {{255, 255}, "3:255 PM"},
    };
    for (const Case& c : cases) {
        char buffer[kDateTimeTextSize];
        EXPECT_EQ(FormatTime(buffer, c.time), static_cast<int>(std::strlen(c.text))) << c.text;
        EXPECT_STREQ(buffer, c.text);
    }
}

class ItemColorsTest : public testing::Test {
protected:
    ItemColorsTest() {
        for (int id : {2008, 2015, 2012, 2013, 2011, 2014, 2007, 4000})
            new Window(0, 0, 10, 10, &dialog_, id, 0);
        for (Window* w = dialog_.FirstChild(); w != nullptr; w = w->NextSibling())
            w->SetControlColors(Grey());
    }
    static ControlColor Grey() {
        ControlColor c;
        for (Color24& e : c.entry)
            e = Color24{50, 50, 50};
        return c;
    }
    // Color24 is filled blue first, so the arguments go into it in reverse order.
    static Color24 Rgb(int r, int g, int b) {
        return Color24{static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r)};
    }

    Dialog dialog_{1000, nullptr, nullptr};
};

TEST_F(ItemColorsTest, EachListedItemGetsItsTextColourAndNothingElseChanges) {
    SetDialogItemColors(&dialog_, kSaveGameItemColors);
    for (int id : {2008, 2015, 2012, 2013, 2011, 2014}) {
        ControlColor expected = Grey();
        expected.entry[3] = Rgb(0, 192, 0);
        EXPECT_EQ(dialog_.GetDlgItem(id)->GetControlColors(), expected) << id;
    }
    ControlColor comment = Grey();
    comment.entry[3] = Rgb(255, 255, 0);
    EXPECT_EQ(dialog_.GetDlgItem(2007)->GetControlColors(), comment);
    EXPECT_EQ(dialog_.GetDlgItem(4000)->GetControlColors(), Grey());
    // Items the dialog lacks are passed over.
    SetDialogItemColors(&dialog_, kSavedGameDetailItemColors);
    SetDialogItemColors(nullptr, kChatItemColors);
}

TEST_F(ItemColorsTest, TheTableEndsAtItsEndingRow) {
    // Rows hold an id, then red, green and blue, as 2015 ending at Rgb(1, 2, 3) shows. A row with
    // kItemColorsEnd stops the walk, so no row after it is applied.
    const ItemColor onlyEnd[] = {{kItemColorsEnd, 1, 2, 3}, {2008, 9, 9, 9}};
    SetDialogItemColors(&dialog_, onlyEnd);
    const ItemColor cut[] = {{2015, 1, 2, 3}, {kItemColorsEnd, 0, 0, 0}, {2008, 9, 9, 9}};
    SetDialogItemColors(&dialog_, cut);
    EXPECT_EQ(dialog_.GetDlgItem(2008)->GetControlColors(), Grey());
    EXPECT_EQ(dialog_.GetDlgItem(2015)->GetControlColors().entry[3], Rgb(1, 2, 3));
    SetDialogItemColors(&dialog_, {});
}

TEST_F(ItemColorsTest, TheListColoursChangeFiveEntries) {
    Window* list = dialog_.GetDlgItem(4000);
    SetListColors(list);
    ControlColor expected = Grey();
    expected.entry[0] = Rgb(0, 0, 0);
    expected.entry[4] = Rgb(0, 148, 252);
    expected.entry[7] = Rgb(255, 255, 255);
    expected.entry[11] = Rgb(192, 0, 0);
    expected.entry[12] = Rgb(255, 255, 255);
    EXPECT_EQ(list->GetControlColors(), expected);
    SetListColors(nullptr);
}

}  // namespace
