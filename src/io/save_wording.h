#pragma once
// What the durable writer of every system says, and the checks it makes the same way on each:
// the wording of one kind of write's failures, and the backups of interrupted saves beside the
// target. Internal to src/io.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "io/durable_write.h"

namespace vormel::io {

// How the failures of one kind of write are worded: Failed + what failed, as a refusal of kind
// Left. The closing sentence that Left stands for is added only where the message leaves the
// program (text/refusal_text.h).
struct TWording {
    std::string Failed;  // "Cannot save "NAME": "
    TRefusalKind Left;   // what a failure before the file is touched leaves as it was

    // The refusal "Failed + What", of kind Left.
    Error Refusal(const std::string& What) const { return Error{Failed + What, Left}; }
};

// "... another program is saving it; nothing was written.": a refusal that says what it left
// within its last sentence, so it is plain.
std::string SavingElsewhere(const TWording& Say);

// "... the file changed while it was being saved; nothing was written." (plain, as above)
std::string ChangedWhileSaving(const TWording& Say);

// Removes the backups of interrupted saves of RealName (at most MaxBytes) that hold Contents, the
// file's contents now; the refusal when others are left (none when none are, or when Allow).
std::optional<Error> CheckInterruptedSaves(const std::string& RealName,
                                           const std::string& ShownName, const TWording& Say,
                                           std::span<const uint8_t> Contents, bool Allow,
                                           int64_t MaxBytes);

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
// file's contents are read only when there are backups to compare them with. None, or the
// refusal (also a read that failed).
std::optional<Error> CheckInterruptedSavesOfOutput(const std::string& RealName,
                                                   const std::string& ShownName,
                                                   const TWording& Say, bool Exists);

}  // namespace vormel::io
