/*
 * Finds the backup copies that interrupted in-place saves left beside a file, tells them from
 * look-alikes, and words the refusals and warnings about them. FindInterruptedSaves filters the
 * folder's names by form, has the candidates judged by header, identity and lock, and sorts what
 * remains by its contents. InterruptedSaveWarning runs that search and turns differing backups
 * into text through InterruptedSaveProblem. Apart from this, a process-wide sink carries save
 * warnings to whoever set it, and a collector can take its place while it lives.
 */
#include "io/interrupted_saves.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <optional>

#include "io/backup_header.h"
#include "io/beside_files.h"
#include "io/beside_names.h"
#include "io/name_parts.h"
#include "io/shell_word.h"
#include "text/count_format.h"

namespace vormel {

namespace {

std::atomic<TSaveWarningSink> WarningSink{nullptr};

constexpr char BackupKind[] = ".backup-";
constexpr size_t RandomLength = 6;  // the "XXXXXX" of a name pattern
// Room for the header beyond the cap of the contents.
constexpr int64_t HeaderAllowance = 65536;

// Whether Name has the form of any file's backup: ".SOMETHING.backup-" and six letters or digits.
bool LooksLikeABackup(const std::string& Name) {
    // Where the kind must start, counted from the end: ".backup-" has 8 characters and the random
    // part 6, so in ".a.backup-Ab12Cd", 16 long, it is 16 - 14 = 2. The min keeps a shorter name
    // from wrapping below zero.
    const size_t Kind = Name.size() - std::min(Name.size(), RandomLength + sizeof BackupKind - 1);
    // The length is tested first, so the index and the compare see only names with room for the
    // dot, one character and those 14.
    if (Name.size() < 2 + RandomLength + sizeof BackupKind - 1 || Name[0] != '.' ||
        Name.compare(Kind, sizeof BackupKind - 1, BackupKind) != 0) {
        return false;
    }
    // The cast is needed because isalnum is undefined for a negative char, as in a UTF-8 name.
    return std::all_of(Name.end() - RandomLength, Name.end(),
                       [](char C) { return std::isalnum(static_cast<unsigned char>(C)) != 0; });
}

// The folder to name the backups by: ShownName's own when it is the real folder, so that the
// names look like the one the user gave; otherwise the real one.
std::string ShownFolder(const io::TNameParts& Real, const std::string& ShownName) {
    const io::TNameParts Shown = io::SplitName(ShownName);
    Result<std::string> ShownReal = ResolveFileName(Shown.Folder);
    Result<std::string> RealFolder = ResolveFileName(Real.Folder);
    // Compared once resolved, so a folder reached through a symbolic link still counts as the real
    // one.
    if (ShownReal && RealFolder && ShownReal.value() == RealFolder.value()) return Shown.Folder;
    return Real.Folder;
}

std::string Joined(const std::string& Folder, const std::string& Name) {
    return Folder == "." ? Name : io::JoinName(Folder, Name);
}

// Empty when Seen is a backup of ours of the file (Identity, when it exists, named Base);
// otherwise why it is none.
std::string WhyNotOurs(const io::TBesideFile& Seen, const std::optional<TFileIdentity>& Identity,
                       const std::string& Base, bool NamedForBase, int64_t MaxBytes) {
    if (!Seen.Regular) return "it is a symbolic link or no regular file";
    if (Seen.Links > 1) return "it has other hard links";
    if (!Seen.OwnerMayRead) return "it belongs to someone the file's owner is not";
    const std::string TooLong = "it is " + FormatCount(static_cast<uint64_t>(Seen.Size)) +
                                " bytes long, more than such a file may have";
    // A first bound, before the header's length is known; a file just under it is settled below by
    // the size of its contents alone.
    if (Seen.Size > MaxBytes + HeaderAllowance) return TooLong;
    // The header first: a large file of another kind is never read whole.
    const std::optional<io::TParsedBackup> Parsed = io::ParseBackupStart(Seen.Bytes);
    // The size in the header must be exactly what follows it: after a 100-byte header, 1000 bytes
    // of contents need a file of 1100. A copy shorter than its header promises fails here.
    if (!Parsed ||
        Parsed->Header.ContentsSize != static_cast<uint64_t>(Seen.Size) - Parsed->HeaderSize) {
        return "it was not made by a save of this program";
    }
    if (Parsed->Header.ContentsSize > static_cast<uint64_t>(MaxBytes)) return TooLong;
    // Device and inode find a backup made through another hard link's name. The recorded name is
    // the other proof, for a file that is gone or has a new inode, and counts only where the
    // backup's own name fits too.
    const bool SameFile = Identity && Parsed->Header.Device == Identity->Device &&
                          Parsed->Header.Inode == Identity->Inode;
    if (SameFile || (NamedForBase && Parsed->Header.Base == Base)) return {};
    return "it is the copy of another file";
}

// Seen must hold a backup read whole that ParseBackup accepts, since its result is used untested.
// The sizes are compared first, so std::equal stays within Seen.Bytes.
bool HoldsExactly(const io::TBesideFile& Seen, std::span<const uint8_t> Contents) {
    const size_t At = io::ParseBackup(Seen.Bytes)->HeaderSize;
    return Seen.Bytes.size() - At == Contents.size() &&
           std::equal(Contents.begin(), Contents.end(), Seen.Bytes.begin() + At);
}

}  // namespace

TSaveWarningSink SetSaveWarningSink(TSaveWarningSink Sink) { return WarningSink.exchange(Sink); }

namespace {

// The innermost collector alive on this thread; the static Collect has no object and finds its
// target here.
thread_local TSaveWarningCollector* CurrentCollector = nullptr;

}  // namespace

// The sink is one for the process, CurrentCollector one per thread. Collectors nest: a new one
// remembers the outer one and takes over until it ends.
TSaveWarningCollector::TSaveWarningCollector()
    : Before(SetSaveWarningSink(&Collect)), Outer(CurrentCollector) {
    CurrentCollector = this;
}

// Puts back both values the constructor saved, so nested collectors must end in the reverse order
// of their making, as local variables do.
TSaveWarningCollector::~TSaveWarningCollector() {
    CurrentCollector = Outer;
    SetSaveWarningSink(Before);
}

std::string TSaveWarningCollector::Text() const { return Collected; }

void TSaveWarningCollector::Collect(const std::string& Warning) {
    // A thread without a collector can get here too, since the sink is shared; its warning is
    // dropped.
    if (CurrentCollector == nullptr) return;
    if (!CurrentCollector->Collected.empty()) CurrentCollector->Collected += "\n";
    CurrentCollector->Collected += Warning;
}

namespace io {

void WarnOfSave(const std::string& Warning) {
    // Loaded once, so that the pointer tested is the one called even if another thread changes the
    // sink in between.
    if (TSaveWarningSink Sink = WarningSink.load()) Sink(Warning);
}

std::vector<uint8_t> BackupHeaderFor(const TFileIdentity& Of, const std::string& Base,
                                     uint64_t ContentsSize) {
    return BackupHeaderBytes({Of.Device, Of.Inode, Base, ContentsSize});
}

}  // namespace io

// Looks at a candidate in up to two steps: its first bytes decide whether it is ours, and only
// then is it read whole and compared with Contents.
TInterruptedSaves FindInterruptedSaves(const std::string& RealName, const std::string& ShownName,
                                       std::span<const uint8_t> Contents, int64_t MaxBytes) {
    TInterruptedSaves Found;
    const io::TNameParts Real = io::SplitName(RealName);
    // Both forms of this file's own names: the folder's name length limit decides which one a
    // save used.
    const std::string Patterns[] = {"." + Real.Base + BackupKind + "XXXXXX",
                                    io::HashedBesideNamePattern(Real.Base, "backup")};
    // Looked up only once a name asks for them: most folders hold no backup at all.
    std::optional<TFileIdentity> Identity;
    std::string Folder;
    for (const std::string& Base : io::FolderNames(Real.Folder)) {
        if (!LooksLikeABackup(Base)) continue;
        // Folder is empty until the first candidate, which marks that both lookups are still to be
        // made.
        if (Folder.empty()) {
            Identity = io::IdentityOfNamedFile(RealName);
            Folder = ShownFolder(Real, ShownName);
        }
        const bool NamedForBase = io::MatchesNamePattern(Base.c_str(), Patterns[0]) ||
                                  io::MatchesNamePattern(Base.c_str(), Patterns[1]);
        // Another file's backup counts only when it proves to be this file's copy.
        if (!NamedForBase && !Identity) continue;
        // Reads no more than a header can take; a file that fits in that entirely is already Read
        // and needs no second look.
        io::TBesideFile Seen =
            io::LookAtBesideFile(Real.Folder, Base, RealName, io::MaxBackupHeaderSize);
        if (!Seen.Exists) continue;
        const std::string Name = Joined(Folder, Base);
        std::string Why = WhyNotOurs(Seen, Identity, Real.Base, NamedForBase, MaxBytes);
        if (Why.empty() && !Seen.Read) {
            // Ours by its header: read whole to be compared, still the file looked at.
            const TFileIdentity First = Seen.Identity;
            Seen = io::LookAtBesideFile(Real.Folder, Base, RealName, MaxBytes + HeaderAllowance);
            // The second look opens the name anew and may meet another file: device and inode must
            // match the first, and the contents must parse before HoldsExactly uses them.
            if (!Seen.Read || !io::ParseBackup(Seen.Bytes) ||
                Seen.Identity.Device != First.Device || Seen.Identity.Inode != First.Inode) {
                Why = "it changed while it was read";
            }
        }
        if (!Why.empty()) {
            if (NamedForBase) Found.NotOurs.push_back(Name + " (" + Why + ")");
            continue;
        }
        // Only Held is passed over; Untestable goes on like Free, so the backup is reported rather
        // than missed.
        if (Seen.Lock == io::TLockState::Held) continue;  // its save is running
        (HoldsExactly(Seen, Contents) ? Found.Equal : Found.Differing).push_back(Name);
    }
    std::sort(Found.Differing.begin(), Found.Differing.end());
    std::sort(Found.Equal.begin(), Found.Equal.end());
    std::sort(Found.NotOurs.begin(), Found.NotOurs.end());
    return Found;
}

// The form is tested again because the file may have changed since the search; which file the
// header names is not compared here.
Result<std::vector<uint8_t>> ReadBackupContents(const std::string& Name, int64_t MaxBytes) {
    const io::TNameParts Parts = io::SplitName(Name);
    const io::TBesideFile Seen =
        io::LookAtBesideFile(Parts.Folder, Parts.Base, Name, MaxBytes + HeaderAllowance);
    const std::optional<io::TParsedBackup> Parsed =
        Seen.Read ? io::ParseBackup(Seen.Bytes) : std::nullopt;
    if (!Seen.Regular || Seen.Links > 1 || !Parsed) {
        return Error{CannotOpenMessage(Name) + ": it is no longer a backup copy of a save."};
    }
    return std::vector<uint8_t>(Seen.Bytes.begin() + static_cast<ptrdiff_t>(Parsed->HeaderSize),
                                Seen.Bytes.end());
}

int RemoveBackups(const std::vector<std::string>& Names) {
    int First = 0;
    for (const std::string& Name : Names) {
        // A failure does not stop the loop, so the other backups are still tried: results of 0,
        // EACCES and EROFS return EACCES.
        if (int Code = io::RemoveName(Name); Code != 0 && First == 0) First = Code;
    }
    return First;
}

Error InterruptedSaveProblem(const std::string& ShownName,
                             const std::vector<std::string>& Backups) {
    // The quote opened here is closed by the hints below, after the options they add.
    const std::string Recover = "'vormel-map recover " + ShellWord(ShownName);
    std::string Listed;
    for (const std::string& Backup : Backups) {
        if (!Listed.empty()) Listed += ", ";
        Listed += Backup;
    }
    if (Backups.size() == 1) {
        return Error{"an earlier save of it was interrupted, and its backup copy " + Listed +
                         " holds the contents the file had before; the file itself may be torn.",
                     TRefusalKind::NothingWritten,
                     "Check it, then run " + Recover + "' to put the backup back, or " + Recover +
                         " --discard' to remove the backup."};
    }
    return Error{"earlier saves of it were interrupted, and their backup copies " + Listed +
                     " hold the contents the file had before them; the file itself may be torn.",
                 TRefusalKind::NothingWritten,
                 "Check it, then run " + Recover +
                     " --backup FILE' with one of them as FILE to put it back, or " + Recover +
                     " --discard' to remove them."};
}

std::string InterruptedSaveWarning(const std::string& FileName, std::span<const uint8_t> Contents,
                                   int64_t MaxBytes) {
    Result<std::string> RealName = ResolveFileName(FileName);
    // A name that cannot be resolved gives no warning, just as a file without differing backups
    // does.
    if (!RealName) return {};
    const TInterruptedSaves Found =
        FindInterruptedSaves(RealName.value(), FileName, Contents, MaxBytes);
    if (Found.Differing.empty()) return {};
    const Error Problem = InterruptedSaveProblem(FileName, Found.Differing);
    return "\"" + FileName + "\": " + Problem.Message + " " + Problem.Hint;
}

std::string NotOurBackupsWarning(const std::string& ShownName,
                                 const std::vector<std::string>& NotOurs) {
    std::string Listed;
    // The entries already carry their reasons from the search, so they only need joining.
    for (const std::string& File : NotOurs) Listed += (Listed.empty() ? "" : ", ") + File;
    return "\"" + ShownName + "\": " + Listed +
           (NotOurs.size() == 1 ? " is named like a backup copy of it but is none; it was left "
                                  "as it is."
                                : " are named like backup copies of it but are none; they were "
                                  "left as they are.");
}

}  // namespace vormel
