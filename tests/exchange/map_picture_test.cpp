/*
 * Draws maps with the editor's own renderer and has MatchMapPicture recover the planes from the
 * pixels, by finding for each 8 x 8 block a tile, palette and mirroring that draw it. TSources
 * holds the tiles and colours that both directions share, so a drawn map can be matched exactly.
 * MakeDistinctPlanes gives maps whose cells have one answer; the tests then add look-alikes,
 * damaged pixels, transparency or a wrong size. MapPicturePixels comes before the matcher when the
 * picture is a decoded PNG, and turns its alpha into the top byte of each pixel.
 */
#include "exchange/map_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "render/rasteriser.h"
#include "render/surface.h"
#include "tiled_samples.h"

namespace vormel {
namespace {

using namespace vormel::test;

// 32 columns and 256 rows of 8-pixel cells: 256 * 2048 = 524,288 pixels.
constexpr size_t PixelCount = size_t{MapSurfaceWidth} * MapSurfaceHeight;

// Tiles whose drawings differ from each other, except the ones the tie-break cases need:
// tile 9 is symmetric left to right, tile 12 equals tile 9, tile 20 is symmetric under a half
// turn (so its X and Y mirror images are the same), tile 30 is symmetric top to bottom.
struct TSources {
    std::unique_ptr<TTileStore> Tiles = std::make_unique<TTileStore>();
    TPaletteTable Palette{};

    TSources() {
        uint32_t Seed = 12345;
        for (uint8_t& Byte : Tiles->Bytes) {
            // Unsigned overflow wraps by definition, so each run gets the same tiles. The byte
            // comes from the top bits because the low bits of such a sequence repeat after a few
            // steps.
            Seed = Seed * 1103515245u + 12345u;
            Byte = static_cast<uint8_t>(Seed >> 27);
        }
        // Has to follow the random fill, which would overwrite these tiles.
        for (int Y = 0; Y < 8; ++Y) {
            for (int X = 0; X < 8; ++X) {
                const int A = 8 * Y + X;
                Pixel(9, X, Y) = static_cast<uint8_t>((std::min(X, 7 - X) * 3 + Y) % 16);
                Pixel(12, X, Y) = Pixel(9, X, Y);
                // A half turn takes pixel A to 63 - A, so both get one value: A = 1 and A = 62
                // give 1 * 5 = 5. A left-right mirror does change the tile: A = 0 gives 0, A = 7
                // gives 35 % 16 = 3.
                Pixel(20, X, Y) = static_cast<uint8_t>(std::min(A, 63 - A) * 5 % 16);
                Pixel(30, X, Y) = static_cast<uint8_t>((X * 2 + std::min(Y, 7 - Y) * 5 + 1) % 16);
            }
        }
        // Every palette entry its own colour, except that palette 6 repeats palette 4.
        for (int Number = 1; Number <= PaletteEntries; ++Number) {
            // The first channel tells the entries apart while Number is below 256, so it does no
            // harm that the second wraps, as 100 * 3 = 300 does to 44.
            Palette.Entry(Number) = {static_cast<uint8_t>(Number), static_cast<uint8_t>(Number * 3),
                                     static_cast<uint8_t>(255 - Number)};
        }
        // A palette has 16 entries, so number 6 starts at 96 and number 4 at 64. This has to come
        // after the loop above, which sets the same entries. From here on a tile looks the same in
        // both palettes.
        for (int C = 0; C < 16; ++C) Palette.Entry(96 + C) = Palette.Entry(64 + C);
    }

    // One byte per pixel, 64 per tile, rows of 8: tile 9 at (2, 3) is byte 576 + 24 + 2 = 602.
    uint8_t& Pixel(int Tile, int X, int Y) { return Tiles->Bytes[64 * Tile + 8 * Y + X]; }

    std::vector<uint32_t> Draw(const TMapPlanes& Planes) const {
        std::vector<uint32_t> Pixels(PixelCount);
        // Working storage for the renderer, fresh for each call, so one drawing cannot affect the
        // next.
        TTileBuffer Tile{}, Flip{};
        TTileEntry Current{};
        RenderMap({*Tiles, Palette, Tile, Flip}, Planes, Current,
                  {Pixels.data(), MapSurfaceWidth, MapSurfaceHeight});
        return Pixels;
    }

