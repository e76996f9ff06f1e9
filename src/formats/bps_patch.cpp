#include "formats/bps_patch.h"

#include <algorithm>
#include <cstring>

#include "formats/byte_runs.h"
#include "map/crc32.h"
#include "map/number_format.h"

namespace vormel {

namespace {

enum TBpsAction : uint64_t { SourceRead = 0, TargetRead = 1, SourceCopy = 2, TargetCopy = 3 };

constexpr char BpsMagic[] = {'B', 'P', 'S', '1'};
constexpr size_t BpsFooterSize = 12;

// A match shorter than this costs more as its own action (and the split literal) than as part
// of a literal; the same for a run that a target copy would write.
constexpr size_t MinSourceRun = 4;
constexpr size_t MinTargetRun = 8;

void AppendWord32(std::vector<uint8_t>& Out, uint32_t Value) {
    for (int Shift = 0; Shift < 32; Shift += 8) Out.push_back(static_cast<uint8_t>(Value >> Shift));
}

uint32_t ReadWord32(std::span<const uint8_t> Bytes, size_t Position) {
    uint32_t Value = 0;
    for (int i = 3; i >= 0; --i) Value = (Value << 8) | Bytes[Position + i];
    return Value;
}

// Builds the actions of a patch; tracks the target read cursor the copies move.
class TBpsWriter {
public:
    TBpsWriter(std::vector<uint8_t>& Out, std::span<const uint8_t> Target)
        : Out(Out), Target(Target) {}

    void Literal(size_t Begin, size_t End) {
        if (End <= Begin) return;
        Action(TargetRead, End - Begin);
        Out.insert(Out.end(), Target.begin() + Begin, Target.begin() + End);
    }

    void ReadSource(size_t Length) { Action(SourceRead, Length); }

    void CopySource(size_t From, size_t Length) {
        Action(SourceCopy, Length);
        Offset(SourceCursor, From);
        SourceCursor = From + Length;
    }

    void CopyTarget(size_t From, size_t Length) {
        Action(TargetCopy, Length);
        Offset(TargetCursor, From);
        TargetCursor = From + Length;
    }

private:
    // The signed move of a read cursor: bit 0 the sign (1 backwards), the rest the distance.
    void Offset(uint64_t Cursor, uint64_t To) {
        const bool Backwards = To < Cursor;
        const uint64_t Distance = Backwards ? Cursor - To : To - Cursor;
        AppendBpsNumber(Out, (Distance << 1) | (Backwards ? 1 : 0));
    }

    void Action(TBpsAction Kind, uint64_t Length) {
        AppendBpsNumber(Out, ((Length - 1) << 2) | Kind);
    }

    std::vector<uint8_t>& Out;
    std::span<const uint8_t> Target;
    uint64_t SourceCursor = 0;
    uint64_t TargetCursor = 0;
};

struct TSourceMatch {
    size_t From = 0;
    size_t To = 0;  // the target position it starts at
    size_t Length = 0;
};

// Where the source holds a stretch of bytes the target has elsewhere: a save that moves the
// map's streams (or an edit that shifts a stream's tail) leaves most of their bytes as they were,
// only at another place. Every Step-th source position is indexed by the KeySize bytes there, so
// any equal stretch of KeySize + Step - 1 bytes or more is found from one of its target positions
// and then extended both ways. Built only when the target has bytes that neither a SourceRead nor
// a run covers.
class TSourceIndex {
public:
    static constexpr size_t KeySize = 16;
    static constexpr size_t Step = 32;

    explicit TSourceIndex(std::span<const uint8_t> Source) : Source(Source) {
        size_t Entries = Source.size() / Step + 1;
        while ((size_t{1} << Bits) < 2 * Entries) ++Bits;
        Table.assign(size_t{1} << Bits, 0);
        for (size_t p = 0; p + KeySize <= Source.size(); p += Step) {
            // The first of equal keys stays: the earliest copy of a stretch is as good as any.
            uint32_t& Slot = Table[Hash(Source.data() + p)];
            if (Slot == 0) Slot = static_cast<uint32_t>(p + 1);
        }
    }

    // The longest equal stretch through target position Position that the index leads to,
    // reaching back no further than Earliest; Length 0 when there is none.
    TSourceMatch Find(std::span<const uint8_t> Target, size_t Position, size_t Earliest) const {
        TSourceMatch Match;
        if (Position + KeySize > Target.size()) return Match;
        const uint32_t Slot = Table[Hash(Target.data() + Position)];
        if (Slot == 0) return Match;
        size_t From = Slot - 1;
        if (std::memcmp(Source.data() + From, Target.data() + Position, KeySize) != 0) return Match;
        size_t To = Position;
        while (To > Earliest && From > 0 && Source[From - 1] == Target[To - 1]) {
            --From;
            --To;
        }
        Match.From = From;
        Match.To = To;
        Match.Length =
            (Position - To) + EqualPrefixLength(Source.subspan(Slot - 1), Target.subspan(Position));
        return Match;
    }

private:
    size_t Hash(const uint8_t* Key) const {
        uint64_t First, Second;
        std::memcpy(&First, Key, sizeof First);
        std::memcpy(&Second, Key + sizeof First, sizeof Second);
        const uint64_t Mixed = (First * 0x9E3779B97F4A7C15ULL) ^ (Second * 0xC2B2AE3D27D4EB4FULL);
        return static_cast<size_t>((Mixed ^ (Mixed >> 29)) >> (64 - Bits));
    }

