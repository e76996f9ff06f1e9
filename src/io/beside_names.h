#pragma once
// The names of the files a save makes beside its target (its temporary file, the backup of a
// write in place), the same on every system, so that a later save finds what an earlier one
// left. Internal to src/io.

#include <string>

namespace vormel::io {

// The kind of name of the files a save makes and removes again: a part no user gives a file of
// their own, so that a leftover of ours is never mistaken for one of theirs.
inline constexpr char TemporaryKind[] = "vormel~save";

// A name pattern beside Base for mkstemp: ".BASE.KIND-XXXXXX" when it fits NameMax bytes,
// otherwise ".vormel-HASH.KIND-XXXXXX" with a hash of Base, so it still belongs to Base alone.
std::string BesideNamePattern(const std::string& Base, const std::string& Kind, long NameMax);

// The short form alone: ".vormel-HASH.KIND-XXXXXX".
std::string HashedBesideNamePattern(const std::string& Base, const std::string& Kind);

// Whether Name is one of Pattern's names: Pattern with six letters or digits for its "XXXXXX".
bool MatchesNamePattern(const char* Name, const std::string& Pattern);

// Pattern with its "XXXXXX" replaced by six random letters and digits.
std::string RandomName(const std::string& Pattern);

}  // namespace vormel::io
