#include "map/tile_entry.h"

namespace vormel {

void DecodeTileEntry(TTileEntry& Entry, uint8_t High, uint8_t Low) {
    Entry = TTileEntry{};
    if (High & 0x80) Entry.FlipY = 1;
    if (High & 0x40) Entry.FlipX = 1;
    if (High & 0x20) Entry.Priority = 1;
    Entry.Palette = static_cast<uint8_t>((High & 0x1C) >> 2);
    Entry.Tile = static_cast<uint16_t>(256 * (High & 3) + Low);
}

void EncodeTileEntry(TTileEntry Entry, uint8_t& High, uint8_t& Low) {
    // A sum of byte-sized terms, not a bitwise OR: a palette number above 7 carries into the
    // priority and mirror bits, and a carry out of bit 7 is lost. Stored ROMs rely on it.
    uint8_t Sum = 0;
    if (Entry.FlipY == 1) Sum = 128;
    if (Entry.FlipX == 1) Sum = static_cast<uint8_t>(Sum + 64);
    Sum = static_cast<uint8_t>(Sum + static_cast<uint8_t>(4 * Entry.Palette));
    Low = static_cast<uint8_t>(Entry.Tile & 0xFF);
    Sum = static_cast<uint8_t>(Sum + (Entry.Tile >> 8));
    High = Sum;
}

}  // namespace vormel