    std::span<const uint8_t> Source;
    std::vector<uint32_t> Table;
    int Bits = 4;
};

// Reads the patch front to back, each step checked against the bytes left before the footer.
class TBpsReader {
public:
    TBpsReader(std::span<const uint8_t> Patch, size_t End) : Bytes(Patch.first(End)) {}

    bool AtEnd() const { return Position >= Bytes.size(); }
    size_t Offset() const { return Position; }
    size_t Left() const { return Bytes.size() - Position; }
    std::optional<uint64_t> Number() { return ReadBpsNumber(Bytes, Position); }
    std::span<const uint8_t> Take(size_t Length) {
        std::span<const uint8_t> Part = Bytes.subspan(Position, Length);
        Position += Length;
        return Part;
    }

private:
    std::span<const uint8_t> Bytes;
    size_t Position = 0;
};

struct TBpsHeader {
    uint64_t SourceSize = 0;
    uint64_t TargetSize = 0;
    std::string Metadata;
    uint32_t SourceCrc = 0;
    uint32_t TargetCrc = 0;
};

// Copies Length bytes inside Target from From to To (From < To); the ranges may overlap, in which
// case the bytes repeat with the period To - From, as a byte-by-byte copy would make them.
void CopyWithinTarget(std::vector<uint8_t>& Target, size_t From, size_t To, size_t Length) {
    const size_t Period = To - From;
    if (Period == 1) {
        std::memset(Target.data() + To, Target[From], Length);
        return;
    }
    while (Length > 0) {
        const size_t Chunk = std::min(Length, Period);
        std::memcpy(Target.data() + To, Target.data() + From, Chunk);
        From += Chunk;
        To += Chunk;
        Length -= Chunk;
    }
}

}  // namespace

void AppendBpsNumber(std::vector<uint8_t>& Out, uint64_t Value) {
    for (;;) {
        const uint8_t Low = Value & 0x7F;
        Value >>= 7;
        if (Value == 0) {
            Out.push_back(0x80 | Low);
            return;
        }
        Out.push_back(Low);
        --Value;
    }
}

std::optional<uint64_t> ReadBpsNumber(std::span<const uint8_t> Bytes, size_t& Position) {
    uint64_t Value = 0;
    uint64_t Shift = 1;
    for (;;) {
        if (Position >= Bytes.size()) return std::nullopt;
        const uint8_t Byte = Bytes[Position++];
        Value += (Byte & 0x7F) * Shift;
        if (Byte & 0x80) return Value;
        // Nine groups of 7 bits reach 63 bits; a longer number is no size or offset we accept.
        if (Shift >= (uint64_t{1} << 56)) return std::nullopt;
        Shift <<= 7;
        Value += Shift;
    }
}

std::vector<uint8_t> CreateBpsPatch(std::span<const uint8_t> Source,
                                    std::span<const uint8_t> Target, std::string_view Metadata) {
    std::vector<uint8_t> Patch(std::begin(BpsMagic), std::end(BpsMagic));
    AppendBpsNumber(Patch, Source.size());
    AppendBpsNumber(Patch, Target.size());
    AppendBpsNumber(Patch, Metadata.size());
    Patch.insert(Patch.end(), Metadata.begin(), Metadata.end());

    TBpsWriter Writer(Patch, Target);
    size_t LiteralStart = 0;
    std::optional<TSourceIndex> Index;
    size_t i = 0;
    while (i < Target.size()) {
        if (i < Source.size()) {
            const size_t Match = EqualPrefixLength(Source.subspan(i), Target.subspan(i));
            if (Match >= MinSourceRun) {
                Writer.Literal(LiteralStart, i);
                Writer.ReadSource(Match);
                i += Match;
                LiteralStart = i;
                continue;
            }
        }
        const uint8_t Value = Target[i];
        const size_t Run = RunLength(Target.subspan(i), Value);
        if (i > 0 && Target[i - 1] == Value && Run >= MinTargetRun) {
            // The byte before is already made: copy the run from it.
            Writer.Literal(LiteralStart, i);
            Writer.CopyTarget(i - 1, Run);
            i += Run;
            LiteralStart = i;
            continue;
        }
        if (Run > MinTargetRun) {
            // The run's first byte goes out as a literal, the rest repeats it.
            Writer.Literal(LiteralStart, i + 1);
            Writer.CopyTarget(i, Run - 1);
            i += Run;
            LiteralStart = i;
            continue;
        }
        if (!Index) Index.emplace(Source);
        const TSourceMatch Moved = Index->Find(Target, i, LiteralStart);
        if (Moved.Length > 0) {
            Writer.Literal(LiteralStart, Moved.To);
            Writer.CopySource(Moved.From, Moved.Length);
            i = Moved.To + Moved.Length;
            LiteralStart = i;
            continue;
        }
        ++i;
    }
    Writer.Literal(LiteralStart, Target.size());

    AppendWord32(Patch, Crc32(Source));
    AppendWord32(Patch, Crc32(Target));
    AppendWord32(Patch, Crc32(Patch));
    return Patch;
}

namespace {

// The refusals of one application, each starting with the same words.
struct TBpsRefusal {
    std::string Cannot;

