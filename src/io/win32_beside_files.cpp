/*
 * Finds and inspects the files beside a save's target through Win32 calls: one function lists a
 * folder, one opens an entry and reports its identity, lock state and leading bytes, and two more
 * identify or delete a file by name. They share no state, so a listed name may be gone by the time
 * it is looked at.
 */
#include <windows.h>

#include <algorithm>

#include "io/beside_files.h"
#include "io/win32_file.h"
#include "io/win32_text.h"

namespace vormel::io {

std::vector<std::string> FolderNames(const std::string& Folder) {
    std::vector<std::string> Names;
    WIN32_FIND_DATAW Entry;
    HANDLE Search = ::FindFirstFileW(SystemPath(JoinName(Folder, "*")).c_str(), &Entry);
    // A folder that cannot be searched gives the same empty list as one without entries.
    if (Search == INVALID_HANDLE_VALUE) return Names;
    do {
        const std::string Name = Utf8(Entry.cFileName);
        if (Name != "." && Name != "..") Names.push_back(Name);
    } while (::FindNextFileW(Search, &Entry));
    ::FindClose(Search);
    return Names;
}

TBesideFile LookAtBesideFile(const std::string& Folder, const std::string& Base,
                             const std::string& FileName, int64_t ReadUpTo) {
    (void)FileName;  // who may read a file is its access control list's matter here
    TBesideFile Seen;
    // The entry itself, never what a link or junction leads to.
    THandle File = OpenEntryItself(JoinName(Folder, Base), GENERIC_READ);
    if (!File.IsOpen()) {
        const DWORD Code = ::GetLastError();
        // Any other failure, such as a denied access or a sharing violation, still counts as
        // existing, with nothing else filled in.
        Seen.Exists = Code != ERROR_FILE_NOT_FOUND && Code != ERROR_PATH_NOT_FOUND;
        return Seen;
    }
    Seen.Exists = true;
    BY_HANDLE_FILE_INFORMATION Info;
    if (!::GetFileInformationByHandle(File.Get(), &Info)) return Seen;
    Seen.Links = Info.nNumberOfLinks;
    Seen.Identity = IdentityOf(Info);
    Seen.Size = Seen.Identity.Size;
    Seen.OwnerMayRead = true;
    Seen.Regular = NotRegularKind(File.Get()).empty() &&
                   (Info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    // Links, folders and devices keep their identity and size but are neither checked for a lock
    // nor read.
    if (!Seen.Regular) return Seen;
    Seen.Lock = SaveLockState(File.Get());
    Seen.Bytes.resize(static_cast<size_t>(std::min<int64_t>(Seen.Size, ReadUpTo)));
    size_t Done = 0;
    while (Done < Seen.Bytes.size()) {
        DWORD Got = 0;
        if (!::ReadFile(File.Get(), Seen.Bytes.data() + Done,
                        static_cast<DWORD>(Seen.Bytes.size() - Done), &Got, nullptr) ||
            Got == 0) {
            // A failed read or an early end drops the partial bytes.
            Seen.Bytes.clear();
            return Seen;
        }
        Done += Got;
    }
    // True only for the whole file: with ReadUpTo 4096, a size of 300 gives true, 5000 gives false
    // with 4096 bytes kept.
    Seen.Read = Seen.Bytes.size() == static_cast<size_t>(Seen.Size);
    return Seen;
}

std::optional<TFileIdentity> IdentityOfNamedFile(const std::string& Name) {
    THandle File = OpenExisting(Name, 0);
    BY_HANDLE_FILE_INFORMATION Info;
    if (!File.IsOpen() || !::GetFileInformationByHandle(File.Get(), &Info)) return std::nullopt;
    return IdentityOf(Info);
}

int RemoveName(const std::string& Name) {
    if (::DeleteFileW(SystemPath(Name).c_str())) return 0;
    const DWORD Code = ::GetLastError();
    // A file already gone counts as removed, but a missing folder is still an error.
    return Code == ERROR_FILE_NOT_FOUND ? 0 : static_cast<int>(Code);
}

}  // namespace vormel::io
