// The search of a dump's character base: the tiles at each of the eight bases among noise, the
// same tiles at two bases, blank video memory, and a screenshot of the map found at its place.

#include "formats/character_base_search.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/vram_dump.h"
#include "render/rasteriser.h"
#include "render/tile_store.h"
#include "support/vram_fixture.h"

namespace vormel {
namespace {

// GoogleTest builds a new fixture for each test, so no test sees another's data. Members are
// initialised in the order of their declaration, and Map is built from Joining.Planes and Palette,
// so it has to stay below both.
class CharacterBaseSearch : public ::testing::Test {
protected:
    const test::TJoiningTiles Joining = test::MakeJoiningTiles();
    const TPaletteTable Palette = test::JoiningPaletteTable();
    const TMapToDraw Map{Joining.Planes, Palette};
};

TEST_F(CharacterBaseSearch, TheTilesAmongNoiseAreFoundAtEachBase) {
    for (int N = 0; N < CharacterBaseCount; ++N) {
        const uint32_t Base = 0x2000u * N;
        SCOPED_TRACE(Base);
        const std::vector<uint8_t> Dump = test::VramWithTilesAt(Joining.Tiles, Base, 77 + N);
        Result<std::vector<TSmoothBase>> Bases = MeasureEveryBase(Dump, Map, "vram.bin");
        ASSERT_TRUE(Bases) << Bases.error();
        ASSERT_EQ(Bases.value().size(), 8u);
        for (int K = 0; K < CharacterBaseCount; ++K) {
            EXPECT_EQ(Bases.value()[K].Base, 0x2000u * K);
            EXPECT_FALSE(Bases.value()[K].Smoothness.Flat());
            // The wrong tiles join about as well as shuffled ones.
            if (K != N) {
                EXPECT_GT(Bases.value()[K].Smoothness.Score(), 0.7) << K;
            }
        }
        // A lower score means a smoother map. With the right base under 0.5 and the others over
        // 0.7, the gap is far wider than the 5 % that counts as a tie, so the choice below has to
        // succeed.
        EXPECT_LT(Bases.value()[N].Smoothness.Score(), 0.5);
        Result<uint32_t> Chosen = ChooseSmoothestBase(Bases.value(), "vram.bin");
        ASSERT_TRUE(Chosen) << Chosen.error();
        EXPECT_EQ(Chosen.value(), Base);
    }
}

TEST_F(CharacterBaseSearch, TheSameTilesAtTwoBasesAreRefusedNamingBoth) {
    // The tiles from 0x2000 and again from 0xA000: the two halves of the memory are equal.
    std::vector<uint8_t> Dump = test::VramWithTilesAt(Joining.Tiles, 0x2000, 5);
    // Bytes 0x2000 to 0x9FFF go to 0xA000 to 0xFFFF and, from At = 0x6000 on, wrap to 0x0000 to
    // 0x1FFF. Source and target do not overlap, so no byte is read after it was overwritten.
    for (size_t At = 0; At < 0x8000; ++At) Dump[(0xA000 + At) % 0x10000] = Dump[0x2000 + At];
    Result<std::vector<TSmoothBase>> Bases = MeasureEveryBase(Dump, Map, "vram.bin");
    ASSERT_TRUE(Bases) << Bases.error();
    Result<uint32_t> Chosen = ChooseSmoothestBase(Bases.value(), "vram.bin");
    ASSERT_FALSE(Chosen);
    // Element 1 is base 0x2000. Its score also stands for 0xA000, because bytes 0x8000 apart are
    // now equal.
    const std::string Score = FormatSmoothnessScore(Bases.value()[1].Smoothness);
    EXPECT_NE(Chosen.error().find("vram.bin: the best two character bases, 0x2000 (score " + Score +
                                  ") and 0xA000 (score " + Score + "), draw the map within 5 %"),
              std::string::npos)
        << Chosen.error();
}

TEST_F(CharacterBaseSearch, ScoresWithin5PercentAreATieAndFlatBasesNoCandidates) {
    // The score is (Edge / 100) / (1000 / 100), so Edge gives it in thousandths: 210 is 0.210.
    auto Scored = [](uint32_t Base, uint64_t Edge) {
        return TSmoothBase{Base, TSmoothness{Edge, 100, 1000, 100}};
    };
    // Zero in the third field leaves nothing to divide by, so the base is flat. Scored with an
    // Edge of 0 keeps 1000 there and stays a candidate with score 0.
    const TSmoothBase Flat{0xC000, TSmoothness{0, 100, 0, 100}};
    struct TCase {
        std::vector<TSmoothBase> Bases;
        const char* Outcome;  // the base kept, or a part of the refusal
    };
    // The tie limit is inclusive: 5 % above 200 is 210, so 210 is refused and 211 is not. Two
    // scores of zero tie as well. A flat base is passed over, which leaves 0xE000 to win with a
    // score of 0.900.
    const TCase Cases[] = {
        {{Scored(0x0000, 500), Scored(0x2000, 200), Scored(0x4000, 211)}, "0x2000"},
        {{Scored(0x0000, 500), Scored(0x2000, 200), Scored(0x4000, 210)},
         "0x2000 (score 0.200) and 0x4000 (score 0.210)"},
        {{Scored(0x6000, 0), Scored(0x8000, 0)}, "0x6000 (score 0.000) and 0x8000"},
        {{Flat, Scored(0xE000, 900)}, "0xE000"},
        {{Flat, Flat}, "at every character base the tiles the map uses are blank or of one colour"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Outcome);
        Result<uint32_t> Chosen = ChooseSmoothestBase(Case.Bases, "vram.bin");
        if (Chosen) {
            // The lower twelve bits of these bases are zero, so the top hex digit is enough:
            // 0xE000 >> 12 is 14, which picks 'E'.
            EXPECT_EQ("0x" + std::string(1, "0123456789ABCDEF"[Chosen.value() >> 12]) + "000",
                      Case.Outcome);
        } else {
            EXPECT_NE(Chosen.error().find(Case.Outcome), std::string::npos) << Chosen.error();
        }
    }
}

TEST_F(CharacterBaseSearch, BlankMemoryIsNoCandidate) {
    const std::vector<uint8_t> Dump(65536, 0);
    Result<std::vector<TSmoothBase>> Bases = MeasureEveryBase(Dump, Map, "vram.bin");
    ASSERT_TRUE(Bases) << Bases.error();
    for (const TSmoothBase& Base : Bases.value()) EXPECT_TRUE(Base.Smoothness.Flat());
    EXPECT_FALSE(ChooseSmoothestBase(Bases.value(), "vram.bin"));
    // One byte short of 64 KiB, this dump is refused by the measuring itself, while the blank one
    // is measured and refused only at the choice.
    EXPECT_FALSE(MeasureEveryBase(std::vector<uint8_t>(65535), Map, "short.bin"));
}

// The map drawn with the tiles from Base of Dump, as 5-bit screen colours.
std::vector<uint32_t> DrawMap(const std::vector<uint8_t>& Tiles, const TMapToDraw& Map) {
    auto Store = std::make_unique<TTileStore>();
    // std::copy checks no bounds, so Tiles must not be longer than Store->Bytes.
    std::copy(Tiles.begin(), Tiles.end(), Store->Bytes);
    std::vector<uint32_t> Pixels(256 * 2048);
    TTileBuffer TileBuffer{}, FlipBuffer{};
    TTileEntry Current{};
    RenderMap({*Store, Map.Palette, TileBuffer, FlipBuffer}, Map.Planes, Current,
              TSurface{Pixels.data(), 256, 2048});
    return Pixels;
}

TEST_F(CharacterBaseSearch, AScreenshotIsPlacedAndKeepsTheBaseItShows) {
    const std::vector<uint8_t> Dump = test::VramWithTilesAt(Joining.Tiles, 0x6000, 9);
    const std::vector<uint32_t> Pixels = DrawMap(Joining.Tiles, Map);
    // 256 x 224 from map row 1,005 and column 77 on, wrapping; a 32 x 32 sprite and an 8-row
    // status bar in colours the map does not have.
    TScreenPicture Screen{256, 224, std::vector<TScreenColour>(256 * 224)};
    for (int Y = 0; Y < 224; ++Y) {
        for (int X = 0; X < 256; ++X) {
            const bool Covered = Y >= 216 || (X >= 100 && X < 132 && Y >= 50 && Y < 82);
            // Only the columns wrap here: 77 + 255 = 332 becomes 76, while the last row, 1005 +
            // 223 = 1228, is still within the 2048. If the map had the covering colour, covered
            // pixels could match and raise the count checked below.
            Screen.Colours[Y * 256 + X] =
                Covered ? 0x7C1F : ScreenColourOf(Pixels[(1005 + Y) * 256 + (77 + X) % 256]);
        }
    }
    Result<std::vector<TPlacedBase>> Placed = PlaceScreenAtEveryBase(Dump, Map, Screen, "vram.bin");
    ASSERT_TRUE(Placed) << Placed.error();
    const TScreenPlacement& At = Placed.value()[3].Placement;
    ASSERT_TRUE(At.Found);
    EXPECT_EQ(At.Row, 1005);
    EXPECT_EQ(At.Column, 77);
    // The sprite ends at row 81 and the bar starts at row 216, so no pixel is subtracted twice:
    // 57,344 - 2,048 - 1,024 = 54,272.
    EXPECT_EQ(At.EqualPixels, 256u * 224 - 256 * 8 - 32 * 32);
    Result<uint32_t> Chosen = ChooseBestPlacedBase(Placed.value(), Screen, "vram.bin", "shot.png");
    ASSERT_TRUE(Chosen) << Chosen.error();
    EXPECT_EQ(Chosen.value(), 0x6000u);
}

}  // namespace
}  // namespace vormel
