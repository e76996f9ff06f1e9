// Pictures read as stored: a tile sheet whose palette is shorter than its indices, and map
// pictures with pixels that are not fully opaque or indices past their palette. Each was once
// imported with exit 0 as something it is not.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "command_run.h"
#include "image/png_image.h"
#include "support/png_bytes.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

namespace vormel {
namespace {

using test::RunVormelMap;
using test::TCommandRun;
using test::TRawPng;

class CliPictureInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RunVormelMap({"demo", Dir.Path()}).Code, ExitDone);
        ASSERT_EQ(RunVormelMap({"export", F("demo.smc"), "--graphics", F("graphics.bin"), "-o",
                                F("map.png")})
                      .Code,
                  ExitDone);
        Result<TPngImage> Map = DecodePng(test::ReadFile(F("map.png")), "map.png", 256, 2048);
        ASSERT_TRUE(Map) << Map.error();
        ASSERT_FALSE(Map.value().Indexed);
        Pixels = Map.value().Pixels;
    }

    std::string F(const std::string& Name) const { return Dir.File(Name); }

    // The exported map as an RGBA picture, every pixel opaque but where Alpha says otherwise.
    TRawPng Rgba(const std::vector<uint8_t>& Alphas) const {
        TRawPng Raw{256, 2048, 8, 6, {}, {}, {}, {}};
        for (size_t I = 0; I < Pixels.size(); ++I) {
            Raw.Samples.insert(Raw.Samples.end(),
                               {static_cast<uint16_t>(Pixels[I] >> 16 & 0xFF),
                                static_cast<uint16_t>(Pixels[I] >> 8 & 0xFF),
                                static_cast<uint16_t>(Pixels[I] & 0xFF), Alphas[I]});
        }
        return Raw;
    }

    // The exported map as an indexed picture of its own colours.
    TRawPng Indexed() const {
        TRawPng Raw{256, 2048, 8, 3, {}, {}, {}, {}};
        std::vector<uint32_t> Colours;
        for (uint32_t Pixel : Pixels) {
            auto Found = std::find(Colours.begin(), Colours.end(), Pixel);
            if (Found == Colours.end()) Found = Colours.insert(Colours.end(), Pixel);
            Raw.Samples.push_back(static_cast<uint16_t>(Found - Colours.begin()));
        }
        for (uint32_t Colour : Colours) {
            Raw.Palette.insert(Raw.Palette.end(),
                               {static_cast<uint8_t>(Colour >> 16),
                                static_cast<uint8_t>(Colour >> 8), static_cast<uint8_t>(Colour)});
        }
        return Raw;
    }

    TCommandRun Import(const TRawPng& Picture) const {
        test::WriteFile(F("edited.png"), test::PngBytes(Picture));
        return RunVormelMap({"import", F("edited.png"), "--graphics", F("graphics.bin"), "--rom",
                             F("demo.smc"), "-o", F("planes.bin")});
    }

    test::TTempDir Dir;
    std::vector<uint32_t> Pixels;
};

TEST_F(CliPictureInput, TheUntouchedPictureInEveryFormImports) {
    for (const TRawPng& Picture : {Rgba(std::vector<uint8_t>(Pixels.size(), 255)), Indexed()}) {
        TCommandRun Run = Import(Picture);
        EXPECT_EQ(Run.Code, ExitDone) << Run.Err;
    }
}

