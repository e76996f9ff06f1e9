// The graphics commands end to end: the round trips between graphics.bin, SNES 4bpp planar tiles,
// VRAM dumps and the tile sheet picture, the planar bit order pinned by a tile made by hand, the
// character base wrapping at the top of the video memory, the sheet's colours, and every
// refusal (exit 1, or 2 for the command line, with nothing written).

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "command_run.h"
#include "image/png_image.h"
#include "map/palette.h"
#include "map/rom_layout.h"
#include "map/rom_load.h"
#include "render/surface.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"
#include "support/vram_fixture.h"

namespace vormel {
namespace {

using test::ReadFile;
using test::RunVormelMap;
using test::WriteFile;

// Tile t's pixel (x, y) gets (t + 3x + 5y + xy) mod 16: every colour number, in every tile and
// at every pixel position across the tiles.
std::vector<uint8_t> PatternTiles() {
    // One byte per pixel, 64 per tile, row by row: 1,024 tiles of 8 x 8 pixels make 65,536 bytes,
    // the layout of graphics.bin that the tests index as 64 * tile + 8 * y + x.
    std::vector<uint8_t> Tiles(65536);
    for (int t = 0; t < 1024; ++t) {
        for (int y = 0; y < 8; ++y) {
            // Tile 17's pixel (3, 2) gets 17 + 9 + 10 + 6 = 42, mod 16 = 10. The product x * y
            // keeps a row from being a plain shift of the row above, and the unequal factors 3 and
            // 5 make a swap of x and y show.
            for (int x = 0; x < 8; ++x)
                Tiles[64 * t + 8 * y + x] = (t + 3 * x + 5 * y + x * y) % 16;
        }
    }
    return Tiles;
}

// Pseudo-random planar bytes: every bit pattern of every plane turns up.
std::vector<uint8_t> PatternPlanar() {
    // 32 bytes per tile, 8 for each of the four planes, so 1,024 tiles take 32,768 bytes.
    std::vector<uint8_t> Planar(32768);
    // The start value is fixed, so each call returns the same bytes; the tests rely on this when
    // they compare a file with a fresh call, and a failure can be repeated.
    uint32_t State = 12345;
    for (uint8_t& Byte : Planar) {
        // A linear congruential step; the unsigned arithmetic wraps modulo 2^32, which the
        // language defines.
        State = State * 1103515245u + 12345u;
        // Bits 16 to 23 are taken because the low bits of such a generator repeat quickly: bit 0
        // just alternates. The first state is 3554416254, which gives the byte 0xDC.
        Byte = static_cast<uint8_t>(State >> 16);
    }
    return Planar;
}

// First is taken by value: the caller's vector stays as it was, a temporary costs no copy, and
// calls can be nested to put bytes both before and after a block.
std::vector<uint8_t> Concat(std::vector<uint8_t> First, const std::vector<uint8_t>& Second) {
    First.insert(First.end(), Second.begin(), Second.end());
    return First;
}

// A ROM whose palette rows hold distinct colours and whose map loads.
test::TRomRecipe ColouredRecipe() {
    // Fields of the recipe that are not set here keep their defaults; JoiningRom changes the bank
    // on top of this recipe.
    test::TRomRecipe Recipe;
    for (int Row = 0; Row < 4; ++Row) {
        // 0x0421 has bits 0, 5 and 10 set, so each step of k adds one to each 5-bit channel of a
        // SNES colour word. The largest word, row 3 with k = 16, is 0x48D0 + 0x4210 = 0x8AE0, so
        // the cast loses nothing, and the 68 words stay different even without their top bit.
        for (int k = 0; k < 17; ++k) {
            Recipe.PaletteWords[Row][k] = static_cast<uint16_t>(0x1234 * (Row + 1) + 0x0421 * k);
        }
    }
    return Recipe;
}

// GoogleTest builds a new fixture for each test, so each has its own Dir and the tests can use the
// same file names without meeting each other's files.
class CliGraphics : public ::testing::Test {
protected:
    // Gives the path of a name inside the test folder; it neither creates the file nor asks
    // whether it is there.
    std::string F(const std::string& Name) const { return Dir.File(Name); }

    // Runs a command that must succeed.
    void Done(const std::vector<std::string>& Args) {
        // A failed ASSERT leaves Done and not the test that called it, so the caller runs on with
        // whatever files exist. Tests that look at the printed text call RunVormelMap themselves,
        // since Run ends here.
        test::TCommandRun Run = RunVormelMap(Args);
        ASSERT_EQ(Run.Code, ExitDone) << Run.Err;
    }

