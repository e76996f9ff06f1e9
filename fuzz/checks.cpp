#include "fuzz/checks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <sstream>

#include "map/palette.h"
#include "map/plane_decoder.h"
#include "map/plane_encoder.h"
#include "map/rom_layout.h"
#include "map/rom_load.h"
#include "map/rom_save.h"
#include "map/rom_stream.h"
#include "map/tile_entry.h"
#include "render/rasteriser.h"
#include "render/surface.h"
#include "render/tile_store.h"

namespace vormel::fuzz {

namespace {

const std::string FileName = "fuzz-input.smc";

// ---------------------------------------------------------------------------------------------
// Reading a structured input. Every read succeeds: past the end of the input it yields zeros.

class TInput {
public:
    explicit TInput(std::span<const uint8_t> Data) : Data(Data) {}

    bool Empty() const { return Pos >= Data.size(); }
    uint8_t Byte() { return Pos < Data.size() ? Data[Pos++] : 0; }
    int8_t Signed() { return static_cast<int8_t>(Byte()); }
    uint16_t Word() {
        uint16_t Low = Byte();
        return static_cast<uint16_t>(Low | (Byte() << 8));
    }
    uint32_t Long24() {
        uint32_t Low = Word();
        return Low | (static_cast<uint32_t>(Byte()) << 16);
    }
    std::span<const uint8_t> Take(size_t Count) {
        Count = std::min(Count, Data.size() - std::min(Pos, Data.size()));
        std::span<const uint8_t> Part = Data.subspan(std::min(Pos, Data.size()), Count);
        Pos += Count;
        return Part;
    }

private:
    std::span<const uint8_t> Data;
    size_t Pos = 0;
};

// A plane description, read until the plane is full or the input ends; the rest stays zero.
//   c < 0x80             literal: the next c + 1 input bytes
//   0x80 <= c < 0xC0     run: count byte n, value v: n + 1 copies of v
//   0xC0 <= c < 0xFF     pattern: the next (c & 0x3F) + 1 bytes, repeated (next byte + 1) times
//   c = 0xFF             fill: the rest of the plane with the next byte
void ReadPlane(TInput& In, uint8_t* Plane) {
    std::memset(Plane, 0, PlaneSize);
    int i = 0;
    auto Put = [&](uint8_t V) {
        if (i < PlaneSize) Plane[i++] = V;
    };
    while (i < PlaneSize && !In.Empty()) {
        uint8_t C = In.Byte();
        if (C < 0x80) {
            for (uint8_t V : In.Take(static_cast<size_t>(C) + 1)) Put(V);
        } else if (C < 0xC0) {
            int Count = In.Byte() + 1;
            uint8_t V = In.Byte();
            for (int k = 0; k < Count; ++k) Put(V);
        } else if (C < 0xFF) {
            std::span<const uint8_t> Pattern = In.Take(static_cast<size_t>(C & 0x3F) + 1);
            int Repeats = In.Byte() + 1;
            for (int r = 0; r < Repeats && !Pattern.empty(); ++r) {
                for (uint8_t V : Pattern) Put(V);
            }
        } else {
            uint8_t V = In.Byte();
            while (i < PlaneSize) Put(V);
        }
    }
}

std::vector<uint8_t> EncodeToVector(const uint8_t* Plane) {
    static TEncodedBuffer Buffer;
    TPlane Copy;
    std::memcpy(Copy, Plane, PlaneSize);
    int32_t Length = EncodeMapPlane(Copy, Buffer);
    Length = std::clamp<int32_t>(Length, 0, EncodedBufferSize);
    return std::vector<uint8_t>(Buffer.begin(), Buffer.begin() + Length);
}

int64_t ChooseSize(int Choice, TInput& In) {
    switch (Choice) {
        case 0:
            return In.Word();
        case 1:
            return PaletteRowsEnd + In.Signed();
        case 2:
            return PointerBlockEnd + In.Signed();
        case 3:
            return PointerBlockEnd + 4 * static_cast<int64_t>(In.Word());
        case 4:
            return SizeClass512K;
        case 5:
            return SizeClass512K + In.Signed();
        case 6:
            return SizeClass1M;
        default: {
            static constexpr int64_t Large[] = {SizeClass2M, SizeClass3M, SizeClass3M + 1,
                                                SizeClass1M - 1};
            return Large[In.Byte() & 3];
        }
    }
}

void Splice(std::vector<uint8_t>& Image, int64_t Offset, std::span<const uint8_t> Bytes) {
    for (size_t k = 0; k < Bytes.size(); ++k) {
        int64_t At = Offset + static_cast<int64_t>(k);
        if (At >= 0 && At < static_cast<int64_t>(Image.size())) {
            Image[static_cast<size_t>(At)] = Bytes[k];
        }
    }
}

void PutPointerBlock(std::vector<uint8_t>& Image, uint8_t Bank, uint16_t Low, uint16_t High) {
    const uint8_t LowBytes[] = {static_cast<uint8_t>(Low & 0xFF), static_cast<uint8_t>(Low >> 8)};
    const uint8_t HighBytes[] = {static_cast<uint8_t>(High & 0xFF),
                                 static_cast<uint8_t>(High >> 8)};
    Splice(Image, PlaneBankOffset, std::span<const uint8_t>(&Bank, 1));
    Splice(Image, LowPointerOffset, LowBytes);
    Splice(Image, HighPointerOffset, HighBytes);
}

// The image an input describes, and the planes behind the streams our encoder wrote into it
// (zeros for a raw stream).
struct TSynthetic {
    std::vector<uint8_t> Image;
    TMapPlanes Planes{};
};

// Layout byte: bits 0-2 the size, bits 3-4 how the pointers are chosen, bit 5 the high stream
// directly after the low one, bits 6 and 7 the low and the high stream made by our encoder from a
// plane description rather than taken as raw bytes. Flags byte: bit 0 palette rows from the input.
// Rom's buffers are reused from one input to the next.
void ReadImage(TInput& In, TSynthetic& Rom) {
    Rom.Planes = TMapPlanes{};
    uint8_t Layout = In.Byte();
    uint8_t Flags = In.Byte();
    int64_t Size = std::max<int64_t>(0, ChooseSize(Layout & 7, In));
    Rom.Image.assign(static_cast<size_t>(Size), In.Byte());

    int PointerMode = (Layout >> 3) & 3;
    bool Adjacent = (Layout & 0x20) != 0;
    uint8_t Bank = In.Byte();
    uint16_t Low = In.Word();
    uint16_t High = In.Word();
    int8_t EndDistance = In.Signed();

    std::vector<uint8_t> Streams[2];
    for (int Plane = 0; Plane < 2; ++Plane) {
        uint8_t* Target = Plane == 0 ? Rom.Planes.MapLow : Rom.Planes.MapHigh;
        if (Layout & (0x40 << Plane)) {
            ReadPlane(In, Target);
            Streams[Plane] = EncodeToVector(Target);
        } else {
            std::span<const uint8_t> Raw = In.Take(In.Word() % 4096);
            Streams[Plane].assign(Raw.begin(), Raw.end());
        }
    }
    if (Flags & 1) {
        Splice(Rom.Image, PaletteRowOffsets[0], In.Take(PaletteRowsEnd - PaletteRowOffsets[0]));
    }

    int64_t Banks =
        std::clamp<int64_t>((Size - CopierHeaderSize + BankSize - 1) / BankSize, 1, 256);
    switch (PointerMode) {
        case 0:
            break;
        case 1:
            Bank = static_cast<uint8_t>(Bank % Banks);
            Low |= 0x8000;
            High |= 0x8000;
            break;
        case 2: {
            // The high stream ends EndDistance bytes before the end of the file (after it, when
            // negative), the low stream directly before it.
            int64_t HighOffset = Size - EndDistance - static_cast<int64_t>(Streams[1].size());
            int64_t LowOffset = HighOffset - static_cast<int64_t>(Streams[0].size());
            if (LowOffset >= CopierHeaderSize && HighOffset < INT32_MAX) {
                TRomAddress L = FileOffsetToRom(static_cast<int32_t>(LowOffset));
                TRomAddress H = FileOffsetToRom(static_cast<int32_t>(HighOffset));
                Bank = L.Bank;
                Low = L.Address;
                High = H.Address;
            }
            Adjacent = false;
            break;
        }
        default: {
            static constexpr uint16_t Addresses[] = {0x0000, 0x7DFF, 0x7E00, 0x7FFF,
                                                     0x8000, 0x8001, 0xFFFE, 0xFFFF};
            const uint8_t BankChoices[] = {0x00,
                                           0x01,
                                           static_cast<uint8_t>(Banks - 1),
                                           static_cast<uint8_t>(Banks),
                                           0x7F,
                                           0x80,
                                           0x81,
                                           0xFF};
            Bank = BankChoices[Bank & 7];
            Low = Addresses[Low & 7];
            High = Addresses[High & 7];
            break;
        }
    }
    if (Adjacent) High = static_cast<uint16_t>(Low + Streams[0].size());

    Splice(Rom.Image, RomToFileOffset(Bank, Low), Streams[0]);
    Splice(Rom.Image, RomToFileOffset(Bank, High), Streams[1]);
    PutPointerBlock(Rom.Image, Bank, Low, High);
}

// Up to 32 patches from the rest of the input, each a mode byte, a place, a length and a value.
// Mode bit 0: the place is a bank (byte) and a signed distance from that bank's first byte, so
// that runs can start or end right at a bank boundary; otherwise a 24-bit offset modulo the size.
// Mode bit 1: the length byte counts 64-byte blocks rather than bytes.
void ApplyPatches(TInput& In, std::vector<uint8_t>& Image) {
    const int64_t Size = static_cast<int64_t>(Image.size());
    for (int n = 0; n < 32 && !In.Empty() && Size > 0; ++n) {
        uint8_t Mode = In.Byte();
        int64_t Offset = 0;
        if (Mode & 1) {
            uint8_t Bank = In.Byte();
            Offset = CopierHeaderSize + int64_t{Bank} * BankSize + static_cast<int16_t>(In.Word());
        } else {
            Offset = In.Long24() % Size;
        }
        int64_t Length = (In.Byte() + 1) * ((Mode & 2) ? 64 : 1);
        uint8_t Value = In.Byte();
        int64_t From = std::clamp<int64_t>(Offset, 0, Size);
        int64_t To = std::clamp<int64_t>(Offset + Length, 0, Size);
        std::fill(Image.begin() + From, Image.begin() + To, Value);
    }
}

// ---------------------------------------------------------------------------------------------
// The format as an independent model, for comparison with the code under test.

struct TRefPointers {
    uint8_t Bank = 0;
    uint16_t Low = 0;
    uint16_t High = 0;
    int64_t LowOffset = 0;
    int64_t HighOffset = 0;
    bool Complete = false;
};

TRefPointers RefPointerBlock(std::span<const uint8_t> Image) {
    auto At = [&](int64_t Offset) -> uint8_t {
        return Offset < static_cast<int64_t>(Image.size()) ? Image[static_cast<size_t>(Offset)] : 0;
    };
    TRefPointers P;
    P.Complete = static_cast<int64_t>(Image.size()) >= PointerBlockEnd;
    P.Bank = At(PlaneBankOffset);
    P.Low = static_cast<uint16_t>(At(LowPointerOffset) | (At(LowPointerOffset + 1) << 8));
    P.High = static_cast<uint16_t>(At(HighPointerOffset) | (At(HighPointerOffset + 1) << 8));
    P.LowOffset = int64_t{P.Bank} * 0x8000 + P.Low - 0x7E00;
    P.HighOffset = int64_t{P.Bank} * 0x8000 + P.High - 0x7E00;
    return P;
}

struct TRefDecode {
    uint32_t Consumed = 0;
    int Produced = 0;
    bool EndOfFile = false;  // a read fell outside the file
    bool EndMarker = false;
};

TRefDecode RefDecode(std::span<const uint8_t> Image, int64_t Offset, uint8_t* Plane) {
    TRefDecode R;
    int64_t Pos = Offset;
    auto Read = [&](uint8_t& V) {
        if (Pos < 0 || Pos >= static_cast<int64_t>(Image.size())) {
            R.EndOfFile = true;
            return false;
        }
        V = Image[static_cast<size_t>(Pos++)];
        ++R.Consumed;
        return true;
    };
    int i = 0;
    while (i < PlaneSize) {
        uint8_t H = 0, V = 0;
        if (!Read(H)) break;
        int C = (H + 1) & 0xFF;
        if (C > 128) {
            int N = C - 128;
            if (!Read(V)) break;
            if (V == 0xFF && N == 80 && i > 0) {
                R.EndMarker = true;
                break;
            }
            for (int k = 0; k < N; ++k, ++i) {
                if (i < PlaneSize) Plane[i] = V;
            }
        } else {
            int k = 0;
            for (; k < C && Read(V); ++k, ++i) {
                if (i < PlaneSize) Plane[i] = V;
            }
            if (k < C) break;
        }
    }
    R.Produced = std::min(i, PlaneSize);
    return R;
}

TPaletteColor RefColor(uint16_t W) {
    TPaletteColor C;
    C.Blue = static_cast<uint8_t>(((W >> 10) & 0x1F) * 8);
    C.Green = static_cast<uint8_t>(((W >> 5) & 0x1F) * 8);
    C.Red = static_cast<uint8_t>((W & 0x1F) * 8);
    return C;
}

TPaletteTable RefPalette(std::span<const uint8_t> Image, const TPaletteTable& Previous) {
    TPaletteTable T = Previous;
    for (int n = 1; n <= 255; ++n) T.Entry(n) = TPaletteColor{};
    auto At = [&](int64_t Offset) -> uint8_t {
        return Offset < static_cast<int64_t>(Image.size()) ? Image[static_cast<size_t>(Offset)] : 0;
    };
    for (int Row = 0; Row < 4; ++Row) {
        for (int k = 0; k < PaletteRowWords; ++k) {
            int64_t Offset = PaletteRowOffsets[Row] + 2 * k;
            T.Entry(PaletteRowFirstEntries[Row] + k) =
                RefColor(static_cast<uint16_t>(At(Offset) | (At(Offset + 1) << 8)));
        }
    }
    return T;
}

int64_t BankOf(int64_t Offset) { return (Offset - CopierHeaderSize) / BankSize; }

// First byte of the first run of Wanted zero bytes from 0x80200 on that lies inside one bank.
int64_t RefFirstFit(std::span<const uint8_t> Image, int64_t Wanted) {
    const uint8_t* Data = Image.data();
    const int64_t Size = static_cast<int64_t>(Image.size());
    for (int64_t Bank = FreeSpaceStart; Bank < Size; Bank += BankSize) {
        const int64_t End = std::min(Bank + BankSize, Size);
        int64_t Pos = Bank;
        while (End - Pos >= Wanted) {
            const void* Zero = std::memchr(Data + Pos, 0, static_cast<size_t>(End - Pos));
            if (Zero == nullptr) break;
            int64_t Start = static_cast<const uint8_t*>(Zero) - Data;
            int64_t k = Start;
            while (k < End && k - Start < Wanted && Data[k] == 0) ++k;
            if (k - Start == Wanted) return Start;
            Pos = k;
        }
    }
    return 0;
}

std::string Hex(int64_t Value) {
    std::ostringstream S;
    S << (Value < 0 ? "-0x" : "0x") << std::hex << std::uppercase << (Value < 0 ? -Value : Value);
    return S.str();
}

bool NamesFile(const std::string& Message) {
    return !Message.empty() && Message.find(FileName) != std::string::npos;
}

// The stream items our encoder may write, as a parse that rebuilds the plane on its own. Returns
// the number of bytes the plane's items use, or -1 with Failure set.
int ParseEncoderItems(std::span<const uint8_t> Stream, uint8_t* Plane, std::string& Failure) {
    size_t Pos = 0;
    int i = 0;
    while (i < PlaneSize) {
        if (Pos >= Stream.size()) {
            Failure = "stream ends after " + std::to_string(i) + " plane bytes";
            return -1;
        }
        uint8_t H = Stream[Pos];
        if (H <= 0x77) {
            size_t Count = size_t{H} + 1;
            if (Pos + 1 + Count > Stream.size()) {
                Failure = "literal at " + std::to_string(Pos) + " runs past the stream";
                return -1;
            }
            for (size_t k = 0; k < Count; ++k) {
                if (i < PlaneSize) Plane[i] = Stream[Pos + 1 + k];
                ++i;
            }
            Pos += 1 + Count;
        } else if (H >= 0x81 && H <= 0xF7) {
            if (Pos + 1 >= Stream.size()) {
                Failure = "run at " + std::to_string(Pos) + " has no data byte";
                return -1;
            }
            uint8_t V = Stream[Pos + 1];
            if (H == 0xCF && V == 0xFF && i > 0) {
                Failure = "end marker 0xCF 0xFF written at " + std::to_string(Pos) + " after " +
                          std::to_string(i) + " plane bytes";
                return -1;
            }
            for (int k = 0; k < H - 127; ++k) {
                if (i < PlaneSize) Plane[i] = V;
                ++i;
            }
            Pos += 2;
        } else {
            Failure = "header " + Hex(H) + " at " + std::to_string(Pos) +
                      " is no item the encoder writes";
            return -1;
        }
    }
    if (i != PlaneSize) {
        Failure = "last item reaches past the plane to " + std::to_string(i);
        return -1;
    }
    return static_cast<int>(Pos);
}

// ---------------------------------------------------------------------------------------------
// Drawing: a fixed tile set whose pixels differ under every mirror; tiles 0 to 511 use colour
// numbers up to 31 and the others every byte value, so lookups past a palette row, at entry 256
// and outside the table occur.

const TTileStore& FuzzTiles() {
    static const TTileStore Tiles = [] {
        TTileStore T;
        for (int Tile = 0; Tile < TileCount; ++Tile) {
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    T.Bytes[Tile * TileBytes + 8 * y + x] =
                        Tile < 512 ? static_cast<uint8_t>((x + 3 * y + 5 * Tile) & 31)
                                   : static_cast<uint8_t>(37 * x + 11 * y + 7 * Tile);
                }
            }
        }
        return T;
    }();
    return Tiles;
}

