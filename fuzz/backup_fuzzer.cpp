// libFuzzer entry of the backup harness; the property is in checks.h.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    std::string Failure = vormel::fuzz::CheckBackupHeader({Data, Size});
    if (!Failure.empty()) {
        std::fprintf(stderr, "backup: %s\n", Failure.c_str());
        std::abort();
    }
    return 0;
}
