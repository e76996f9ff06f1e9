#pragma once
// Pairs of ROM images before and after saves by our own code, for round trips of the patch
// formats: a map edit saved in place, a save that moves the streams, growths, an unchanged file.

#include <cstdint>
#include <string>
#include <vector>

namespace vormel::test {

struct TPatchPair {
    std::string What;
    std::vector<uint8_t> Original;
    std::vector<uint8_t> Edited;
};

std::vector<TPatchPair> SavedRomPairs();

// The number of byte positions at which the two images differ, a longer image's tail included.
size_t ChangedBytes(const std::vector<uint8_t>& Original, const std::vector<uint8_t>& Edited);

}  // namespace vormel::test
