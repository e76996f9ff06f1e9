#pragma once
// Form description of the tile picker TForm2: the window and each component with its
// position, size, caption or text and tab order, as one table. Positions of the components are
// relative to the client area; a label's size follows its text in the font at hand; the window's
// Left, Top, Width and Height are those of its outer frame (window_frame.h). Everything not listed
// keeps Qt's defaults: a sizeable window, check boxes with two states.

#include "session/tile_sheet.h"

namespace vormel::form2 {

struct TFormProperties {
    const char* Caption;
    int Left, Top, Width, Height;  // outer frame
    const char* FontName;
    int FontPixelHeight;
};

struct TComponentProperties {
    const char* Name;
    int Left, Top, Width, Height;
    const char* Caption;  // caption or initial text; nullptr for none
    int TabOrder;         // -1: not a tab stop
    bool AutoSize;        // grows or shrinks to its contents, keeping Left and Top
};

// clang-format off

inline constexpr TFormProperties Form = {
    // Caption Left Top  Width Height FontName         FontPixelHeight
    "Tiles",   200, 108, 151,  674,   "MS Sans Serif", 11};

inline constexpr int Image1 = 0, CheckBox1 = 1, PaintBox1 = 2, CheckBox2 = 3, Label1 = 4,
                     CheckBox3 = 5, Edit1 = 6, Label2 = 7, CheckBox4 = 8;

inline constexpr TComponentProperties Components[] = {
    // Name        Left  Top  Width Height Caption or text  TabOrder AutoSize
    {"Image1",      5,    5,  128,  512,  nullptr,         -1,      true},  // the tile sheet
    {"CheckBox1",   7,  525,   97,   17,  "Flip X",         0,      false},
    {"PaintBox1", 106,  525,   32,   32,  nullptr,         -1,      false},  // the preview, 4x
    {"CheckBox2",   7,  549,   97,   17,  "Flip Y",         1,      false},
    {"Label1",      7,  573,   33,   13,  "Palette",       -1,      true},
    {"CheckBox3",   7,  594,   97,   17,  "Paint 2 x 2",    3,      false},
    {"Edit1",       3,  620,  121,   21,  "7",              2,      false},
    {"Label2",      7,  648,   60,   13,  "Tile 0x075",    -1,      true},   // the chosen tile
    {"CheckBox4",  80,  646,   60,   17,  "Grey",           4,      false},  // the sheet in grey
};

// clang-format on

// The tile sheet: 16 x 64 tiles of 8 x 8 pixels; the tile in column c, row r is 16 r + c. It
// scrolls in a box at Image1's place; at a tile zoom above 1x the box, the window and what lies
// below the sheet move by as much as the sheet grows, within the screen's height.
inline constexpr int SheetColumns = TileSheetColumns;
inline constexpr int SheetRows = TileSheetRows;
inline constexpr int MaxTileZoom = 4;

}  // namespace vormel::form2
