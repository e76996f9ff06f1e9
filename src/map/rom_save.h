#pragma once
// Writing the map into a ROM image: clear the old streams, encode both planes, find free room
// from 0x80200 inside one bank (growing the file by one size class when there is none), write
// the streams back to back and point the pointer block at them. A file without the copier header
// is saved in its own form: every offset 512 bytes earlier, and it stays without the header. Works
// on an in-memory image, so a refusal changes nothing; the file itself is written by
// SaveMapToRomFile in one safe step.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "map/plane_encoder.h"
#include "map/rom_form.h"
#include "map/tile_entry.h"

namespace vormel {

// First byte of the first run of Wanted zero bytes at FreeSpaceStart or later whose first and
// last bytes lie in one bank, with the restart at a bank boundary of the first-fit search;
// 0 when there is none. Only banks up to 0xFF are searched (FreeSpaceEnd): the pointer block's
// bank byte cannot name room past them.
int32_t FindFreeSpace(std::span<const uint8_t> Image, int32_t Wanted);

// Appends zero bytes up to the next size class (0x80200 -> 0x100200 -> 0x200200 -> 0x300200, or
// without the copier header 0x80000 -> 0x100000 -> 0x200000 -> 0x300000); any other size is left
// alone.
void ExpandRom(std::vector<uint8_t>& Image);

struct TSavePlan {
    std::vector<uint8_t> Image;  // the whole file as it is to be written
    TRomForm Form;               // with or without the copier header, as the file was and stays
    int64_t OriginalSize = 0;
    bool Grew = false;
    int32_t StreamOffset = 0;  // F: the low stream, the high stream follows it directly
    int32_t LowLength = 0;
    int32_t HighLength = 0;
    int32_t OldLowOffset = 0;  // the old streams that were cleared
    int32_t OldHighOffset = 0;
    uint32_t OldLowLength = 0;
    uint32_t OldHighLength = 0;
};

// Computes the save of Planes into Image (the target file's bytes). The old streams' lengths are
// measured by decoding the target's own streams, so saving twice or into another ROM never clears
// bytes that follow them; each is cleared over its whole measured length, where the streams lie
// (even over the pointer fields, which are written last). Refuses, naming FileName, a file too
// short for the pointer fields or larger than MaxRomFileSize, a pointer field that names no byte
// inside the file (address below 0x8000, offset in the header or past the end), an old stream
// that runs into the end of the file, and a file with no room that cannot grow.
// EncodedLow and EncodedHigh receive the two streams.
Result<TSavePlan> PlanSave(std::vector<uint8_t> Image, const TMapPlanes& Planes,
                           const std::string& FileName, TEncodedBuffer& EncodedLow,
                           TEncodedBuffer& EncodedHigh);

// The save of a ROM file on disk: the file must exist, be a regular file (a symbolic link is
// followed and stays a link) and be writable ("Cannot open file %s" otherwise, before anything is
// written). It is read, planned and written under the lock of our saves of that file
// (io/durable_write.h, RewriteFile), so that a second save waits for the first and then saves
// into what the first one wrote; after 10 s of waiting it is refused ("another program is saving
// it; nothing was written."). The file is written by the durable writer: renamed into place
// with its owner, permission bits and extended attributes, or written in place after a backup
// when its identity cannot move, so any failure leaves the original as it was. A folder in which
// no temporary file can be created is reported. When another program writes or replaces the
// file while it is being saved, the save is refused ("the file changed while it was being saved;
// nothing was written."); so is a file beside which an interrupted save left a backup that
// differs from it (io/interrupted_saves.h).
// BeforeWrite, when given, makes a last change to the planned image (the companion sets the
// internal header's checksum fields in the same write); when it refuses, nothing is written.
using TBeforeWrite = std::function<Status(std::vector<uint8_t>& Image)>;

struct TSaveOptions {
    TBeforeWrite BeforeWrite;
    // The CRC-32 (map/crc32.h) of the whole file as the caller last saw it, for a save that must
    // not write over what another program wrote since (the editor's save into the ROM it loaded):
    // when the file no longer has it, the save is refused ("the file was changed by another
    // program since it was loaded; nothing was written.").
    std::optional<uint32_t> ExpectedCrc32;
};

Result<TSavePlan> SaveMapToRomFile(const std::string& FileName, const TMapPlanes& Planes,
                                   TEncodedBuffer& EncodedLow, TEncodedBuffer& EncodedHigh,
                                   const TSaveOptions& Options = {});

}  // namespace vormel
