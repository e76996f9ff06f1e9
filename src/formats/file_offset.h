#pragma once
// Offsets and addresses as users type them on the command line: a decimal number, "0x" and
// hexadecimal digits, or (where a ROM address makes sense) a LoROM address "$BB:AAAA" of a file
// with its 512-byte copier header, mapped with RomToFileOffset.

#include <cstdint>
#include <string>
#include <string_view>

#include "map/result.h"

namespace vormel {

// The largest number accepted: every file offset of the format is a signed 32-bit number.
inline constexpr int64_t MaxTypedNumber = 0x7FFFFFFF;

// A decimal or "0x" hexadecimal number from 0 to MaxTypedNumber. Refuses anything else (signs,
// spaces, empty text, other digits, larger values) with a message that quotes Text and names
// Name, the option it came from.
Result<int64_t> ParseNumber(std::string_view Text, const std::string& Name);

struct TFileOffset {
    int64_t Offset = 0;
    bool FromRomAddress = false;  // written as $BB:AAAA, so it assumes a copier header
};

// ParseNumber's forms, or "$BB:AAAA": one or two hexadecimal digits of bank, a colon and four of
// in-bank address from $8000 on (any case). Refuses other text, and an address below $8000,
// which names no ROM byte.
Result<TFileOffset> ParseFileOffset(std::string_view Text, const std::string& Name);

}  // namespace vormel
