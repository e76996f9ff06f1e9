/*
 * Compares byte spans eight bytes at a time and finishes byte by byte, so that a differing word
 * and a tail shorter than eight bytes are still counted exactly.
 */
#include "formats/byte_runs.h"

#include <algorithm>
#include <cstring>

namespace vormel {

namespace {

uint64_t LoadWord(const uint8_t* Bytes) {
    uint64_t Word;
    std::memcpy(&Word, Bytes, sizeof Word);
    return Word;
}

}  // namespace

size_t EqualPrefixLength(std::span<const uint8_t> First, std::span<const uint8_t> Second) {
    const size_t Size = std::min(First.size(), Second.size());
    size_t i = 0;
    while (i + 8 <= Size && LoadWord(First.data() + i) == LoadWord(Second.data() + i)) i += 8;
    while (i < Size && First[i] == Second[i]) ++i;
    return i;
}

size_t RunLength(std::span<const uint8_t> Bytes, uint8_t Value) {
    // The product puts Value in all eight bytes (0x2A gives 0x2A2A2A2A2A2A2A2A), so byte order
    // does not matter.
    const uint64_t Pattern = 0x0101010101010101ULL * Value;
    size_t i = 0;
    while (i + 8 <= Bytes.size() && LoadWord(Bytes.data() + i) == Pattern) i += 8;
    while (i < Bytes.size() && Bytes[i] == Value) ++i;
    return i;
}

}  // namespace vormel
