#include "map/tile_entry.h"

#include <gtest/gtest.h>

namespace vormel {
namespace {

TEST(TileEntry, DecodesEveryField) {
    TTileEntry Entry;
    DecodeTileEntry(Entry, 0xFF, 0xFF);
    EXPECT_EQ(Entry, (TTileEntry{1, 1, 1, 7, 1023}));

    // A plain attribute byte clears whatever the record held before.
    DecodeTileEntry(Entry, 0x00, 0x42);
    EXPECT_EQ(Entry, (TTileEntry{0, 0, 0, 0, 0x42}));
}

struct EncodeCase {
    TTileEntry Entry;
    uint8_t High;
    uint8_t Low;
};

TEST(TileEntry, EncodesAsAWrappingSum) {
    const EncodeCase Cases[] = {
        {{1, 1, 1, 7, 1023}, 0xDF, 0xFF},  // priority is never encoded
        {{0, 0, 0, 8, 5}, 0x20, 0x05},     // palette 8 carries into bit 5
        {{1, 0, 0, 16, 0}, 0x80, 0x00},    // 64 + 64: reads as a vertical mirror
        {{0, 1, 0, 32, 0}, 0x00, 0x00},    // 128 + 128 wraps: the vertical mirror is lost
        {{0, 0, 0, 255, 17}, 0xFC, 17},    // a typed -1
        {{0, 0, 0, 7, 117}, 0x1C, 0x75},
        {{2, 2, 0, 0, 0x300}, 0x03, 0x00},  // flags count only when they are exactly 1
    };
    for (const EncodeCase& Case : Cases) {
        uint8_t High = 0, Low = 0;
        EncodeTileEntry(Case.Entry, High, Low);
        EXPECT_EQ(High, Case.High) << "palette " << int(Case.Entry.Palette);
        EXPECT_EQ(Low, Case.Low);
    }
}

TEST(TileEntry, RoundTripsEveryEntryWithPalettesUpToSeven) {
    for (int Tile = 0; Tile < 1024; ++Tile) {
        for (int Bits = 0; Bits < 32; ++Bits) {
            TTileEntry Entry{uint8_t(Bits & 1), uint8_t((Bits >> 1) & 1), 0,
                             uint8_t((Bits >> 2) & 7), uint16_t(Tile)};
            uint8_t High = 0, Low = 0;
            EncodeTileEntry(Entry, High, Low);
            TTileEntry Back;
            DecodeTileEntry(Back, High, Low);
            ASSERT_EQ(Back, Entry);
        }
    }
}

TEST(TileEntry, CellIndexFollowsRowsThenColumns) {
    EXPECT_EQ(CellIndex(31, 255), 8191);
    EXPECT_EQ(CellIndex(0, 1), 32);
    EXPECT_EQ(sizeof(TMapPlanes), 16384u);
}

}  // namespace
}  // namespace vormel
