// Every input a fuzz harness ever failed on stays here as a regression case: the files under
// fuzz/regressions/<harness>/ and the seed corpus go through the harnesses' own checks, with the
// compiler of the normal build.

#include <gtest/gtest.h>

#ifdef VORMEL_FUZZ_REGRESSIONS

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/checks.h"

namespace vormel {
namespace {

std::vector<uint8_t> ReadInput(const std::filesystem::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(In),
                                std::istreambuf_iterator<char>());
}

TEST(FuzzRegression, KeptInputsPassTheirHarness) {
    for (const fuzz::THarness& Harness : fuzz::Harnesses) {
        std::filesystem::path Folder =
            std::filesystem::path(VORMEL_FUZZ_REGRESSIONS) / Harness.Name;
        if (!std::filesystem::is_directory(Folder)) continue;
        std::vector<std::filesystem::path> Files;
        for (const auto& Entry : std::filesystem::directory_iterator(Folder)) {
            if (Entry.is_regular_file()) Files.push_back(Entry.path());
        }
        std::sort(Files.begin(), Files.end());
        for (const std::filesystem::path& File : Files) {
            EXPECT_EQ(Harness.Check(ReadInput(File)), "") << File;
        }
    }
}

TEST(FuzzRegression, SeedInputsPassTheirHarness) {
    for (const fuzz::THarness& Harness : fuzz::Harnesses) {
        std::vector<std::vector<uint8_t>> Seeds = fuzz::SeedInputs(Harness.Name);
        EXPECT_FALSE(Seeds.empty()) << Harness.Name;
        for (size_t n = 0; n < Seeds.size(); ++n) {
            EXPECT_EQ(Harness.Check(Seeds[n]), "") << Harness.Name << " seed " << n;
        }
    }
}

// Inputs far shorter than their structure, and bytes with no structure at all, are inputs too.
TEST(FuzzRegression, DegenerateInputsPassEveryHarness) {
    const std::vector<std::vector<uint8_t>> Inputs = {
        {},
        {0xFF},
        std::vector<uint8_t>(64, 0xFF),
        std::vector<uint8_t>(300, 0x00),
        {0x0C, 0x00, 0x00, 0x04, 0x00, 0x80, 0x00, 0x90}};
    for (const fuzz::THarness& Harness : fuzz::Harnesses) {
        for (size_t n = 0; n < Inputs.size(); ++n) {
            EXPECT_EQ(Harness.Check(Inputs[n]), "") << Harness.Name << " input " << n;
        }
    }
}

}  // namespace
}  // namespace vormel

#else

TEST(FuzzRegression, KeptInputsPassTheirHarness) {
    GTEST_SKIP() << "fuzz/regression_tests.cmake is not included by tests/map/CMakeLists.txt";
}

#endif