    explicit TBpsRefusal(const TPatchNames& Names)
        : Cannot("Cannot apply \"" + Names.Patch + "\" to \"" + Names.Source + "\": ") {}
    Error Refuse(const std::string& Problem) const { return Error{Cannot + Problem}; }
    Error Damaged(const std::string& Problem) const {
        return Error{Cannot + "the patch is damaged: " + Problem};
    }
};

struct TBpsOpened {
    TBpsHeader Header;
    size_t FooterStart = 0;
    size_t ActionsStart = 0;
};

// Everything a patch says before its actions, checked in that order: the magic, the length, the
// patch's own CRC, the three sizes and the metadata.
Result<TBpsOpened> OpenBpsPatch(std::span<const uint8_t> Patch, const TBpsRefusal& Say) {
    auto Refuse = [&](const std::string& Problem) { return Say.Refuse(Problem); };
    auto Damaged = [&](const std::string& Problem) { return Say.Damaged(Problem); };
    if (Patch.size() < sizeof BpsMagic || std::memcmp(Patch.data(), BpsMagic, 4) != 0) {
        return Refuse("it is no BPS patch (it does not start with \"BPS1\").");
    }
    if (Patch.size() < MinBpsPatchSize) {
        return Refuse("the patch is cut short: it is " + FormatCount(Patch.size()) +
                      " bytes long, and the smallest BPS patch has " +
                      FormatCount(MinBpsPatchSize) + ".");
    }
    const size_t FooterStart = Patch.size() - BpsFooterSize;
    const uint32_t StoredPatchCrc = ReadWord32(Patch, FooterStart + 8);
    const uint32_t ActualPatchCrc = Crc32(Patch.first(FooterStart + 8));
    if (StoredPatchCrc != ActualPatchCrc) {
        return Refuse("the patch is damaged or cut short: it ends with the CRC32 " +
                      FormatCrc32(StoredPatchCrc) + ", but its bytes give " +
                      FormatCrc32(ActualPatchCrc) + ".");
    }

    TBpsReader Reader(Patch, FooterStart);
    Reader.Take(sizeof BpsMagic);
    TBpsHeader Header;
    std::optional<uint64_t> SourceSize = Reader.Number();
    std::optional<uint64_t> TargetSize = Reader.Number();
    std::optional<uint64_t> MetadataSize = Reader.Number();
    if (!SourceSize || !TargetSize || !MetadataSize) {
        return Damaged("its sizes at the start cannot be read.");
    }
    if (*MetadataSize > Reader.Left()) {
        return Damaged("its metadata of " + FormatCount(*MetadataSize) +
                       " bytes runs past the end of the patch.");
    }
    const std::span<const uint8_t> Metadata = Reader.Take(*MetadataSize);
    Header.SourceSize = *SourceSize;
    Header.TargetSize = *TargetSize;
    Header.Metadata.assign(Metadata.begin(), Metadata.end());
    Header.SourceCrc = ReadWord32(Patch, FooterStart);
    Header.TargetCrc = ReadWord32(Patch, FooterStart + 4);
    return TBpsOpened{std::move(Header), FooterStart, Reader.Offset()};
}

}  // namespace

Result<TBpsSource> ReadBpsSource(std::span<const uint8_t> Patch, const TPatchNames& Names) {
    Result<TBpsOpened> Opened = OpenBpsPatch(Patch, TBpsRefusal(Names));
    if (!Opened) return Opened.failure();
    return TBpsSource{Opened.value().Header.SourceSize, Opened.value().Header.SourceCrc};
}

bool TBpsSource::Fits(std::span<const uint8_t> Bytes) const {
    return Bytes.size() == Size && Crc32(Bytes) == Crc;
}

Result<TBpsResult> ApplyBpsPatch(std::span<const uint8_t> Source, std::span<const uint8_t> Patch,
                                 int64_t MaxTargetSize, const TPatchNames& Names) {
    const TBpsRefusal Say(Names);
    auto Refuse = [&](const std::string& Problem) { return Say.Refuse(Problem); };
    auto Damaged = [&](const std::string& Problem) { return Say.Damaged(Problem); };
    Result<TBpsOpened> Opened = OpenBpsPatch(Patch, Say);
    if (!Opened) return Opened.failure();
    TBpsHeader& Header = Opened.value().Header;
    TBpsReader Reader(Patch, Opened.value().FooterStart);
    Reader.Take(Opened.value().ActionsStart);

    const uint32_t ActualSourceCrc = Crc32(Source);
    if (Header.SourceSize != Source.size() || Header.SourceCrc != ActualSourceCrc) {
        return Refuse("this patch is for another file: it expects a source of " +
                      FormatCount(Header.SourceSize) + " bytes with CRC32 " +
                      FormatCrc32(Header.SourceCrc) + ", but \"" + Names.Source + "\" is " +
                      FormatCount(Source.size()) + " bytes long with CRC32 " +
                      FormatCrc32(ActualSourceCrc) + ".");
    }
    if (Header.TargetSize > static_cast<uint64_t>(MaxTargetSize)) {
        return Refuse("the patch would make a file of " + FormatCount(Header.TargetSize) +
                      " bytes, larger than the largest ROM file accepted (" +
                      FormatCount(MaxTargetSize) + " bytes).");
    }

    TBpsResult Applied;
    std::vector<uint8_t>& Target = Applied.Target;
    Target.resize(Header.TargetSize);
    const uint64_t TargetEnd = Header.TargetSize;
    uint64_t Output = 0;
    uint64_t SourceCursor = 0;
    uint64_t TargetCursor = 0;
    while (!Reader.AtEnd()) {
        const size_t ActionOffset = Reader.Offset();
        const std::string Where = "the action at patch byte " + FormatCount(ActionOffset);
        std::optional<uint64_t> Command = Reader.Number();
        if (!Command) return Damaged(Where + " cannot be read.");
        const uint64_t Kind = *Command & 3;
        const uint64_t Length = (*Command >> 2) + 1;
        if (Length > TargetEnd - Output) {
            return Damaged(Where + " writes past the end of the target (" + FormatCount(TargetEnd) +
                           " bytes).");
        }
        if (Kind == SourceRead) {
            if (Output + Length > Source.size()) {
                return Damaged(Where + " reads past the end of the source.");
            }
            std::memcpy(Target.data() + Output, Source.data() + Output, Length);
        } else if (Kind == TargetRead) {
            if (Length > Reader.Left()) return Damaged(Where + " reads past the end of the patch.");
            std::memcpy(Target.data() + Output, Reader.Take(Length).data(), Length);
        } else {
            std::optional<uint64_t> Offset = Reader.Number();
            if (!Offset) return Damaged(Where + " has an offset that cannot be read.");
            const uint64_t Distance = *Offset >> 1;
            const bool Backwards = (*Offset & 1) != 0;
            uint64_t& Cursor = Kind == SourceCopy ? SourceCursor : TargetCursor;
            // A copy reads only bytes that exist: inside the source, or target bytes already made.
            const uint64_t Limit = Kind == SourceCopy ? Source.size() : Output;
            if (Backwards ? Distance > Cursor : Distance > Limit - std::min(Cursor, Limit)) {
                return Damaged(Where + " moves its read position outside the " +
                               (Kind == SourceCopy ? "source." : "target made so far."));
            }
            Cursor = Backwards ? Cursor - Distance : Cursor + Distance;
            if (Kind == SourceCopy) {
                if (Length > Source.size() - Cursor) {
                    return Damaged(Where + " reads past the end of the source.");
                }
                std::memcpy(Target.data() + Output, Source.data() + Cursor, Length);
            } else {
                if (Cursor >= Output) {
                    return Damaged(Where + " reads target bytes not made yet.");
                }
                CopyWithinTarget(Target, Cursor, Output, Length);
            }
            Cursor += Length;
        }
        Output += Length;
    }
    if (Output != TargetEnd) {
        return Damaged("its actions make " + FormatCount(Output) + " of the " +
                       FormatCount(TargetEnd) + " bytes of the target.");
    }
    const uint32_t ActualTargetCrc = Crc32(Target);
    if (ActualTargetCrc != Header.TargetCrc) {
        return Damaged("the result has the CRC32 " + FormatCrc32(ActualTargetCrc) +
                       ", but the patch expects " + FormatCrc32(Header.TargetCrc) + ".");
    }
    Applied.Metadata = std::move(Header.Metadata);
    return Applied;
}

}  // namespace vormel
