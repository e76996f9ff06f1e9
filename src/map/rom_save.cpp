#include "map/rom_save.h"

#include <algorithm>
#include <cstring>

#include "map/number_format.h"
#include "map/plane_decoder.h"
#include "map/rom_checks.h"
#include "map/rom_layout.h"
#include "map/rom_stream.h"

namespace vormel {

namespace {

Error Refuse(const std::string& FileName, const std::string& Problem) {
    return Error{"Cannot save the map into \"" + FileName + "\": " + Problem,
                 TRefusalKind::NothingWritten};
}

// Highest index in [From, To) whose byte is not zero, or -1. Reads whole words where it can:
// the search must keep up with memory, not with one byte per step.
int64_t LastNonZero(const uint8_t* Data, int64_t From, int64_t To) {
    int64_t At = To;
    while (At > From && (At % 8) != 0) {
        --At;
        if (Data[At] != 0) return At;
    }
    while (At - From >= 8) {
        uint64_t Word;
        std::memcpy(&Word, Data + At - 8, sizeof Word);
        if (Word != 0) {
            for (int64_t k = At - 1;; --k) {
                if (Data[k] != 0) return k;
            }
        }
        At -= 8;
    }
    while (At > From) {
        --At;
        if (Data[At] != 0) return At;
    }
    return -1;
}

// First start of Wanted zero bytes inside [Begin, End), or -1. Looks at the last byte of each
// candidate window first: a non-zero byte there rules out every start up to it at once. Bytes
// already known to be zero are not looked at again, so no byte is read twice.
int64_t FirstZeroRun(const uint8_t* Data, int64_t Begin, int64_t End, int64_t Wanted) {
    int64_t Start = Begin;
    int64_t KnownZeroEnd = Begin;  // [Start, KnownZeroEnd) holds only zero bytes
    while (End - Start >= Wanted) {
        int64_t Last = Start + Wanted - 1;
        int64_t Blocker = LastNonZero(Data, std::max(Start, KnownZeroEnd), Last + 1);
        if (Blocker < 0) return Start;
        Start = Blocker + 1;
        KnownZeroEnd = Last + 1;
    }
    return -1;
}

}  // namespace

// The first-fit search with its restart at a bank boundary comes down to this: the answer is
// the lowest offset from FreeSpaceStart on where Wanted zero bytes start and end in one bank. A
// run that reaches Wanted bytes across a boundary is counted again from the boundary, and no
// start between the run's start and that boundary could hold Wanted bytes within its own bank.
// So each bank can be searched on its own, in order.
int32_t FindFreeSpace(std::span<const uint8_t> Image, int32_t Wanted) {
    // A run of more than a bank always crosses a boundary and is never a result.
    if (Wanted <= 0 || Wanted > BankSize) return 0;
    const int64_t Size = static_cast<int64_t>(Image.size());
    const int64_t End = FreeSpaceEnd(Size);
    for (int64_t Bank = RomFormOfSize(Size).At(FreeSpaceStart); Bank < End; Bank += BankSize) {
        int64_t Found = FirstZeroRun(Image.data(), Bank, std::min(Bank + BankSize, End), Wanted);
        if (Found >= 0) return static_cast<int32_t>(Found);
    }
    return 0;
}

void ExpandRom(std::vector<uint8_t>& Image) {
    Image.resize(static_cast<size_t>(NextSizeClass(static_cast<int64_t>(Image.size()))), 0);
}

Result<TSavePlan> PlanSave(std::vector<uint8_t> Image, const TMapPlanes& Planes,
                           const std::string& FileName, TEncodedBuffer& EncodedLow,
                           TEncodedBuffer& EncodedHigh) {
    const int64_t Size = static_cast<int64_t>(Image.size());
    std::string SizeProblem = RomSizeProblem(Size);
    if (!SizeProblem.empty()) return Refuse(FileName, SizeProblem);

    TRomStream Stream{Image};
    const TPointerBlock Block = ReadPointerBlock(Stream);
    std::string Problem = PointerBlockProblem(Block, Size);
    if (!Problem.empty()) return Refuse(FileName, Problem);

    // The old streams are measured here, in this file, rather than taken from the last load:
    // after a save the streams have moved, and another ROM has streams of its own lengths.
    // Clearing a length that is too long would wipe whatever follows a stream.
    TSavePlan Plan;
    Plan.Form = Block.Form;
    Plan.OriginalSize = Size;
    Plan.OldLowOffset = Block.LowOffset;
    Plan.OldHighOffset = Block.HighOffset;
    {
        uint8_t Scratch[PlaneSize];
        const struct {
            const char* Plane;
            uint16_t Pointer;
            int32_t Offset;
            uint32_t& Length;
        } Old[] = {{"low", Block.LowPointer, Block.LowOffset, Plan.OldLowLength},
                   {"high", Block.HighPointer, Block.HighOffset, Plan.OldHighLength}};
        for (const auto& OldStream : Old) {
            if (DecodeMapPlane(Stream, OldStream.Offset, Scratch, OldStream.Length) ==
                TDecodeEnd::EndOfFile) {
                return Refuse(FileName,
                              std::string("the ") + OldStream.Plane + " map plane's stream at " +
                                  FormatRomAddress({Block.PlaneBank, OldStream.Pointer}) +
                                  " runs into the end of the file, so the file is not a ROM "
                                  "whose map can be replaced safely.");
            }
        }
    }
    // Both lengths end inside the file: the decoder stopped before its end. The whole stream is
    // cleared even when it is longer than 65,535 bytes (empty items can pad it), so no part of
    // the old stream is left behind.
    std::fill_n(Image.begin() + Plan.OldLowOffset, Plan.OldLowLength, uint8_t{0});
    std::fill_n(Image.begin() + Plan.OldHighOffset, Plan.OldHighLength, uint8_t{0});

    Plan.LowLength = EncodeMapPlane(Planes.MapLow, EncodedLow);
    Plan.HighLength = EncodeMapPlane(Planes.MapHigh, EncodedHigh);
    const int32_t Wanted = Plan.LowLength + Plan.HighLength;

    int32_t Found = FindFreeSpace(Image, Wanted);
    if (Found == 0 && NextSizeClass(Size) != Size) {
        ExpandRom(Image);
        Plan.Grew = true;
        Found = FindFreeSpace(Image, Wanted);
    }
    if (Found == 0) {
        const TRomForm Form = Plan.Form;
        const std::string From = "from file offset " + FormatHex(Form.At(FreeSpaceStart));
        std::string Where = From + " on";
        // Past bank 0xFF the file may well hold zero bytes, but no pointer can lead there.
        if (Size > Form.At(BankByteEnd)) {
            Where = From + " up to " + FormatHex(Form.At(BankByteEnd)) +
                    " (bank $FF is the last bank the pointers can name)";
        }
        return Refuse(FileName,
                      "there is no room for the map: it needs " + FormatCount(Wanted) +
                          " zero bytes inside one bank " + Where + ", and a file of " +
                          FormatCount(static_cast<uint64_t>(Size)) +
                          " bytes cannot grow (only files of " + FormatHex(Form.At(SizeClass512K)) +
                          ", " + FormatHex(Form.At(SizeClass1M)) + " and " +
                          FormatHex(Form.At(SizeClass2M)) + " bytes grow to the next size).");
    }

    Plan.StreamOffset = Found;
    std::copy_n(EncodedLow.begin(), Plan.LowLength, Image.begin() + Found);
    std::copy_n(EncodedHigh.begin(), Plan.HighLength, Image.begin() + Found + Plan.LowLength);
    WritePointerBlock(Image, Found, Found + Plan.LowLength);
    Plan.Image = std::move(Image);
    return Plan;
}

}  // namespace vormel
