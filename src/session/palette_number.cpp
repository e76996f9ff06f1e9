/*
 * Turns typed text into a number in one pass: a single index moves over the spaces, then through
 * either hexadecimal digits or a sign and decimal digits, and never backs up.
 */
#include "session/palette_number.h"

namespace vormel {

namespace {

// The -1 for other characters is what ends the hexadecimal loop.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

int32_t ParsePaletteNumber(std::string_view Text) {
    size_t i = 0;
    while (i < Text.size() && Text[i] == ' ') ++i;
    // Unsigned arithmetic wraps instead of overflowing.
    uint32_t Value = 0;
    if (i < Text.size() && Text[i] == '$') {
        for (++i; i < Text.size() && HexDigit(Text[i]) >= 0; ++i) {
            Value = Value * 16u + static_cast<uint32_t>(HexDigit(Text[i]));
        }
        return static_cast<int32_t>(Value);
    }
    bool Negative = false;
    if (i < Text.size() && (Text[i] == '-' || Text[i] == '+')) {
        Negative = Text[i] == '-';
        ++i;
    }
    for (; i < Text.size() && Text[i] >= '0' && Text[i] <= '9'; ++i) {
        Value = Value * 10u + static_cast<uint32_t>(Text[i] - '0');
    }
    // Text left over drops the sign: "-5 " gives 5, while "-5" gives -5.
    if (i < Text.size()) return static_cast<int32_t>(Value);
    return static_cast<int32_t>(Negative ? 0u - Value : Value);
}

}  // namespace vormel
