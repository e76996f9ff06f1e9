#include "render/rasteriser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VORMEL_RENDER_SSSE3 1
#define VORMEL_RENDER_AVX2 1
#define VORMEL_TARGET_SSSE3 __attribute__((target("ssse3")))
#elif defined(__EMSCRIPTEN__) && defined(__SSSE3__)
// The web build's SIMD module (-msimd128 -mssse3): emscripten's tmmintrin.h turns the SSSE3
// kernel's intrinsics into wasm SIMD, which that module needs the browser to have throughout.
#include <tmmintrin.h>
#define VORMEL_RENDER_SSSE3 1
#define VORMEL_TARGET_SSSE3
#endif

namespace vormel {

namespace {

// Colour numbers are whole bytes in graphics.bin, so a lookup window covers 256 of them,
// although the game's tiles only use 0 to 15.
inline constexpr int ColourNumbers = 256;
inline constexpr int RowColours = 16;
// Palette numbers decoded from a cell are 0 to 7: entry numbers up to 16 * 7 + 255.
inline constexpr int CellPalettes = 8;
inline constexpr int MapLookupSize = 16 * (CellPalettes - 1) + ColourNumbers;
inline constexpr int AttributeBytes = 256;

inline constexpr uint64_t HighNibbles = 0xF0F0F0F0F0F0F0F0;

uint32_t PixelValue(const TPaletteColor& Color) {
    return uint32_t{Color.Blue} | uint32_t{Color.Green} << 8 | uint32_t{Color.Red} << 16;
}

// Lookup[n] becomes the pixel of entry number First + n for n below Count. Numbers outside 1
// to 256 name no entry and give black: this is the only place that reads the palette table,
// and it never reads outside it.
void FillLookup(uint32_t* Lookup, int Count, const TPaletteTable& Table, int First) {
    std::fill(Lookup, Lookup + Count, 0u);
    const int Begin = std::max(First, 1);
    const int End = std::min(First + Count, PaletteEntries + 1);
    for (int Number = Begin; Number < End; ++Number) {
        Lookup[Number - First] = PixelValue(Table.Entry(Number));
    }
}

// Two adjacent pixels as one 64-bit word, laid out in memory left pixel first.
uint64_t PixelPair(uint32_t Left, uint32_t Right) {
    if constexpr (std::endian::native == std::endian::big) {
        return uint64_t{Left} << 32 | Right;
    } else {
        return uint64_t{Right} << 32 | Left;
    }
}

// One tile as eight 64-bit rows, pixel x of a row in bits 8x to 8x + 7, already mirrored.
struct TTileRows {
    uint64_t Row[8];
};

// Mirroring left-right and then top-bottom puts stored pixel (7 - x, 7 - y) at (x, y): rows
// are taken in reverse order and each row's bytes reversed. Both are written as selections
// rather than branches: the mirror bits of neighbouring cells follow no pattern a branch
// predictor could learn.
TTileRows LoadTileRows(const uint8_t* Tile, bool MirrorX, bool MirrorY) {
    TTileRows Rows;
    const int Flip = MirrorY ? 7 : 0;
#pragma GCC unroll 8
    for (int Y = 0; Y < 8; ++Y) {
        uint64_t Value;
        std::memcpy(&Value, Tile + 8 * (Y ^ Flip), sizeof Value);
        if constexpr (std::endian::native == std::endian::big) Value = __builtin_bswap64(Value);
        const uint64_t Reversed = __builtin_bswap64(Value);
        Rows.Row[Y] = MirrorX ? Reversed : Value;
    }
    return Rows;
}

// Some colour number of the tile is above 15.
bool IsWide(const uint8_t* Tile) {
    uint64_t All = 0;
#pragma GCC unroll 8
    for (int Y = 0; Y < 8; ++Y) {
        uint64_t Value;
        std::memcpy(&Value, Tile + 8 * Y, sizeof Value);
        All |= Value;
    }
    return (All & HighNibbles) != 0;
}

// Colours maps every colour number that occurs in Rows to its pixel.
void WritePixels(const uint32_t* Colours, const TTileRows& Rows, uint32_t* Out, size_t Stride) {
#pragma GCC unroll 8
    for (int Y = 0; Y < 8; ++Y) {
        uint32_t* Dest = Out + static_cast<size_t>(Y) * Stride;
#pragma GCC unroll 8
        for (int X = 0; X < 8; ++X) Dest[X] = Colours[(Rows.Row[Y] >> (8 * X)) & 0xFF];
    }
}

// For rows whose colour numbers are all below 16: Pairs[a + 16 b] holds the pixels of colours
// a and b side by side, so one lookup and one store cover two pixels.
void WritePixelPairs(const uint64_t* Pairs, const TTileRows& Rows, uint32_t* Out, size_t Stride) {
#pragma GCC unroll 8
    for (int Y = 0; Y < 8; ++Y) {
        // Byte 2i of Packed holds pixel 2i in its low and pixel 2i + 1 in its high nibble.
        const uint64_t Packed = Rows.Row[Y] | Rows.Row[Y] >> 4;
        uint32_t* Dest = Out + static_cast<size_t>(Y) * Stride;
#pragma GCC unroll 4
        for (int I = 0; I < 4; ++I) {
            const uint64_t Pair = Pairs[(Packed >> (16 * I)) & 0xFF];
            std::memcpy(Dest + 2 * I, &Pair, sizeof Pair);
        }
    }
}

// Steps 1 to 3 of a draw: the entry's tile into TileBuffer, mirrored through FlipBuffer.
void FetchTile(const TDrawContext& Context, const TTileEntry& Entry) {
    const size_t First = static_cast<size_t>(Entry.Tile % TileCount) * TileBytes;
    std::memcpy(Context.TileBuffer.data(), Context.TileStore.Bytes + First, TileBytes);
    if (Entry.FlipX) {
        FlipTileX(Context.FlipBuffer, Context.TileBuffer);
        Context.TileBuffer = Context.FlipBuffer;
    }
    if (Entry.FlipY) {
        FlipTileY(Context.FlipBuffer, Context.TileBuffer);
        Context.TileBuffer = Context.FlipBuffer;
    }
}

// The positions are wide so that a cell or pixel position far outside any surface cannot
// overflow on its way to the clipping below.
void DrawTileAt(const TDrawContext& Context, const TTileEntry& Entry, TSurface Surface, int64_t X0,
                int64_t Y0) {
    FetchTile(Context, Entry);

    // A tile of colour numbers 0 to 15 needs only its palette row's 16 entries.
    std::array<uint32_t, ColourNumbers> Colours;
    FillLookup(Colours.data(), IsWide(Context.TileBuffer.data()) ? ColourNumbers : RowColours,
               Context.PaletteTable, 16 * Entry.Palette);

    // Only the part of the block that lies on the surface is drawn: nothing is ever written
    // outside its pixel memory.
    if (Surface.Pixels == nullptr) return;
    const int64_t XBegin = std::max<int64_t>(0, -X0);
    const int64_t XEnd = std::min<int64_t>(8, int64_t{Surface.Width} - X0);
    const int64_t YBegin = std::max<int64_t>(0, -Y0);
    const int64_t YEnd = std::min<int64_t>(8, int64_t{Surface.Height} - Y0);
    if (XBegin >= XEnd || YBegin >= YEnd) return;

    const size_t Stride = static_cast<size_t>(Surface.Width);
    uint32_t* Origin = Surface.Pixels + static_cast<size_t>(Y0 + YBegin) * Stride +
                       static_cast<size_t>(X0 + XBegin);
    if (XBegin == 0 && XEnd == 8 && YBegin == 0 && YEnd == 8) {
        WritePixels(Colours.data(), LoadTileRows(Context.TileBuffer.data(), false, false), Origin,
                    Stride);
        return;
    }
    for (int64_t Y = YBegin; Y < YEnd; ++Y) {
        uint32_t* Dest = Origin + static_cast<size_t>(Y - YBegin) * Stride;
        for (int64_t X = XBegin; X < XEnd; ++X) {
            Dest[X - XBegin] = Colours[Context.TileBuffer[static_cast<size_t>(8 * Y + X)]];
        }
    }
}

// What a cell's attribute byte means for drawing. The low byte only supplies bits 0-7 of the
// tile number, so decoding each of the 256 attribute bytes once stands for decoding every cell.
struct TCellLook {
    uint16_t TileBase = 0;  // tile number with a low byte of 0
    uint8_t Palette = 0;
    bool FlipX = false;
    bool FlipY = false;
};

// Everything the map's inner loop reads and the pixels it writes.
struct TMapJob {
    const TMapPlanes& Planes;
    const uint8_t* Tiles;
    const TCellLook* Looks;   // by attribute byte
    const uint32_t* Colours;  // MapLookupSize pixels from entry number 0 on
    uint32_t* Pixels;         // at least 256 x 2,048
    size_t Stride;
};

uint32_t* CellOrigin(const TMapJob& Job, int Col, int Row) {
    return Job.Pixels + static_cast<size_t>(8 * Row) * Job.Stride + static_cast<size_t>(8 * Col);
}

const uint8_t* CellTile(const TMapJob& Job, const TCellLook& Look, int Cell) {
    const unsigned Tile = (Look.TileBase + unsigned{Job.Planes.MapLow[Cell]}) % TileCount;
    return Job.Tiles + size_t{Tile} * TileBytes;
}

// Returns the last cell drawn mirrored, or -1.
int RenderCellsPortable(const TMapJob Job) {
    // Palette P's pairs start at index 256 P.
    std::array<uint64_t, CellPalettes * RowColours * RowColours> Pairs;
    for (int P = 0; P < CellPalettes; ++P) {
        for (int Index = 0; Index < RowColours * RowColours; ++Index) {
            Pairs[static_cast<size_t>(256 * P + Index)] =
                PixelPair(Job.Colours[16 * P + Index % 16], Job.Colours[16 * P + Index / 16]);
        }
    }
    int LastMirrored = -1;
    for (int Row = 0; Row < MapRows; ++Row) {
        for (int Col = 0; Col < MapColumns; ++Col) {
            const int Cell = CellIndex(Col, Row);
            const TCellLook& Look = Job.Looks[Job.Planes.MapHigh[Cell]];
            const uint8_t* Tile = CellTile(Job, Look, Cell);
            LastMirrored = Look.FlipX || Look.FlipY ? Cell : LastMirrored;
            const TTileRows Rows = LoadTileRows(Tile, Look.FlipX, Look.FlipY);
            if (IsWide(Tile)) {
                WritePixels(Job.Colours + 16 * Look.Palette, Rows, CellOrigin(Job, Col, Row),
                            Job.Stride);
            } else {
                WritePixelPairs(Pairs.data() + 256 * Look.Palette, Rows, CellOrigin(Job, Col, Row),
                                Job.Stride);
            }
        }
    }
    return LastMirrored;
}

#ifdef VORMEL_RENDER_SSSE3

// The vector kernels: the colour numbers of tile rows pick the blue, green and red bytes of
// their palette row's 16 colours with byte shuffles, and interleaving the three with a zero byte
// gives the pixels. A left-right mirror reverses each row's bytes first; a top-bottom mirror
// stores the rows in reverse order. Tiles with colour numbers above 15 take the portable path.

// Each palette row's 16 colours split into their blue, green and red bytes.
struct TChannelBytes {
    alignas(16) uint8_t Channel[3][16];
};

std::array<TChannelBytes, CellPalettes> SplitChannels(const TMapJob& Job) {
    std::array<TChannelBytes, CellPalettes> Bytes;
    for (int P = 0; P < CellPalettes; ++P) {
        for (int I = 0; I < 16; ++I) {
            const uint32_t Pixel = Job.Colours[16 * P + I];
            for (int C = 0; C < 3; ++C) {
                Bytes[static_cast<size_t>(P)].Channel[C][I] = static_cast<uint8_t>(Pixel >> 8 * C);
            }
        }
    }
    return Bytes;
}

// Sixteen pixels at a time with SSSE3, for processors without AVX2: two tile rows per shuffle.
struct TChannelTables128 {
    __m128i Blue, Green, Red;
};

VORMEL_TARGET_SSSE3 inline void WriteTwoRows(const TChannelTables128& Tables, __m128i Rows,
                                             uint32_t* Dest, ptrdiff_t Step) {
    const __m128i Zero = _mm_setzero_si128();
    const __m128i Blue = _mm_shuffle_epi8(Tables.Blue, Rows);
    const __m128i Green = _mm_shuffle_epi8(Tables.Green, Rows);
    const __m128i Red = _mm_shuffle_epi8(Tables.Red, Rows);
    const __m128i BlueGreenFirst = _mm_unpacklo_epi8(Blue, Green);
    const __m128i BlueGreenSecond = _mm_unpackhi_epi8(Blue, Green);
    const __m128i RedFirst = _mm_unpacklo_epi8(Red, Zero);
    const __m128i RedSecond = _mm_unpackhi_epi8(Red, Zero);
    __m128i* First = reinterpret_cast<__m128i*>(Dest);
    __m128i* Second = reinterpret_cast<__m128i*>(Dest + Step);
    _mm_storeu_si128(First, _mm_unpacklo_epi16(BlueGreenFirst, RedFirst));
    _mm_storeu_si128(First + 1, _mm_unpackhi_epi16(BlueGreenFirst, RedFirst));
    _mm_storeu_si128(Second, _mm_unpacklo_epi16(BlueGreenSecond, RedSecond));
    _mm_storeu_si128(Second + 1, _mm_unpackhi_epi16(BlueGreenSecond, RedSecond));
}

VORMEL_TARGET_SSSE3 int RenderCellsSsse3(const TMapJob Job) {
    const std::array<TChannelBytes, CellPalettes> Bytes = SplitChannels(Job);
    std::array<TChannelTables128, CellPalettes> Tables;
    for (size_t P = 0; P < Bytes.size(); ++P) {
        const auto Load = [&](int C) {
            return _mm_load_si128(reinterpret_cast<const __m128i*>(Bytes[P].Channel[C]));
        };
        Tables[P] = {Load(0), Load(1), Load(2)};
    }
    const __m128i Identity = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i Reverse = _mm_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    const __m128i Wide = _mm_set1_epi8(static_cast<char>(0xF0));
    const ptrdiff_t Stride = static_cast<ptrdiff_t>(Job.Stride);
    int LastMirrored = -1;
    for (int Row = 0; Row < MapRows; ++Row) {
        for (int Col = 0; Col < MapColumns; ++Col) {
            const int Cell = CellIndex(Col, Row);
            const TCellLook& Look = Job.Looks[Job.Planes.MapHigh[Cell]];
            const uint8_t* Tile = CellTile(Job, Look, Cell);
            LastMirrored = Look.FlipX || Look.FlipY ? Cell : LastMirrored;
            uint32_t* Origin = CellOrigin(Job, Col, Row);

            __m128i Rows[4];
            for (int Pair = 0; Pair < 4; ++Pair) {
                Rows[Pair] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Tile + 16 * Pair));
            }
            const __m128i All =
                _mm_or_si128(_mm_or_si128(Rows[0], Rows[1]), _mm_or_si128(Rows[2], Rows[3]));
            const __m128i High = _mm_and_si128(All, Wide);
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(High, _mm_setzero_si128())) != 0xFFFF) {
                WritePixels(Job.Colours + 16 * Look.Palette,
                            LoadTileRows(Tile, Look.FlipX, Look.FlipY), Origin, Job.Stride);
                continue;
            }
            const __m128i Order = Look.FlipX ? Reverse : Identity;
            const TChannelTables128& Channels = Tables[Look.Palette];
            // Pair p holds tile rows 2p and 2p + 1; mirrored top-bottom they land on rows
            // 7 - 2p and 6 - 2p.
            for (int Pair = 0; Pair < 4; ++Pair) {
                const __m128i Pixels = _mm_shuffle_epi8(Rows[Pair], Order);
                if (Look.FlipY) {
                    WriteTwoRows(Channels, Pixels, Origin + (7 - 2 * Pair) * Stride, -Stride);
                } else {
                    WriteTwoRows(Channels, Pixels, Origin + 2 * Pair * Stride, Stride);
                }
            }
        }
    }
    return LastMirrored;
}