    test::TTempDir Dir;
};

// Starts once from planar bytes and once from pixels, because each direction alone would miss
// values that the other conversion loses. The filler around the tiles makes an offset that is off
// by a byte show up as different tiles.
TEST_F(CliGraphics, From4bppAndTo4bppAreInverses) {
    const std::vector<uint8_t> Planar = PatternPlanar();
    // The tiles at file offset 1000 of a longer file, and at $01:8000 of a headered ROM.
    WriteFile(F("tiles.bin"), Concat(Concat(std::vector<uint8_t>(1000, 0xEE), Planar), {1, 2, 3}));
    // 0x80200 is a 512 KiB image behind a 512-byte copier header. The tiles cover 0x8200 to
    // 0x101FF, well inside it.
    std::vector<uint8_t> Rom(0x80200, 0x77);
    // With the header counted, $01:8000 is file offset 0x8200, the very place the last read below
    // names as a plain offset.
    std::copy(Planar.begin(), Planar.end(), Rom.begin() + RomToFileOffset(0x01, 0x8000));
    WriteFile(F("game.smc"), Rom);

    // Two spellings for each of two places: 0x3E8 is 1000, and 0x8200 is $01:8000 in the headered
    // file. All four reads must therefore give the same tiles.
    const std::vector<std::vector<std::string>> Reads = {
        {"graphics", "from-4bpp", F("tiles.bin"), "--at", "1000", "-o", F("a.bin")},
        {"graphics", "from-4bpp", F("tiles.bin"), "--at", "0x3E8", "-o", F("b.bin")},
        {"graphics", "from-4bpp", F("game.smc"), "--at", "$01:8000", "-o", F("c.bin")},
        {"graphics", "from-4bpp", F("game.smc"), "--at", "0x8200", "-o", F("d.bin")},
    };
    for (const auto& Args : Reads) {
        // Args[4] is the value after --at, which tells the four reads apart in a failure message;
        // Args.back() is the output path.
        SCOPED_TRACE(Args[4]);
        Done(Args);
        const std::vector<uint8_t> Tiles = ReadFile(Args.back());
        ASSERT_EQ(Tiles.size(), 65536u);
        // Four planes give four bits per pixel, so no byte may reach 16; to-4bpp refuses a file
        // that holds such a byte.
        EXPECT_TRUE(std::all_of(Tiles.begin(), Tiles.end(), [](uint8_t P) { return P < 16; }));
        Done({"graphics", "to-4bpp", Args.back(), "-o", F("back.bin")});
        // The planar form has no spare bits, so equality here means that no bit was lost or moved
        // by the pair of conversions.
        EXPECT_EQ(ReadFile(F("back.bin")), Planar);
    }
    // And from the pixel side: every colour number at every position survives both ways.
    WriteFile(F("pattern.bin"), PatternTiles());
    // The opposite direction: pixels first, then planar bytes, then pixels again.
    Done({"graphics", "to-4bpp", F("pattern.bin"), "-o", F("planar.bin")});
    EXPECT_EQ(ReadFile(F("planar.bin")).size(), 32768u);
    Done({"graphics", "from-4bpp", F("planar.bin"), "--at", "0", "-o", F("again.bin")});
    EXPECT_EQ(ReadFile(F("again.bin")), PatternTiles());
}

// A round trip cannot see a plane or bit order that is wrong in the same way in both directions.
// This test compares from-4bpp alone with colour numbers worked out by hand.
TEST_F(CliGraphics, HandMadeTilePinsThePlanarBitOrder) {
    // Tile 1: row 0 holds colours 0 to 7 from the left, row 1 colours 8 to 15, row 7 colour 15
    // at its right end only, worked out bit by bit (pixel x is bit 7 - x of each plane).
    std::vector<uint8_t> Planar(32768, 0);
    // A tile takes 32 bytes, so tile 1 starts at byte 32. Using tile 1 and not tile 0 checks the
    // step from tile to tile as well.
    uint8_t* Tile = Planar.data() + 32;
    // Row r has planes 0 and 1 at bytes 2r and 2r + 1, planes 2 and 3 at 16 + 2r and 17 + 2r.
    // Pixel 5 is bit 2: set in 0x55, clear in 0x33, set in 0x0F, clear in 0x00, so its colour is 1
    // + 4 = 5.
    Tile[0] = 0x55, Tile[1] = 0x33, Tile[16] = 0x0F, Tile[17] = 0x00;    // row 0, planes 0 to 3
    // The first three planes are those of row 0; plane 3 set throughout adds 8 to each pixel,
    // giving 8 to 15.
    Tile[2] = 0x55, Tile[3] = 0x33, Tile[18] = 0x0F, Tile[19] = 0xFF;    // row 1
    // 0x01 is bit 0, the rightmost pixel, and it is set in all four planes: 1 + 2 + 4 + 8 = 15.
    Tile[14] = 0x01, Tile[15] = 0x01, Tile[30] = 0x01, Tile[31] = 0x01;  // row 7
    WriteFile(F("hand.bin"), Planar);
    Done({"graphics", "from-4bpp", F("hand.bin"), "--at", "0", "-o", F("hand-tiles.bin")});
    const std::vector<uint8_t> Tiles = ReadFile(F("hand-tiles.bin"));
    // All 1,024 tiles are compared, so a pixel that lands in a wrong tile or row fails the test as
    // surely as a missing one.
    std::vector<uint8_t> Expected(65536, 0);
    for (int x = 0; x < 8; ++x) {
        Expected[64 + x] = static_cast<uint8_t>(x);
        Expected[64 + 8 + x] = static_cast<uint8_t>(8 + x);
    }
    // The last byte of tile 1: row 7, pixel 7, at 8 * 7 + 7 = 63 from the tile's start.
    Expected[64 + 63] = 15;
    EXPECT_EQ(Tiles, Expected);
}

// The same planar tiles are laid into a dump at several bases, and each read must give what
// from-4bpp gives for them unwrapped.
TEST_F(CliGraphics, FromVramReadsFromTheCharacterBaseAndWrapsAtTheTop) {
    const std::vector<uint8_t> Planar = PatternPlanar();
    WriteFile(F("planar.bin"), Planar);
    Done({"graphics", "from-4bpp", F("planar.bin"), "--at", "0", "-o", F("expected.bin")});
    const std::vector<uint8_t> Expected = ReadFile(F("expected.bin"));
    struct TCase {
        // A byte address, whatever the option is: --base takes bytes and --base-word takes 16-bit
        // words, so --base-word 0x7000 means 0xE000.
        uint32_t Base;
        std::vector<std::string> Option;
    };
    const TCase Cases[] = {
        {0x0000, {"--base", "0"}},
        {0x4000, {"--base", "0x4000"}},
        {0x8000, {"--base-word", "0x4000"}},
        // From 0xA000 the last quarter of the tiles wraps to address 0; from 0xE000 all but the
        // first 256 tiles do.
        {0xA000, {"--base", "40960"}},
        {0xE000, {"--base-word", "0x7000"}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Base);
        // The half of the dump that the tiles do not cover holds 0xA5, so a read from a wrong base
        // or one that fails to wrap takes in filler and differs from Expected.
        std::vector<uint8_t> Dump(65536, 0xA5);
        // The modulo lays the tiles out the way the command has to read them: with base 0xE000,
        // planar byte 0x2000 goes to address 0x10000, that is to 0.
        for (size_t i = 0; i < Planar.size(); ++i) Dump[(Case.Base + i) % 65536] = Planar[i];
        WriteFile(F("vram.bin"), Dump);
        std::vector<std::string> Args = {"graphics", "from-vram", F("vram.bin")};
        Args.insert(Args.end(), Case.Option.begin(), Case.Option.end());
        Args.insert(Args.end(), {"-o", F("graphics.bin")});
        Done(Args);
        EXPECT_EQ(ReadFile(F("graphics.bin")), Expected);
    }
}

// For each choice of colours, checks the sheet's size, its colour table, the place of one tile and
// the way back to graphics.bin. The choice may change the table only, not the colour numbers.
TEST_F(CliGraphics, SheetRoundTripsInGreyAndInEveryPalette) {
    WriteFile(F("graphics.bin"), PatternTiles());
    const test::TRomRecipe Recipe = ColouredRecipe();
    const std::vector<uint8_t> Rom = test::BuildRomWithPlanes(Recipe, test::MakeVariedPlanes());
    WriteFile(F("game.smc"), Rom);
    // The expected colours are read from the palette of a map loaded from the same ROM bytes, so
    // the command is held to the loader's palette and not to a second decoding of the recipe's
    // words.
    Result<TLoadedMap> Loaded = LoadMapFromRom(Rom, "game.smc", TMapPlanes{}, TPaletteTable{});
    ASSERT_TRUE(Loaded);

    struct TCase {
        std::vector<std::string> Options;
        int Palette;  // -1: grey levels
    };
    const TCase Cases[] = {
        {{}, -1},
        {{"--rom", F("game.smc"), "--palette", "7"}, 7},
        {{"--rom", F("game.smc"), "--palette", "4"}, 4},
        {{"--rom", F("game.smc"), "--palette", "0"}, 0},
        {{"--rom", F("game.smc"), "--palette", "3"}, 3},
    };
    // Each round writes sheet.png and back.bin under the same names, and both are read within the
    // round that wrote them.
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Palette);
        std::vector<std::string> Args = {"graphics", "to-png", F("graphics.bin"), "-o",
                                         F("sheet.png")};
        Args.insert(Args.end(), Case.Options.begin(), Case.Options.end());
        Done(Args);

