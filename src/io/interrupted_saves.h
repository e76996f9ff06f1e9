#pragma once
// What a save written in place leaves when it is killed or the system stops in the middle: its
// backup copy beside the file (".NAME.backup-XXXXXX", or ".vormel-HASH.backup-XXXXXX" where that
// is too long for the folder), which holds all of the file's contents from before that save,
// while the file itself may be torn. A running save holds its backup locked (file_lock.h), so a
// backup that nobody holds belongs to a save that is gone; where the lock cannot be tested at
// all, the backup counts as left by an interrupted save. No later save writes over such a file
// in silence: every write of it refuses while a backup differs from it, loads and `info` warn,
// and `vormel-map recover` puts a backup back or removes it. A backup whose contents equal the
// file's holds nothing the file lacks, and a write removes it without a word.
//
// A file is a backup of ours only when that is proven, never by its name alone: a regular file
// with no other hard link, that the file's owner can read, within the size cap, starting with
// our header (backup_header.h) that names this file, by its identity (so that the saves through
// every hard link of the file in that folder find it) or by its name. Anything else named like
// a backup is left alone: never followed, read as a backup, put back nor removed; a save goes on
// past it and names it in a warning.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "io/file_read.h"

namespace vormel {

struct TInterruptedSaves {
    std::vector<std::string> Differing;  // backups whose contents are not the file's
    std::vector<std::string> Equal;      // backups that hold exactly the file's contents
    // Named like backups of the file but none of ours, each with the reason ("NAME: it is a
    // symbolic link").
    std::vector<std::string> NotOurs;
};

// The backups of interrupted saves of the file RealName (no link; it need not exist any more),
// sorted by name and named as ShownName's folder is, each sorted by whether its contents are
// Contents, the file's contents now. A copy larger than MaxBytes is no backup.
TInterruptedSaves FindInterruptedSaves(const std::string& RealName, const std::string& ShownName,
                                       std::span<const uint8_t> Contents,
                                       int64_t MaxBytes = DefaultReadCap);

// The contents the backup Name holds, when it is one of ours (read again, as the search does).
Result<std::vector<uint8_t>> ReadBackupContents(const std::string& Name,
                                                int64_t MaxBytes = DefaultReadCap);

// Removes the named backups; the first failure's error, or 0.
int RemoveBackups(const std::vector<std::string>& Names);

// Why the file ShownName must not be written while Backups (not empty) are beside it ("an earlier
// save of it was interrupted, ..."), as a refusal that wrote nothing, and the way out as its hint
// ("Check it, then run 'vormel-map recover NAME' ..."). A refusal puts "Cannot save "NAME": "
// before its problem, a warning the file's name.
Error InterruptedSaveProblem(const std::string& ShownName, const std::vector<std::string>& Backups);

// The warning of a load or of `info`: empty when no backup of an interrupted save differs from
// Contents, otherwise ""NAME": " and InterruptedSaveProblem. Nothing is removed.
std::string InterruptedSaveWarning(const std::string& FileName, std::span<const uint8_t> Contents,
                                   int64_t MaxBytes = DefaultReadCap);

// The warning of a save that went on past files named like backups of ShownName that are none
// (NotOurs, not empty): ""NAME": A (reason), B (reason) ... left as they are."
std::string NotOurBackupsWarning(const std::string& ShownName,
                                 const std::vector<std::string>& NotOurs);

// Where the warnings of saves go (nowhere until a front end sets it): the front end shows them
// as its other warnings. Returns the sink it replaces.
using TSaveWarningSink = void (*)(const std::string& Warning);
TSaveWarningSink SetSaveWarningSink(TSaveWarningSink Sink);

// Collects the warnings of the saves this thread makes while it lives, in place of the sink
// (which is put back at its end): for a front end that shows them once the save is done.
class TSaveWarningCollector {
public:
    TSaveWarningCollector();
    ~TSaveWarningCollector();
    TSaveWarningCollector(const TSaveWarningCollector&) = delete;
    TSaveWarningCollector& operator=(const TSaveWarningCollector&) = delete;

    // The warnings, one line each; empty when there were none.
    std::string Text() const;

private:
    static void Collect(const std::string& Warning);
    TSaveWarningSink Before;
    TSaveWarningCollector* Outer;
    std::string Collected;
};

namespace io {

// Hands Warning to the sink, if there is one.
void WarnOfSave(const std::string& Warning);

// A new backup copy's header for the file of identity Of, named Base in its folder.
std::vector<uint8_t> BackupHeaderFor(const TFileIdentity& Of, const std::string& Base,
                                     uint64_t ContentsSize);

}  // namespace io

}  // namespace vormel
