#pragma once
// The CRC-32 that BPS patches carry (polynomial 0xEDB88320, as zlib and PNG compute it).

#include <cstdint>
#include <span>

namespace vormel {

// CRC-32 of Bytes, starting from the empty CRC.
uint32_t Crc32(std::span<const uint8_t> Bytes);

}  // namespace vormel
