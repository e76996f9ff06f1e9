#include "map/crc32.h"

#include <zlib.h>

#include "map/number_format.h"

namespace vormel {

uint32_t Crc32(std::span<const uint8_t> Bytes) {
    // crc32_z takes a size_t length, so images of any size go through in one call.
    return static_cast<uint32_t>(crc32_z(crc32_z(0, nullptr, 0), Bytes.data(), Bytes.size()));
}

std::string FormatCrc32(uint32_t Crc) { return FormatHex(Crc, 8); }

}  // namespace vormel
