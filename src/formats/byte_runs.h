#pragma once
// Scans over byte images shared by the patch writers: how far two images agree, and how far one
// value repeats. Word-wide where it can, since the writers walk whole ROM images.

#include <cstddef>
#include <cstdint>
#include <span>

namespace vormel {

// The number of leading bytes that First and Second have in common (at most the shorter size).
size_t EqualPrefixLength(std::span<const uint8_t> First, std::span<const uint8_t> Second);

// The number of leading bytes of Bytes that equal Value.
size_t RunLength(std::span<const uint8_t> Bytes, uint8_t Value);

}  // namespace vormel