        Result<TPngImage> Png = DecodePng(ReadFile(F("sheet.png")), "sheet.png", 128, 512);
        ASSERT_TRUE(Png) << Png.error();
        ASSERT_TRUE(Png.value().Indexed);
        ASSERT_EQ(Png.value().Width, 128);
        ASSERT_EQ(Png.value().Height, 512);
        // One palette needs 16 entries; a longer table is accepted, as pixels can name no more
        // than the first 16 here.
        ASSERT_GE(Png.value().Colours.size(), 16u);
        for (int Number = 0; Number < 16; ++Number) {
            // Sixteen even grey steps: number 0 is black, number 1 is 0x111111 and number 15 is
            // 0xFFFFFF.
            uint32_t Expected = 0x111111u * Number;
            if (Case.Palette >= 0) {
                // The editor's colour: entry 16 P + n, black where that names no entry.
                const int Entry = 16 * Case.Palette + Number;
                Expected = 0;
                // Only palette 0 with number 0 gives entry 0, which names no colour and stays
                // black. Palette 7 with number 1 is entry 113.
                if (Entry >= 1) {
                    const TPaletteColor& C = Loaded.value().Palette.Entry(Entry);
                    // Packs the colour as 0xRRGGBB, blue in the low byte; the comparison below
                    // masks off the top byte of the decoded colour.
                    Expected = C.Blue | C.Green << 8 | C.Red << 16;
                }
            }
            EXPECT_EQ(Png.value().Colours[Number] & 0xFFFFFFu, Expected) << Number;
        }
        // If the loaded palette were black throughout, the comparisons above would hold without
        // showing anything. A colour that must not be black rules that out for palettes 4 and 7.
        if (Case.Palette >= 4) {
            EXPECT_NE(Png.value().Colours[1] & 0xFFFFFFu, 0u);
        }
        // Tile 16 r + c sits at column c, row r: tile 17's pixel (3, 2) at (11, 10).
        EXPECT_EQ(Png.value().Indices[10 * 128 + 11], PatternTiles()[64 * 17 + 8 * 2 + 3]);

        // from-png gets the picture alone, with neither ROM nor palette number, so the same bytes
        // must come back whichever colours the sheet was drawn in.
        Done({"graphics", "from-png", F("sheet.png"), "-o", F("back.bin")});
        EXPECT_EQ(ReadFile(F("back.bin")), PatternTiles());
    }
}

// The editor's colour of colour number n in palette P: entry 16 P + n, black where that names no
// entry.
uint32_t EditorColour(const TPaletteTable& Palette, int P, int Number) {
    // Palette 2 with number 3 is entry 35; palette 0 with number 0 is entry 0, which is never
    // asked of the table.
    const int Entry = 16 * P + Number;
    if (Entry < 1) return 0;
    const TPaletteColor& C = Palette.Entry(Entry);
    return C.Blue | C.Green << 8 | C.Red << 16;
}

// Without --palette the ROM's map decides the palette of each tile. The map is built so that the
// right answer can be computed for every tile, then the report, the colour table and all pixels
// are compared with it.
TEST_F(CliGraphics, ToPngWithARomDrawsEachTileInThePaletteTheMapUsesItWithMost) {
    WriteFile(F("graphics.bin"), PatternTiles());
    // Cell k names tile k mod 1000 in palette (tile / 125), except that the first 100 cells name
    // tile 9 in palette 2; tiles 1000 to 1023 are not used. (Runs of equal attribute bytes keep
    // the streams short enough for the test ROM.)
    TMapPlanes Planes{};
    for (int Cell = 0; Cell < 8192; ++Cell) {
        TTileEntry Entry;
        // Tile 9 is named by the first 100 cells and again by cells 1009, 2009 and so on to 8009,
        // eight more. The other tiles below 100 are missed in the first run but turn up from cell
        // 1000 on, so tiles 0 to 999 are all used.
        Entry.Tile = static_cast<uint16_t>(Cell < 100 ? 9 : Cell % 1000);
        // 999 / 125 = 7, so the palettes run from 0 to 7. Tile 9 gets palette 2 in 100 cells and 9
        // / 125 = 0 in eight, so the count must decide: taking the last cell's palette would give
        // 0.
        Entry.Palette = static_cast<uint8_t>(Cell < 100 ? 2 : Entry.Tile / 125);
        EncodeTileEntry(Entry, Planes.MapHigh[Cell], Planes.MapLow[Cell]);
    }
    const std::vector<uint8_t> Rom = test::BuildRomWithPlanes(ColouredRecipe(), Planes);
    WriteFile(F("game.smc"), Rom);
    Result<TLoadedMap> Loaded = LoadFirstMapFromRom(Rom, "game.smc");
    ASSERT_TRUE(Loaded) << Loaded.error();
    // The unused tiles have to be tested first, because 1000 / 125 would give 8, which is no
    // palette. The order of the other two tests matters too, as tile 9 is the exception to the
    // division.
    auto PaletteOf = [](int Tile) { return Tile >= 1000 ? 7 : Tile == 9 ? 2 : Tile / 125; };

    test::TCommandRun Run = RunVormelMap(
        {"graphics", "to-png", F("graphics.bin"), "-o", F("sheet.png"), "--rom", F("game.smc")});
    ASSERT_EQ(Run.Code, ExitDone) << Run.Err;
    EXPECT_NE(Run.Out.find("each tile in the palette the map uses it with most (palette 7 for the "
                           "24 tiles the map does not use)"),
              std::string::npos)
        << Run.Out;
    Result<TPngImage> Png = DecodePng(ReadFile(F("sheet.png")), "sheet.png", 128, 512);
    ASSERT_TRUE(Png) << Png.error();
    // The comparisons below use Indices and positions in the colour table, which mean something
    // only for a picture that has a palette.
    ASSERT_TRUE(Png.value().Indexed);
    // The colour table: the eight palettes as blocks of 16.
    ASSERT_EQ(Png.value().Colours.size(), 128u);
    for (int P = 0; P < 8; ++P) {
        for (int Number = 0; Number < 16; ++Number) {
            // Colour n of palette P sits at 16 P + n, the same number as the entry it shows, so a
            // pixel's index carries both its palette and its colour number.
            EXPECT_EQ(Png.value().Colours[16 * P + Number] & 0xFFFFFFu,
                      EditorColour(Loaded.value().Palette, P, Number))
                << P << " " << Number;
        }
    }
    // Every pixel: 16 P + its colour number, P its tile's palette.
    const std::vector<uint8_t> Tiles = PatternTiles();
    // The 65,536 pixels are counted and not checked one at a time, so a wrong sheet gives a single
    // message with the number of wrong pixels.
    int Wrong = 0;
    for (int Y = 0; Y < 512; ++Y) {
        for (int X = 0; X < 128; ++X) {
            // The sheet is 16 tiles wide: the pixel at X = 72, Y = 0 belongs to tile 9, the one at
            // X = 11, Y = 10 to tile 17.
            const int Tile = 16 * (Y / 8) + X / 8;
            // Tile 9's top-left pixel has colour number 9 and palette 2, so its index must be 16 *
            // 2 + 9 = 41.
            const int Expected = 16 * PaletteOf(Tile) + Tiles[64 * Tile + 8 * (Y % 8) + X % 8];
            Wrong += Png.value().Indices[128 * Y + X] != Expected;
        }
    }
    EXPECT_EQ(Wrong, 0);
    // And from-png reads the sheet back to the same bytes.
    Done({"graphics", "from-png", F("sheet.png"), "-o", F("back.bin")});
    // The indices go up to 127 here, yet the file must hold 0 to 15 again: the palette part has to
    // be dropped, so that 41 comes back as 9.
    EXPECT_EQ(ReadFile(F("back.bin")), Tiles);
}

