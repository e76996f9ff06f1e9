#pragma once
// Offsets and addresses as users type them on the command line: a decimal number, "0x" and
// hexadecimal digits, or (where a ROM address makes sense) a LoROM address "$BB:AAAA", which names
// a byte of the ROM image: in a file with a copier header it lies 512 bytes further on than in
// one without.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vormel {

// The largest number accepted: every file offset of the format is a signed 32-bit number.
inline constexpr int64_t MaxTypedNumber = 0x7FFFFFFF;

// A decimal or "0x" hexadecimal number from 0 to MaxTypedNumber. Refuses anything else (signs,
// spaces, empty text, other digits, larger values) with a message that quotes Text and names
// Name, the option it came from.
Result<int64_t> ParseNumber(std::string_view Text, const std::string& Name);

struct TFileOffset {
    // The file offset typed, or for a ROM address its offset in the ROM image, the file offset in
    // a file without the copier header: $01:8000 is 0x8000.
    int64_t Offset = 0;
    bool FromRomAddress = false;  // written as $BB:AAAA: where it lies depends on the file
};

// ParseNumber's forms, or "$BB:AAAA": one or two hexadecimal digits of bank, a colon and four of
// in-bank address from $8000 on (any case). Refuses other text, and an address below $8000,
// which names no ROM byte.
Result<TFileOffset> ParseFileOffset(std::string_view Text, const std::string& Name);

// The file offset Typed names in a file of FileSize bytes: a typed number as it is; a ROM
// address after the copier header when the file has one (CopierHeaderBytes), so that the same
// address names the same byte of a dump with a header and of one without.
int64_t OffsetInFile(const TFileOffset& Typed, int64_t FileSize);

}  // namespace vormel
