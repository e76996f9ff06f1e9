/*
 * Builds ROM images in memory for tests and moves test files to and from disk. BuildRom lays down
 * the filler, then the palette words, the bank and pointers, and last the streams, so a later
 * write wins where areas overlap. BuildRomWithPlanes gets those streams from EncodePlane;
 * BuildSaveTestRom and SaveVariedPlanes both use MakeVariedPlanes, so a save test starts from and
 * saves the same map. WriteFile and ReadFile throw when a file cannot be opened, while
 * ReadTextFile returns an empty string.
 */
#include "support/rom_builder.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "io/core_path.h"
#include "map/palette.h"
#include "map/plane_encoder.h"
#include "map/rom_layout.h"

namespace vormel::test {

namespace {

// Bytes that would land before the start or past the end are dropped one by one, so a short image
// cuts a stream off and never grows.
void Put(std::vector<uint8_t>& Image, int64_t Offset, const std::vector<uint8_t>& Bytes) {
    for (size_t i = 0; i < Bytes.size(); ++i) {
        int64_t At = Offset + static_cast<int64_t>(i);
        if (At >= 0 && At < static_cast<int64_t>(Image.size()))
            Image[static_cast<size_t>(At)] = Bytes[i];
    }
}

void PutByte(std::vector<uint8_t>& Image, int64_t Offset, uint8_t Value) {
    Put(Image, Offset, {Value});
}

}  // namespace

std::vector<uint8_t> BuildRom(const TRomRecipe& Recipe) {
    std::vector<uint8_t> Image(static_cast<size_t>(Recipe.Size), Recipe.Filler);
    for (int Row = 0; Row < 4; ++Row) {
        for (int k = 0; k < PaletteRowWords; ++k) {
            uint16_t Word = Recipe.PaletteWords[Row][k];
            int64_t At = PaletteRowOffsets[Row] + 2 * k;
            // Low byte first: the word 0x1234 is stored as 34 12.
            PutByte(Image, At, static_cast<uint8_t>(Word & 0xFF));
            PutByte(Image, At + 1, static_cast<uint8_t>(Word >> 8));
        }
    }
    PutByte(Image, PlaneBankOffset, Recipe.PlaneBank);
    PutByte(Image, LowPointerOffset, static_cast<uint8_t>(Recipe.LowPointer & 0xFF));
    PutByte(Image, LowPointerOffset + 1, static_cast<uint8_t>(Recipe.LowPointer >> 8));
    PutByte(Image, HighPointerOffset, static_cast<uint8_t>(Recipe.HighPointer & 0xFF));
    PutByte(Image, HighPointerOffset + 1, static_cast<uint8_t>(Recipe.HighPointer >> 8));
    // With an empty stream the pointer is still written, but the filler stays where it points.
    if (!Recipe.LowStream.empty()) {
        Put(Image, RomToFileOffset(Recipe.PlaneBank, Recipe.LowPointer), Recipe.LowStream);
    }
    if (!Recipe.HighStream.empty()) {
        Put(Image, RomToFileOffset(Recipe.PlaneBank, Recipe.HighPointer), Recipe.HighStream);
    }
    return Image;
}

std::vector<uint8_t> EncodePlane(const TPlane& Plane) {
    TEncodedBuffer Buffer{};
    int32_t Length = EncodeMapPlane(Plane, Buffer);
    return std::vector<uint8_t>(Buffer.begin(), Buffer.begin() + Length);
}

// Recipe is a copy, and streams already in it are replaced. A low stream longer than the gap
// between the pointers loses its tail to the high one.
std::vector<uint8_t> BuildRomWithPlanes(TRomRecipe Recipe, const TMapPlanes& Planes) {
    Recipe.LowStream = EncodePlane(Planes.MapLow);
    Recipe.HighStream = EncodePlane(Planes.MapHigh);
    return BuildRom(Recipe);
}

// Image must hold at least CopierHeaderSize bytes, as nothing checks it here.
std::vector<uint8_t> WithoutCopierHeader(const std::vector<uint8_t>& Image) {
    return std::vector<uint8_t>(Image.begin() + CopierHeaderSize, Image.end());
}

std::vector<uint8_t> BuildSaveTestRom(int64_t Size, uint8_t Filler) {
    TRomRecipe Recipe;
    Recipe.Size = Size;
    Recipe.Filler = Filler;
    Recipe.LowPointer = 0x8000;
    Recipe.HighPointer = 0xB000;
    return BuildRomWithPlanes(Recipe, MakeVariedPlanes());
}

Result<TSavePlan> SaveVariedPlanes(const std::string& Name) {
    TEncodedBuffer Low{}, High{};
    return SaveMapToRomFile(Name, MakeVariedPlanes(), Low, High);
}

TMapPlanes MakePlanes(uint8_t (*Low)(int), uint8_t (*High)(int)) {
    TMapPlanes Planes{};
    for (int i = 0; i < PlaneSize; ++i) {
        Planes.MapLow[i] = Low(i);
        Planes.MapHigh[i] = High(i);
    }
    return Planes;
}

TMapPlanes MakeVariedPlanes() {
    // The i / 32 term keeps the pattern from repeating every 256 cells: cell 0 gives 0, cell 256
    // gives 1800 & 0xFF = 8.
    return MakePlanes([](int i) { return static_cast<uint8_t>((i * 7 + i / 32) & 0xFF); },
                      [](int i) {
                          // Runs of equal attributes with every palette, both mirrors and all
                          // four tile-number high parts; the priority bit stays clear.
                          int Block = i / 24;
                          // Cells 120 to 143 are block 5: 0x40 | 0x04 | 0x01 = 0x45. The pattern
                          // repeats after 32 blocks, 768 cells.
                          return static_cast<uint8_t>(((Block % 4) << 6) |
                                                      (((Block / 4) % 8) << 2) | (Block % 4));
                      });
}

bool SamePlanes(const TMapPlanes& A, const TMapPlanes& B) {
    return std::memcmp(&A, &B, sizeof A) == 0;
}

void WriteFile(const std::string& Path, const std::vector<uint8_t>& Bytes) {
    std::ofstream Out(CorePath(Path), std::ios::binary | std::ios::trunc);
    Out.write(reinterpret_cast<const char*>(Bytes.data()),
              static_cast<std::streamsize>(Bytes.size()));
    // Also catches a failed open, since writing to an unopened stream leaves it failed.
    if (!Out) throw std::runtime_error("cannot write test file " + Path);
}

void WriteSparseFile(const std::string& Path, int64_t Size) {
    // resize_file needs an existing file, and emptying it first leaves no old bytes.
    WriteFile(Path, {});
    // Not truncate(): its length is 32 bits on Windows.
    std::error_code Failure;
    std::filesystem::resize_file(CorePath(Path), static_cast<std::uintmax_t>(Size), Failure);
    if (Failure) throw std::runtime_error("cannot size " + Path + ": " + Failure.message());
}

std::vector<uint8_t> ReadFile(const std::string& Path) {
    std::ifstream In(CorePath(Path), std::ios::binary);
    if (!In) throw std::runtime_error("cannot read test file " + Path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(In),
                                std::istreambuf_iterator<char>());
}

std::string ReadTextFile(const std::string& Name) {
    std::ifstream In(Name, std::ios::binary);
    std::stringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

}  // namespace vormel::test
