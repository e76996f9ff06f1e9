// How much a decode inflates, counted through zlib itself: the program's own inflate() stands in
// front of zlib's, which libpng calls, and adds up what each call gives out.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/png_image.h"
#include "support/png_bytes.h"

namespace {
uint64_t InflatedBytes = 0;
}  // namespace

extern "C" int inflate(z_streamp Stream, int Flush) {
    using TInflate = int (*)(z_streamp, int);
    static const auto Real = reinterpret_cast<TInflate>(dlsym(RTLD_NEXT, "inflate"));
    const uLong Before = Stream->total_out;
    const int Done = Real(Stream, Flush);
    InflatedBytes += Stream->total_out - Before;
    return Done;
}

namespace vormel {
namespace {

using test::PngBytes;
using test::TRawPng;

// Compressed data that goes on after the last row is not inflated: the decode inflates its
// pixels' bytes and at most one row more, whatever follows them. (Inflated whole, the 64 MiB
// below took seconds.)
TEST(PngBounds, DataAfterThePixelsIsNotInflated) {
    const struct {
        const char* What;
        int Width, Height, BitDepth, ColourType;
    } Cases[] = {
        {"indexed", 128, 64, 4, 3},
        {"RGB", 40, 30, 8, 2},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TRawPng Raw;
        Raw.Width = Case.Width;
        Raw.Height = Case.Height;
        Raw.BitDepth = Case.BitDepth;
        Raw.ColourType = Case.ColourType;
        const int Channels = Case.ColourType == 2 ? 3 : 1;
        for (int I = 0; I < Case.Width * Case.Height * Channels; ++I) {
            Raw.Samples.push_back(static_cast<uint16_t>(I % 7));
        }
        if (Case.ColourType == 3) Raw.Palette = std::vector<uint8_t>(3 * 16, 0x40);
        const size_t RowBytes =
            1 +
            (static_cast<size_t>(Case.Width) * Channels * static_cast<size_t>(Case.BitDepth) + 7) /
                8;
        const size_t PixelBytes = RowBytes * static_cast<size_t>(Case.Height);
        Raw.ZerosAfterRows = 64u << 20;
        const std::vector<uint8_t> Bomb = PngBytes(Raw);
        ASSERT_LT(Bomb.size(), 200u << 10);

        InflatedBytes = 0;
        Result<TPngImage> Back = DecodePng(Bomb, "bomb.png", 4096, 4096);
        ASSERT_TRUE(Back) << Back.error();
        EXPECT_LE(InflatedBytes, PixelBytes + RowBytes);
        EXPECT_GE(InflatedBytes, PixelBytes);
        Raw.ZerosAfterRows = 0;
        Result<TPngImage> Plain = DecodePng(PngBytes(Raw), "plain.png", 4096, 4096);
        ASSERT_TRUE(Plain) << Plain.error();
        EXPECT_EQ(Back.value().Indices, Plain.value().Indices);
        EXPECT_EQ(Back.value().Pixels, Plain.value().Pixels);
    }
}

}  // namespace
}  // namespace vormel
