#pragma once
// A block of cells as clipboard text, the form the editor copies and pastes, and any other
// program may write:
//
//   vormel-cells W H
//   1C75 1C76 ...        (H lines of W entries)
//
// Each entry is four hexadecimal digits, the cell's high byte then its low byte ("1C75" is tile
// 0x075, palette 7), the entries separated by one space. Written with upper-case digits and a
// line feed after every line. Read strictly, as the form says, with these allowances for what
// clipboards do to text: lines may end in CR LF, the last line may or may not end in a line
// ending, and the digits may be in either case. Anything else (a second space, a tab, a blank
// line, another count of entries or lines, a block larger than the map's 32 x 256) is refused.

#include <string>
#include <string_view>

#include "base/result.h"
#include "session/brush.h"

namespace vormel {

// Texts longer than this are refused before they are read: the largest block, with CR LF line
// endings, is shorter.
inline constexpr size_t MaxCellTextLength = 64 * 1024;

std::string CellsToText(const TBrush& Block);

// The block Text holds, or the refusal saying what in it is not that form ("line 3 holds 5
// entries, not 4."). The refusal does not quote the text.
Result<TBrush> CellsFromText(std::string_view Text);

}  // namespace vormel
