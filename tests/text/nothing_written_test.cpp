#include "text/nothing_written.h"

#include <gtest/gtest.h>

#include "text/refusal_text.h"

namespace vormel {
namespace {

TEST(NothingWritten, TheSentenceIsAddedOnceAndStaysLast) {
    EXPECT_EQ(NothingWritten("a.smc is empty."), "a.smc is empty. Nothing was written.");
    // A message from below that says it already is left as it is.
    EXPECT_EQ(NothingWritten("a.smc is empty. Nothing was written."),
              "a.smc is empty. Nothing was written.");
    EXPECT_EQ(NothingWrittenBut("a.smc has a header.", "--force strips it anyway."),
              "a.smc has a header. Nothing was written; --force strips it anyway.");
    // A sentence goes before the closing one: the message without it, or the whole message.
    EXPECT_EQ(ClosingTakenOut(Error{"a.smc is empty. Nothing was written."}).Message,
              "a.smc is empty.");
    EXPECT_EQ(ClosingTakenOut(Error{"a.smc is empty."}).Message, "a.smc is empty.");
    EXPECT_FALSE(EndsNothingWritten("Nothing was written; --force strips it anyway."));
}

}  // namespace
}  // namespace vormel
