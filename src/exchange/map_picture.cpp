/*
 * Turns a picture of the map back into its two byte planes. MapPicturePixels brings a decoded PNG
 * into the 32-bit form in which drawings are compared, and the matcher then looks up its 8 x 8
 * blocks. The constructor builds a sorted table of hashes and entry numbers; Match tries a cell's
 * current entry first, then the table, and redraws candidates to compare real pixels. Building and
 * matching must share EntryOfNumber, HashBlock and the same tiles and palette, or lookups miss.
 * Blocks without a match are gathered into one error.
 */
#include "exchange/map_picture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "exchange/tiled_map.h"
#include "map/number_format.h"
#include "render/rasteriser.h"
#include "render/surface.h"

namespace vormel {

namespace {

constexpr int Mirrorings = 4;  // none, X, Y, both: FlipX + 2 FlipY
constexpr int Palettes = 8;
constexpr int Entries = Palettes * TileCount * Mirrorings;  // 32,768

using TBlock = std::array<uint32_t, 64>;

// Entry number n in the order of preference: palette, then tile, then mirroring.
TTileEntry EntryOfNumber(int Number) {
    // Number is 4 * (1,024 * palette + tile) + mirroring, so 4,103 gives palette 1, tile 1 and
    // mirroring 3, flipped both ways.
    TTileEntry Entry;
    Entry.Palette = static_cast<uint8_t>(Number / (TileCount * Mirrorings));
    Entry.Tile = static_cast<uint16_t>(Number / Mirrorings % TileCount);
    Entry.FlipX = static_cast<uint8_t>(Number % Mirrorings & 1);
    Entry.FlipY = static_cast<uint8_t>(Number % Mirrorings >> 1);
    return Entry;
}

// Four independent lanes over pixel pairs, so that the multiplications overlap.
uint64_t HashBlock(const uint32_t* Pixels, size_t Stride) {
    // Each lane takes one column of pixel pairs down the eight rows. Stride only finds the rows
    // and never enters the hash, so a block inside the wide picture hashes like the same drawing
    // packed at stride 8.
    uint64_t Lane[4] = {0x9E3779B97F4A7C15u, 0xC2B2AE3D27D4EB4Fu, 0x165667B19E3779F9u,
                        0x27D4EB2F165667C5u};
    for (int Y = 0; Y < 8; ++Y) {
        const uint32_t* Row = Pixels + static_cast<size_t>(Y) * Stride;
        for (int Pair = 0; Pair < 4; ++Pair) {
            const uint64_t Word = uint64_t{Row[2 * Pair]} << 32 | Row[2 * Pair + 1];
            Lane[Pair] = (Lane[Pair] ^ Word) * 0xFF51AFD7ED558CCDu;
            Lane[Pair] ^= Lane[Pair] >> 29;
        }
    }
    uint64_t Hash = Lane[0] ^ (Lane[1] * 0xC4CEB9FE1A85EC53u);
    Hash ^= (Lane[2] ^ (Lane[3] >> 7)) * 0x9E3779B97F4A7C15u;
    return Hash ^ Hash >> 31;
}

class TDrawings {
public:
    TDrawings(const TTileStore& Tiles, const TPaletteTable& Palette)
        : Context{Tiles, Palette, TileBuffer, FlipBuffer} {}

