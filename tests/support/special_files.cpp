/*
 * Makes symbolic links through the error_code form of create_symlink, so that a refusal by the
 * system comes back as false instead of an exception.
 */
#include "support/special_files.h"

#include <filesystem>
#include <system_error>

#include "io/core_path.h"

namespace vormel::test {

bool MakeSymbolicLink(const std::string& Target, const std::string& Link) {
    std::error_code Failure;
    std::filesystem::create_symlink(CorePath(Target), CorePath(Link), Failure);
    return !Failure;
}

}  // namespace vormel::test
