/*
 * Works through a ROM image a byte at a time to get results that other code can be held against.
 * RefImageStart fixes where bank 0 begins, and the pointer, palette and free-room functions all
 * count from it. The offsets RefPointerBlock computes are file offsets, the kind RefDecode takes,
 * and they may lie outside the image, so RefDecode checks each read. RefEncode writes the items
 * RefDecode reads: a header byte, then either one value to repeat or a stretch of literal bytes.
 * Nothing is kept between calls; the caller supplies the plane and output buffers.
 */
#include "fuzz/reference_model.h"

#include <algorithm>
#include <cstring>

#include "map/rom_layout.h"
#include "map/tile_entry.h"

namespace vormel::fuzz {

namespace {

// Five bits per channel, red lowest, each scaled by 8, so the brightest channel is 31 * 8 = 248
// and not 255.
TPaletteColor RefColor(uint16_t W) {
    TPaletteColor C;
    C.Blue = static_cast<uint8_t>(((W >> 10) & 0x1F) * 8);
    C.Green = static_cast<uint8_t>(((W >> 5) & 0x1F) * 8);
    C.Red = static_cast<uint8_t>((W & 0x1F) * 8);
    return C;
}

}  // namespace

// Size 0 needs its own test because 0 % 1024 is 0 too. 524,288 gives 0; 524,800 leaves a remainder
// of 512 and gives 512.
int64_t RefImageStart(int64_t Size) { return Size > 0 && Size % 1024 == 0 ? 0 : 512; }

TRefPointers RefPointerBlock(std::span<const uint8_t> Image) {
    TRefPointers P;
    P.Start = RefImageStart(static_cast<int64_t>(Image.size()));
    // The fields' offsets are those of a headered file.
    auto At = [&](int64_t Headered) -> uint8_t {
        // Unchanged in a headered file, where Start is 512, and 512 lower in a bare one.
        const int64_t Offset = Headered - 512 + P.Start;
        return Offset < static_cast<int64_t>(Image.size()) ? Image[static_cast<size_t>(Offset)] : 0;
    };
    P.Complete = static_cast<int64_t>(Image.size()) >= PointerBlockEnd - 512 + P.Start;
    P.Bank = At(PlaneBankOffset);
    P.Low = static_cast<uint16_t>(At(LowPointerOffset) | (At(LowPointerOffset + 1) << 8));
    P.High = static_cast<uint16_t>(At(HighPointerOffset) | (At(HighPointerOffset + 1) << 8));
    // Addresses within a bank begin at 0x8000: bank 4, address 0x8000 and Start 512 give 0x20200.
    // A smaller address lands before its bank, and in bank 0 possibly below zero.
    P.LowOffset = P.Start + int64_t{P.Bank} * 0x8000 + P.Low - 0x8000;
    P.HighOffset = P.Start + int64_t{P.Bank} * 0x8000 + P.High - 0x8000;
    return P;
}

TRefDecode RefDecode(std::span<const uint8_t> Image, int64_t Offset, uint8_t* Plane) {
    TRefDecode R;
    int64_t Pos = Offset;
    auto Read = [&](uint8_t& V) {
        if (Pos < 0 || Pos >= static_cast<int64_t>(Image.size())) {
            R.EndOfFile = true;
            return false;
        }
        V = Image[static_cast<size_t>(Pos++)];
        ++R.Consumed;
        return true;
    };
    int i = 0;
    while (i < PlaneSize) {
        uint8_t H = 0, V = 0;
        if (!Read(H)) break;
        // Headers 0x00 to 0x7F give literals of 1 to 128 bytes and 0x80 to 0xFE runs of 1 to 127.
        // 0xFF wraps to 0, a literal of no bytes that only uses up its header.
        int C = (H + 1) & 0xFF;
        if (C > 128) {
            int N = C - 128;
            if (!Read(V)) break;
            // The pair 0xCF 0xFF ends the stream, but as the very first item it is an ordinary run
            // of 80. Both bytes count as consumed.
            if (V == 0xFF && N == 80 && i > 0) {
                R.EndMarker = true;
                break;
            }
            // An item may run past the plane: i goes on counting while the writes stop, and
            // Produced is capped at the end.
            for (int k = 0; k < N; ++k, ++i) {
                if (i < PlaneSize) Plane[i] = V;
            }
        } else {
            int k = 0;
            for (; k < C && Read(V); ++k, ++i) {
                if (i < PlaneSize) Plane[i] = V;
            }
            if (k < C) break;
        }
    }
    R.Produced = std::min(i, PlaneSize);
    return R;
}

int32_t RefEncode(const uint8_t* Plane, uint8_t* Output) {
    constexpr int Cap = 120;
    enum class TState { Start, Run, Literal } State = TState::Start;
    uint8_t Literal[Cap] = {};
    int LiteralLength = 0, RunCount = 0, Length = 0;
    auto Emit = [&](uint8_t Value) { Output[Length++] = Value; };
    auto EmitRun = [&] {
        // Written plainly this run would be 0xCF 0xFF, which RefDecode takes for the end marker
        // once anything precedes it. 0xCE 0xFF 0x00 0xFF yields the same 80 bytes.
        if (RunCount == 80 && Literal[0] == 0xFF && Length > 0) {
            for (uint8_t Byte : {uint8_t(127 + 79), uint8_t(0xFF), uint8_t(0x00), uint8_t(0xFF)})
                Emit(Byte);
            return;
        }
        Emit(uint8_t(127 + RunCount));
        Emit(Literal[0]);
    };
    auto EmitLiteral = [&] {
        Emit(uint8_t(LiteralLength - 1));
        for (int k = 0; k < LiteralLength; ++k) Emit(Literal[k]);
    };
    auto StartPending = [&](uint8_t Value) {
        LiteralLength = 1;
        Literal[0] = Value;
        RunCount = 1;
    };
    for (int Index = 0; Index < PlaneSize; ++Index) {
        const uint8_t Current = Plane[Index];
        if (State == TState::Start) {
            if (LiteralLength == 0) {
                StartPending(Current);
            } else if (Current == Literal[0]) {
                RunCount += 1;
                State = TState::Run;
            } else {
                Literal[LiteralLength++] = Current;
                State = TState::Literal;
            }
        } else if (State == TState::Run) {
            if (Current == Literal[0]) {
                if (++RunCount == Cap) {
                    EmitRun();
                    LiteralLength = RunCount = 0;
                    State = TState::Start;
                }
            } else {
                EmitRun();
                StartPending(Current);
                State = TState::Start;
            }
        } else if (Current == Literal[LiteralLength - 1]) {
            // The repeated byte already sits at the literal's end, so it moves into the new run,
            // which starts at 2. For 5, 7, 7 the literal shrinks to 00 05 and the run becomes 81
            // 07. At least one byte stays, as this state begins with two.
            LiteralLength -= 1;
            EmitLiteral();
            StartPending(Current);
            RunCount = 2;
            State = TState::Run;
        } else {
            Literal[LiteralLength++] = Current;
            if (LiteralLength == Cap) {
                EmitLiteral();
                LiteralLength = RunCount = 0;
                State = TState::Start;
            }
        }
    }
    if (State == TState::Run) {
        EmitRun();
    } else {
        // A single pending byte goes out as a literal of 1. If the last item reached Cap on the
        // plane's final byte, nothing is pending and the header alone is written, as 0xFF.
        EmitLiteral();
    }
    return Length;
}

TPaletteTable RefPalette(std::span<const uint8_t> Image, const TPaletteTable& Previous) {
    TPaletteTable T = Previous;
    for (int n = 1; n <= 255; ++n) T.Entry(n) = TPaletteColor{};
    auto At = [&](int64_t Offset) -> uint8_t {
        return Offset < static_cast<int64_t>(Image.size()) ? Image[static_cast<size_t>(Offset)] : 0;
    };
    const int64_t Start = RefImageStart(static_cast<int64_t>(Image.size()));
    for (int Row = 0; Row < 4; ++Row) {
        for (int k = 0; k < PaletteRowWords; ++k) {
            int64_t Offset = PaletteRowOffsets[Row] - 512 + Start + 2 * k;
            T.Entry(PaletteRowFirstEntries[Row] + k) =
                RefColor(static_cast<uint16_t>(At(Offset) | (At(Offset + 1) << 8)));
        }
    }
    return T;
}

// Division truncates: with Start 512, offset 0x80200 is in bank 0x10 and 0x801FF in bank 0x0F.
int64_t BankOf(int64_t Offset, int64_t Start) { return (Offset - Start) / BankSize; }

int64_t RefFirstFit(std::span<const uint8_t> Image, int64_t Wanted) {
    const uint8_t* Data = Image.data();
    const int64_t Size = static_cast<int64_t>(Image.size());
    for (int64_t Bank = RefImageStart(Size) + 0x10 * BankSize; Bank < Size; Bank += BankSize) {
        // Capping the search at the bank's end keeps a run from crossing into the next bank: 275
        // zeros ending bank 0x12 do not serve a request for 276, even if bank 0x13 opens with
        // zeros.
        const int64_t End = std::min(Bank + BankSize, Size);
        int64_t Pos = Bank;
        while (End - Pos >= Wanted) {
            const void* Zero = std::memchr(Data + Pos, 0, static_cast<size_t>(End - Pos));
            if (Zero == nullptr) break;
            int64_t Start = static_cast<const uint8_t*>(Zero) - Data;
            int64_t k = Start;
            while (k < End && k - Start < Wanted && Data[k] == 0) ++k;
            if (k - Start == Wanted) return Start;
            // The run from Start was too short, so no later start inside it can fit either, and
            // the search resumes where it stopped.
            Pos = k;
        }
    }
    return 0;
}

}  // namespace vormel::fuzz
