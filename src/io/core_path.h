#pragma once
// File names of the core (std::string: the locale's bytes on POSIX systems, UTF-8 on Windows) as
// std::filesystem paths and back, so that the path arithmetic of the session and the commands
// keeps every name intact on both.

#include <filesystem>
#include <string>
#include <string_view>

namespace vormel {

// A name that is no valid UTF-8 (which Windows cannot hold, so no file has it there) is taken
// byte by byte rather than thrown at the caller.
inline std::filesystem::path CorePath(std::string_view Name) {
    try {
        return std::filesystem::path(
            std::u8string_view(reinterpret_cast<const char8_t*>(Name.data()), Name.size()));
    } catch (const std::exception&) {
        return std::filesystem::path(std::string(Name));
    }
}

inline std::string CoreName(const std::filesystem::path& Path) {
    const std::u8string Name = Path.u8string();
    return std::string(reinterpret_cast<const char*>(Name.data()), Name.size());
}

}  // namespace vormel
