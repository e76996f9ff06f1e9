/*
 * Checks the drawing of single tiles, single cells and the whole map into a 32-bit surface. A draw
 * takes 64 colour numbers from the tile store, mirrors them through the two shared buffers and
 * looks each up in the palette. The first tests use patterns whose pixels reveal their source; the
 * later ones compare random input with a step-by-step reference draw. What is left in the buffers
 * and in the current entry is checked as well as the pixels, so a faster drawing path has to
 * reproduce those too.
 */
#include "render/rasteriser.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "render/reference_draw.h"

namespace vormel {
namespace {

using test::Entry;
using test::TReferenceDraw;

// Heap-allocated with their exact sizes, so that a read past the tile store or the palette
// table is caught by the address sanitizer.
struct TDrawFixture {
    std::unique_ptr<TTileStore> Store = std::make_unique<TTileStore>();
    std::unique_ptr<TPaletteTable> Palette = std::make_unique<TPaletteTable>();
    // The context refers to these buffers, so a test can set them before a draw and inspect them
    // after it. They carry over from one draw to the next.
    TTileBuffer TileBuffer{};
    TTileBuffer FlipBuffer{};
    TDrawContext Context() { return {*Store, *Palette, TileBuffer, FlipBuffer}; }
};

// Entry n gets a colour that no other entry has and that is never black.
void FillDistinctPalette(TPaletteTable& Table) {
    // The low byte of N separates entries 1 to 255. Entry 256 has low byte 0 and is told apart by
    // its second byte, 0x81 instead of 0x80.
    for (int N = 1; N <= PaletteEntries; ++N) {
        Table.Entry(N) = {static_cast<uint8_t>(N), static_cast<uint8_t>(0x80 | (N >> 8)), 0x11};
    }
}

// Number must be 1 to 256. Callers handle the numbers without an entry themselves, since those are
// drawn as 0.
uint32_t PixelOf(const TPaletteTable& Table, int Number) {
    const TPaletteColor& C = Table.Entry(Number);
    return C.Blue + 256u * C.Green + 65536u * C.Red;
}

// Memory must stay declared before Surface: members are initialised in that order, and Surface
// takes its pointer from Memory. A copy of this struct would keep a Surface that points at the
// first object's pixels.
struct TPixels {
    std::vector<uint32_t> Memory;
    TSurface Surface;
    TPixels(int Width, int Height, uint32_t Fill = 0xFFFFFFFF)
        : Memory(static_cast<size_t>(Width) * Height, Fill),
          Surface{Memory.data(), Width, Height} {}
};

TEST(Rasteriser, PixelIsBluePlusGreenTimes256PlusRedTimes65536) {
    TDrawFixture F;
    // The fresh store is all zeros, so tile 0 has colour 0 throughout, and with palette 1 that is
    // entry 16 * 1 + 0 = 16. The surface starts as 0xFFFFFFFF, so the top byte must be written as
    // 0.
    F.Palette->Entry(16) = {0x12, 0x34, 0x56};
    TPixels Out(8, 8);
    DrawTile(F.Context(), Entry(0, 1), Out.Surface, 0, 0);
    for (uint32_t Pixel : Out.Memory) EXPECT_EQ(Pixel, 0x00563412u);
}

TEST(Rasteriser, MirroringTakesThePixelFromTheMirroredPosition) {
    struct Case {
        uint8_t FlipX, FlipY;
        int (*SourceX)(int);
        int (*SourceY)(int);
    };
    const auto Same = [](int V) { return V; };
    const auto Mirrored = [](int V) { return 7 - V; };
    const Case Cases[] = {
        {0, 0, Same, Same},
        {1, 0, Mirrored, Same},
        {0, 1, Same, Mirrored},
        {1, 1, Mirrored, Mirrored},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << "FlipX " << int{C.FlipX} << " FlipY " << int{C.FlipY});
        TDrawFixture F;
        FillDistinctPalette(*F.Palette);
        // Pixel (x, y) of tile 5 has colour number 8y + x: every pixel tells where it came from.
        for (int I = 0; I < TileBytes; ++I) F.Store->Bytes[5 * TileBytes + I] = uint8_t(I);
        TPixels Out(8, 8);
        DrawTile(F.Context(), Entry(5, 2, C.FlipX, C.FlipY), Out.Surface, 0, 0);
        TTileBuffer Expected;
        for (int Y = 0; Y < 8; ++Y) {
            for (int X = 0; X < 8; ++X) {
                // With Flip X, the pixel at (1, 0) comes from x = 6, so it has colour number 6
                // and, in palette 2, shows entry 38. The colours reach 63 and so run on into later
                // palette rows, which keeps all 64 pixels distinct.
                const int Colour = 8 * C.SourceY(Y) + C.SourceX(X);
                EXPECT_EQ(Out.Surface.At(X, Y), PixelOf(*F.Palette, 32 + Colour)) << X << "," << Y;
                Expected[8 * Y + X] = uint8_t(Colour);
            }
        }
        // The working copy ends holding the tile as drawn.
        EXPECT_EQ(F.TileBuffer, Expected);
    }
}

TEST(Rasteriser, TileNumberSelectsItsSixtyFourBytes) {
    struct Case {
        uint16_t Tile;
        int FirstByte;
    };
    // A tile number past 1,023 names no tile; it wraps to its low ten bits rather than
    // reading past the store.
    const Case Cases[] = {{0, 0}, {1, 64}, {1023, 65472}, {1024, 0}, {0xFFFF, 65472}};
    TDrawFixture F;
    FillDistinctPalette(*F.Palette);
    // The sum is at most 6 + 8 = 14, so colours stay inside palette 3's row, entries 48 to 63. The
    // second term depends on the tile number and helps tell tiles apart.
    for (int I = 0; I < TileStoreSize; ++I) F.Store->Bytes[I] = uint8_t(I % 7 + (I >> 6) % 9);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Tile);
        TPixels Out(8, 8);
        DrawTile(F.Context(), Entry(C.Tile, 3), Out.Surface, 0, 0);
        for (int I = 0; I < TileBytes; ++I) {
            const int Colour = F.Store->Bytes[C.FirstByte + I];
            EXPECT_EQ(Out.Surface.At(I % 8, I / 8), PixelOf(*F.Palette, 48 + Colour)) << I;
        }
    }
}

