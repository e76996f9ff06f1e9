/*
 * Joins a header for the named file to the given contents, and splits such a copy again at the
 * header size that parsing reports, so no header length is fixed here.
 */
#include "support/backup_copies.h"

#include "io/backup_header.h"
#include "io/beside_files.h"
#include "io/interrupted_saves.h"
#include "io/name_parts.h"
#include "support/rom_builder.h"

namespace vormel::test {

void WriteBackupCopy(const std::string& BackupName, const std::string& FileName,
                     const std::vector<uint8_t>& Contents) {
    // When no identity can be had, the header is made with a default one.
    const TFileIdentity Of = io::IdentityOfNamedFile(FileName).value_or(TFileIdentity{});
    std::vector<uint8_t> Bytes =
        io::BackupHeaderFor(Of, io::SplitName(FileName).Base, Contents.size());
    Bytes.insert(Bytes.end(), Contents.begin(), Contents.end());
    WriteFile(BackupName, Bytes);
}

std::vector<uint8_t> ReadBackupCopy(const std::string& BackupName) {
    const std::vector<uint8_t> Bytes = ReadFile(BackupName);
    const std::optional<io::TParsedBackup> Parsed = io::ParseBackup(Bytes);
    // A copy with empty contents gives the same result.
    if (!Parsed) return {};
    return std::vector<uint8_t>(Bytes.begin() + static_cast<ptrdiff_t>(Parsed->HeaderSize),
                                Bytes.end());
}

}  // namespace vormel::test
