#pragma once
// The palette box's text as a number, by the rule of the run-time library's text-to-integer
// conversion that the palette box has always used:
//   - leading spaces are skipped (spaces only; an empty text gives 0);
//   - "$" starts hexadecimal digits, either case, read up to the first other character;
//   - otherwise an optional "-" or "+" and decimal digits. Digits that run to the end of the
//     text give their value, negated after "-"; digits followed by anything else (a space
//     included) give the value read so far without the sign; no digit gives 0.
// A number too large for 32 bits wraps modulo 2^32, so the low 8 bits, which are all a palette
// number uses, are always those of the number as typed ("300" gives 44, so does "4294967340").

#include <cstdint>
#include <string_view>

namespace vormel {

int32_t ParsePaletteNumber(std::string_view Text);

}  // namespace vormel