#endif

#ifdef VORMEL_RENDER_AVX2

// Thirty-two pixels at a time with AVX2: four tile rows per shuffle.
struct TChannelTables {
    __m256i Blue, Green, Red;  // each palette row's 16 bytes, repeated in both halves
};

__attribute__((target("avx2"))) inline void Store(uint32_t* At, __m256i Pixels) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(At), Pixels);
}

__attribute__((target("avx2"))) inline __m256i Broadcast(const uint8_t* Bytes) {
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(Bytes)));
}

__attribute__((target("avx2"))) inline void WriteFourRows(const TChannelTables& Tables,
                                                          __m256i Rows, uint32_t* Dest,
                                                          ptrdiff_t Step) {
    const __m256i Zero = _mm256_setzero_si256();
    const __m256i Blue = _mm256_shuffle_epi8(Tables.Blue, Rows);
    const __m256i Green = _mm256_shuffle_epi8(Tables.Green, Rows);
    const __m256i Red = _mm256_shuffle_epi8(Tables.Red, Rows);
    // The shuffles work within each 16-byte half: the low half holds rows 0 and 1 of the four,
    // the high half rows 2 and 3.
    const __m256i BlueGreenEven = _mm256_unpacklo_epi8(Blue, Green);  // rows 0 and 2
    const __m256i BlueGreenOdd = _mm256_unpackhi_epi8(Blue, Green);   // rows 1 and 3
    const __m256i RedEven = _mm256_unpacklo_epi8(Red, Zero);
    const __m256i RedOdd = _mm256_unpackhi_epi8(Red, Zero);
    const __m256i EvenLeft = _mm256_unpacklo_epi16(BlueGreenEven, RedEven);
    const __m256i EvenRight = _mm256_unpackhi_epi16(BlueGreenEven, RedEven);
    const __m256i OddLeft = _mm256_unpacklo_epi16(BlueGreenOdd, RedOdd);
    const __m256i OddRight = _mm256_unpackhi_epi16(BlueGreenOdd, RedOdd);
    Store(Dest, _mm256_permute2x128_si256(EvenLeft, EvenRight, 0x20));
    Store(Dest + Step, _mm256_permute2x128_si256(OddLeft, OddRight, 0x20));
    Store(Dest + 2 * Step, _mm256_permute2x128_si256(EvenLeft, EvenRight, 0x31));
    Store(Dest + 3 * Step, _mm256_permute2x128_si256(OddLeft, OddRight, 0x31));
}

