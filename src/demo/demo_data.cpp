// The demo ROM: a 512 KiB headered LoROM image that boots on an SNES and shows its map (the boot
// program is demo_boot.s; demo_layout.h says where everything lies). Every byte neither the
// editor nor the program reads is filled with non-zero noise, so the image holds no free room
// and the first save grows the file.

#include "demo/demo_data.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "demo/demo_boot.h"
#include "demo/demo_layout.h"
#include "demo/demo_random.h"
#include "demo/demo_tileset.h"
#include "formats/internal_header.h"
#include "formats/snes_tiles.h"
#include "map/palette.h"
#include "map/plane_encoder.h"
#include "map/rom_layout.h"

namespace vormel {

namespace {

using namespace demo;

constexpr char Title[21] = {'V', 'O', 'R', 'M', 'E', 'L', ' ', 'D', 'E', 'M', 'O',
                            ' ', 'O', 'V', 'E', 'R', 'W', 'O', 'R', 'L', 'D'};
constexpr int32_t InternalHeader = static_cast<int32_t>(InternalHeaderOffset);

void PutWord(std::vector<uint8_t>& Image, int32_t Offset, uint16_t Word) {
    Image[static_cast<size_t>(Offset)] = static_cast<uint8_t>(Word & 0xFF);
    Image[static_cast<size_t>(Offset) + 1] = static_cast<uint8_t>(Word >> 8);
}

void FillWithNoise(std::vector<uint8_t>& Image) {
    TDemoRandom Random{0x564F524Du};
    for (size_t I = CopierHeaderSize; I < Image.size(); ++I) {
        Image[I] = static_cast<uint8_t>(1 + Random.Next() % 255);
    }
}

// A copier header as such tools write it: the size in 8 KiB blocks and the format's marker.
void WriteCopierHeader(std::vector<uint8_t>& Image) {
    PutWord(Image, 0, static_cast<uint16_t>((Image.size() - CopierHeaderSize) / 0x2000));
    Image[8] = 0xAA;
    Image[9] = 0xBB;
    Image[10] = 0x04;
}

// The cartridge header inside the image: title, LoROM, no save memory, the ROM size and the
// checksum of the image as written here (the vectors after it are the boot program's).
void WriteInternalHeader(std::vector<uint8_t>& Image) {
    for (int I = 0; I < 21; ++I) Image[InternalHeader + I] = static_cast<uint8_t>(Title[I]);
    Image[InternalHeader + 0x15] = 0x20;  // LoROM
    Image[InternalHeader + 0x16] = 0x00;  // ROM only
    Image[InternalHeader + 0x18] = 0x00;  // no save memory
    Image[InternalHeader + 0x19] = 0x01;
    Image[InternalHeader + 0x1A] = 0x33;
    Image[InternalHeader + 0x1B] = 0x00;  // version
    const uint8_t RomSizeByte =
        RomSizeByteFor(static_cast<int64_t>(Image.size()) - CopierHeaderSize);
    const uint16_t Checksum = RomChecksum(Image, RomSizeByte);
    WriteInternalHeaderFields(Image,
                              {RomSizeByte, static_cast<uint16_t>(Checksum ^ 0xFFFF), Checksum});
}

void CopyInto(std::vector<uint8_t>& Image, int32_t Offset, std::span<const uint8_t> Bytes) {
    std::copy(Bytes.begin(), Bytes.end(), Image.begin() + Offset);
}

// The linker's layout (demo_boot.cfg) keeps the program below the palette rows and the vectors
// at 32 bytes; a longer program does not link.
void WriteBootProgram(std::vector<uint8_t>& Image) {
    CopyInto(Image, BootProgramOffset, DemoBootProgram());
    CopyInto(Image, VectorsOffset, DemoBootVectors());
}

// The same tiles as graphics.bin, in the form the SNES reads them.
void WritePlanarTiles(std::vector<uint8_t>& Image) {
    std::vector<uint8_t> Pixels = MakeDemoGraphics();
    std::span<uint8_t, Snes4bppSheetBytes> Planar(Image.data() + PlanarTilesOffset,
                                                  Snes4bppSheetBytes);
    EncodeSnes4bppTiles(std::span<const uint8_t, PixelSheetBytes>(Pixels.data(), PixelSheetBytes),
                        Planar);
}

void WritePaletteRegion(std::vector<uint8_t>& Image) {
    for (int Word = 0; Word < PaletteRegionWords; ++Word) {
        PutWord(Image, PaletteRowOffsets[0] + 2 * Word, DemoColorWord(DemoColors[Word]));
    }
}

// Both streams back to back, the high one directly after the low one, as a save writes them.
void WriteStreams(std::vector<uint8_t>& Image) {
    TMapPlanes Planes = MakeDemoPlanes();
    TEncodedBuffer Encoded;
    int32_t LowOffset = RomToFileOffset(StreamBank, StreamAddress);
    int32_t LowLength = EncodeMapPlane(Planes.MapLow, Encoded);
    for (int32_t I = 0; I < LowLength; ++I) Image[LowOffset + I] = Encoded[I];
    int32_t HighOffset = LowOffset + LowLength;
    int32_t HighLength = EncodeMapPlane(Planes.MapHigh, Encoded);
    for (int32_t I = 0; I < HighLength; ++I) Image[HighOffset + I] = Encoded[I];
    WritePointerBlock(Image, LowOffset, HighOffset);
}

}  // namespace

std::vector<uint8_t> MakeDemoRom() {
    std::vector<uint8_t> Image(SizeClass512K, 0);
    FillWithNoise(Image);
    WriteCopierHeader(Image);
    WriteBootProgram(Image);
    WritePlanarTiles(Image);
    WritePaletteRegion(Image);
    WriteStreams(Image);
    WriteInternalHeader(Image);
    return Image;
}

}  // namespace vormel
