#pragma once
// Backup copies beside a file as a save written in place leaves them when it is killed (made by
// the writer's own header code), and the contents one holds.

#include <cstdint>
#include <string>
#include <vector>

namespace vormel::test {

// Writes BackupName as the backup copy of FileName (named for it, and for its identity when it
// exists) holding Contents.
void WriteBackupCopy(const std::string& BackupName, const std::string& FileName,
                     const std::vector<uint8_t>& Contents);

// The contents the backup copy BackupName holds after its header (empty when it has none).
std::vector<uint8_t> ReadBackupCopy(const std::string& BackupName);

}  // namespace vormel::test
