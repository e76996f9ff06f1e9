#pragma once
// The names and texts of the Windows backend: the project's strings are UTF-8, the system's
// calls take UTF-16. Internal to src/io.

#include <string>

namespace vormel::io {

// UTF-8 to UTF-16; a byte that is no part of a well-formed sequence becomes U+FFFD.
std::wstring Wide(const std::string& Text);
// A file name as the system's calls take it: Wide, and, when it is too long for the old limit of
// 260 characters, absolute with the "\\?\" prefix that lifts it.
std::wstring SystemPath(const std::string& Name);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8(const std::wstring& Text);

}  // namespace vormel::io
