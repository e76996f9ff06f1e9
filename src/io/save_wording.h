#pragma once
// What the durable writer of every system says, and the checks it makes the same way on each:
// the wording of one kind of write's failures, and the backups of interrupted saves beside the
// target. Internal to src/io.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "io/durable_write.h"

namespace vormel::io {

// How the failures of one kind of write are worded: Failed + what failed + Unchanged.
struct TWording {
    std::string Failed;     // "Cannot save "NAME": "
    std::string Unchanged;  // " The file is unchanged."
};

// "... another program is saving it; nothing was written."
std::string SavingElsewhere(const TWording& Say);

// "... the file changed while it was being saved; nothing was written."
std::string ChangedWhileSaving(const TWording& Say);

// Removes the backups of interrupted saves of RealName (at most MaxBytes) that hold Contents, the
// file's contents now; the refusal when others are left (empty when none are, or when Allow).
std::string CheckInterruptedSaves(const std::string& RealName, const std::string& ShownName,
                                  const TWording& Say, std::span<const uint8_t> Contents,
                                  bool Allow, int64_t MaxBytes);

// A rewrite's contents as read under the lock, and as its edit left them.
struct TEditedContents {
    const std::vector<uint8_t>* AsRead = nullptr;  // valid until the next rewrite in this thread
    std::vector<uint8_t> Edited;
    bool Keep = false;  // the edit keeps the file as it is: nothing is to be written
};

// What a rewrite does between the locked read of RealName (Contents) and the write: the check
// for interrupted saves beside it (as Rules allow), then Edit. The refusal of either, or both
// contents.
Result<TEditedContents> EditLockedContents(const std::string& RealName,
                                           const std::string& ShownName, const TWording& Say,
                                           std::vector<uint8_t> Contents, const TContentsEdit& Edit,
                                           const TRewriteRules& Rules);

// The same check before an output is written over RealName (Exists: whether it exists now): the
// file's contents are read only when there are backups to compare them with. Empty, or the
// refusal (also a read that failed).
std::string CheckInterruptedSavesOfOutput(const std::string& RealName, const std::string& ShownName,
                                          const TWording& Say, bool Exists);

}  // namespace vormel::io
