// The save state harness: the input chooses a wrapping (none, gzip, RetroArch's container, or
// that container RZIP-compressed), a known start (snes9x's, bsnes-mercury's or Mednafen's header)
// and where and how many zeros go into the body (in steps of 16 bytes), so that short inputs
// reach the deep paths.

#include <zlib.h>

#include <algorithm>
#include <string>

#include "formats/save_state.h"
#include "fuzz/checks.h"
#include "fuzz/fuzz_input.h"

namespace vormel::fuzz {

namespace {

using TBytes = std::vector<uint8_t>;

void Append(TBytes& Bytes, std::string_view Text) {
    Bytes.insert(Bytes.end(), Text.begin(), Text.end());
}

// Lowest byte first, whatever the host's byte order: 131072 becomes 00 00 02 00.
void AppendU32(TBytes& Bytes, uint32_t Value) {
    for (int Shift = 0; Shift < 32; Shift += 8)
        Bytes.push_back(static_cast<uint8_t>(Value >> Shift));
}

// WindowBits picks the framing: 15 gives a zlib stream, 15 + 16 a gzip one. The result is empty if
// zlib cannot be set up.
TBytes Deflated(const TBytes& Plain, int WindowBits) {
    z_stream Stream{};
    if (deflateInit2(&Stream, 1, Z_DEFLATED, WindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // Room for at least deflateBound bytes lets the single deflate call with Z_FINISH complete the
    // stream; the buffer is then cut to total_out.
    TBytes Packed(deflateBound(&Stream, static_cast<uLong>(Plain.size())) + 32);
    Stream.next_in = const_cast<Bytef*>(Plain.data());
    Stream.avail_in = static_cast<uInt>(Plain.size());
    Stream.next_out = Packed.data();
    Stream.avail_out = static_cast<uInt>(Packed.size());
    deflate(&Stream, Z_FINISH);
    Packed.resize(Stream.total_out);
    deflateEnd(&Stream);
    return Packed;
}

TBytes InContainer(const TBytes& Core) {
    TBytes State;
    Append(State, "RASTATE\x01");
    Append(State, "MEM ");
    // The size field holds the core's own length, without the padding added below.
    AppendU32(State, static_cast<uint32_t>(Core.size()));
    State.insert(State.end(), Core.begin(), Core.end());
    // Pads to a multiple of 8 so that the next block starts aligned. The 16 bytes before the core
    // are aligned already: a core of 5 bytes makes 21, padded to 24.
    State.resize((State.size() + 7) / 8 * 8);
    Append(State, "END ");
    AppendU32(State, 0);
    return State;
}

TBytes Rzip(const TBytes& Plain) {
    TBytes State;
    Append(State, "#RZIPv\x01#");
    AppendU32(State, 131072);
    // The total size takes eight bytes, low half first; the high half is 0 here.
    AppendU32(State, static_cast<uint32_t>(Plain.size()));
    AppendU32(State, 0);
    // Each chunk is a zlib stream of its own behind its packed length. 200,000 bytes make chunks
    // of 131,072 and 68,928, so the last may be short.
    for (size_t At = 0; At < Plain.size(); At += 131072) {
        const TBytes Chunk(Plain.begin() + At, Plain.begin() + std::min(Plain.size(), At + 131072));
        const TBytes Packed = Deflated(Chunk, 15);
        AppendU32(State, static_cast<uint32_t>(Packed.size()));
        State.insert(State.end(), Packed.begin(), Packed.end());
    }
    return State;
}

// The state the input describes, before its wrapping.
TBytes PlainState(TInput& In) {
    const uint8_t Start = In.Byte();
    const bool Pad = (In.Byte() & 1) != 0;
    const uint16_t PadAt = In.Word();
    // Two input bytes can stand for up to 1,048,560 zeros; 4,096 units make the 65,536 bytes of a
    // whole video memory.
    const size_t PadBytes = 16 * size_t{In.Word()};
    TBytes State;
    switch (Start % 4) {
        case 1:
            Append(State, "#!s9xsnp:0012\n");
            break;
        case 2:
            Append(State, "BST1");
            AppendU32(State, 27);
            // The resizes fill with zeros up to fixed places: the name goes at 584 and the body
            // begins at 600.
            State.resize(584);
            Append(State, "Balanced");
            State.resize(600);
            break;
        case 3:
            Append(State, "MDFNSVST");
            State.resize(16);
            AppendU32(State, 0x00102900);
            AppendU32(State, 0x7FFFFFFF);
            State.resize(32);
            break;
        default:
            break;
    }
    const std::span<const uint8_t> Body = In.Take(SIZE_MAX);
    const size_t Before = State.size();
    State.insert(State.end(), Body.begin(), Body.end());
    if (Pad) {
        // PadAt counts from the body's start and is held to its length, so the zeros never split
        // the known header.
        const size_t At = Before + std::min<size_t>(PadAt, Body.size());
        State.insert(State.begin() + static_cast<std::ptrdiff_t>(At), PadBytes, 0);
    }
    return State;
}

bool Holds(const TBytes& Plain, const TBytes& Part) {
    return std::search(Plain.begin(), Plain.end(), Part.begin(), Part.end()) != Plain.end();
}

}  // namespace

// Returns an empty string when the properties hold and a description of the first broken one
// otherwise. The reader gets the wrapped file, but its answer is compared with Plain, the state
// before wrapping, since a compressed file need not contain the memory as it stands.
std::string CheckSaveState(std::span<const uint8_t> Input) {
    TInput In(Input);
    const uint8_t Wrapping = In.Byte();
    const TBytes Plain = PlainState(In);
    TBytes File;
    switch (Wrapping % 4) {
        case 1:
            File = Deflated(Plain, 15 + 16);
            break;
        case 2:
            File = InContainer(Plain);
            break;
        case 3:
            File = Rzip(InContainer(Plain));
            break;
        default:
            File = Plain;
            break;
    }
    Result<TStateVideoMemory> Read = VideoMemoryFromSaveState(File, "state.bin");
    if (!Read) {
        // Refusing is a valid outcome for any input; only the opening of the message is checked.
        if (Read.error().rfind("state.bin is ", 0) != 0) {
            return "a refusal that does not start with the file's name: " + Read.error();
        }
        return "";
    }
    const TBytes& Vram = Read.value().Vram;
    // Must come before the swap below, which reads bytes in pairs and would overrun an odd size.
    if (Vram.size() != 0x10000) return "video memory of " + std::to_string(Vram.size()) + " bytes";
    if (Read.value().Found.empty()) return "a state read without saying what it is";
    TBytes Swapped = Vram;
    for (size_t I = 0; I < Swapped.size(); I += 2) std::swap(Swapped[I], Swapped[I + 1]);
    // The memory may appear in the state with the two bytes of every word exchanged, but one order
    // has to match throughout.
    if (!Holds(Plain, Vram) && !Holds(Plain, Swapped)) {
        return "video memory that is no stretch of the state (" + Read.value().Found + ")";
    }
    return "";
}

// Section PPU holding one entry VRAM of 65,536 bytes, whose data the seed's zeros are.
constexpr std::string_view MednafenSection(
    "PPU\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
    "\x09\0\x01\0\x04VRAM\0\0\x01\0",
    45);

std::vector<std::vector<uint8_t>> StateSeedInputs() {
    std::vector<std::vector<uint8_t>> Seeds;
    auto Seed = [&](uint8_t Wrapping, uint8_t Start, uint16_t PadAt, uint16_t PadUnits,
                    std::string_view Body) {
        // The bytes follow the order in which CheckSaveState and PlainState read them, so a change
        // there must be made here too.
        TBytes Input = {Wrapping,
                        Start,
                        PadUnits != 0,
                        static_cast<uint8_t>(PadAt),
                        static_cast<uint8_t>(PadAt >> 8),
                        static_cast<uint8_t>(PadUnits),
                        static_cast<uint8_t>(PadUnits >> 8)};
        Append(Input, Body);
        Seeds.push_back(Input);
    };
    // In the first seed the zeros go in at 25, directly after "VRA:065536:", because 11 + 3 + 11
    // characters come before that point.
    for (uint8_t Wrapping = 0; Wrapping < 4; ++Wrapping) {
        // The video memory: 4,096 steps of 16 zeros; a bsnes-mercury state of a game without
        // cartridge RAM: 375,848 bytes.
        Seed(Wrapping, 1, 25, 4096, "NAM:000003:abcVRA:065536:DEF:000001:x");
        // Announces 65,536 bytes and supplies none.
        Seed(Wrapping, 1, 0, 0, "VRA:065536:");
        // 23,453 units of 16 zeros after the 600-byte header make 375,848 bytes.
        Seed(Wrapping, 2, 0, (375848 - 600) / 16, "");
        // The section text is 45 bytes long, so the zeros follow it as the entry's data. Its size
        // field, 0x10009, is 65,536 plus 9 bytes for the entry's name length, name and size.
        Seed(Wrapping, 3, 45, 4096, MednafenSection);
        Seed(Wrapping, 0, 0, 0, "no state");
    }
    return Seeds;
}

}  // namespace vormel::fuzz
