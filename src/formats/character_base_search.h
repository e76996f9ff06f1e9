#pragma once
// Finding the character base of a video memory dump without a debugger: the tiles from each of
// the eight bases draw the ROM's map, and the base whose drawing looks like the game is kept,
// either the one that draws the map most smoothly or, given an emulator's screenshot of the map,
// the one whose drawing the screenshot shows. The choice is refused, with a message naming the
// dump, whenever the dump does not tell the bases apart.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "map/palette.h"
#include "map/tile_entry.h"
#include "render/map_smoothness.h"
#include "render/screen_match.h"

namespace vormel {

inline constexpr int CharacterBaseCount = 8;  // 0x0000, 0x2000, ..., 0xE000

// The map a dump's tiles are tried on: the ROM's map and palette, as the editor loads them.
struct TMapToDraw {
    const TMapPlanes& Planes;
    const TPaletteTable& Palette;
};

struct TSmoothBase {
    uint32_t Base = 0;
    TSmoothness Smoothness;
};

// The best two may score this much apart and still be taken for a tie.
inline constexpr double SmoothnessTieMargin = 0.05;

// The smoothness of the map drawn with the tiles from each base, in base order. Refuses a dump
// of any size but 65,536 bytes, naming DumpName.
Result<std::vector<TSmoothBase>> MeasureEveryBase(std::span<const uint8_t> Dump,
                                                  const TMapToDraw& Map,
                                                  const std::string& DumpName);

// The base that draws the map most smoothly (lowest score). Refuses when every base draws it
// flat, and when the best two score within 5 % of each other, naming both with their scores.
Result<uint32_t> ChooseSmoothestBase(const std::vector<TSmoothBase>& Bases,
                                     const std::string& DumpName);

struct TPlacedBase {
    uint32_t Base = 0;
    TScreenPlacement Placement;
};

// A share below this is no picture of this map drawn with these tiles.
inline constexpr double LeastScreenShare = 0.25;

// Where the screenshot lies on the map drawn with the tiles from each base, in base order.
// Refuses a dump of any size but 65,536 bytes, naming DumpName.
Result<std::vector<TPlacedBase>> PlaceScreenAtEveryBase(std::span<const uint8_t> Dump,
                                                        const TMapToDraw& Map,
                                                        const TScreenPicture& Screen,
                                                        const std::string& DumpName);

// The base whose drawing, at its best position, equals the most pixels of the screenshot.
// Refuses when the screenshot cannot be placed at any base, when the best base equals fewer than
// a quarter of its pixels, and when two bases equal the same most pixels (naming both).
Result<uint32_t> ChooseBestPlacedBase(const std::vector<TPlacedBase>& Bases,
                                      const TScreenPicture& Screen, const std::string& DumpName,
                                      const std::string& ScreenName);

// How the reports write a score ("0.412") and a share of pixels ("99.8 %").
std::string FormatSmoothnessScore(const TSmoothness& Smoothness);
std::string FormatShare(uint64_t Part, uint64_t Whole);

}  // namespace vormel