    void Draw(const TTileEntry& Entry, TBlock& Block) {
        DrawTile(Context, Entry, TSurface{Block.data(), 8, 8}, 0, 0);
    }

private:
    TTileBuffer TileBuffer{}, FlipBuffer{};
    TDrawContext Context;
};

// These low 15 bits of a table item hold the entry number in place of hash bits. Items with equal
// hash bits therefore sort by number, which is the order of preference.
constexpr uint64_t NumberBits = 0x7FFF;  // entry numbers 0 to 32,767

// For each palette, whether an earlier palette draws every tile of colour numbers 0 to 15
// (Narrow) or every tile at all (Wide) exactly as it does: such a palette never has the lowest
// number among the entries that draw a block. Found by drawing probe tiles of every colour
// number in each palette.
struct TPaletteEchoes {
    std::array<bool, Palettes> Narrow{}, Wide{};
};

TPaletteEchoes FindPaletteEchoes(const TPaletteTable& Palette) {
    auto Probe = std::make_unique<TTileStore>();
    for (int I = 0; I < TileBytes; ++I) Probe->Bytes[I] = static_cast<uint8_t>(I % 16);
    for (int I = 0; I < 256; ++I) Probe->Bytes[TileBytes + I] = static_cast<uint8_t>(I);
    TDrawings Drawings(*Probe, Palette);
    std::array<std::array<TBlock, 5>, Palettes> Drawn;
    for (int P = 0; P < Palettes; ++P) {
        TTileEntry Entry;
        Entry.Palette = static_cast<uint8_t>(P);
        for (int Tile = 0; Tile < 5; ++Tile) {
            Entry.Tile = static_cast<uint16_t>(Tile);
            Drawings.Draw(Entry, Drawn[static_cast<size_t>(P)][static_cast<size_t>(Tile)]);
        }
    }
    TPaletteEchoes Echoes;
    // Palette 0 has nothing before it and stays false, so the table keeps all its entries. If
    // palette 3 matches palette 0 in colours 0 to 15 but no earlier palette in colour 200,
    // Narrow[3] is true and Wide[3] false: palette 3 is then left out for narrow tiles only.
    for (size_t P = 1; P < Palettes; ++P) {
        for (size_t Q = 0; Q < P; ++Q) {
            Echoes.Narrow[P] = Echoes.Narrow[P] || Drawn[P][0] == Drawn[Q][0];
            Echoes.Wide[P] = Echoes.Wide[P] ||
                             std::equal(Drawn[P].begin() + 1, Drawn[P].end(), Drawn[Q].begin() + 1);
        }
    }
    return Echoes;
}

bool IsNarrow(const TTileStore& Tiles, int Tile) {
    const uint8_t* Bytes = Tiles.Bytes + TileBytes * Tile;
    return std::all_of(Bytes, Bytes + TileBytes, [](uint8_t Colour) { return Colour < 16; });
}

std::vector<uint64_t> MakeTable(const TTileStore& Tiles, const TPaletteTable& Palette) {
    const TPaletteEchoes Echoes = FindPaletteEchoes(Palette);
    // Worked out once per tile, as each tile comes up in 32 entries (8 palettes by 4 mirrorings).
    std::array<bool, TileCount> Narrow;
    for (int Tile = 0; Tile < TileCount; ++Tile)
        Narrow[static_cast<size_t>(Tile)] = IsNarrow(Tiles, Tile);
    TDrawings Drawings(Tiles, Palette);
    std::vector<uint64_t> Table;
    Table.reserve(Entries);
    TBlock Block;
    for (int Number = 0; Number < Entries; ++Number) {
        const TTileEntry Entry = EntryOfNumber(Number);
        const bool Echo =
            Narrow[Entry.Tile] ? Echoes.Narrow[Entry.Palette] : Echoes.Wide[Entry.Palette];
        // Leaving the entry out loses no match: the earlier palette draws the same tile and
        // mirroring alike under a lower number. Where that palette is itself an echo, the earliest
        // of the chain is still in the table.
        if (Echo) continue;
        Drawings.Draw(Entry, Block);
        Table.push_back((HashBlock(Block.data(), 8) & ~NumberBits) | static_cast<uint64_t>(Number));
    }
    std::sort(Table.begin(), Table.end());
    return Table;
}

// Compares row by row because the picture's rows lie Stride pixels apart. All 32 bits count, so a
// pixel with a nonzero top byte differs from a drawing, whose top byte is 0.
bool BlockEquals(const TBlock& Drawn, const uint32_t* Pixels, size_t Stride) {
    for (int Y = 0; Y < 8; ++Y) {
        if (std::memcmp(Drawn.data() + 8 * Y, Pixels + static_cast<size_t>(Y) * Stride,
                        8 * sizeof(uint32_t)) != 0) {
            return false;
        }
    }
    return true;
}

// A block of the picture that matched nothing, and whether some of its pixels are not fully
// opaque (which no drawing of a tile is).
struct TUnmatched {
    int Cell;
    bool Translucent;
};

bool IsTranslucent(const uint32_t* Pixels, size_t Stride) {
    for (int Y = 0; Y < 8; ++Y) {
        const uint32_t* Row = Pixels + static_cast<size_t>(Y) * Stride;
        if (std::any_of(Row, Row + 8, [](uint32_t Pixel) { return Pixel >> 24 != 0; })) {
            return true;
        }
    }
    return false;
}

std::string UnmatchedMessage(const std::vector<TUnmatched>& Listed, size_t Count,
                             const TPictureSources& Names) {
    std::string Problem = FormatCount(Count) + (Count == 1 ? " block" : " blocks") +
                          " of 8 x 8 pixels match no tile of \"" + Names.Graphics +
                          "\" in any palette of \"" + Names.Rom + "\" with any mirroring:";
    for (size_t I = 0; I < Listed.size(); ++I) {
        const int Cell = Listed[I].Cell;
        const int Col = Cell % MapColumns, Row = Cell / MapColumns;
        Problem += (I == 0 ? " " : "; ") + std::string("column ") + std::to_string(Col) + ", row " +
                   std::to_string(Row) + " (pixels from " + std::to_string(8 * Col) + ", " +
                   std::to_string(8 * Row) +
                   (Listed[I].Translucent ? ", some not fully opaque" : "") + ")";
    }
    // Count covers every unmatched block while Listed stops at MaxListedBlocks: 23 blocks list 20
    // and end in "and 3 more".
    if (Count > Listed.size()) Problem += "; and " + FormatCount(Count - Listed.size()) + " more";
    return CannotImport(Names.Picture, Problem);
}

}  // namespace

Result<std::vector<uint32_t>> MapPicturePixels(const TPngImage& Picture,
                                               const std::string& PictureName) {
    const size_t Count = static_cast<size_t>(Picture.Width) * Picture.Height;
    std::vector<uint32_t> Pixels(Count);
    // Alpha a goes to the top byte as 255 - a: 0 for an opaque pixel, something else otherwise.
    if (!Picture.Indexed) {
        for (size_t I = 0; I < Count; ++I) {
            // The complement is computed as an int, so the cast back to eight bits must come
            // before the shift; alpha 128 puts 127 in the top byte.
            Pixels[I] = Picture.Pixels[I] | uint32_t{static_cast<uint8_t>(~Picture.Alphas[I])}
                                                << 24;
        }
        return Pixels;
    }
    for (size_t I = 0; I < Count; ++I) {
        const uint8_t Index = Picture.Indices[I];
        // Checked before the lookup below, since the index could otherwise read past Colours. In a
        // picture 256 wide, pixel number 2,060 is reported as (12, 8) in column 1, row 1.
        if (Index >= Picture.Colours.size()) {
            const int X = static_cast<int>(I % static_cast<size_t>(Picture.Width));
            const int Y = static_cast<int>(I / static_cast<size_t>(Picture.Width));
            return Error{CannotImport(
                PictureName, "pixel (" + std::to_string(X) + ", " + std::to_string(Y) +
                                 "), in the cell at column " + std::to_string(X / 8) + ", row " +
                                 std::to_string(Y / 8) + ", has palette index " +
                                 std::to_string(Index) + ", past the " +
                                 std::to_string(Picture.Colours.size()) +
                                 (Picture.Colours.size() == 1 ? " colour" : " colours") +
                                 " of the picture's palette (a damaged PNG)")};
        }
        // Inverting the top byte turns alpha a into 255 - a: 0xFF102030 becomes 0x00102030.
        Pixels[I] = Picture.Colours[Index] ^ 0xFF000000u;
    }
    return Pixels;
}

Result<TMapPlanes> MatchMapPicture(const uint32_t* Pixels, int Width, int Height,
                                   const TTileStore& Tiles, const TPaletteTable& Palette,
                                   const TMapPlanes& Current, const TPictureSources& Names) {
    return TMapPictureMatcher(Tiles, Palette).Match(Pixels, Width, Height, Current, Names);
}

// The references are kept because Match draws with them again. Changing the tiles or the palette
// after this point would leave the table's hashes out of step with those drawings.
TMapPictureMatcher::TMapPictureMatcher(const TTileStore& Tiles, const TPaletteTable& Palette)
    : Tiles(Tiles), Palette(Palette) {
    Table = MakeTable(Tiles, Palette);
}

Result<TMapPlanes> TMapPictureMatcher::Match(const uint32_t* Pixels, int Width, int Height,
                                             const TMapPlanes& Current,
                                             const TPictureSources& Names) const {
    // The block addresses below rely on this exact size; the caller answers for Pixels really
    // holding Width x Height values.
    if (Width != MapColumns * 8 || Height != MapRows * 8) {
        return Error{CannotImport(Names.Picture, "the picture is " + std::to_string(Width) + " x " +
                                                     std::to_string(Height) +
                                                     " pixels, but the map is 256 x 2,048")};
    }
    const size_t Stride = static_cast<size_t>(Width);
    auto Drawings = std::make_unique<TDrawings>(Tiles, Palette);
    auto Planes = std::make_unique<TMapPlanes>();
    std::vector<TUnmatched> Listed;
    size_t UnmatchedCount = 0;
    TBlock Drawn;
    for (int Cell = 0; Cell < MapCells; ++Cell) {
        // Cell 33 is column 1, row 1, so its block starts at 8 * 256 + 8 = 2,056.
        const uint32_t* Block = Pixels + static_cast<size_t>(8 * (Cell / MapColumns)) * Stride +
                                static_cast<size_t>(8 * (Cell % MapColumns));
        // An unchanged cell keeps its bytes, priority bit included.
        TTileEntry Entry;
        DecodeTileEntry(Entry, Current.MapHigh[Cell], Current.MapLow[Cell]);
        Drawings->Draw(Entry, Drawn);
        if (BlockEquals(Drawn, Block, Stride)) {
            Planes->MapHigh[Cell] = Current.MapHigh[Cell];
            Planes->MapLow[Cell] = Current.MapLow[Cell];
            continue;
        }
        const uint64_t Hash = HashBlock(Block, Stride) & ~NumberBits;
        // Hash has zero number bits, so the search stops at the first item of its run, the one
        // with the lowest number.
        auto Item = std::lower_bound(Table.begin(), Table.end(), Hash);
        bool Found = false;
        for (; Item != Table.end() && (*Item & ~NumberBits) == Hash; ++Item) {
            const TTileEntry Candidate = EntryOfNumber(static_cast<int>(*Item & NumberBits));
            Drawings->Draw(Candidate, Drawn);
            // Equal hash bits do not prove equal pixels, so the redrawn candidate decides. Numbers
            // rise within a run, so the first that passes is the preferred entry.
            if (!BlockEquals(Drawn, Block, Stride)) continue;
            EncodeTileEntry(Candidate, Planes->MapHigh[Cell], Planes->MapLow[Cell]);
            Found = true;
            break;
        }
        if (!Found) {
            if (Listed.size() < MaxListedBlocks) {
                Listed.push_back({Cell, IsTranslucent(Block, Stride)});
            }
            // Matching goes on after a miss so that one error can report all such blocks; the
            // partly filled Planes is then dropped.
            ++UnmatchedCount;
        }
    }
    if (UnmatchedCount > 0) return Error{UnmatchedMessage(Listed, UnmatchedCount, Names)};
    return *Planes;
}

}  // namespace vormel
