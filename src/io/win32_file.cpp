#include "io/win32_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "io/win32_text.h"

namespace vormel::io {

namespace {

bool IsSeparator(char C) { return C == '/' || C == '\\'; }

// How much of Name is its root: "C:", "C:\", "\\server\share\" or "/"; 0 when it has none.
size_t RootLength(const std::string& Name) {
    if (Name.size() >= 2 && IsSeparator(Name[0]) && IsSeparator(Name[1])) {
        // For "\\server\share\x" the first pass steps over the separator after "server" and the
        // second stops at the one after "share", giving 14, so the root excludes that last
        // separator.
        size_t End = 2;
        for (int Part = 0; Part < 2 && End < Name.size(); ++Part) {
            while (End < Name.size() && !IsSeparator(Name[End])) ++End;
            if (Part == 0 && End < Name.size()) ++End;
        }
        return End;
    }
    if (Name.size() >= 2 && Name[1] == ':') return Name.size() >= 3 && IsSeparator(Name[2]) ? 3 : 2;
    return !Name.empty() && IsSeparator(Name[0]) ? 1 : 0;
}

}  // namespace

THandle& THandle::operator=(THandle&& Other) noexcept {
    // Without this test, self-assignment would close the handle and then lose it.
    if (this != &Other) {
        Close();
        Handle = Other.Handle;
        Other.Handle = INVALID_HANDLE_VALUE;
    }
    return *this;
}

void THandle::Close() {
    if (IsOpen()) ::CloseHandle(Handle);
    // Resetting makes a second Close, or the destructor after it, do nothing.
    Handle = INVALID_HANDLE_VALUE;
}

std::string SystemReason(DWORD Code) {
    wchar_t* Text = nullptr;
    const DWORD Length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, Code, MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&Text),
        0, nullptr);
    // Text is not null-terminated by assumption: the returned length sets how much is copied,
    // before the system's buffer is freed.
    std::string Reason = Length > 0 ? Utf8(std::wstring(Text, Length)) : std::string();
    if (Text != nullptr) ::LocalFree(Text);
    // System messages usually end in a full stop and a line break; stripping both lets the return
    // add exactly one stop. Code 5 without a text gives "Error 5.".
    while (!Reason.empty() && (Reason.back() == '\n' || Reason.back() == '\r' ||
                               Reason.back() == ' ' || Reason.back() == '.')) {
        Reason.pop_back();
    }
    if (Reason.empty()) Reason = "Error " + std::to_string(Code);
    return Reason + ".";
}

THandle OpenExisting(const std::string& Name, DWORD Access) {
    // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS.
    return THandle(::CreateFileW(SystemPath(Name).c_str(), Access, ShareAll, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

THandle OpenEntryItself(const std::string& Name, DWORD Access) {
    return THandle(::CreateFileW(SystemPath(Name).c_str(), Access, ShareAll, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                 nullptr));
}

bool IsLoneRegularFile(HANDLE File) {
    BY_HANDLE_FILE_INFORMATION Info;
    return NotRegularKind(File).empty() && ::GetFileInformationByHandle(File, &Info) &&
           Info.nNumberOfLinks == 1 && (Info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

std::string NotRegularKind(HANDLE File) {
    switch (::GetFileType(File)) {
        case FILE_TYPE_DISK:
            break;
        case FILE_TYPE_PIPE:
            return "a named pipe";
        case FILE_TYPE_CHAR:
            return "a device";
        default:
            return "not a regular file";
    }
    // Folders also report FILE_TYPE_DISK, so only the attributes tell them apart.
    BY_HANDLE_FILE_INFORMATION Info;
    if (::GetFileInformationByHandle(File, &Info) &&
        (Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return "a folder";
    }
    return {};
}

TFileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& Info) {
    // 100-nanosecond ticks since 1601.
    const uint64_t Ticks = (static_cast<uint64_t>(Info.ftLastWriteTime.dwHighDateTime) << 32) |
                           Info.ftLastWriteTime.dwLowDateTime;
    TFileIdentity Identity;
    Identity.Device = Info.dwVolumeSerialNumber;
    Identity.Inode = (static_cast<uint64_t>(Info.nFileIndexHigh) << 32) | Info.nFileIndexLow;
    Identity.Size =
        static_cast<int64_t>((static_cast<uint64_t>(Info.nFileSizeHigh) << 32) | Info.nFileSizeLow);
    // 25000000 ticks become 2 seconds and 500000000 nanoseconds, still counted from 1601, not
    // 1970.
    Identity.ModifiedSeconds = static_cast<int64_t>(Ticks / 10000000u);
    Identity.ModifiedNanoseconds = static_cast<int64_t>(Ticks % 10000000u) * 100;
    return Identity;
}

DWORD WriteAll(HANDLE File, std::span<const uint8_t> Bytes) {
    size_t Done = 0;
    while (Done < Bytes.size()) {
        // WriteFile takes a 32-bit count, so larger spans go out in pieces of at most 1 GiB.
        const DWORD Chunk = static_cast<DWORD>(std::min<size_t>(Bytes.size() - Done, 1u << 30));
        DWORD Written = 0;
        if (!::WriteFile(File, Bytes.data() + Done, Chunk, &Written, nullptr)) {
            return ::GetLastError();
        }
        // A success that wrote nothing would otherwise loop forever.
        if (Written == 0) return ERROR_DISK_FULL;
        Done += Written;
    }
    return 0;
}

TNameParts SplitName(const std::string& Name) {
    const size_t Root = RootLength(Name);
    size_t Last = Name.size();
    while (Last > Root && !IsSeparator(Name[Last - 1])) --Last;
    // Nothing but the root precedes the base: "a.txt" gives "." and "a.txt", "C:\a.txt" gives
    // "C:\" and "a.txt".
    if (Last <= Root) return {Root == 0 ? "." : Name.substr(0, Root), Name.substr(Root)};
    return {Name.substr(0, Last - 1), Name.substr(Last)};
}

std::string JoinName(const std::string& Folder, const std::string& Base) {
    // A separator after "C:" would turn a drive-relative name into one from the drive's root.
    if (!Folder.empty() && (IsSeparator(Folder.back()) || Folder.back() == ':')) {
        return Folder + Base;
    }
    const bool Backslashes = Folder.find('\\') != std::string::npos;
    return Folder + (Backslashes ? "\\" : "/") + Base;
}

bool HoldsExactly(HANDLE File, std::span<const uint8_t> Contents) {
    LARGE_INTEGER Size, Start{};
    if (!::GetFileSizeEx(File, &Size) || Size.QuadPart != static_cast<LONGLONG>(Contents.size()) ||
        !::SetFilePointerEx(File, Start, nullptr, FILE_BEGIN)) {
        return false;
    }
    // Small, so that it stays in the cache and costs no page faults: the compare runs at the
    // speed of the reads.
    std::array<uint8_t, 65536> Buffer;
    size_t Done = 0;
    for (;;) {
        DWORD Got = 0;
        if (!::ReadFile(File, Buffer.data(), static_cast<DWORD>(Buffer.size()), &Got, nullptr)) {
            return false;
        }
        if (Got == 0) return Done == Contents.size();
        if (Done + Got > Contents.size() ||
            std::memcmp(Buffer.data(), Contents.data() + Done, Got) != 0) {
            return false;
        }
        Done += Got;
    }
}

}  // namespace vormel::io
