/*
 * Writes and parses the header in front of a backup's contents: fixed-width fields, low byte
 * first, then the file's name. The fields carry no tags, so writer and parser must keep the same
 * order and widths. ParseBackup adds to ParseBackupStart the check of the contents' length.
 */
#include "io/backup_header.h"

#include <cstring>

namespace vormel::io {

namespace {

// The marker ends in a line feed and a NUL, so that no text file and no ROM starts with it.
constexpr char Marker[] = "vormel backup copy\n";
constexpr size_t MarkerSize = sizeof Marker;  // with its NUL
constexpr uint32_t Version = 1;
constexpr size_t MaxBaseSize = 4096;
// Marker, version, device, inode, contents size, name length.
constexpr size_t FixedSize = MarkerSize + 4 + 8 + 8 + 8 + 4;

void Put(std::vector<uint8_t>& Into, uint64_t Value, int Bytes) {
    for (int k = 0; k < Bytes; ++k) Into.push_back(static_cast<uint8_t>(Value >> (8 * k)));
}

// Checks no bounds: the caller must have made sure that Bytes more bytes follow At, which it moves
// past them.
uint64_t Take(std::span<const uint8_t> From, size_t& At, int Bytes) {
    uint64_t Value = 0;
    for (int k = 0; k < Bytes; ++k) Value |= uint64_t{From[At + k]} << (8 * k);
    At += static_cast<size_t>(Bytes);
    return Value;
}

}  // namespace

std::vector<uint8_t> BackupHeaderBytes(const TBackupHeader& Header) {
    std::vector<uint8_t> Bytes(Marker, Marker + MarkerSize);
    Put(Bytes, Version, 4);
    Put(Bytes, Header.Device, 8);
    Put(Bytes, Header.Inode, 8);
    Put(Bytes, Header.ContentsSize, 8);
    Put(Bytes, Header.Base.size(), 4);
    Bytes.insert(Bytes.end(), Header.Base.begin(), Header.Base.end());
    return Bytes;
}

std::optional<TParsedBackup> ParseBackup(std::span<const uint8_t> File) {
    std::optional<TParsedBackup> Parsed = ParseBackupStart(File);
    // HeaderSize never exceeds File.size() after a successful parse, so the subtraction cannot
    // wrap.
    if (!Parsed || Parsed->Header.ContentsSize != File.size() - Parsed->HeaderSize) return {};
    return Parsed;
}

std::optional<TParsedBackup> ParseBackupStart(std::span<const uint8_t> File) {
    // This one size check covers every Take below: 20 marker bytes and 32 of numbers, 52 in all.
    if (File.size() < FixedSize || std::memcmp(File.data(), Marker, MarkerSize) != 0) return {};
    size_t At = MarkerSize;
    if (Take(File, At, 4) != Version) return {};
    TParsedBackup Parsed;
    Parsed.Header.Device = Take(File, At, 8);
    Parsed.Header.Inode = Take(File, At, 8);
    Parsed.Header.ContentsSize = Take(File, At, 8);
    const uint64_t BaseSize = Take(File, At, 4);
    // Bounds the stored length before the name is read from File; At is 52 here, so the
    // subtraction cannot wrap.
    if (BaseSize > MaxBaseSize || BaseSize > File.size() - At) return {};
    Parsed.Header.Base.assign(reinterpret_cast<const char*>(File.data() + At), BaseSize);
    At += BaseSize;
    Parsed.HeaderSize = At;
    return Parsed;
}

}  // namespace vormel::io
