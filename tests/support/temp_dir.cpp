#include "support/temp_dir.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

#include "io/core_path.h"

namespace vormel::test {

std::vector<std::string> ListFolder(const std::string& Folder) {
    std::vector<std::string> Names;
    for (const auto& Entry : std::filesystem::directory_iterator(CorePath(Folder))) {
        Names.push_back(CoreName(Entry.path().filename()));
    }
    std::sort(Names.begin(), Names.end());
    return Names;
}

// A name nobody else holds: create_directory makes the folder only when nothing has that name yet,
// so a name another test (or program) took first is simply passed over.
TTempDir::TTempDir() {
    const std::filesystem::path Base = std::filesystem::temp_directory_path();
    std::random_device Seed;
    std::mt19937_64 Random(Seed());
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        char Name[32];
        std::snprintf(Name, sizeof Name, "vormel-test-%016llx",
                      static_cast<unsigned long long>(Random()));
        if (std::filesystem::create_directory(Base / Name)) {
            // Private to this user, as mkdtemp would make it.
            std::filesystem::permissions(Base / Name, std::filesystem::perms::owner_all);
            Root = (Base / Name).generic_string();
            return;
        }
    }
    throw std::runtime_error("no free name for a temporary folder in " + Base.string());
}

TTempDir::~TTempDir() {
    std::error_code Ignored;
    std::filesystem::remove_all(Root, Ignored);
}

}  // namespace vormel::test