std::string CheckRender(const TMapPlanes& Planes, const TPaletteTable& Palette) {
    static std::vector<uint32_t> Pixels(size_t{MapSurfaceWidth} * MapSurfaceHeight);
    // A value no pixel can take (its top byte is set) shows any pixel left unwritten.
    std::fill(Pixels.begin(), Pixels.end(), 0xFF00FF00u);
    TSurface Surface{Pixels.data(), MapSurfaceWidth, MapSurfaceHeight};
    TTileBuffer TileBuffer{}, FlipBuffer{};
    TDrawContext Context{FuzzTiles(), Palette, TileBuffer, FlipBuffer};
    TTileEntry Current{1, 1, 1, 200, 999};
    RenderMap(Context, Planes, Current, Surface);

    // Colour of palette entry e, black outside 1 to 256; e is at most 16 * 7 + 255.
    uint32_t Colours[16 * 7 + 256] = {};
    for (int e = 1; e <= PaletteEntries; ++e) {
        const TPaletteColor& C = Palette.Entry(e);
        Colours[e] = C.Blue + 256u * C.Green + 65536u * C.Red;
    }
    const uint8_t* Tiles = FuzzTiles().Bytes;
    for (int Cell = 0; Cell < MapCells; ++Cell) {
        uint8_t High = Planes.MapHigh[Cell];
        const uint8_t* Tile = Tiles + (256 * (High & 3) + Planes.MapLow[Cell]) * TileBytes;
        const uint32_t* Row =
            Pixels.data() + (Cell / MapColumns) * 8 * MapSurfaceWidth + (Cell % MapColumns) * 8;
        for (int y = 0; y < 8; ++y, Row += MapSurfaceWidth) {
            int Sy = (High & 0x80) ? 7 - y : y;
            for (int x = 0; x < 8; ++x) {
                int Sx = (High & 0x40) ? 7 - x : x;
                uint32_t Want = Colours[16 * ((High >> 2) & 7) + Tile[8 * Sy + Sx]];
                if (Row[x] != Want) {
                    return "render: pixel (" + std::to_string(Cell % MapColumns * 8 + x) + ", " +
                           std::to_string(Cell / MapColumns * 8 + y) + ") is " + Hex(Row[x]) +
                           ", expected " + Hex(Want);
                }
            }
        }
    }
    uint8_t High = Planes.MapHigh[MapCells - 1];
    TTileEntry Last{static_cast<uint8_t>((High >> 6) & 1), static_cast<uint8_t>(High >> 7),
                    static_cast<uint8_t>((High >> 5) & 1), static_cast<uint8_t>((High >> 2) & 7),
                    static_cast<uint16_t>(256 * (High & 3) + Planes.MapLow[MapCells - 1])};
    if (!(Current == Last)) return "render: CurrentEntry does not hold the entry of cell 8,191";
    return "";
}

}  // namespace

