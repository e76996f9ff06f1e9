// libFuzzer entry of the save state harness; the properties are in checks.h.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    std::string Failure = vormel::fuzz::CheckSaveState({Data, Size});
    if (!Failure.empty()) {
        std::fprintf(stderr, "state: %s\n", Failure.c_str());
        std::abort();
    }
    return 0;
}
