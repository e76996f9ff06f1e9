#pragma once
// "Nothing was written." where it is not a refusal's closing sentence (which refusal_text.h adds
// from the refusal's kind) but part of a sentence of its own: the refusal that an option would
// turn into a write.

#include <string>
#include <string_view>

namespace vormel {

// Message with "Nothing was written; OVERRIDE" added: the refusal that an option such as --force
// would turn into a write ("... Nothing was written; --force adds one anyway.").
std::string NothingWrittenBut(std::string_view Message, std::string_view Override);

}  // namespace vormel
