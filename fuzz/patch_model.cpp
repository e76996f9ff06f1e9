/*
 * Rebuilds the target of a BPS or IPS patch, or gives nothing as soon as a rule of the format is
 * broken. Both appliers read through one bounded cursor whose failure flag stays set once raised,
 * so several bytes can be read and the flag tested once before they are used. BPS checks the
 * patch's and the source's CRC before it runs any action, then fills a target of fixed size. IPS
 * starts from a copy of the source and grows it record by record.
 */
#include "fuzz/patch_model.h"

namespace vormel::fuzz {

namespace {

// Reads bytes in order; any read past End fails the whole patch.
struct TCursor {
    std::span<const uint8_t> Bytes;
    size_t End = 0;
    size_t At = 0;
    bool Failed = false;

    uint8_t Byte() {
        if (At >= End) {
            Failed = true;
            return 0;
        }
        return Bytes[At++];
    }

    // A BPS number: 7 bits a byte, low first, bit 7 ends it, each byte before counting one more.
    uint64_t Number() {
        // The extra Shift added for each continued byte gives every value a single spelling: 0x80
        // is 0, 0xFF is 127, and 0x00 0x80 is 128 rather than a second 0.
        uint64_t Value = 0;
        uint64_t Shift = 1;
        for (int Groups = 1;; ++Groups) {
            const uint8_t X = Byte();
            if (Failed) return 0;
            Value += (X & 0x7F) * Shift;
            if (X & 0x80) return Value;
            // Nine groups and their added ones still fit in 64 bits; a tenth could overflow.
            if (Groups == 9) {
                Failed = true;
                return 0;
            }
            Shift <<= 7;
            Value += Shift;
        }
    }
};

// Unchecked: the caller must know that four bytes follow At.
uint32_t Little32(std::span<const uint8_t> Bytes, size_t At) {
    return Bytes[At] | (Bytes[At + 1] << 8) | (Bytes[At + 2] << 16) |
           (static_cast<uint32_t>(Bytes[At + 3]) << 24);
}

}  // namespace

uint32_t ModelCrc32(std::span<const uint8_t> Bytes) {
    uint32_t Crc = 0xFFFFFFFF;
    for (uint8_t Byte : Bytes) {
        Crc ^= Byte;
        // 0 - (Crc & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // mixed in without a branch.
        for (int Bit = 0; Bit < 8; ++Bit) Crc = (Crc >> 1) ^ (0xEDB88320 & (0 - (Crc & 1)));
    }
    return ~Crc;
}

std::optional<std::vector<uint8_t>> ModelApplyBps(std::span<const uint8_t> Source,
                                                  std::span<const uint8_t> Patch,
                                                  uint64_t MaxTarget, bool CheckTargetCrc) {
    // 4 magic bytes, three numbers of at least one byte and 12 footer bytes; the subtractions
    // below rely on it.
    if (Patch.size() < 19) return std::nullopt;
    if (Patch[0] != 'B' || Patch[1] != 'P' || Patch[2] != 'S' || Patch[3] != '1')
        return std::nullopt;
    // The footer holds the source's CRC, the target's and the patch's own, which covers the other
    // two and so has to be computed last when a patch is made.
    const size_t Footer = Patch.size() - 12;
    if (ModelCrc32(Patch.first(Patch.size() - 4)) != Little32(Patch, Patch.size() - 4)) {
        return std::nullopt;
    }
    // Ending the cursor at Footer keeps numbers and literal bytes from running into the CRCs.
    TCursor In{Patch, Footer, 4};
    const uint64_t SourceSize = In.Number();
    const uint64_t TargetSize = In.Number();
    const uint64_t MetadataSize = In.Number();
    if (In.Failed || MetadataSize > Footer - In.At) return std::nullopt;
    In.At += MetadataSize;
    if (SourceSize != Source.size() || Little32(Patch, Footer) != ModelCrc32(Source)) {
        return std::nullopt;
    }
    if (TargetSize > MaxTarget) return std::nullopt;
    std::vector<uint8_t> Target(TargetSize);
    uint64_t Output = 0;
    int64_t SourceCursor = 0;
    int64_t TargetCursor = 0;
    while (In.At < Footer) {
        const uint64_t Action = In.Number();
        if (In.Failed) return std::nullopt;
        const uint64_t Kind = Action & 3;
        const uint64_t Length = (Action >> 2) + 1;
        // Output never passes TargetSize, so this cannot wrap, and it keeps the writes of all four
        // kinds inside Target. Action 9, for example, is kind 1 with length 3.
        if (Length > TargetSize - Output) return std::nullopt;
        if (Kind == 0) {
            for (uint64_t k = 0; k < Length; ++k, ++Output) {
                if (Output >= Source.size()) return std::nullopt;
                Target[Output] = Source[Output];
            }
        } else if (Kind == 1) {
            for (uint64_t k = 0; k < Length; ++k) {
                const uint8_t Byte = In.Byte();
                if (In.Failed) return std::nullopt;
                Target[Output++] = Byte;
            }
        } else {
            const uint64_t Offset = In.Number();
            if (In.Failed) return std::nullopt;
            const uint64_t Distance = Offset >> 1;
            // Also keeps the cursor sum far from overflow: Length is at least 1, so every earlier
            // copy has already had its cursor checked.
            if (Distance > (uint64_t{1} << 40)) return std::nullopt;  // past any cap
            // A reference, so each cursor keeps its place between actions and the next distance
            // counts from just after the last byte copied. Offset 5 moves back 2, offset 4 forward
            // 2.
            int64_t& Cursor = Kind == 2 ? SourceCursor : TargetCursor;
            Cursor +=
                (Offset & 1) ? -static_cast<int64_t>(Distance) : static_cast<int64_t>(Distance);
            for (uint64_t k = 0; k < Length; ++k, ++Output, ++Cursor) {
                if (Cursor < 0) return std::nullopt;
                if (Kind == 2) {
                    if (static_cast<uint64_t>(Cursor) >= Source.size()) return std::nullopt;
                    Target[Output] = Source[Cursor];
                } else {
                    // The limit is Output, which grows with the copy, so a copy may overlap
                    // itself: with one byte made and Cursor 0, length 4 repeats that byte four
                    // times.
                    if (static_cast<uint64_t>(Cursor) >= Output) return std::nullopt;
                    Target[Output] = Target[Cursor];
                }
            }
        }
    }
    if (Output != TargetSize) return std::nullopt;
    if (CheckTargetCrc && ModelCrc32(Target) != Little32(Patch, Footer + 4)) {
        return std::nullopt;
    }
    return Target;
}

std::optional<std::vector<uint8_t>> ModelApplyIps(std::span<const uint8_t> Source,
                                                  std::span<const uint8_t> Patch,
                                                  uint64_t MaxTarget) {
    if (Patch.size() < 5 || Patch[0] != 'P' || Patch[1] != 'A' || Patch[2] != 'T' ||
        Patch[3] != 'C' || Patch[4] != 'H') {
        return std::nullopt;
    }
    std::vector<uint8_t> Target(Source.begin(), Source.end());
    TCursor In{Patch, Patch.size(), 5};
    for (;;) {
        uint32_t Offset = In.Byte() << 16;
        Offset |= In.Byte() << 8;
        Offset |= In.Byte();
        if (In.Failed) return std::nullopt;
        // Tested before a size is read, so no record can start at this offset.
        if (Offset == 0x454F46) break;  // "EOF"
        uint32_t Size = In.Byte() << 8;
        Size |= In.Byte();
        if (In.Failed) return std::nullopt;
        const bool Run = Size == 0;
        uint8_t Value = 0;
        if (Run) {
            Size = In.Byte() << 8;
            Size |= In.Byte();
            Value = In.Byte();
            if (In.Failed || Size == 0) return std::nullopt;
        }
        const uint64_t End = uint64_t{Offset} + Size;
        // End is exclusive: one byte at 0xFFFFFF is accepted, two are refused.
        if (End > 0x1000000 || End > MaxTarget) return std::nullopt;
        // The record's bytes are read before the file grows, as a patcher reading a stream would.
        std::vector<uint8_t> Bytes;
        for (uint32_t k = 0; k < Size; ++k) Bytes.push_back(Run ? Value : In.Byte());
        if (In.Failed) return std::nullopt;
        if (Target.size() < End) Target.resize(End, 0);
        for (uint32_t k = 0; k < Size; ++k) Target[Offset + k] = Bytes[k];
    }
    const size_t Left = Patch.size() - In.At;
    if (Left == 3) {
        const uint32_t Size = (Patch[In.At] << 16) | (Patch[In.At + 1] << 8) | Patch[In.At + 2];
        if (Size > Target.size()) return std::nullopt;
        Target.resize(Size);
    } else if (Left != 0) {
        return std::nullopt;
    }
    return Target;
}

}  // namespace vormel::fuzz
