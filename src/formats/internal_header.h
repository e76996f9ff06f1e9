#pragma once
// The internal header of a LoROM file: the 32 bytes at ROM $00:FFC0 (file offset 0x81C0 after the
// 512-byte copier header, 0x7FC0 in a file without one, map/rom_form.h) where the cartridge names
// itself. Three of its fields describe the ROM and go stale when a save changes or grows it: the
// ROM-size byte ($FFD7), the checksum complement ($FFDC) and the checksum ($FFDE), both
// little-endian words. The offsets below are those of a headered file; every function here finds
// them in the image's own form by its size.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/result.h"
#include "map/rom_form.h"

namespace vormel {

inline constexpr int64_t InternalHeaderOffset = 0x81C0;  // $00:FFC0
inline constexpr int64_t RomSizeByteOffset = 0x81D7;     // $00:FFD7
inline constexpr int64_t RamSizeByteOffset = 0x81D8;     // $00:FFD8
inline constexpr int64_t ComplementOffset = 0x81DC;      // $00:FFDC, low byte first
inline constexpr int64_t ChecksumOffset = 0x81DE;        // $00:FFDE, low byte first
// The file must hold the header up to the checksum's last byte.
inline constexpr int64_t InternalHeaderEnd = ChecksumOffset + 2;

struct TInternalHeaderFields {
    uint8_t RomSizeByte = 0;
    uint16_t Complement = 0;
    uint16_t Checksum = 0;
    friend bool operator==(const TInternalHeaderFields&, const TInternalHeaderFields&) = default;
};

struct TInternalHeaderCheck {
    TRomForm Form;        // with or without the copier header
    int64_t RomSize = 0;  // the file's size without the copier header
    TInternalHeaderFields Stored;
    TInternalHeaderFields Expected;
};

// The cartridge RAM the header declares at $FFD8: none for 0, 2^n KiB for n of 1 to 7 (2 to
// 128 KiB); std::nullopt for a larger value or an image too short to hold the byte.
std::optional<int64_t> DeclaredCartridgeRam(std::span<const uint8_t> Image);

// The smallest n for which 2^n KiB holds RomSize bytes (0x0C for 3 MiB, 0x09 for 512 KiB).
uint8_t RomSizeByteFor(int64_t RomSize);

// The sum of the ROM's bytes (Image without its copier header, when it has one) modulo 65,536, the
// ROM-size byte counted as RomSizeByte, the complement as 0xFFFF and the checksum as 0x0000. A ROM
// whose size is no power of two is summed as the cartridge's address space repeats it: the largest
// power of two P once, then the rest (itself summed this way) repeated until it fills P again (a 3
// MiB ROM counts its last 1 MiB twice). Precondition: Image reaches InternalHeaderEnd.
uint16_t RomChecksum(std::span<const uint8_t> Image, uint8_t RomSizeByte);

// The three fields as stored and as they should be: the ROM-size byte for the file's ROM size,
// the checksum with that ROM-size byte in place, and its complement (checksum XOR 0xFFFF).
// Refuses, naming FileName, a file too short for the internal header in its form.
Result<TInternalHeaderCheck> CheckInternalHeader(std::span<const uint8_t> Image,
                                                 const std::string& FileName);

// Checks Image as CheckInternalHeader does and writes the expected fields into their five bytes,
// changing nothing else (in a file with or without the copier header). Returns the check made
// before the change. Refuses, as CheckInternalHeader does, a file too short for the header.
Result<TInternalHeaderCheck> FixInternalHeader(std::span<uint8_t> Image,
                                               const std::string& FileName);

// Writes Fields into their five bytes of Image (in its form) and changes nothing else.
// Precondition: Image holds the whole internal header.
void WriteInternalHeaderFields(std::span<uint8_t> Image, const TInternalHeaderFields& Fields);

}  // namespace vormel
