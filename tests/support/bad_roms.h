#pragma once
// The bad ROM files every reader and writer of a ROM is tried on: files cut at every length up
// to just past the palette rows and the pointer block, pointers at and around every boundary,
// pointer offsets in a file of odd size, and streams that end exactly at the end of the file or
// one byte later. A case names the part of the message a refusal must hold; add new cases to
// the table in bad_roms.cpp, and every test that walks it tries them.

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace vormel::test {

struct TBadRom {
    std::string Name;  // letters, digits and spaces; unique in the table
    std::function<std::vector<uint8_t>()> Image;
    const char* LoadProblem;  // a part of the load's message; nullptr when the file loads
    const char* SaveProblem;  // the same for a save; nullptr when the map can be saved into it
    // Another part of the load's message when it is refused, such as the stream it names.
    const char* LoadDetail = nullptr;
};

// Shown by the tests in place of the whole case.
inline void PrintTo(const TBadRom& Case, std::ostream* Out) { *Out << Case.Name; }

inline constexpr const char* TooShort = "too short for the";
inline constexpr const char* NotRomAddress = "is not a ROM address";
inline constexpr const char* PastTheEnd = "at or past the end of the file";
inline constexpr const char* IntoTheEnd = "runs into the end of the file";
inline constexpr const char* NoRoom = "no room for the map";

// Every case, in a fixed order.
const std::vector<TBadRom>& BadRoms();

// Name with every character that is not a letter or a digit turned into '_': a test name.
std::string TestNameOf(const std::string& Name);

// The 138-byte stream of a plane of 8,192 equal bytes.
std::vector<uint8_t> ConstantStream(uint8_t Value);

}  // namespace vormel::test