// Entries run from 1 to 256, and a number outside that range draws black. Palette 1 with colour
// 240 gives 16 + 240 = 256, the last entry; colour 241 gives 257 and so black. The row is not
// limited to 16 colours: palette 0 with colour 16 is the same entry as palette 1 with colour 0.
TEST(Rasteriser, ColourOfPaletteAndColourNumberIsEntrySixteenPPlusColour) {
    struct Case {
        uint8_t Palette;
        uint8_t Colour;
        int Entry;  // 0: no such entry, drawn black
    };
    const Case Cases[] = {
        {0, 0, 0},  // entry 0 does not exist
        {0, 1, 1},
        {0, 15, 15},
        {1, 0, 16},  // colour 0 is no transparency: it draws entry 16
                     // P
        {4, 0, 64},
        {7, 0, 112},
        {7, 15, 127},
        {0, 16, 16},  // colour numbers above 15 reach
                      // into the next row
        {0, 255, 255},
        {1, 240, 256},
        {1, 241, 0},
        {7, 200, 0},
        {15, 15, 255},
        {15, 16, 256},
        {16, 0, 256},  // the only entry that palette 16 reaches
        {16, 1, 0},
        {17, 0, 0},
        {255, 15, 0},
        {255, 255, 0},
    };
    TDrawFixture F;
    FillDistinctPalette(*F.Palette);
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message()
                     << "palette " << int{C.Palette} << " colour " << int{C.Colour});
        // One colour fills the tile, so all 64 pixels must agree, wherever in a row a lookup is
        // done.
        for (int I = 0; I < TileBytes; ++I) F.Store->Bytes[9 * TileBytes + I] = C.Colour;
        TPixels Out(8, 8);
        DrawTile(F.Context(), Entry(9, C.Palette), Out.Surface, 0, 0);
        const uint32_t Expected = C.Entry == 0 ? 0u : PixelOf(*F.Palette, C.Entry);
        for (uint32_t Pixel : Out.Memory) EXPECT_EQ(Pixel, Expected);
    }
}

