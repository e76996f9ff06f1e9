#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "io/beside_names.h"
#include "io/descriptor_output.h"
#include "io/durable_write.h"
#include "io/file_read.h"
#include "io/interrupted_saves.h"
#include "io/save_backend.h"
#include "io/save_signals.h"
#include "io/save_wording.h"
#include "io/win32_file.h"
#include "io/win32_text.h"
#include "io/write_steps.h"

namespace vormel {

namespace io {

struct TBackendTarget {
    BY_HANDLE_FILE_INFORMATION Original{};  // when the file exists: as it was locked
    // The target, open and locked, when it exists; closed only just before the rename over it.
    THandle Held;
};

}  // namespace io

namespace {

using io::TSaveTarget;

using io::SystemReason;
using io::THandle;
using io::TWording;

// Folders on Windows take names of up to 255 UTF-16 units; the patterns count bytes, which is
// never fewer.
constexpr long NameMax = 255;

// How often, and how far apart, a replacement that another program's open handle blocks is
// tried again before the save is refused: such a program often holds the file only a moment.
constexpr int ReplaceTries = 100;
constexpr DWORD ReplaceRetryMs = 20;

// The absolute name, as ReplaceFileW and MoveFileExW need it (they place their own temporary
// files in the named file's folder).
std::wstring FullName(const std::string& Name) {
    const std::wstring Given = io::SystemPath(Name);
    if (Given.rfind(L"\\\\?\\", 0) == 0) return Given;
    const DWORD Length = ::GetFullPathNameW(Given.c_str(), 0, nullptr, nullptr);
    if (Length == 0) return Given;
    std::wstring Full(Length, L'\0');
    const DWORD Written = ::GetFullPathNameW(Given.c_str(), Length, Full.data(), nullptr);
    Full.resize(Written);
    return Full;
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& A, const BY_HANDLE_FILE_INFORMATION& B) {
    return A.dwVolumeSerialNumber == B.dwVolumeSerialNumber &&
           A.nFileIndexHigh == B.nFileIndexHigh && A.nFileIndexLow == B.nFileIndexLow;
}

DWORD MarkForDeletion(HANDLE File, bool Delete) {
    FILE_DISPOSITION_INFO Disposition{};
    Disposition.DeleteFile = Delete ? TRUE : FALSE;
    if (::SetFileInformationByHandle(File, FileDispositionInfo, &Disposition, sizeof Disposition)) {
        return 0;
    }
    return ::GetLastError();
}

DWORD Sync(HANDLE File) { return ::FlushFileBuffers(File) ? 0 : ::GetLastError(); }

// A new file beside the target that the system removes when the process ends before the file is
// named (delete-pending from its creation), and that is locked as long as this save holds it, so
// that a later save tells it from a leftover of a save that was killed.
class TMarkedFile {
public:
    TMarkedFile(std::string Folder, io::TSignalGuard& Guard)
        : Folder(std::move(Folder)), Guard(Guard) {}
    TMarkedFile(const TMarkedFile&) = delete;
    TMarkedFile& operator=(const TMarkedFile&) = delete;
    ~TMarkedFile() {
        if (!Kept) Remove();
    }

    // Removes the file: marked by its own handle while it is still locked, so that no one sees it
    // unlocked, and by its name as well, which under wine is the one that counts once the file
    // has been renamed. 0 or the error.
    DWORD Remove() {
        if (File.IsOpen()) {
            MarkForDeletion(File.Get(), true);
            File.Close();
        }
        DWORD Code = 0;
        if (!PathName.empty() && !::DeleteFileW(io::SystemPath(PathName).c_str())) {
            Code = ::GetLastError();
            if (Code == ERROR_FILE_NOT_FOUND) Code = 0;
        }
        Kept = true;
        Guard.Forget();
        return Code;
    }

