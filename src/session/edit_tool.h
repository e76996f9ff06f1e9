#pragma once
// The editing tools the pointer's left button works with, each with the key that chooses it
// (the keys map editors use for them).

#include <array>

namespace vormel {

enum class TEditTool {
    Stamp,            // places the brush (the start's tool)
    Fill,             // fills the clicked cell's region with the brush
    RectangleSelect,  // selects the rectangle of a drag
    SelectSameTile,   // selects every cell with the clicked cell's tile number
};

struct TEditToolInfo {
    TEditTool Tool;
    char Key;          // upper case; the key without a modifier chooses the tool
    const char* Name;  // as a menu names it
};

inline constexpr std::array<TEditToolInfo, 4> EditTools{{
    {TEditTool::Stamp, 'B', "Stamp Brush"},
    {TEditTool::Fill, 'F', "Fill"},
    {TEditTool::RectangleSelect, 'R', "Rectangle Select"},
    {TEditTool::SelectSameTile, 'S', "Select Same Tile"},
}};

}  // namespace vormel
