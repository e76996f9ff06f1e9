/*
 * Builds the status line's text for one map cell from its position and entry.
 */
#include "session/cell_description.h"

#include <cstdio>

namespace vormel {

namespace {

constexpr char Separator[] = " \xC2\xB7 ";  // a middle dot between spaces, in UTF-8

}  // namespace

std::string DescribeCell(TCellPosition Cell, const TTileEntry& Entry) {
    char Tile[8];
    // The mask keeps ten bits, so the text is at most 0x3ff: five characters and the terminator
    // fit in Tile.
    std::snprintf(Tile, sizeof Tile, "0x%03x", static_cast<unsigned>(Entry.Tile & 0x3FF));
    std::string Text = "Cell " + std::to_string(Cell.Col) + ", " + std::to_string(Cell.Row) +
                       Separator + "tile " + Tile + Separator + "palette " +
                       std::to_string(Entry.Palette & 7);
    if (Entry.FlipX && Entry.FlipY) {
        // One operand must be a std::string, since + cannot join two character arrays.
        Text += Separator + std::string("flip X and Y");
    } else if (Entry.FlipX) {
        Text += Separator + std::string("flip X");
    } else if (Entry.FlipY) {
        Text += Separator + std::string("flip Y");
    }
    if (Entry.Priority) Text += Separator + std::string("priority");
    return Text;
}

}  // namespace vormel