__attribute__((target("avx2"))) int RenderCellsAvx2(const TMapJob Job) {
    const std::array<TChannelBytes, CellPalettes> Bytes = SplitChannels(Job);
    std::array<TChannelTables, CellPalettes> Tables;
    for (size_t P = 0; P < Bytes.size(); ++P) {
        Tables[P] = {Broadcast(Bytes[P].Channel[0]), Broadcast(Bytes[P].Channel[1]),
                     Broadcast(Bytes[P].Channel[2])};
    }
    const __m256i Identity = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                              0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m256i Reverse = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,
                                             7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    const __m256i Wide = _mm256_set1_epi8(static_cast<char>(0xF0));
    const ptrdiff_t Stride = static_cast<ptrdiff_t>(Job.Stride);
    int LastMirrored = -1;
    for (int Row = 0; Row < MapRows; ++Row) {
        for (int Col = 0; Col < MapColumns; ++Col) {
            const int Cell = CellIndex(Col, Row);
            const TCellLook& Look = Job.Looks[Job.Planes.MapHigh[Cell]];
            const uint8_t* Tile = CellTile(Job, Look, Cell);
            LastMirrored = Look.FlipX || Look.FlipY ? Cell : LastMirrored;
            uint32_t* Origin = CellOrigin(Job, Col, Row);

            __m256i Top = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Tile));
            __m256i Bottom = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Tile + 32));
            if (!_mm256_testz_si256(_mm256_or_si256(Top, Bottom), Wide)) {
                WritePixels(Job.Colours + 16 * Look.Palette,
                            LoadTileRows(Tile, Look.FlipX, Look.FlipY), Origin, Job.Stride);
                continue;
            }
            const __m256i Order = Look.FlipX ? Reverse : Identity;
            Top = _mm256_shuffle_epi8(Top, Order);
            Bottom = _mm256_shuffle_epi8(Bottom, Order);
            const TChannelTables& Channels = Tables[Look.Palette];
            if (Look.FlipY) {
                WriteFourRows(Channels, Top, Origin + 7 * Stride, -Stride);
                WriteFourRows(Channels, Bottom, Origin + 3 * Stride, -Stride);
            } else {
                WriteFourRows(Channels, Top, Origin, Stride);
                WriteFourRows(Channels, Bottom, Origin + 4 * Stride, Stride);
            }
        }
    }
    return LastMirrored;
}

