#pragma once
// A read position over an in-memory image of a ROM file. Reads past the end of the image
// deliver no bytes, exactly as a file stream does at its end; seeking anywhere is allowed.

#include <cstddef>
#include <cstdint>
#include <span>

namespace vormel {

struct TRomStream {
    std::span<const uint8_t> Image;
    int64_t Position = 0;
};

inline void Seek(TRomStream& Stream, int64_t Offset) { Stream.Position = Offset; }

// Returns false, leaving Value alone, when the position is outside the image.
inline bool ReadByte(TRomStream& Stream, uint8_t& Value) {
    if (Stream.Position < 0 || Stream.Position >= static_cast<int64_t>(Stream.Image.size())) {
        return false;
    }
    Value = Stream.Image[static_cast<size_t>(Stream.Position++)];
    return true;
}

// Reads a little-endian 16-bit word; bytes past the end read as 0. Returns whether both
// bytes were inside the image.
inline bool ReadWord(TRomStream& Stream, uint16_t& Value) {
    uint8_t Low = 0, High = 0;
    bool Complete = ReadByte(Stream, Low);
    Complete = ReadByte(Stream, High) && Complete;
    Value = static_cast<uint16_t>(Low | (High << 8));
    return Complete;
}

}  // namespace vormel
