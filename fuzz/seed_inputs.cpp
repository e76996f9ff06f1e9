// The seed corpus of every harness, made by our own code.

#include <algorithm>
#include <initializer_list>

#include "fuzz/checks.h"
#include "map/palette.h"

namespace vormel::fuzz {

namespace {

class TWriter {
public:
    std::vector<uint8_t> Bytes;
    TWriter& Byte(int V) {
        Bytes.push_back(static_cast<uint8_t>(V));
        return *this;
    }
    TWriter& Word(int V) { return Byte(V & 0xFF).Byte((V >> 8) & 0xFF); }
    TWriter& Raw(std::initializer_list<int> Values) {
        for (int V : Values) Byte(V);
        return *this;
    }
    TWriter& Run(int Count, int V) {
        for (; Count > 0; Count -= 256) Byte(0x80).Byte(std::min(Count, 256) - 1).Byte(V);
        return *this;
    }
    TWriter& Pattern(std::initializer_list<int> Values, int Repeats) {
        Byte(0xC0 + static_cast<int>(Values.size()) - 1);
        for (int V : Values) Byte(V);
        return Byte(Repeats - 1);
    }
    TWriter& Fill(int V) { return Byte(0xFF).Byte(V); }
    TWriter& Patch(int Offset, int Length, int V) {  // Length 1 to 256
        return Byte(0).Word(Offset & 0xFFFF).Byte(Offset >> 16).Byte(Length - 1).Byte(V);
    }
    TWriter& PatchAtBank(int Bank, int Distance, int Blocks, int V) {  // 64-byte blocks
        return Byte(3).Byte(Bank).Word(Distance & 0xFFFF).Byte(Blocks - 1).Byte(V);
    }
    TWriter& Varied() {  // a plane with runs, literals and every attribute bit
        for (int Block = 0; Block < 32; ++Block) {
            Byte(0x3F);
            for (int k = 0; k < 64; ++k) Byte((Block * 29 + k * 7) & 0xFF);
            Run(96 + Block, Block * 9);
            Pattern({Block, 0xFF, 0xFF}, 22);
        }
        return Fill(0x11);
    }
};

enum : int { Encoded = 0xC0, Adjacent = 0x20, Aimed = 1 << 3, AtEnd = 2 << 3, Boundary = 3 << 3 };

// Layout, flags, size bytes, filler, bank, low, high, end distance.
TWriter Rom(int Layout, int Flags, std::initializer_list<int> SizeBytes, int Filler, int Bank,
            int Low, int High, int EndDistance = 0) {
    TWriter W;
    W.Byte(Layout).Byte(Flags);
    for (int B : SizeBytes) W.Byte(B);
    W.Byte(Filler).Byte(Bank).Word(Low).Word(High).Byte(EndDistance);
    return W;
}

TWriter& Palette(TWriter& W) {
    for (int k = 0; k < PaletteRowsEnd - PaletteRowOffsets[0]; ++k) W.Byte((k * 37 + 5) & 0xFF);
    return W;
}

}  // namespace

std::vector<std::vector<uint8_t>> SeedInputs(const std::string& HarnessName) {
    std::vector<std::vector<uint8_t>> Seeds;
    if (HarnessName == "sheet") return SheetSeedInputs();
    if (HarnessName == "patch") return PatchSeedInputs();
    if (HarnessName == "state") return StateSeedInputs();
    if (HarnessName == "cells") return CellTextSeedInputs();
    if (HarnessName == "backup") return BackupHeaderSeedInputs();
    if (HarnessName == "tmx" || HarnessName == "json" || HarnessName == "picture") {
        return ExchangeSeedInputs(HarnessName);
    }
    if (HarnessName == "codec") {
        Seeds.push_back(TWriter().Fill(0x00).Bytes);
        Seeds.push_back(TWriter().Fill(0xFF).Bytes);
        Seeds.push_back(TWriter().Byte(0x00).Byte(0x01).Run(80, 0xFF).Fill(0x02).Bytes);
        Seeds.push_back(TWriter().Byte(0x00).Byte(0x01).Run(200, 0xFF).Fill(0x02).Bytes);
        Seeds.push_back(TWriter().Run(80, 0xFF).Fill(0x03).Bytes);
        // x, y, y over and over: the longest stream, 10,923 bytes.
        TWriter Worst;
        for (int k = 0; k < 10; ++k) Worst.Pattern({0x05, 0x07, 0x07}, 256);
        Seeds.push_back(Worst.Pattern({0x05, 0x07, 0x07}, 171).Bytes);
        Seeds.push_back(
            TWriter().Pattern({0x01, 0x02}, 256).Pattern({0x01, 0x02}, 256).Fill(0x09).Bytes);
        Seeds.push_back(TWriter().Run(121, 0x44).Byte(0x00).Byte(0x45).Fill(0x44).Bytes);
        Seeds.push_back(TWriter().Run(7952, 0x00).Fill(0x01).Bytes);
        Seeds.push_back(TWriter().Varied().Bytes);
        return Seeds;
    }
    if (HarnessName == "load") {
        // Valid ROMs: streams aimed into bank 4, adjacent, or ending at the end of the file.
        TWriter A = Rom(4 | Aimed | Encoded, 1, {}, 0x00, 4, 0x8000, 0x9000);
        A.Varied().Varied();
        Seeds.push_back(Palette(A).Byte(0x3C).Bytes);
        Seeds.push_back(Rom(6 | Aimed | Adjacent | Encoded, 0, {}, 0x5A, 0x21, 0x8123, 0)
                            .Fill(0x07)
                            .Fill(0x1D)
                            .Bytes);
        for (int Distance : {0, -1, 1}) {
            Seeds.push_back(
                Rom(4 | AtEnd | Encoded, 0, {}, 0x00, 0, 0, 0, Distance).Varied().Fill(0x08).Bytes);
        }
        // The same ROMs without the copier header (flags bit 1).
        TWriter Bare = Rom(4 | Aimed | Encoded, 3, {}, 0x00, 4, 0x8000, 0x9000);
        Bare.Varied().Varied();
        Seeds.push_back(Palette(Bare).Byte(0x3C).Bytes);
        for (int Distance : {0, 1}) {
            Seeds.push_back(
                Rom(4 | AtEnd | Encoded, 2, {}, 0x00, 0, 0, 0, Distance).Varied().Fill(0x08).Bytes);
        }
        // Raw streams in a filler that itself decodes (0xF7 0xF7 is a run of 120).
        TWriter Raw = Rom(4 | Aimed, 0, {}, 0xF7, 2, 0x8000, 0xC000);
        Raw.Word(4).Raw({0x02, 0x11, 0x22, 0x33}).Word(4).Raw({0x00, 0x05, 0xCF, 0xFF});
        Seeds.push_back(Raw.Bytes);
        // Short files around the palette rows and the pointer block.
        Seeds.push_back(Rom(0, 0, {0, 0}, 0x00, 0, 0, 0).Bytes);
        Seeds.push_back(Rom(1, 0, {0xFF}, 0x00, 0, 0, 0).Bytes);
        Seeds.push_back(Rom(2, 0, {0xFF}, 0x00, 0, 0, 0).Bytes);
        Seeds.push_back(Rom(2 | Aimed, 0, {0x00}, 0xF7, 4, 0x8000, 0x9000).Bytes);
        // Pointers at the boundaries: address 0x7FFF and 0xFFFF, the bank past the end, bank 0x80.
        Seeds.push_back(Rom(4 | Boundary | Encoded, 0, {}, 0x00, 0, 3, 7).Fill(1).Fill(2).Bytes);
        Seeds.push_back(Rom(4 | Boundary | Encoded, 0, {}, 0x00, 2, 4, 7).Fill(1).Fill(2).Bytes);
        Seeds.push_back(Rom(4 | Boundary | Encoded, 0, {}, 0x00, 3, 4, 4).Fill(1).Fill(2).Bytes);
        Seeds.push_back(Rom(4 | Boundary | Encoded, 0, {}, 0x00, 5, 4, 4).Fill(1).Fill(2).Bytes);
        return Seeds;
    }
    if (HarnessName == "save") {
        // A full 512 KiB ROM: no room, grows to 1 MiB. Saved planes are the loaded ones.
        Seeds.push_back(Rom(4 | Aimed | Encoded, 0, {}, 0x5A, 4, 0x8000, 0x9000)
                            .Varied()
                            .Fill(0x12)
                            .Byte(1)
                            .Bytes);
        // The same without the copier header: grows from 0x80000 to 0x100000.
        Seeds.push_back(Rom(4 | Aimed | Encoded, 2, {}, 0x5A, 4, 0x8000, 0x9000)
                            .Varied()
                            .Fill(0x12)
                            .Byte(1)
                            .Bytes);
        // A 1 MiB ROM with room in bank 0x10, the old streams there too; new planes.
        TWriter B = Rom(6 | Aimed | Adjacent | Encoded, 0, {}, 0x00, 0x10, 0x8000, 0);
        B.Fill(0x01).Fill(0x02).Byte(0).Varied().Varied();
        Seeds.push_back(B.Bytes);
        // A full 1 MiB ROM with zeros only across the boundary of banks 0x10 and 0x11 (the streams
        // start on the boundary), or exactly the 276 bytes two constant planes need.
        TWriter C = Rom(6 | Aimed | Encoded, 0, {}, 0x66, 2, 0x8000, 0x9000);
        Seeds.push_back(C.Fill(0x03)
                            .Fill(0x04)
                            .Byte(1)
                            .Patch(0x88200 - 200, 256, 0)
                            .Patch(0x88238, 256, 0)
                            .Bytes);
        TWriter D = Rom(6 | Aimed | Encoded, 0, {}, 0x66, 2, 0x8000, 0x9000);
        Seeds.push_back(
            D.Fill(0x03).Fill(0x04).Byte(1).Patch(0x90000, 256, 0).Patch(0x90100, 20, 0).Bytes);
        // Zeros from 275 bytes before the end of bank 0x12 into bank 0x13: one byte short in bank
        // 0x12, so the streams start on the boundary.
        TWriter E = Rom(6 | Aimed | Encoded, 0, {}, 0x66, 2, 0x8000, 0x9000);
        Seeds.push_back(E.Fill(0x03).Fill(0x04).Byte(1).PatchAtBank(0x13, -275, 10, 0).Bytes);
        // Files that cannot grow: 3 MiB full, and one byte over 512 KiB.
        Seeds.push_back(Rom(7 | Aimed | Encoded, 0, {1}, 0x77, 4, 0x8000, 0x9000)
                            .Fill(0)
                            .Fill(0)
                            .Byte(1)
                            .Bytes);
        Seeds.push_back(Rom(5 | Aimed | Encoded, 0, {1}, 0x77, 4, 0x8000, 0x9000)
                            .Fill(0)
                            .Fill(0)
                            .Byte(1)
                            .Bytes);
        // Old streams ending at the end of the file, and one byte past it.
        for (int Distance : {0, -1}) {
            Seeds.push_back(Rom(6 | AtEnd | Encoded, 0, {}, 0x00, 0, 0, 0, Distance)
                                .Varied()
                                .Fill(0x08)
                                .Byte(1)
                                .Bytes);
        }
        // Too short, and pointers outside the file.
        Seeds.push_back(Rom(2, 0, {0xFF}, 0x00, 0, 0, 0).Byte(1).Bytes);
        Seeds.push_back(
            Rom(4 | Boundary | Encoded, 0, {}, 0x00, 3, 4, 4).Fill(1).Fill(2).Byte(1).Bytes);
        return Seeds;
    }
    return Seeds;
}

}  // namespace vormel::fuzz
