/*
 * Pins the exact joining: the problem, a space, the fixed sentence, a semicolon, then the remedy
 * unchanged.
 */
#include "text/nothing_written.h"

#include <gtest/gtest.h>

namespace vormel {
namespace {

TEST(NothingWritten, TheSentenceComesBeforeWhatWouldWriteAnyway) {
    EXPECT_EQ(NothingWrittenBut("a.smc has a header.", "--force strips it anyway."),
              "a.smc has a header. Nothing was written; --force strips it anyway.");
}

}  // namespace
}  // namespace vormel
