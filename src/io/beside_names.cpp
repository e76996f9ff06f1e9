/*
 * Builds the name patterns for files placed beside a save's target, fills them in, and recognises
 * filled names later. Only the six trailing characters are random: the same base, kind and length
 * limit give the same pattern, against which names found later can be tested.
 */
#include "io/beside_names.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string_view>

namespace vormel::io {

namespace {

constexpr size_t RandomLength = 6;  // mkstemp's "XXXXXX"

}  // namespace

std::string BesideNamePattern(const std::string& Base, const std::string& Kind, long NameMax) {
    std::string Full = "." + Base + "." + Kind + "-XXXXXX";
    // The pattern adds nine bytes to Base and Kind: with a four-letter Kind and a NameMax of 255,
    // a Base of up to 242 bytes stays readable.
    if (static_cast<long>(Full.size()) <= NameMax) return Full;
    return HashedBesideNamePattern(Base, Kind);
}

std::string HashedBesideNamePattern(const std::string& Base, const std::string& Kind) {
    // FNV-1a: stable across runs, so that later saves recognise the name.
    uint64_t Hash = 0xcbf29ce484222325ull;
    for (unsigned char C : Base) {
        Hash ^= C;
        Hash *= 0x100000001b3ull;
    }
    char Text[17];
    std::snprintf(Text, sizeof Text, "%016llx", static_cast<unsigned long long>(Hash));
    return std::string(".vormel-") + Text + "." + Kind + "-XXXXXX";
}

bool MatchesNamePattern(const char* Name, const std::string& Pattern) {
    const std::string_view Text(Name);
    // Pattern must hold at least the six placeholders, or this unsigned subtraction would wrap.
    const size_t Fixed = Pattern.size() - RandomLength;
    if (Text.size() != Pattern.size() || Text.substr(0, Fixed) != Pattern.substr(0, Fixed)) {
        return false;
    }
    for (char C : Text.substr(Fixed)) {
        if (!std::isalnum(static_cast<unsigned char>(C))) return false;
    }
    return true;
}

std::string RandomName(const std::string& Pattern) {
    static constexpr char Letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // The system's randomness: two saves started in the same instant must not pick one name.
    static std::mt19937_64 Random{std::random_device{}()};
    std::string Name = Pattern.substr(0, Pattern.size() - RandomLength);
    // The minus one keeps the literal's closing null out of the 62 choices.
    for (size_t k = 0; k < RandomLength; ++k) Name += Letters[Random() % (sizeof Letters - 1)];
    return Name;
}

}  // namespace vormel::io