TEST_F(CliGraphics, ALongerGraphicsFileIsReadAsTheEditorReadsIt) {
    // The two extra bytes are 0xFF, which is no 4bpp colour number. The command can succeed only
    // if the check for numbers above 15 stops after the first 65,536 bytes.
    WriteFile(F("long.bin"), Concat(PatternTiles(), {0xFF, 0xFF}));
    test::TCommandRun Run =
        RunVormelMap({"graphics", "to-4bpp", F("long.bin"), "-o", F("planar.bin")});
    ASSERT_EQ(Run.Code, ExitDone) << Run.Err;
    // The notice goes to the error output although the exit code is ExitDone, so text there does
    // not by itself mean a refusal.
    EXPECT_NE(Run.Err.find("only its first 65,536 bytes are used"), std::string::npos);
    Done({"graphics", "from-4bpp", F("planar.bin"), "--at", "0", "-o", F("back.bin")});
    EXPECT_EQ(ReadFile(F("back.bin")), PatternTiles());
}

// A ROM whose map puts the joining tiles together (streams in bank 5, where they have room).
std::vector<uint8_t> JoiningRom(const test::TJoiningTiles& Joining) {
    test::TRomRecipe Recipe = ColouredRecipe();
    Recipe.PlaneBank = 0x05;
    return test::BuildRomWithPlanes(Recipe, Joining.Planes);
}

// Prepares one ROM and the tiles its map is drawn with; each test then varies the video memory
// dump and, if it wants, the screenshot.
class CliVramBase : public CliGraphics {
protected:
    void SetUp() override {
        WriteFile(F("game.smc"), JoiningRom(Joining));
        WriteFile(F("expected.bin"), Joining.Tiles);
    }
    // Returns the run unchecked, since callers expect success as well as refusal. It overwrites
    // vram.bin but leaves an earlier graphics.bin in place, so a test that expects no output after
    // a successful run must remove that file first.
    test::TCommandRun FindBase(const std::vector<uint8_t>& Dump,
                               const std::vector<std::string>& More = {}) {
        WriteFile(F("vram.bin"), Dump);
        std::vector<std::string> Args = {"graphics",    "from-vram", F("vram.bin"),
                                         "--base",      "auto",      "--rom",
                                         F("game.smc"), "-o",        F("graphics.bin")};
        // Extra options such as --screen go at the end, behind a command line that is already
        // complete.
        Args.insert(Args.end(), More.begin(), More.end());
        return RunVormelMap(Args);
    }
    // Initialised with the fixture, hence before SetUp, which writes its planes and tiles to the
    // files.
    const test::TJoiningTiles Joining = test::MakeJoiningTiles();
};

TEST_F(CliVramBase, AutoFindsTheTilesAtEachBaseAmongNoise) {
    for (int N = 0; N < 8; ++N) {
        // The eight bases lie 0x2000 apart and cover the 64 KiB. The tiles take 0x8000 bytes, so
        // from 0xA000, 0xC000 and 0xE000 they run past the top and have to wrap.
        const uint32_t Base = 0x2000u * N;
        SCOPED_TRACE(Base);
        test::TCommandRun Run = FindBase(test::VramWithTilesAt(Joining.Tiles, Base, 300 + N));
        ASSERT_EQ(Run.Code, ExitDone) << Run.Err;
        // A clear result comes without any notice; the scores belong to the normal output.
        EXPECT_EQ(Run.Err, "");
        EXPECT_EQ(ReadFile(F("graphics.bin")), Joining.Tiles);
        // Every base with its score, then the one kept.
        for (int K = 0; K < 8; ++K) {
            // The string serves as a table of the first hex digit: K = 5 picks 'A', which gives
            // 0xA000.
            const std::string Line =
                "Character base 0x" + std::string(1, "02468ACE"[K]) + "000: score ";
            EXPECT_NE(Run.Out.find(Line), std::string::npos) << Run.Out;
        }
        const std::string Kept = "Kept character base 0x" + std::string(1, "02468ACE"[N]) +
                                 "000, which draws the map of " + F("game.smc") + " most smoothly";
        EXPECT_NE(Run.Out.find(Kept), std::string::npos) << Run.Out;
    }
}

