#include "map/number_format.h"

#include <cstdio>

namespace vormel {

std::string FormatHex(uint64_t Value, int MinDigits) {
    char Text[24];
    std::snprintf(Text, sizeof Text, "0x%0*llX", MinDigits, static_cast<unsigned long long>(Value));
    return Text;
}

std::string FormatRomAddress(TRomAddress Address) {
    char Text[16];
    std::snprintf(Text, sizeof Text, "$%02X:%04X", Address.Bank, Address.Address);
    return Text;
}

std::string FormatFileOffset(int64_t Offset, int64_t ImageStart) {
    const int64_t InImage = Offset - ImageStart;
    // Past bank 0xFF no bank byte can name the offset.
    if (InImage < 0 || InImage >= 0x100 * int64_t{BankSize}) {
        if (Offset >= 0) return FormatHex(static_cast<uint64_t>(Offset));
        // Appended, not "-" + ...: GCC 12 at -O3 warns falsely (-Wrestrict) on that.
        std::string Text = "-";
        Text += FormatHex(static_cast<uint64_t>(-Offset));
        return Text;
    }
    return FormatHex(static_cast<uint64_t>(Offset)) + " (" +
           FormatRomAddress(FileOffsetToRom(static_cast<int32_t>(Offset), TRomForm{ImageStart})) +
           ")";
}

}  // namespace vormel
