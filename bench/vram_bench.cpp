// Finding the character base of a video memory dump, by smoothness and by a screenshot, beside
// what either search cannot do without: drawing the map with the tiles from each of the eight
// bases. Trying every position of the screenshot instead would compare 2,048 x 256 positions of
// 57,344 pixels at each base, some 240 billion comparisons.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "formats/character_base_search.h"
#include "formats/vram_dump.h"
#include "render/rasteriser.h"
#include "render/tile_store.h"
#include "support/vram_fixture.h"

namespace vormel::bench {
namespace {

struct TBaseInputs {
    test::TJoiningTiles Joining = test::MakeJoiningTiles();
    TPaletteTable Palette = test::JoiningPaletteTable();
    std::vector<uint8_t> Dump = test::VramWithTilesAt(Joining.Tiles, 0x6000, 11);
    TScreenPicture Screen;
};

// The tiles at 0x6000 among noise, and a 256 x 224 screenshot of the map from row 1,005 and
// column 77 on with a sprite and a status bar over it.
const TBaseInputs& Inputs() {
    static const TBaseInputs Made = [] {
        TBaseInputs In;
        auto Store = std::make_unique<TTileStore>();
        std::copy(In.Joining.Tiles.begin(), In.Joining.Tiles.end(), Store->Bytes);
        std::vector<uint32_t> Pixels(256 * 2048);
        TTileBuffer TileBuffer{}, FlipBuffer{};
        TTileEntry Current{};
        RenderMap({*Store, In.Palette, TileBuffer, FlipBuffer}, In.Joining.Planes, Current,
                  TSurface{Pixels.data(), 256, 2048});
        In.Screen = {256, 224, std::vector<TScreenColour>(256 * 224)};
        for (int Y = 0; Y < 224; ++Y) {
            for (int X = 0; X < 256; ++X) {
                const bool Covered = Y >= 208 || (X >= 60 && X < 92 && Y >= 90 && Y < 122);
                In.Screen.Colours[Y * 256 + X] =
                    Covered ? 0x7C1F : ScreenColourOf(Pixels[(1005 + Y) * 256 + (77 + X) % 256]);
            }
        }
        return In;
    }();
    return Made;
}

void BM_DrawMapAtEightBases(benchmark::State& State) {
    const TBaseInputs& In = Inputs();
    auto Store = std::make_unique<TTileStore>();
    std::vector<uint32_t> Pixels(256 * 2048);
    for (auto _ : State) {
        for (uint32_t Base = 0; Base < 0x10000; Base += 0x2000) {
            Result<std::vector<uint8_t>> Tiles = TilesFromVram(In.Dump, Base, "vram.bin");
            std::copy(Tiles.value().begin(), Tiles.value().end(), Store->Bytes);
            TTileBuffer TileBuffer{}, FlipBuffer{};
            TTileEntry Current{};
            RenderMap({*Store, In.Palette, TileBuffer, FlipBuffer}, In.Joining.Planes, Current,
                      TSurface{Pixels.data(), 256, 2048});
            benchmark::DoNotOptimize(Pixels.data());
        }
    }
}
BENCHMARK(BM_DrawMapAtEightBases);

void BM_FindBaseBySmoothness(benchmark::State& State) {
    const TBaseInputs& In = Inputs();
    for (auto _ : State) {
        Result<std::vector<TSmoothBase>> Bases =
            MeasureEveryBase(In.Dump, {In.Joining.Planes, In.Palette}, "vram.bin");
        Result<uint32_t> Chosen = ChooseSmoothestBase(Bases.value(), "vram.bin");
        if (!Chosen || Chosen.value() != 0x6000) State.SkipWithError("the wrong base");
    }
}
BENCHMARK(BM_FindBaseBySmoothness);

void BM_FindBaseByScreenshot(benchmark::State& State) {
    const TBaseInputs& In = Inputs();
    for (auto _ : State) {
        Result<std::vector<TPlacedBase>> Bases =
            PlaceScreenAtEveryBase(In.Dump, {In.Joining.Planes, In.Palette}, In.Screen, "vram.bin");
        Result<uint32_t> Chosen =
            ChooseBestPlacedBase(Bases.value(), In.Screen, "vram.bin", "shot.png");
        if (!Chosen || Chosen.value() != 0x6000) State.SkipWithError("the wrong base");
    }
}
BENCHMARK(BM_FindBaseByScreenshot);

// What the search spares: the count at one position, of which trying every position at every
// base would need 4,194,304.
void BM_CountOneScreenPosition(benchmark::State& State) {
    const TBaseInputs& In = Inputs();
    std::vector<uint32_t> Pixels(256 * 2048);
    const std::vector<TScreenColour> Map = ScreenColoursOfMap(TSurface{Pixels.data(), 256, 2048});
    for (auto _ : State) benchmark::DoNotOptimize(EqualPixelsAt(In.Screen, Map, 1005, 77));
}
BENCHMARK(BM_CountOneScreenPosition);

}  // namespace
}  // namespace vormel::bench
