#pragma once
// The steps of a durable write that each system takes its own way, below the one save algorithm
// (durable_write.cpp: lock, read with identity, backup check, edit, write by rename or in place,
// recheck, replace, sync). Internal to src/io.
//
// The two ways to write the new contents:
// - by rename: into a new file beside the target that is given the target's identity (owner,
//   group, permission bits, attributes, access list), synced, checked once more against what was
//   read, renamed over the target, and the folder synced;
// - in place, where the identity cannot move to a new file (the target has more than one hard
//   link, its owner or group cannot be given to a new file, or one of its attributes cannot be
//   set on one): a complete, synced backup copy is made beside it first (".NAME.backup-XXXXXX",
//   starting with our header, locked as long as this write holds it: interrupted_saves.h) and
//   the final size reserved; then the new contents are written into the file itself.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "io/file_identity.h"
#include "io/name_parts.h"
#include "io/save_signals.h"
#include "io/save_wording.h"

namespace vormel::io {

// What one backend keeps of the target while it is locked (its descriptor or handle, what the
// system said of it): defined by each backend.
struct TBackendTarget;
struct TBackendTargetDelete {
    void operator()(TBackendTarget* Target) const;
};

struct TSaveTarget {
    std::string RealName;  // the file written, links followed
    std::string ShownName;
    TNameParts Parts;  // of RealName
    bool Exists = false;
    uint64_t Links = 0;    // when it exists: its hard links
    TFileIdentity Locked;  // when it exists: the file as it was locked
    // The contents read under the lock, when they were: the file must still hold them when it
    // is replaced.
    const std::vector<uint8_t>* Expected = nullptr;
    std::unique_ptr<TBackendTarget, TBackendTargetDelete> Backend;
};

// Looks at the existing file Target.RealName for a rewrite and locks it against our other saves
// of it (up to the wait of write_steps.h), filling in Target. Refuses a file that is gone, a
// symbolic link, or no regular file, and a lock that another save held for all of the wait.
Status LockForRewrite(TSaveTarget& Target, const TWording& Say);

// Looks at FileName for an output (a link followed to the file it leads to, which is the one
// replaced) and locks it when it exists, filling in Target. Refuses a folder, a FIFO or device,
// a missing folder, names that name nothing on this system, and a lock held for all of the wait.
Status LockForOutput(const std::string& FileName, TSaveTarget& Target, const TWording& Say);

// What this system forbids before anything is made beside the target (a folder that takes no
// new file, a file marked read-only); none when nothing does.
std::optional<Error> WriteRefusal(const TSaveTarget& Target, const TWording& Say);

// The name patterns of the temporary files and of the backup copy beside Target
// (TemporaryNamePattern; ".BASE.backup-XXXXXX"), within the folder's name length limit.
std::string TemporaryPatternOf(const TSaveTarget& Target);
std::string BackupPatternOf(const TSaveTarget& Target);

// Removes from Folder the files of Pattern (with any six letters or digits for its "XXXXXX")
// that no running save holds and that a save of ours can have made: leftovers of saves that
// were killed. Failures are not reported: a leftover that cannot be removed harms nothing.
void RemoveLeftovers(const std::string& Folder, const std::string& Pattern);

// The steps of a write by rename (durable_write.cpp) that each system takes its own way. Errors
// are the system's numbers (errno, or GetLastError's), 0 for none.

// The system's words for an error number, ending with a full stop.
std::string ReasonOf(int Code);

// What a backend keeps of a new file beside the target: defined by each backend.
struct TBackendNewFile;
struct TBackendNewFileDelete {
    void operator()(TBackendNewFile* File) const;
};

// What a backend keeps of the target while it writes it in place: defined by each backend.
struct TBackendOpenTarget;
struct TBackendOpenTargetDelete {
    void operator()(TBackendOpenTarget* File) const;
};

// The existing target, open for a write in place.
class TTargetForWriting {
public:
    int Open(const TSaveTarget& Target);  // for reading and writing, no link followed
    // Room for Size bytes, asked for before a byte is written, so that a full disk is found
    // while the file is still whole (its size stays); a file system that cannot reserve: 0.
    int Reserve(size_t Size);
    int Overwrite(std::span<const uint8_t> Bytes);  // at its start, cut to their length
    int Sync();

private:
    friend class TNewFile;
    std::unique_ptr<TBackendOpenTarget, TBackendOpenTargetDelete> File;
};

// Whether the folder exists (for the messages of a file that cannot be made in it).
bool FolderExists(const std::string& Folder);

// A new file beside the target that a save makes: the temporary file that takes the new contents
// until it is renamed over the target, or the backup copy of a write in place. Locked from its
// creation as long as this save holds it, and removed at the end unless it has become the target
// or is kept.
class TNewFile {
public:
    // A new file of Pattern beside Target (announced as the step "created-temporary"); the
    // system's reason when it cannot be made.
    static Result<TNewFile> Create(const TSaveTarget& Target, const std::string& Pattern,
                                   TSignalGuard& Guard);

