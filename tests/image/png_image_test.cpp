/*
 * Checks the PNG reader and writer through bytes held in memory. Pictures come either from
 * EncodePng and EncodeIndexedPng, which gives round trips, or from a TRawPng that PngBytes turns
 * into a file, which gives control over bit depth, colour type, tRNS, interlacing and extra
 * chunks. DecodePng then takes the bytes, a name to use in its refusals, and the largest width and
 * height it may accept. Its result is read by its Indexed flag: Indices and Colours when set,
 * Pixels and Alphas when not.
 */
#include "image/png_image.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "support/png_bytes.h"

namespace vormel {
namespace {

using test::PngBytes;
using test::TRawPng;

TEST(PngImage, IndexedPictureComesBackWithItsIndicesAndPalette) {
    const std::vector<uint32_t> Colours = {0x000000, 0x112233, 0xFFFFFF};
    const std::vector<uint8_t> Indices = {0, 1, 2, 2, 1, 0};
    Result<std::vector<uint8_t>> Png = EncodeIndexedPng(3, 2, Indices, Colours);
    // ASSERT rather than EXPECT: the test has to stop here on a refusal, because the next step
    // reads value().
    ASSERT_TRUE(Png) << Png.error();
    Result<TPngImage> Back = DecodePng(Png.value(), "sheet.png", 3, 2);
    ASSERT_TRUE(Back) << Back.error();
    ASSERT_TRUE(Back.value().Indexed);
    EXPECT_EQ(Back.value().Indices, Indices);
    // Guards the loop below, which reads as many entries as were written. A longer table would
    // pass here; the stricter demand for an equal size is made in
    // WrittenPicturesAreTheSameBytesEveryTimeAndHoldOnlyThePicture.
    ASSERT_GE(Back.value().Colours.size(), 3u);
    for (size_t i = 0; i < Colours.size(); ++i) {
        // Decoded palette entries carry alpha in their top byte while the colours given to the
        // writer have 0 there, so 0xFF112233 is masked to 0x112233 before comparing.
        EXPECT_EQ(Back.value().Colours[i] & 0xFFFFFFu, Colours[i]);
    }
}

TEST(PngImage, SurfaceComesBackAsTheSamePixels) {
    std::vector<uint32_t> Pixels = {0x010203, 0xFF0000, 0x00FF00, 0x0000FF};
    // The surface gets a bare pointer, so the stated 2 x 2 has to match the four elements of
    // Pixels.
    TSurface Surface{Pixels.data(), 2, 2};
    Result<std::vector<uint8_t>> Png = EncodePng(Surface);
    ASSERT_TRUE(Png) << Png.error();
    Result<TPngImage> Back = DecodePng(Png.value(), "map.png", 2, 2);
    ASSERT_TRUE(Back) << Back.error();
    EXPECT_FALSE(Back.value().Indexed);
    // No mask is needed here: unlike Colours, decoded Pixels keep their top byte 0, and alpha is
    // held apart in Alphas.
    EXPECT_EQ(Back.value().Pixels, Pixels);
}

TEST(PngImage, RefusesTooLargeAndUnreadablePicturesNamingTheFile) {
    std::vector<uint32_t> Pixels(4 * 3, 0);
    TSurface Surface{Pixels.data(), 4, 3};
    Result<std::vector<uint8_t>> Png = EncodePng(Surface);
    ASSERT_TRUE(Png);
    // Only the width is over the limit (4 against 3); the height of 3 equals its limit, so one
    // side too large must be enough to refuse.
    Result<TPngImage> Wide = DecodePng(Png.value(), "wide.png", 3, 3);
    ASSERT_FALSE(Wide);
    EXPECT_NE(Wide.error().find("wide.png is 4 x 3 pixels"), std::string::npos) << Wide.error();

    const std::vector<uint8_t> Garbage = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
    Result<TPngImage> Bad = DecodePng(Garbage, "bad.png", 100, 100);
    ASSERT_FALSE(Bad);
    EXPECT_NE(Bad.error().find("bad.png"), std::string::npos);

    // The first half of a valid file: the signature is right, so the refusal has to come from the
    // data running out.
    std::vector<uint8_t> Cut(Png.value().begin(), Png.value().begin() + Png.value().size() / 2);
    EXPECT_FALSE(DecodePng(Cut, "cut.png", 100, 100));
}

// A palette shorter than the indices used: every index comes back as stored, for the callers
// to refuse (an earlier reader turned every index past the palette into 0).
TEST(PngImage, EveryStoredIndexIsSeenAlsoPastThePalette) {
    for (int BitDepth : {1, 2, 4, 8}) {
        SCOPED_TRACE(BitDepth);
        // Distinct indices per row: 2, 4, 16 and 16 for depths 1, 2, 4 and 8. Stopping at 16 keeps
        // the 8-bit picture within the width of 16 allowed below.
        const int Count = 1 << std::min(BitDepth, 4);
        // The palette holds the single colour 10, 20, 30, so index 0 is the only one inside it at
        // each depth.
        TRawPng Raw{Count, 2, BitDepth, 3, {}, {10, 20, 30}, {}, {}};
        for (int I = 0; I < 2 * Count; ++I) Raw.Samples.push_back(static_cast<uint16_t>(I % Count));
        Result<TPngImage> Back = DecodePng(PngBytes(Raw), "short.png", 16, 2);
        ASSERT_TRUE(Back) << Back.error();
        ASSERT_TRUE(Back.value().Indexed);
        // The table stays at its one stored entry, not padded to cover the indices: 10, 20, 30 is
        // 0x0A141E, with 0xFF as the alpha of an entry that has no tRNS.
        EXPECT_EQ(Back.value().Colours, std::vector<uint32_t>{0xFF0A141Eu});
        EXPECT_EQ(Back.value().Indices,
                  std::vector<uint8_t>(Raw.Samples.begin(), Raw.Samples.end()));
    }
}

// Every picture that is not indexed comes out as 8-bit RGB with each pixel's alpha: from an alpha
// channel, from tRNS, 255 where the picture has neither.
TEST(PngImage, ColoursAndAlphaComeOutAsStored) {
    // Raw lists width, height, bit depth, colour type, samples, palette bytes, tRNS bytes and
    // extra chunks. For grey and RGB, tRNS holds two bytes per channel, high byte first, in the
    // picture's own depth: {0, 3} names level 3 of the 2-bit grey, so its fourth pixel gets alpha
    // 0. Levels are widened to 8 bits, 1 of 0 to 3 becoming 0x55, and 16-bit samples are reduced,
    // 0x8080 becoming 0x80.
    struct TCase {
        const char* What;
        TRawPng Raw;
        std::vector<uint32_t> Pixels;
        std::vector<uint8_t> Alphas;
    } Cases[] = {
        {"RGBA",
         {3, 1, 8, 6, {10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255}, {}, {}, {}},
         {0x0A141E, 0x28323C, 0x46505A},
         {0, 128, 255}},
        {"grey and alpha",
         {2, 1, 8, 4, {0x33, 0, 0xCC, 255}, {}, {}, {}},
         {0x333333, 0xCCCCCC},
         {0, 255}},
        {"grey, 16 bits",
         {2, 1, 16, 0, {0xFFFF, 0x8080}, {}, {}, {}},
         {0xFFFFFF, 0x808080},
         {255, 255}},
        {"grey, 2 bits, with a transparent level",
         {4, 1, 2, 0, {0, 1, 2, 3}, {}, {0, 3}, {}},
         {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF},
         {255, 255, 255, 0}},
        {"grey with a transparent level",
         {2, 1, 8, 0, {7, 8}, {}, {0, 8}, {}},
         {0x070707, 0x080808},
         {255, 0}},
        {"RGB with a transparent colour",
         {2, 1, 8, 2, {1, 2, 3, 4, 5, 6}, {}, {0, 4, 0, 5, 0, 6}, {}},
         {0x010203, 0x040506},
         {255, 0}},
        {"RGBA, 16 bits",
         {1, 1, 16, 6, {0x0101, 0x0202, 0x0303, 0x7F7F}, {}, {}, {}},
         {0x010203},
         {0x7F}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Result<TPngImage> Back = DecodePng(PngBytes(Case.Raw), "p.png", 8, 8);
        ASSERT_TRUE(Back) << Back.error();
        // This holds for the 2-bit grey case too: with a tRNS it comes out as pixels, whereas the
        // few-bit greys of the next test have none and come out indexed.
        EXPECT_FALSE(Back.value().Indexed);
        EXPECT_EQ(Back.value().Pixels, Case.Pixels);
        EXPECT_EQ(Back.value().Alphas, Case.Alphas);
    }
    // An indexed picture's tRNS gives its palette entries their alpha.
    TRawPng Indexed{2, 1, 8, 3, {0, 1}, {1, 2, 3, 4, 5, 6}, {0}, {}};
    Result<TPngImage> Back = DecodePng(PngBytes(Indexed), "i.png", 8, 8);
    ASSERT_TRUE(Back) << Back.error();
    // The tRNS holds one byte for two entries: the first takes its 0, the second is past the end
    // of tRNS and stays opaque at 0xFF.
    EXPECT_EQ(Back.value().Colours, (std::vector<uint32_t>{0x00010203u, 0xFF040506u}));
}

// Grey pictures of 1 to 4 bits are colour numbers (paint programs save tile sheets so): each
// stored level is its own index, the grey levels their table; 1-bit levels are not inverted.
TEST(PngImage, GreyPicturesOfFewBitsAreIndexedByTheirLevels) {
    for (int BitDepth : {1, 2, 4}) {
        SCOPED_TRACE(BitDepth);
        const int Levels = 1 << BitDepth;
        TRawPng Raw{Levels, 1, BitDepth, 0, {}, {}, {}, {}};
        // One row in which each level appears once, in rising order, so the expected indices are
        // simply 0 to Levels - 1.
        for (int I = 0; I < Levels; ++I) Raw.Samples.push_back(static_cast<uint16_t>(I));
        Result<TPngImage> Back = DecodePng(PngBytes(Raw), "grey.png", 16, 1);
        ASSERT_TRUE(Back) << Back.error();
        ASSERT_TRUE(Back.value().Indexed);
        EXPECT_EQ(Back.value().Indices,
                  std::vector<uint8_t>(Raw.Samples.begin(), Raw.Samples.end()));
        // The size is asserted first because front() and back() must not be called on an empty
        // table.
        ASSERT_EQ(Back.value().Colours.size(), static_cast<size_t>(Levels));
        // Black first and white last fixes the direction of the table; an inverted 1-bit reading
        // would swap the two.
        EXPECT_EQ(Back.value().Colours.front(), 0xFF000000u);
        EXPECT_EQ(Back.value().Colours.back(), 0xFFFFFFFFu);
    }
}

// An interlaced picture comes back as the same picture stored plainly, also where passes are
// empty (pictures narrower or lower than 8 pixels).
TEST(PngImage, InterlacedPicturesComeBackAsThePlainOnes) {
    // Small sizes leave interlace passes without pixels: the 1 x 1 picture has only the first
    // pass, and a picture 3 wide has nothing in the second, which starts at column 4.
    const struct {
        int Width, Height, BitDepth, ColourType;
    } Cases[] = {{1, 1, 4, 3},   {3, 5, 4, 3}, {13, 7, 8, 3}, {9, 9, 8, 2},
                 {5, 11, 16, 6}, {2, 3, 2, 0}, {17, 2, 8, 4}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::to_string(Case.Width) + " x " + std::to_string(Case.Height) + ", type " +
                     std::to_string(Case.ColourType));
        // Samples per pixel: RGB 3, RGBA 4, grey with alpha 2, and 1 for plain grey and for
        // indices.
        const int Channels = Case.ColourType == 2   ? 3
                             : Case.ColourType == 6 ? 4
                             : Case.ColourType == 4 ? 2
                                                    : 1;
        TRawPng Raw;
        Raw.Width = Case.Width;
        Raw.Height = Case.Height;
        Raw.BitDepth = Case.BitDepth;
        Raw.ColourType = Case.ColourType;
        // Highest sample value used: 3 at 2 bits, 15 at 4 bits and above, so indices stay within
        // the 16 palette entries set below.
        const int Top = (1 << std::min(Case.BitDepth, 4)) - 1;
        for (int I = 0; I < Case.Width * Case.Height * Channels; ++I) {
            // Steps of 5 share no factor with 4 or 16, so neighbouring samples differ and all
            // values appear before any repeats: 0, 5, 10, 15, 4 and so on for 16 values.
            Raw.Samples.push_back(static_cast<uint16_t>(I * 5 % (Top + 1)));
        }
        if (Case.ColourType == 3) Raw.Palette = std::vector<uint8_t>(3 * 16, 0x40);
        Result<TPngImage> Plain = DecodePng(PngBytes(Raw), "plain.png", 32, 32);
        // Nothing but this flag changes between the two files, so any difference in the results
        // comes from the interlacing.
        Raw.Interlaced = true;
        Result<TPngImage> Interlaced = DecodePng(PngBytes(Raw), "adam7.png", 32, 32);
        ASSERT_TRUE(Plain) << Plain.error();
        ASSERT_TRUE(Interlaced) << Interlaced.error();
        EXPECT_EQ(Interlaced.value().Indices, Plain.value().Indices);
        EXPECT_EQ(Interlaced.value().Pixels, Plain.value().Pixels);
        EXPECT_EQ(Interlaced.value().Alphas, Plain.value().Alphas);
        EXPECT_EQ(Interlaced.value().Colours, Plain.value().Colours);
        // Comparing the two results would miss a mistake made in both, so indexed pictures are
        // also held against the samples themselves.
        if (Case.ColourType == 3) {
            EXPECT_EQ(Plain.value().Indices,
                      std::vector<uint8_t>(Raw.Samples.begin(), Raw.Samples.end()));
        }
    }
}

// Lists the chunk types of a PNG in file order, with a run of IDATs given as one entry. It walks
// by the stated lengths and checks no CRC.
std::vector<std::string> ChunkTypes(const std::vector<uint8_t>& Png) {
    std::vector<std::string> Types;
    // Starts past the 8-byte signature. The condition keeps the length and type bytes read below
    // inside the file; a length that leads past the end just ends the walk.
    for (size_t At = 8; At + 8 <= Png.size();) {
        // Lengths are stored high byte first. Widening to size_t before the shift keeps a high
        // byte of 0x80 or more out of an int's sign bit.
        const size_t Length = size_t{Png[At]} << 24 | size_t{Png[At + 1]} << 16 |
                              size_t{Png[At + 2]} << 8 | Png[At + 3];
        Types.emplace_back(Png.begin() + static_cast<ptrdiff_t>(At) + 4,
                           Png.begin() + static_cast<ptrdiff_t>(At) + 8);
        // How the data is split among IDATs does not matter to the callers, so IHDR, IDAT, IDAT,
        // IEND is listed as IHDR, IDAT, IEND. The size test keeps size() - 2 from wrapping below
        // zero.
        if (Types.back() == "IDAT" && Types.size() > 1 && Types[Types.size() - 2] == "IDAT") {
            Types.pop_back();
        }
        // Beside its data a chunk has 12 bytes: length, type and CRC, 4 each.
        At += 12 + Length;
    }
    return Types;
}

// The same pixels give the same bytes, and the file holds nothing but the picture (no time, no
// text), with the fewest bits per index its palette needs.
TEST(PngImage, WrittenPicturesAreTheSameBytesEveryTimeAndHoldOnlyThePicture) {
    std::vector<uint32_t> Pixels(64 * 48);
    // The cast keeps the low 32 bits and the shift leaves 24, so each value is a colour with a
    // zero top byte: I = 1 gives 0x9E3779.
    for (size_t I = 0; I < Pixels.size(); ++I)
        Pixels[I] = static_cast<uint32_t>(I * 2654435761u) >> 8;
    const TSurface Surface{Pixels.data(), 64, 48};
    const std::vector<uint8_t> Rgb = EncodePng(Surface).value();
    EXPECT_EQ(EncodePng(Surface).value(), Rgb);
    EXPECT_EQ(ChunkTypes(Rgb), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    // Offset 24 is the 8-byte signature, the 8 bytes of IHDR's length and type, then width and
    // height at 4 bytes each.
    EXPECT_EQ(Rgb[24], 8);  // bit depth
    EXPECT_EQ(Rgb[25], 2);  // RGB

    // Pairs of palette size and expected bits, set around the steps: 2 colours fit 1 bit, 3 need
    // 2, 16 still fit 4, and 17 need 8.
    for (const auto& [Colours, BitDepth] : {std::pair{2, 1}, {3, 2}, {16, 4}, {17, 8}, {128, 8}}) {
        SCOPED_TRACE(Colours);
        std::vector<uint32_t> Palette(static_cast<size_t>(Colours));
        // Entries are all distinct and stay within 24 bits even at I = 127, so a shifted or
        // swapped entry shows.
        for (size_t I = 0; I < Palette.size(); ++I)
            Palette[I] = 0x010305u * static_cast<uint32_t>(I);
        // At 1 bit, a row of 100 indices fills 12 and a half bytes, so rows ending inside a byte
        // are covered too.
        std::vector<uint8_t> Indices(100 * 3);
        for (size_t I = 0; I < Indices.size(); ++I)
            Indices[I] = static_cast<uint8_t>(I % Palette.size());
        const std::vector<uint8_t> Png = EncodeIndexedPng(100, 3, Indices, Palette).value();
        EXPECT_EQ(EncodeIndexedPng(100, 3, Indices, Palette).value(), Png);
        EXPECT_EQ(ChunkTypes(Png), (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
        EXPECT_EQ(Png[24], BitDepth);
        Result<TPngImage> Back = DecodePng(Png, "sheet.png", 100, 3);
        ASSERT_TRUE(Back) << Back.error();
        EXPECT_EQ(Back.value().Indices, Indices);
        // Exactly the entries given, with no filling up to the 2, 4, 16 or 256 that the bit depth
        // could address.
        ASSERT_EQ(Back.value().Colours.size(), Palette.size());
        for (size_t I = 0; I < Palette.size(); ++I) {
            EXPECT_EQ(Back.value().Colours[I], Palette[I] | 0xFF000000u);
        }
    }
}

// Text, colour profiles and unknown chunks are passed over unread, however large they claim to
// be once inflated.
TEST(PngImage, ChunksBesideThePictureAreLeftUnread) {
    std::vector<uint8_t> Bomb(1 << 20);
    // Size goes into compress2 as the room available and comes back as the length written, hence
    // the resize after the call.
    uLongf Size = compressBound(static_cast<uLong>(16u << 20));
    std::vector<uint8_t> Zeros(16u << 20, 0), Deflated(Size);
    ASSERT_EQ(compress2(Deflated.data(), &Size, Zeros.data(), static_cast<uLong>(Zeros.size()), 9),
              Z_OK);
    Deflated.resize(Size);
    // A zTXt body is a keyword, a zero byte, the compression method 0 and then the deflated data;
    // the iCCP body below has the same form with the profile name "p".
    std::vector<uint8_t> Text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
    Text.insert(Text.end(), Deflated.begin(), Deflated.end());
    std::vector<uint8_t> Profile = {'p', 0, 0};
    Profile.insert(Profile.end(), Deflated.begin(), Deflated.end());
    // The small first letter of "ruSt" marks it as a chunk that a reader may skip when it does not
    // know it; an unknown type with a capital there would have to be refused.
    TRawPng Raw{2,
                1,
                8,
                2,
                {1, 2, 3, 4, 5, 6},
                {},
                {},
                {{"zTXt", Text}, {"iCCP", Profile}, {"ruSt", Bomb}, {"tEXt", {'a', 0, 'b'}}}};
    Result<TPngImage> Back = DecodePng(PngBytes(Raw), "chunks.png", 2, 1);
    ASSERT_TRUE(Back) << Back.error();
    EXPECT_EQ(Back.value().Pixels, (std::vector<uint32_t>{0x010203, 0x040506}));
}

TEST(PngImage, DamagedPicturesAreRefusedNamingTheFile) {
    // 4 x 2 RGB pixels need 24 samples. The damaged copies below are made from this one valid
    // file, each changed in one respect.
    const std::vector<uint8_t> Good =
        PngBytes({4, 2, 8, 2, std::vector<uint16_t>(24, 9), {}, {}, {}});
    std::vector<uint8_t> BadCrc = Good;
    // IEND is 12 bytes long without data, so the 13th byte from the end is the last one of the CRC
    // before it.
    BadCrc[BadCrc.size() - 13] ^= 1;  // the IDAT's CRC
    std::vector<uint8_t> Huge = Good;
    // Bytes 16 and 20 are the high bytes of width and height, turning 4 into 0x7F000004 and 2 into
    // 0x7F000002. IHDR's own CRC no longer matches after this, yet the message must still name the
    // size.
    Huge[16] = Huge[20] = 0x7F;  // 2,130,706,436 x 2,130,706,434 stated
    // Expected is a part of the message; where it ends in "(", the detail that follows is left
    // open. The "cut" case loses 20 bytes: IEND, the IDAT's CRC and the last 4 bytes of its data.
    struct TCase {
        const char* What;
        std::vector<uint8_t> Bytes;
        const char* Expected;
    } Cases[] = {
        {"damaged CRC", BadCrc, "bad.png is a damaged PNG picture ("},
        {"cut", std::vector<uint8_t>(Good.begin(), Good.end() - 20), "bad.png is a damaged PNG"},
        {"indexed without a palette", PngBytes({2, 1, 8, 3, {0, 0}, {}, {}, {}}), "bad.png "},
        {"colour type 5", PngBytes({2, 1, 8, 5, {0, 0}, {}, {}, {}}),
         "bad.png is not a PNG picture that can be read ("},
        {"huge", Huge, "bad.png is 2130706436 x 2130706434 pixels, larger than the 100 x 100"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Result<TPngImage> Back = DecodePng(Case.Bytes, "bad.png", 100, 100);
        ASSERT_FALSE(Back);
        EXPECT_NE(Back.error().find("bad.png"), std::string::npos) << Back.error();
        EXPECT_NE(Back.error().find(Case.Expected), std::string::npos) << Back.error();
    }
}

}  // namespace
}  // namespace vormel