// Two ways to have no clear winner: two bases that draw the map equally well, and no base that
// draws anything. Both must be refused with a hint to name the base by hand.
TEST_F(CliVramBase, AutoRefusesWhenTheDumpDoesNotTellTheBasesApart) {
    // The same tiles at 0x4000 and at 0xC000; then empty video memory.
    std::vector<uint8_t> Twice = test::VramWithTilesAt(Joining.Tiles, 0x4000, 1);
    // Copies 0x4000 to 0xBFFF onto 0xC000 to 0xFFFF and then 0x0000 to 0x3FFF. Source and target
    // together fill the memory without overlapping, so the copy never reads a byte it has already
    // replaced.
    for (size_t At = 0; At < 0x8000; ++At) Twice[(0xC000 + At) % 0x10000] = Twice[0x4000 + At];
    const std::vector<uint8_t> Blank(65536, 0);
    struct TCase {
        // A reference, so the three cases with the same dump do not copy it; Twice and Blank are
        // declared before the table and outlive it.
        const std::vector<uint8_t>& Dump;
        const char* Problem;
    };
    // The first three cases look for three parts of one message, because the scores between them
    // are not fixed by the test.
    const TCase Cases[] = {
        {Twice, "vram.bin: the best two character bases, 0x4000 (score "},
        {Twice, ") and 0xC000 (score "},
        {Twice, "draw the map within 5 % as smoothly"},
        {Blank, "at every character base the tiles the map uses are blank or of one colour"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Problem);
        test::TCommandRun Run = FindBase(Case.Dump);
        EXPECT_EQ(Run.Code, ExitRefused);
        EXPECT_NE(Run.Err.find(Case.Problem), std::string::npos) << Run.Err;
        EXPECT_NE(Run.Err.find("Give the base with --base"), std::string::npos) << Run.Err;
        EXPECT_NE(Run.Err.find("Nothing was written."), std::string::npos) << Run.Err;
        // The scores are printed even when no base is kept, so that the user has something to
        // choose by.
        EXPECT_NE(Run.Out.find("Character base 0xE000: "), std::string::npos) << Run.Out;
        EXPECT_FALSE(std::filesystem::exists(F("graphics.bin")));
    }
}

// A screenshot as an emulator saves it: 8-bit channels with the low three bits filled from the
// top ones, a sprite and a status bar over the map.
std::vector<uint8_t> Screenshot(const TPngImage& Map, int Row, int Column, int Width, int Height,
                                int Bar = 16) {
    std::vector<uint32_t> Pixels(static_cast<size_t>(Width) * Height);
    for (int Y = 0; Y < Height; ++Y) {
        for (int X = 0; X < Width; ++X) {
            // The column wraps at the map's 256 pixels: with Column = 77, X = 179 reads column 0.
            // The row does not wrap, so Row + Height must stay within the picture's height.
            uint32_t Pixel = Map.Pixels[(Row + Y) * 256 + (Column + X) % 256];
            // Copies the top three bits of each channel into its low three: 0x88 becomes 0x8C and
            // 0xF8 becomes 0xFF. The mask drops bits shifted in from the neighbouring channel. As
            // this is an OR, it needs the low bits to be zero beforehand.
            Pixel |= (Pixel >> 5) & 0x070707u;
            // The bar takes the bottom Bar rows and the sprite is 16 pixels wide and 24 high;
            // callers use these sizes to work out how many pixels still equal the map.
            if (Y >= Height - Bar || (X >= 40 && X < 56 && Y >= 100 && Y < 124)) Pixel = 0xFF00FF;
            Pixels[static_cast<size_t>(Y) * Width + X] = Pixel;
        }
    }
    return EncodePng(TSurface{Pixels.data(), Width, Height}).value();
}

TEST_F(CliVramBase, ScreenKeepsTheBaseTheScreenshotShowsAndSaysWhere) {
    // The reference picture is drawn by the export command from the same ROM and the same tiles,
    // so pixels can be compared exactly apart from what Screenshot lays over them.
    Done({"export", F("game.smc"), "--graphics", F("expected.bin"), "-o", F("map.png")});
    Result<TPngImage> Map = DecodePng(ReadFile(F("map.png")), "map.png", 256, 2048);
    ASSERT_TRUE(Map) << Map.error();
    // 256 x 224 from map row 1,005 (not a multiple of 8) and column 77, wrapping at the right.
    WriteFile(F("shot.png"), Screenshot(Map.value(), 1005, 77, 256, 224));
    // 57,344 pixels less 4,096 under the bar and 384 under the sprite leave 52,864. That is
    // 92.1875 %, which the report must give as 92.1, so the share is cut and not rounded.
    const int Equal = 256 * 224 - 256 * 16 - 16 * 24;
    test::TCommandRun Run =
        FindBase(test::VramWithTilesAt(Joining.Tiles, 0xA000, 8), {"--screen", F("shot.png")});
    ASSERT_EQ(Run.Code, ExitDone) << Run.Err;
    EXPECT_EQ(ReadFile(F("graphics.bin")), Joining.Tiles);
    const std::string Share = test::Grouped(Equal) +
                              " of 57,344 pixels equal (92.1 %) with the "
                              "picture's top-left pixel on map pixel row 1005, column 77";
    EXPECT_NE(Run.Out.find("Character base 0xA000: " + Share), std::string::npos) << Run.Out;
    EXPECT_NE(Run.Out.find("Kept character base 0xA000, whose drawing of the map " + F("shot.png") +
                           " shows from map pixel row 1005, column 77 on, 92.1 % of its pixels"),
              std::string::npos)
        << Run.Out;

    // A status bar over all but 40 rows leaves too little of the map.
    WriteFile(F("covered.png"), Screenshot(Map.value(), 1005, 77, 256, 224, 184));
    // The successful run above left this file; without the removal the check that nothing was
    // written would fail.
    std::filesystem::remove(F("graphics.bin"));
    Run = FindBase(test::VramWithTilesAt(Joining.Tiles, 0xA000, 8), {"--screen", F("covered.png")});
    EXPECT_EQ(Run.Code, ExitRefused);
    EXPECT_NE(Run.Err.find(F("covered.png") + " equals the map drawn from " + F("vram.bin") +
                           " in at most 17.8 % of its pixels (character base 0xA000, at row 1005, "
                           "column 77), too few"),
              std::string::npos)
        << Run.Err;
    EXPECT_FALSE(std::filesystem::exists(F("graphics.bin")));

    // A picture of nothing but one colour, or of noise, cannot be placed.
    std::vector<uint32_t> Plain(256 * 224, 0x102030);
    WriteFile(F("plain.png"), EncodePng(TSurface{Plain.data(), 256, 224}).value());
    std::vector<uint32_t> Other(256 * 224);
    // Multiplying by a large odd number scatters neighbouring pixels over the colour range, and
    // the mask clears the low three bits of each channel.
    for (size_t i = 0; i < Other.size(); ++i)
        Other[i] = static_cast<uint32_t>(i * 2654435761u) & 0xF8F8F8;
    WriteFile(F("other.png"), EncodePng(TSurface{Other.data(), 256, 224}).value());
    for (const char* Name : {"plain.png", "other.png"}) {
        // Removing a file that does not exist is no error for std::filesystem, so this works in
        // every round.
        std::filesystem::remove(F("graphics.bin"));
        Run = FindBase(test::VramWithTilesAt(Joining.Tiles, 0xA000, 8), {"--screen", F(Name)});
        EXPECT_EQ(Run.Code, ExitRefused) << Name;
        EXPECT_NE(Run.Err.find(F(Name) + " shows no run of 16 pixels"), std::string::npos)
            << Run.Err;
        EXPECT_FALSE(std::filesystem::exists(F("graphics.bin")));
    }
}