// -------------------------------------------------------------------------------------------------

std::string CheckLoad(std::span<const uint8_t> Input) {
    TInput In(Input);
    static TSynthetic Rom;
    ReadImage(In, Rom);
    uint8_t Seed = In.Byte();
    ApplyPatches(In, Rom.Image);
    const std::vector<uint8_t>& Image = Rom.Image;
    const int64_t Size = static_cast<int64_t>(Image.size());

    static TMapPlanes Previous;
    TPaletteTable PreviousPalette;
    for (int i = 0; i < PlaneSize; ++i) {
        Previous.MapLow[i] = static_cast<uint8_t>(Seed + 3 * i);
        Previous.MapHigh[i] = static_cast<uint8_t>(Seed ^ (i >> 5));
    }
    for (int n = 1; n <= PaletteEntries; ++n) {
        PreviousPalette.Entry(n) = TPaletteColor{
            static_cast<uint8_t>(Seed + n), static_cast<uint8_t>(n), static_cast<uint8_t>(Seed)};
    }

    // The load the format gives, with the refusals a careful load makes.
    static TMapPlanes Want;
    Want = Previous;
    std::string Refusal;
    bool EitherWay = false;  // the file ends inside an item after the plane is already complete
    TRefPointers P = RefPointerBlock(Image);
    TRefDecode LowRef, HighRef;
    if (!P.Complete) {
        Refusal = "file too short for the pointer block";
    } else if (P.Low < 0x8000 || P.High < 0x8000) {
        Refusal = "pointer address below 0x8000";
    } else if (P.LowOffset >= Size || P.HighOffset >= Size) {
        Refusal = "pointer offset at or past the end of the file";
    } else {
        LowRef = RefDecode(Image, P.LowOffset, Want.MapLow);
        HighRef = RefDecode(Image, P.HighOffset, Want.MapHigh);
        for (const TRefDecode* R : {&LowRef, &HighRef}) {
            if (R->EndOfFile && R->Produced < PlaneSize)
                Refusal = "stream runs into the end of the file";
            if (R->EndOfFile && R->Produced == PlaneSize) EitherWay = true;
        }
    }

    Result<TLoadedMap> Loaded = LoadMapFromRom(Image, FileName, Previous, PreviousPalette);
    if (!Loaded) {
        if (!NamesFile(Loaded.error()))
            return "refusal does not name the file: \"" + Loaded.error() + "\"";
        if (Refusal.empty() && !EitherWay)
            return "refused a file that loads: \"" + Loaded.error() + "\"";
        return "";
    }
    if (!Refusal.empty()) return "loaded a file with a fault: " + Refusal;

    const TLoadedMap& Map = Loaded.value();
    if (Map.Pointers.PlaneBank != P.Bank || Map.Pointers.LowPointer != P.Low ||
        Map.Pointers.HighPointer != P.High || Map.Pointers.LowOffset != P.LowOffset ||
        Map.Pointers.HighOffset != P.HighOffset || !Map.Pointers.Complete) {
        return "pointer block read as bank " + Hex(Map.Pointers.PlaneBank) + " low " +
               Hex(Map.Pointers.LowOffset) + " high " + Hex(Map.Pointers.HighOffset) +
               ", expected bank " + Hex(P.Bank) + " low " + Hex(P.LowOffset) + " high " +
               Hex(P.HighOffset);
    }
    if (Map.LowConsumed != LowRef.Consumed || Map.HighConsumed != HighRef.Consumed) {
        return "consumed " + std::to_string(Map.LowConsumed) + "/" +
               std::to_string(Map.HighConsumed) + ", expected " + std::to_string(LowRef.Consumed) +
               "/" + std::to_string(HighRef.Consumed);
    }
    auto EndAgrees = [](const TRefDecode& R, TDecodeEnd End) {
        if (R.EndMarker) return End == TDecodeEnd::EndMarker;
        if (R.EndOfFile) return End == TDecodeEnd::EndOfFile || End == TDecodeEnd::PlaneFull;
        return End == TDecodeEnd::PlaneFull;
    };
    if (!EndAgrees(LowRef, Map.LowEnd) || !EndAgrees(HighRef, Map.HighEnd)) {
        return "wrong end of a stream reported";
    }
    for (int i = 0; i < PlaneSize; ++i) {
        if (Map.Planes.MapLow[i] != Want.MapLow[i] || Map.Planes.MapHigh[i] != Want.MapHigh[i]) {
            return "plane byte " + std::to_string(i) + " differs from the stream";
        }
    }
    TPaletteTable WantPalette = RefPalette(Image, PreviousPalette);
    for (int n = 1; n <= PaletteEntries; ++n) {
        if (!(Map.Palette.Entry(n) == WantPalette.Entry(n))) {
            return "palette entry " + std::to_string(n) + " differs";
        }
    }
    return CheckRender(Map.Planes, Map.Palette);
}