// Source and target are the same buffer here. A plain copying loop would fail: it writes pixel 7
// over pixel 0, then reads pixel 0 again when it needs the old value for position 7.
TEST(Rasteriser, FlipsWorkInPlace) {
    TTileBuffer Tile;
    for (int I = 0; I < TileBytes; ++I) Tile[I] = uint8_t(I);
    TTileBuffer X = Tile;
    FlipTileX(X, X);
    TTileBuffer Y = Tile;
    FlipTileY(Y, Y);
    for (int Row = 0; Row < 8; ++Row) {
        for (int Col = 0; Col < 8; ++Col) {
            EXPECT_EQ(X[8 * Row + Col], 8 * Row + (7 - Col));
            EXPECT_EQ(Y[8 * Row + Col], 8 * (7 - Row) + Col);
        }
    }
}

TEST(Rasteriser, DrawTouchesOnlyItsBlockAndClipsAtTheEdges) {
    TDrawFixture F;
    FillDistinctPalette(*F.Palette);
    for (int I = 0; I < TileBytes; ++I) F.Store->Bytes[TileBytes + I] = uint8_t(I);
    // The list has a block fully inside, blocks cut at an edge or corner, and two that just miss:
    // (-8, 0) ends at x = -1 and (0, 24) starts below the last row. The extreme positions would
    // overflow an int if 7 were added to the largest, or the smallest were negated, before
    // clipping. The smallest is written as a subtraction because 2147483648 does not fit an int.
    const int Positions[][2] = {{3, 4},
                                {-3, 2},
                                {17, -5},
                                {18, 18},
                                {-8, 0},
                                {0, 24},
                                {-2147483647 - 1, 0},
                                {2147483647, 2147483647}};
    for (const auto& P : Positions) {
        SCOPED_TRACE(testing::Message() << P[0] << "," << P[1]);
        // Guard words before and after the surface's memory must survive.
        std::vector<uint32_t> Memory(64 + 24 * 24 + 64, 0xEEEEEEEE);
        // The surface starts 64 words into the memory, so a block drawn slightly too far left or
        // up lands in the guard words instead of outside the vector.
        TSurface Surface{Memory.data() + 64, 24, 24};
        TPixels Expected(24, 24, 0xEEEEEEEE);
        TReferenceDraw Reference{*F.Store, *F.Palette};
        DrawTile(F.Context(), Entry(1, 1, 1, 0), Surface, P[0], P[1]);
        Reference.Draw(Entry(1, 1, 1, 0), Expected.Surface, P[0], P[1]);
        EXPECT_EQ(std::vector<uint32_t>(Memory.begin() + 64, Memory.end() - 64), Expected.Memory);
        for (int I = 0; I < 64; ++I) {
            EXPECT_EQ(Memory[I], 0xEEEEEEEE);
            EXPECT_EQ(Memory[Memory.size() - 1 - I], 0xEEEEEEEE);
        }
    }
}

