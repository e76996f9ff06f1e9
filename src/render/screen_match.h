#pragma once
// Where an emulator's screenshot of the map lies on a drawing of the map, and how many of its
// pixels the drawing equals there. Pixels are compared at 5 bits per channel, the console's own
// colour depth (emulators fill the low bits in different ways), one screenshot pixel to one map
// pixel. The screen shows the map wrapping from its right edge to its left; rows past the bottom
// of the map match nothing, and neither do the sprites and status bars of a screenshot.
//
// Trying every position is far too slow (2,048 x 256 positions of 57,344 pixels for each of the
// eight character bases), so the search is led by anchors: runs of 16 pixels of the screenshot
// that are not all of one colour. Each run of the drawing equal to an anchor votes for the one
// position that puts the anchor there; the positions with the most votes are then counted pixel
// by pixel. A screenshot that shows the map shows a great many such runs unchanged (a sprite
// spoils only the runs it covers), so its true position leads the votes by far.

#include <cstdint>
#include <vector>

#include "render/surface.h"

namespace vormel {

// A colour at 5 bits per channel: red in bits 10-14, green 5-9, blue 0-4.
using TScreenColour = uint16_t;
// The colour of a screenshot pixel that matches nothing (one not fully opaque).
inline constexpr TScreenColour NoScreenColour = 0xFFFF;

// A surface pixel (0x00RRGGBB) at 5 bits per channel: the top five bits of each.
constexpr TScreenColour ScreenColourOf(uint32_t Pixel) {
    return static_cast<TScreenColour>(((Pixel >> 19) & 0x1F) << 10 | ((Pixel >> 11) & 0x1F) << 5 |
                                      ((Pixel >> 3) & 0x1F));
}

// A screenshot: Width x Height colours, rows top-down.
struct TScreenPicture {
    int Width = 0;
    int Height = 0;
    std::vector<TScreenColour> Colours;
};

// The screenshot's top-left pixel shows map pixel (Column, Row).
struct TScreenPlacement {
    bool Found = false;  // false: no anchor of the screenshot appears anywhere in the drawing
    int Row = 0;
    int Column = 0;
    uint64_t EqualPixels = 0;  // of Width x Height
};

// The drawing of the map reduced to screen colours, 256 x 2,048.
std::vector<TScreenColour> ScreenColoursOfMap(const TSurface& MapDrawing);

// The pixels of Screen that equal the map's (MapColours as ScreenColoursOfMap gives them) with
// the screenshot's top-left pixel on map pixel (Column, Row).
uint64_t EqualPixelsAt(const TScreenPicture& Screen, const std::vector<TScreenColour>& MapColours,
                       int Row, int Column);

// The position, among those the anchors vote for, where the most pixels of Screen equal the
// map's (the lowest row, then column, of equals). Not Found when no anchor appears in the map:
// a screenshot of another screen, or of nothing but open water.
TScreenPlacement PlaceScreen(const TScreenPicture& Screen,
                             const std::vector<TScreenColour>& MapColours);

}  // namespace vormel
