#include "bench_inputs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "demo/demo_data.h"
#include "map/plane_encoder.h"
#include "map/rom_layout.h"
#include "map/rom_load.h"

namespace vormel::bench {

void Die(const std::string& Message) {
    std::fprintf(stderr, "vormel bench: %s\n", Message.c_str());
    std::exit(2);
}

const TMapPlanes& TypicalPlanes() {
    static const TMapPlanes Planes = MakeDemoPlanes();
    return Planes;
}

const TMapPlanes& WorstPlanes() {
    static const TMapPlanes Planes = [] {
        TMapPlanes Result{};
        for (int Index = 0; Index < PlaneSize; ++Index) {
            int Group = Index / 3;
            // x = 2g, y = 2g + 1 (modulo the value range): y differs from x, and the next
            // group's x differs from this y.
            int Value = 2 * Group + (Index % 3 == 0 ? 0 : 1);
            Result.MapLow[Index] = static_cast<uint8_t>(Value & 0xFF);
            // Bits 7 and 6 mirror both ways, bits 4-2 and 1-0 take the pattern's low five bits.
            Result.MapHigh[Index] = static_cast<uint8_t>(0xC0 | (Value & 0x1F));
        }
        return Result;
    }();
    return Planes;
}

const TTileStore& DemoTileStore() {
    static const TTileStore Store = [] {
        std::vector<uint8_t> Graphics = MakeDemoGraphics();
        if (Graphics.size() != static_cast<size_t>(TileStoreSize)) {
            Die("the demo tile set is not " + std::to_string(TileStoreSize) + " bytes");
        }
        TTileStore Result;
        std::memcpy(Result.Bytes, Graphics.data(), Graphics.size());
        return Result;
    }();
    return Store;
}

const std::vector<uint8_t>& DemoRom() {
    static const std::vector<uint8_t> Rom = MakeDemoRom();
    return Rom;
}

const TPaletteTable& DemoPalette() {
    static const TPaletteTable Palette = [] {
        TMapPlanes Previous{};
        TPaletteTable PreviousPalette{};
        Result<TLoadedMap> Loaded =
            LoadMapFromRom(DemoRom(), "demo.smc", Previous, PreviousPalette);
        if (!Loaded) Die("the demo ROM does not load: " + Loaded.error());
        return Loaded.value().Palette;
    }();
    return Palette;
}

std::vector<uint8_t> MakeRomOfSize(int64_t Size, TFiller Filler) {
    std::vector<uint8_t> Image = DemoRom();
    if (Size < static_cast<int64_t>(Image.size())) Die("a ROM smaller than the demo ROM");
    size_t OldSize = Image.size();
    Image.resize(static_cast<size_t>(Size), 0);
    size_t RoomStart = Image.size() > OldSize ? Image.size() - BankSize : Image.size();
    uint32_t State = 0x9E3779B9u;
    for (size_t Index = OldSize; Index < RoomStart; ++Index) {
        if (Filler == TFiller::Constant) {
            Image[Index] = 0x5A;
            continue;
        }
        // xorshift32: about one byte in eight is zero, in runs of one to four bytes, as packed
        // code and graphics tend to have; never long enough to hold a map.
        State ^= State << 13;
        State ^= State >> 17;
        State ^= State << 5;
        if ((State >> 24) < 32) {
            size_t Run = 1 + ((State >> 8) & 3);
            for (size_t k = 0; k < Run && Index < RoomStart; ++k) Image[Index++] = 0;
            --Index;
            continue;
        }
        uint8_t Value = static_cast<uint8_t>(State | 1);
        Image[Index] = Value == AbsentByte ? static_cast<uint8_t>(AbsentByte + 2) : Value;
    }
    return Image;
}

int32_t TypicalStreamPairLength() {
    static const int32_t Length = [] {
        static TEncodedBuffer Low, High;
        return EncodeMapPlane(TypicalPlanes().MapLow, Low) +
               EncodeMapPlane(TypicalPlanes().MapHigh, High);
    }();
    return Length;
}

}  // namespace vormel::bench
