#pragma once
// Inflating a zlib or gzip stream from an outside file into at most a given number of bytes, so
// that a small file cannot claim gigabytes of memory.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/result.h"

namespace vormel {

enum class TPackedForm { Zlib, Gzip };

// The bytes of the first stream of Packed. Refuses a stream that is damaged or cut short, and one
// that inflates to more than MaxBytes (the message says which, without a file name: the caller
// names what the stream belongs to).
Result<std::vector<uint8_t>> InflateBounded(std::span<const uint8_t> Packed, TPackedForm Form,
                                            size_t MaxBytes);

}  // namespace vormel
