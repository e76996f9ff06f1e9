#include "map/rom_load.h"

#include <cstdio>

namespace vormel {

namespace {

std::string Hex(int64_t Value, int Digits) {
    char Text[32];
    std::snprintf(Text, sizeof Text, "%0*llX", Digits, static_cast<long long>(Value));
    return Text;
}

std::string RomAddressText(uint8_t Bank, uint16_t Address) {
    return "$" + Hex(Bank, 2) + ":" + Hex(Address, 4);
}

Error Refuse(const std::string& FileName, const std::string& Problem) {
    return Error{"Cannot load \"" + FileName + "\": " + Problem};
}

// Checks that one pointer names a byte inside the file; empty when it does.
std::string PointerProblem(const char* Plane, uint8_t Bank, uint16_t Address, int32_t Offset,
                           int64_t FileSize) {
    std::string Pointer = std::string("the ") + Plane + " map plane's pointer " +
                          RomAddressText(Bank, Address);
    if (Address < BankAddressStart) {
        return Pointer + " is not a ROM address (in-bank addresses start at $8000).";
    }
    if (Offset < CopierHeaderSize) {
        return Pointer + " names file offset " + std::to_string(Offset) +
               ", inside the copier header.";
    }
    if (Offset >= FileSize) {
        return Pointer + " names file offset 0x" + Hex(Offset, 1) +
               ", at or past the end of the file (" + std::to_string(FileSize) + " bytes).";
    }
    return {};
}

}  // namespace

Result<TPointerBlock> ValidateRomLayout(std::span<const uint8_t> Image,
                                        const std::string& FileName) {
    const int64_t Size = static_cast<int64_t>(Image.size());
    if (Size < PaletteRowsEnd) {
        return Refuse(FileName, "the file is " + std::to_string(Size) +
                                    " bytes long, too short for the palette rows and the map "
                                    "pointer block (a ROM needs at least " +
                                    std::to_string(PointerBlockEnd) + " bytes).");
    }
    if (Size < PointerBlockEnd) {
        return Refuse(FileName, "the file is " + std::to_string(Size) +
                                    " bytes long, too short for the map pointer block (a ROM "
                                    "needs at least " +
                                    std::to_string(PointerBlockEnd) + " bytes).");
    }
    TRomStream Stream{Image};
    TPointerBlock Block = ReadPointerBlock(Stream);
    std::string Problem = PointerProblem("low", Block.PlaneBank, Block.LowPointer,
                                         Block.LowOffset, Size);
    if (Problem.empty()) {
        Problem = PointerProblem("high", Block.PlaneBank, Block.HighPointer, Block.HighOffset,
                                 Size);
    }
    if (!Problem.empty()) return Refuse(FileName, Problem);
    return Block;
}

Result<TLoadedMap> LoadMapFromRom(std::span<const uint8_t> Image, const std::string& FileName,
                                  const TMapPlanes& PreviousPlanes,
                                  const TPaletteTable& PreviousPalette) {
    Result<TPointerBlock> Layout = ValidateRomLayout(Image, FileName);
    if (!Layout) return Error{Layout.error()};

    TLoadedMap Loaded;
    Loaded.Pointers = Layout.value();
    Loaded.Planes = PreviousPlanes;
    Loaded.Palette = PreviousPalette;
    TRomStream Stream{Image};
    Loaded.LowEnd = DecodeMapPlane(Stream, Loaded.Pointers.LowOffset, Loaded.Planes.MapLow,
                                   Loaded.LowConsumed);
    Loaded.HighEnd = DecodeMapPlane(Stream, Loaded.Pointers.HighOffset, Loaded.Planes.MapHigh,
                                    Loaded.HighConsumed);
    const char* Truncated = Loaded.LowEnd == TDecodeEnd::EndOfFile    ? "low"
                            : Loaded.HighEnd == TDecodeEnd::EndOfFile ? "high"
                                                                      : nullptr;
    if (Truncated != nullptr) {
        int32_t Offset = Loaded.LowEnd == TDecodeEnd::EndOfFile ? Loaded.Pointers.LowOffset
                                                                : Loaded.Pointers.HighOffset;
        return Refuse(FileName, std::string("the compressed ") + Truncated +
                                    " map plane at file offset 0x" + Hex(Offset, 1) +
                                    " runs into the end of the file before the map is complete.");
    }
    LoadPalette(Stream, Loaded.Palette);
    return Loaded;
}

}  // namespace vormel