    Result<TMapPlanes> Match(const std::vector<uint32_t>& Pixels, const TMapPlanes& Current) const {
        // Pixels has to hold PixelCount values, since the size passed is fixed. The three names
        // appear in the error messages.
        return MatchMapPicture(Pixels.data(), MapSurfaceWidth, MapSurfaceHeight, *Tiles, Palette,
                               Current, {"map.png", "tiles.bin", "other.smc"});
    }
};

// Cells on every palette but 6, every mirroring and the priority bit, tiles other than the
// look-alikes.
TMapPlanes MakeDistinctPlanes() {
    TMapPlanes Planes{};
    for (int Cell = 0; Cell < MapCells; ++Cell) {
        // Tiles run from 40 to 1013 in steps of 7, clear of 9, 12, 20 and 30.
        const int Tile = 40 + Cell * 7 % 980;
        const int Palette = 4 + Cell % 4;
        // A cell on palette 6 would come back as palette 4, which has the same colours.
        const int Palette4Or5Or7 = Palette == 6 ? 7 : Palette;
        // The top three bits are Y mirroring, X mirroring and priority; then come three palette
        // bits and the tile's bits 8 and 9. Cell 37 has tile 299 (0x12B), palette 5 and 37 / 4 % 8
        // = 1, so its bytes are 0x35 and 0x2B. Dividing by 4 first gives each combination all the
        // palettes.
        Planes.MapHigh[Cell] =
            static_cast<uint8_t>((Cell / 4 % 8) << 5 | Palette4Or5Or7 << 2 | Tile >> 8);
        Planes.MapLow[Cell] = static_cast<uint8_t>(Tile);
    }
    return Planes;
}

TEST(MapPicture, PictureOfTheMapGivesItsPlanesBackWithPriority) {
    const TSources Sources;
    const TMapPlanes Planes = MakeDistinctPlanes();
    // Priority leaves no trace in the pixels; it can come back here because the current planes
    // hold the same entries.
    Result<TMapPlanes> Matched = Sources.Match(Sources.Draw(Planes), Planes);
    ASSERT_TRUE(Matched) << Matched.error();
    EXPECT_EQ(PlaneBytes(Matched.value()), PlaneBytes(Planes));

    // Against planes of another ROM, the priority bits cannot be seen and come back clear.
    TMapPlanes WithoutPriority = Planes;
    for (uint8_t& High : WithoutPriority.MapHigh) High &= static_cast<uint8_t>(~0x20);
    // Zeroed planes name palette 0 and tile 0 in each cell, which draws none of these blocks, so
    // there is no current entry to keep.
    Matched = Sources.Match(Sources.Draw(Planes), TMapPlanes{});
    ASSERT_TRUE(Matched) << Matched.error();
    EXPECT_EQ(PlaneBytes(Matched.value()), PlaneBytes(WithoutPriority));
}

TEST(MapPicture, LookAlikesTakeTheCurrentEntryElseLowestPaletteTileAndMirroring) {
    const TSources Sources;
    // In the high bytes, 0x58 is X mirroring with palette 6, 0x78 adds priority, 0x10 is plain
    // palette 4, 0x90 is Y mirroring with palette 4, and 0xD4 is both mirrorings with palette 5.
    // The second case shows the order: tile 12 in palette 6 looks like tile 9 in palette 4, and
    // the mirroring changes nothing, so 0x10, 9 wins.
    struct TCase {
        const char* What;
        uint8_t DrawnHigh, DrawnLow;      // the entry the picture's cell shows
        uint8_t CurrentHigh, CurrentLow;  // the ROM's entry of that cell
        uint8_t High, Low;                // what the import gives
    } Cases[] = {
        {"current among the look-alikes keeps its bytes", 0x58, 9, 0x78, 12, 0x78, 12},
        {"lowest palette, then lowest tile, no mirroring", 0x58, 12, 0x00, 0, 0x10, 9},
        {"the ROM's cell draws otherwise", 0x18, 12, 0x14, 12, 0x10, 9},
        {"X before Y", 0x90, 20, 0x00, 0, 0x50, 20},
        {"none before Y", 0x94, 30, 0x00, 0, 0x14, 30},
        {"X before both", 0xD4, 30, 0x00, 0, 0x54, 30},
        {"both when nothing else draws so", 0xD4, 200, 0x00, 0, 0xD4, 200},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // Both maps agree in all other cells, so the result depends on this one cell.
        TMapPlanes Drawn = MakeDistinctPlanes(), Current = MakeDistinctPlanes();
        const int Cell = CellIndex(7, 100);
        Drawn.MapHigh[Cell] = Case.DrawnHigh;
        Drawn.MapLow[Cell] = Case.DrawnLow;
        Current.MapHigh[Cell] = Case.CurrentHigh;
        Current.MapLow[Cell] = Case.CurrentLow;
        Result<TMapPlanes> Matched = Sources.Match(Sources.Draw(Drawn), Current);
        ASSERT_TRUE(Matched) << Matched.error();
        // The conversion to int makes a failure print numbers instead of characters.
        EXPECT_EQ(int{Matched.value().MapHigh[Cell]}, int{Case.High});
        EXPECT_EQ(int{Matched.value().MapLow[Cell]}, int{Case.Low});
    }
}

TEST(MapPicture, BlocksThatMatchNothingAreListed) {
    const TSources Sources;
    const TMapPlanes Planes = MakeDistinctPlanes();
    std::vector<uint32_t> Pixels = Sources.Draw(Planes);
    // 25 cells with one pixel changed; and one pixel that is not opaque.
    for (int I = 0; I < 25; ++I) {
        const int Col = I % 32, Row = 3 + I;
        // Flipping the lowest bit of each channel gives a colour that no entry has: entry 100 is
        // (100, 44, 155) and becomes (101, 45, 154), while entry 101 is (101, 47, 154).
        Pixels[static_cast<size_t>(8 * Row + 5) * 256 + static_cast<size_t>(8 * Col + 2)] ^=
            0x010101;
    }
    // The top byte is 0 for an opaque pixel, so this spoils the cell at column 0, row 200, the
    // 26th.
    Pixels[static_cast<size_t>(8 * 200) * 256] |= 0x7F000000;
    Result<TMapPlanes> Matched = Sources.Match(Pixels, Planes);
    ASSERT_FALSE(Matched);
    const std::string& Message = Matched.error();
    EXPECT_NE(Message.find("Cannot import \"map.png\": 26 blocks of 8 x 8 pixels match no tile of "
                           "\"tiles.bin\" in any palette of \"other.smc\""),
              std::string::npos)
        << Message;
    EXPECT_NE(Message.find(" column 0, row 3 (pixels from 0, 24); column 1, row 4 (pixels from 8, "
                           "32);"),
              std::string::npos)
        << Message;
    // The listing goes row by row and stops after 20 blocks, leaving 26 - 20 = 6.
    EXPECT_NE(Message.find("column 19, row 22 (pixels from 152, 176); and 6 more"),
              std::string::npos)
        << Message;
    EXPECT_EQ(Message.find("column 20, row 23"), std::string::npos) << Message;
}

// A decoded picture's pixels as the matcher takes them: alpha below 255 marks a pixel that can
// match nothing, an index past the palette is refused naming the pixel and its cell.
TEST(MapPicture, PicturePixelsCarryTheirAlphaAndRefuseAnIndexPastThePalette) {
    // The top byte becomes 255 minus alpha: 255 gives 0x00, 0 gives 0xFF and 128 gives 0x7F.
    TPngImage Rgb{3, 1, false, {}, {}, {0x010203, 0x040506, 0x070809}, {255, 0, 128}};
    Result<std::vector<uint32_t>> Pixels = MapPicturePixels(Rgb, "map.png");
    ASSERT_TRUE(Pixels) << Pixels.error();
    EXPECT_EQ(Pixels.value(), (std::vector<uint32_t>{0x00010203, 0xFF040506, 0x7F070809}));

    // Here alpha is the top byte of the palette colour and is inverted in the same way; indices 1,
    // 0 take the colours in reverse order.
    TPngImage Indexed{2, 1, true, {0xFF0A0B0C, 0x000D0E0F}, {1, 0}, {}, {}};
    Pixels = MapPicturePixels(Indexed, "map.png");
    ASSERT_TRUE(Pixels) << Pixels.error();
    EXPECT_EQ(Pixels.value(), (std::vector<uint32_t>{0xFF0D0E0F, 0x000A0B0C}));

    TPngImage Short{256, 2048, true, {0xFF000000}, std::vector<uint8_t>(256 * 2048, 0), {}, {}};
    // 77 / 8 = 9 and 1037 / 8 = 129 give the cell in the message. The bad index in row 2000 comes
    // later and is not reported, as the first one ends the conversion.
    Short.Indices[static_cast<size_t>(1037) * 256 + 77] = 3;
    Short.Indices[static_cast<size_t>(2000) * 256] = 1;
    Pixels = MapPicturePixels(Short, "map.png");
    ASSERT_FALSE(Pixels);
    EXPECT_EQ(Pixels.error(),
              "Cannot import \"map.png\": pixel (77, 1037), in the cell at column 9, row 129, has "
              "palette index 3, past the 1 colour of the picture's palette (a damaged PNG).");
}

// Blocks with pixels that are not fully opaque match nothing, and the listing says so.
TEST(MapPicture, BlocksThatAreNotFullyOpaqueMatchNothing) {
    const TSources Sources;
    const TMapPlanes Planes = MakeDistinctPlanes();
    const std::vector<uint32_t> Drawn = Sources.Draw(Planes);
    // With alpha 255 throughout, the conversion returns the drawn pixels unchanged, so the erased
    // block is the one thing that can fail.
    TPngImage Picture{256, 2048, false, {}, {}, Drawn, std::vector<uint8_t>(Drawn.size(), 255)};
    for (int Y = 0; Y < 8; ++Y) {
        for (int X = 0; X < 8; ++X) {
            // The top left pixel of column 6, row 17 is (48, 136), as the message says.
            const size_t At =
                static_cast<size_t>(8 * 17 + Y) * 256 + 8 * 6 + static_cast<size_t>(X);
            Picture.Pixels[At] = 0;  // erased to transparent black
            Picture.Alphas[At] = 0;
        }
    }
    Result<std::vector<uint32_t>> Pixels = MapPicturePixels(Picture, "map.png");
    ASSERT_TRUE(Pixels) << Pixels.error();
    Result<TMapPlanes> Matched = Sources.Match(Pixels.value(), Planes);
    ASSERT_FALSE(Matched);
    EXPECT_NE(Matched.error().find("1 block of 8 x 8 pixels match no tile of \"tiles.bin\" in any "
                                   "palette of \"other.smc\" with any mirroring: column 6, row 17 "
                                   "(pixels from 48, 136, some not fully opaque)."),
              std::string::npos)
        << Matched.error();

    // Every pixel transparent, black as it is stored: nothing matches.
    std::fill(Picture.Pixels.begin(), Picture.Pixels.end(), 0);
    std::fill(Picture.Alphas.begin(), Picture.Alphas.end(), 0);
    // All 32 * 256 = 8,192 cells have to fail, whatever colour is stored under the transparency.
    Matched = Sources.Match(MapPicturePixels(Picture, "map.png").value(), TMapPlanes{});
    ASSERT_FALSE(Matched);
    EXPECT_NE(Matched.error().find("8,192 blocks"), std::string::npos) << Matched.error();
}

TEST(MapPicture, PictureOfAnotherSizeIsRefused) {
    const TSources Sources;
    // Half the height of a map. The size has to be refused before any pixel is read, because a
    // full-size read would run past the end of this buffer.
    std::vector<uint32_t> Pixels(256 * 1024);
    Result<TMapPlanes> Matched =
        MatchMapPicture(Pixels.data(), 256, 1024, *Sources.Tiles, Sources.Palette, TMapPlanes{},
                        {"small.png", "tiles.bin", "a.smc"});
    ASSERT_FALSE(Matched);
    EXPECT_NE(Matched.error().find("\"small.png\": the picture is 256 x 1024 pixels"),
              std::string::npos)
        << Matched.error();
}

}  // namespace
}  // namespace vormel
