#pragma once
// Pairs of ROM images before and after saves by our own code, for round trips of the patch
// formats: a map edit saved in place, a save that moves the streams, growths, an unchanged file.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace vormel::test {

struct TPatchPair {
    std::string What;
    std::vector<uint8_t> Original;
    std::vector<uint8_t> Edited;
};

std::vector<TPatchPair> SavedRomPairs();

// Byte strings for hand-made patch cases: the parts one after the other, and Count bytes
// counting up from First (wrapping at 256).
inline std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> Parts) {
    std::vector<uint8_t> All;
    for (const std::vector<uint8_t>& Part : Parts) All.insert(All.end(), Part.begin(), Part.end());
    return All;
}

inline std::vector<uint8_t> Counting(uint8_t First, size_t Count) {
    std::vector<uint8_t> Out(Count);
    for (size_t i = 0; i < Count; ++i) Out[i] = static_cast<uint8_t>(First + i);
    return Out;
}

// The number of byte positions at which the two images differ, a longer image's tail included.
size_t ChangedBytes(const std::vector<uint8_t>& Original, const std::vector<uint8_t>& Edited);

}  // namespace vormel::test
