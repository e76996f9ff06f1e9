#pragma once
// The one durable writer of the project: every file the editor or the companion writes (the
// saved ROM, plane dumps, streams, pictures, the demo) goes through it, so that a refused or
// failed write never leaves a partial file. The bytes go to a temporary file in the target's
// folder (its name fits the folder's name length limit for every valid target name), are
// written in full with every write checked, synced, given the target's owner, group, permission
// bits and extended attributes (POSIX ACLs included), renamed over the target in one step, and
// the folder is synced. When the new file cannot take the target's identity (the target has more
// than one hard link, or its owner, group or one of its attributes cannot be given to a new
// file), the target is written in place instead, after a synced backup copy beside it
// (save_backend.h); it then keeps its inode and everything that hangs on it.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "io/file_read.h"

namespace vormel {

// What a rewrite does with the contents of the file, read under the lock.
enum class TRewrite {
    Write,  // the contents, as the edit left them, are to be written
    Keep,   // nothing is to be written: the file is left as it is
};

// Makes the new contents out of Contents, the file's contents as read under the lock; refuses
// (with a refusal that names the file and says nothing was written) to write nothing at all.
using TContentsEdit = std::function<Result<TRewrite>(std::vector<uint8_t>& Contents)>;

struct TRewriteRules {
    int64_t MaxBytes = DefaultReadCap;  // a longer file is refused before it is read
    // Only for putting back or removing backups of interrupted saves: they do not stop the
    // write (equal ones are still removed).
    bool AllowInterruptedSaves = false;
    // When given, receives the contents written once they are in place, so that a caller that
    // keeps them needs no copy of its own.
    std::vector<uint8_t>* Written = nullptr;
};

// Rewrites the existing regular file RealName (no link): read, edit and replacement all happen
// under the lock of our saves of that file (file_lock.h), so that two saves of one file never run
// into each other: a second one waits for the first (up to 10 s, then refuses: "Cannot save
// "NAME": another program is saving it; nothing was written.") and then reads and edits the
// contents the first one left. In that order, holding the lock:
// - the file is read whole (at most Rules.MaxBytes);
// - backups of interrupted saves beside it (interrupted_saves.h) that equal its contents are
//   removed; when any other is left, the write is refused, naming each and the way out;
// - Edit makes the new contents (or refuses, or keeps the file as it is);
// - they replace the file durably and atomically: the file holds either its old or its new
//   contents whatever happens; on any failure before the replacement the temporary file is
//   removed and the file is untouched. Just before the replacement the file is read again: when
//   another program has written or replaced it since, the save is refused ("the file changed
//   while it was being saved; nothing was written."), and that program's contents stay.
// The lock is given back only once the new contents and the folder are on disk. ShownName is
// used in messages ("Cannot save "NAME": ...", refusals of TRefusalKind::FileUnchanged when the
// file was not touched). The one failure after the
// replacement, a folder that cannot be synced, is reported with a message that says the new
// contents are in place.
Status RewriteFile(const std::string& RealName, const std::string& ShownName,
                   const TContentsEdit& Edit, const TRewriteRules& Rules = {});

// RewriteFile with Bytes as the new contents, whatever the file holds.
Status ReplaceFileContents(const std::string& RealName, std::span<const uint8_t> Bytes,
                           const std::string& ShownName);

// Creates or replaces FileName with Bytes; a name that stands for a descriptor (/dev/stdout, ...)
// is written through it as a stream instead (descriptor_output.h). An existing file keeps its
// permission bits (and, where allowed, its owner), and a symbolic link is followed to the file it
// names (the link stays); a new file gets the usual permissions (0666 less the umask). Refuses,
// naming the file, a target that exists but is no regular file (a folder, FIFO or device: never
// opened, so nothing blocks), and reports every failed create, write, sync or rename with the
// system's reason ("Cannot write file NAME: ...", of TRefusalKind::NothingWritten). On failure the
// target is as
// it was and no temporary file is left behind. An existing file is locked as RewriteFile locks it
// while it is replaced, and refused while backups of interrupted saves of it differ from it.
Status WriteOutputFile(const std::string& FileName, std::span<const uint8_t> Bytes);

// WriteOutputFile for putting back the backup of a file that is gone: backups of interrupted
// saves beside it do not stop the write.
Status RestoreOutputFile(const std::string& FileName, std::span<const uint8_t> Bytes);

// The name pattern of the temporary files of a save of Base, with mkstemp's "XXXXXX" at its end:
// ".BASE.vormel~save-XXXXXX" when that fits NameMax bytes, otherwise a short one that still
// belongs to Base alone (".vormel-" and a hash of Base). Only files of this pattern that no
// running save holds are removed as leftovers, never a file that merely looks like one of ours.
std::string TemporaryNamePattern(const std::string& Base, long NameMax);

}  // namespace vormel
