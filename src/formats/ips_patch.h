#pragma once
// IPS patches: "PATCH", records, "EOF". A record is a 3-byte big-endian file offset, a 2-byte
// big-endian size and that many bytes; size 0 makes it a run record: a 2-byte big-endian count
// and the one value it repeats. An IPS patcher makes the file only as long as the records reach.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "formats/patch_files.h"

namespace vormel {

// Offsets have 3 bytes: no byte past this one can be written.
inline constexpr int64_t IpsLastOffset = 0xFFFFFF;
// A record at this offset would start with the bytes "EOF" and end the patch.
inline constexpr int64_t IpsEofOffset = 0x454F46;
inline constexpr size_t IpsMaxRecordSize = 0xFFFF;

// A patch that turns Source into Target: one record for each stretch of changed bytes (short
// equal gaps are kept inside a record, being cheaper than a new one), runs of one value as run
// records, no record starting at IpsEofOffset (it starts one byte earlier), and records up to the
// last byte of a target longer than the source (its zero tail as run records). Refuses, with
// TargetName, a target shorter than the source (IPS cannot shorten a file) and a target that
// reaches past IpsLastOffset (suggesting BPS).
Result<std::vector<uint8_t>> CreateIpsPatch(std::span<const uint8_t> Source,
                                            std::span<const uint8_t> Target,
                                            const std::string& SourceName,
                                            const std::string& TargetName);

// Applies Patch to Source. Refuses, naming the files: a patch that does not start with "PATCH";
// a record cut short or a missing "EOF"; a run record of count 0; a record that reaches past
// 16 MiB or makes the file larger than MaxTargetSize; and bytes after "EOF" other than the
// 3-byte length some patchers add to shorten the file (taken when it is not longer than the
// result).
Result<std::vector<uint8_t>> ApplyIpsPatch(std::span<const uint8_t> Source,
                                           std::span<const uint8_t> Patch, int64_t MaxTargetSize,
                                           const TPatchNames& Names);

}  // namespace vormel
