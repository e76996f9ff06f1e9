#pragma once
// Synthetic ROM files for tests: a headered LoROM image of a chosen size with the pointer block,
// palette rows and compressed planes placed where the test wants them.

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "map/rom_save.h"
#include "map/tile_entry.h"

namespace vormel::test {

struct TRomRecipe {
    int64_t Size = 0x80200;
    uint8_t Filler = 0x00;  // every byte not set below
    uint8_t PlaneBank = 0x04;
    uint16_t LowPointer = 0x8000;
    uint16_t HighPointer = 0xC000;    // room for the longest low stream before it
    std::vector<uint8_t> LowStream;   // written at the low pointer's file offset when not empty
    std::vector<uint8_t> HighStream;  // written at the high pointer's file offset when not empty
    // The four palette rows, 17 words each, written row 1 first: the rows overlap in the file,
    // so a later row's words replace an earlier row's where they share bytes.
    uint16_t PaletteWords[4][17] = {};
};

std::vector<uint8_t> BuildRom(const TRomRecipe& Recipe);

// A ROM whose streams encode Planes with our encoder, placed at the recipe's pointers.
std::vector<uint8_t> BuildRomWithPlanes(TRomRecipe Recipe, const TMapPlanes& Planes);

// A ROM of Size bytes filled with Filler whose streams, in bank 0x04 at $8000 and $B000, hold
// MakeVariedPlanes: the target of the save tests.
std::vector<uint8_t> BuildSaveTestRom(int64_t Size, uint8_t Filler);

// The same ROM without its copier header: Image from its 513th byte on.
std::vector<uint8_t> WithoutCopierHeader(const std::vector<uint8_t>& Image);

// SaveMapToRomFile of MakeVariedPlanes into the file Name.
Result<TSavePlan> SaveVariedPlanes(const std::string& Name);

// A plane pattern generator used by many tests: cell i gets Pattern(i).
TMapPlanes MakePlanes(uint8_t (*Low)(int), uint8_t (*High)(int));

// Distinct, editor-visible planes: every cell a different tile, all palettes and mirrors used.
TMapPlanes MakeVariedPlanes();

// Whether both planes of A and B hold the same bytes.
bool SamePlanes(const TMapPlanes& A, const TMapPlanes& B);

// Compressed stream of a plane, with our encoder.
std::vector<uint8_t> EncodePlane(const TPlane& Plane);

void WriteFile(const std::string& Path, const std::vector<uint8_t>& Bytes);
// A file of Size zero bytes that takes no room on disk (truncate), for huge inputs.
void WriteSparseFile(const std::string& Path, int64_t Size);
std::vector<uint8_t> ReadFile(const std::string& Path);
// The whole contents of a text file, such as a program's report ("" when there is none).
std::string ReadTextFile(const std::string& Name);

}  // namespace vormel::test
