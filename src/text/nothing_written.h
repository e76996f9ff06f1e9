#pragma once
// The closing sentence of a refusal after which no file was written or changed: "Nothing was
// written." Every module's refusals end with it alike because it is added here only, always as
// the last sentence.

#include <string>
#include <string_view>

namespace vormel {

// The sentence as the end of a message, with the space before it, for messages put together from
// parts ("Cannot write file NAME: PROBLEM" + this).
extern const std::string_view NothingWrittenEnding;

// Message with "Nothing was written." added as its last sentence (once: a message from below may
// carry it already): RefusalText of Message as a refusal that wrote nothing.
std::string NothingWritten(std::string_view Message);

// Message with "Nothing was written; OVERRIDE" added: the refusal that an option such as --force
// would turn into a write ("... Nothing was written; --force adds one anyway.").
std::string NothingWrittenBut(std::string_view Message, std::string_view Override);

// Whether Message ends with "Nothing was written.".
bool EndsNothingWritten(std::string_view Message);

}  // namespace vormel
