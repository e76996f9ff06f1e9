#pragma once
// What both patch formats share: the file names their messages use and the cap on a patch file.

#include <cstdint>
#include <string>

namespace vormel {

struct TPatchNames {
    std::string Source;  // the file the patch is applied to
    std::string Patch;
};

// The largest patch file read for a target of at most MaxTargetSize bytes: every target byte as
// a literal, with room for record headers (IPS: 5 bytes per 65,535) and the header and CRCs.
constexpr int64_t PatchFileCap(int64_t MaxTargetSize) {
    return MaxTargetSize + MaxTargetSize / 64 + 4096;
}

}  // namespace vormel
