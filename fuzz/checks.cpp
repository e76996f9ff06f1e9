/*
 * Runs the map loader, the plane codec, the save planner and the renderer on fuzz input and holds
 * their results against a second computation, made of the Ref functions and of loops written out
 * here. The load and save checks first work out the expected outcome, as a Refusal text plus an
 * EitherWay flag for cases where both answers pass, then call the code under test and compare
 * until the first difference. The load check ends by drawing the planes and palette it has just
 * verified. Large buffers are static and shared by successive calls, so one check must not run on
 * two threads at once.
 */
#include "fuzz/checks.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "fuzz/fuzz_input.h"
#include "fuzz/reference_model.h"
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

// Handed to the loader and the save planner as the file's name; NamesFile searches their refusals
// for this exact text.
const std::string FileName = "fuzz-input.smc";

// The sign is taken off before printing, because a negative number streamed in hex would show as
// its two's complement: -16 gives "-0x10".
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
    // Counts the plane bytes the items describe, not the bytes stored. An item that overshoots the
    // plane still raises it while the stores below are skipped, so the test after the loop can
    // report how far the item reached.
    int i = 0;
    while (i < PlaneSize) {
        if (Pos >= Stream.size()) {
            Failure = "stream ends after " + std::to_string(i) + " plane bytes";
            return -1;
        }
        uint8_t H = Stream[Pos];
        if (H <= 0x77) {
            // A literal header stands for H + 1 data bytes: 0x00 is followed by one, 0x77 by 120.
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
            // 0xCF 0xFF would read as a run of 80 bytes of 0xFF, but it doubles as the end marker.
            // It passes as a run at plane byte 0 and is a failure anywhere later, where the
            // encoder has to spell such a run differently.
            if (H == 0xCF && V == 0xFF && i > 0) {
                Failure = "end marker 0xCF 0xFF written at " + std::to_string(Pos) + " after " +
                          std::to_string(i) + " plane bytes";
                return -1;
            }
            // A run header stands for H - 127 copies: 0x81 gives 2 and 0xF7 gives 120, the same
            // upper limit as a literal.
            for (int k = 0; k < H - 127; ++k) {
                if (i < PlaneSize) Plane[i] = V;
                ++i;
            }
            Pos += 2;
        } else {
            // Headers 0x78 to 0x80 and 0xF8 to 0xFF end up here.
            Failure = "header " + Hex(H) + " at " + std::to_string(Pos) +
                      " is no item the encoder writes";
            return -1;
        }
    }
    if (i != PlaneSize) {
        Failure = "last item reaches past the plane to " + std::to_string(i);
        return -1;
    }
    // May be less than the stream's length; the caller decides which bytes may follow the last
    // item.
    return static_cast<int>(Pos);
}

// Drawing: a fixed tile set whose pixels differ under every mirror; tiles 0 to 511 use colour
// numbers up to 31 and the others every byte value, so lookups past a palette row, at entry 256
// and outside the table occur.

