#pragma once
// Reading a structured fuzz input: the plane descriptions and the ROM images the harnesses build
// from the input's bytes (see checks.h for the layout). Every read succeeds: past the end of the
// input it yields zeros.

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "map/tile_entry.h"

namespace vormel::fuzz {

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
void ReadPlane(TInput& In, uint8_t* Plane);

// Our encoder's stream of the plane.
std::vector<uint8_t> EncodeToVector(const uint8_t* Plane);

// The image an input describes, and the planes behind the streams our encoder wrote into it
// (zeros for a raw stream).
struct TSynthetic {
    std::vector<uint8_t> Image;
    TMapPlanes Planes{};
};

// Layout byte: bits 0-2 the size, bits 3-4 how the pointers are chosen, bit 5 the high stream
// directly after the low one, bits 6 and 7 the low and the high stream made by our encoder from a
// plane description rather than taken as raw bytes. Flags byte: bit 0 palette rows from the input;
// bit 1 the same ROM without its copier header, when its size has one.
// Rom's buffers are reused from one input to the next.
void ReadImage(TInput& In, TSynthetic& Rom);

// Up to 32 patches from the rest of the input, each a mode byte, a place, a length and a value.
// Mode bit 0: the place is a bank (byte) and a signed distance from that bank's first byte, so
// that runs can start or end right at a bank boundary; otherwise a 24-bit offset modulo the size.
// Mode bit 1: the length byte counts 64-byte blocks rather than bytes.
void ApplyPatches(TInput& In, std::vector<uint8_t>& Image);

}  // namespace vormel::fuzz
