#pragma once
// Numbers as the ROM world writes them, in every message of the core and of vormel-map: file
// offsets as 0x80200, bank:address pairs as $10:8000, counts as 65,536. Hexadecimal digits are
// upper case, as in the pointer field offsets 0x25E72 and 0x25E8D.

#include <cstdint>
#include <string>

#include "map/rom_layout.h"
#include "text/count_format.h"  // FormatCount, for the counts

namespace vormel {

// "0x" and at least MinDigits hexadecimal digits: FormatHex(0x80200) is "0x80200".
std::string FormatHex(uint64_t Value, int MinDigits = 1);

// "$BB:AAAA", two digits of bank and four of address.
std::string FormatRomAddress(TRomAddress Address);

// A file offset with the bank:address it holds when it lies in the ROM area of a file whose ROM
// image starts at ImageStart (after the copier header, or at 0 in a file without one):
// "0x80200 ($10:8000)"; just "0x1F0" below the image's first byte.
std::string FormatFileOffset(int64_t Offset, int64_t ImageStart = CopierHeaderSize);

}  // namespace vormel
