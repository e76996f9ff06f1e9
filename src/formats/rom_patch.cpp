/*
 * Applies BPS and IPS patches to ROM files that may carry a copier header, choosing whether the
 * patch works on the whole file or on the image after the header. When only the image is patched,
 * the header is set aside and put back unchanged in front of the result. A BPS patch describes its
 * source, so the choice can follow what fits; an IPS patch does not, so there WholeFile alone
 * decides.
 */
#include "formats/rom_patch.h"

#include "formats/bps_patch.h"
#include "formats/copier_header.h"
#include "formats/ips_patch.h"
#include "map/crc32.h"
#include "map/number_format.h"

namespace vormel {

namespace {

// Without a header the patched bytes are moved rather than copied. KeptHeaderBytes is then 0.
TRomPatchResult WithHeader(std::span<const uint8_t> Header, std::vector<uint8_t> Result) {
    TRomPatchResult Patched;
    Patched.KeptHeaderBytes = Header.size();
    if (Header.empty()) {
        Patched.Output = std::move(Result);
    } else {
        Patched.Output.reserve(Header.size() + Result.size());
        Patched.Output.assign(Header.begin(), Header.end());
        Patched.Output.insert(Patched.Output.end(), Result.begin(), Result.end());
    }
    return Patched;
}

}  // namespace

std::span<const uint8_t> PatchedPart(std::span<const uint8_t> File, bool WholeFile) {
    return WholeFile ? File : SplitAtCopierHeader(File).Image;
}

Result<TRomPatchResult> ApplyBpsToRomFile(std::span<const uint8_t> Original,
                                          std::span<const uint8_t> Patch, bool WholeFile,
                                          int64_t MaxFileSize, const TPatchNames& Names) {
    Result<TBpsSource> Source = ReadBpsSource(Patch, Names);
    if (!Source) return Source.failure();
    const TRomFileParts Parts = SplitAtCopierHeader(Original);
    // False for a file without a header too, since its image is the whole file and a second try
    // would be pointless.
    const bool HasImage = !WholeFile && !Parts.Header.empty();
    // The whole file has precedence: the image is used only when the file as it stands does not
    // fit and the image does.
    const bool ToImage =
        HasImage && !Source.value().Fits(Original) && Source.value().Fits(Parts.Image);
    const std::span<const uint8_t> Header = ToImage ? Parts.Header : std::span<const uint8_t>();
    // The limit is lowered by the header set aside, so that header and target together stay within
    // MaxFileSize.
    Result<TBpsResult> Applied =
        ApplyBpsPatch(ToImage ? Parts.Image : Original, Patch,
                      MaxFileSize - static_cast<int64_t>(Header.size()), Names);
    if (!Applied) {
        // The chosen input did fit, so the failure has another cause and its message stands
        // unaltered.
        if (ToImage || Source.value().Fits(Original)) return Applied.failure();
        // Neither fits: ApplyBpsPatch named the whole file; the image was tried too.
        std::string Refusal = Applied.error();
        if (HasImage) {
            Refusal += " Nor does its ROM image after the 512-byte copier header fit: it is " +
                       FormatCount(Parts.Image.size()) + " bytes long with CRC32 " +
                       FormatCrc32(Crc32(Parts.Image)) + ".";
        }
        // For example, the file has 524,288 bytes and the patch expects 524,800. The missing
        // header's contents are unknown, so the patch is refused with this hint.
        if (Source.value().Size == Original.size() + CopierHeaderSize) {
            Refusal +=
                " The patch was made for a file 512 bytes longer, as with a copier header, and "
                "fits only a copy with that same header (a patch made with --whole-file).";
        }
        return Error{Refusal};
    }
    TRomPatchResult Patched = WithHeader(Header, std::move(Applied.value().Target));
    Patched.Note = std::move(Applied.value().Metadata);
    return Patched;
}

Result<TRomPatchResult> ApplyIpsToRomFile(std::span<const uint8_t> Original,
                                          std::span<const uint8_t> Patch, bool WholeFile,
                                          int64_t MaxFileSize, const TPatchNames& Names) {
    const TRomFileParts Parts = SplitAtCopierHeader(Original);
    // Without WholeFile, record offsets count from the image: offset 0 changes byte 512 of a
    // headered file.
    const std::span<const uint8_t> Header = WholeFile ? std::span<const uint8_t>() : Parts.Header;
    Result<std::vector<uint8_t>> Applied =
        ApplyIpsPatch(WholeFile ? Original : Parts.Image, Patch,
                      MaxFileSize - static_cast<int64_t>(Header.size()), Names);
    if (!Applied) return Applied.failure();
    return WithHeader(Header, std::move(Applied.value()));
}

}  // namespace vormel
