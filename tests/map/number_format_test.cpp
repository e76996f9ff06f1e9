#include "map/number_format.h"

#include <gtest/gtest.h>

namespace vormel {
namespace {

TEST(NumberFormat, HexadecimalAddressesAndOffsets) {
    EXPECT_EQ(FormatHex(0x80200), "0x80200");
    EXPECT_EQ(FormatHex(0), "0x0");
    EXPECT_EQ(FormatHex(0xabc, 6), "0x000ABC");
    EXPECT_EQ(FormatHex(0xDEADBEEF, 8), "0xDEADBEEF");
    EXPECT_EQ(FormatRomAddress({0x04, 0x8000}), "$04:8000");
    EXPECT_EQ(FormatRomAddress({0xFF, 0x00AB}), "$FF:00AB");
    struct Case {
        int64_t Offset;
        const char* Text;
    };
    const Case Offsets[] = {
        {0x80200, "0x80200 ($10:8000)"},
        {0x200, "0x200 ($00:8000)"},
        {0x1FF, "0x1FF"},  // inside the copier header: no bank names it
        {0x200 + 0x100 * 0x8000 - 1, "0x8001FF ($FF:FFFF)"},
        {0x200 + 0x100 * 0x8000, "0x800200"},  // past bank $FF
        {-0x10, "-0x10"},
    };
    for (const Case& C : Offsets) EXPECT_EQ(FormatFileOffset(C.Offset), C.Text);
    // In a file without a copier header the image starts at its first byte.
    const Case Headerless[] = {
        {0x0, "0x0 ($00:8000)"},
        {0x8000, "0x8000 ($01:8000)"},
        {0x7FFFFF, "0x7FFFFF ($FF:FFFF)"},
        {0x800000, "0x800000"},
    };
    for (const Case& C : Headerless) EXPECT_EQ(FormatFileOffset(C.Offset, 0), C.Text);
}

}  // namespace
}  // namespace vormel
