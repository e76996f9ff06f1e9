#include "formats/save_state.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "formats/bounded_inflate.h"
#include "text/count_format.h"

namespace vormel {

namespace {

constexpr size_t VramBytes = 0x10000;
constexpr size_t StateCap = static_cast<size_t>(SaveStateCap);

using TBytes = std::span<const uint8_t>;

bool StartsWith(TBytes Bytes, std::string_view Magic) {
    return Bytes.size() >= Magic.size() &&
           std::memcmp(Bytes.data(), Magic.data(), Magic.size()) == 0;
}

uint32_t U32Le(TBytes Bytes, size_t At) {
    return uint32_t{Bytes[At]} | uint32_t{Bytes[At + 1]} << 8 | uint32_t{Bytes[At + 2]} << 16 |
           uint32_t{Bytes[At + 3]} << 24;
}

uint64_t U64Le(TBytes Bytes, size_t At) {
    return uint64_t{U32Le(Bytes, At)} | uint64_t{U32Le(Bytes, At + 4)} << 32;
}

// Up to Count bytes from At as text, the bytes that are no printable ASCII as '?', and without
// the NULs that pad it.
std::string Printable(TBytes Bytes, size_t At, size_t Count) {
    std::string Text;
    for (size_t I = At; I < std::min(Bytes.size(), At + Count); ++I) {
        Text += std::isprint(Bytes[I]) ? static_cast<char>(Bytes[I]) : '?';
    }
    while (!Text.empty() && (Text.back() == '?' || Text.back() == ' ')) Text.pop_back();
    return Text;
}

// The state being read: the file's name for the messages, and the wrapping opened so far, as
// words that follow the inner state's own (" in RetroArch's container, RZIP-compressed").
struct TReading {
    const std::string& FileName;
    const TStateRom& Rom;
    std::string Outer;
    int Depth = 0;  // compressions and containers already opened
};

// "FILE is WHAT (and its wrapping), but PROBLEM."
Error Refusal(const TReading& R, const std::string& What, const std::string& Problem) {
    return Error{R.FileName + " is " + What + R.Outer + ", but " + Problem + "."};
}

Result<TStateVideoMemory> Found(const TReading& R, TBytes Vram, const std::string& What) {
    return TStateVideoMemory{std::vector<uint8_t>(Vram.begin(), Vram.end()), What + R.Outer};
}

Result<TStateVideoMemory> ReadState(TBytes Bytes, TReading R);

// The length field of a snes9x block: six decimal digits, or "--" and four bytes big-endian.
std::optional<size_t> Snes9xBlockLength(TBytes Field) {
    if (Field[0] == '-' && Field[1] == '-') {
        return size_t{Field[2]} << 24 | size_t{Field[3]} << 16 | size_t{Field[4]} << 8 | Field[5];
    }
    size_t Length = 0;
    for (const uint8_t Digit : Field) {
        if (!std::isdigit(Digit)) return std::nullopt;
        Length = 10 * Length + static_cast<size_t>(Digit - '0');
    }
    return Length;
}

// snes9x: "#!s9xsnp:NNNN\n", then blocks "NAM:LLLLLL:" and their data; the video memory is
// block VRA, found by name because the blocks before it change between versions.
Result<TStateVideoMemory> ReadSnes9x(TBytes Bytes, const TReading& R) {
    constexpr size_t HeaderBytes = 14, BlockHeadBytes = 11;
    const std::string What = "a snes9x snapshot (version " + Printable(Bytes, 9, 4) + ")";
    if (Bytes.size() < HeaderBytes || Bytes[13] != '\n') {
        return Refusal(R, What, "its header is cut short or damaged");
    }
    size_t At = HeaderBytes;
    while (At + BlockHeadBytes <= Bytes.size()) {
        const TBytes Head = Bytes.subspan(At, BlockHeadBytes);
        const std::optional<size_t> Length = Snes9xBlockLength(Head.subspan(4, 6));
        if (Head[3] != ':' || Head[10] != ':' || !Length) {
            return Refusal(R, What,
                           "its block at byte " + FormatCount(At) +
                               " is damaged (before the video memory, block VRA)");
        }
        const std::string Name = Printable(Head, 0, 3);
        const size_t Data = At + BlockHeadBytes;
        if (*Length > Bytes.size() - Data) {
            return Refusal(R, What,
                           "it is cut short: its block " + Name + " needs " + FormatCount(*Length) +
                               " bytes, " + FormatCount(Bytes.size() - Data) + " are left");
        }
        if (Name == "VRA") {
            if (*Length != VramBytes) {
                return Refusal(R, What,
                               "its video memory (block VRA) is " + FormatCount(*Length) +
                                   " bytes, not 65,536");
            }
            return Found(R, Bytes.subspan(Data, VramBytes), What);
        }
        At = Data + *Length;
    }
    return Refusal(R, What, "it holds no video memory (no block VRA)");
}

// bsnes-mercury's own state, v094 Balanced: a 600-byte header, then the cartridge RAM, system,
// random, CPU, SMP and PPU, whose video memory sits a fixed distance before the end for a
// cartridge without coprocessor.
Result<TStateVideoMemory> ReadBsnes(TBytes Bytes, const TReading& R) {
    constexpr size_t HeaderBytes = 600, ProfileAt = 584, VramAfterRam = 218200;
    constexpr size_t VramFromEnd = 157648;
    constexpr uint32_t ReadVersion = 27;
    if (Bytes.size() < HeaderBytes) {
        return Refusal(R, "a bsnes state",
                       "its header is cut short (" + FormatCount(Bytes.size()) + " bytes)");
    }
    const uint32_t Version = U32Le(Bytes, 4);
    const std::string Profile = Printable(Bytes, ProfileAt, 16);
    const std::string What = "a bsnes state (serializer version " + std::to_string(Version) +
                             (Profile.empty() ? "" : ", profile " + Profile) + ")";
    if (Version != ReadVersion || Profile != "Balanced") {
        return Refusal(R, What,
                       "the video memory is read from bsnes-mercury's states of version 27, "
                       "profile Balanced, only");
    }
    const std::string Accepted = "a bsnes-mercury state (Balanced profile)";
    if (Bytes.size() < VramAfterRam + VramFromEnd) {
        return Refusal(
            R, Accepted,
            "it is cut short before its video memory (" + FormatCount(Bytes.size()) + " bytes)");
    }
    const size_t Vram = Bytes.size() - VramFromEnd;
    const size_t CartridgeRam = Vram - VramAfterRam;
    if (const std::optional<int64_t> Declared = R.Rom.CartridgeRamBytes) {
        if (static_cast<int64_t>(CartridgeRam) != *Declared) {
            return Refusal(R, Accepted,
                           "its " + FormatCount(Bytes.size()) +
                               " bytes do not fit a game with the " +
                               FormatCount(static_cast<uint64_t>(*Declared)) +
                               " bytes of cartridge RAM the ROM declares (a cut state, one of "
                               "another game, or of a game with a coprocessor)");
        }
        return Found(R, Bytes.subspan(Vram, VramBytes), Accepted);
    }
    // The cartridge RAM of a game without coprocessor is none or 2 KiB to 128 KiB, a power of
    // two; any other distance is a state this layout does not describe.
    const bool PlainRam = CartridgeRam == 0 || (CartridgeRam >= 0x800 && CartridgeRam <= 0x20000 &&
                                                (CartridgeRam & (CartridgeRam - 1)) == 0);
    if (!PlainRam) {
        return Refusal(R, Accepted,
                       "its " + FormatCount(Bytes.size()) +
                           " bytes place no video memory (a cut file, or a game with a "
                           "coprocessor)");
    }
    return Found(R, Bytes.subspan(Vram, VramBytes), Accepted);
}

// "1.29.0" of Mednafen's version number 0x00102900.
std::string MednafenVersion(uint32_t Number) {
    char Text[24];
    std::snprintf(Text, sizeof Text, "%X.%X.%X", Number >> 20, (Number >> 8) & 0xFFF,
                  Number & 0xFF);
    return Text;
}

// One entry of a Mednafen section: a name of up to 255 bytes and its data.
struct TMednafenEntry {
    std::string Name;
    TBytes Data;
};

// The entries of a section's data, up to the first that does not fit in it.
std::vector<TMednafenEntry> MednafenEntries(TBytes Section) {
    std::vector<TMednafenEntry> Entries;
    size_t At = 0;
    while (At < Section.size()) {
        const size_t NameLength = Section[At];
        if (NameLength + 5 > Section.size() - At) break;
        const size_t Length = U32Le(Section, At + 1 + NameLength);
        const size_t Data = At + 5 + NameLength;
        if (Length > Section.size() - Data) break;
        Entries.push_back({Printable(Section, At + 1, NameLength), Section.subspan(Data, Length)});
        At = Data + Length;
    }
    return Entries;
}

// The video memory in an entry of Mednafen's snes module: the core's own state, a bsnes v0.059
// state of version 4, holds it after its header, the work RAM and the sound RAM.
Result<TStateVideoMemory> ReadOmniCat(TBytes Core, const TReading& R, const std::string& What) {
    constexpr size_t VramAt = 197132;
    constexpr uint32_t ReadVersion = 4;
    if (Core.size() < 8 || !StartsWith(Core, "BST1") || U32Le(Core, 4) != ReadVersion) {
        return Refusal(R, What, "its core's state is no bsnes v0.059 state of version 4");
    }
    if (Core.size() < VramAt + VramBytes) {
        return Refusal(R, What, "its core's state is cut short before the video memory");
    }
    return Found(R, Core.subspan(VramAt, VramBytes), What);
}

// Mednafen: "MDFNSVST", a header, a preview picture, then named sections of named entries.
Result<TStateVideoMemory> ReadMednafen(TBytes Bytes, const TReading& R) {
    constexpr size_t HeaderBytes = 32, SectionHeadBytes = 36;
    constexpr uint32_t BigEndianHost = 0x80000000u;
    if (Bytes.size() < HeaderBytes) return Refusal(R, "a Mednafen state", "it is cut short");
    const std::string What = "a Mednafen " + MednafenVersion(U32Le(Bytes, 16)) + " state";
    const uint32_t Total = U32Le(Bytes, 20);
    const size_t End = std::min<size_t>(Bytes.size(), Total & ~BigEndianHost);
    const uint64_t Preview = uint64_t{U32Le(Bytes, 24)} * U32Le(Bytes, 28) * 3;
    if (End < HeaderBytes || Preview > End - HeaderBytes) {
        return Refusal(R, What, "it is cut short in its preview picture");
    }
    size_t At = HeaderBytes + static_cast<size_t>(Preview);
    while (At + SectionHeadBytes <= End) {
        const std::string Section = Printable(Bytes, At, 32);
        const size_t Length = U32Le(Bytes, At + 32);
        const size_t Data = At + SectionHeadBytes;
        if (Length > End - Data) {
            return Refusal(R, What, "it is cut short in its section " + Section);
        }
        for (const TMednafenEntry& Entry : MednafenEntries(Bytes.subspan(Data, Length))) {
            if (Section == "PPU" && Entry.Name == "VRAM" && Entry.Data.size() == VramBytes) {
                TStateVideoMemory Memory =
                    Found(R, Entry.Data, What + " (module snes_faust)").value();
                // Saved on a big-endian host, each 16-bit word has its high byte first.
                if ((Total & BigEndianHost) != 0) {
                    for (size_t I = 0; I < VramBytes; I += 2) {
                        std::swap(Memory.Vram[I], Memory.Vram[I + 1]);
                    }
                }
                return Memory;
            }
            if (Section == "DATA" && Entry.Name == "OmniCat") {
                return ReadOmniCat(Entry.Data, R, What + " (module snes)");
            }
        }
        At = Data + Length;
    }
    return Refusal(R, What,
                   "it holds no SNES video memory (no entry VRAM of 65,536 bytes in section PPU, "
                   "no entry OmniCat in section DATA)");
}

// RetroArch's container: "RASTATE" 01, then tagged blocks padded to 8 bytes; MEM is the core's
// state.
Result<TStateVideoMemory> ReadContainer(TBytes Bytes, TReading R) {
    const std::string What = "a RetroArch state";
    if (Bytes.size() < 8 || Bytes[7] != 1) {
        return Refusal(R, What, "its container is not of version 1, the one read here");
    }
    size_t At = 8;
    while (At + 8 <= Bytes.size()) {
        const std::string Tag = Printable(Bytes, At, 4);
        const size_t Length = U32Le(Bytes, At + 4);
        const size_t Data = At + 8;
        if (Length > Bytes.size() - Data) {
            return Refusal(R, What, "it is cut short in its block " + Tag);
        }
        if (Tag == "MEM") {
            R.Outer = " in RetroArch's container" + R.Outer;
            return ReadState(Bytes.subspan(Data, Length), R);
        }
        if (Tag == "END") break;
        At = Data + (Length + 7) / 8 * 8;
    }
    return Refusal(R, What, "it holds no core's state (no block MEM)");
}

// RetroArch's compression: "#RZIPv" 01 "#", the chunk size, the whole size, then zlib chunks.
Result<TStateVideoMemory> ReadRzip(TBytes Bytes, TReading R) {
    constexpr size_t HeaderBytes = 20;
    const std::string What = "a RetroArch compressed state";
    if (Bytes.size() < HeaderBytes || Bytes[6] != 1 || Bytes[7] != '#') {
        return Refusal(R, What, "its header is of another version or cut short");
    }
    const uint64_t Whole = U64Le(Bytes, 12);
    if (Whole > StateCap) {
        return Refusal(R, What,
                       "it claims " + FormatCount(Whole) + " bytes, more than the " +
                           FormatCount(StateCap) + " a state may hold");
    }
    std::vector<uint8_t> Plain;
    size_t At = HeaderBytes;
    while (Plain.size() < Whole) {
        const size_t Length = At + 4 <= Bytes.size() ? U32Le(Bytes, At) : 0;
        if (At + 4 > Bytes.size() || Length > Bytes.size() - At - 4) {
            return Refusal(R, What,
                           "it is cut short (" + FormatCount(Plain.size()) + " of its " +
                               FormatCount(Whole) + " bytes are there)");
        }
        Result<std::vector<uint8_t>> Chunk =
            InflateBounded(Bytes.subspan(At + 4, Length), TPackedForm::Zlib, Whole - Plain.size());
        if (!Chunk) return Refusal(R, What, Chunk.error());
        if (Chunk.value().empty()) return Refusal(R, What, "it holds an empty chunk");
        Plain.insert(Plain.end(), Chunk.value().begin(), Chunk.value().end());
        At += 4 + Length;
    }
    R.Outer = ", RZIP-compressed" + R.Outer;
    return ReadState(Plain, R);
}

Result<TStateVideoMemory> ReadGzip(TBytes Bytes, TReading R) {
    Result<std::vector<uint8_t>> Plain = InflateBounded(Bytes, TPackedForm::Gzip, StateCap);
    if (!Plain) return Refusal(R, "gzip-compressed", Plain.error());
    R.Outer = ", gzip-compressed" + R.Outer;
    return ReadState(Plain.value(), R);
}

Result<TStateVideoMemory> ReadState(TBytes Bytes, TReading R) {
    // A state is at most a compression around a container around a core's state.
    if (++R.Depth > 3) return Refusal(R, "a state", "it nests states deeper than any emulator");
    if (StartsWith(Bytes, "\x1F\x8B\x08")) return ReadGzip(Bytes, R);
    if (StartsWith(Bytes, "#RZIPv")) return ReadRzip(Bytes, R);
    if (StartsWith(Bytes, "RASTATE")) return ReadContainer(Bytes, R);
    if (StartsWith(Bytes, "#!s9xsnp:")) return ReadSnes9x(Bytes, R);
    if (StartsWith(Bytes, "BST1")) return ReadBsnes(Bytes, R);
    if (StartsWith(Bytes, "MDFNSVST")) return ReadMednafen(Bytes, R);
    const std::string Start = Printable(Bytes, 0, 16);
    return Refusal(R, Bytes.empty() ? "empty" : "a file starting with '" + Start + "'",
                   "no save state of snes9x, RetroArch, bsnes-mercury or Mednafen starts so");
}

}  // namespace

Result<TStateVideoMemory> VideoMemoryFromSaveState(std::span<const uint8_t> File,
                                                   const std::string& FileName,
                                                   const TStateRom& Rom) {
    return ReadState(File, TReading{FileName, Rom, std::string(), 0});
}

}  // namespace vormel
