/*
 * Checks the arithmetic between ROM addresses and file offsets, the pointer block built on it and
 * the steps between file sizes. An offset is 0x200 + bank * 0x8000 + (address - 0x8000), and the
 * tests rely on both directions agreeing for addresses from 0x8000 up.
 */
#include "map/rom_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace vormel {
namespace {

TEST(RomLayout, MapsWorkedExamples) {
    EXPECT_EQ(RomToFileOffset(0x00, 0x8000), 0x200);
    EXPECT_EQ(RomToFileOffset(0x10, 0x8000), 0x80200);
    // 0x200 + 0x5F * 0x8000 + 0x7FFF = 0x3001FF, the last offset that the inverse test below
    // covers.
    EXPECT_EQ(RomToFileOffset(0x5F, 0xFFFF), 0x3001FF);
    // Unchecked: bank 0 below 0x7E00 even gives a negative offset.
    EXPECT_EQ(RomToFileOffset(0x00, 0x0000), -0x7E00);
    struct Case {
        int32_t Offset;
        TRomAddress Rom;
    };
    const Case Cases[] = {
        {0x8000, {0x00, 0xFE00}},           {0x8200, {0x01, 0x8000}},
        {0x80200, {0x10, 0x8000}},          {0x100200, {0x20, 0x8000}},
        {0x200200, {0x40, 0x8000}},         {0x80200 + 0x7FFF, {0x10, 0xFFFF}},
        {0x80200 + 0x8000, {0x11, 0x8000}},
    };
    for (const Case& C : Cases) EXPECT_EQ(FileOffsetToRom(C.Offset), C.Rom) << std::hex << C.Offset;
}

TEST(RomLayout, MappingsAreInversesOverTheRomArea) {
    for (int Bank = 0; Bank <= 0x5F; ++Bank) {
        // The counter is an int because a uint16_t could never exceed 0xFFFF and the loop would
        // not end.
        for (int Address = 0x8000; Address <= 0xFFFF; ++Address) {
            TRomAddress Back = FileOffsetToRom(RomToFileOffset(uint8_t(Bank), uint16_t(Address)));
            ASSERT_EQ(Back, (TRomAddress{uint8_t(Bank), uint16_t(Address)}));
        }
    }
    for (int32_t Offset = 0x200; Offset <= 0x3001FF; Offset += 7) {
        TRomAddress Rom = FileOffsetToRom(Offset);
        ASSERT_EQ(RomToFileOffset(Rom.Bank, Rom.Address), Offset);
    }
}

TEST(RomLayout, PointerBlockWritesFiveBytesAndReadsBack) {
    std::vector<uint8_t> Image(0x30000, 0xEE);
    std::vector<uint8_t> Before = Image;
    // Both offsets lie in bank 0x10, which is stored once; the addresses 0x8000 and 0x8123 follow
    // as low byte, then high byte. The image may be shorter than the offsets, since only the block
    // itself is written.
    WritePointerBlock(Image, 0x80200, 0x80200 + 0x123);
    EXPECT_EQ(Image[0x25E79], 0x10);
    EXPECT_EQ(Image[0x25E72], 0x00);
    EXPECT_EQ(Image[0x25E73], 0x80);
    EXPECT_EQ(Image[0x25E8D], 0x23);
    EXPECT_EQ(Image[0x25E8E], 0x81);
    int Changed = 0;
    // The filler 0xEE differs from the five values written, so no write can go uncounted.
    for (size_t i = 0; i < Image.size(); ++i) Changed += Image[i] != Before[i];
    EXPECT_EQ(Changed, 5);

    TRomStream Stream{Image};
    TPointerBlock Block = ReadPointerBlock(Stream);
    EXPECT_TRUE(Block.Complete);
    EXPECT_EQ(Block.LowOffset, 0x80200);
    EXPECT_EQ(Block.HighOffset, 0x80200 + 0x123);
}

TEST(RomLayout, ShortFileReadsAnIncompleteBlock) {
    std::vector<uint8_t> Image(PointerBlockEnd - 1, 0x11);
    TRomStream Stream{Image};
    EXPECT_FALSE(ReadPointerBlock(Stream).Complete);
}

TEST(RomLayout, SizeClassesGrowOneStep) {
    EXPECT_EQ(NextSizeClass(0x80200), 0x100200);
    EXPECT_EQ(NextSizeClass(0x100200), 0x200200);
    EXPECT_EQ(NextSizeClass(0x200200), 0x300200);
    // The largest class stays as it is, and so does a size that is no class, such as 0x80000
    // without the 0x200 header.
    EXPECT_EQ(NextSizeClass(0x300200), 0x300200);
    EXPECT_EQ(NextSizeClass(0x80000), 0x80000);
}

}  // namespace
}  // namespace vormel