TEST(Rasteriser, DrawCellDrawsIntoTheCellsBlockOfTheMap) {
    TDrawFixture F;
    FillDistinctPalette(*F.Palette);
    for (int I = 0; I < TileBytes; ++I) F.Store->Bytes[7 * TileBytes + I] = uint8_t(I);
    const int Cells[][2] = {{0, 0}, {31, 0}, {5, 100}, {31, 255}};
    for (const auto& C : Cells) {
        TPixels Map(MapSurfaceWidth, MapSurfaceHeight, 0xEEEEEEEE);
        TPixels Block(8, 8);
        DrawCell(F.Context(), Entry(7, 6, 0, 1), Map.Surface, C[0], C[1]);
        DrawTile(F.Context(), Entry(7, 6, 0, 1), Block.Surface, 0, 0);
        for (int Y = 0; Y < MapSurfaceHeight; ++Y) {
            for (int X = 0; X < MapSurfaceWidth; ++X) {
                // Cell (5, 100) covers x 40 to 47 and y 800 to 807. Pixels outside the block must
                // keep the fill value.
                const bool Inside = X / 8 == C[0] && Y / 8 == C[1];
                const uint32_t Want = Inside ? Block.Surface.At(X % 8, Y % 8) : 0xEEEEEEEE;
                // The comparison is by hand and stops at the first wrong pixel, as a misplaced
                // cell could otherwise report thousands of failures.
                if (Map.Surface.At(X, Y) != Want) {
                    ADD_FAILURE() << "cell " << C[0] << "," << C[1] << " pixel " << X << "," << Y;
                    return;
                }
            }
        }
    }
}

TEST(Rasteriser, RenderMapPutsCellKAtItsColumnAndRow) {
    TDrawFixture F;
    FillDistinctPalette(*F.Palette);
    // The first five pixels of tile t hold its ten bits two at a time, and cell k shows tile
    // k mod 1,024 in palette k / 1,024: each block names the one cell it came from.
    const auto Colour = [](int Tile, int Pixel) { return Pixel < 5 ? (Tile >> 2 * Pixel) & 3 : 0; };
    for (int T = 0; T < TileCount; ++T) {
        for (int I = 0; I < TileBytes; ++I)
            F.Store->Bytes[T * TileBytes + I] = uint8_t(Colour(T, I));
    }
    TMapPlanes Planes{};
    // Cell 8,191 shows tile 1,023 in palette 7: low byte 0xFF, high byte 3 | 28 = 0x1F. The high
    // byte never goes beyond that, so no cell is mirrored or has priority.
    for (int K = 0; K < MapCells; ++K) {
        Planes.MapLow[K] = uint8_t(K % TileCount);
        Planes.MapHigh[K] = uint8_t((K % TileCount) >> 8 | (K / TileCount) << 2);
    }
    TPixels Map(MapSurfaceWidth, MapSurfaceHeight);
    // The entry starts with both mirrors set, so a field that the last cell's decoding failed to
    // overwrite would show at the end.
    TTileEntry Current = Entry(3, 3, 1, 1);
    RenderMap(F.Context(), Planes, Current, Map.Surface);
    for (int Y = 0; Y < MapSurfaceHeight; ++Y) {
        for (int X = 0; X < MapSurfaceWidth; ++X) {
            const int K = 32 * (Y / 8) + X / 8;
            // Pixel (8, 8) lies in cell 33, which shows tile 33 in palette 0. Its pixel 0 is 33 &
            // 3 = 1, so palette entry 1 is expected. Number 0 has no entry and is black.
            const int Number = 16 * (K / TileCount) + Colour(K % TileCount, 8 * (Y % 8) + X % 8);
            const uint32_t Want = Number == 0 ? 0u : PixelOf(*F.Palette, Number);
            if (Map.Surface.At(X, Y) != Want) {
                ADD_FAILURE() << "pixel " << X << "," << Y << " is not from cell " << K;
                return;
            }
        }
    }
    // CurrentEntry ends as cell 8,191 (column 31, row 255) decodes.
    EXPECT_EQ(Current, Entry(1023, 7));
}