#endif

// Whether the kernels can run: x86 processors are asked; the web build's SIMD module is only
// started where the browser has wasm SIMD.
bool HasSsse3() {
#if defined(VORMEL_RENDER_SSSE3) && defined(__x86_64__)
    static const bool Has = __builtin_cpu_supports("ssse3");
    return Has;
#elif defined(VORMEL_RENDER_SSSE3)
    return true;
#else
    return false;
#endif
}

bool HasAvx2() {
#ifdef VORMEL_RENDER_AVX2
    static const bool Has = __builtin_cpu_supports("avx2");
    return Has;
#else
    return false;
#endif
}

// The kernel RenderMap fills the map with: the one asked for where it runs, else the portable
// one. Returns the last cell drawn mirrored, or -1.
int RenderCells(const TMapJob& Job, TRenderKernel Kernel) {
    const bool Automatic = Kernel == TRenderKernel::Automatic;
#ifdef VORMEL_RENDER_AVX2
    if ((Automatic || Kernel == TRenderKernel::Avx2) && HasAvx2()) return RenderCellsAvx2(Job);
#endif
#ifdef VORMEL_RENDER_SSSE3
    if ((Automatic || Kernel == TRenderKernel::Ssse3) && HasSsse3()) return RenderCellsSsse3(Job);
#endif
    (void)Automatic;
    return RenderCellsPortable(Job);
}

}  // namespace