std::string CheckCodec(std::span<const uint8_t> Input) {
    TInput In(Input);
    TPlane Plane;
    ReadPlane(In, Plane);

    static TEncodedBuffer Output;
    Output.fill(0xA5);
    int32_t Length = EncodeMapPlane(Plane, Output);
    if (Length < 1 || Length > MaxEncodedLength) {
        return "stream length " + std::to_string(Length) + " out of range";
    }
    std::span<const uint8_t> Stream(Output.data(), static_cast<size_t>(Length));

    TPlane Parsed;
    std::string Failure;
    int Used = ParseEncoderItems(Stream, Parsed, Failure);
    if (Used < 0) return "encoder: " + Failure;
    if (std::memcmp(Parsed, Plane, PlaneSize) != 0) return "encoder: items do not spell the plane";
    if (Used != Length && !(Used == Length - 1 && Stream[static_cast<size_t>(Used)] == 0xFF)) {
        return "encoder: " + std::to_string(Length - Used) + " bytes after the plane's items";
    }

    // Decode over a plane that differs in every byte, so an early stop cannot go unseen.
    TPlane Decoded;
    for (int i = 0; i < PlaneSize; ++i) Decoded[i] = static_cast<uint8_t>(~Plane[i]);
    TRomStream Reader{Stream, 0};
    uint32_t Consumed = 0;
    TDecodeEnd End = DecodeMapPlane(Reader, 0, Decoded, Consumed);
    if (End != TDecodeEnd::PlaneFull) return "decode(encode(p)) did not end with the plane full";
    if (Consumed != static_cast<uint32_t>(Used)) {
        return "decoder consumed " + std::to_string(Consumed) + " of " + std::to_string(Used) +
               " bytes";
    }
    for (int i = 0; i < PlaneSize; ++i) {
        if (Decoded[i] != Plane[i]) return "decode(encode(p)) differs at byte " + std::to_string(i);
    }
    return "";
}

