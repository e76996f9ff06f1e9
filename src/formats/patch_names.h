#pragma once
// The file names a patch's messages use: the file it is applied to and the patch itself.

#include <string>

namespace vormel {

struct TPatchNames {
    std::string Source;
    std::string Patch;
};

}  // namespace vormel
