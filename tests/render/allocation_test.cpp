// Drawing and editing allocate nothing: this binary's operator new counts every allocation, and
// the count must not move across a draw or an edit.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "render/map_edit.h"
#include "render/rasteriser.h"

namespace {
std::atomic<long> Allocations{0};
}  // namespace

// malloc may return null for a size of 0, which would read as a failure here, so that case asks
// for 1 byte. The library's new[] forwards to this function, so array allocations are counted too.
void* operator new(std::size_t Size) {
    ++Allocations;
    if (void* P = std::malloc(Size == 0 ? 1 : Size)) return P;
    throw std::bad_alloc();
}
void operator delete(void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }

namespace vormel {
namespace {

TEST(RasteriserAllocation, DrawingAllocatesNothing) {
    auto Store = std::make_unique<TTileStore>();
    auto Palette = std::make_unique<TPaletteTable>();
    auto Planes = std::make_unique<TMapPlanes>();
    // The high byte is the cell's row, 0 to 255 (8191 >> 5 is 255), so the map runs through every
    // attribute byte, mirrored cells included.
    for (int K = 0; K < MapCells; ++K) {
        Planes->MapLow[K] = uint8_t(K);
        Planes->MapHigh[K] = uint8_t(K >> 5);
    }
    TTileBuffer TileBuffer{}, FlipBuffer{};
    const TDrawContext Context{*Store, *Palette, TileBuffer, FlipBuffer};
    std::vector<uint32_t> Map(MapSurfaceWidth * MapSurfaceHeight);
    std::vector<uint32_t> Small(8 * 8);
    TTileEntry Current;
    TTileEntry Mirrored;
    Mirrored.FlipX = Mirrored.FlipY = 1;
    Mirrored.Palette = 200;

    // Whatever needs the heap is built by now; a container created between here and the check
    // would be counted.
    const long Before = Allocations;
    RenderMap(Context, *Planes, Current, {Map.data(), MapSurfaceWidth, MapSurfaceHeight});
    RenderMap(Context, *Planes, Current, {Small.data(), 8, 8});
    DrawCell(Context, Current, {Map.data(), MapSurfaceWidth, MapSurfaceHeight}, 3, 4);
    DrawTile(Context, Mirrored, {Small.data(), 8, 8}, -2, 3);
    FlipTileX(TileBuffer, FlipBuffer);
    FlipTileY(TileBuffer, TileBuffer);
    const TMapEdit Edit{*Planes, Context, {Map.data(), MapSurfaceWidth, MapSurfaceHeight}, Current};
    // Column 31 is the last, so this two-by-two press also takes the path where cells fall off the
    // map.
    PlaceEntries(Edit, {31, 17}, true);
    PickEntry(*Planes, {2, 3}, Mirrored);
    EXPECT_EQ(Allocations, Before);
}

}  // namespace
}  // namespace vormel
