/*
 * Loads whole ROM images built from recipes and checks the planes, counts, pointers and palette
 * that come out, or the message when a file is refused. LoadMapFromRom also takes the previous
 * planes, whose bytes remain wherever a stream stops before its plane is full. A recipe sets the
 * file size, the bank, two addresses and two streams, so a refusal case can spoil one of them and
 * leave the rest usable.
 */
#include "map/rom_load.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/rom_builder.h"

namespace vormel {
namespace {

using test::BuildRom;
using test::TRomRecipe;

TEST(RomLoad, LoadsPlanesCountsAndPalette) {
    TMapPlanes Planes = test::MakeVariedPlanes();
    TRomRecipe Recipe;
    Recipe.Filler = 0x33;
    Recipe.PaletteWords[0][0] = 0x001F;
    std::vector<uint8_t> Image = test::BuildRomWithPlanes(Recipe, Planes);

    TMapPlanes Previous{};
    TPaletteTable PreviousPalette{};
    Result<TLoadedMap> Loaded = LoadMapFromRom(Image, "world.smc", Previous, PreviousPalette);
    ASSERT_TRUE(Loaded) << Loaded.error();
    EXPECT_EQ(0, std::memcmp(&Loaded.value().Planes, &Planes, sizeof Planes));
    // Equality needs planes whose encoding has no empty item at the end, because the decoder stops
    // at a full plane and would not count it.
    EXPECT_EQ(Loaded.value().LowConsumed, test::EncodePlane(Planes.MapLow).size());
    EXPECT_EQ(Loaded.value().HighConsumed, test::EncodePlane(Planes.MapHigh).size());
    EXPECT_EQ(Loaded.value().Pointers.LowOffset, RomToFileOffset(0x04, 0x8000));
    // Entry 65 takes the first word of the first row. 0x001F has only the five red bits set, and
    // 31 * 8 = 0xF8.
    EXPECT_EQ(Loaded.value().Palette.Entry(65), (TPaletteColor{0, 0, 0xF8}));
}

TEST(RomLoad, PlaneEndingEarlyKeepsThePreviousContents) {
    TRomRecipe Recipe;
    // One literal byte, then the end marker: index 0 is new, index 1 keeps 0x66, and the count of
    // 4 includes the marker. The high stream is a run of two, so there the old bytes begin at
    // index 2.
    Recipe.LowStream = {0x00, 0x05, 0xCF, 0xFF};
    Recipe.HighStream = {0x81, 0x1C, 0xCF, 0xFF};
    std::vector<uint8_t> Image = BuildRom(Recipe);
    TMapPlanes Previous;
    std::memset(&Previous, 0x66, sizeof Previous);
    Result<TLoadedMap> Loaded = LoadMapFromRom(Image, "a.smc", Previous, TPaletteTable{});
    ASSERT_TRUE(Loaded) << Loaded.error();
    EXPECT_EQ(Loaded.value().Planes.MapLow[0], 0x05);
    EXPECT_EQ(Loaded.value().Planes.MapLow[1], 0x66);
    EXPECT_EQ(Loaded.value().Planes.MapHigh[1], 0x1C);
    EXPECT_EQ(Loaded.value().Planes.MapHigh[2], 0x66);
    EXPECT_EQ(Loaded.value().LowConsumed, 4u);
}

struct RefusalCase {
    const char* Name;
    TRomRecipe Recipe;
    const char* Problem;  // a part of the message
};

// The default streams hold one byte and an end marker, so they are valid and a refusal comes from
// the size or the pointers instead.
TRomRecipe With(int64_t Size, uint8_t Bank, uint16_t Low, uint16_t High,
                std::vector<uint8_t> LowStream = {0x00, 0x01, 0xCF, 0xFF},
                std::vector<uint8_t> HighStream = {0x00, 0x01, 0xCF, 0xFF}) {
    TRomRecipe Recipe;
    Recipe.Size = Size;
    Recipe.PlaneBank = Bank;
    Recipe.LowPointer = Low;
    Recipe.HighPointer = High;
    Recipe.LowStream = std::move(LowStream);
    Recipe.HighStream = std::move(HighStream);
    return Recipe;
}

TEST(RomLoad, RefusesFilesItCannotReadWithAMessageNamingThem) {
    // Bank 0x10 at 0x8000 maps to 0x80200, exactly the file's size and so one byte too far. In the
    // last case 0x0F:0xFFFE maps to 0x801FE: two bytes remain, while header 0x05 announces six
    // data bytes.
    const RefusalCase Cases[] = {
        {"empty", With(0, 4, 0x8000, 0x9000),
         "too short for the map pointer block and the palette rows"},
        {"no pointer block", With(PointerBlockEnd - 1, 4, 0x8000, 0x9000),
         "too short for the map pointer block"},
        {"address below 0x8000", With(0x80200, 4, 0x7FFF, 0x9000), "not a ROM address"},
        {"high address below 0x8000", With(0x80200, 4, 0x8000, 0x0000), "not a ROM address"},
        {"bank past the end", With(0x80200, 0x10, 0x8000, 0x8100), "past the end of the file"},
        {"bank 0x80", With(0x80200, 0x80, 0x8000, 0x8100), "past the end of the file"},
        {"stream into the end of the file", With(0x80200, 0x0F, 0xFFFE, 0x8000, {0x05, 1, 2, 3}),
         "runs into the end of the file"},
    };
    for (const RefusalCase& C : Cases) {
        std::vector<uint8_t> Image = BuildRom(C.Recipe);
        Result<TLoadedMap> Loaded =
            LoadMapFromRom(Image, "/roms/bad one.smc", TMapPlanes{}, TPaletteTable{});
        ASSERT_FALSE(Loaded) << C.Name;
        // The path has a space in it and must appear whole, in quotes.
        EXPECT_NE(Loaded.error().find("\"/roms/bad one.smc\""), std::string::npos) << C.Name;
        EXPECT_NE(Loaded.error().find(C.Problem), std::string::npos)
            << C.Name << ": " << Loaded.error();
    }
}

TEST(RomLoad, StreamEndingExactlyAtTheEndOfTheFileLoads) {
    // The low stream's last byte is the file's last byte.
    std::vector<uint8_t> Stream;
    for (int k = 0; k < 68; ++k) Stream.insert(Stream.end(), {0xF7, 0x01});
    Stream.insert(Stream.end(), {0x9F, 0x01});
    // The stream is 138 bytes, so it starts at 0x10000 - 138 = 0xFF76 and ends with the bank. Bank
    // 0x0F is the last one in a file of 0x80200 bytes.
    TRomRecipe Recipe = With(0x80200, 0x0F, uint16_t(0x10000 - Stream.size()), 0x8000, Stream);
    std::vector<uint8_t> Image = BuildRom(Recipe);
    ASSERT_EQ(Image.back(), 0x01);
    EXPECT_TRUE(LoadMapFromRom(Image, "edge.smc", TMapPlanes{}, TPaletteTable{}));
    // Without its last byte the final run has a header but no value, so the plane cannot be
    // filled.
    Image.pop_back();
    EXPECT_FALSE(LoadMapFromRom(Image, "edge.smc", TMapPlanes{}, TPaletteTable{}));
}

}  // namespace
}  // namespace vormel
