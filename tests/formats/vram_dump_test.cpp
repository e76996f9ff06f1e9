/*
 * Checks how a 64 KiB video memory dump becomes tiles. A character base, given as a byte or a word
 * address, is checked and brought to a byte address; from there 1,024 tiles of 32 bytes are taken,
 * going on at address 0 past the top. The wrapping test uses a dump whose bytes depend on their
 * address, so that a tile read from the wrong place shows.
 */
#include "formats/vram_dump.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "formats/snes_tiles.h"
#include "map/number_format.h"

namespace vormel {
namespace {

// Every byte of the dump tells where it lies: its address's low byte, xor the bank of 4 KiB.
std::vector<uint8_t> NumberedDump() {
    // Address 0x2005 holds 0x05 xor 0x02 = 0x07, and 0xA005 holds 0x05 xor 0x0A = 0x0F. Without
    // the xor both would hold 0x05, and a read from the wrong bank would pass unseen.
    std::vector<uint8_t> Dump(VramDumpBytes);
    for (size_t i = 0; i < Dump.size(); ++i) Dump[i] = static_cast<uint8_t>(i ^ (i >> 12));
    return Dump;
}

TEST(VramDump, BaseAsByteOrWordAddress) {
    for (uint32_t Base = 0; Base < 0x10000; Base += 0x2000) {
        Result<uint32_t> Bytes = CharacterBaseFromByteAddress(Base, "--base");
        ASSERT_TRUE(Bytes) << Bytes.error();
        EXPECT_EQ(Bytes.value(), Base);
        Result<uint32_t> Words = CharacterBaseFromWordAddress(Base / 2, "--base-word");
        ASSERT_TRUE(Words) << Words.error();
        EXPECT_EQ(Words.value(), Base);
    }
}

TEST(VramDump, BaseRefusals) {
    struct TCase {
        bool Words;
        uint64_t Value;
        const char* Problem;
    };
    // Range goes before alignment: 0x7FFFFFFF is odd as well as too large, and must be reported as
    // outside. A word address counts double, so 0x800 means byte 0x1000, halfway between two
    // bases, and 0x8000 means 0x10000, the first byte past the end.
    const TCase Cases[] = {
        {false, 0x1000, "--base 0x1000 is no character base"},
        {false, 0x2001, "is no character base"},
        {false, 0x10000, "--base 0x10000 lies outside the 64 KiB"},
        {false, 0x7FFFFFFF, "lies outside"},
        {true, 0x800, "--base-word 0x800 is no character base"},
        {true, 0x8000, "--base-word 0x8000 lies outside"},
        {true, 0x7FFFFFFF, "lies outside"},
    };
    for (const TCase& Case : Cases) {
        Result<uint32_t> Base = Case.Words ? CharacterBaseFromWordAddress(Case.Value, "--base-word")
                                           : CharacterBaseFromByteAddress(Case.Value, "--base");
        ASSERT_FALSE(Base) << Case.Value;
        EXPECT_NE(Base.error().find(Case.Problem), std::string::npos) << Base.error();
    }
}

TEST(VramDump, TilesStartAtTheBaseAndWrapAtTheTop) {
    const std::vector<uint8_t> Dump = NumberedDump();
    for (uint32_t Base : {0x0000u, 0x2000u, 0x8000u, 0xA000u, 0xE000u}) {
        SCOPED_TRACE(Base);
        Result<std::vector<uint8_t>> Planar = PlanarTilesFromVram(Dump, Base, "vram.bin");
        ASSERT_TRUE(Planar) << Planar.error();
        ASSERT_EQ(Planar.value().size(), Snes4bppSheetBytes);
        for (size_t t = 0; t < 1024; ++t) {
            for (size_t k = 0; k < 32; ++k) {
                // The sheet takes 1,024 * 32 = 0x8000 bytes: base 0x8000 ends exactly at the top,
                // while 0xA000 and 0xE000 need the modulo.
                ASSERT_EQ(Planar.value()[32 * t + k], Dump[(Base + 32 * t + k) % 0x10000])
                    << "tile " << t << " byte " << k;
            }
        }
    }
    // From 0xA000 on, tile 768 is the first that wraps: it starts at address 0.
    Result<std::vector<uint8_t>> Tiles = TilesFromVram(Dump, 0xA000, "vram.bin");
    ASSERT_TRUE(Tiles);
    std::array<uint8_t, 64> First{};
    DecodeSnes4bppTile(Dump.data(), First.data());
    EXPECT_TRUE(std::equal(First.begin(), First.end(), Tiles.value().begin() + 64 * 768));
    std::array<uint8_t, 64> Last{};
    // Tile 767 starts at 0xA000 + 32 * 767 = 0xFFE0, the last 32 bytes before the wrap. Decoded
    // tiles take 64 bytes, one per pixel, hence the other factor below.
    DecodeSnes4bppTile(Dump.data() + 0xFFE0, Last.data());
    EXPECT_TRUE(std::equal(Last.begin(), Last.end(), Tiles.value().begin() + 64 * 767));
}

TEST(VramDump, OtherSizesRefusedWithTheirSize) {
    for (size_t Size : {size_t{0}, size_t{65535}, size_t{65537}, size_t{131072}, size_t{32768}}) {
        std::vector<uint8_t> Dump(Size);
        Result<std::vector<uint8_t>> Tiles = TilesFromVram(Dump, 0, "dir/vram.bin");
        ASSERT_FALSE(Tiles);
        EXPECT_NE(Tiles.error().find("dir/vram.bin is " + FormatCount(Size) + " bytes long"),
                  std::string::npos)
            << Tiles.error();
        EXPECT_NE(Tiles.error().find("exactly 65,536"), std::string::npos);
    }
}

}  // namespace
}  // namespace vormel
