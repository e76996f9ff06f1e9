/*
 * Turns numbers and LoROM addresses typed as text into file offsets. Plain numbers go through one
 * reader that tells a value too large from text that is no number, so that each gets its own
 * message. An address is first resolved as if the file had no copier header and is marked as such.
 * Only when the file's size is known does the last step add the header's length, so parsing comes
 * first and needs no file.
 */
#include "formats/file_offset.h"

#include <algorithm>
#include <cstdint>

#include "formats/copier_header.h"
#include "io/shell_word.h"
#include "map/number_format.h"
#include "map/rom_layout.h"

namespace vormel {

namespace {

// Letters get their hexadecimal value whatever the base, and the final comparison rejects them
// where they do not belong: 'a' is 10, which is not below base 10, so it gives -1.
int DigitValue(char C, int Base) {
    int Value = -1;
    if (C >= '0' && C <= '9') Value = C - '0';
    if (C >= 'a' && C <= 'f') Value = C - 'a' + 10;
    if (C >= 'A' && C <= 'F') Value = C - 'A' + 10;
    return Value < Base ? Value : -1;
}

// All of Digits in Base, at most Limit; -1 when a character is no digit or the value is too large.
int64_t DigitsValue(std::string_view Digits, int Base, int64_t Limit) {
    // Without this, empty text would read as 0.
    if (Digits.empty()) return -1;
    int64_t Value = 0;
    for (char C : Digits) {
        int Digit = DigitValue(C, Base);
        if (Digit < 0) return -1;
        Value = Value * Base + Digit;
        // Checking after each digit also prevents overflow: with the limits used here, the value
        // before the next multiplication is at most 0x7FFFFFFF, and sixteen times that fits easily
        // in 64 bits.
        if (Value > Limit) return -1;
    }
    return Value;
}

std::string Quoted(std::string_view Text) { return "'" + std::string(Text) + "'"; }

enum class TNumberForm { Number, TooLarge, NoNumber };

struct TTypedNumber {
    TNumberForm Form = TNumberForm::NoNumber;
    int64_t Value = 0;
};

// A bare "0x" is too short to count as hexadecimal, so it is read as decimal and fails at the 'x'.
TTypedNumber ReadTypedNumber(std::string_view Text) {
    const bool Hex = Text.size() > 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X');
    const std::string_view Digits = Hex ? Text.substr(2) : Text;
    const int Base = Hex ? 16 : 10;
    const int64_t Value = DigitsValue(Digits, Base, MaxTypedNumber);
    if (Value >= 0) return {TNumberForm::Number, Value};
    // DigitsValue returns -1 for both kinds of failure, so the digits are looked at again:
    // "99999999999" is too large, while "99999999999x" is no number, although its value passed the
    // limit before the 'x' was reached.
    const bool AllDigits =
        !Digits.empty() && std::all_of(Digits.begin(), Digits.end(),
                                       [Base](char C) { return DigitValue(C, Base) >= 0; });
    return {AllDigits ? TNumberForm::TooLarge : TNumberForm::NoNumber, 0};
}

Error TooLarge(std::string_view Text, const std::string& Name) {
    return Error{Name + " " + Quoted(Text) + " is too large (at most " + FormatHex(MaxTypedNumber) +
                 ")."};
}

}  // namespace

Result<int64_t> ParseNumber(std::string_view Text, const std::string& Name) {
    TTypedNumber Number = ReadTypedNumber(Text);
    if (Number.Form == TNumberForm::Number) return Number.Value;
    if (Number.Form == TNumberForm::TooLarge) return TooLarge(Text, Name);
    return Error{Name + " " + Quoted(Text) +
                 " is no number: give decimal digits or 0x and hexadecimal digits."};
}

Result<TFileOffset> ParseFileOffset(std::string_view Text, const std::string& Name) {
    if (Text.empty() || Text[0] != '$') {
        TTypedNumber Number = ReadTypedNumber(Text);
        if (Number.Form == TNumberForm::Number) return TFileOffset{Number.Value, false};
        if (Number.Form == TNumberForm::TooLarge) return TooLarge(Text, Name);
        return Error{Name + " " + Quoted(Text) +
                     " is no offset: give decimal digits, 0x and hexadecimal digits, or a ROM "
                     "address $BB:AAAA (typed " +
                     DollarWordToType("$01:8000") + ")."};
    }
    // Without a colon both parts stay empty, which DigitsValue refuses, so that case needs no
    // message of its own.
    const size_t Colon = Text.find(':');
    const std::string_view BankDigits =
        Colon == std::string_view::npos ? std::string_view() : Text.substr(1, Colon - 1);
    const std::string_view AddressDigits =
        Colon == std::string_view::npos ? std::string_view() : Text.substr(Colon + 1);
    // The lengths are checked apart from the values, so "$001:8000" is refused although its bank
    // would fit in a byte.
    const int64_t Bank = BankDigits.size() <= 2 ? DigitsValue(BankDigits, 16, 0xFF) : -1;
    const int64_t Address = AddressDigits.size() == 4 ? DigitsValue(AddressDigits, 16, 0xFFFF) : -1;
    if (Bank < 0 || Address < 0) {
        return Error{Name + " " + Quoted(Text) +
                     " is no ROM address: write it as $BB:AAAA, two hexadecimal digits of bank "
                     "and four of address, such as $01:8000."};
    }
    if (Address < BankAddressStart) {
        return Error{Name + " " + Quoted(Text) +
                     " names no ROM byte: in-bank addresses of a LoROM file start at $8000."};
    }
    // Resolved for a file without a header, giving 0x8000 for $01:8000; the flag tells
    // OffsetInFile to add the header later.
    return TFileOffset{
        RomToFileOffset(static_cast<uint8_t>(Bank), static_cast<uint16_t>(Address), HeaderlessRom),
        true};
}

// FileSize serves only to find the header; the result is not compared with it and may lie past the
// end. In a file of 524,800 bytes, $01:8000 gives 0x8000 + 0x200 = 0x8200, while a typed 0x8000
// stays as it is.
int64_t OffsetInFile(const TFileOffset& Typed, int64_t FileSize) {
    return Typed.FromRomAddress ? Typed.Offset + CopierHeaderBytes(FileSize) : Typed.Offset;
}

}  // namespace vormel
