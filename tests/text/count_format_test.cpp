/*
 * Checks FormatCount at zero, on both sides of the first comma, and at the largest 64-bit value,
 * which has twenty digits.
 */
#include "text/count_format.h"

#include <gtest/gtest.h>

namespace vormel {
namespace {

TEST(CountFormat, DigitsAreGroupedByThousands) {
    EXPECT_EQ(FormatCount(0), "0");
    EXPECT_EQ(FormatCount(999), "999");
    EXPECT_EQ(FormatCount(1000), "1,000");
    EXPECT_EQ(FormatCount(65536), "65,536");
    EXPECT_EQ(FormatCount(3146240), "3,146,240");
    EXPECT_EQ(FormatCount(UINT64_MAX), "18,446,744,073,709,551,615");
}

}  // namespace
}  // namespace vormel
