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

// The problem, the hint and the closing sentence of Refusal, each after a space; a hint that starts
// a new line comes after the closing sentence instead, as lines under the message. The problem is
// taken as it is: no refusal says its closing sentence itself.
std::string RefusalText(const Error& Refusal);

}  // namespace vormel
