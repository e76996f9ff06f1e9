/*
 * Builds map planes and whole ROM images from a fuzz input. ReadImage settles the image's size and
 * filler, reads or encodes two streams, works out where the pointers aim, then splices streams and
 * pointer block into the image; ApplyPatches overwrites stretches of an image from the input. The
 * order of the reads from TInput is the input format itself: moving or adding one changes what the
 * later bytes of existing inputs mean. An exhausted input reads as zeros, so a short one still
 * describes an image.
 */
#include "fuzz/fuzz_input.h"

#include <cstring>

#include "map/palette.h"
#include "map/plane_encoder.h"
#include "map/rom_layout.h"

namespace vormel::fuzz {

void ReadPlane(TInput& In, uint8_t* Plane) {
    std::memset(Plane, 0, PlaneSize);
    int i = 0;
    // Drops what falls past the plane's end, so an overlong run is cut there although its input
    // bytes are still consumed.
    auto Put = [&](uint8_t V) {
        if (i < PlaneSize) Plane[i++] = V;
    };
    while (i < PlaneSize && !In.Empty()) {
        uint8_t C = In.Byte();
        if (C < 0x80) {
            for (uint8_t V : In.Take(static_cast<size_t>(C) + 1)) Put(V);
        } else if (C < 0xC0) {
            int Count = In.Byte() + 1;
            uint8_t V = In.Byte();
            for (int k = 0; k < Count; ++k) Put(V);
        } else if (C < 0xFF) {
            // Control bytes 0xC0 to 0xFE give patterns of 1 to 63 bytes. For example C2 01 02 03
            // 01 takes the three bytes 01 02 03 and writes them twice, six bytes of the plane.
            std::span<const uint8_t> Pattern = In.Take(static_cast<size_t>(C & 0x3F) + 1);
            int Repeats = In.Byte() + 1;
            for (int r = 0; r < Repeats && !Pattern.empty(); ++r) {
                for (uint8_t V : Pattern) Put(V);
            }
        } else {
            uint8_t V = In.Byte();
            while (i < PlaneSize) Put(V);
        }
    }
}

std::vector<uint8_t> EncodeToVector(const uint8_t* Plane) {
    // Shared by all calls, so two threads must not encode at once; the returned vector is a copy
    // of its own.
    static TEncodedBuffer Buffer;
    TPlane Copy;
    std::memcpy(Copy, Plane, PlaneSize);
    int32_t Length = EncodeMapPlane(Copy, Buffer);
    // Keeps the range copied below inside Buffer: a negative length gives an empty stream.
    Length = std::clamp<int32_t>(Length, 0, EncodedBufferSize);
    return std::vector<uint8_t>(Buffer.begin(), Buffer.begin() + Length);
}

namespace {

// The signed cases land from 128 bytes below a boundary to 127 above it. Choices 4 and 6 read
// nothing, so the choice also decides how many input bytes are used up.
int64_t ChooseSize(int Choice, TInput& In) {
    switch (Choice) {
        case 0:
            return In.Word();
        case 1:
            return PaletteRowsEnd + In.Signed();
        case 2:
            return PointerBlockEnd + In.Signed();
        case 3:
            return PointerBlockEnd + 4 * static_cast<int64_t>(In.Word());
        case 4:
            return SizeClass512K;
        case 5:
            return SizeClass512K + In.Signed();
        case 6:
            return SizeClass1M;
        default: {
            static constexpr int64_t Large[] = {SizeClass2M, SizeClass3M, SizeClass3M + 1,
                                                SizeClass1M - 1};
            return Large[In.Byte() & 3];
        }
    }
}

// Checks each byte on its own, so a block across either end of the image is written in part: five
// bytes at offset -2 leave the last three at offsets 0 to 2.
void Splice(std::vector<uint8_t>& Image, int64_t Offset, std::span<const uint8_t> Bytes) {
    for (size_t k = 0; k < Bytes.size(); ++k) {
        int64_t At = Offset + static_cast<int64_t>(k);
        if (At >= 0 && At < static_cast<int64_t>(Image.size())) {
            Image[static_cast<size_t>(At)] = Bytes[k];
        }
    }
}

// Both addresses are stored low byte first, 0x8123 as 23 81, and share the one bank byte.
void PutPointerBlock(std::vector<uint8_t>& Image, uint8_t Bank, uint16_t Low, uint16_t High) {
    const uint8_t LowBytes[] = {static_cast<uint8_t>(Low & 0xFF), static_cast<uint8_t>(Low >> 8)};
    const uint8_t HighBytes[] = {static_cast<uint8_t>(High & 0xFF),
                                 static_cast<uint8_t>(High >> 8)};
    Splice(Image, PlaneBankOffset, std::span<const uint8_t>(&Bank, 1));
    Splice(Image, LowPointerOffset, LowBytes);
    Splice(Image, HighPointerOffset, HighBytes);
}

}  // namespace

void ReadImage(TInput& In, TSynthetic& Rom) {
    Rom.Planes = TMapPlanes{};
    uint8_t Layout = In.Byte();
    uint8_t Flags = In.Byte();
    int64_t Size = std::max<int64_t>(0, ChooseSize(Layout & 7, In));
    Rom.Image.assign(static_cast<size_t>(Size), In.Byte());

    int PointerMode = (Layout >> 3) & 3;
    bool Adjacent = (Layout & 0x20) != 0;
    // Read before the pointer mode is looked at, so changing the mode bits does not shift the
    // bytes that follow.
    uint8_t Bank = In.Byte();
    uint16_t Low = In.Word();
    uint16_t High = In.Word();
    int8_t EndDistance = In.Signed();

    std::vector<uint8_t> Streams[2];
    for (int Plane = 0; Plane < 2; ++Plane) {
        uint8_t* Target = Plane == 0 ? Rom.Planes.MapLow : Rom.Planes.MapHigh;
        if (Layout & (0x40 << Plane)) {
            ReadPlane(In, Target);
            Streams[Plane] = EncodeToVector(Target);
        } else {
            std::span<const uint8_t> Raw = In.Take(In.Word() % 4096);
            Streams[Plane].assign(Raw.begin(), Raw.end());
        }
    }
    if (Flags & 1) {
        Splice(Rom.Image, PaletteRowOffsets[0], In.Take(PaletteRowsEnd - PaletteRowOffsets[0]));
    }

    // A partly filled last bank counts as a whole one. The lower bound of 1 keeps the modulo below
    // from dividing by zero on tiny images.
    int64_t Banks =
        std::clamp<int64_t>((Size - CopierHeaderSize + BankSize - 1) / BankSize, 1, 256);
    switch (PointerMode) {
        case 0:
            break;
        case 1:
            Bank = static_cast<uint8_t>(Bank % Banks);
            // Moves the address into the bank's upper half: 0x1234 becomes 0x9234.
            Low |= 0x8000;
            High |= 0x8000;
            break;
        case 2: {
            // The high stream ends EndDistance bytes before the end of the file (after it, when
            // negative), the low stream directly before it.
            int64_t HighOffset = Size - EndDistance - static_cast<int64_t>(Streams[1].size());
            int64_t LowOffset = HighOffset - static_cast<int64_t>(Streams[0].size());
            // If the streams do not fit after the header, or the offset would not fit 32 bits, the
            // bank and addresses read from the input stay.
            if (LowOffset >= CopierHeaderSize && HighOffset < INT32_MAX) {
                TRomAddress L = FileOffsetToRom(static_cast<int32_t>(LowOffset));
                TRomAddress H = FileOffsetToRom(static_cast<int32_t>(HighOffset));
                Bank = L.Bank;
                Low = L.Address;
                High = H.Address;
            }
            // Otherwise the step after the switch would replace High.
            Adjacent = false;
            break;
        }
        default: {
            static constexpr uint16_t Addresses[] = {0x0000, 0x7DFF, 0x7E00, 0x7FFF,
                                                     0x8000, 0x8001, 0xFFFE, 0xFFFF};
            const uint8_t BankChoices[] = {0x00,
                                           0x01,
                                           static_cast<uint8_t>(Banks - 1),
                                           static_cast<uint8_t>(Banks),
                                           0x7F,
                                           0x80,
                                           0x81,
                                           0xFF};
            // Banks - 1 is the last bank the image reaches and Banks the first beyond it, which
            // wraps to 0 when there are 256.
            Bank = BankChoices[Bank & 7];
            Low = Addresses[Low & 7];
            High = Addresses[High & 7];
            break;
        }
    }
    // The sum wraps at 16 bits: Low 0xFFF0 and a stream of 0x20 bytes give High 0x0010.
    if (Adjacent) High = static_cast<uint16_t>(Low + Streams[0].size());

    // Later splices win where they overlap: the high stream over the low one, and the pointer
    // block over both, so the chosen pointers stay readable.
    Splice(Rom.Image, RomToFileOffset(Bank, Low), Streams[0]);
    Splice(Rom.Image, RomToFileOffset(Bank, High), Streams[1]);
    PutPointerBlock(Rom.Image, Bank, Low, High);
    // The same ROM as a dump without its copier header, where the size allows.
    if ((Flags & 2) && Size % 1024 == 512 && Size > 512) {
        // Has to come last, since the offsets used above count from the start of the uncut image.
        Rom.Image.erase(Rom.Image.begin(), Rom.Image.begin() + 512);
    }
}

void ApplyPatches(TInput& In, std::vector<uint8_t>& Image) {
    const int64_t Size = static_cast<int64_t>(Image.size());
    // The size test also guards the modulo below against an empty image.
    for (int n = 0; n < 32 && !In.Empty() && Size > 0; ++n) {
        uint8_t Mode = In.Byte();
        int64_t Offset = 0;
        if (Mode & 1) {
            uint8_t Bank = In.Byte();
            // Bank 1 with distance -16 and length 32 covers the last 16 bytes of bank 0 and the
            // first 16 of bank 1.
            Offset = CopierHeaderSize + int64_t{Bank} * BankSize + static_cast<int16_t>(In.Word());
        } else {
            Offset = In.Long24() % Size;
        }
        int64_t Length = (In.Byte() + 1) * ((Mode & 2) ? 64 : 1);
        uint8_t Value = In.Byte();
        // Clamping both ends shortens a patch that sticks out of the image and empties one wholly
        // outside; the image never grows.
        int64_t From = std::clamp<int64_t>(Offset, 0, Size);
        int64_t To = std::clamp<int64_t>(Offset + Length, 0, Size);
        std::fill(Image.begin() + From, Image.begin() + To, Value);
    }
}

}  // namespace vormel::fuzz
