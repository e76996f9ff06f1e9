#pragma once
// Reading the map back from a picture of it, as export draws it: every 8 x 8 block is matched
// to the entry (tile, mirroring, palette 0 to 7) whose drawing with the given tiles and palette
// equals the block pixel for pixel. The matching looks each block up in a table of the drawings
// of all 32,768 entries.

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "image/png_image.h"
#include "map/palette.h"
#include "map/tile_entry.h"
#include "render/tile_store.h"

namespace vormel {

// The names the messages use for the picture and the two files it is matched against.
struct TPictureSources {
    std::string Picture;
    std::string Graphics;
    std::string Rom;
};

inline constexpr int MaxListedBlocks = 20;

// The pixels of a decoded picture of the map in the form the matcher takes: colours 0x00RRGGBB
// (an indexed picture's looked up in its palette), and in the top byte 255 minus the pixel's
// alpha, so that a pixel that is not fully opaque, from an alpha channel or tRNS, matches
// nothing. Refuses, naming the picture, the pixel and its cell, an index past the palette.
Result<std::vector<uint32_t>> MapPicturePixels(const TPngImage& Picture,
                                               const std::string& PictureName);

// Pixels is Width x Height pixels in the surface format (0x00RRGGBB); a pixel whose top byte is
// not 0 (the caller's mark for a pixel that is not fully opaque) matches nothing. Where several
// entries draw the same, a cell keeps its bytes in Current when Current's entry is among them
// (priority bit included); otherwise it takes the lowest palette, then the lowest tile, then
// the mirroring in the order none, X, Y, both, with priority 0. Refuses a picture of another
// size than 256 x 2,048, and one with blocks that match nothing: the message lists the first 20
// (column, row, pixel position, and whether some of its pixels are not fully opaque) and their
// count.
Result<TMapPlanes> MatchMapPicture(const uint32_t* Pixels, int Width, int Height,
                                   const TTileStore& Tiles, const TPaletteTable& Palette,
                                   const TMapPlanes& Current, const TPictureSources& Names);

// The same with the table made once for several pictures of the same tiles and palette, which
// must outlive the matcher.
class TMapPictureMatcher {
public:
    TMapPictureMatcher(const TTileStore& Tiles, const TPaletteTable& Palette);
    Result<TMapPlanes> Match(const uint32_t* Pixels, int Width, int Height,
                             const TMapPlanes& Current, const TPictureSources& Names) const;

private:
    const TTileStore& Tiles;
    const TPaletteTable& Palette;
    // The drawing of each entry (those of a palette that draws a tile as an earlier palette
    // does left out) as the high 49 bits of a hash of its pixels above its 15-bit number.
    std::vector<uint64_t> Table;
};

}  // namespace vormel
