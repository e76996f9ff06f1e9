#include "formats/internal_header.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "map/rom_layout.h"

namespace vormel {
namespace {

using Bytes = std::vector<uint8_t>;

// Stale header fields, which the checksum must not count.
Bytes WithStaleFields(Bytes Image) {
    Image[RomSizeByteOffset] = 0x03;
    Image[ComplementOffset] = 0x12;
    Image[ComplementOffset + 1] = 0x34;
    Image[ChecksumOffset] = 0x56;
    Image[ChecksumOffset + 1] = 0x78;
    return Image;
}

// A headered image of RomSize bytes of ROM, all zero, with a copier header of 0xCC bytes (which
// the checksum must not count either).
Bytes ZeroRom(int64_t RomSize) {
    Bytes Image(static_cast<size_t>(CopierHeaderSize + RomSize), 0x00);
    std::fill_n(Image.begin(), CopierHeaderSize, 0xCC);
    return WithStaleFields(std::move(Image));
}

// ROM byte r holds r mod 256.
Bytes CountingRom(int64_t RomSize) {
    Bytes Image = ZeroRom(RomSize);
    for (int64_t r = 0; r < RomSize; ++r) Image[CopierHeaderSize + r] = static_cast<uint8_t>(r);
    return WithStaleFields(std::move(Image));
}

Bytes WithRomByte(Bytes Image, int64_t RomOffset, uint8_t Value) {
    Image[CopierHeaderSize + RomOffset] = Value;
    return Image;
}

TEST(InternalHeader, RomSizeByteIsTheSmallestPowerOfTwoKiBThatHoldsTheRom) {
    const std::pair<int64_t, uint8_t> Cases[] = {
        {0x7FE0, 0x05},   {0x8000, 0x05},   {0x80000, 0x09},  {0x80001, 0x0A},  {0x100000, 0x0A},
        {0x180000, 0x0B}, {0x200000, 0x0B}, {0x300000, 0x0C}, {0x400000, 0x0C}, {0x1000000, 0x0E},
    };
    for (const auto& [Size, Byte] : Cases) EXPECT_EQ(RomSizeByteFor(Size), Byte) << Size;
}

TEST(InternalHeader, DeclaredCartridgeRamInBothForms) {
    struct TCase {
        uint8_t SizeByte;
        std::optional<int64_t> Ram;
    };
    const TCase Cases[] = {{0, 0},      {1, 2048},         {3, 8192},
                           {7, 131072}, {8, std::nullopt}, {0xFF, std::nullopt}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(static_cast<int>(Case.SizeByte));
        Bytes Headered(0x80200, 0x11), Headerless(0x80000, 0x11);
        Headered[RamSizeByteOffset] = Case.SizeByte;
        Headerless[RamSizeByteOffset - 0x200] = Case.SizeByte;
        EXPECT_EQ(DeclaredCartridgeRam(Headered), Case.Ram);
        EXPECT_EQ(DeclaredCartridgeRam(Headerless), Case.Ram);
    }
    EXPECT_EQ(DeclaredCartridgeRam(Bytes(0x81D8, 0)), std::nullopt);
}

TEST(InternalHeader, ChecksumsOfKnownImages) {
    // The fields count as the expected ROM-size byte, 0xFF 0xFF and 0x00 0x00 whatever they hold.
    constexpr int Fields = 0xFF + 0xFF;
    // In the counting ROMs every 256 bytes add up to 32,640, so any 512 KiB add up to a multiple
    // of 65,536; what is left are the five field bytes: 0xD7, 0xDC, 0xDD, 0xDE, 0xDF.
    constexpr int CountedFields = 0xD7 + 0xDC + 0xDD + 0xDE + 0xDF;
    struct TCase {
        const char* What;
        Bytes Image;
        uint8_t RomSizeByte;
        uint16_t Checksum;
    };
    const TCase Cases[] = {
        {"512 KiB", CountingRom(0x80000), 0x09, (0x09 + Fields - CountedFields) & 0xFFFF},
        {"1 MiB", CountingRom(0x100000), 0x0A, (0x0A + Fields - CountedFields) & 0xFFFF},
        // The last 512 KiB fill the 2 MiB the ROM-size byte names twice.
        {"1.5 MiB", WithRomByte(ZeroRom(0x180000), 0x101234, 0x05), 0x0B, 0x0B + Fields + 2 * 5},
        // The last 1 MiB counts twice.
        {"3 MiB", WithRomByte(WithRomByte(ZeroRom(0x300000), 0x1000, 0x03), 0x200000 + 77, 0x07),
         0x0C, 0x0C + Fields + 3 + 2 * 7},
        {"2.5 MiB, its last 512 KiB four times", WithRomByte(ZeroRom(0x280000), 0x27FFFF, 0x01),
         0x0C, 0x0C + Fields + 4},
        // The rest of 768 KiB is mirrored the same way: its last 256 KiB twice.
        {"1.75 MiB, 256 KiB twice", WithRomByte(ZeroRom(0x1C0000), 0x1A0000, 0x01), 0x0B,
         0x0B + Fields + 2},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Result<TInternalHeaderCheck> Check = CheckInternalHeader(Case.Image, "rom.smc");
        ASSERT_TRUE(Check) << Check.error();
        EXPECT_EQ(Check.value().RomSize, static_cast<int64_t>(Case.Image.size()) - 0x200);
        EXPECT_EQ(Check.value().Expected.RomSizeByte, Case.RomSizeByte);
        EXPECT_EQ(Check.value().Expected.Checksum, Case.Checksum);
        EXPECT_EQ(Check.value().Expected.Complement, Case.Checksum ^ 0xFFFF);
        EXPECT_EQ(Check.value().Stored, (TInternalHeaderFields{0x03, 0x3412, 0x7856}));
    }
}

TEST(InternalHeader, FixWritesExactlyTheFiveBytesAndThenChecksRight) {
    for (int64_t RomSize : {0x80000, 0x180000, 0x300000}) {
        SCOPED_TRACE(RomSize);
        const Bytes Before = WithRomByte(CountingRom(RomSize), RomSize - 1, 0x99);
        Bytes After = Before;
        const TInternalHeaderFields Expected =
            CheckInternalHeader(Before, "rom.smc").value().Expected;
        WriteInternalHeaderFields(After, Expected);
        for (int64_t i = 0; i < static_cast<int64_t>(Before.size()); ++i) {
            const bool Field =
                i == RomSizeByteOffset || (i >= ComplementOffset && i < InternalHeaderEnd);
            if (!Field) {
                ASSERT_EQ(After[i], Before[i]) << i;
            }
        }
        Result<TInternalHeaderCheck> Again = CheckInternalHeader(After, "rom.smc");
        ASSERT_TRUE(Again);
        EXPECT_EQ(Again.value().Stored, Expected);
        EXPECT_EQ(Again.value().Expected, Expected);
        // Summing the whole fixed image plainly: checksum and complement add up to 0x1FE.
        EXPECT_EQ(After[ComplementOffset] + After[ComplementOffset + 1] + After[ChecksumOffset] +
                      After[ChecksumOffset + 1],
                  0x1FE);
    }
}

TEST(InternalHeader, RefusesAFileTooShortForTheHeader) {
    Result<TInternalHeaderCheck> Short = CheckInternalHeader(Bytes(0x81DF, 0), "short.smc");
    ASSERT_FALSE(Short);
    EXPECT_NE(Short.error().find("\"short.smc\""), std::string::npos) << Short.error();
    EXPECT_NE(Short.error().find("the file is 33,247 bytes long, too short for the internal header "
                                 "at file offset 0x81C0 ($00:FFC0), which needs 33,248 bytes."),
              std::string::npos)
        << Short.error();
    EXPECT_TRUE(CheckInternalHeader(Bytes(0x81E0, 0), "just.smc"));
}

}  // namespace
}  // namespace vormel
