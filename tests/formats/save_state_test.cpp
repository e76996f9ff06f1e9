// The video memory out of real emulators' save states of the demo: every state gives exactly the
// demo's graphics.bin, and a state that is cut, damaged, of another version or no state at all is
// refused with a message naming the file and what was found.

#include "formats/save_state.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "formats/vram_dump.h"
#include "support/rom_builder.h"

namespace vormel {
namespace {

using TBytes = std::vector<uint8_t>;

// Each call reads the file again and returns its own bytes, so a test may cut or overwrite the
// result without touching what another case gets.
TBytes Fixture(const std::string& Name) {
    return test::ReadFile(std::string(VORMEL_STATE_FIXTURES) + "/" + Name);
}

// Packs in one deflate call. Window bits 15 + 16 ask zlib for a gzip wrapper around the data
// instead of its own zlib header.
TBytes Gzip(const TBytes& Plain) {
    z_stream Stream{};
    EXPECT_EQ(deflateInit2(&Stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound needs the initialised stream and gives the worst-case size for its settings.
    // With that much room a single Z_FINISH call can reach Z_STREAM_END, so no output loop is
    // needed.
    TBytes Packed(deflateBound(&Stream, static_cast<uLong>(Plain.size())) + 32);
    Stream.next_in = const_cast<Bytef*>(Plain.data());
    Stream.avail_in = static_cast<uInt>(Plain.size());
    Stream.next_out = Packed.data();
    Stream.avail_out = static_cast<uInt>(Packed.size());
    EXPECT_EQ(deflate(&Stream, Z_FINISH), Z_STREAM_END);
    // The buffer was sized for the worst case; bytes left behind the stream's end would become
    // part of the state under test.
    Packed.resize(Stream.total_out);
    deflateEnd(&Stream);
    return Packed;
}

// The inverse of Gzip, also in one call. The output buffer is fixed at 4 MiB (4,194,304 bytes), so
// a fixture that inflates to more than that fails the Z_STREAM_END expectation; raise the size if
// such a fixture is added.
TBytes Gunzip(const TBytes& Packed) {
    z_stream Stream{};
    EXPECT_EQ(inflateInit2(&Stream, 15 + 16), Z_OK);
    TBytes Plain(4 << 20);
    Stream.next_in = const_cast<Bytef*>(Packed.data());
    Stream.avail_in = static_cast<uInt>(Packed.size());
    Stream.next_out = Plain.data();
    Stream.avail_out = static_cast<uInt>(Plain.size());
    EXPECT_EQ(inflate(&Stream, Z_FINISH), Z_STREAM_END);
    Plain.resize(Stream.total_out);
    inflateEnd(&Stream);
    return Plain;
}

// Gives the offset of the first occurrence. A text that is not there fails the test but does not
// stop it, and the result is then Bytes.size().
size_t Find(const TBytes& Bytes, const std::string& Text) {
    const auto At = std::search(Bytes.begin(), Bytes.end(), Text.begin(), Text.end());
    EXPECT_NE(At, Bytes.end()) << Text;
    return static_cast<size_t>(At - Bytes.begin());
}

// Overwrites in place without a terminating zero and without growing the vector: At + Text.size()
// must not exceed Bytes.size().
void Put(TBytes& Bytes, size_t At, const std::string& Text) {
    std::memcpy(Bytes.data() + At, Text.data(), Text.size());
}

TEST(SaveState, EveryEmulatorsStateOfTheDemoGivesItsGraphics) {
    struct TCase {
        const char* File;
        const char* Found;
    };
    // Found is compared whole. The text is built from the state itself, then the container, then
    // the compression, so the same snapshot appears bare, gzipped and in RetroArch's container.
    // Cartridge RAM is not mentioned in it, which is why the sram8k fixtures expect the same text
    // as those without.
    const TCase Cases[] = {
        {"snes9x.s9xsnp", "a snes9x snapshot (version 0012)"},
        {"snes9x.000", "a snes9x snapshot (version 0012), gzip-compressed"},
        {"snes9x-libretro.rastate", "a snes9x snapshot (version 0012) in RetroArch's container"},
        {"bsnes-mercury-balanced.serialize", "a bsnes-mercury state (Balanced profile)"},
        {"bsnes-mercury-balanced-sram8k.serialize", "a bsnes-mercury state (Balanced profile)"},
        {"bsnes-mercury-retroarch-1.14-uncompressed.state",
         "a bsnes-mercury state (Balanced profile) in RetroArch's container"},
        {"bsnes-mercury-retroarch-1.14.state",
         "a bsnes-mercury state (Balanced profile) in RetroArch's container, RZIP-compressed"},
        {"mednafen-snes.mc0", "a Mednafen 1.29.0 state (module snes), gzip-compressed"},
        {"mednafen-snes-sram8k.mc0", "a Mednafen 1.29.0 state (module snes), gzip-compressed"},
        {"mednafen-snes_faust.mc0", "a Mednafen 1.29.0 state (module snes_faust), gzip-compressed"},
    };
    const TBytes Graphics = Fixture("graphics.bin");
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.File);
        // No ROM is passed here, so the reader has to place the video memory from the state alone,
        // for the fixtures with 8 KiB of cartridge RAM as well.
        Result<TStateVideoMemory> Read = VideoMemoryFromSaveState(Fixture(Case.File), Case.File);
        ASSERT_TRUE(Read) << Read.error();
        EXPECT_EQ(Read.value().Found, Case.Found);
        Result<TBytes> Tiles = TilesFromVram(Read.value().Vram, 0, Case.File);
        ASSERT_TRUE(Tiles) << Tiles.error();
        // Compared as a bool so that a mismatch does not print the contents of both vectors.
        EXPECT_TRUE(Tiles.value() == Graphics);
    }
}

// With the ROM's cartridge RAM known, a bsnes-mercury state is placed by it, and one that does
// not fit it is refused, also where the state's size alone would mislead.
TEST(SaveState, TheRomsCartridgeRamPlacesTheVideoMemoryOfBsnesMercury) {
    const TBytes Graphics = Fixture("graphics.bin");
    // The 8 KiB fixture has 384,040 bytes; less 8,192 that is 375,848, exactly the size of the
    // fixture without RAM. Judged by size alone it would pass for a whole state of a game without
    // RAM, and only the ROM's declared RAM exposes the cut.
    TBytes CutByTheRam = Fixture("bsnes-mercury-balanced-sram8k.serialize");
    CutByTheRam.resize(CutByTheRam.size() - 8192);
    struct TCase {
        const char* File;
        TBytes Bytes;
        int64_t Ram;
        const char* Problem;  // nullptr: read
    };
    const TCase Cases[] = {
        {"no RAM", Fixture("bsnes-mercury-balanced.serialize"), 0, nullptr},
        {"8 KiB", Fixture("bsnes-mercury-balanced-sram8k.serialize"), 8192, nullptr},
        {"8 KiB, the ROM without", Fixture("bsnes-mercury-balanced-sram8k.serialize"), 0,
         "its 384,040 bytes do not fit a game with the 0 bytes of cartridge RAM the ROM declares"},
        {"none, the ROM with 8 KiB", Fixture("bsnes-mercury-balanced.serialize"), 8192,
         "do not fit a game with the 8,192 bytes"},
        {"cut by as much as the RAM", CutByTheRam, 8192, "do not fit a game with the 8,192 bytes"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.File);
        // The third argument carries the RAM the ROM declares, which may contradict the state's
        // size.
        Result<TStateVideoMemory> Read =
            VideoMemoryFromSaveState(Case.Bytes, "slot.state", TStateRom{Case.Ram});
        if (!Case.Problem) {
            ASSERT_TRUE(Read) << Read.error();
            EXPECT_TRUE(TilesFromVram(Read.value().Vram, 0, Case.File).value() == Graphics);
        } else {
            ASSERT_FALSE(Read);
            EXPECT_NE(Read.error().find(Case.Problem), std::string::npos) << Read.error();
        }
    }
}

TEST(SaveState, AStateSavedOnABigEndianHostHasItsWordsSwapped) {
    // Unpacked first, because the header byte changed below lies inside the compressed data.
    TBytes Plain = Gunzip(Fixture("mednafen-snes_faust.mc0"));
    // The reference has to be read before Plain is changed.
    const TBytes Vram = VideoMemoryFromSaveState(Plain, "le.mc0").value().Vram;
    // Byte 23 is the top byte of a little-endian 32-bit number at bytes 20 to 23. Only this mark
    // changes and the video memory's bytes stay as they were, so a reader that honours it must
    // return each pair exchanged.
    Plain[23] |= 0x80;  // bit 31 of the total length
    Result<TStateVideoMemory> Swapped = VideoMemoryFromSaveState(Plain, "be.mc0");
    ASSERT_TRUE(Swapped) << Swapped.error();
    // Steps by one 16-bit word: bytes 0 and 1 trade places, then 2 and 3, and so on.
    for (size_t I = 0; I < Vram.size(); I += 2) {
        ASSERT_EQ(Swapped.value().Vram[I], Vram[I + 1]) << I;
        ASSERT_EQ(Swapped.value().Vram[I + 1], Vram[I]) << I;
    }
}

TEST(SaveState, ACutDamagedOrForeignStateIsRefusedNamingWhatWasFound) {
    // Offset of the block's first data byte. The header before it is 11 characters, "VRA:065536:",
    // so the name starts at -11 and the six size digits at -7. Being constexpr, it can be used in
    // the lambdas below without a capture.
    constexpr size_t SnesVramAt = 2956;  // of the snes9x snapshot's block VRA
    struct TCase {
        const char* What;
        const char* File;  // the fixture changed, or nullptr for an empty start
        // Edits the case's own copy of the fixture; it may also resize or replace it altogether.
        std::function<void(TBytes&)> Change;
        const char* Problem;
    };
    // Each case breaks one thing, and the numbers in the messages follow from the edit. Cutting
    // 1,000 bytes off 384,040 leaves 383,040. Setting byte 17, the sixth byte of a little-endian
    // size starting at byte 12, adds 2^40 to a claimed 375,872, giving 1,099,512,003,648.
    const TCase Cases[] = {
        {"video memory cut", "snes9x.s9xsnp", [](TBytes& B) { B.resize(SnesVramAt + 1000); },
         "is a snes9x snapshot (version 0012), but it is cut short: its block VRA needs 65,536 "
         "bytes, 1,000 are left."},
        {"video memory missing", "snes9x.s9xsnp", [](TBytes& B) { Put(B, SnesVramAt - 11, "VRX"); },
         "it holds no video memory (no block VRA)"},
        {"video memory of another size", "snes9x.s9xsnp",
         [](TBytes& B) {
             // The size digits and the data shrink together, so the next block still starts where
             // the reader looks for it and the wrong size is the only fault.
             Put(B, SnesVramAt - 7, "065535");
             B.erase(B.begin() + SnesVramAt);
         },
         "its video memory (block VRA) is 65,535 bytes, not 65,536"},
        {"damaged block", "snes9x.s9xsnp", [](TBytes& B) { Put(B, 14 + 4, "00x"); },
         "its block at byte 14 is damaged"},
        {"gzip cut", "snes9x.000", [](TBytes& B) { B.resize(B.size() / 2); },
         "is gzip-compressed, but its compressed data is damaged or cut short."},
        {"container cut", "snes9x-libretro.rastate", [](TBytes& B) { B.resize(100000); },
         "is a RetroArch state, but it is cut short in its block MEM"},
        {"container without a core's state", "snes9x-libretro.rastate",
         [](TBytes& B) { Put(B, 8, "XYZ "); }, "it holds no core's state (no block MEM)"},
        {"container of another version", "snes9x-libretro.rastate", [](TBytes& B) { B[7] = 2; },
         "its container is not of version 1"},
        {"compressed state cut", "bsnes-mercury-retroarch-1.14.state",
         [](TBytes& B) { B.resize(B.size() - 100); }, "RetroArch compressed state, but"},
        {"compressed state claiming a huge size", "bsnes-mercury-retroarch-1.14.state",
         [](TBytes& B) { B[17] = 1; },
         "it claims 1,099,512,003,648 bytes, more than the 8,388,608"},
        {"bsnes of another version", "bsnes-mercury-balanced.serialize",
         [](TBytes& B) { B[4] = 28; },
         "is a bsnes state (serializer version 28, profile Balanced), but the video memory is read "
         "from bsnes-mercury's states of version 27, profile Balanced, only."},
        {"bsnes of another profile", "bsnes-mercury-balanced.serialize",
         [](TBytes& B) { Put(B, 584, "Accuracy"); }, "profile Accuracy"},
        {"bsnes cut", "bsnes-mercury-balanced-sram8k.serialize",
         [](TBytes& B) { B.resize(B.size() - 1000); }, "its 383,040 bytes place no video memory"},
        {"bsnes header cut", "bsnes-mercury-balanced.serialize", [](TBytes& B) { B.resize(300); },
         "its header is cut short (300 bytes)"},
        {"bsnes cut before the video memory", "bsnes-mercury-balanced.serialize",
         [](TBytes& B) { B.resize(B.size() - 1); },
         "it is cut short before its video memory (375,847 bytes)"},
        {"Mednafen without video memory", "mednafen-snes_faust.mc0",
         [](TBytes& B) {
             // B stays unpacked, so the expected message says nothing of gzip.
             B = Gunzip(B);
             // The name is stored behind its length byte, 4. The + 1 skips that byte, and the new
             // name is equally long, so the entries after it can still be found.
             Put(B, Find(B, std::string("\x04VRAM", 5)) + 1, "VRAX");
         },
         "is a Mednafen 1.29.0 state, but it holds no SNES video memory"},
        {"Mednafen cut in the video memory", "mednafen-snes_faust.mc0",
         [](TBytes& B) {
             B = Gunzip(B);
             // Counted from the length byte, 1,000 bytes end well inside the video memory's data.
             B.resize(Find(B, std::string("\x04VRAM", 5)) + 1000);
         },
         "it is cut short in its section PPU"},
        {"Mednafen's bsnes core of another version", "mednafen-snes.mc0",
         [](TBytes& B) {
             // Packed again after the edit, because this message is expected to mention the
             // compression. The inner lambda reads B before the result is assigned to it.
             B = Gzip([&] {
                 TBytes Plain = Gunzip(B);
                 Plain[Find(Plain, "BST1") + 4] = 5;
                 return Plain;
             }());
         },
         "(module snes), gzip-compressed, but its core's state is no bsnes v0.059 state"},
        {"another file", "graphics.bin", [](TBytes& B) { Put(B, 0, "ZSNES Save State"); },
         "is a file starting with 'ZSNES Save State', but no save state of snes9x, RetroArch, "
         "bsnes-mercury or Mednafen starts so."},
        {"empty file", "graphics.bin", [](TBytes& B) { B.clear(); }, "is empty, but"},
        {"gzip that inflates past the cap", "graphics.bin",
         [](TBytes& B) { B = Gzip(TBytes(SaveStateCap + 1, 0)); },
         "is gzip-compressed, but it inflates to more than 8,388,608 bytes."},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TBytes Bytes = Fixture(Case.File);
        Case.Change(Bytes);
        Result<TStateVideoMemory> Read = VideoMemoryFromSaveState(Bytes, "slot.state");
        // Found is printed only if the state was wrongly accepted; value() is not evaluated
        // otherwise.
        ASSERT_FALSE(Read) << Read.value().Found;
        // Searching backwards from position 0 can match only at the start, so the message must
        // open with the name passed in, not merely contain it.
        EXPECT_EQ(Read.error().rfind("slot.state is ", 0), 0u) << Read.error();
        EXPECT_NE(Read.error().find(Case.Problem), std::string::npos) << Read.error();
    }
}

}  // namespace
}  // namespace vormel
