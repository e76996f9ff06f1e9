#pragma once
// What every command family shares: messages in the companion's form and the guard against an
// output that would overwrite an input.

#include <initializer_list>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "cli/commands.h"

namespace vormel {

// Text built by appending; GCC 12 at -O3 warns falsely (-Wrestrict) on a literal + a string.
std::string Join(std::initializer_list<std::string_view> Parts);

// Prints "vormel-map: PROBLEM" and the hint to --help on Err; returns ExitUsage.
int UsageError(std::ostream& Err, const std::string& Problem);

// Prints "vormel-map: MESSAGE" on Err; returns ExitRefused.
int Refuse(std::ostream& Err, const std::string& Message);

// A refusal of an output that names one of the inputs (links followed), which the command would
// otherwise destroy; nullopt when the output is none of them.
std::optional<std::string> OutputOverInput(const std::string& Output,
                                           std::initializer_list<std::string> Inputs);

}  // namespace vormel
