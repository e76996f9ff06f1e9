#pragma once
// What `vormel-map info` tells about a ROM: whether it has a copier header, its pointer block,
// where both streams lie and how many bytes each uses, its size class, and how much free room
// the save would find; every offset one in the file itself.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "map/plane_decoder.h"
#include "map/rom_layout.h"

namespace vormel {

struct TFreeRun {
    int32_t Offset = 0;  // first byte of the run; 0 with Length 0
    int32_t Length = 0;
};

// The longest run of zero bytes at FreeSpaceStart or later that lies inside one bank up to bank
// 0xFF (a run that crosses a bank boundary counts as two; bytes past FreeSpaceEnd not at all);
// the lowest one among equally long runs. Length 0 when the file has no such zero byte. The save
// can place both streams when their total is at most this length.
TFreeRun LargestFreeRun(std::span<const uint8_t> Image);

struct TRomInfo {
    std::string FileName;
    int64_t Size = 0;
    TPointerBlock Pointers;
    uint32_t LowConsumed = 0;
    uint32_t HighConsumed = 0;
    TDecodeEnd LowEnd = TDecodeEnd::PlaneFull;
    TDecodeEnd HighEnd = TDecodeEnd::PlaneFull;
    TFreeRun Free;
    std::vector<std::string> Notes;  // sentences about the file; none are made so far
};

// Decodes both streams as the first load after start does, in a file with or without the copier
// header. Refuses, with the load's own message, every ROM that a load refuses.
Result<TRomInfo> DescribeRom(std::span<const uint8_t> Image, const std::string& FileName);

// Lines for a person, with offsets and addresses in hexadecimal, and a "Note:" line per note.
std::string FormatRomInfoText(const TRomInfo& Info);

// One JSON object on one line, numbers in decimal: file, size, copier_header (512 or 0, where the
// ROM image starts), size_class, grows_to, bank,
// low_pointer, high_pointer, low_offset, high_offset, low_consumed, high_consumed, low_end,
// high_end, free_offset, free_length, and notes (an array of sentences, often empty).
std::string FormatRomInfoJson(const TRomInfo& Info);

}  // namespace vormel
