/*
 * Converts between bank-and-address pairs and file offsets, and builds the reading and writing of
 * the pointer block on that. Except in the two conversions, the form is worked out anew from the
 * size at hand, so an image must have its final length before its pointers are written.
 */
#include "map/rom_layout.h"

namespace vormel {

int32_t RomToFileOffset(uint8_t Bank, uint16_t Address, TRomForm Form) {
    return static_cast<int32_t>(Form.ImageStart + static_cast<int64_t>(Bank) * BankSize +
                                static_cast<int64_t>(Address) - BankAddressStart);
}

// Offset 0x12345 in a headered file is 0x12145 into the image, giving bank 2 and address 0xA145.
// An offset before the image's start would leave a negative remainder and an address below 0x8000.
TRomAddress FileOffsetToRom(int32_t Offset, TRomForm Form) {
    const int64_t InImage = Offset - Form.ImageStart;
    TRomAddress Result;
    Result.Bank = static_cast<uint8_t>((InImage / BankSize) & 0xFF);
    Result.Address = static_cast<uint16_t>(BankAddressStart + (InImage % BankSize));
    return Result;
}

TPointerBlock ReadPointerBlock(TRomStream& Stream) {
    TPointerBlock Block;
    Block.Form = RomFormOfSize(std::ssize(Stream.Image));
    bool Complete = true;
    Seek(Stream, Block.Form.At(PlaneBankOffset));
    // The read stands left of && so that it still runs after an earlier one has failed.
    Complete = ReadByte(Stream, Block.PlaneBank) && Complete;
    Seek(Stream, Block.Form.At(LowPointerOffset));
    Complete = ReadWord(Stream, Block.LowPointer) && Complete;
    Seek(Stream, Block.Form.At(HighPointerOffset));
    Complete = ReadWord(Stream, Block.HighPointer) && Complete;
    // Computed even after a failed read, so the offsets are meaningful only when Complete is true.
    Block.LowOffset = RomToFileOffset(Block.PlaneBank, Block.LowPointer, Block.Form);
    Block.HighOffset = RomToFileOffset(Block.PlaneBank, Block.HighPointer, Block.Form);
    Block.Complete = Complete;
    return Block;
}

void WritePointerBlock(std::span<uint8_t> Image, int32_t LowOffset, int32_t HighOffset) {
    const TRomForm Form = RomFormOfSize(std::ssize(Image));
    TRomAddress Low = FileOffsetToRom(LowOffset, Form);
    TRomAddress High = FileOffsetToRom(HighOffset, Form);
    // High.Bank is dropped because both streams share this one byte.
    Image[Form.At(PlaneBankOffset)] = Low.Bank;
    Image[Form.At(LowPointerOffset)] = static_cast<uint8_t>(Low.Address & 0xFF);
    Image[Form.At(LowPointerOffset) + 1] = static_cast<uint8_t>(Low.Address >> 8);
    Image[Form.At(HighPointerOffset)] = static_cast<uint8_t>(High.Address & 0xFF);
    Image[Form.At(HighPointerOffset) + 1] = static_cast<uint8_t>(High.Address >> 8);
}

int64_t NextSizeClass(int64_t Size) {
    const TRomForm Form = RomFormOfSize(Size);
    // Only an exact class size matches: headerless 0x80000 becomes 0x80200 here and grows to
    // 0x100000. Sizes in between, and the largest class, come back unchanged.
    switch (Form.AsHeadered(Size)) {
        case SizeClass512K:
            return Form.At(SizeClass1M);
        case SizeClass1M:
            return Form.At(SizeClass2M);
        case SizeClass2M:
            return Form.At(SizeClass3M);
        default:
            return Size;
    }
}

}  // namespace vormel