// Random tiles as graphics.bin holds them (colour numbers 0 to 15), mixed with tiles that
// use whole bytes and tiles with a single colour number of 16 or more.
void FillRandom(TDrawFixture& F, std::mt19937& Random) {
    std::uniform_int_distribution<int> Byte(0, 255);
    for (int Tile = 0; Tile < TileCount; ++Tile) {
        uint8_t* Pixels = F.Store->Bytes + Tile * TileBytes;
        // Kind 0 uses whole bytes, kind 1 puts one colour of 16 to 255 among small ones, and kinds
        // 2 and 3 stay within 0 to 15. A shortcut for small colours must notice even the single
        // large one.
        const int Kind = Byte(Random) % 4;
        for (int I = 0; I < TileBytes; ++I)
            Pixels[I] = uint8_t(Byte(Random) % (Kind == 0 ? 256 : 16));
        if (Kind == 1) Pixels[Byte(Random) % TileBytes] = uint8_t(16 + Byte(Random) % 240);
    }
    for (TPaletteColor& C : F.Palette->Entries) {
        C = {uint8_t(Byte(Random)), uint8_t(Byte(Random)), uint8_t(Byte(Random))};
    }
    // The buffers start with noise, so a draw that skips a write it owes, or makes one it should
    // not, leaves a difference to the reference.
    for (uint8_t& B : F.TileBuffer) B = uint8_t(Byte(Random));
    for (uint8_t& B : F.FlipBuffer) B = uint8_t(Byte(Random));
}

TEST(Rasteriser, DrawTileMatchesTheStepByStepDrawForRandomEntries) {
    // The fixed seed makes a failure repeatable on one toolchain. The standard leaves the
    // distribution's method and the order of argument evaluation open, so other compilers may draw
    // other cases; both sides still receive the same entry.
    std::mt19937 Random(20240611);
    std::uniform_int_distribution<int> Byte(0, 255);
    for (int Round = 0; Round < 20; ++Round) {
        TDrawFixture F;
        FillRandom(F, Random);
        TReferenceDraw Reference{*F.Store, *F.Palette, F.TileBuffer, F.FlipBuffer};
        TPixels Got(20, 12, 0);
        TPixels Want(20, 12, 0);
        for (int Draw = 0; Draw < 200; ++Draw) {
            // Palettes past 15 are rare in use but cheap to cover; most draws use 0 to 7.
            const int Palette = Draw % 4 == 0 ? Byte(Random) : Byte(Random) % 8;
            const TTileEntry E = Entry(uint16_t(Random() % TileCount), uint8_t(Palette),
                                       uint8_t(Random() % 2), uint8_t(Random() % 2));
            // X0 runs from -4 to 19 and Y0 from -4 to 11 on a 20 by 12 surface, so many blocks are
            // clipped but each one covers at least one pixel.
            const int X0 = int(Random() % 24) - 4;
            const int Y0 = int(Random() % 16) - 4;
            DrawTile(F.Context(), E, Got.Surface, X0, Y0);
            Reference.Draw(E, Want.Surface, X0, Y0);
            // Surfaces and buffers carry over between draws, so they are compared after each one;
            // the first mismatch then names the draw that caused it.
            ASSERT_EQ(Got.Memory, Want.Memory) << "round " << Round << " draw " << Draw;
            ASSERT_EQ(F.TileBuffer, Reference.TileBuffer);
            ASSERT_EQ(F.FlipBuffer, Reference.FlipBuffer);
        }
    }
}

// Every kernel is run, whether the processor has it or not: one it lacks must fall back.
const TRenderKernel Kernels[] = {TRenderKernel::Automatic, TRenderKernel::Portable,
                                 TRenderKernel::Ssse3, TRenderKernel::Avx2};

