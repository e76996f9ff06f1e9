#pragma once
// The CRC-32 of zlib and PNG (polynomial 0xEDB88320): what BPS patches carry, and what a save
// compares to tell whether a file still holds what was loaded.

#include <cstdint>
#include <span>
#include <string>

namespace vormel {

// CRC-32 of Bytes, starting from the empty CRC.
uint32_t Crc32(std::span<const uint8_t> Bytes);

// A CRC-32 as messages write it: "0x0A1B2C3D", always eight digits.
std::string FormatCrc32(uint32_t Crc);

}  // namespace vormel
