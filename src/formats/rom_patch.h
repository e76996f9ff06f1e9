#pragma once
// Patches of ROM files as people share them: made between the ROM images, without the copier
// headers, so that one patch fits the same game whatever header a copy has, or none; and applied
// to the part of the original they fit, the result keeping the original's header byte for byte.
// Patches of whole files, headers included, are made and applied on request.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "formats/patch_files.h"

namespace vormel {

// What a patch is made between: the file's ROM image (after its copier header, when its size
// says it has one), or with WholeFile the file as it is.
std::span<const uint8_t> PatchedPart(std::span<const uint8_t> File, bool WholeFile);

struct TRomPatchResult {
    std::vector<uint8_t> Output;  // the original's header when it was kept, then the result
    size_t KeptHeaderBytes = 0;   // 512 when the patch went to the image after the header
    std::string Note;             // a BPS patch's metadata, as stored
};

// BPS: applies Patch to the whole of Original when that is the source the patch names (size and
// CRC32), otherwise, unless WholeFile, to the ROM image of an Original with a copier header when
// that is. Refuses as ApplyBpsPatch does; when neither fits, the refusal also gives the image's
// size and CRC32. The output is at most MaxFileSize bytes.
Result<TRomPatchResult> ApplyBpsToRomFile(std::span<const uint8_t> Original,
                                          std::span<const uint8_t> Patch, bool WholeFile,
                                          int64_t MaxFileSize, const TPatchNames& Names);

// IPS, which names no source: applies Patch to the ROM image of Original (after its copier
// header, which the output keeps), or with WholeFile to the whole file. Refuses as ApplyIpsPatch
// does; the output is at most MaxFileSize bytes.
Result<TRomPatchResult> ApplyIpsToRomFile(std::span<const uint8_t> Original,
                                          std::span<const uint8_t> Patch, bool WholeFile,
                                          int64_t MaxFileSize, const TPatchNames& Names);

}  // namespace vormel
