/*
 * Turns a file size or a parsed pointer block into a sentence of refusal, with an empty string
 * meaning that nothing is wrong. Limits and wording follow the file's form, so one set of checks
 * serves files with and without a copier header. A size that passes RomSizeProblem leaves room for
 * the whole pointer block; PointerBlockProblem then judges the offsets already stored in the
 * block.
 */
#include "map/rom_checks.h"

#include "map/number_format.h"
#include "map/palette.h"

namespace vormel {

namespace {

std::string PointerProblem(const char* Plane, uint8_t Bank, uint16_t Address, int32_t Offset,
                           int64_t FileSize, TRomForm Form) {
    std::string Pointer =
        std::string("the ") + Plane + " map plane's pointer " + FormatRomAddress({Bank, Address});
    // This has to be tested apart from the offset: bank 1 with address 0x7FFF maps to 0x81FF in a
    // headered file, the last byte of bank 0, which the range checks below would accept.
    if (Address < BankAddressStart) {
        return Pointer + " is not a ROM address (in-bank addresses start at $8000).";
    }
    if (Offset < Form.ImageStart) {
        return Pointer + " names file offset " + FormatFileOffset(Offset) +
               ", inside the copier header.";
    }
    // Only the stream's first byte is checked; DecodeMapPlane returns EndOfFile for a stream that
    // runs out later.
    if (Offset >= FileSize) {
        return Pointer + " names file offset " + FormatHex(Offset) +
               ", at or past the end of the file (" + FormatCount(static_cast<uint64_t>(FileSize)) +
               " bytes).";
    }
    return {};
}

}  // namespace

std::string RomSizeProblem(int64_t Size) {
    const TRomForm Form = RomFormOfSize(Size);
    const std::string Length =
        "the file is " + FormatCount(static_cast<uint64_t>(Size)) + " bytes long, ";
    const std::string Needed = " (a ROM " + std::string(Form.Headerless() ? "without" : "with") +
                               " a copier header needs at least " +
                               FormatCount(static_cast<uint64_t>(Form.At(PointerBlockEnd))) +
                               " bytes).";
    if (Size < Form.At(PaletteRowsEnd)) {
        return Length + "too short for the map pointer block and the palette rows" + Needed;
    }
    if (Size < Form.At(PointerBlockEnd)) {
        return Length + "too short for the map pointer block" + Needed;
    }
    // This limit is not shifted by the form: a headerless file of exactly 16 MiB passes, and the
    // next headerless size, 1,024 bytes more, is already over it.
    if (Size > MaxRomFileSize) {
        return Length + "larger than the " + FormatCount(MaxRomFileSize) +
               " bytes (16 MiB and the copier header) of the largest ROM the editor reads.";
    }
    return {};
}

std::string PointerBlockProblem(const TPointerBlock& Block, int64_t FileSize) {
    std::string Problem = PointerProblem("low", Block.PlaneBank, Block.LowPointer, Block.LowOffset,
                                         FileSize, Block.Form);
    if (!Problem.empty()) return Problem;
    return PointerProblem("high", Block.PlaneBank, Block.HighPointer, Block.HighOffset, FileSize,
                          Block.Form);
}

}  // namespace vormel
