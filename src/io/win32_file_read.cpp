#include <windows.h>
// After windows.h, which it needs.
#include <io.h>

#include <algorithm>
#include <cstring>

#include "io/descriptor_output.h"
#include "io/file_read.h"
#include "io/read_messages.h"
#include "io/readable_file.h"
#include "io/win32_file.h"
#include "io/win32_text.h"

namespace vormel {

namespace {

using io::SystemReason;
using io::THandle;

// Opens FileName with Access, every share mode kept (other programs may go on reading, writing,
// renaming), and confirms it is a regular file: a folder, device or pipe is refused.
Result<THandle> OpenRegular(const std::string& FileName, DWORD Access, const std::string& ShownName,
                            BY_HANDLE_FILE_INFORMATION& Info) {
    THandle File = io::OpenExisting(FileName, Access);
    if (!File.IsOpen()) return io::CannotOpen(ShownName, SystemReason(::GetLastError()));
    if (std::string Kind = io::NotRegularKind(File.Get()); !Kind.empty()) {
        return io::NotRegular(ShownName, Kind);
    }
    if (!::GetFileInformationByHandle(File.Get(), &Info)) {
        return io::CannotOpen(ShownName, SystemReason(::GetLastError()));
    }
    return File;
}

// Reads up to Room bytes; the count, or -1 with Code set.
int64_t ReadSome(HANDLE File, uint8_t* Into, size_t Room, DWORD& Code) {
    DWORD Got = 0;
    const DWORD Chunk = static_cast<DWORD>(std::min<size_t>(Room, 1u << 30));
    if (::ReadFile(File, Into, Chunk, &Got, nullptr)) return Got;
    Code = ::GetLastError();
    return Code == ERROR_HANDLE_EOF ? 0 : -1;
}

// The identity of the file Name stands for: for a standard stream's name, of the file the stream
// itself is open on (a redirect to a file opens one), asked of its handle. The identity by
// FileIdInfo, which wine answers for a stream's handle too.
bool IdentityOfName(const std::string& Name, FILE_ID_INFO& Id) {
    if (std::optional<int> Fd = OutputDescriptorOf(Name)) {
        const HANDLE Stream = reinterpret_cast<HANDLE>(::_get_osfhandle(*Fd));
        return Stream != INVALID_HANDLE_VALUE && ::GetFileType(Stream) == FILE_TYPE_DISK &&
               ::GetFileInformationByHandleEx(Stream, FileIdInfo, &Id, sizeof Id);
    }
    THandle File = io::OpenExisting(Name, 0);
    return File.IsOpen() && ::GetFileInformationByHandleEx(File.Get(), FileIdInfo, &Id, sizeof Id);
}

}  // namespace

namespace io {

Result<TReadableFile> TReadableFile::Open(const std::string& FileName, const std::string& ShownName,
                                          bool Writable) {
    BY_HANDLE_FILE_INFORMATION Info;
    Result<THandle> Opened = OpenRegular(
        FileName, Writable ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ, ShownName, Info);
    if (!Opened) return Opened.failure();
    return TReadableFile(reinterpret_cast<intptr_t>(Opened.value().Release()));
}

TReadableFile::~TReadableFile() {
    if (Handle != Closed) ::CloseHandle(reinterpret_cast<HANDLE>(Handle));
}

bool TReadableFile::IdentityNow(TFileIdentity& Identity, std::string& Reason) const {
    BY_HANDLE_FILE_INFORMATION Info;
    if (!::GetFileInformationByHandle(reinterpret_cast<HANDLE>(Handle), &Info)) {
        Reason = SystemReason(::GetLastError());
        return false;
    }
    Identity = IdentityOf(Info);
    return true;
}

int64_t TReadableFile::ReadSome(uint8_t* Into, size_t Room, std::string& Reason) {
    DWORD Code = 0;
    const int64_t Got = vormel::ReadSome(reinterpret_cast<HANDLE>(Handle), Into, Room, Code);
    if (Got < 0) Reason = SystemReason(Code);
    return Got;
}

}  // namespace io

Result<std::string> ResolveFileName(const std::string& FileName) {
    THandle File = io::OpenExisting(FileName, 0);
    if (!File.IsOpen()) return io::CannotOpen(FileName, SystemReason(::GetLastError()));
    // The longest name the system takes, so that one call always fits.
    std::wstring Final(32768, L'\0');
    DWORD Length =
        ::GetFinalPathNameByHandleW(File.Get(), Final.data(), static_cast<DWORD>(Final.size()), 0);
    // Wine gives up on long names here: the absolute name, links not followed, is the next best.
    if (Length == 0 || Length >= Final.size()) {
        Length = ::GetFullPathNameW(io::SystemPath(FileName).c_str(),
                                    static_cast<DWORD>(Final.size()), Final.data(), nullptr);
    }
    if (Length == 0 || Length >= Final.size())
        return io::CannotOpen(FileName, SystemReason(::GetLastError()));
    Final.resize(Length);
    // The system's "\\?\C:\..." and "\\?\UNC\server\..." as users write them.
    if (Final.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        Final = L"\\\\" + Final.substr(8);
    } else if (Final.rfind(L"\\\\?\\", 0) == 0) {
        Final = Final.substr(4);
    }
    return io::Utf8(Final);
}

bool IsSameFile(const std::string& First, const std::string& Second) {
    FILE_ID_INFO A, B;
    if (!IdentityOfName(First, A) || !IdentityOfName(Second, B)) return false;
    // Wine knows no volume for a stream it was handed open (it gives 0): the file's number then
    // decides alone, and at worst an output is refused that was another volume's file.
    const bool SameVolume = A.VolumeSerialNumber == B.VolumeSerialNumber ||
                            A.VolumeSerialNumber == 0 || B.VolumeSerialNumber == 0;
    return SameVolume && std::memcmp(&A.FileId, &B.FileId, sizeof A.FileId) == 0;
}

}  // namespace vormel
