// The travel panel's pictures and the travel library, plain and recognisable: tests probe their
// colours, and the sample game shows them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "testkit/library_writer.h"
#include "testkit/rgb_image.h"

namespace testkit {

// The panel as large as its layout needs at the screen width (400 x 600 at 800, else
// 321 x 480), its face slate and the corner above its open shape magenta.
inline constexpr uint32_t kTravelPanelFace = 0x34405A;
inline constexpr uint32_t kTravelThumbColour = 0xD0C080;

// The five buttons' pictures with the hit shapes the panel gives them (four corners x, y), at
// the screen width; each picture is as large as its shape's far corners.
struct TravelButtonShape {
    const char* name;
    int32_t shape[8];
};
std::span<const TravelButtonShape> TravelButtonShapes(int screenWidth);
void TravelButtonSize(const TravelButtonShape& button, int& width, int& height);

// "trav.gif", "travsl.gif" (the slider's thumb) and the five two-frame buttons "travup.gif",
// "travdn.gif", "travlk.gif", "travex.gif" and "travgo.gif", each as large as its shape.
std::vector<LibraryMember> TravelPanelPictures(int screenWidth);

// The colour of destination id's pictures.
uint32_t TravelColour(int id);
// A 56 x 56 8-bit strip picture in the destination's colour, its top-left pixel magenta.
IndexedImage TravelStripPicture(int id);
// "trav%03d.gif" and "pict%03d.gif" (a 96 x 96 picture in the destination's colour) for each
// id, the members of "travel.ls".
std::vector<LibraryMember> TravelLibraryMembers(const std::vector<int>& ids);

}  // namespace testkit
