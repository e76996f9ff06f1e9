/*
 * Builds and applies IPS patches in memory. CreateIpsPatch walks source and target side by side,
 * gathers changed bytes into stretches and passes each to WriteStretch, which splits it into
 * normal and run records that a TIpsWriter appends to one growing buffer. ApplyIpsPatch goes the
 * other way: it copies the source, then parses and applies one record at a time, checking lengths
 * and limits before it touches the copy. A refusal at any point returns an error in place of the
 * partly patched copy.
 */
#include "formats/ips_patch.h"

#include <algorithm>
#include <cstring>

#include "formats/byte_runs.h"
#include "map/number_format.h"

namespace vormel {

namespace {

constexpr char IpsMagic[] = {'P', 'A', 'T', 'C', 'H'};
constexpr char IpsEnd[] = {'E', 'O', 'F'};
constexpr size_t RecordHeaderSize = 5;
// A run of this many equal bytes or more is cheaper as a run record (8 bytes) plus the header of
// the record that follows it (5 bytes) than inside a normal record.
constexpr size_t MinRunRecord = 14;
// Equal bytes between two changes: up to a record header's size they are cheaper kept inside
// one record than as the start of a new one.
constexpr size_t MaxEqualGap = RecordHeaderSize;
// Records may reach the first 16 MiB of a file, the bytes that 3-byte offsets address.
constexpr uint64_t IpsReach = IpsLastOffset + 1;

// Holds a view of the target, whose bytes must outlive the writer, and the patch built so far. The
// constructor puts the magic in first, so records can follow at once and Finish closes the patch.
class TIpsWriter {
public:
    explicit TIpsWriter(std::span<const uint8_t> Target) : Target(Target) {
        Out.assign(std::begin(IpsMagic), std::end(IpsMagic));
    }

    // Target's bytes from Offset on, in records of at most IpsMaxRecordSize bytes.
    void Bytes(size_t Offset, size_t Length) {
        while (Length > 0) {
            size_t Start = Offset;
            size_t Chunk = std::min(Length, IpsMaxRecordSize);
            // With Offset 0x454F46 the record starts at 0x454F45 and carries Chunk + 1 bytes.
            // Chunk is therefore capped at 65,534 here, or the size would overflow its two bytes
            // to 0, which marks a run record. The test sits inside the loop because a split can
            // also land on this offset.
            if (Start == IpsEofOffset) {
                // Start one byte earlier, rewriting the target's own byte there.
                Chunk = std::min(Length, IpsMaxRecordSize - 1);
                --Start;
            }
            Header(Start, static_cast<uint16_t>(Offset + Chunk - Start));
            Out.insert(Out.end(), Target.begin() + Start, Target.begin() + Offset + Chunk);
            Offset += Chunk;
            Length -= Chunk;
        }
    }

    // Count bytes of Value from Offset on, as run records.
    void Run(size_t Offset, size_t Count, uint8_t Value) {
        while (Count > 0) {
            // A run record cannot start one byte earlier, since the byte there may have another
            // value. A run of 20 at this offset becomes a 2-byte normal record at 0x454F45 and a
            // run of 19 at 0x454F47.
            if (Offset == IpsEofOffset) {
                Bytes(Offset, 1);
                ++Offset;
                --Count;
                continue;
            }
            const size_t Chunk = std::min(Count, IpsMaxRecordSize);
            Header(Offset, 0);
            Out.push_back(static_cast<uint8_t>(Chunk >> 8));
            Out.push_back(static_cast<uint8_t>(Chunk));
            Out.push_back(Value);
            Offset += Chunk;
            Count -= Chunk;
        }
    }

    // Moves the buffer out, so this must be the last call on the writer.
    std::vector<uint8_t> Finish() {
        Out.insert(Out.end(), std::begin(IpsEnd), std::end(IpsEnd));
        return std::move(Out);
    }

private:
    // Offset must fit in three bytes, as higher bits are dropped; CreateIpsPatch ensures it by
    // refusing larger targets. Size 0 is reserved for Run: Bytes passes at least 1.
    void Header(size_t Offset, uint16_t Size) {
        Out.push_back(static_cast<uint8_t>(Offset >> 16));
        Out.push_back(static_cast<uint8_t>(Offset >> 8));
        Out.push_back(static_cast<uint8_t>(Offset));
        Out.push_back(static_cast<uint8_t>(Size >> 8));
        Out.push_back(static_cast<uint8_t>(Size));
    }