std::string CheckSave(std::span<const uint8_t> Input) {
    TInput In(Input);
    static TSynthetic Rom;
    ReadImage(In, Rom);
    static TMapPlanes Planes;
    if (In.Byte() & 1) {
        Planes = Rom.Planes;
    } else {
        ReadPlane(In, Planes.MapLow);
        ReadPlane(In, Planes.MapHigh);
    }
    ApplyPatches(In, Rom.Image);
    const std::vector<uint8_t>& Image = Rom.Image;
    const int64_t Size = static_cast<int64_t>(Image.size());

    // The save the format gives: the old streams, their lengths, the place of the new ones.
    std::vector<uint8_t> NewLow = EncodeToVector(Planes.MapLow);
    std::vector<uint8_t> NewHigh = EncodeToVector(Planes.MapHigh);
    const int64_t Wanted = static_cast<int64_t>(NewLow.size() + NewHigh.size());
    TRefPointers P = RefPointerBlock(Image);
    std::string Refusal;
    bool EitherWay = false;
    TRefDecode LowRef, HighRef;
    int64_t F = 0;
    bool Grow = false;
    static std::vector<uint8_t> Cleared;
    Cleared.clear();
    if (!P.Complete) {
        Refusal = "file too short for the pointer block";
    } else if (P.LowOffset < CopierHeaderSize || P.LowOffset >= Size ||
               P.HighOffset < CopierHeaderSize || P.HighOffset >= Size) {
        Refusal = "pointer fields outside the file";
    } else {
        static TMapPlanes Scratch;
        LowRef = RefDecode(Image, P.LowOffset, Scratch.MapLow);
        HighRef = RefDecode(Image, P.HighOffset, Scratch.MapHigh);
        if (LowRef.EndOfFile || HighRef.EndOfFile) {
            Refusal = "old stream runs into the end of the file";
            // A plane completed by an item that the file cuts short leaves the choice open.
            EitherWay = (!LowRef.EndOfFile || LowRef.Produced == PlaneSize) &&
                        (!HighRef.EndOfFile || HighRef.Produced == PlaneSize);
        }
        // Pointers into the bank before the named one (address below 0x8000) may be refused.
        if (P.Low < 0x8000 || P.High < 0x8000) EitherWay = true;
        Cleared = Image;
        std::fill_n(Cleared.begin() + P.LowOffset, LowRef.Consumed, 0);
        std::fill_n(Cleared.begin() + P.HighOffset, HighRef.Consumed, 0);
        F = RefFirstFit(Cleared, Wanted);
        if (F == 0 && NextSizeClass(Size) != Size) {
            Grow = true;
            Cleared.resize(static_cast<size_t>(NextSizeClass(Size)), 0);
            F = RefFirstFit(Cleared, Wanted);
        }
        if (F == 0 && Refusal.empty()) Refusal = "no room for the streams";
    }

    static TEncodedBuffer EncodedLow, EncodedHigh;
    Result<TSavePlan> Planned = PlanSave(Image, Planes, FileName, EncodedLow, EncodedHigh);
    if (!Planned) {
        if (!NamesFile(Planned.error()))
            return "refusal does not name the file: \"" + Planned.error() + "\"";
        if (Refusal.empty() && !EitherWay)
            return "refused a save that fits: \"" + Planned.error() + "\"";
        return "";
    }
    if (!Refusal.empty() && !(EitherWay && F != 0))
        return "planned a save with a fault: " + Refusal;

    const TSavePlan& Plan = Planned.value();
    const std::vector<uint8_t>& Out = Plan.Image;
    const int64_t OutSize = static_cast<int64_t>(Out.size());
    if (Plan.OriginalSize != Size) return "OriginalSize " + std::to_string(Plan.OriginalSize);
    if (Plan.Grew != Grow || OutSize != (Grow ? NextSizeClass(Size) : Size)) {
        return "file of " + Hex(Size) + " bytes planned as " + Hex(OutSize) +
               (Grow ? ", growth expected" : "");
    }
    if (Plan.OldLowOffset != P.LowOffset || Plan.OldHighOffset != P.HighOffset ||
        Plan.OldLowLength != LowRef.Consumed || Plan.OldHighLength != HighRef.Consumed) {
        return "old streams taken as " + Hex(Plan.OldLowOffset) + "+" +
               std::to_string(Plan.OldLowLength) + ", " + Hex(Plan.OldHighOffset) + "+" +
               std::to_string(Plan.OldHighLength) + "; expected " + Hex(P.LowOffset) + "+" +
               std::to_string(LowRef.Consumed) + ", " + Hex(P.HighOffset) + "+" +
               std::to_string(HighRef.Consumed);
    }
    if (Plan.LowLength != static_cast<int32_t>(NewLow.size()) ||
        Plan.HighLength != static_cast<int32_t>(NewHigh.size())) {
        return "stream lengths " + std::to_string(Plan.LowLength) + "/" +
               std::to_string(Plan.HighLength) + " differ from the encoder's";
    }
    const int64_t Start = Plan.StreamOffset;
    const int64_t End = Start + Plan.LowLength + Plan.HighLength;
    if (Start != F) return "streams placed at " + Hex(Start) + ", first room is at " + Hex(F);
    if (Start < FreeSpaceStart || End > OutSize || BankOf(Start) != BankOf(End - 1)) {
        return "streams " + Hex(Start) + " to " + Hex(End) + " not inside one bank of the file";
    }

    TRefPointers Q = RefPointerBlock(Out);
    if (Q.Low < 0x8000 || Q.High < 0x8000 || Q.LowOffset != Start ||
        Q.HighOffset != Start + Plan.LowLength) {
        return "pointer fields lead to " + Hex(Q.LowOffset) + " and " + Hex(Q.HighOffset) +
               ", streams at " + Hex(Start) + " and " + Hex(Start + Plan.LowLength);
    }
    static TMapPlanes Decoded;
    for (int Plane = 0; Plane < 2; ++Plane) {
        uint8_t* Target = Plane == 0 ? Decoded.MapLow : Decoded.MapHigh;
        const uint8_t* Source = Plane == 0 ? Planes.MapLow : Planes.MapHigh;
        for (int i = 0; i < PlaneSize; ++i) Target[i] = static_cast<uint8_t>(~Source[i]);
        TRefDecode R = RefDecode(Out, Plane == 0 ? Q.LowOffset : Q.HighOffset, Target);
        if (R.EndOfFile || R.EndMarker || std::memcmp(Target, Source, PlaneSize) != 0) {
            return std::string(Plane == 0 ? "low" : "high") +
                   " stream at the pointer does not decode to the plane";
        }
        const TEncodedBuffer& Encoded = Plane == 0 ? EncodedLow : EncodedHigh;
        int64_t From = Plane == 0 ? Start : Start + Plan.LowLength;
        int64_t Length = Plane == 0 ? Plan.LowLength : Plan.HighLength;
        if (!std::equal(Encoded.begin(), Encoded.begin() + Length, Out.begin() + From)) {
            return std::string(Plane == 0 ? "EncodedLow" : "EncodedHigh") +
                   " differs from the written stream";
        }
    }

    // Every other byte of the result is the input's, with the old streams cleared and zeros
    // appended.
    const int64_t PointerBytes[] = {PlaneBankOffset, LowPointerOffset, LowPointerOffset + 1,
                                    HighPointerOffset, HighPointerOffset + 1};
    std::copy(Out.begin() + Start, Out.begin() + End, Cleared.begin() + Start);
    for (int64_t i : PointerBytes) Cleared[static_cast<size_t>(i)] = Out[static_cast<size_t>(i)];
    if (std::memcmp(Out.data(), Cleared.data(), Out.size()) != 0) {
        auto Differ = std::mismatch(Out.begin(), Out.end(), Cleared.begin());
        int64_t i = Differ.first - Out.begin();
        uint8_t Before = i < Size ? Image[static_cast<size_t>(i)] : 0;
        return "byte " + Hex(i) + " is " + Hex(*Differ.first) + ", was " + Hex(Before) +
               (*Differ.second == Before ? " and lies in no area the save may change"
                                         : ", cleared expected");
    }
    return "";
}

// -------------------------------------------------------------------------------------------------
// Seeds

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