// Makes a picture that does have a palette, so the sheets of wrong size built with it can be
// refused for their size and not for lacking one.
std::vector<uint8_t> IndexedPng(int Width, int Height, uint8_t Index, int At = -1,
                                uint8_t AtIndex = 0) {
    std::vector<uint8_t> Indices(static_cast<size_t>(Width) * Height, Index);
    if (At >= 0) Indices[At] = AtIndex;
    std::vector<uint32_t> Colours(256);
    for (int i = 0; i < 256; ++i) Colours[i] = 0x010203u * i;
    return EncodeIndexedPng(Width, Height, Indices, Colours).value();
}

// Lays out all inputs before the cases run. Most are wrong in one respect, often by a single byte,
// row or column, so that a case meets the check it is meant for.
class CliGraphicsRefusal : public CliGraphics {
protected:
    void SetUp() override {
        WriteFile(F("graphics.bin"), PatternTiles());
        WriteFile(F("planar.bin"), PatternPlanar());
        WriteFile(F("short-planar.bin"), std::vector<uint8_t>(32767, 0));
        // One byte below and one above the 65,536 bytes of a dump, to pin the size exactly from
        // both sides.
        WriteFile(F("vram-short.bin"), std::vector<uint8_t>(65535, 0));
        WriteFile(F("vram-long.bin"), std::vector<uint8_t>(65537, 0));
        WriteFile(F("short-tiles.bin"), std::vector<uint8_t>(65535, 0));
        std::vector<uint8_t> High = PatternTiles();
        // Byte 64 * 5 + 8 * 6 + 2 = 370. The value 16 is the smallest that four bits cannot hold,
        // and the message must turn the offset back into tile and pixel.
        High[64 * 5 + 8 * 6 + 2] = 16;  // tile 5, pixel (2, 6)
        WriteFile(F("high.bin"), High);
        WriteFile(F("narrow.png"), IndexedPng(127, 512, 0));
        WriteFile(F("short.png"), IndexedPng(128, 511, 0));
        WriteFile(F("wide.png"), IndexedPng(256, 512, 0));
        // Exactly the size of a tile sheet, so the missing palette is the one thing from-png can
        // refuse.
        std::vector<uint32_t> Pixels(128 * 512, 0x000000);
        WriteFile(F("rgb.png"), EncodePng(TSurface{Pixels.data(), 128, 512}).value());
        WriteFile(F("text.png"), {'n', 'o', ' ', 'p', 'n', 'g'});
        // A dump without its header whose bytes name no map: refused with the hint.
        WriteFile(F("dump.sfc"), std::vector<uint8_t>(0x80000, 0x11));
        // 1,024 bytes end long before 0x8000, where $01:8000 lies in a file without a header.
        WriteFile(F("tiny.sfc"), std::vector<uint8_t>(1024, 0));
        WriteFile(F("game.smc"),
                  test::BuildRomWithPlanes(ColouredRecipe(), test::MakeVariedPlanes()));
        // Of the right size, so the cases with a bad screenshot or ROM are not stopped by the size
        // of the dump.
        WriteFile(F("vram.bin"), std::vector<uint8_t>(65536, 0x3C));
        // One buffer large enough for both pictures; the smaller one uses its first 256 * 223
        // pixels. One is a row short of the console's screen, the other too wide.
        std::vector<uint32_t> Shot(1025 * 224, 0x123456);
        WriteFile(F("small.png"), EncodePng(TSurface{Shot.data(), 256, 223}).value());
        WriteFile(F("huge.png"), EncodePng(TSurface{Shot.data(), 1025, 224}).value());
    }
};

