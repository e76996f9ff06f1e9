/*
 * Computes what a LoROM image's size byte, checksum and complement should be, compares nothing
 * itself but returns them beside the stored values, and can write them back. Offsets are kept for
 * a headered file and converted to the image's own form on each access. The checksum is summed
 * through a view that counts the header's own fields with fixed values, so stale fields do not
 * affect it. Checking must succeed before fields are written, because writing tests no bounds; the
 * fixing function keeps that order.
 */
#include "formats/internal_header.h"

#include <bit>
#include <numeric>

#include "map/number_format.h"
#include "map/rom_layout.h"

namespace vormel {

namespace {

// 0x200 + 0xFFC0 - 0x8000 = 0x81C0. The checksum view relies on this when it takes
// CopierHeaderSize off the header offsets.
static_assert(InternalHeaderOffset == CopierHeaderSize + 0xFFC0 - BankAddressStart);

// The ROM's bytes as the checksum counts them: its own fields replaced by the values they are
// summed with.
class TChecksumView {
public:
    // Rom must start at the image, without a copier header, so each offset loses 512: the ROM-size
    // byte at 0x81D7 is found at 0x7FD7.
    TChecksumView(std::span<const uint8_t> Rom, uint8_t RomSizeByte) : Rom(Rom) {
        Replaced[0] = {RomSizeByteOffset - CopierHeaderSize, RomSizeByte};
        Replaced[1] = {ComplementOffset - CopierHeaderSize, 0xFF};
        Replaced[2] = {ComplementOffset + 1 - CopierHeaderSize, 0xFF};
        Replaced[3] = {ChecksumOffset - CopierHeaderSize, 0x00};
        Replaced[4] = {ChecksumOffset + 1 - CopierHeaderSize, 0x00};
    }

    // Sum of the bytes [Begin, Begin + Length).
    uint64_t Sum(size_t Begin, size_t Length) const {
        const std::span<const uint8_t> Part = Rom.subspan(Begin, Length);
        uint64_t Total = std::accumulate(Part.begin(), Part.end(), uint64_t{0});
        // The stored byte is already in Total, so taking it off cannot go below zero. Fields
        // outside the range are left to the part that contains them.
        for (const TReplaced& Field : Replaced) {
            if (Field.Offset >= Begin && Field.Offset < Begin + Length) {
                Total = Total - Rom[Field.Offset] + Field.Value;
            }
        }
        return Total;
    }

