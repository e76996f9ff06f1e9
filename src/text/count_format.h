#pragma once
// Counts as every message writes them, grouped by thousands: 65,536. Below every other module, so
// that the file reader's messages and the core's group digits by the same rule.

#include <cstdint>
#include <string>

namespace vormel {

// A count with thousands separators: "65,536".
std::string FormatCount(uint64_t Value);

}  // namespace vormel
