// Placing a screenshot on the map's drawing: colours at 5 bits per channel whatever an emulator
// makes of the low bits, the map wrapping at its right edge, rows past its bottom matching
// nothing, and screenshots that cannot be placed.

#include "render/screen_match.h"

#include <gtest/gtest.h>

#include <vector>

namespace vormel {
namespace {

// A map of screen colours in which every run of 16 pixels is its own.
std::vector<TScreenColour> NumberedMap() {
    std::vector<TScreenColour> Map(256 * 2048);
    for (size_t i = 0; i < Map.size(); ++i) {
        Map[i] = static_cast<TScreenColour>(static_cast<uint32_t>(i) * 2654435761u >> 17);
    }
    return Map;
}

TScreenPicture CutFrom(const std::vector<TScreenColour>& Map, int Row, int Column, int Width,
                       int Height) {
    TScreenPicture Screen{Width, Height, std::vector<TScreenColour>(size_t(Width) * Height)};
    for (int Y = 0; Y < Height; ++Y) {
        for (int X = 0; X < Width; ++X) {
            Screen.Colours[size_t(Y) * Width + X] =
                Row + Y < 2048 ? Map[size_t(Row + Y) * 256 + (Column + X) % 256] : 0x1234;
        }
    }
    return Screen;
}

TEST(ScreenMatch, ColoursAreComparedAtFiveBitsPerChannel) {
    // The editor draws v as 8 v; emulators give 8 v + v / 4, or 8 v + 7: all one colour.
    for (uint32_t V : {0u, 1u, 17u, 31u}) {
        const uint32_t Editor = (8 * V) << 16 | (8 * V) << 8 | 8 * V;
        const uint32_t Filled = (8 * V + V / 4) << 16 | (8 * V + 7) << 8 | (8 * V + V / 4);
        EXPECT_EQ(ScreenColourOf(Editor), ScreenColourOf(Filled)) << V;
        EXPECT_EQ(ScreenColourOf(Editor), V << 10 | V << 5 | V);
    }
    EXPECT_EQ(ScreenColourOf(0xF80000), 0x7C00);  // red in bits 10-14
    EXPECT_EQ(ScreenColourOf(0x0000F8), 0x001F);  // blue in bits 0-4
}

TEST(ScreenMatch, PlacesTheScreenWhereverItLiesWrappingAtTheRightEdge) {
    const std::vector<TScreenColour> Map = NumberedMap();
    struct TCase {
        int Row, Column, Width, Height;
        uint64_t Equal;
    };
    const TCase Cases[] = {
        {0, 0, 256, 224, 256 * 224},
        {1005, 77, 256, 224, 256 * 224},  // wraps from column 255 to 0
        {3, 255, 512, 239, 512 * 239},    // wider than the map: it wraps twice
        {1900, 13, 256, 224, 256 * 148},  // the last 76 rows lie past the map's bottom
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Row);
        const TScreenPicture Screen = CutFrom(Map, Case.Row, Case.Column, Case.Width, Case.Height);
        EXPECT_EQ(EqualPixelsAt(Screen, Map, Case.Row, Case.Column), Case.Equal);
        const TScreenPlacement Placed = PlaceScreen(Screen, Map);
        ASSERT_TRUE(Placed.Found);
        EXPECT_EQ(Placed.Row, Case.Row);
        EXPECT_EQ(Placed.Column, Case.Column);
        EXPECT_EQ(Placed.EqualPixels, Case.Equal);
    }
}

TEST(ScreenMatch, ARunOfOneColourOrNothingOpaquePlacesNothing) {
    const std::vector<TScreenColour> Map = NumberedMap();
    TScreenPicture Plain{256, 224, std::vector<TScreenColour>(256 * 224, Map[0])};
    EXPECT_FALSE(PlaceScreen(Plain, Map).Found);
    TScreenPicture Clear{256, 224, std::vector<TScreenColour>(256 * 224, NoScreenColour)};
    EXPECT_FALSE(PlaceScreen(Clear, Map).Found);
    // A single run of the map among clear pixels is enough.
    TScreenPicture One = Clear;
    for (int X = 0; X < 16; ++X) One.Colours[10 * 256 + 32 + X] = Map[(700 + 10) * 256 + 100 + X];
    const TScreenPlacement Placed = PlaceScreen(One, Map);
    ASSERT_TRUE(Placed.Found);
    EXPECT_EQ(Placed.Row, 700);
    EXPECT_EQ(Placed.Column, 100 - 32);
    EXPECT_EQ(Placed.EqualPixels, 16u);
}

}  // namespace
}  // namespace vormel
