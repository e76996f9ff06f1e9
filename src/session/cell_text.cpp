/*
 * Turns a block of cells into clipboard text and back. Reading goes from the outside in: the
 * length, the header line, the number of lines, then each line's entries, and the first thing that
 * does not fit ends it with a refusal. The helpers for single digits, counts and entries answer
 * with an empty optional, and their callers turn that into a message naming the line and entry. A
 * block is built only after every line has been read.
 */
#include "session/cell_text.h"

#include <cstdio>
#include <optional>
#include <vector>

namespace vormel {

namespace {

constexpr std::string_view Header = "vormel-cells";

// Each refusal shares this opening, so Why continues the sentence after the colon and begins in
// lower case.
Error NotCells(const std::string& Why) {
    return Error{
        "The clipboard does not hold a block of cells (\"vormel-cells W H\" and H lines "
        "of W four-digit entries): " +
        Why};
}

std::optional<int> HexDigit(char C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    return std::nullopt;
}

// A count of the header: decimal digits, no sign, no leading zero, at most Max.
std::optional<int> ParseCount(std::string_view Text, int Max) {
    // Three digits are enough for the map's sizes and keep Value at 999 or less, so it cannot
    // overflow. Refusing a leading zero also refuses 0 itself, so a count is at least 1.
    if (Text.empty() || Text.size() > 3 || (Text[0] == '0')) return std::nullopt;
    int Value = 0;
    for (char C : Text) {
        if (C < '0' || C > '9') return std::nullopt;
        Value = 10 * Value + (C - '0');
    }
    if (Value > Max) return std::nullopt;
    return Value;
}

// The text's lines, each without its LF or CR LF; a line ending after the last line adds no
// empty line. A CR anywhere else stays in its line (and is refused there).
std::vector<std::string_view> SplitLines(std::string_view Text) {
    std::vector<std::string_view> Lines;
    while (!Text.empty()) {
        const size_t End = Text.find('\n');
        std::string_view Line = Text.substr(0, End);
        // The CR is dropped only before an LF. A last line that ends in a CR without an LF keeps
        // it and is refused later as part of its entry.
        if (End != std::string_view::npos && !Line.empty() && Line.back() == '\r') {
            Line.remove_suffix(1);
        }
        Lines.push_back(Line);
        if (End == std::string_view::npos) break;
        Text.remove_prefix(End + 1);
    }
    return Lines;
}

std::string LineName(size_t Index) { return "line " + std::to_string(Index + 1); }

// One entry: exactly four hexadecimal digits.
std::optional<TBrushCell> ParseEntry(std::string_view Token) {
    if (Token.size() != 4) return std::nullopt;
    int Value = 0;
    for (char C : Token) {
        const std::optional<int> Digit = HexDigit(C);
        if (!Digit) return std::nullopt;
        // "1C75" grows as 1, 28, 455, 7285 (0x1C75), which splits into High 0x1C and Low 0x75.
        Value = 16 * Value + *Digit;
    }
    return TBrushCell{static_cast<uint8_t>(Value >> 8), static_cast<uint8_t>(Value & 0xFF)};
}

// The W entries of one line, or why they are not. Split at every space, so a second space, or
// one at either end, leaves an empty entry.
Result<std::vector<TBrushCell>> ParseRow(std::string_view Line, int Width, size_t Index) {
    std::vector<TBrushCell> Cells;
    for (size_t Start = 0;;) {
        const size_t End = Line.find(' ', Start);
        // At the last entry End is npos; the length is then still larger than what is left, and
        // substr stops at the end of the line.
        const std::string_view Token = Line.substr(Start, End - Start);
        if (Token.empty()) {
            return NotCells(LineName(Index) +
                            (Line.empty() ? " is empty." : " has a space too many."));
        }
        const std::optional<TBrushCell> Cell = ParseEntry(Token);
        if (!Cell) {
            return NotCells(LineName(Index) + ", entry " + std::to_string(Cells.size() + 1) +
                            " is not four hexadecimal digits.");
        }
        Cells.push_back(*Cell);
        if (End == std::string_view::npos) break;
        if (End + 1 == Line.size()) return NotCells(LineName(Index) + " has a space too many.");
        if (End + 1 == Line.size()) return NotCells(LineName(Index) + " has a space too many.");
        // No line of the map's width has more entries; a longer one is refused unread.
        if (Cells.size() == static_cast<size_t>(Width)) {
            return NotCells(LineName(Index) + " holds more than " + std::to_string(Width) +
                            " entries.");
        }
        Start = End + 1;
    }
    // Too many entries are caught inside the loop, so what arrives here with a wrong count is a
    // line that is too short.
    if (Cells.size() != static_cast<size_t>(Width)) {
        return NotCells(LineName(Index) + " holds " + std::to_string(Cells.size()) +
                        " entries, not " + std::to_string(Width) + ".");
    }
    return Cells;
}

}  // namespace

std::string CellsToText(const TBrush& Block) {
    std::string Text = std::string(Header) + " " + std::to_string(Block.Width()) + " " +
                       std::to_string(Block.Height()) + "\n";
    for (int Row = 0; Row < Block.Height(); ++Row) {
        for (int Col = 0; Col < Block.Width(); ++Col) {
            const TBrushCell& Cell = Block.At(Col, Row);
            char Entry[8];
            // Two digits for each byte, zeros included, give the fixed four characters that
            // ParseEntry insists on.
            std::snprintf(Entry, sizeof Entry, "%02X%02X", Cell.High, Cell.Low);
            if (Col > 0) Text += ' ';
            Text += Entry;
        }
        Text += '\n';
    }
    return Text;
}

Result<TBrush> CellsFromText(std::string_view Text) {
    // Checked before the text is split, so a huge clipboard costs no list of lines.
    if (Text.size() > MaxCellTextLength) {
        return NotCells("it is " + std::to_string(Text.size()) +
                        " characters long, longer than any block of the map's size.");
    }
    const std::vector<std::string_view> Lines = SplitLines(Text);
    if (Lines.empty()) return NotCells("it is empty.");
    const std::string_view First = Lines[0];
    const size_t Space1 = First.find(' ');
    // Without a first space the search is skipped: npos + 1 wraps to 0 and would start again at
    // the beginning of the line.
    const size_t Space2 = Space1 == std::string_view::npos ? Space1 : First.find(' ', Space1 + 1);
    if (First.substr(0, Space1) != Header || Space2 == std::string_view::npos) {
        return NotCells("the first line is not \"vormel-cells W H\".");
    }
    const std::optional<int> Width =
        ParseCount(First.substr(Space1 + 1, Space2 - Space1 - 1), MaxBrushWidth);
    // The height is all that follows the second space, so a third space or a further word reaches
    // ParseCount and is refused as no digit.
    const std::optional<int> Height = ParseCount(First.substr(Space2 + 1), MaxBrushHeight);
    if (!Width || !Height) {
        return NotCells(
            "the first line's width and height are not whole numbers from 1 to 32 "
            "and from 1 to 256 (the map's size).");
    }
    // Lines also holds the header, hence the 1 taken off. With the count settled here and each
    // row's width settled by ParseRow, Cells ends with exactly Width * Height entries, as TBrush
    // requires.
    if (Lines.size() - 1 != static_cast<size_t>(*Height)) {
        return NotCells("it has " + std::to_string(Lines.size() - 1) + " lines of entries, not " +
                        std::to_string(*Height) + ".");
    }
    std::vector<TBrushCell> Cells;
    Cells.reserve(static_cast<size_t>(*Width * *Height));
    for (size_t Index = 1; Index < Lines.size(); ++Index) {
        Result<std::vector<TBrushCell>> Row = ParseRow(Lines[Index], *Width, Index);
        if (!Row) return Row.failure();
        Cells.insert(Cells.end(), Row.value().begin(), Row.value().end());
    }
    return TBrush(*Width, *Height, std::move(Cells));
}

}  // namespace vormel
