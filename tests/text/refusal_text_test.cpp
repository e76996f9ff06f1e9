#include "text/refusal_text.h"

#include <gtest/gtest.h>

namespace vormel {
namespace {

TEST(RefusalText, ProblemThenHintThenTheClosingSentence) {
    const struct {
        Error Refusal;
        std::string Shown;
    } Cases[] = {
        {Error{"a.smc is empty."}, "a.smc is empty."},
        {Error{"a.smc is empty.", TRefusalKind::NothingWritten},
         "a.smc is empty. Nothing was written."},
        {Error{"a.smc is empty.", TRefusalKind::FileUnchanged},
         "a.smc is empty. The file is unchanged."},
        {Error{"a.smc is empty.", TRefusalKind::NothingLoaded},
         "a.smc is empty. Nothing was loaded."},
        {Error{"a.smc is odd.", TRefusalKind::NothingWritten, "Try b."},
         "a.smc is odd. Try b. Nothing was written."},
        {Error{"a.smc is odd.", TRefusalKind::Plain, "Try b."}, "a.smc is odd. Try b."},
        // A hint of lines of its own goes under the whole first line.
        {Error{"a.smc is odd.", TRefusalKind::NothingLoaded, "\nLooked in /x."},
         "a.smc is odd. Nothing was loaded.\nLooked in /x."},
        // A problem is shown as it is: a sentence in it is no closing sentence.
        {Error{"Saving a.smc failed. The file is unchanged.", TRefusalKind::NothingWritten},
         "Saving a.smc failed. The file is unchanged. Nothing was written."},
        {Error{"Nothing was written."}, "Nothing was written."},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Refusal.Message);
        EXPECT_EQ(RefusalText(Case.Refusal), Case.Shown);
    }
}

TEST(RefusalText, AddedTextAndKindKeepTheRest) {
    const Error Below{"Cannot decode a.png", TRefusalKind::Plain, "Try b."};
    const Error Above = Below.With(" for map.png.").Leaving(TRefusalKind::NothingWritten);
    EXPECT_EQ(RefusalText(Above), "Cannot decode a.png for map.png. Try b. Nothing was written.");
    // A kind said further down stays.
    EXPECT_EQ(Above.Leaving(TRefusalKind::NothingLoaded).Kind, TRefusalKind::NothingWritten);
}

}  // namespace
}  // namespace vormel
