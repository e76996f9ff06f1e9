/*
 * Copies the decimal digits, putting a comma before a digit wherever a multiple of three remain:
 * 65536 gives "65,536".
 */
#include "text/count_format.h"

namespace vormel {

std::string FormatCount(uint64_t Value) {
    std::string Digits = std::to_string(Value);
    std::string Text;
    for (size_t i = 0; i < Digits.size(); ++i) {
        if (i > 0 && (Digits.size() - i) % 3 == 0) Text += ',';
        Text += Digits[i];
    }
    return Text;
}

}  // namespace vormel