const TTileStore& FuzzTiles() {
    // Built on the first call and kept, so the tiles are the same for every input and a failure
    // depends on the input alone.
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

// Works out each pixel from the raw plane bytes, without the renderer's own helpers, and compares
// it with what RenderMap drew. Afterwards it checks the entry RenderMap leaves in Current.
std::string CheckRender(const TMapPlanes& Planes, const TPaletteTable& Palette) {
    static std::vector<uint32_t> Pixels(size_t{MapSurfaceWidth} * MapSurfaceHeight);
    // A value no pixel can take (its top byte is set) shows any pixel left unwritten.
    std::fill(Pixels.begin(), Pixels.end(), 0xFF00FF00u);
    TSurface Surface{Pixels.data(), MapSurfaceWidth, MapSurfaceHeight};
    TTileBuffer TileBuffer{}, FlipBuffer{};
    TDrawContext Context{FuzzTiles(), Palette, TileBuffer, FlipBuffer};
    // Starts with values no cell can produce: the fourth field comes from three bits, so it is at
    // most 7, and 200 there shows a RenderMap that never updates Current.
    TTileEntry Current{1, 1, 1, 200, 999};
    RenderMap(Context, Planes, Current, Surface);

    // Colour of palette entry e, black outside 1 to 256; e is at most 16 * 7 + 255.
    uint32_t Colours[16 * 7 + 256] = {};
    for (int e = 1; e <= PaletteEntries; ++e) {
        const TPaletteColor& C = Palette.Entry(e);
        // Packs the colour with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: red 1,
        // green 2, blue 3 gives 0x010203.
        Colours[e] = C.Blue + 256u * C.Green + 65536u * C.Red;
    }
    const uint8_t* Tiles = FuzzTiles().Bytes;
    for (int Cell = 0; Cell < MapCells; ++Cell) {
        uint8_t High = Planes.MapHigh[Cell];
        // The high byte holds tile bits 8 and 9 in bits 0 and 1, the palette row in bits 2 to 4
        // and the mirrors in bits 6 (x) and 7 (y). High 0x45 with low 0x10 is tile 272, palette
        // row 1, mirrored in x.
        const uint8_t* Tile = Tiles + (256 * (High & 3) + Planes.MapLow[Cell]) * TileBytes;
        const uint32_t* Row =
            Pixels.data() + (Cell / MapColumns) * 8 * MapSurfaceWidth + (Cell % MapColumns) * 8;
        for (int y = 0; y < 8; ++y, Row += MapSurfaceWidth) {
            int Sy = (High & 0x80) ? 7 - y : y;
            for (int x = 0; x < 8; ++x) {
                int Sx = (High & 0x40) ? 7 - x : x;
                // The pixel value is added to the row's start without being masked to 16 colours,
                // so value 20 in row 1 looks up entry 36, which lies beyond that row.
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
    // Cells are drawn up to the last one, so Current must end up holding that cell's entry. Bit 5
    // plays no part in the pixels above and is checked here alone.
    TTileEntry Last{static_cast<uint8_t>((High >> 6) & 1), static_cast<uint8_t>(High >> 7),
                    static_cast<uint8_t>((High >> 5) & 1), static_cast<uint8_t>((High >> 2) & 7),
                    static_cast<uint16_t>(256 * (High & 3) + Planes.MapLow[MapCells - 1])};
    if (!(Current == Last)) return "render: CurrentEntry does not hold the entry of cell 8,191";
    return "";
}

}  // namespace

std::string CheckLoad(std::span<const uint8_t> Input) {
    TInput In(Input);
    static TSynthetic Rom;
    ReadImage(In, Rom);
    // The order of reads from In is part of the input format: moving this read before the image or
    // after the patches would change what kept inputs and seeds mean.
    uint8_t Seed = In.Byte();
    ApplyPatches(In, Rom.Image);
    const std::vector<uint8_t>& Image = Rom.Image;
    const int64_t Size = static_cast<int64_t>(Image.size());

    static TMapPlanes Previous;
    TPaletteTable PreviousPalette;
    for (int i = 0; i < PlaneSize; ++i) {
        // Planes from an earlier load, given a pattern that depends on Seed. Bytes a stream leaves
        // unwritten, as when an end marker comes early, can then be told apart from zeros.
        Previous.MapLow[i] = static_cast<uint8_t>(Seed + 3 * i);
        Previous.MapHigh[i] = static_cast<uint8_t>(Seed ^ (i >> 5));
    }
    for (int n = 1; n <= PaletteEntries; ++n) {
        PreviousPalette.Entry(n) = TPaletteColor{
            static_cast<uint8_t>(Seed + n), static_cast<uint8_t>(n), static_cast<uint8_t>(Seed)};
    }

    // The load the format gives, with the refusals a careful load makes.
    static TMapPlanes Want;
    // The model decodes on top of the previous planes, so whatever the streams do not reach is
    // expected to keep its previous value.
    Want = Previous;
    std::string Refusal;
    bool EitherWay = false;  // the file ends inside an item after the plane is already complete
    TRefPointers P = RefPointerBlock(Image);
    TRefDecode LowRef, HighRef;
    // Each test guards the next: RefDecode is reached only with a complete pointer block and both
    // offsets before the end of the file. Refusal records the first fault found.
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
    // Only the fact of a refusal is held against the model, not its reason; the message itself has
    // to contain the file name.
    if (!Loaded) {
        if (!NamesFile(Loaded.error()))
            return "refusal does not name the file: \"" + Loaded.error() + "\"";
        if (Refusal.empty() && !EitherWay)
            return "refused a file that loads: \"" + Loaded.error() + "\"";
        return "";
    }
    // Past this point the model decoded both streams, so P, LowRef and HighRef are filled in and
    // can be compared.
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
    // An end marker must be reported as such. A stream cut by the file end has completed its plane
    // if it gets this far, so either EndOfFile or PlaneFull is right for it.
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
    // Both buffers get the same filler because they are compared whole: a byte the encoder writes
    // beyond Length then shows up as a difference from the model's buffer.
    Output.fill(0xA5);
    int32_t Length = EncodeMapPlane(Plane, Output);
    // Must come before the span below, where a negative length cast to size_t would become a huge
    // size.
    if (Length < 1 || Length > MaxEncodedLength) {
        return "stream length " + std::to_string(Length) + " out of range";
    }
    std::span<const uint8_t> Stream(Output.data(), static_cast<size_t>(Length));

    // The model's stream, byte for byte, and nothing written after it.
    static TEncodedBuffer Model;
    Model.fill(0xA5);
    if (RefEncode(Plane, Model.data()) != Length || Model != Output) {
        return "encoder: the stream differs from the one-byte-at-a-time rule";
    }

    TPlane Parsed;
    std::string Failure;
    int Used = ParseEncoderItems(Stream, Parsed, Failure);
    if (Used < 0) return "encoder: " + Failure;
    if (std::memcmp(Parsed, Plane, PlaneSize) != 0) return "encoder: items do not spell the plane";
    // A single 0xFF may follow the items: with Length 100 and Used 99, Stream[99] has to be 0xFF.
    // Anything else left over is a failure.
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
    // Compared with Used rather than Length, since the decoder stops once the plane is full and
    // leaves a trailing 0xFF unread.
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
    // The low bit chooses between saving the planes that came with the image and saving two fresh
    // ones read from the input, low plane first.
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
    // One room has to hold both streams, because the high stream starts right where the low one
    // ends.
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
    } else if (P.LowOffset < P.Start || P.LowOffset >= Size || P.HighOffset < P.Start ||
               P.HighOffset >= Size) {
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
        // The old streams are zeroed before the search so that their space counts as room for the
        // new ones. Overlapping old streams do no harm, as clearing twice gives the same bytes.
        std::fill_n(Cleared.begin() + P.LowOffset, LowRef.Consumed, 0);
        std::fill_n(Cleared.begin() + P.HighOffset, HighRef.Consumed, 0);
        F = RefFirstFit(Cleared, Wanted);
        // An F of 0 means no room. The file then grows by one size class, if there is a larger
        // one, and the search runs again over the image with the zeros appended.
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
    // Where the choice is open a plan is accepted, but only if the model found room too; with F at
    // 0 there is no place to compare it with.
    if (!Refusal.empty() && !(EitherWay && F != 0))
        return "planned a save with a fault: " + Refusal;

    const TSavePlan& Plan = Planned.value();
    const std::vector<uint8_t>& Out = Plan.Image;
    const int64_t OutSize = static_cast<int64_t>(Out.size());
    if (Plan.OriginalSize != Size) return "OriginalSize " + std::to_string(Plan.OriginalSize);
    // Also guarantees that Out and Cleared have the same size, which the comparisons at the end
    // rely on.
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
    // End is one past the last byte, so the bank test uses End - 1; streams that fill a bank to
    // its last byte are still inside it.
    if (Start < P.Start + 0x10 * BankSize || End > OutSize ||
        BankOf(Start, P.Start) != BankOf(End - 1, P.Start)) {
        return "streams " + Hex(Start) + " to " + Hex(End) + " not inside one bank of the file";
    }

    // The new pointers are read back from the planned image by the model, so a wrong bank or
    // address byte shows as a wrong offset.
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
        // Every target byte starts as the inverse of the wanted one, so a byte the stream fails to
        // write cannot match by chance.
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
    // The new streams and pointer bytes were verified above, so they are copied from the result
    // into the expected image. The comparison that follows then judges all the remaining bytes.
    std::copy(Out.begin() + Start, Out.begin() + End, Cleared.begin() + Start);
    for (int64_t Headered : PointerBytes) {
        // The pointer constants count a 512-byte header, which is swapped here for the file's own
        // start: with P.Start at 512 they apply unchanged, with 0 they move down by 512.
        const size_t i = static_cast<size_t>(Headered - 512 + P.Start);
        Cleared[i] = Out[i];
    }
    if (std::memcmp(Out.data(), Cleared.data(), Out.size()) != 0) {
        auto Differ = std::mismatch(Out.begin(), Out.end(), Cleared.begin());
        int64_t i = Differ.first - Out.begin();
        // Bytes past the old end had no earlier value and count as 0, the value growth appends.
        uint8_t Before = i < Size ? Image[static_cast<size_t>(i)] : 0;
        return "byte " + Hex(i) + " is " + Hex(*Differ.first) + ", was " + Hex(Before) +
               (*Differ.second == Before ? " and lies in no area the save may change"
                                         : ", cleared expected");
    }
    return "";
}

}  // namespace vormel::fuzz