void FlipTileX(TTileBuffer& Dest, TTileBuffer Source) {
    for (int Y = 0; Y < 8; ++Y) {
        for (int X = 0; X < 8; ++X) Dest[8 * Y + (7 - X)] = Source[8 * Y + X];
    }
}

void FlipTileY(TTileBuffer& Dest, TTileBuffer Source) {
    for (int Y = 0; Y < 8; ++Y) {
        std::memcpy(Dest.data() + 8 * (7 - Y), Source.data() + 8 * Y, 8);
    }
}

void DrawTile(const TDrawContext& Context, const TTileEntry& Entry, TSurface Surface, int X0,
              int Y0) {
    DrawTileAt(Context, Entry, Surface, X0, Y0);
}

void DrawCell(const TDrawContext& Context, const TTileEntry& CurrentEntry, TSurface MapSurface,
              int Col, int Row) {
    DrawTileAt(Context, CurrentEntry, MapSurface, 8 * int64_t{Col}, 8 * int64_t{Row});
}

bool RenderKernelAvailable(TRenderKernel Kernel) {
    switch (Kernel) {
        case TRenderKernel::Automatic:
        case TRenderKernel::Portable:
            return true;
        case TRenderKernel::Ssse3:
            return HasSsse3();
        case TRenderKernel::Avx2:
            return HasAvx2();
    }
    return false;
}

