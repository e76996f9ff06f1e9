/*
 * Cuts one sheet of 1,024 tiles out of a dump of the video memory. A base is first checked and
 * turned into a byte address, from either bytes or words, and that byte address is what the two
 * extracting functions expect. Decoding to pixels builds on the planar extraction, which checks
 * the dump's size.
 */
#include "formats/vram_dump.h"

#include "formats/snes_tiles.h"
#include "map/number_format.h"

namespace vormel {

namespace {

// Given is the value as the user wrote it, in units of UnitBytes bytes.
Result<uint32_t> CheckedBase(uint64_t Given, uint64_t UnitBytes, const std::string& Name) {
    const std::string Value = Name + " " + FormatHex(Given);
    // The limit is in the caller's unit, 0x10000 for bytes and 0x8000 for words; testing against
    // it before multiplying keeps the product from overflowing.
    const uint64_t Limit = static_cast<uint64_t>(VramDumpBytes) / UnitBytes;
    if (Given >= Limit) {
        return Error{Value + " lies outside the 64 KiB of video memory (it ends before " +
                     FormatHex(Limit) + ")."};
    }
    const uint64_t ByteAddress = Given * UnitBytes;
    // Word address 0x6000 gives byte 0xC000 and passes; word address 0x0800 gives 0x1000 and is
    // refused.
    if (ByteAddress % CharacterBaseStep != 0) {
        return Error{Value +
                     " is no character base: a background's character base is a multiple of "
                     "0x2000 bytes (0x1000 words)."};
    }
    return static_cast<uint32_t>(ByteAddress);
}

}  // namespace

Result<uint32_t> CharacterBaseFromByteAddress(uint64_t ByteAddress, const std::string& Name) {
    return CheckedBase(ByteAddress, 1, Name);
}

Result<uint32_t> CharacterBaseFromWordAddress(uint64_t WordAddress, const std::string& Name) {
    return CheckedBase(WordAddress, 2, Name);
}

Result<std::vector<uint8_t>> PlanarTilesFromVram(std::span<const uint8_t> Dump, uint32_t Base,
                                                 const std::string& FileName) {
    if (static_cast<int64_t>(Dump.size()) != VramDumpBytes) {
        return Error{FileName + " is " + FormatCount(Dump.size()) +
                         " bytes long, but a dump of the video memory holds exactly "
                         "65,536 bytes.",
                     TRefusalKind::NothingWritten};
    }
    std::vector<uint8_t> Planar(Snes4bppSheetBytes);
    for (size_t At = 0; At < Planar.size(); ++At) {
        // A sheet is 32,768 bytes, so from base 0xC000 the first 16,384 come from the end of the
        // dump and the rest wrap round to its start.
        Planar[At] = Dump[(Base + At) % static_cast<size_t>(VramDumpBytes)];
    }
    return Planar;
}

Result<std::vector<uint8_t>> TilesFromVram(std::span<const uint8_t> Dump, uint32_t Base,
                                           const std::string& FileName) {
    Result<std::vector<uint8_t>> Planar = PlanarTilesFromVram(Dump, Base, FileName);
    if (!Planar) return Planar.failure();
    std::vector<uint8_t> Pixels(PixelSheetBytes);
    // Fixed-size spans need vectors of exactly these lengths, which a successful extraction and
    // the line above provide.
    DecodeSnes4bppTiles(std::span<const uint8_t, Snes4bppSheetBytes>(Planar.value()),
                        std::span<uint8_t, PixelSheetBytes>(Pixels));
    return Pixels;
}

}  // namespace vormel
