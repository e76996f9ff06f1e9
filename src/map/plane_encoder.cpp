#include "map/plane_encoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vormel {

namespace {

constexpr int Cap = 120;

// Bit k % 64 of word k / 64 is set when plane byte k starts a maximal run of equal bytes: it is
// byte 0 or differs from the byte before it.
using TRunStarts = uint64_t[PlaneSize / 64];

void MarkRunStarts(const TPlane& Plane, TRunStarts& Starts) {
#if defined(__SSE2__)
    for (int Word = 0; Word < PlaneSize / 64; ++Word) {
        uint64_t Bits = 0;
        for (int Block = 0; Block < 4; ++Block) {
            const int Index = 64 * Word + 16 * Block;
            const __m128i Here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Plane + Index));
            // Byte 0 has no byte before it: its block is compared with itself shifted along.
            const __m128i Before =
                Index == 0 ? _mm_slli_si128(Here, 1)
                           : _mm_loadu_si128(reinterpret_cast<const __m128i*>(Plane + Index - 1));
            const auto Equal =
                static_cast<uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(Here, Before)));
            Bits |= (~Equal & 0xFFFF) << (16 * Block);
        }
        Starts[Word] = Bits;
    }
#else
    for (int Word = 0; Word < PlaneSize / 64; ++Word) {
        uint64_t Bits = 0;
        for (int Bit = 0; Bit < 64; ++Bit) {
            const int Index = 64 * Word + Bit;
            if (Index == 0 || Plane[Index] != Plane[Index - 1]) Bits |= uint64_t{1} << Bit;
        }
        Starts[Word] = Bits;
    }
#endif
    Starts[0] |= 1;
}

// Exactly Count bytes, in blocks whose sizes are known when compiled; the last block overlaps
// the one before it rather than running past the end.
[[gnu::always_inline]] inline void CopyBytes(uint8_t* To, const uint8_t* From, int Count) {
    if (Count >= 16) {
        for (int Done = 0; Done + 16 < Count; Done += 16) std::memcpy(To + Done, From + Done, 16);
        std::memcpy(To + Count - 16, From + Count - 16, 16);
    } else if (Count >= 8) {
        std::memcpy(To, From, 8);
        std::memcpy(To + Count - 8, From + Count - 8, 8);
    } else if (Count >= 4) {
        std::memcpy(To, From, 4);
        std::memcpy(To + Count - 4, From + Count - 4, 4);
    } else if (Count > 0) {
        To[0] = From[0];
        To[Count / 2] = From[Count / 2];
        To[Count - 1] = From[Count - 1];
    }
}

struct TStreamWriter {
    TEncodedBuffer& Output;
    int Length = 0;

    void EmitRun(int Count, uint8_t Value) {
        // After the first item, 0xCF 0xFF is the decoder's end marker; write the same 80 bytes
        // as a run of 79 and a literal of 1 so that the map is not cut there on the next load.
        if (Count == 80 && Value == 0xFF && Length > 0) {
            const uint8_t Items[4] = {127 + 79, Value, 0x00, Value};
            std::memcpy(Output.data() + Length, Items, sizeof Items);
            Length += 4;
            return;
        }
        Output[static_cast<size_t>(Length)] = static_cast<uint8_t>(127 + Count);
        Output[static_cast<size_t>(Length) + 1] = Value;
        Length += 2;
    }

    // With Count 0 the header wraps to 0xFF, an empty item; only the final step does that.
    void EmitLiteral(const uint8_t* From, int Count) {
        Output[static_cast<size_t>(Length)] = static_cast<uint8_t>(Count - 1);
        CopyBytes(Output.data() + Length + 1, From, Count);
        Length += 1 + Count;
    }
};

// The plane is taken as maximal runs of equal bytes, one after the other from a mask of where
// each starts. A byte alone joins the pending literal, which is emitted when it reaches 120
// bytes. A run of two or more first emits the pending literal (the take-back of the
// one-byte-at-a-time rule), unless its first byte is the one that fills the literal to 120,
// and is then emitted in items of up to 120; a last byte left alone is a pending literal of 1.
struct TPlaneEncoder {
    const TPlane& Plane;
    TStreamWriter Writer;
    int LiteralStart = 0;
    int LiteralLength = 0;
    bool EndsInRun = false;

    void TakeRun(int Start, int Count) {
        if (Count == 1) {
            if (LiteralLength == 0) LiteralStart = Start;
            if (++LiteralLength == Cap) {
                Writer.EmitLiteral(Plane + LiteralStart, Cap);
                LiteralLength = 0;
            }
            EndsInRun = false;
            return;
        }
        const uint8_t Value = Plane[Start];
        const int End = Start + Count;
        if (LiteralLength == Cap - 1) {
            Writer.EmitLiteral(Plane + LiteralStart, Cap);
            Count -= 1;
        } else if (LiteralLength > 0) {
            Writer.EmitLiteral(Plane + LiteralStart, LiteralLength);
        }
        LiteralLength = 0;
        for (; Count >= Cap; Count -= Cap) Writer.EmitRun(Cap, Value);
        EndsInRun = Count >= 2;
        if (Count >= 2) {
            Writer.EmitRun(Count, Value);
        } else if (Count == 1) {
            LiteralStart = End - 1;
            LiteralLength = 1;
        }
    }
};

}  // namespace

int32_t EncodeMapPlane(const TPlane& Plane, TEncodedBuffer& Output) {
    TRunStarts Starts;
    MarkRunStarts(Plane, Starts);
    TPlaneEncoder Encoder{Plane, TStreamWriter{Output}};
    // Byte 0 starts the first run; each later start ends the run before it.
    int Start = 0;
    for (int Word = 0; Word < PlaneSize / 64; ++Word) {
        uint64_t Bits = Word == 0 ? Starts[0] & (Starts[0] - 1) : Starts[Word];
        for (; Bits != 0; Bits &= Bits - 1) {
            const int Next = 64 * Word + std::countr_zero(Bits);
            Encoder.TakeRun(Start, Next - Start);
            Start = Next;
        }
    }
    Encoder.TakeRun(Start, PlaneSize - Start);
    if (!Encoder.EndsInRun) {
        Encoder.Writer.EmitLiteral(Plane + Encoder.LiteralStart, Encoder.LiteralLength);
    }
    return Encoder.Writer.Length;
}

}  // namespace vormel
