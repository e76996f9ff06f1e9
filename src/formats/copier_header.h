#pragma once
// The 512-byte copier header that some dumps carry before the LoROM image, told by the size rule
// of map/rom_form.h (a size modulo 1,024 of 512 means a header, a multiple of 1,024 means none):
// splitting a file where its image starts, and making a copy in the other form. Adding and
// stripping work on copies in memory; a refusal names the file and its size, and the input is
// never changed.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "map/rom_form.h"  // THeaderShape, HeaderShapeOfSize: the size rule

namespace vormel {

// The length of the copier header a file of Size bytes has by the rule: 512 when its shape is
// Headered and an image follows the header, otherwise 0. Where the ROM image starts.
int64_t CopierHeaderBytes(int64_t Size);

// A file split where its ROM image starts: Header is empty when CopierHeaderBytes says none.
struct TRomFileParts {
    std::span<const uint8_t> Header;
    std::span<const uint8_t> Image;
};
TRomFileParts SplitAtCopierHeader(std::span<const uint8_t> File);

// What the rule makes of FileName's size, for reports that say which form they read:
// "game.smc has a 512-byte copier header (its size, 524,800 bytes, is 512 more than a multiple
// of 1,024)", "game.sfc has no copier header (its size, 524,288 bytes, is a multiple of 1,024)",
// or "game.bin is taken to have no copier header (its size, 1,000 bytes, is neither a multiple
// of 1,024 nor 512 more than one)"; a file of 512 bytes or fewer has none either.
std::string HeaderFormText(const std::string& FileName, int64_t Size);

// A zero copier header followed by Image. Refuses, unless Force, an image whose size is not a
// multiple of 1,024 (saying so when it looks like it already has a header), and always an empty
// one.
Result<std::vector<uint8_t>> AddCopierHeader(std::span<const uint8_t> Image,
                                             const std::string& FileName, bool Force);

// Image without its first 512 bytes. Refuses, unless Force, a size that is not 512 more than a
// multiple of 1,024, and always a file of 512 bytes or fewer (there would be nothing left).
Result<std::vector<uint8_t>> StripCopierHeader(std::span<const uint8_t> Image,
                                               const std::string& FileName, bool Force);

// Where `add-header` puts the headered copy of FileName: beside it, its name with the extension
// replaced by .smc ("game.sfc" -> "game.smc", "game" -> "game.smc"), or with "-headered.smc"
// when it already ends in .smc in any case ("game.smc" -> "game-headered.smc").
std::string HeaderedCopyName(const std::string& FileName);

// The command line that makes the headered copy, with each file name quoted for the shell when
// it needs it: "vormel-map add-header game.sfc -o game.smc".
std::string AddHeaderCommand(const std::string& FileName);

}  // namespace vormel