// Runs each command line in the prepared folder and compares exit code, output, message and
// folder. Several cases also fix which check comes first, because their input would fail a later
// one as well.
TEST_F(CliGraphicsRefusal, EveryRefusalNamesTheFileAndWritesNothing) {
    struct TCase {
        std::vector<std::string> Args;  // "@name": the file name in the test folder
        int Code;
        const char* Named;  // the file the message names; nullptr for a command-line error
        const char* Problem;
    };
    // A bad option wins over a bad file: planar.bin is no full dump and dump.sfc no usable ROM,
    // yet their command-line errors must give ExitUsage. Offset 0x7FFFFFFF plus 32,768 exceeds a
    // signed 32-bit number and must still count as too short. Base 0x1000 is inside the memory but
    // no multiple of 0x2000, while 0x10000 is a multiple but outside.
    const TCase Cases[] = {
        // from-4bpp
        {{"graphics", "from-4bpp", "@short-planar.bin", "--at", "0", "-o", "@new.bin"},
         ExitRefused,
         "short-planar.bin",
         "32,767 bytes long, too short for the 32,768 bytes"},
        {{"graphics", "from-4bpp", "@planar.bin", "--at", "1", "-o", "@new.bin"},
         ExitRefused,
         "planar.bin",
         "from offset 0x1 ($00:8001) on (they end at 0x8001)"},
        {{"graphics", "from-4bpp", "@planar.bin", "--at", "0x7FFFFFFF", "-o", "@new.bin"},
         ExitRefused,
         "planar.bin",
         "too short"},
        {{"graphics", "from-4bpp", "@tiny.sfc", "--at", "$01:8000", "-o", "@new.bin"},
         ExitRefused,
         "tiny.sfc",
         "has no copier header (its size, 1,024 bytes, is a multiple of 1,024), so $01:8000 is "
         "its byte 0x8000. Nothing was written."},
        {{"graphics", "from-4bpp", "@missing.bin", "--at", "0", "-o", "@new.bin"},
         ExitRefused,
         "missing.bin",
         "Cannot open file"},
        {{"graphics", "from-4bpp", "@planar.bin", "--at", "0", "-o", "@planar.bin"},
         ExitRefused,
         "planar.bin",
         "is the input file"},
        {{"graphics", "from-4bpp", "@planar.bin", "--at", "zero", "-o", "@new.bin"},
         ExitUsage,
         nullptr,
         "--at 'zero' is no offset"},
        {{"graphics", "from-4bpp", "@planar.bin", "--at", "$01:7000", "-o", "@new.bin"},
         ExitUsage,
         nullptr,
         "names no ROM byte"},
        {{"graphics", "from-4bpp", "@planar.bin", "-o", "@new.bin"},
         ExitUsage,
         nullptr,
         "needs --at"},
        {{"graphics", "from-4bpp", "@planar.bin", "--at", "0"}, ExitUsage, nullptr, "needs -o"},
        // from-vram
        {{"graphics", "from-vram", "@vram-short.bin", "--base", "0", "-o", "@new.bin"},
         ExitRefused,
         "vram-short.bin",
         "65,535 bytes long, but a dump of the video memory holds exactly 65,536 bytes"},
        {{"graphics", "from-vram", "@vram-long.bin", "--base", "0", "-o", "@new.bin"},
         ExitRefused,
         "vram-long.bin",
         // Refused by the read's cap before a byte is read; the size is named either way.
         "65,537 bytes long"},
        {{"graphics", "from-vram", "@planar.bin", "--base-word", "0", "-o", "@planar.bin"},
         ExitRefused,
         "planar.bin",
         "is the input file"},
        {{"graphics", "from-vram", "@planar.bin", "-o", "@new.bin"},
         ExitUsage,
         nullptr,
         "needs --base or --base-word"},
        {{"graphics", "from-vram", "@planar.bin", "--base", "0", "--base-word", "0", "-o",
          "@new.bin"},
         ExitUsage,
         nullptr,
         "not both"},
        {{"graphics", "from-vram", "@planar.bin", "--base", "0x1000", "-o", "@new.bin"},
         ExitUsage,
         nullptr,
         "--base 0x1000 is no character base"},
        {{"graphics", "from-vram", "@planar.bin", "--base", "0x10000", "-o", "@new.bin"},
         ExitUsage,
         nullptr,
         "outside the 64 KiB"},
        {{"graphics", "from-vram", "@planar.bin", "--base-word", "0x800", "-o", "@new.bin"},
         ExitUsage,
         nullptr,
         "--base-word 0x800 is no character base"},
        {{"graphics", "from-vram", "@planar.bin", "--base", "$01:8000", "-o", "@new.bin"},
         ExitUsage,
         nullptr,
         "is no number"},
        // from-vram --base auto
        {{"graphics", "from-vram", "@vram.bin", "--base", "auto", "-o", "@new.bin"},
         ExitUsage,
         nullptr,
         "--base auto needs --rom"},
        {{"graphics", "from-vram", "@vram.bin", "--base", "0", "--rom", "@game.smc", "-o",
          "@new.bin"},
         ExitUsage,
         nullptr,
         "--rom goes with --base auto only"},
        {{"graphics", "from-vram", "@vram.bin", "--base-word", "0", "--screen", "@small.png", "-o",
          "@new.bin"},
         ExitUsage,
         nullptr,
         "--screen goes with --base auto only"},
        {{"graphics", "from-vram", "@vram.bin", "--base", "auto", "--base-word", "0", "--rom",
          "@game.smc", "-o", "@new.bin"},
         ExitUsage,
         nullptr,
         "not both"},
        {{"graphics", "from-vram", "@vram.bin", "--base", "auto", "--rom", "@game.smc", "--screen",
          "@small.png", "-o", "@new.bin"},
         ExitRefused,
         "small.png",
         "is 256 x 223 pixels, smaller than the 256 x 224 of the console's screen"},
        {{"graphics", "from-vram", "@vram.bin", "--base", "auto", "--rom", "@game.smc", "--screen",
          "@huge.png", "-o", "@new.bin"},
         ExitRefused,
         "huge.png",
         "1025 x 224 pixels, larger than"},
        {{"graphics", "from-vram", "@vram.bin", "--base", "auto", "--rom", "@game.smc", "--screen",
          "@text.png", "-o", "@new.bin"},
         ExitRefused,
         "text.png",
         "is not a PNG picture"},
        {{"graphics", "from-vram", "@vram.bin", "--base", "auto", "--rom", "@game.smc", "--screen",
          "@small.png", "-o", "@small.png"},
         ExitRefused,
         "small.png",
         "is the input file"},
        {{"graphics", "from-vram", "@vram.bin", "--base", "auto", "--rom", "@dump.sfc", "-o",
          "@new.bin"},
         ExitRefused,
         "dump.sfc",
         "$11:1111 is not a ROM address"},
        {{"graphics", "from-vram", "@vram-short.bin", "--base", "auto", "--rom", "@game.smc", "-o",
          "@new.bin"},
         ExitRefused,
         "vram-short.bin",
         "65,535 bytes long, but a dump of the video memory holds exactly 65,536 bytes"},
        // from-png
        {{"graphics", "from-png", "@rgb.png", "-o", "@new.bin"},
         ExitRefused,
         "rgb.png",
         "has no palette"},
        {{"graphics", "from-png", "@narrow.png", "-o", "@new.bin"},
         ExitRefused,
         "narrow.png",
         "is 127 x 512 pixels, but a tile sheet is 128 x 512"},
        {{"graphics", "from-png", "@short.png", "-o", "@new.bin"},
         ExitRefused,
         "short.png",
         "is 128 x 511 pixels"},
        {{"graphics", "from-png", "@wide.png", "-o", "@new.bin"},
         ExitRefused,
         "wide.png",
         "256 x 512"},
        {{"graphics", "from-png", "@text.png", "-o", "@new.bin"},
         ExitRefused,
         "text.png",
         "is not a PNG picture"},
        {{"graphics", "from-png", "@graphics.bin", "-o", "@new.bin"},
         ExitRefused,
         "graphics.bin",
         "is not a PNG picture"},
        // to-png
        {{"graphics", "to-png", "@short-tiles.bin", "-o", "@new.png"},
         ExitRefused,
         "short-tiles.bin",
         "65,535 bytes long, but the tiles need 65,536 bytes"},
        {{"graphics", "to-png", "@high.bin", "-o", "@new.png"},
         ExitRefused,
         "high.bin",
         "tile 5, pixel (2, 6) holds colour number 16"},
        {{"graphics", "to-png", "@graphics.bin", "-o", "@new.png", "--rom", "@dump.sfc"},
         ExitRefused,
         "dump.sfc",
         "$11:1111 is not a ROM address"},
        {{"graphics", "to-png", "@graphics.bin", "-o", "@new.png", "--rom", "@missing.smc"},
         ExitRefused,
         "missing.smc",
         "Cannot open file"},
        {{"graphics", "to-png", "@graphics.bin", "-o", "@graphics.bin"},
         ExitRefused,
         "graphics.bin",
         "is the input file"},
        {{"graphics", "to-png", "@graphics.bin", "-o", "@new.png", "--palette", "7"},
         ExitUsage,
         nullptr,
         "--palette needs --rom"},
        {{"graphics", "to-png", "@graphics.bin", "-o", "@new.png", "--rom", "@dump.sfc",
          "--palette", "8"},
         ExitUsage,
         nullptr,
         "--palette '8' is no palette number (0 to 7)"},
        {{"graphics", "to-png", "@graphics.bin", "-o", "@new.png", "--rom", "@dump.sfc",
          "--palette", "-1"},
         ExitUsage,
         nullptr,
         "no palette number"},
        // to-4bpp
        {{"graphics", "to-4bpp", "@short-tiles.bin", "-o", "@new.bin"},
         ExitRefused,
         "short-tiles.bin",
         "65,535 bytes long"},
        {{"graphics", "to-4bpp", "@high.bin", "-o", "@new.bin"},
         ExitRefused,
         "high.bin",
         "holds colour number 16, but 4bpp tiles hold colour numbers 0 to 15 only"},
        {{"graphics", "to-4bpp", "@graphics.bin", "-o", "@graphics.bin"},
         ExitRefused,
         "graphics.bin",
         "is the input file"},
        // the family
        {{"graphics"}, ExitUsage, nullptr, "unknown command 'graphics'"},
        {{"graphics"},
         ExitUsage,
         nullptr,
         "'graphics' is followed by one of: from-4bpp, from-vram, from-state, from-png, to-png, "
         "to-4bpp"},
        {{"graphics", "from-gif", "@x.gif"},
         ExitUsage,
         nullptr,
         "unknown command 'graphics from-gif'"},
    };
    // Taken once, after SetUp and before the first command. A file left by one case would
    // therefore fail the later cases too, so the first failure is the one to look at.
    const auto Before = test::SnapshotFolder(Dir.Path());
    for (const TCase& Case : Cases) {
        // A copy, because the table is const and the names marked with @ have to become full
        // paths.
        std::vector<std::string> Args = Case.Args;
        for (std::string& Arg : Args) {
            if (Arg[0] == '@') Arg = Dir.File(Arg.substr(1));
        }
        SCOPED_TRACE(Case.Problem);
        test::TCommandRun Run = RunVormelMap(Args);
        EXPECT_EQ(Run.Code, Case.Code);
        // A refused command prints nothing on the normal output. The cases with --base auto are
        // refused before any base is scored, unlike those in CliVramBase, where the scores do
        // appear.
        EXPECT_EQ(Run.Out, "");
        // Errors in the command line concern no file, so there the problem text alone is checked.
        if (Case.Named) {
            EXPECT_NE(Run.Err.find(Dir.File(Case.Named)), std::string::npos) << Run.Err;
        }
        EXPECT_NE(Run.Err.find(Case.Problem), std::string::npos) << Run.Err;
        EXPECT_TRUE(test::SnapshotFolder(Dir.Path()) == Before);
    }
}

