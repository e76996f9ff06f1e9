#pragma once
// A refusal as the user reads it: "PROBLEM HINT CLOSING-SENTENCE". Put together here only, where a
// message leaves the program (the command line's refusal, the editing session's refusal), so that
// the closing sentence is said once and always last, after any hint.

#include <string>
#include <string_view>

#include "base/result.h"

namespace vormel {

// The closing sentence of Kind ("Nothing was written.", "The file is unchanged.", "Nothing was
// loaded."); empty for TRefusalKind::Plain.
std::string_view ClosingSentence(TRefusalKind Kind);

// Refusal with a closing sentence at the end of its problem (worded whole further down) taken out
// into its kind: of the refusal's own kind, or of any kind for a plain refusal.
Error ClosingTakenOut(const Error& Refusal);

// The problem, the hint and the closing sentence of Refusal, each after a space; a hint that starts
// a new line comes after the closing sentence instead, as lines under the message. After
// ClosingTakenOut: a closing sentence at the end of the problem moves after the hint.
std::string RefusalText(const Error& Refusal);

}  // namespace vormel
