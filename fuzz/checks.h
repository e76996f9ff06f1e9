#pragma once
// The properties the fuzz harnesses check, shared with the regression test that replays every
// input a harness ever failed on. Each check takes one fuzz input, runs the code under test on
// what the input describes and returns an empty string when every property held, otherwise a
// description of the first one that failed.
//
// Arbitrary bytes almost never form a ROM whose pointers name streams inside the file, so the
// inputs are structured: the first bytes choose a file size around one of the layout's
// boundaries, a filler byte, the pointer fields (raw, aimed inside the file or aimed at its last
// bytes) and how each stream is made (raw bytes, or our encoder's stream of a plane described by
// the input); the streams, palette rows and a few patches are then spliced into the image.
// Every input is valid: missing bytes read as 0.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vormel::fuzz {

// The load of a ROM image and the drawing of its map: LoadMapFromRom either refuses with a message
// naming the file, exactly when the layout, the pointers or a stream leave the file, or yields the
// pointer block, both planes, both counts and the palette that the format gives, and RenderMap
// then draws every pixel from tile, mirror and palette.
std::string CheckLoad(std::span<const uint8_t> Input);

// The codec on one plane described by the input: the stream is the model's one-byte-at-a-time
// stream byte for byte, is at most 10,923 bytes, holds only the items the encoder may write, and
// decodes back to the plane, with the decoder stopping at the plane's end and not before.
std::string CheckCodec(std::span<const uint8_t> Input);

// The save plan of two planes into a ROM image: PlanSave refuses with a message naming the file
// when the pointer fields, the old streams or the room for the new ones leave it no place, and
// otherwise yields an image whose pointer fields lead to streams decoding to the planes, placed at
// the first room from 0x80200 inside one bank, and which differs from the input only in the cleared
// old streams, the appended zero bytes, the new streams and the five pointer bytes.
std::string CheckSave(std::span<const uint8_t> Input);

// The outside inputs of the graphics commands, chosen by the first byte: a tile sheet PNG (decoded
// within the sheet's size cap, accepted exactly when it is a 128 x 512 indexed picture, whose
// tiles then lay out to its indices modulo 16 and survive our writer), an OFFSET as typed (held
// against the three forms written out on their own), a VRAM dump with a character base (refused
// for any size but 65,536 bytes, else tile t from base + 32t, wrapping), or a screenshot PNG
// (accepted exactly when it decodes to 256 x 224 up to 1,024 x 1,024 pixels, its colours 5-bit
// or matching nothing, and placed on a map holding it with a count that agrees pixel by pixel).
std::string CheckSheet(std::span<const uint8_t> Input);

// A Tiled map in TMX or JSON, read as import reads it (one external tileset, palette3.tsx, can be
// followed): refused with a message that names the file, or planes that our own TMX export and
// import give back unchanged.
std::string CheckTmx(std::span<const uint8_t> Input);
std::string CheckTiledJson(std::span<const uint8_t> Input);

// A picture of the map, decoded within 256 x 2,048 (or drawn from planes the input describes, with
// a few pixels changed) and matched against fixed tiles and palette: refused with a message that
// names the file (never when nothing was changed), or planes that draw exactly the picture, every
// cell that draws as the ROM's keeping the ROM's bytes.
std::string CheckMapPicture(std::span<const uint8_t> Input);

// Patches from outside and our own: a BPS or IPS patch applied to a source, both described by the
// input, is accepted exactly when the format written out on its own accepts it, with the same
// result, and a refusal names both files; and for a source and a target made from it by the
// input's edits (bytes set, runs, stretches moved, growth, cuts), the patches our writers make
// give the target back through our units and through the written-out formats alike (an IPS patch
// exactly when the target is not shorter).
std::string CheckPatch(std::span<const uint8_t> Input);

// An emulator's save state, wrapped as the input chooses (plain, gzip, RetroArch's container,
// RZIP): refused with a message that starts with the file's name, or 65,536 bytes of video memory,
// said what state they came from, that stand in the state as they are (or with each byte pair
// swapped, as a big-endian host saved them).
std::string CheckSaveState(std::span<const uint8_t> Input);

// Clipboard text of a block of cells: CellsFromText accepts exactly the text that a reader of the
// form written out on its own accepts once CR LF, a missing last line ending and lower-case
// digits are undone, and writes it back as that text; every refusal says what the clipboard does
// not hold.
std::string CheckCellText(std::span<const uint8_t> Input);

// The header of a save's backup copy, read from any bytes: taken for one only when the input is
// exactly our header of what it says (written again, it gives the same bytes) followed by as
// many bytes of contents as it says; its first bytes alone give the same header.
std::string CheckBackupHeader(std::span<const uint8_t> Input);

struct THarness {
    const char* Name;  // also the folder of its seeds and kept inputs
    std::string (*Check)(std::span<const uint8_t> Input);
};

inline constexpr THarness Harnesses[] = {
    {"load", CheckLoad},
    {"codec", CheckCodec},
    {"save", CheckSave},
    {"sheet", CheckSheet},
    {"tmx", CheckTmx},
    {"json", CheckTiledJson},
    {"picture", CheckMapPicture},
    {"patch", CheckPatch},
    {"state", CheckSaveState},
    {"cells", CheckCellText},
    {"backup", CheckBackupHeader},
};

// A small seed corpus for one harness, made by our own code: inputs that reach the deep paths
// (valid ROMs of each size class, short files, pointers at the boundaries, the planes that stress
// the encoder).
std::vector<std::vector<uint8_t>> SeedInputs(const std::string& HarnessName);

// The seeds of the tmx, json and picture harnesses: small maps of ours (zlib layers, an external
// tileset, a group) and pictures of them.
std::vector<std::vector<uint8_t>> ExchangeSeedInputs(const std::string& HarnessName);

// The sheet harness's seeds: sheet PNGs (good, index 16, small, RGB), typed offsets, VRAM dumps.
std::vector<std::vector<uint8_t>> SheetSeedInputs();

// The patch harness's seeds: patches our writers make for a small edit, with and without their
// magic, and round trips with edits of each kind.
std::vector<std::vector<uint8_t>> PatchSeedInputs();

// The state harness's seeds: a short state of each emulator with its video memory, in each
// wrapping.
std::vector<std::vector<uint8_t>> StateSeedInputs();

// The cells harness's seeds: blocks as copy writes them, as clipboards change them, and a few
// just outside the form.
std::vector<std::vector<uint8_t>> CellTextSeedInputs();

// The backup harness's seeds: headers of our own over contents of a few lengths, and ones whose
// contents are a byte short or long.
std::vector<std::vector<uint8_t>> BackupHeaderSeedInputs();

}  // namespace vormel::fuzz
