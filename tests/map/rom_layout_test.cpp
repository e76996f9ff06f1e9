/*
 * Checks the arithmetic between SNES bank and address pairs and file offsets, the pointer block
 * that stores two such addresses, and the sizes a ROM file grows through. The two mappings are
 * held against worked values first and then against each other, so a mistake that cancels out in a
 * round trip still shows in the worked values. The pointer block is written, compared byte by byte
 * and read back through a stream.
 */
#include "map/rom_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace vormel {
namespace {

TEST(RomLayout, MapsWorkedExamples) {
    EXPECT_EQ(RomToFileOffset(0x00, 0x8000), 0x200);
    EXPECT_EQ(RomToFileOffset(0x10, 0x8000), 0x80200);
    EXPECT_EQ(RomToFileOffset(0x5F, 0xFFFF), 0x3001FF);
    // Unchecked: bank 0 below 0x7E00 even gives a negative offset.
    EXPECT_EQ(RomToFileOffset(0x00, 0x0000), -0x7E00);
    struct Case {
        int32_t Offset;
        TRomAddress Rom;
    };
    // Offset less the 0x200 header bytes, divided by 0x8000, gives the bank, and the remainder
    // plus 0x8000 the address: 0x100200 - 0x200 = 0x20 * 0x8000, so $20:8000.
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
        for (int Address = 0x8000; Address <= 0xFFFF; ++Address) {
            TRomAddress Back = FileOffsetToRom(RomToFileOffset(uint8_t(Bank), uint16_t(Address)));
            ASSERT_EQ(Back, (TRomAddress{uint8_t(Bank), uint16_t(Address)}));
        }
    }
    // A step of 7 shares no factor with the bank size 0x8000, so the sampled position inside a
    // bank shifts from one bank to the next.
    for (int32_t Offset = 0x200; Offset <= 0x3001FF; Offset += 7) {
        TRomAddress Rom = FileOffsetToRom(Offset);
        ASSERT_EQ(RomToFileOffset(Rom.Bank, Rom.Address), Offset);
    }
}

// The same block in a file with the copier header and in one without: every field and both
// streams 512 bytes earlier in the second.
TEST(RomLayout, PointerBlockWritesFiveBytesAndReadsBack) {
    struct TCase {
        size_t Size;
        int32_t Shift;  // how much earlier than in a headered file
    };
    for (const TCase& C : {TCase{0x30200, 0}, TCase{0x30000, 0x200}}) {
        SCOPED_TRACE(C.Size);
        // 0xEE differs from all five bytes written below, so a write cannot go uncounted in
        // Changed by matching the fill.
        std::vector<uint8_t> Image(C.Size, 0xEE);
        std::vector<uint8_t> Before = Image;
        // Both stream offsets lie past the end of this image, since only the pointers are written.
        // 0x80200 + 0x123 is $10:8123, stored low byte first as 0x23, 0x81.
        WritePointerBlock(Image, 0x80200 - C.Shift, 0x80200 + 0x123 - C.Shift);
        EXPECT_EQ(Image[0x25E79 - C.Shift], 0x10);
        EXPECT_EQ(Image[0x25E72 - C.Shift], 0x00);
        EXPECT_EQ(Image[0x25E73 - C.Shift], 0x80);
        EXPECT_EQ(Image[0x25E8D - C.Shift], 0x23);
        EXPECT_EQ(Image[0x25E8E - C.Shift], 0x81);
        int Changed = 0;
        for (size_t i = 0; i < Image.size(); ++i) Changed += Image[i] != Before[i];
        EXPECT_EQ(Changed, 5);

        TRomStream Stream{Image};
        TPointerBlock Block = ReadPointerBlock(Stream);
        EXPECT_TRUE(Block.Complete);
        EXPECT_EQ(Block.Form.Headerless(), C.Shift != 0);
        EXPECT_EQ(Block.LowOffset, 0x80200 - C.Shift);
        EXPECT_EQ(Block.HighOffset, 0x80200 + 0x123 - C.Shift);
    }
}

TEST(RomLayout, ShortFileReadsAnIncompleteBlock) {
    std::vector<uint8_t> Image(PointerBlockEnd - 1, 0x11);
    TRomStream Stream{Image};
    EXPECT_FALSE(ReadPointerBlock(Stream).Complete);
}

// The same ROM sizes with and without the copier header; a file grows in its own form.
TEST(RomLayout, SizeClassesGrowOneStep) {
    const int64_t Cases[][2] = {
        {0x80200, 0x100200}, {0x100200, 0x200200}, {0x200200, 0x300200}, {0x300200, 0x300200},
        {0x80000, 0x100000}, {0x100000, 0x200000}, {0x200000, 0x300000}, {0x300000, 0x300000},
        {0x40000, 0x40000},  {0x40200, 0x40200},   {0x80100, 0x80100},   {0x7FE00, 0x7FE00},
    };
    for (const auto& [Size, Next] : Cases) EXPECT_EQ(NextSizeClass(Size), Next) << std::hex << Size;
}

}  // namespace
}  // namespace vormel
