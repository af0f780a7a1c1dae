// The inventory's pictures for the sample game: for the picture library of a screen width the
// panel "inv.gif" (a dark case, its upper left see-through, a slider track and the slot wells of
// the width's layout: 20 at 640 x 480, 30 at 800 x 600), the
// two-frame buttons "invup.gif", "invdn.gif", "invlock.gif" and "invexp.gif", the slider thumb
// "invslide.gif", the magnifier "InvGlass.gif" (on 255, 0, 255) and the slot frame
// "invframe.gif"; for inv.ls one 56 x 56 picture "inv%03d.gif" per item, a coloured token
// with the item's number; and an examine picture.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "testkit/library_writer.h"

namespace testkit {

std::vector<LibraryMember> InventoryPanelPictures(int screenWidth = 640);
std::vector<LibraryMember> InventoryItemPictures(std::span<const int> items);
// An examine picture of 640 x 480: the item's token large on a dark cloth.
std::string InventoryExamPicture(int item);

}  // namespace testkit
