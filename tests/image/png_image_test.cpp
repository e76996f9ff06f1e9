#include "image/png_image.h"

#include <gtest/gtest.h>

#include <vector>

namespace vormel {
namespace {

TEST(PngImage, IndexedPictureComesBackWithItsIndicesAndPalette) {
    const std::vector<uint32_t> Colours = {0x000000, 0x112233, 0xFFFFFF};
    const std::vector<uint8_t> Indices = {0, 1, 2, 2, 1, 0};
    Result<std::vector<uint8_t>> Png = EncodeIndexedPng(3, 2, Indices, Colours);
    ASSERT_TRUE(Png) << Png.error();
    Result<TPngImage> Back = DecodePng(Png.value(), "sheet.png", 3, 2);
    ASSERT_TRUE(Back) << Back.error();
    ASSERT_TRUE(Back.value().Indexed);
    EXPECT_EQ(Back.value().Indices, Indices);
    ASSERT_GE(Back.value().Colours.size(), 3u);
    for (size_t i = 0; i < Colours.size(); ++i) {
        EXPECT_EQ(Back.value().Colours[i] & 0xFFFFFFu, Colours[i]);
    }
}

TEST(PngImage, SurfaceComesBackAsTheSamePixels) {
    std::vector<uint32_t> Pixels = {0x010203, 0xFF0000, 0x00FF00, 0x0000FF};
    TSurface Surface{Pixels.data(), 2, 2};
    Result<std::vector<uint8_t>> Png = EncodePng(Surface);
    ASSERT_TRUE(Png) << Png.error();
    Result<TPngImage> Back = DecodePng(Png.value(), "map.png", 2, 2);
    ASSERT_TRUE(Back) << Back.error();
    EXPECT_FALSE(Back.value().Indexed);
    EXPECT_EQ(Back.value().Pixels, Pixels);
}

TEST(PngImage, RefusesTooLargeAndUnreadablePicturesNamingTheFile) {
    std::vector<uint32_t> Pixels(4 * 3, 0);
    TSurface Surface{Pixels.data(), 4, 3};
    Result<std::vector<uint8_t>> Png = EncodePng(Surface);
    ASSERT_TRUE(Png);
    Result<TPngImage> Wide = DecodePng(Png.value(), "wide.png", 3, 3);
    ASSERT_FALSE(Wide);
    EXPECT_NE(Wide.error().find("wide.png is 4 x 3 pixels"), std::string::npos) << Wide.error();

    const std::vector<uint8_t> Garbage = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
    Result<TPngImage> Bad = DecodePng(Garbage, "bad.png", 100, 100);
    ASSERT_FALSE(Bad);
    EXPECT_NE(Bad.error().find("bad.png"), std::string::npos);

    std::vector<uint8_t> Cut(Png.value().begin(), Png.value().begin() + Png.value().size() / 2);
    EXPECT_FALSE(DecodePng(Cut, "cut.png", 100, 100));
}

}  // namespace
}  // namespace vormel
