#pragma once
// The layout of the demo tile set, shared by the tile drawing, the map generator and the ROM
// builder: the colours of the palette region, the tile numbers of every kind of piece, and the
// palette each piece is drawn for.
//
// The editor reads the palette region 0x3610-0x365B as four rows of 17 words that start seven
// words apart, into entries that start 16 apart. The region is therefore one array of 38 colour
// words in which palette P (4 to 7) shows colour number x (1 to 15) as word 7 (P - 4) + x - 1.
// Colour number 0 is entry 16 P: black in palette 4, the word of colour 9 in palettes 5 to 7.
// Neighbouring palettes share seven words, so the words are grouped by theme: water, open land,
// woods and hills, rock, buildings; each piece is drawn for the palette that sees its words.

#include <cstdint>

namespace vormel::demo {

enum TDemoColor : uint8_t {
    // Palette 4 colours 1-7.
    DeepDark,
    Deep,
    Shallow,
    ShallowLight,
    Foam,
    WaveLight,
    Abyss,
    // Palette 4 colours 8-14, palette 5 colours 1-7.
    SandLight,
    SandDark,
    Grass,
    GrassDark,
    GrassLight,
    Road,
    Wood,
    // Palette 5 colours 8-14, palette 6 colours 1-7 (ForestDark is also palette 4 colour 15).
    ForestDark,
    ForestMid,
    ForestLight,
    Trunk,
    Hill,
    HillShade,
    Meadow,
    // Palette 6 colours 8-14, palette 7 colours 1-7.
    RockLight,
    Rock,
    RockDark,
    Snow,
    RockBrown,
    CaveBlack,
    Lawn,
    // Palette 7 colours 8-14 (RoofRed is also palette 6 colour 15), then palette 7 colour 15.
    RoofRed,
    RoofDark,
    Wall,
    WallShade,
    Door,
    Straw,
    RoofBlue,
    Gold,
    // Read into entries 128 and 129, which no map cell can show.
    SpareLight,
    SpareDark,
    DemoColorCount,
    Black = 0xFF,  // colour number 0 of palette 4
};

inline constexpr int PaletteRegionWords = 38;
static_assert(DemoColorCount == PaletteRegionWords);

struct TDemoRgb {
    uint8_t Red;
    uint8_t Green;
    uint8_t Blue;
};

inline constexpr TDemoRgb DemoColors[DemoColorCount] = {
    {16, 48, 128},   {32, 72, 176},   {56, 120, 216},  {104, 168, 240}, {232, 240, 248},
    {72, 112, 208},  {16, 32, 96},    {240, 224, 160}, {208, 184, 112}, {88, 176, 64},
    {48, 128, 40},   {144, 208, 88},  {200, 160, 96},  {128, 80, 40},   {16, 72, 32},
    {40, 112, 40},   {80, 152, 56},   {96, 64, 32},    {152, 176, 80},  {104, 128, 48},
    {88, 176, 64},   {184, 168, 152}, {128, 112, 104}, {72, 64, 64},    {248, 248, 248},
    {152, 112, 72},  {16, 8, 8},      {88, 176, 64},   {208, 64, 48},   {144, 32, 32},
    {240, 232, 208}, {184, 168, 144}, {64, 40, 24},    {224, 184, 80},  {64, 96, 192},
    {248, 216, 64},  {200, 200, 200}, {96, 96, 96},
};

// SNES BGR555 word of a colour: 5 bits each, red lowest.
constexpr uint16_t DemoColorWord(TDemoRgb C) {
    return static_cast<uint16_t>((C.Red >> 3) | ((C.Green >> 3) << 5) | ((C.Blue >> 3) << 10));
}

// Tile numbers. "+ corners": bit 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
// "+ sides": bit 0 north, 1 east, 2 south, 3 west.
inline constexpr uint16_t TileDeep = 0x000;        // 4 variants, the plain one first
inline constexpr uint16_t TileShallow = 0x004;     // 4 variants
inline constexpr uint16_t TileCoast = 0x010;       // + corners that are land, the rest shallows
inline constexpr uint16_t TileShelf = 0x020;       // + corners that are shallows, the rest deep
inline constexpr uint16_t TileGrass = 0x030;       // 4 variants
inline constexpr uint16_t TileSand = 0x034;        // 4 variants
inline constexpr uint16_t TileDesert = 0x040;      // + sides that turn to grass
inline constexpr uint16_t TileRiver = 0x050;       // + sides the river flows through
inline constexpr uint16_t TileRiverMouth = 0x060;  // sea to the west; + 1: sea to the north
inline constexpr uint16_t TileBridge = 0x062;      // road west-east; + 1: road north-south
inline constexpr uint16_t TileForest = 0x070;      // + sides the forest goes on
inline constexpr uint16_t TileForestDeep = 0x080;  // 4 variants of the inside of a forest
inline constexpr uint16_t TileHills = 0x084;       // 4 variants
inline constexpr uint16_t TileRoad = 0x090;        // + sides the road leaves by, grass around
inline constexpr uint16_t TileDesertRoad = 0x0A0;  // + sides the road leaves by, sand around
inline constexpr uint16_t TileMountain = 0x0B0;    // 4 variants
inline constexpr uint16_t TileSnowPeak = 0x0B4;    // 4 variants
inline constexpr uint16_t TileCave = 0x0B8;
// Towns of 2 x 2 cells: + 0 top-left, + 1 top-right, + 2 bottom-left, + 3 bottom-right; the
// gate is in the bottom-left cell, facing south.
inline constexpr uint16_t TileCastle = 0x100;
inline constexpr uint16_t TileVillage = 0x104;
inline constexpr uint16_t TileOasis = 0x108;
inline constexpr uint16_t TileDigits = 0x200;  // hex digits 0 to F, white on black
// Every other tile is a label: its number's low byte in hex, white on black, with one bar per
// 256 above tile 255 in its bottom row.

// The palette a tile is drawn for: 4 water and open land, 5 woods, hills and roads,
// 6 mountains and caves, 7 towns; 4 also for the digits and labels.
constexpr uint8_t DemoTilePalette(uint16_t Tile) {
    if (Tile >= TileForest && Tile < TileHills + 4) return 5;
    if (Tile >= TileRoad && Tile < TileDesertRoad + 16) return 5;
    if (Tile >= TileMountain && Tile <= TileCave) return 6;
    if (Tile >= TileCastle && Tile < TileOasis + 4) return 7;
    return 4;
}

}  // namespace vormel::demo