void RenderMap(const TDrawContext& Context, const TMapPlanes& Planes, TTileEntry& CurrentEntry,
               TSurface MapSurface, TRenderKernel Kernel) {
    const bool FullSurface = MapSurface.Pixels != nullptr && MapSurface.Width >= MapColumns * 8 &&
                             MapSurface.Height >= MapRows * 8;
    if (!FullSurface) {
        // A surface too small for the map still gets every cell that falls on it.
        for (int Row = 0; Row < MapRows; ++Row) {
            for (int Col = 0; Col < MapColumns; ++Col) {
                const int Cell = CellIndex(Col, Row);
                DecodeTileEntry(CurrentEntry, Planes.MapHigh[Cell], Planes.MapLow[Cell]);
                DrawCell(Context, CurrentEntry, MapSurface, Col, Row);
            }
        }
        return;
    }

    std::array<TCellLook, AttributeBytes> Looks;
    for (int High = 0; High < AttributeBytes; ++High) {
        TTileEntry Entry;
        DecodeTileEntry(Entry, static_cast<uint8_t>(High), 0);
        // Decoded palettes are 0 to 7; modulo 8 keeps every lookup inside its table regardless.
        Looks[static_cast<size_t>(High)] = {Entry.Tile, static_cast<uint8_t>(Entry.Palette % 8),
                                            Entry.FlipX != 0, Entry.FlipY != 0};
    }
    // The colours once for the whole map: the window of palette P starts at index 16 P.
    std::array<uint32_t, MapLookupSize> Colours;
    FillLookup(Colours.data(), MapLookupSize, Context.PaletteTable, 0);

    // The pixels come straight from the tile store; the shared buffers only need to end as
    // the cell-by-cell draw leaves them, which the last mirrored cell and the last cell decide.
    const TMapJob Job{
        Planes,         Context.TileStore.Bytes, Looks.data(),
        Colours.data(), MapSurface.Pixels,       static_cast<size_t>(MapSurface.Width)};
    const int LastMirrored = RenderCells(Job, Kernel);

    TTileEntry Entry;
    if (LastMirrored >= 0 && LastMirrored != MapCells - 1) {
        DecodeTileEntry(Entry, Planes.MapHigh[LastMirrored], Planes.MapLow[LastMirrored]);
        FetchTile(Context, Entry);
    }
    DecodeTileEntry(CurrentEntry, Planes.MapHigh[MapCells - 1], Planes.MapLow[MapCells - 1]);
    FetchTile(Context, CurrentEntry);
}

}  // namespace vormel