    // 0 or the error.
    DWORD Create(const std::string& Pattern) {
        for (int Attempt = 0; Attempt < 10; ++Attempt) {
            const std::string Name = io::JoinName(Folder, io::RandomName(Pattern));
            // Between its creation and its mark the file would stay if the process ended:
            // interruptions wait meanwhile, and find its name tracked.
            Guard.Hold();
            File = THandle(::CreateFileW(
                io::SystemPath(Name).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC,
                io::ShareAll, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
            const DWORD Code = File.IsOpen() ? 0 : ::GetLastError();
            if (Code == 0) {
                PathName = Name;
                Guard.Track(Name);
            }
            const DWORD Marked = Code == 0 ? MarkForDeletion(File.Get(), true) : 0;
            Guard.Release();
            if (Code == ERROR_FILE_EXISTS || Code == ERROR_ALREADY_EXISTS) continue;
            if (Code != 0) return Code;
            if (Marked != 0) return Marked;
            io::LockSaves(File.Get(), std::chrono::milliseconds(0));
            return 0;
        }
        return ERROR_FILE_EXISTS;
    }

    HANDLE Get() const { return File.Get(); }
    const std::string& Name() const { return PathName; }

    // The file stays when the process ends from here on; tracked by the guard so that an
    // interruption still removes it.
    DWORD Keep() {
        // An interruption waits meanwhile: it must find the name tracked and the mark gone, or
        // neither.
        Guard.Hold();
        Guard.Track(PathName);
        const DWORD Code = MarkForDeletion(File.Get(), false);
        Guard.Release();
        return Code;
    }

    // Renames it to a name of FinalPattern beside the first; 0 or the error.
    // Interruptions wait meanwhile: the name to remove is the old one until the rename is done.
    DWORD RenameTo(const std::string& FinalPattern) {
        for (int Attempt = 0; Attempt < 10; ++Attempt) {
            const std::string Name = io::JoinName(Folder, io::RandomName(FinalPattern));
            Guard.Hold();
            const BOOL Renamed = ::MoveFileExW(FullName(PathName).c_str(), FullName(Name).c_str(),
                                               MOVEFILE_WRITE_THROUGH);
            const DWORD Code = Renamed ? 0 : ::GetLastError();
            if (Renamed) {
                PathName = Name;
                Guard.Track(Name);
            }
            Guard.Release();
            if (Renamed) return 0;
            if (Code != ERROR_FILE_EXISTS && Code != ERROR_ALREADY_EXISTS) return Code;
        }
        return ERROR_FILE_EXISTS;
    }

    void CloseHandle() { File.Close(); }
    // No longer ours to remove: renamed over the target.
    void Handover() {
        Kept = true;
        Guard.Forget();
    }

private:
    std::string Folder;
    io::TSignalGuard& Guard;
    THandle File;
    std::string PathName;
    bool Kept = false;
};

std::string ChangedFromRead(const TSaveTarget& Target, const TWording& Say) {
    if (Target.Expected == nullptr) return {};
    // The contents, not only size and time: a same-size write within one tick of the clock
    // leaves both as they were.
    THandle Now = io::OpenExisting(Target.RealName, GENERIC_READ);
    BY_HANDLE_FILE_INFORMATION Info;
    if (Now.IsOpen() && ::GetFileInformationByHandle(Now.Get(), &Info) &&
        SameFile(Info, Target.Backend->Original) && io::HoldsExactly(Now.Get(), *Target.Expected)) {
        return {};
    }
    return io::ChangedWhileSaving(Say);
}

// The errors of a replacement that another program's handle on the file blocks.
bool HeldByAnotherProgram(DWORD Code) {
    return Code == ERROR_SHARING_VIOLATION || Code == ERROR_ACCESS_DENIED ||
           Code == ERROR_LOCK_VIOLATION;
}

// Puts the new file in the target's place in one step (a rename over it: the file holds its old
// or its new contents whatever happens; ReplaceFileW is no single step and, killed halfway,
// leaves the name without a file). No handle may be open on a file renamed over, not even the
// lock's: it is given up here, and each try first checks that the file is still the one read, so
// that a save that took the lock in between is never overwritten. Tried again a few times while
// another program's handle blocks it. 0, the error, or Changed set to the refusal.
DWORD PutInPlace(const TSaveTarget& Target, const std::string& NewName, const TWording& Say,
                 io::TSignalGuard& Guard, std::string& Changed) {
    const std::wstring To = FullName(Target.RealName);
    const std::wstring From = FullName(NewName);
    Target.Backend->Held.Close();
    DWORD Code = 0;
    for (int Try = 0; Try < ReplaceTries; ++Try) {
        if (Try > 0) ::Sleep(ReplaceRetryMs);
        Changed = ChangedFromRead(Target, Say);
        if (!Changed.empty()) return 0;
        // An interruption waits for the rename: removing the new file by its name while it is
        // being renamed could take the target with it, or leave the file under its old name.
        Guard.Hold();
        const BOOL Renamed = ::MoveFileExW(From.c_str(), To.c_str(),
                                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        Code = Renamed ? 0 : ::GetLastError();
        if (Renamed) Guard.Forget();  // it is the target now
        Guard.Release();
        if (Renamed) return 0;
        if (!HeldByAnotherProgram(Code)) return Code;
    }
    return Code;
}

Error HeldOpenRefusal(const TWording& Say) {
    return Say.Refusal(
        "another program has the file open and does not let it be replaced; close it there, then "
        "save again.");
}

// Whether the target has data streams besides its contents, which a new file would not carry.
bool HasOtherStreams(const std::string& Name) {
    WIN32_FIND_STREAM_DATA Stream;
    HANDLE Search =
        ::FindFirstStreamW(io::SystemPath(Name).c_str(), FindStreamInfoStandard, &Stream, 0);
    if (Search == INVALID_HANDLE_VALUE) return false;
    bool Other = false;
    do {
        Other = Other || std::wstring(Stream.cStreamName) != L"::$DATA";
    } while (!Other && ::FindNextStreamW(Search, &Stream));
    ::FindClose(Search);
    return Other;
}

// The bytes of the open file's access control list (empty when it has none or it cannot be read).
std::vector<uint8_t> AccessListOf(HANDLE File) {
    PACL Dacl = nullptr;
    PSECURITY_DESCRIPTOR Descriptor = nullptr;
    if (::GetSecurityInfo(File, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &Dacl,
                          nullptr, &Descriptor) != ERROR_SUCCESS) {
        return {};
    }
    std::vector<uint8_t> Bytes;
    ACL_SIZE_INFORMATION Size{};
    if (Dacl != nullptr && ::GetAclInformation(Dacl, &Size, sizeof Size, AclSizeInformation)) {
        const uint8_t* Start = reinterpret_cast<const uint8_t*>(Dacl);
        Bytes.assign(Start, Start + Size.AclBytesInUse);
    }
    ::LocalFree(Descriptor);
    return Bytes;
}

// Whether both open files have the same access control list.
bool SameAccessList(HANDLE A, HANDLE B) { return AccessListOf(A) == AccessListOf(B); }

// Gives the new file the target's attributes and access control list. Returns 0 when it has
// them; -1 when the target keeps its identity only if it is written in place (its list cannot be
// given, or it has other data streams); otherwise the error that ends the write.
int GiveIdentity(HANDLE Temp, const TSaveTarget& Target, std::string& Problem) {
    if (!Target.Exists) return 0;
    if (HasOtherStreams(Target.RealName)) return -1;
    FILE_BASIC_INFO Basic{};
    Basic.FileAttributes = Target.Backend->Original.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY;
    if (Basic.FileAttributes == 0) Basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!::SetFileInformationByHandle(Temp, FileBasicInfo, &Basic, sizeof Basic)) {
        Problem = "keeping the attributes of the file";
        return static_cast<int>(::GetLastError());
    }
    PACL Dacl = nullptr;
    PSECURITY_DESCRIPTOR Descriptor = nullptr;
    if (::GetSecurityInfo(Target.Backend->Held.Get(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                          nullptr, nullptr, &Dacl, nullptr, &Descriptor) != ERROR_SUCCESS) {
        return 0;  // a file system without access control lists has none to keep
    }
    SECURITY_DESCRIPTOR_CONTROL Control = 0;
    DWORD Revision = 0;
    ::GetSecurityDescriptorControl(Descriptor, &Control, &Revision);
    const SECURITY_INFORMATION Which =
        DACL_SECURITY_INFORMATION |
        ((Control & SE_DACL_PROTECTED) != 0 ? PROTECTED_DACL_SECURITY_INFORMATION
                                            : UNPROTECTED_DACL_SECURITY_INFORMATION);
    const DWORD Set = Dacl == nullptr ? ERROR_SUCCESS
                                      : ::SetSecurityInfo(Temp, SE_FILE_OBJECT, Which, nullptr,
                                                          nullptr, Dacl, nullptr);
    ::LocalFree(Descriptor);
    // A list that was set but reads back otherwise (wine keeps a file's permission bits, not
    // its list, and gives a new file its own bits) is no identity carried.
    if (Set == ERROR_SUCCESS) return SameAccessList(Target.Backend->Held.Get(), Temp) ? 0 : -1;
    if (Set == ERROR_NOT_SUPPORTED || Set == ERROR_CALL_NOT_IMPLEMENTED) return 0;
    return -1;
}

// Copies all of From from FromAt on over To from ToAt on, To cut there, synced. 0 or the error.
DWORD CopyWhole(HANDLE From, int64_t FromAt, HANDLE To, int64_t ToAt) {
    LARGE_INTEGER FromStart{}, ToStart{};
    FromStart.QuadPart = FromAt;
    ToStart.QuadPart = ToAt;
    if (!::SetFilePointerEx(From, FromStart, nullptr, FILE_BEGIN) ||
        !::SetFilePointerEx(To, ToStart, nullptr, FILE_BEGIN)) {
        return ::GetLastError();
    }
    std::vector<uint8_t> Buffer(size_t{1} << 20);
    for (;;) {
        DWORD Got = 0;
        if (!::ReadFile(From, Buffer.data(), static_cast<DWORD>(Buffer.size()), &Got, nullptr)) {
            return ::GetLastError();
        }
        if (Got == 0) break;
        if (DWORD Code = io::WriteAll(To, std::span(Buffer.data(), Got))) return Code;
    }
    if (!::SetEndOfFile(To)) return ::GetLastError();
    return Sync(To);
}

// The whole backup, synced: our header (interrupted_saves.h), then the file's contents. 0 or the
// error; HeaderSize is set.
DWORD WriteBackup(HANDLE File, HANDLE Backup, const TSaveTarget& Target, int64_t& HeaderSize) {
    const TFileIdentity& Of = Target.Locked;
    const std::vector<uint8_t> Header = io::BackupHeaderFor(
        Of, Target.Parts.Base,
        Target.Expected != nullptr ? Target.Expected->size() : static_cast<uint64_t>(Of.Size));
    HeaderSize = static_cast<int64_t>(Header.size());
    if (DWORD Code = io::WriteAll(Backup, Header)) return Code;
    if (Target.Expected == nullptr) {
        if (DWORD Code = CopyWhole(File, 0, Backup, HeaderSize)) return Code;
        // The file may have changed its length since it was locked: the header says what was
        // copied.
        LARGE_INTEGER Copied{}, Start{};
        if (!::GetFileSizeEx(Backup, &Copied)) return ::GetLastError();
        const uint64_t CopiedSize = static_cast<uint64_t>(Copied.QuadPart - HeaderSize);
        if (CopiedSize == static_cast<uint64_t>(Of.Size)) return 0;
        const std::vector<uint8_t> Corrected =
            io::BackupHeaderFor(Of, Target.Parts.Base, CopiedSize);
        if (!::SetFilePointerEx(Backup, Start, nullptr, FILE_BEGIN)) return ::GetLastError();
        if (DWORD Code = io::WriteAll(Backup, Corrected)) return Code;
        return Sync(Backup);
    }
    if (DWORD Code = io::WriteAll(Backup, *Target.Expected)) return Code;
    return Sync(Backup);
}

// Removes from Folder the files of Pattern that no running save holds: leftovers of saves that
// were killed in the instant between naming their file and replacing the target.
void RemoveLeftoverFiles(const std::string& Folder, const std::string& Pattern) {
    WIN32_FIND_DATAW Entry;
    HANDLE Search = ::FindFirstFileW(io::SystemPath(io::JoinName(Folder, "*")).c_str(), &Entry);
    if (Search == INVALID_HANDLE_VALUE) return;
    do {
        const std::string Name = io::Utf8(Entry.cFileName);
        if (!io::MatchesNamePattern(Name.c_str(), Pattern)) continue;
        const std::string Path = io::JoinName(Folder, Name);
        THandle Leftover = io::OpenEntryItself(Path, GENERIC_READ | DELETE);
        if (!Leftover.IsOpen() || !io::IsLoneRegularFile(Leftover.Get())) continue;
        if (io::SavesLocked(Leftover.Get())) continue;
        MarkForDeletion(Leftover.Get(), true);
        Leftover.Close();
        ::DeleteFileW(io::SystemPath(Path).c_str());
    } while (::FindNextFileW(Search, &Entry));
    ::FindClose(Search);
}

// Whether another save holds a new file beside RealName, which it is about to rename over it
// (it gave up its lock's handle on RealName for that).
bool AboutToBeReplaced(const std::string& RealName) {
    const io::TNameParts Parts = io::SplitName(RealName);
    const std::string Pattern = TemporaryNamePattern(Parts.Base, NameMax);
    WIN32_FIND_DATAW Entry;
    HANDLE Search =
        ::FindFirstFileW(io::SystemPath(io::JoinName(Parts.Folder, "*")).c_str(), &Entry);
    if (Search == INVALID_HANDLE_VALUE) return false;
    bool Held = false;
    do {
        const std::string Name = io::Utf8(Entry.cFileName);
        if (!io::MatchesNamePattern(Name.c_str(), Pattern)) continue;
        THandle Other = io::OpenExisting(io::JoinName(Parts.Folder, Name), GENERIC_READ);
        Held = Other.IsOpen() && io::SavesLocked(Other.Get());
    } while (!Held && ::FindNextFileW(Search, &Entry));
    ::FindClose(Search);
    return Held;
}

// Opens RealName (into Locked, its information into Info) and locks it against our other saves
// of it. Returns 0, the error of the open, or WAIT_TIMEOUT when another save held the file for
// all of the wait. A file that is no regular file is opened but not locked. While it waits, the
// file is open only for each try: another process cannot rename over a file that is open, and the
// save waited for must put its new file in place.
DWORD LockNamedFile(const std::string& RealName, BY_HANDLE_FILE_INFORMATION& Info,
                    THandle& Locked) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point Deadline = Clock::now() + io::SaveLockWait();
    for (;; ::Sleep(20)) {
        // A save about to rename its new file over the name waits for no one: the name is not
        // even opened meanwhile.
        if (AboutToBeReplaced(RealName)) {
            if (Clock::now() >= Deadline) return WAIT_TIMEOUT;
            continue;
        }
        Locked = io::OpenExisting(RealName, GENERIC_READ);
        if (!Locked.IsOpen() && ::GetLastError() == ERROR_ACCESS_DENIED) {
            Locked = io::OpenExisting(RealName, GENERIC_WRITE);
        }
        if (!Locked.IsOpen()) return ::GetLastError();
        if (!::GetFileInformationByHandle(Locked.Get(), &Info)) return ::GetLastError();
        if (!io::NotRegularKind(Locked.Get()).empty()) return 0;
        const DWORD Code = io::LockSaves(Locked.Get(), std::chrono::milliseconds(0));
        if (Code != 0 && Code != WAIT_TIMEOUT) return 0;  // a file system without locks
        if (Code == 0 && !AboutToBeReplaced(RealName)) {
            io::AnnounceStep("locked");
            return 0;
        }
        Locked.Close();
        if (Clock::now() >= Deadline) return WAIT_TIMEOUT;
    }
}

bool IsFolder(const BY_HANDLE_FILE_INFORMATION& Info) {
    return (Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A name of the POSIX system's own files (/dev/..., /proc/...), which names nothing here.
bool IsPosixSystemName(const std::string& Name) {
    return Name.rfind("/dev/", 0) == 0 || Name.rfind("/proc/", 0) == 0;
}

}  // namespace

namespace io {

void TBackendTargetDelete::operator()(TBackendTarget* Target) const { delete Target; }

namespace {

// Takes what the lock found into Target: a regular file that exists.
void TakeExisting(TSaveTarget& Target) {
    const BY_HANDLE_FILE_INFORMATION& Info = Target.Backend->Original;
    Target.Exists = true;
    Target.Links = Info.nNumberOfLinks;
    Target.Locked = IdentityOf(Info);
}

}  // namespace

Status LockForRewrite(TSaveTarget& Target, const TWording& Say) {
    Target.Backend.reset(new TBackendTarget);
    if (DWORD Code =
            LockNamedFile(Target.RealName, Target.Backend->Original, Target.Backend->Held)) {
        if (Code == WAIT_TIMEOUT) return Error{SavingElsewhere(Say)};
        return Error{CannotOpenMessage(Target.ShownName) + ": " + SystemReason(Code)};
    }
    if (std::string Kind = NotRegularKind(Target.Backend->Held.Get()); !Kind.empty()) {
        return Error{CannotOpenMessage(Target.ShownName) + ": it is " + Kind +
                     ", not a regular file."};
    }
    TakeExisting(Target);
    return Ok{};
}

Status LockForOutput(const std::string& FileName, TSaveTarget& Target, const TWording& Say) {
    if (IsPosixSystemName(FileName)) {
        return Error{"Cannot write file " + FileName +
                         ": such names stand for the descriptors of a POSIX system and name "
                         "nothing on Windows; of them only /dev/stdout and /dev/stderr are known "
                         "here.",
                     TRefusalKind::NothingWritten};
    }
    Target.RealName = FileName;
    Target.ShownName = FileName;
    Target.Backend.reset(new TBackendTarget);
    const DWORD Looked = LockNamedFile(FileName, Target.Backend->Original, Target.Backend->Held);
    if (Looked == 0) {
        if (IsFolder(Target.Backend->Original)) {
            return Error{"Cannot create file " + FileName + ": it is a folder."};
        }
        if (!NotRegularKind(Target.Backend->Held.Get()).empty()) {
            return Error{"Cannot create file " + FileName +
                         ": it exists and is not a regular file (a pipe or device)."};
        }
        // A link is followed to the file it leads to, which is the one replaced.
        Result<std::string> Real = ResolveFileName(FileName);
        if (Real) Target.RealName = Real.value();
        TakeExisting(Target);
    } else if (Looked == WAIT_TIMEOUT) {
        return Error{SavingElsewhere(Say)};
    } else if (Looked == ERROR_PATH_NOT_FOUND) {
        return Say.Refusal("the folder " + SplitName(FileName).Folder + " does not exist.");
    } else if (Looked != ERROR_FILE_NOT_FOUND) {
        return Say.Refusal(SystemReason(Looked));
    }
    Target.Parts = SplitName(Target.RealName);
    return Ok{};
}

std::optional<Error> WriteRefusal(const TSaveTarget& Target, const TWording& Say) {
    // What Windows forbids to write is refused, not replaced around.
    if (Target.Exists &&
        (Target.Backend->Original.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return Say.Refusal("it is read-only (its read-only attribute is set).");
    }
    return std::nullopt;
}

std::string TemporaryPatternOf(const TSaveTarget& Target) {
    return TemporaryNamePattern(Target.Parts.Base, NameMax);
}

std::string BackupPatternOf(const TSaveTarget& Target) {
    return BesideNamePattern(Target.Parts.Base, "backup", NameMax);
}

void RemoveLeftovers(const std::string& Folder, const std::string& Pattern) {
    RemoveLeftoverFiles(Folder, Pattern);
}

std::string ReasonOf(int Code) { return SystemReason(static_cast<DWORD>(Code)); }

struct TBackendNewFile {
    TBackendNewFile(const std::string& Folder, TSignalGuard& Guard) : Temp(Folder, Guard) {}
    TMarkedFile Temp;
};

void TBackendNewFileDelete::operator()(TBackendNewFile* File) const { delete File; }

Result<TNewFile> TNewFile::Create(const TSaveTarget& Target, const std::string& Pattern,
                                  TSignalGuard& Guard) {
    const std::string& Folder = Target.Parts.Folder;
    TNewFile Made(new TBackendNewFile(Folder, Guard));
    if (DWORD Code = Made.File->Temp.Create(Pattern)) return Error{SystemReason(Code)};
    AnnounceStep("created-temporary");
    return Made;
}

int TNewFile::CarryIdentity(const TSaveTarget& Target, std::string& Problem) {
    return GiveIdentity(File->Temp.Get(), Target, Problem);
}

int TNewFile::Write(std::span<const uint8_t> Bytes) {
    return static_cast<int>(WriteAll(File->Temp.Get(), Bytes));
}

int TNewFile::Sync() { return static_cast<int>(vormel::Sync(File->Temp.Get())); }

int TNewFile::Name() { return static_cast<int>(File->Temp.Keep()); }

int TNewFile::Replace(const TSaveTarget& Target, const TWording& Say, TSignalGuard& Guard,
                      std::string& Refusal) {
    // The new file stays open, and locked, through the rename: a save waiting for the target
    // sees it and goes on waiting, and once it is the target it is still held.
    const DWORD Code = PutInPlace(Target, File->Temp.Name(), Say, Guard, Refusal);
    if (Code == 0 && Refusal.empty()) File->Temp.Handover();
    return static_cast<int>(Code);
}

std::optional<Error> TNewFile::HeldElsewhere(int Code, const TWording& Say) const {
    if (!HeldByAnotherProgram(static_cast<DWORD>(Code))) return std::nullopt;
    return HeldOpenRefusal(Say);
}

std::string ChangedSinceRead(const TSaveTarget& Target, const TWording& Say) {
    return ChangedFromRead(Target, Say);
}

// MoveFileExW with MOVEFILE_WRITE_THROUGH returns once the rename is on disk.
int SyncFolder(const std::string&) { return 0; }

struct TBackendOpenTarget {
    THandle File;
};

void TBackendOpenTargetDelete::operator()(TBackendOpenTarget* File) const { delete File; }

int TTargetForWriting::Open(const TSaveTarget& Target) {
    THandle Opened = OpenExisting(Target.RealName, GENERIC_READ | GENERIC_WRITE);
    if (!Opened.IsOpen()) return static_cast<int>(::GetLastError());
    File.reset(new TBackendOpenTarget{std::move(Opened)});
    return 0;
}

int TTargetForWriting::Reserve(size_t Size) {
    FILE_ALLOCATION_INFO Allocation{};
    Allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(Size);
    if (::SetFileInformationByHandle(File->File.Get(), FileAllocationInfo, &Allocation,
                                     sizeof Allocation)) {
        return 0;
    }
    const DWORD Code = ::GetLastError();
    // A file system that cannot reserve is written without.
    return Code == ERROR_DISK_FULL ? static_cast<int>(Code) : 0;
}

int TTargetForWriting::Overwrite(std::span<const uint8_t> Bytes) {
    const HANDLE Handle = File->File.Get();
    LARGE_INTEGER Start{};
    if (!::SetFilePointerEx(Handle, Start, nullptr, FILE_BEGIN)) {
        return static_cast<int>(::GetLastError());
    }
    if (DWORD Code = WriteAll(Handle, Bytes)) return static_cast<int>(Code);
    if (!::SetEndOfFile(Handle)) return static_cast<int>(::GetLastError());
    return 0;
}

int TTargetForWriting::Sync() { return static_cast<int>(vormel::Sync(File->File.Get())); }

bool FolderExists(const std::string& Folder) {
    return ::GetFileAttributesW(SystemPath(Folder).c_str()) != INVALID_FILE_ATTRIBUTES;
}

int TNewFile::WriteBackupOf(TTargetForWriting& Target, const TSaveTarget& Saved,
                            int64_t& HeaderSize) {
    return static_cast<int>(
        WriteBackup(Target.File->File.Get(), File->Temp.Get(), Saved, HeaderSize));
}

int TNewFile::NameAs(const std::string& Pattern) {
    // Kept from here on (no longer removed by the system when the process ends), and renamed.
    if (DWORD Code = File->Temp.Keep()) return static_cast<int>(Code);
    return static_cast<int>(File->Temp.RenameTo(Pattern));
}

int TNewFile::CopyInto(TTargetForWriting& Target, int64_t From) {
    return static_cast<int>(CopyWhole(File->Temp.Get(), From, Target.File->File.Get(), 0));
}

int TNewFile::Remove() { return static_cast<int>(File->Temp.Remove()); }

void TNewFile::Keep() { File->Temp.Handover(); }

const std::string& TNewFile::PathName() const { return File->Temp.Name(); }

}  // namespace io

}  // namespace vormel
