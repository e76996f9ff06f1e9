#include "cli/rom_info.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "cli/utf8_text.h"
#include "formats/copier_header.h"
#include "map/number_format.h"
#include "map/palette.h"
#include "map/rom_load.h"
#include "map/tile_entry.h"

namespace vormel {

namespace {

// The size class name of a file size, or nullptr for a size the save never grows from or to.
const char* SizeClassName(int64_t Size) {
    switch (Size) {
        case SizeClass512K:
            return "512K";
        case SizeClass1M:
            return "1M";
        case SizeClass2M:
            return "2M";
        case SizeClass3M:
            return "3M";
        default:
            return nullptr;
    }
}

std::string SizeClassText(int64_t Size) {
    switch (Size) {
        case SizeClass512K:
            return "512 KiB ROM + header";
        case SizeClass1M:
            return "1 MiB ROM + header";
        case SizeClass2M:
            return "2 MiB ROM + header";
        case SizeClass3M:
            return "3 MiB ROM + header";
        default:
            return "none";
    }
}

const char* EndName(TDecodeEnd End) {
    switch (End) {
        case TDecodeEnd::PlaneFull:
            return "plane_full";
        case TDecodeEnd::EndMarker:
            return "end_marker";
        case TDecodeEnd::EndOfFile:
            return "end_of_file";
    }
    return "";
}

const char* EndText(TDecodeEnd End) {
    switch (End) {
        case TDecodeEnd::PlaneFull:
            return "ends with the plane full";
        case TDecodeEnd::EndMarker:
            return "ends at the end marker 0xCF 0xFF";
        case TDecodeEnd::EndOfFile:
            return "runs into the end of the file";
    }
    return "";
}

// A JSON string of Text. File names on Linux are bytes, not always UTF-8: each byte that is no
// part of a well-formed UTF-8 sequence becomes U+FFFD, so the output is always valid JSON text.
std::string JsonString(const std::string& Text) {
    std::string Quoted = "\"";
    for (size_t At = 0; At < Text.size();) {
        const unsigned char C = static_cast<unsigned char>(Text[At]);
        const size_t Length = Utf8SequenceLength(Text, At);
        if (Length == 0) {
            Quoted += "\\uFFFD";
            ++At;
        } else if (C == '"' || C == '\\') {
            Quoted += '\\';
            Quoted += static_cast<char>(C);
            ++At;
        } else if (C < 0x20) {
            char Escape[8];
            std::snprintf(Escape, sizeof Escape, "\\u%04X", C);
            Quoted += Escape;
            ++At;
        } else {
            Quoted.append(Text, At, Length);
            At += Length;
        }
    }
    return Quoted + "\"";
}

std::string StreamLine(const char* Name, uint8_t Bank, uint16_t Pointer, int32_t Offset,
                       uint32_t Consumed, TDecodeEnd End) {
    return std::string(Name) + FormatRomAddress({Bank, Pointer}) + ", file offset " +
           FormatHex(static_cast<uint32_t>(Offset)) + ": " + FormatCount(Consumed) +
           " bytes consumed (" + FormatHex(Consumed) + "), " + EndText(End) + "\n";
}

}  // namespace

TFreeRun LargestFreeRun(std::span<const uint8_t> Image) {
    TFreeRun Best;
    const int64_t End = FreeSpaceEnd(static_cast<int64_t>(Image.size()));
    for (int64_t BankStart = FreeSpaceStart; BankStart < End; BankStart += BankSize) {
        const int64_t BankEnd = std::min<int64_t>(BankStart + BankSize, End);
        int64_t RunStart = -1;
        for (int64_t At = BankStart; At <= BankEnd; ++At) {
            bool Zero = At < BankEnd && Image[static_cast<size_t>(At)] == 0;
            if (Zero && RunStart < 0) RunStart = At;
            if (!Zero && RunStart >= 0) {
                if (At - RunStart > Best.Length) {
                    Best = {static_cast<int32_t>(RunStart), static_cast<int32_t>(At - RunStart)};
                }
                RunStart = -1;
            }
        }
    }
    return Best;
}

Result<TRomInfo> DescribeRom(std::span<const uint8_t> Image, const std::string& FileName) {
    Result<TLoadedMap> Loaded = LoadFirstMapFromRom(Image, FileName);
    if (!Loaded) return Loaded.failure();
    const TLoadedMap& Map = Loaded.value();
    TRomInfo Info;
    Info.FileName = FileName;
    Info.Size = static_cast<int64_t>(Image.size());
    Info.Pointers = Map.Pointers;
    Info.LowConsumed = Map.LowConsumed;
    Info.HighConsumed = Map.HighConsumed;
    Info.LowEnd = Map.LowEnd;
    Info.HighEnd = Map.HighEnd;
    Info.Free = LargestFreeRun(Image);
    std::string Hint = HeaderlessHint(FileName, Info.Size);
    if (!Hint.empty()) Info.Notes.push_back(Hint);
    return Info;
}

std::string FormatRomInfoText(const TRomInfo& Info) {
    const TPointerBlock& P = Info.Pointers;
    std::string Text = "ROM:            " + Info.FileName + "\n";
    Text += "File size:      " + FormatHex(static_cast<uint64_t>(Info.Size)) + " bytes (" +
            FormatCount(static_cast<uint64_t>(Info.Size)) + "), size class " +
            SizeClassText(Info.Size);
    int64_t Next = NextSizeClass(Info.Size);
    if (Next != Info.Size) {
        Text += ", a save without room grows it to " + FormatHex(static_cast<uint64_t>(Next));
    } else {
        Text += ", never grown";
    }
    Text += "\n";
    Text += "Pointer block:  PlaneBank $" + FormatHex(P.PlaneBank, 2).substr(2) +
            " at 0x25E79, LowPointer $" + FormatHex(P.LowPointer, 4).substr(2) +
            " at 0x25E72, HighPointer $" + FormatHex(P.HighPointer, 4).substr(2) + " at 0x25E8D\n";
    Text += StreamLine("MapLow stream:  ", P.PlaneBank, P.LowPointer, P.LowOffset, Info.LowConsumed,
                       Info.LowEnd);
    Text += StreamLine("MapHigh stream: ", P.PlaneBank, P.HighPointer, P.HighOffset,
                       Info.HighConsumed, Info.HighEnd);
    Text += "Free space:     ";
    // Zero bytes past bank 0xFF are no room: the bank byte cannot name them.
    const std::string UpTo = Info.Size > BankByteEnd ? " up to " + FormatHex(BankByteEnd) : "";
    if (Info.Size <= FreeSpaceStart) {
        Text += "none, the file ends before " + FormatHex(FreeSpaceStart) + "\n";
    } else if (Info.Free.Length == 0) {
        Text += "none, no zero byte from " + FormatHex(FreeSpaceStart) +
                (UpTo.empty() ? " on" : UpTo) + "\n";
    } else {
        Text += "largest zero run inside one bank from " + FormatHex(FreeSpaceStart) + UpTo + ": " +
                FormatCount(static_cast<uint32_t>(Info.Free.Length)) + " bytes (" +
                FormatHex(static_cast<uint32_t>(Info.Free.Length)) + ") at " +
                FormatFileOffset(Info.Free.Offset) + "\n";
    }
    for (const std::string& Note : Info.Notes) Text += "Note:           " + Note + "\n";
    return Text;
}

std::string FormatRomInfoJson(const TRomInfo& Info) {
    const TPointerBlock& P = Info.Pointers;
    const char* ClassName = SizeClassName(Info.Size);
    int64_t Next = NextSizeClass(Info.Size);
    std::string Json = "{";
    Json += "\"file\": " + JsonString(Info.FileName);
    Json += ", \"size\": " + std::to_string(Info.Size);
    Json += ", \"size_class\": " + (ClassName ? JsonString(ClassName) : std::string("null"));
    Json += ", \"grows_to\": " + (Next != Info.Size ? std::to_string(Next) : std::string("null"));
    Json += ", \"bank\": " + std::to_string(P.PlaneBank);
    Json += ", \"low_pointer\": " + std::to_string(P.LowPointer);
    Json += ", \"high_pointer\": " + std::to_string(P.HighPointer);
    Json += ", \"low_offset\": " + std::to_string(P.LowOffset);
    Json += ", \"high_offset\": " + std::to_string(P.HighOffset);
    Json += ", \"low_consumed\": " + std::to_string(Info.LowConsumed);
    Json += ", \"high_consumed\": " + std::to_string(Info.HighConsumed);
    Json += std::string(", \"low_end\": \"") + EndName(Info.LowEnd) + "\"";
    Json += std::string(", \"high_end\": \"") + EndName(Info.HighEnd) + "\"";
    Json += ", \"free_offset\": " + std::to_string(Info.Free.Offset);
    Json += ", \"free_length\": " + std::to_string(Info.Free.Length);
    Json += ", \"notes\": [";
    for (size_t i = 0; i < Info.Notes.size(); ++i) {
        Json += (i > 0 ? ", " : "") + JsonString(Info.Notes[i]);
    }
    Json += "]";
    Json += "}\n";
    return Json;
}

}  // namespace vormel
