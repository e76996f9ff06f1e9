#pragma once
// What a save written in place leaves when it is killed or the system stops in the middle: its
// backup copy beside the file (".NAME.backup-XXXXXX", or ".vormel-HASH.backup-XXXXXX" where that
// is too long for the folder), which holds all of the file's contents from before that save,
// while the file itself may be torn. A running save holds its backup locked (file_lock.h), so a
// backup that nobody holds belongs to a save that is gone. No later save writes over such a
// file in silence: every write of it refuses while a backup differs from it, loads and `info`
// warn, and `vormel-map recover` puts a backup back or removes it. A backup whose contents equal
// the file's holds nothing the file lacks, and a write removes it without a word.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

namespace vormel {

struct TInterruptedSaves {
    std::vector<std::string> Differing;  // backups whose contents are not the file's
    std::vector<std::string> Equal;      // backups that hold exactly the file's contents
};

// The backups of interrupted saves of the file RealName (no link; it need not exist), sorted by
// name and named as ShownName's folder is, each sorted by whether it holds Contents, the file's
// contents now. A backup that cannot be opened to be compared counts as differing.
TInterruptedSaves FindInterruptedSaves(const std::string& RealName, const std::string& ShownName,
                                       std::span<const uint8_t> Contents);

// Removes the named backups; the first failure's error, or 0.
int RemoveBackups(const std::vector<std::string>& Names);

// Why the file ShownName must not be written while Backups (not empty) are beside it, and the
// way out: "an earlier save of it was interrupted, ... run 'vormel-map recover NAME' ...".
// A refusal puts "Cannot save "NAME": " before it, a warning the file's name.
std::string InterruptedSaveProblem(const std::string& ShownName,
                                   const std::vector<std::string>& Backups);

// The warning of a load or of `info`: empty when no backup of an interrupted save differs from
// Contents, otherwise ""NAME": " and InterruptedSaveProblem. Nothing is removed.
std::string InterruptedSaveWarning(const std::string& FileName, std::span<const uint8_t> Contents);

}  // namespace vormel
