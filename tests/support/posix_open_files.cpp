/*
 * Counts this process's open descriptors on a file by comparing its canonical path with the link
 * targets in /proc/self/fd.
 */
#include <filesystem>

#include "support/open_files.h"

namespace vormel::test {

int OpenDescriptorsOf(const std::string& Path) {
    std::string Wanted = std::filesystem::weakly_canonical(Path).string();
    int Count = 0;
    for (const auto& Entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        // An entry whose link cannot be read is passed over.
        std::error_code Error;
        std::filesystem::path Target = std::filesystem::read_symlink(Entry.path(), Error);
        if (!Error && Target.string() == Wanted) ++Count;
    }
    return Count;
}

}  // namespace vormel::test
