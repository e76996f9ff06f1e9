#pragma once
// The two patch formats written out on their own, as plainly as their descriptions read, for the
// patch harness to hold the real units against: a byte at a time, every access checked, with a
// bitwise CRC-32 of its own instead of zlib's.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vormel::fuzz {

// CRC-32 (polynomial 0xEDB88320), one bit at a time.
uint32_t ModelCrc32(std::span<const uint8_t> Bytes);

// The target of a BPS patch applied to Source, or nothing when the patch is refused: no "BPS1",
// fewer than 19 bytes, a patch CRC that does not match, a number that does not end before the
// footer or needs more than nine bytes, a source of another size or CRC, a target larger than
// MaxTarget, any read or write outside the source, the target made so far or the patch, actions
// that do not make the whole target, or a target of another CRC.
// CheckTargetCrc false leaves the last check out (for making inputs that pass it).
std::optional<std::vector<uint8_t>> ModelApplyBps(std::span<const uint8_t> Source,
                                                  std::span<const uint8_t> Patch,
                                                  uint64_t MaxTarget, bool CheckTargetCrc = true);

// The result of an IPS patch, or nothing when it is refused: no "PATCH", a record or "EOF" cut
// short, a run of count 0, a record past 16 MiB or past MaxTarget, and bytes after "EOF" other
// than a 3-byte length no longer than the result.
std::optional<std::vector<uint8_t>> ModelApplyIps(std::span<const uint8_t> Source,
                                                  std::span<const uint8_t> Patch,
                                                  uint64_t MaxTarget);

}  // namespace vormel::fuzz