    // The sum of [Begin, Begin + Length) with the mirroring rule; Padded receives the power of
    // two the bytes fill once mirrored.
    uint64_t MirroredSum(size_t Begin, size_t Length, size_t& Padded) const {
        // Only an empty ROM ends here, since the recursion below is given a rest of at least one
        // byte.
        if (Length == 0) {
            Padded = 0;
            return 0;
        }
        // For 3 MiB, Whole is 2 MiB and the rest 1 MiB. The rest fills 1 MiB, is doubled once to
        // match Whole, and Padded becomes 4 MiB.
        const size_t Whole = std::bit_floor(Length);
        uint64_t Total = Sum(Begin, Whole);
        if (Whole == Length) {
            Padded = Length;
            return Total;
        }
        size_t RestPadded = 0;
        uint64_t Rest = MirroredSum(Begin + Whole, Length - Whole, RestPadded);
        // Both sizes are powers of two and RestPadded is at most Whole, so doubling lands exactly
        // on it. A RestPadded of 0 would never end the loop, but a nonempty rest rules that out.
        for (; RestPadded < Whole; RestPadded *= 2) Rest *= 2;
        Padded = 2 * Whole;
        return Total + Rest;
    }

private:
    struct TReplaced {
        size_t Offset = 0;
        uint8_t Value = 0;
    };
    std::span<const uint8_t> Rom;
    TReplaced Replaced[5];
};

// Low byte first, with no bounds check: the caller must know that both bytes exist.
uint16_t ReadWord(std::span<const uint8_t> Image, int64_t Offset) {
    return static_cast<uint16_t>(Image[Offset] | (Image[Offset + 1] << 8));
}

void StoreWord(std::span<uint8_t> Image, int64_t Offset, uint16_t Value) {
    Image[Offset] = static_cast<uint8_t>(Value);
    Image[Offset + 1] = static_cast<uint8_t>(Value >> 8);
}

}  // namespace

std::optional<int64_t> DeclaredCartridgeRam(std::span<const uint8_t> Image) {
    constexpr int LargestRamSizeByte = 7;  // 128 KiB
    const int64_t At = RomFormOfSize(static_cast<int64_t>(Image.size())).At(RamSizeByteOffset);
    if (At < 0 || At >= static_cast<int64_t>(Image.size())) return std::nullopt;
    const uint8_t SizeByte = Image[static_cast<size_t>(At)];
    if (SizeByte > LargestRamSizeByte) return std::nullopt;
    // Zero has to be singled out, as the shift would make it 1 KiB. A byte of 3 gives 1,024 << 3 =
    // 8,192 bytes.
    return SizeByte == 0 ? 0 : int64_t{1024} << SizeByte;
}

// Rounds up: for 3 MiB, exponent 11 gives 2 MiB, which is too small, so 12 is returned. Sizes up
// to 1,024 give 0.
uint8_t RomSizeByteFor(int64_t RomSize) {
    uint8_t Exponent = 0;
    while ((int64_t{1024} << Exponent) < RomSize) ++Exponent;
    return Exponent;
}

uint16_t RomChecksum(std::span<const uint8_t> Image, uint8_t RomSizeByte) {
    const std::span<const uint8_t> Rom =
        Image.subspan(static_cast<size_t>(RomFormOfSize(std::ssize(Image)).ImageStart));
    size_t Padded = 0;
    return static_cast<uint16_t>(
        TChecksumView(Rom, RomSizeByte).MirroredSum(0, Rom.size(), Padded) & 0xFFFF);
}

Result<TInternalHeaderCheck> CheckInternalHeader(std::span<const uint8_t> Image,
                                                 const std::string& FileName) {
    const TRomForm Form = RomFormOfSize(std::ssize(Image));
    // The reads below, and the writes in FixInternalHeader, depend on this length check.
    if (std::ssize(Image) < Form.At(InternalHeaderEnd)) {
        return Error{"Cannot check the internal header of \"" + FileName + "\": the file is " +
                     FormatCount(Image.size()) +
                     " bytes long, too short for the internal header at file offset " +
                     FormatHex(Form.At(InternalHeaderOffset)) + " ($00:FFC0), which needs " +
                     FormatCount(Form.At(InternalHeaderEnd)) + " bytes."};
    }
    TInternalHeaderCheck Check;
    Check.Form = Form;
    Check.RomSize = std::ssize(Image) - Form.ImageStart;
    Check.Stored.RomSizeByte = Image[Form.At(RomSizeByteOffset)];
    Check.Stored.Complement = ReadWord(Image, Form.At(ComplementOffset));
    Check.Stored.Checksum = ReadWord(Image, Form.At(ChecksumOffset));
    Check.Expected.RomSizeByte = RomSizeByteFor(Check.RomSize);
    // The size byte must be settled first because the sum includes it.
    Check.Expected.Checksum = RomChecksum(Image, Check.Expected.RomSizeByte);
    // Writing this pair keeps the checksum true: a byte and its complement add up to 0xFF, so the
    // four bytes sum to 0x1FE, just as the FF FF 00 00 counted in their place.
    Check.Expected.Complement = Check.Expected.Checksum ^ 0xFFFF;
    return Check;
}

void WriteInternalHeaderFields(std::span<uint8_t> Image, const TInternalHeaderFields& Fields) {
    const TRomForm Form = RomFormOfSize(std::ssize(Image));
    Image[Form.At(RomSizeByteOffset)] = Fields.RomSizeByte;
    StoreWord(Image, Form.At(ComplementOffset), Fields.Complement);
    StoreWord(Image, Form.At(ChecksumOffset), Fields.Checksum);
}

Result<TInternalHeaderCheck> FixInternalHeader(std::span<uint8_t> Image,
                                               const std::string& FileName) {
    Result<TInternalHeaderCheck> Check = CheckInternalHeader(Image, FileName);
    if (!Check) return Check;
    // Check holds copies, so its Stored fields still show the values from before this write.
    WriteInternalHeaderFields(Image, Check.value().Expected);
    return Check;
}

}  // namespace vormel
