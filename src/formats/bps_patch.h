#pragma once
// BPS patches: "BPS1", the source size, the target size and the metadata size as BPS numbers,
// the metadata, actions up to 12 bytes before the end, then the CRC-32 of the source, of the
// target and of every patch byte before this last CRC, each 4 bytes little-endian.
//
// An action is a number whose low 2 bits are its kind and whose rest is its length - 1:
// SourceRead (0) copies the source's bytes at the current output position, TargetRead (1) takes
// literal bytes from the patch, SourceCopy (2) and TargetCopy (3) move a source or target read
// cursor by a signed offset that follows and copy from there; a target copy may overlap the bytes
// it produces, which is how a run of one value is written.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "formats/patch_files.h"

namespace vormel {

// The smallest BPS patch: "BPS1", three one-byte numbers, no action, three CRCs.
inline constexpr size_t MinBpsPatchSize = 4 + 3 + 12;

// Appends Value as a BPS number: 7 bits at a time, low bits first; the last byte has bit 7 set,
// and every byte before it stands for one more than its bits (so each number has one encoding).
void AppendBpsNumber(std::vector<uint8_t>& Out, uint64_t Value);

// Reads a BPS number from Bytes at Position, which moves past it. Empty when the bytes end first
// or the number would not fit in 63 bits (no patch for a file we accept needs one that large).
std::optional<uint64_t> ReadBpsNumber(std::span<const uint8_t> Bytes, size_t& Position);

// A patch that turns Source into Target: SourceRead where the bytes at the same position are
// equal, TargetCopy for runs of one value (a grown file's zero tail, cleared streams), SourceCopy
// for stretches of source bytes found elsewhere in the target (streams a save moved, a stream's
// tail shifted by an edit before it) and
// TargetRead for the rest, so that a map edit gives a patch little larger than its changed
// bytes. Linear in the sizes. Metadata is stored as it is (the UTF-8 text of a note, or empty).
std::vector<uint8_t> CreateBpsPatch(std::span<const uint8_t> Source,
                                    std::span<const uint8_t> Target, std::string_view Metadata);

// The source a patch was made for, as the patch states it.
struct TBpsSource {
    uint64_t Size = 0;
    uint32_t Crc = 0;

    bool Fits(std::span<const uint8_t> Bytes) const;  // Bytes has this size and CRC32
};

// What Patch says of its source, read after the checks ApplyBpsPatch makes before it and
// refused as it refuses them: no BPS patch, cut short, damaged (its own CRC, its sizes).
Result<TBpsSource> ReadBpsSource(std::span<const uint8_t> Patch, const TPatchNames& Names);

struct TBpsResult {
    std::vector<uint8_t> Target;
    std::string Metadata;  // as stored in the patch, unchecked
};

// Applies Patch to Source. Refuses, naming the files: a patch that does not start with "BPS1"
// or is shorter than MinBpsPatchSize; a patch whose own CRC does not match its bytes (damaged or
// cut short); a source whose size or CRC is not the one the patch was made for ("this patch is
// for another file", with both CRCs); a target larger than MaxTargetSize; any action that reads
// outside the source, the target made so far or the patch, or writes past the target's size;
// actions that end before the target is complete; and a result whose CRC is not the stored one.
Result<TBpsResult> ApplyBpsPatch(std::span<const uint8_t> Source, std::span<const uint8_t> Patch,
                                 int64_t MaxTargetSize, const TPatchNames& Names);

}  // namespace vormel
