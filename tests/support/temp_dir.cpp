#include "support/temp_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace vormel::test {

TTempDir::TTempDir() {
    std::string Pattern = (std::filesystem::temp_directory_path() / "vormel-test-XXXXXX").string();
    if (mkdtemp(Pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    Root = Pattern;
}

TTempDir::~TTempDir() {
    std::error_code Ignored;
    std::filesystem::remove_all(Root, Ignored);
}

}  // namespace vormel::test
