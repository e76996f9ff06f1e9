// The smoothness of a drawing: joined cells against shuffled ones, and what is no candidate.

#include "render/map_smoothness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vormel {
namespace {

using TPixelAt = uint32_t (*)(int X, int Y);

TSmoothness Measure(TPixelAt Pixel) {
    std::vector<uint32_t> Pixels(256 * 2048);
    for (int Y = 0; Y < 2048; ++Y) {
        for (int X = 0; X < 256; ++X) Pixels[Y * 256 + X] = Pixel(X, Y);
    }
    return MeasureSmoothness(TSurface{Pixels.data(), 256, 2048});
}

uint32_t Grey(int Level) { return 0x010101u * static_cast<uint32_t>(Level & 0xFF); }

TEST(MapSmoothness, JoinedCellsScoreFarBelowCellsThatDoNotJoin) {
    // A gentle slope across the whole map: every cell edge as smooth as the inside of a cell.
    const TSmoothness Joined = Measure([](int X, int Y) { return Grey(X / 2 + Y / 16); });
    ASSERT_FALSE(Joined.Flat());
    EXPECT_LT(Joined.Score(), 0.1);
    // The same slope inside each cell, but each cell at a level of its own: no edge joins.
    const TSmoothness Apart = Measure([](int X, int Y) {
        const int Cell = (Y / 8) * 32 + X / 8;
        return Grey(static_cast<int>(Cell * 2654435761u >> 24) / 2 + X % 8 + Y % 8);
    });
    ASSERT_FALSE(Apart.Flat());
    EXPECT_GT(Apart.Score(), 0.8);
}

TEST(MapSmoothness, CellsOfOneColourOrLettersOnOneFrameAreNoCandidate) {
    // Blank, and every cell of one colour of its own.
    EXPECT_TRUE(Measure([](int, int) { return 0u; }).Flat());
    EXPECT_TRUE(Measure([](int X, int Y) { return Grey((Y / 8) * 7 + X / 8); }).Flat());
    // Letters inside a black frame: every order of such cells joins alike, so they would seem
    // the smoothest of all against the insides of cells, and tell nothing here.
    const TSmoothness Letters = Measure([](int X, int Y) {
        const bool Frame = X % 8 == 0 || X % 8 == 7 || Y % 8 == 0 || Y % 8 == 7;
        return Frame ? 0u : Grey(((X / 8 + Y) * 37 % 5) * 60);
    });
    EXPECT_TRUE(Letters.Flat());
}

}  // namespace
}  // namespace vormel
