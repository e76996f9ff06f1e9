#include "map/rom_layout.h"

namespace vormel {

int32_t RomToFileOffset(uint8_t Bank, uint16_t Address) {
    return static_cast<int32_t>(Bank) * BankSize + static_cast<int32_t>(Address) - 0x8000 +
           CopierHeaderSize;
}

TRomAddress FileOffsetToRom(int32_t Offset) {
    int32_t InImage = Offset - CopierHeaderSize;
    TRomAddress Result;
    Result.Bank = static_cast<uint8_t>((InImage / BankSize) & 0xFF);
    Result.Address = static_cast<uint16_t>(BankAddressStart + (InImage % BankSize));
    return Result;
}

TPointerBlock ReadPointerBlock(TRomStream& Stream) {
    TPointerBlock Block;
    bool Complete = true;
    Seek(Stream, PlaneBankOffset);
    Complete = ReadByte(Stream, Block.PlaneBank) && Complete;
    Seek(Stream, LowPointerOffset);
    Complete = ReadWord(Stream, Block.LowPointer) && Complete;
    Seek(Stream, HighPointerOffset);
    Complete = ReadWord(Stream, Block.HighPointer) && Complete;
    Block.LowOffset = RomToFileOffset(Block.PlaneBank, Block.LowPointer);
    Block.HighOffset = RomToFileOffset(Block.PlaneBank, Block.HighPointer);
    Block.Complete = Complete;
    return Block;
}

void WritePointerBlock(std::span<uint8_t> Image, int32_t LowOffset, int32_t HighOffset) {
    TRomAddress Low = FileOffsetToRom(LowOffset);
    TRomAddress High = FileOffsetToRom(HighOffset);
    Image[PlaneBankOffset] = Low.Bank;
    Image[LowPointerOffset] = static_cast<uint8_t>(Low.Address & 0xFF);
    Image[LowPointerOffset + 1] = static_cast<uint8_t>(Low.Address >> 8);
    Image[HighPointerOffset] = static_cast<uint8_t>(High.Address & 0xFF);
    Image[HighPointerOffset + 1] = static_cast<uint8_t>(High.Address >> 8);
}

int64_t NextSizeClass(int64_t Size) {
    switch (Size) {
        case SizeClass512K:
            return SizeClass1M;
        case SizeClass1M:
            return SizeClass2M;
        case SizeClass2M:
            return SizeClass3M;
        default:
            return Size;
    }
}

}  // namespace vormel