// A ROM address names the same byte of the image in a dump with its copier header and in one
// without, and the report says which form it read; a plain offset is a file offset in both.
TEST_F(CliGraphics, ARomAddressReadsTheSameTilesWithAndWithoutCopierHeader) {
    const std::vector<uint8_t> Planar = PatternPlanar();
    // 0x40000 is 262,144 bytes, a multiple of 1,024. The filler 0x5A differs from the header's
    // 0xAB, and a read that is 512 bytes off takes in filler and breaks the comparison at the end.
    std::vector<uint8_t> Image(0x40000, 0x5A);
    // Each bank maps 32 KiB from address 0x8000 up, so $01:8000 is byte 0x8000 of the image.
    std::copy(Planar.begin(), Planar.end(), Image.begin() + 0x8000);
    WriteFile(F("game.sfc"), Image);
    // 512 bytes in front move the tiles to file offset 0x8200; the size becomes 262,656, which is
    // 512 more than a multiple of 1,024.
    WriteFile(F("game.smc"), Concat(std::vector<uint8_t>(512, 0xAB), Image));
    WriteFile(F("game.bin"), Concat(Image, {1, 2, 3}));  // a size of neither form
    struct TCase {
        const char* File;
        const char* At;
        const char* Where;  // as the report writes the offset
        const char* Form;   // the line that says which form was read; empty for a plain offset
    };
    // The address is quoted as typed in the line about the header but written with two bank digits
    // in the offset, as the $1:8000 case shows. The last two cases name the same bytes by plain
    // offset and must not mention a header.
    const TCase Cases[] = {
        {"game.smc", "$01:8000", "0x8200 ($01:8000)",
         " has a 512-byte copier header (its size, 262,656 bytes, is 512 more than a multiple of "
         "1,024), so $01:8000 is its byte 0x8200.\n"},
        {"game.sfc", "$01:8000", "0x8000 ($01:8000)",
         " has no copier header (its size, 262,144 bytes, is a multiple of 1,024), so $01:8000 is "
         "its byte 0x8000.\n"},
        {"game.bin", "$1:8000", "0x8000 ($01:8000)",
         " is taken to have no copier header (its size, 262,147 bytes, is neither a multiple of "
         "1,024 nor 512 more than one), so $1:8000 is its byte 0x8000.\n"},
        {"game.smc", "0x8200", "0x8200 ($01:8000)", ""},
        {"game.sfc", "0x8000", "0x8000 ($01:8000)", ""},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.File) + " " + Case.At);
        test::TCommandRun Run = RunVormelMap(
            {"graphics", "from-4bpp", F(Case.File), "--at", Case.At, "-o", F("g.bin")});
        ASSERT_EQ(Run.Code, ExitDone) << Run.Err;
        EXPECT_EQ(Run.Err, "");
        const std::string Wrote = "Wrote " + F("g.bin") +
                                  " (65,536 bytes: 1,024 tiles of 8 x 8 colour numbers) from " +
                                  F(Case.File) + " at " + Case.Where + "\n";
        // The whole output is compared, so an extra line fails as well. *Case.Form is the first
        // character, zero for an empty string, in which case no second line is expected.
        EXPECT_EQ(Run.Out, Wrote + (*Case.Form ? F(Case.File) + Case.Form : std::string()));
        Done({"graphics", "to-4bpp", F("g.bin"), "-o", F("back.bin")});
        // The report could name the right offset while other bytes were read; turning the tiles
        // back into planar form checks the bytes themselves.
        EXPECT_EQ(ReadFile(F("back.bin")), Planar);
    }
}

}  // namespace
}  // namespace vormel
