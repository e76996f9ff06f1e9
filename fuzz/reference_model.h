#pragma once
// The format as an independent model, written from its description and nothing else, for
// comparison with the code under test: the pointer block, the decoder, the encoder, the palette
// rows and the search for room.

#include <cstdint>
#include <span>

#include "map/palette.h"

namespace vormel::fuzz {

// Where bank 0 starts in a file of Size bytes: at 0 in a dump without the copier header (a size
// that is a positive multiple of 1,024), after the 512-byte header in a file of any other size.
int64_t RefImageStart(int64_t Size);

struct TRefPointers {
    int64_t Start = 0;  // RefImageStart of the file
    uint8_t Bank = 0;
    uint16_t Low = 0;
    uint16_t High = 0;
    int64_t LowOffset = 0;
    int64_t HighOffset = 0;
    bool Complete = false;
};

// The pointer fields of Image, at their places in its form; bytes past its end read as 0.
TRefPointers RefPointerBlock(std::span<const uint8_t> Image);

struct TRefDecode {
    uint32_t Consumed = 0;
    int Produced = 0;
    bool EndOfFile = false;  // a read fell outside the file
    bool EndMarker = false;
};

// Decodes the stream at Offset of Image into Plane, writing no byte past the plane.
TRefDecode RefDecode(std::span<const uint8_t> Image, int64_t Offset, uint8_t* Plane);

// The encoder's rule one byte at a time, as its state machine over start, run and literal, with
// a run of exactly 80 bytes 0xFF after the first item written as a run of 79 and a literal of 1.
// Writes the stream into Output from index 0 and returns its length; nothing after it.
int32_t RefEncode(const uint8_t* Plane, uint8_t* Output);

// Previous with entries 1 to 255 cleared and the four palette rows of Image read over it.
TPaletteTable RefPalette(std::span<const uint8_t> Image, const TPaletteTable& Previous);

// The bank a file offset lies in, in a file whose bank 0 starts at Start.
int64_t BankOf(int64_t Offset, int64_t Start);

// First byte of the first run of Wanted zero bytes from bank 0x10 on (0x80200 with the header)
// that lies inside one bank; 0 when there is none.
int64_t RefFirstFit(std::span<const uint8_t> Image, int64_t Wanted);

}  // namespace vormel::fuzz
