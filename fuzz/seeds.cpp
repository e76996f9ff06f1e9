// Writes the seed corpus of every harness: DIR/<harness>/seed-NN, made by our own code.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/checks.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    for (const vormel::fuzz::THarness& Harness : vormel::fuzz::Harnesses) {
        std::filesystem::path Folder = std::filesystem::path(argv[1]) / Harness.Name;
        std::filesystem::create_directories(Folder);
        int Number = 0;
        // Numbers start again at 00 in each harness folder, so the third input of a harness lands
        // in seed-02.
        for (const std::vector<uint8_t>& Seed : vormel::fuzz::SeedInputs(Harness.Name)) {
            char Name[16];
            std::snprintf(Name, sizeof Name, "seed-%02d", Number++);
            // An existing seed of the same number is emptied and written anew, so a second run
            // over the same DIR replaces its files. A seed with a higher number from an earlier,
            // longer corpus stays where it is.
            std::ofstream Out(Folder / Name, std::ios::binary | std::ios::trunc);
            Out.write(reinterpret_cast<const char*>(Seed.data()),
                      static_cast<std::streamsize>(Seed.size()));
            if (!Out) {
                std::fprintf(stderr, "cannot write %s\n", (Folder / Name).c_str());
                return 1;
            }
        }
    }
    return 0;
}
