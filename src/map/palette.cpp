#include "map/palette.h"

#include "map/rom_form.h"

namespace vormel {

void SnesColorToBgr(uint16_t Word, TPaletteColor& Entry) {
    Entry.Blue = static_cast<uint8_t>(((Word >> 10) & 0x1F) * 8);
    Entry.Green = static_cast<uint8_t>(((Word >> 5) & 0x1F) * 8);
    Entry.Red = static_cast<uint8_t>((Word & 0x1F) * 8);
}

bool LoadPalette(TRomStream& Stream, TPaletteTable& Table) {
    // Entry 256 is never written by a load: it keeps its value from program start.
    for (int Number = 1; Number <= PaletteEntries - 1; ++Number) Table.Entry(Number) = {};
    bool Complete = true;
    const TRomForm Form = RomFormOfSize(std::ssize(Stream.Image));
    // Rows overlap in the file and in the table; their order decides which word wins.
    for (int Row = 0; Row < 4; ++Row) {
        Seek(Stream, Form.At(PaletteRowOffsets[Row]));
        for (int k = 0; k < PaletteRowWords; ++k) {
            uint16_t Word = 0;
            Complete = ReadWord(Stream, Word) && Complete;
            SnesColorToBgr(Word, Table.Entry(PaletteRowFirstEntries[Row] + k));
        }
    }
    return Complete;
}

}  // namespace vormel