// A pixel that is not fully opaque matches no tile: the cell is named, nothing is written.
TEST_F(CliPictureInput, PixelsThatAreNotFullyOpaqueAreRefusedNamingTheCell) {
    std::vector<uint8_t> Erased(Pixels.size(), 255);
    std::vector<uint32_t> ErasedPixels = Pixels;
    // The block of column 5, row 100 erased to transparent black, as paint programs do.
    for (int Y = 0; Y < 8; ++Y) {
        for (int X = 0; X < 8; ++X) {
            const size_t At = static_cast<size_t>(800 + Y) * 256 + 40 + static_cast<size_t>(X);
            Erased[At] = 0;
        }
    }
    TRawPng ErasedPicture = Rgba(Erased);
    for (size_t I = 0; I < Erased.size(); ++I) {
        if (Erased[I] == 0) std::fill_n(ErasedPicture.Samples.begin() + 4 * I, 3, 0);
    }
    std::vector<uint8_t> OnePixel(Pixels.size(), 255);
    OnePixel[static_cast<size_t>(8 * 7 + 3) * 256 + 8 * 31 + 6] = 254;  // column 31, row 7
    // The last pixel given an entry of its own, with the same colour but transparent.
    TRawPng WithTransparentEntry = Indexed();
    uint16_t& Corner = WithTransparentEntry.Samples.back();
    const size_t Entries = WithTransparentEntry.Palette.size() / 3;
    const std::vector<uint8_t> Colour(WithTransparentEntry.Palette.begin() + 3 * Corner,
                                      WithTransparentEntry.Palette.begin() + 3 * Corner + 3);
    WithTransparentEntry.Palette.insert(WithTransparentEntry.Palette.end(), Colour.begin(),
                                        Colour.end());
    Corner = static_cast<uint16_t>(Entries);
    WithTransparentEntry.Transparency.assign(Entries + 1, 255);
    WithTransparentEntry.Transparency[Entries] = 0;

    struct TCase {
        const char* What;
        TRawPng Picture;
        std::string Expected;
    } Cases[] = {
        {"a block erased to transparent black", ErasedPicture,
         "1 block of 8 x 8 pixels match no tile of \"" + F("graphics.bin") +
             "\" in any palette of \"" + F("demo.smc") +
             "\" with any mirroring: column 5, row 100 (pixels from 40, 800, some not fully "
             "opaque)."},
        {"one pixel almost opaque", Rgba(OnePixel),
         "column 31, row 7 (pixels from 248, 56, some not fully opaque)"},
        {"a fully transparent picture", Rgba(std::vector<uint8_t>(Pixels.size(), 0)),
         "8,192 blocks of 8 x 8 pixels match no tile"},
        {"an indexed picture with a transparent entry", WithTransparentEntry,
         "column 31, row 255 (pixels from 248, 2040, some not fully opaque)"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TCommandRun Run = Import(Case.Picture);
        EXPECT_EQ(Run.Code, ExitRefused);
        EXPECT_NE(Run.Err.find("Cannot import \"" + F("edited.png") + "\": "), std::string::npos)
            << Run.Err;
        EXPECT_NE(Run.Err.find(Case.Expected), std::string::npos) << Run.Err;
        EXPECT_NE(Run.Err.find("Nothing was written."), std::string::npos) << Run.Err;
        EXPECT_FALSE(test::PathExists(F("planes.bin")));
    }
}

// An index past the palette is a damaged picture, in a map picture and in a tile sheet alike.
TEST_F(CliPictureInput, AnIndexPastThePaletteIsRefusedNamingThePixel) {
    TRawPng Map = Indexed();
    const size_t Entries = Map.Palette.size() / 3;
    Map.Samples[static_cast<size_t>(9 * 8 + 2) * 256 + 8 * 4 + 1] = static_cast<uint16_t>(Entries);
    TCommandRun Run = Import(Map);
    EXPECT_EQ(Run.Code, ExitRefused);
    EXPECT_NE(Run.Err.find("Cannot import \"" + F("edited.png") +
                           "\": pixel (33, 74), in the cell at column 4, row 9, has palette "
                           "index " +
                           std::to_string(Entries) + ", past the " + std::to_string(Entries) +
                           " colours of the picture's palette (a damaged PNG). Nothing was "
                           "written."),
              std::string::npos)
        << Run.Err;
    EXPECT_FALSE(test::PathExists(F("planes.bin")));

    // A 128 x 512 sheet whose palette has one entry while its pixels use 0 to 15 (4 bits each).
    TRawPng Sheet{128, 512, 4, 3, {}, {0, 0, 0}, {}, {}};
    for (int Y = 0; Y < 512; ++Y) {
        for (int X = 0; X < 128; ++X) Sheet.Samples.push_back(static_cast<uint16_t>((X + Y) % 16));
    }
    test::WriteFile(F("sheet.png"), test::PngBytes(Sheet));
    Run = RunVormelMap({"graphics", "from-png", F("sheet.png"), "-o", F("tiles.bin")});
    EXPECT_EQ(Run.Code, ExitRefused);
    EXPECT_NE(Run.Err.find(F("sheet.png") +
                           ": pixel (1, 0), in tile 0, has palette index 1, past the 1 colour of "
                           "the picture's palette (a damaged PNG). Nothing was written."),
              std::string::npos)
        << Run.Err;
    EXPECT_FALSE(test::PathExists(F("tiles.bin")));
}

}  // namespace
}  // namespace vormel
