// libFuzzer entry of the patch harness; the properties are in checks.h.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    std::string Failure = vormel::fuzz::CheckPatch({Data, Size});
    if (!Failure.empty()) {
        std::fprintf(stderr, "patch: %s\n", Failure.c_str());
        std::abort();
    }
    return 0;
}
