/*
 * Converts text between UTF-8 and UTF-16 and prepares file names for the system's calls. Each
 * conversion asks the system for the length first, then fills a string of that size. SystemPath
 * builds on Wide and lengthens only names that need it.
 */
#include "io/win32_text.h"

#include <windows.h>

namespace vormel::io {

std::wstring Wide(const std::string& Text) {
    if (Text.empty()) return {};
    const int Size = static_cast<int>(Text.size());
    const int Length = ::MultiByteToWideChar(CP_UTF8, 0, Text.data(), Size, nullptr, 0);
    std::wstring Result(static_cast<size_t>(Length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, Text.data(), Size, Result.data(), Length);
    return Result;
}

std::wstring SystemPath(const std::string& Name) {
    std::wstring Given = Wide(Name);
    // Room for the longest name a save makes beside a file.
    if (Given.size() < MAX_PATH - 40 || Given.rfind(L"\\\\?\\", 0) == 0) return Given;
    // Without a buffer the call counts the terminating null, with one it does not: "C:\a" gives 5,
    // then 4, and the resize drops the spare character.
    const DWORD Length = ::GetFullPathNameW(Given.c_str(), 0, nullptr, nullptr);
    if (Length == 0) return Given;
    std::wstring Full(Length, L'\0');
    Full.resize(::GetFullPathNameW(Given.c_str(), Length, Full.data(), nullptr));
    // A network name \\server\share becomes \\?\UNC\server\share.
    if (Full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + Full.substr(2);
    return L"\\\\?\\" + Full;
}

std::string Utf8(const std::wstring& Text) {
    if (Text.empty()) return {};
    const int Size = static_cast<int>(Text.size());
    const int Length =
        ::WideCharToMultiByte(CP_UTF8, 0, Text.data(), Size, nullptr, 0, nullptr, nullptr);
    std::string Result(static_cast<size_t>(Length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, Text.data(), Size, Result.data(), Length, nullptr, nullptr);
    return Result;
}

}  // namespace vormel::io
