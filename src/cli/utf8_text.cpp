/*
 * Checks and filters text one UTF-8 sequence at a time. The scans advance by Utf8SequenceLength,
 * whose zero marks a malformed spot: IsUtf8 and XmlCanCarry then fail, while TerminalText
 * substitutes a character and goes on. CodePointAt checks nothing, so it is called only after a
 * nonzero length. Empty text passes both tests.
 */
#include "cli/utf8_text.h"

#include <cstdint>

namespace vormel {

namespace {

// The character of the well-formed sequence of Length bytes at Text[At].
uint32_t CodePointAt(std::string_view Text, size_t At, size_t Length) {
    const auto Byte = [&](size_t i) { return static_cast<unsigned char>(Text[At + i]); };
    if (Length == 1) return Byte(0);
    constexpr unsigned char LeadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
    // For 0xC3 0xA9 the lead gives 3, and 3 shifted by six bits with 0x29 added gives 0xE9.
    uint32_t Value = Byte(0) & LeadBits[Length];
    for (size_t i = 1; i < Length; ++i) Value = (Value << 6) | (Byte(i) & 0x3F);
    return Value;
}

bool MovesOrReorders(uint32_t C) {
    // Only the newline is let through; tab and carriage return count as moving the cursor.
    const bool C0 = C < 0x20 && C != '\n';
    const bool C1 = C >= 0x7F && C <= 0x9F;  // DEL, then the C1 controls
    const bool Bidi = (C >= 0x202A && C <= 0x202E) || (C >= 0x2066 && C <= 0x2069);
    return C0 || C1 || Bidi;
}

bool IsXmlChar(uint32_t C) {
    return C == 0x09 || C == 0x0A || C == 0x0D || (C >= 0x20 && C <= 0xD7FF) ||
           (C >= 0xE000 && C <= 0xFFFD) || C >= 0x10000;
}

}  // namespace

// At must be less than Text.size(), since the lead byte is read unchecked.
size_t Utf8SequenceLength(std::string_view Text, size_t At) {
    const auto Byte = [&](size_t i) { return static_cast<unsigned char>(Text[At + i]); };
    const unsigned char Lead = Byte(0);
    size_t Length = 0;
    unsigned char Low = 0x80, High = 0xBF;  // the allowed range of the second byte
    if (Lead < 0x80) return 1;
    if (Lead >= 0xC2 && Lead <= 0xDF) {
        Length = 2;
    } else if (Lead >= 0xE0 && Lead <= 0xEF) {
        Length = 3;
        // The narrowed ranges shut out overlong forms (after 0xE0 and 0xF0), surrogates (0xED) and
        // values above 0x10FFFF (0xF4).
        if (Lead == 0xE0) Low = 0xA0;
        if (Lead == 0xED) High = 0x9F;
    } else if (Lead >= 0xF0 && Lead <= 0xF4) {
        Length = 4;
        if (Lead == 0xF0) Low = 0x90;
        if (Lead == 0xF4) High = 0x8F;
    } else {
        return 0;
    }
    // Must precede the reads below, which would otherwise run past a truncated sequence.
    if (At + Length > Text.size()) return 0;
    if (Byte(1) < Low || Byte(1) > High) return 0;
    for (size_t i = 2; i < Length; ++i) {
        if (Byte(i) < 0x80 || Byte(i) > 0xBF) return 0;
    }
    return Length;
}

bool IsUtf8(std::string_view Text) {
    for (size_t At = 0; At < Text.size();) {
        const size_t Length = Utf8SequenceLength(Text, At);
        if (Length == 0) return false;
        At += Length;
    }
    return true;
}

std::string TerminalText(std::string_view Text) {
    std::string Shown;
    Shown.reserve(Text.size());
    for (size_t At = 0; At < Text.size();) {
        const size_t Length = Utf8SequenceLength(Text, At);
        if (Length == 0) {
            // These three bytes are U+FFFD in UTF-8.
            Shown += "\xEF\xBF\xBD";
            ++At;
            continue;
        }
        if (MovesOrReorders(CodePointAt(Text, At, Length))) {
            Shown += '?';
        } else {
            Shown.append(Text.substr(At, Length));
        }
        At += Length;
    }
    return Shown;
}

bool XmlCanCarry(std::string_view Text) {
    for (size_t At = 0; At < Text.size();) {
        const size_t Length = Utf8SequenceLength(Text, At);
        if (Length == 0 || !IsXmlChar(CodePointAt(Text, At, Length))) return false;
        At += Length;
    }
    return true;
}

}  // namespace vormel