TEST(Rasteriser, RenderMapMatchesTheStepByStepDrawForRandomMaps) {
    struct Case {
        const char* Name;
        uint8_t HighMask;           // attribute bits the random map may use
        std::vector<uint8_t> Tail;  // attribute bytes forced on the last cells
    };
    // FlipBuffer ends as the last mirrored cell left it, TileBuffer as cell 8,191 left it.
    const Case Cases[] = {
        {"any attributes", 0xFF, {}},
        {"no mirrored cell", 0x3F, {}},  // FlipBuffer is never written
        {"last cell mirrored both ways", 0xFF, {0xC0}},
        {"last cell plain", 0xFF, {0x1F}},
        {"last mirror top-bottom only", 0xFF, {0x80, 0x1F, 0x00}},
        {"last mirror left-right only", 0xFF, {0x43, 0x00}},
    };
    std::mt19937 Random(8191);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDrawFixture F;
        FillRandom(F, Random);
        TMapPlanes Planes;
        for (int K = 0; K < MapCells; ++K) {
            Planes.MapLow[K] = uint8_t(Random());
            Planes.MapHigh[K] = uint8_t(Random() & C.HighMask);
        }
        for (size_t I = 0; I < C.Tail.size(); ++I) {
            // The tail is aligned to the end of the map: three bytes go to cells 8,189 to 8,191.
            // With 0x80, 0x1F, 0x00 the last mirrored cell is 8,189, and FlipBuffer must still
            // hold what that cell left, although two plain cells follow.
            Planes.MapHigh[MapCells - C.Tail.size() + I] = C.Tail[I];
        }
        TReferenceDraw Reference{*F.Store, *F.Palette, F.TileBuffer, F.FlipBuffer};
        TPixels Want(MapSurfaceWidth, MapSurfaceHeight);
        TTileEntry WantEntry = Entry(1, 9, 1, 1);
        Reference.Render(Planes, WantEntry, Want.Surface);
        const TTileBuffer TileBefore = F.TileBuffer;
        const TTileBuffer FlipBefore = F.FlipBuffer;
        for (TRenderKernel Kernel : Kernels) {
            // A kernel the processor lacks falls back to another, so the trace says whether the
            // named one could really have run.
            SCOPED_TRACE(testing::Message() << "kernel " << int(Kernel) << " available "
                                            << RenderKernelAvailable(Kernel));
            // The previous kernel has changed both buffers, so each starts again from the same
            // contents. This matters most where no cell is mirrored, as FlipBuffer must then come
            // out unchanged.
            F.TileBuffer = TileBefore;
            F.FlipBuffer = FlipBefore;
            TPixels Got(MapSurfaceWidth, MapSurfaceHeight);
            // The same starting entry as for the reference, with mirrors and an unusual palette,
            // so that both must end with the same fields after the last cell.
            TTileEntry GotEntry = Entry(1, 9, 1, 1);
            RenderMap(F.Context(), Planes, GotEntry, Got.Surface, Kernel);
            EXPECT_TRUE(Got.Memory == Want.Memory);
            EXPECT_EQ(GotEntry, WantEntry);
            EXPECT_EQ(F.TileBuffer, Reference.TileBuffer);
            EXPECT_EQ(F.FlipBuffer, Reference.FlipBuffer);
        }
    }
}

TEST(Rasteriser, RenderMapIntoASmallerSurfaceDrawsTheCellsThatFit) {
    std::mt19937 Random(42);
    TDrawFixture F;
    FillRandom(F, Random);
    TMapPlanes Planes;
    for (int K = 0; K < MapCells; ++K) {
        Planes.MapLow[K] = uint8_t(Random());
        Planes.MapHigh[K] = uint8_t(Random());
    }
    TReferenceDraw Reference{*F.Store, *F.Palette, F.TileBuffer, F.FlipBuffer};
    // 100 by 30 is no multiple of 8: the width ends halfway through column 12 and the height six
    // rows into cell row 3. The map thus has cells inside, cut by and wholly outside the surface.
    TPixels Got(100, 30);
    TPixels Want(100, 30);
    TTileEntry GotEntry, WantEntry;
    RenderMap(F.Context(), Planes, GotEntry, Got.Surface);
    Reference.Render(Planes, WantEntry, Want.Surface);
    EXPECT_TRUE(Got.Memory == Want.Memory);
    // The current entry must agree with the reference even though the last cells of the map lie
    // outside the surface.
    EXPECT_EQ(GotEntry, WantEntry);
}

}  // namespace
}  // namespace vormel
