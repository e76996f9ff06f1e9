// The backup harness: the header of a save's backup copy (io/backup_header.h) read from any bytes.

#include <algorithm>
#include <optional>
#include <string>

#include "fuzz/checks.h"
#include "io/backup_header.h"

namespace vormel::fuzz {

std::string CheckBackupHeader(std::span<const uint8_t> Input) {
    const std::optional<io::TParsedBackup> Parsed = io::ParseBackup(Input);
    // The first look reads only the start: it must take the header as the whole file does.
    const std::optional<io::TParsedBackup> Start =
        io::ParseBackupStart(Input.first(std::min(Input.size(), io::MaxBackupHeaderSize)));
    if (Parsed && (!Start || Start->HeaderSize != Parsed->HeaderSize)) {
        return "the start of a backup is not taken for its header";
    }
    if (!Parsed) return {};
    // Taken for a backup: it must be exactly our header of what it says, then that many bytes.
    const std::vector<uint8_t> Header = io::BackupHeaderBytes(Parsed->Header);
    if (Header.size() != Parsed->HeaderSize) return "the header's size is not the one read";
    if (!std::equal(Header.begin(), Header.end(), Input.begin())) {
        return "the header written again differs from the one read";
    }
    if (Input.size() - Parsed->HeaderSize != Parsed->Header.ContentsSize) {
        return "the contents are not as long as the header says";
    }
    return {};
}

std::vector<std::vector<uint8_t>> BackupHeaderSeedInputs() {
    std::vector<std::vector<uint8_t>> Seeds;
    for (const char* Base : {"map.smc", "", "a name with spaces.sfc"}) {
        for (size_t Size : {size_t{0}, size_t{1}, size_t{600}}) {
            std::vector<uint8_t> Bytes =
                io::BackupHeaderBytes({0x801, 0x1234567, Base, static_cast<uint64_t>(Size)});
            Bytes.resize(Bytes.size() + Size, 0x5A);
            Seeds.push_back(Bytes);
        }
    }
    // One byte too few and one too many after the header.
    std::vector<uint8_t> Short = Seeds[2];
    Short.pop_back();
    Seeds.push_back(Short);
    std::vector<uint8_t> Long = Seeds[2];
    Long.push_back(0);
    Seeds.push_back(Long);
    return Seeds;
}

}  // namespace vormel::fuzz
