#include "map/palette.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/rom_builder.h"

namespace vormel {
namespace {

TEST(Palette, ConvertsSnesColourWords) {
    struct Case {
        uint16_t Word;
        TPaletteColor Colour;  // blue, green, red
    };
    const Case Cases[] = {
        {0x7FFF, {0xF8, 0xF8, 0xF8}}, {0xFFFF, {0xF8, 0xF8, 0xF8}}, {0x001F, {0x00, 0x00, 0xF8}},
        {0x03E0, {0x00, 0xF8, 0x00}}, {0x7C00, {0xF8, 0x00, 0x00}}, {0x8000, {0x00, 0x00, 0x00}},
        {0x1234, {0x20, 0x88, 0xA0}},
    };
    for (const Case& C : Cases) {
        TPaletteColor Entry{1, 2, 3};
        SnesColorToBgr(C.Word, Entry);
        EXPECT_EQ(Entry, C.Colour) << std::hex << C.Word;
    }
}

// A ROM whose 38 palette words (0x3610 to 0x365B in a headered file, 512 bytes earlier in one
// without the header) are 1, 2, 3, ...: word n of the rows is n + 1.
std::vector<uint8_t> NumberedPaletteRom(TRomForm Form) {
    std::vector<uint8_t> Image(static_cast<size_t>(Form.At(0x4200)), 0);
    for (int n = 0; n < 38; ++n) {
        Image[Form.At(0x3610 + 2 * n)] = static_cast<uint8_t>(n + 1);
    }
    return Image;
}

// Recovers the numbered word that an entry was converted from (red holds bits 0-4, green 5-9).
int WordAt(const TPaletteTable& Table, int Entry) {
    return Table.Entry(Entry).Red / 8 + 32 * (Table.Entry(Entry).Green / 8);
}

TEST(Palette, OverlappingRowsLandWhereTheLoaderPutsThem) {
    for (TRomForm Form : {HeaderedRom, HeaderlessRom}) {
        SCOPED_TRACE(Form.ImageStart);
        std::vector<uint8_t> Image = NumberedPaletteRom(Form);
        TPaletteTable Table;
        for (auto& E : Table.Entries) E = {9, 9, 9};
        TRomStream Stream{Image};
        EXPECT_TRUE(LoadPalette(Stream, Table));

        EXPECT_EQ(WordAt(Table, 81), 8);    // the word at 0x361E: row 2's first word
        EXPECT_EQ(WordAt(Table, 72), 8);    // ... which is word 7 of row 1
        EXPECT_EQ(WordAt(Table, 90), 17);   // word 16 of row 1 is word 9 of row 2
        EXPECT_EQ(WordAt(Table, 99), 17);   // ... and word 2 of row 3
        EXPECT_EQ(WordAt(Table, 129), 38);  // word 16 of row 4
        for (int Black : {1, 64, 130, 255})
            EXPECT_EQ(Table.Entry(Black), (TPaletteColor{})) << Black;
        EXPECT_EQ(Table.Entry(256), (TPaletteColor{9, 9, 9})) << "entry 256 is never written";
    }
}

TEST(Palette, ShortFileReportsAnIncompleteRead) {
    std::vector<uint8_t> Image(PaletteRowsEnd - 1, 0xFF);
    TPaletteTable Table{};
    TRomStream Stream{Image};
    EXPECT_FALSE(LoadPalette(Stream, Table));
}

}  // namespace
}  // namespace vormel
