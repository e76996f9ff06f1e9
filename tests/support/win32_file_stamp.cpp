/*
 * Builds a comparable stamp of a file from its handle information, and tells tests which names and
 * special files this system offers them.
 */
#include <windows.h>

#include <string_view>

#include "support/file_stamp.h"
#include "support/special_files.h"

namespace vormel::test {

TFileStamp StampOf(const std::string& Name) {
    const int Length =
        ::MultiByteToWideChar(CP_UTF8, 0, Name.data(), static_cast<int>(Name.size()), nullptr, 0);
    std::wstring Wide(static_cast<size_t>(Length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, Name.data(), static_cast<int>(Name.size()), Wide.data(),
                          Length);
    // Access 0 asks for information only, so a file held open without sharing can still be
    // stamped; the backup flag lets folders open too.
    HANDLE File =
        ::CreateFileW(Wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (File == INVALID_HANDLE_VALUE) return {};
    BY_HANDLE_FILE_INFORMATION Info;
    const bool Known = ::GetFileInformationByHandle(File, &Info);
    ::CloseHandle(File);
    if (!Known) return {};
    // Widening High first keeps its bits in the shift: High 1, Low 0 gives 4,294,967,296.
    auto Joined = [](DWORD High, DWORD Low) { return (uint64_t{High} << 32) | Low; };
    const uint64_t Ticks =
        Joined(Info.ftLastWriteTime.dwHighDateTime, Info.ftLastWriteTime.dwLowDateTime);
    return {Info.dwVolumeSerialNumber, Joined(Info.nFileIndexHigh, Info.nFileIndexLow),
            static_cast<int64_t>(Joined(Info.nFileSizeHigh, Info.nFileSizeLow)),
            static_cast<int64_t>(Ticks) * 100};
}

bool MakeNamedPipe(const std::string&) { return false; }

bool SystemCanName(const std::string& Name) {
    const size_t Slash = Name.find_last_of("/\\");
    const std::string Base = Slash == std::string::npos ? Name : Name.substr(Slash + 1);
    for (unsigned char C : Base) {
        // Bytes of multi-byte UTF-8 characters are 0x80 or more and pass; as signed chars they
        // would compare below 0x20.
        if (C < 0x20 ||
            std::string_view("<>:\"|?*").find(static_cast<char>(C)) != std::string_view::npos) {
            return false;
        }
    }
    // Malformed UTF-8 gives 0 here; so would a length of 0, hence the separate test for an empty
    // name.
    return Name.empty() || ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, Name.data(),
                                                 static_cast<int>(Name.size()), nullptr, 0) > 0;
}

}  // namespace vormel::test