    std::span<const uint8_t> Target;
    std::vector<uint8_t> Out;
};

// The changed stretch [Begin, End) as normal records, with its long runs as run records.
void WriteStretch(TIpsWriter& Writer, std::span<const uint8_t> Target, size_t Begin, size_t End) {
    // Pending is the first byte not yet written. For 3 mixed bytes, 20 zeros and 2 other bytes,
    // the loop writes a record of 3 and a run of 20, and the last call writes a record of 2.
    // Shorter runs just stay pending.
    size_t Pending = Begin;
    size_t i = Begin;
    while (i < End) {
        const size_t Run = RunLength(Target.subspan(i, End - i), Target[i]);
        if (Run >= MinRunRecord) {
            // Writes nothing when the run starts right at Pending, because Bytes ignores a length
            // of 0.
            Writer.Bytes(Pending, i - Pending);
            Writer.Run(i, Run, Target[i]);
            Pending = i + Run;
        }
        i += Run;
    }
    Writer.Bytes(Pending, End - Pending);
}

uint32_t BigEndian(std::span<const uint8_t> Bytes) {
    uint32_t Value = 0;
    for (uint8_t Byte : Bytes) Value = (Value << 8) | Byte;
    return Value;
}

}  // namespace

Result<std::vector<uint8_t>> CreateIpsPatch(std::span<const uint8_t> Source,
                                            std::span<const uint8_t> Target,
                                            const std::string& SourceName,
                                            const std::string& TargetName) {
    if (Target.size() < Source.size()) {
        return Error{"Cannot make an IPS patch: \"" + TargetName + "\" (" +
                     FormatCount(Target.size()) + " bytes) is shorter than \"" + SourceName +
                     "\" (" + FormatCount(Source.size()) +
                     " bytes), and an IPS patch cannot shorten a file. Make a BPS patch."};
    }
    if (Target.size() > IpsReach) {
        return Error{"Cannot make an IPS patch: \"" + TargetName + "\" is " +
                     FormatCount(Target.size()) +
                     " bytes long, and IPS offsets reach only the first 16 MiB (16,777,216 "
                     "bytes). Make a BPS patch."};
    }
    // Past the source's end every byte counts as changed, so the records reach the last byte.
    auto Differs = [&](size_t i) { return i >= Source.size() || Source[i] != Target[i]; };
    // The length check must come first: past the source's end there is nothing to compare and
    // subspan would be out of range.
    auto EqualFrom = [&](size_t i) {
        return i >= Source.size() ? 0 : EqualPrefixLength(Source.subspan(i), Target.subspan(i));
    };
    TIpsWriter Writer(Target);
    // For identical files this reaches the end at once, the loop is skipped and the patch is just
    // "PATCHEOF".
    size_t i = EqualFrom(0);
    while (i < Target.size()) {
        const size_t Begin = i;
        for (;;) {
            while (i < Target.size() && Differs(i)) ++i;
            const size_t Gap = EqualFrom(i);
            // A gap of 5 equal bytes joins the two changes, a gap of 6 ends the stretch. Equal
            // bytes that run to the target's end are left out however few they are, since no
            // change follows them. At the target's end the gap is 0 and this test also ends the
            // loop.
            if (Gap > MaxEqualGap || i + Gap >= Target.size()) break;
            i += Gap;
        }
        WriteStretch(Writer, Target, Begin, i);
        i += EqualFrom(i);
    }
    return Writer.Finish();
}

Result<std::vector<uint8_t>> ApplyIpsPatch(std::span<const uint8_t> Source,
                                           std::span<const uint8_t> Patch, int64_t MaxTargetSize,
                                           const TPatchNames& Names) {
    const std::string Cannot = "Cannot apply \"" + Names.Patch + "\" to \"" + Names.Source + "\": ";
    auto Refuse = [&](const std::string& Problem) { return Error{Cannot + Problem}; };

    if (Patch.size() < sizeof IpsMagic || std::memcmp(Patch.data(), IpsMagic, 5) != 0) {
        return Refuse("it is no IPS patch (it does not start with \"PATCH\").");
    }
    // Records are applied in patch order to this copy, so where two overlap the later one wins.
    std::vector<uint8_t> Target(Source.begin(), Source.end());
    size_t Position = sizeof IpsMagic;
    // Captures Position by reference and so reports the start of the current record: Position
    // moves on only once a record has been applied in full.
    auto CutShort = [&](const std::string& What) {
        return Refuse("the patch is cut short: " + What + " at patch byte " +
                      FormatCount(Position) + " ends with the file.");
    };
    for (;;) {
        // The subtraction cannot wrap, because a record's full length is checked before Position
        // passes it.
        if (Patch.size() - Position < sizeof IpsEnd) {
            return Refuse("the patch is cut short: it ends without \"EOF\".");
        }
        // Must come before the offset is read, as these three bytes stand where a record's offset
        // would.
        if (std::memcmp(Patch.data() + Position, IpsEnd, sizeof IpsEnd) == 0) break;
        if (Patch.size() - Position < RecordHeaderSize) return CutShort("the record");
        const uint32_t Offset = BigEndian(Patch.subspan(Position, 3));
        const uint32_t Size = BigEndian(Patch.subspan(Position + 3, 2));
        const size_t RecordStart = Position;
        size_t Length = Size;
        bool IsRun = Size == 0;
        if (IsRun) {
            if (Patch.size() - Position < RecordHeaderSize + 3) return CutShort("the run record");
            Length = BigEndian(Patch.subspan(Position + 5, 2));
            if (Length == 0) {
                return Refuse("the patch is damaged: the run record at patch byte " +
                              FormatCount(RecordStart) + " repeats its value 0 times.");
            }
        } else if (Patch.size() - Position - RecordHeaderSize < Length) {
            return CutShort("the record of " + FormatCount(Length) + " bytes");
        }
        // End is one past the last byte written, so a record ending exactly at 16,777,216 is still
        // accepted.
        const uint64_t End = uint64_t{Offset} + Length;
        if (End > IpsReach) {
            return Refuse("the record at patch byte " + FormatCount(RecordStart) +
                          " reaches past 16 MiB (to file offset " + FormatHex(End - 1) + ").");
        }
        if (End > static_cast<uint64_t>(MaxTargetSize)) {
            return Refuse("the record at patch byte " + FormatCount(RecordStart) +
                          " would make the file " + FormatCount(End) +
                          " bytes long, larger than the largest ROM file accepted (" +
                          FormatCount(MaxTargetSize) + " bytes).");
        }
        // Grows the copy before writing. A 4-byte record at offset 200 of a 100-byte file makes it
        // 204 bytes long, with zeros from 100 to 199.
        if (End > Target.size()) Target.resize(End, 0);
        if (IsRun) {
            // The value follows the 5-byte header and the 2-byte count, hence Position + 7.
            std::memset(Target.data() + Offset, Patch[Position + 7], Length);
            Position += RecordHeaderSize + 3;
        } else {
            std::memcpy(Target.data() + Offset, Patch.data() + Position + RecordHeaderSize, Length);
            Position += RecordHeaderSize + Length;
        }
    }
    Position += sizeof IpsEnd;
    const size_t Trailing = Patch.size() - Position;
    if (Trailing == 3) {
        // The length some patchers add after "EOF" to shorten the file.
        const uint32_t NewSize = BigEndian(Patch.subspan(Position, 3));
        // The length may only shorten the result or leave it as it is; resizing to a larger one
        // would add zeros that no record wrote.
        if (NewSize > Target.size()) {
            return Refuse("the patch is damaged: the length after \"EOF\" (" +
                          FormatCount(NewSize) + " bytes) is longer than the result (" +
                          FormatCount(Target.size()) + " bytes).");
        }
        Target.resize(NewSize);
    } else if (Trailing != 0) {
        return Refuse("the patch is damaged: it goes on for " + FormatCount(Trailing) +
                      (Trailing == 1 ? " byte" : " bytes") + " after its \"EOF\".");
    }
    return Target;
}

}  // namespace vormel
