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
// (in_place_write.h); it then keeps its inode and everything that hangs on it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "io/file_identity.h"
#include "map/result.h"

namespace vormel {

// Replaces the contents of the existing regular file RealName (no link) by Bytes, durably and
// atomically: the file holds either its old or its new contents whatever happens. ShownName is
// used in messages ("Cannot save "NAME": ... The file is unchanged."). On any failure before the
// rename the temporary file is removed and RealName is untouched. The one failure after the
// rename, a folder that cannot be synced, is reported with a message that says the new contents
// are in place.
// Expected, when given, is the file as it was read: if it is no longer that file, or its size or
// modification time changed, another program wrote it meanwhile, and the save is refused ("the
// file changed while it was being saved; nothing was written.") just before the replacement.
Status ReplaceFileContents(const std::string& RealName, std::span<const uint8_t> Bytes,
                           const std::string& ShownName,
                           std::optional<TFileIdentity> Expected = std::nullopt);

// Creates or replaces FileName with Bytes; a name that stands for a descriptor (/dev/stdout, ...)
// is written through it as a stream instead (descriptor_output.h). An existing file keeps its
// permission bits (and, where allowed, its owner), and a symbolic link is followed to the file it
// names (the link stays); a new file gets the usual permissions (0666 less the umask). Refuses,
// naming the file, a target that exists but is no regular file (a folder, FIFO or device: never
// opened, so nothing blocks), and reports every failed create, write, sync or rename with the
// system's reason ("Cannot write file NAME: ... Nothing was written."). On failure the target is as
// it was and no temporary file is left behind.
Status WriteOutputFile(const std::string& FileName, std::span<const uint8_t> Bytes);

// The name pattern of the temporary files of a save of Base, with mkstemp's "XXXXXX" at its end:
// ".BASE.save-XXXXXX" when that fits NameMax bytes, otherwise a short one that still belongs to
// Base alone (".vormel-" and a hash of Base).
std::string TemporaryNamePattern(const std::string& Base, long NameMax);

}  // namespace vormel
