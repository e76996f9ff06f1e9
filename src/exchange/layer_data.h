#pragma once
// The cells of a Tiled tile layer as the file stores them: CSV text, or base64 of the GIDs as
// little-endian 32-bit words, uncompressed or compressed with zlib or gzip. The result is
// refused rather than cut when it does not hold exactly the layer's number of cells, and no
// decompression ever produces more than that.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace vormel {

// The GIDs of CSV text: decimal numbers below 2^32 separated by commas, spaces and line breaks.
Result<std::vector<uint32_t>> ParseCsvGids(std::string_view Text, size_t Cells);

// The GIDs of base64 text; Compression is "" (none), "zlib" or "gzip". "zstd" and any other
// compression are refused with their name.
Result<std::vector<uint32_t>> DecodeBase64Gids(std::string_view Text, std::string_view Compression,
                                               size_t Cells);

}  // namespace vormel
