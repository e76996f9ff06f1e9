#pragma once
// The fixed layout of a LoROM file as the editor sees it: a 512-byte copier header, then banks of
// 0x8000 bytes addressed 0x8000-0xFFFF; the three pointer fields that locate the two compressed
// map planes; and the size classes a save may grow a file through. The constants are file offsets
// and sizes of a headered file, header included; a file without the header (map/rom_form.h) has
// each of them 512 bytes earlier, which the functions below apply by the file's size.

#include <cstdint>
#include <span>

#include "map/rom_form.h"
#include "map/rom_stream.h"

namespace vormel {

inline constexpr int32_t BankSize = 0x8000;
inline constexpr uint16_t BankAddressStart = 0x8000;

inline constexpr int32_t LowPointerOffset = 0x25E72;   // 16-bit in-bank address of MapLow
inline constexpr int32_t PlaneBankOffset = 0x25E79;    // bank byte of both streams
inline constexpr int32_t HighPointerOffset = 0x25E8D;  // 16-bit in-bank address of MapHigh
// A file must reach past the second byte of HighPointer to hold the whole block.
inline constexpr int64_t PointerBlockEnd = HighPointerOffset + 2;

inline constexpr int32_t FreeSpaceStart = 0x80200;  // bank 0x10, address 0x8000
// The one bank byte names banks 0x00 to 0xFF, which end here: a stream at or past this offset
// would be given a bank that wraps to 0x00.
inline constexpr int64_t BankByteEnd = CopierHeaderSize + int64_t{0x100} * BankSize;  // 0x800200

// The end of the room a save may use in a file of Size bytes: from FreeSpaceStart up to the end
// of the file or of bank 0xFF, whichever comes first (both in the file's form).
constexpr int64_t FreeSpaceEnd(int64_t Size) {
    const int64_t LastBankEnd = RomFormOfSize(Size).At(BankByteEnd);
    return Size < LastBankEnd ? Size : LastBankEnd;
}

inline constexpr int64_t SizeClass512K = 0x80200;
inline constexpr int64_t SizeClass1M = 0x100200;
inline constexpr int64_t SizeClass2M = 0x200200;
inline constexpr int64_t SizeClass3M = 0x300200;
// The sizes above are those of headered files; a headerless file grows through the same ROM sizes,
// 512 bytes less each (0x80000 -> 0x100000 -> 0x200000 -> 0x300000).
// 16 MiB of ROM and the copier header, more than any SNES ROM: no larger file is read, loaded or
// saved, in either form. The size classes a save grows through all lie below it.
inline constexpr int64_t MaxRomFileSize = 0x1000200;
static_assert(SizeClass3M <= MaxRomFileSize);

struct TRomAddress {
    uint8_t Bank = 0;
    uint16_t Address = 0;
    friend bool operator==(const TRomAddress&, const TRomAddress&) = default;
};

// The file offset of a ROM address in a file of the given form: bank * 0x8000 + address - 0x8000
// after the image's start (- 0x7E00 in a headered file), unchecked; banks from 0x80 are not folded.
int32_t RomToFileOffset(uint8_t Bank, uint16_t Address, TRomForm Form = HeaderedRom);

// The inverse over the ROM area: with I = F - image start, bank I div 0x8000 and address
// 0x8000 + I mod 0x8000.
TRomAddress FileOffsetToRom(int32_t Offset, TRomForm Form = HeaderedRom);

// First file offset of the bank that holds Offset (at or after the image's start).
constexpr int32_t BankStartOf(int32_t Offset, TRomForm Form = HeaderedRom) {
    const int64_t Start = Form.ImageStart;
    return static_cast<int32_t>(Start + ((Offset - Start) / BankSize) * BankSize);
}

struct TPointerBlock {
    uint8_t PlaneBank = 0;
    uint16_t LowPointer = 0;
    uint16_t HighPointer = 0;
    int32_t LowOffset = 0;   // file offset of the MapLow stream
    int32_t HighOffset = 0;  // file offset of the MapHigh stream
    bool Complete = false;   // all five bytes lay inside the file
    TRomForm Form;           // the form of the file the block was read from
};

// Reads PlaneBank, then LowPointer, then HighPointer at their places in the stream's file (by its
// size's form; bytes past the end read as 0) and maps both pointers through RomToFileOffset.
TPointerBlock ReadPointerBlock(TRomStream& Stream);

// Stores bank and address of LowOffset and the address of HighOffset at their places in Image (by
// its size's form). The caller guarantees that both offsets lie in the same bank, before the end
// of bank 0xFF, and that Image holds the whole block.
void WritePointerBlock(std::span<uint8_t> Image, int32_t LowOffset, int32_t HighOffset);

// The size a save grows a file of Size bytes to, or Size itself when it cannot grow: the next
// size class of its form.
int64_t NextSizeClass(int64_t Size);

}  // namespace vormel