    // As the backup copy of File: our header (interrupted_saves.h), then the target's contents
    // (those read under the lock when there are, otherwise a copy of File), synced, with the
    // target's owner, group and permission bits as far as the system lets them be given, so that
    // its owner can read it. 0 or the error; HeaderSize is set.
    int WriteBackupOf(TTargetForWriting& File, const TSaveTarget& Target, int64_t& HeaderSize);
    // Gives it a name of Pattern in the folder instead of the one it has; 0 or the error.
    int NameAs(const std::string& Pattern);
    // Copies what follows its first From bytes over the start of File, cuts File there and syncs
    // it; 0 or the error.
    int CopyInto(TTargetForWriting& File, int64_t From);
    int Remove();  // its name removed now, while it is still locked; 0 or the error
    void Keep();   // kept beside the target: no longer removed at the end
    const std::string& PathName() const;

    // Gives it the target's identity (an existing target's owner, group, permission bits,
    // attributes, access list; a new one's usual permissions): 0; -1 when it cannot take it
    // (the target is then written in place); otherwise the error, Problem naming what failed.
    int CarryIdentity(const TSaveTarget& Target, std::string& Problem);
    int Write(std::span<const uint8_t> Bytes);  // all of them, at its start
    int Sync();                                 // its contents on disk
    int Name();  // gives it its name in the folder, from where it is renamed
    // Renames it over the target in one step; 0, the error, or Refusal set when the target
    // changed meanwhile (a backend that tries again checks each time).
    int Replace(const TSaveTarget& Target, const TWording& Say, TSignalGuard& Guard,
                std::string& Refusal);
    // The refusal for an error of Replace that another program's hold on the file caused; none
    // for any other.
    std::optional<Error> HeldElsewhere(int Code, const TWording& Say) const;

private:
    explicit TNewFile(TBackendNewFile* File) : File(File) {}
    std::unique_ptr<TBackendNewFile, TBackendNewFileDelete> File;
};

// The refusal when the target is no longer the one locked or no longer holds the contents read
// ("the file changed while it was being saved; nothing was written."); empty when it is, or when
// nothing was read.
std::string ChangedSinceRead(const TSaveTarget& Target, const TWording& Say);

// Makes a rename, a new or a removed name in Folder durable where the system needs that asked
// for (fsync of the folder); 0 or the error.
int SyncFolder(const std::string& Folder);

// The new contents by rename. Sets UseInPlace instead (writing nothing) when the new file cannot
// take the target's identity.
Status WriteByRename(const TSaveTarget& Target, std::span<const uint8_t> Bytes, const TWording& Say,
                     TSignalGuard& Guard, bool& UseInPlace);

// The new contents into the existing target, over the steps above: the backup copy made,
// named and synced, the recheck, the room reserved, the contents written and synced, the backup
// removed. On success the backup is gone. A failure before the
// file is touched leaves it as it was and removes the backup; a failure while it is written
// writes the old contents back from the backup (the message then says the file is unchanged),
// and when even that fails, keeps the backup and names it in the message. Guard removes the
// backup when a signal ends the process while it is made, and holds signals back while the file
// is written.
Status WriteInPlace(const TSaveTarget& Target, std::span<const uint8_t> Bytes, const TWording& Say,
                    TSignalGuard& Guard);

}  // namespace vormel::io
