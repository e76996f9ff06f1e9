/*
 * Collects the facts about a ROM image in one TRomInfo record and turns that record into either
 * text lines for a person or a JSON object. DescribeRom lets the map loader find and decode both
 * streams, copies its results, and then scans the same image for its longest zero run. The two
 * formatters read only the record, never the image, so they need a successful DescribeRom first
 * but do not depend on each other. Offsets inside the ROM image pass through the file's form
 * before use, which accounts for a copier header in front of it.
 */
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

struct TSizeClassName {
    // File size with the copier header counted in, so the 512K class is 0x80200 and not 0x80000.
    int64_t HeaderedSize;
    // Short name for the JSON output; Rom is the wording for the text output.
    const char* Name;
    const char* Rom;
};

constexpr TSizeClassName SizeClassNames[] = {{SizeClass512K, "512K", "512 KiB ROM"},
                                             {SizeClass1M, "1M", "1 MiB ROM"},
                                             {SizeClass2M, "2M", "2 MiB ROM"},
                                             {SizeClass3M, "3M", "3 MiB ROM"}};

// The size class of a file size in its form, or nullptr for a size the save never grows from or
// to.
const TSizeClassName* SizeClassOf(int64_t Size) {
    // Both forms of a file are brought to the headered size first, so one table row serves both:
    // 0x80000 without a header and 0x80200 with one are the same class.
    const int64_t Headered = RomFormOfSize(Size).AsHeadered(Size);
    for (const TSizeClassName& Class : SizeClassNames) {
        if (Class.HeaderedSize == Headered) return &Class;
    }
    return nullptr;
}

std::string SizeClassText(int64_t Size) {
    const TSizeClassName* Class = SizeClassOf(Size);
    if (Class == nullptr) return "none";
    // The form is taken from the size again because the class alone no longer tells whether the
    // file has a header.
    return RomFormOfSize(Size).Headerless() ? Class->Rom : Class->Rom + std::string(" + header");
}

// "512 bytes, before the ROM image at 0x200", or for a file without one "none, ..." with the
// command that makes a copy with one.
std::string CopierHeaderText(const TRomInfo& Info) {
    if (!Info.Pointers.Form.Headerless()) {
        return FormatCount(CopierHeaderSize) + " bytes, before the ROM image at " +
               FormatHex(CopierHeaderSize);
    }
    return "none, no copier header: the ROM image starts at 0x0 and every offset here is one in "
           "this file (a copy with the header: " +
           AddHeaderCommand(Info.FileName) + ")";
}

// These names go into the JSON between quotes without passing through JsonString, so they must
// hold no quote, backslash or control character. The final return covers only a value outside the
// enumerators.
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

// Wording that completes the sentence StreamLine builds, so each text has to read on after "bytes
// consumed (...), ".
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
        // Unsigned, because where char is signed a byte of 0x80 or more would be negative and pass
        // the test for control characters below.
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

// Name is the complete label with its colon and padding; the callers pad it to 16 characters so
// that the values line up with the other text lines.
std::string StreamLine(const char* Name, uint8_t Bank, uint16_t Pointer, int32_t Offset,
                       uint32_t Consumed, TDecodeEnd End) {
    return std::string(Name) + FormatRomAddress({Bank, Pointer}) + ", file offset " +
           FormatHex(static_cast<uint32_t>(Offset)) + ": " + FormatCount(Consumed) +
           " bytes consumed (" + FormatHex(Consumed) + "), " + EndText(End) + "\n";
}

}  // namespace

TFreeRun LargestFreeRun(std::span<const uint8_t> Image) {
    TFreeRun Best;
    const int64_t Size = static_cast<int64_t>(Image.size());
    const int64_t End = FreeSpaceEnd(Size);
    // Each pass covers one bank, which holds only while FreeSpaceStart lies on a bank boundary. If
    // the start is not below End, no pass runs and the result stays at offset 0, length 0.
    for (int64_t BankStart = RomFormOfSize(Size).At(FreeSpaceStart); BankStart < End;
         BankStart += BankSize) {
        // The last bank may be cut short by End.
        const int64_t BankEnd = std::min<int64_t>(BankStart + BankSize, End);
        // -1 means no run is open. It is set anew for each bank, so a run never carries over a
        // bank boundary.
        int64_t RunStart = -1;
        // Goes one step past the bank's last byte on purpose. At BankEnd the test below yields
        // false without reading the image, which closes a run that reaches the end: zeros in the
        // last three bytes are counted there as BankEnd - (BankEnd - 3) = 3.
        for (int64_t At = BankStart; At <= BankEnd; ++At) {
            bool Zero = At < BankEnd && Image[static_cast<size_t>(At)] == 0;
            if (Zero && RunStart < 0) RunStart = At;
            if (!Zero && RunStart >= 0) {
                // Strictly greater, so the first and therefore lowest of equally long runs is
                // kept.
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
    // A reference into Loaded, which must stay alive until the fields are copied.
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
    return Info;
}

std::string FormatRomInfoText(const TRomInfo& Info) {
    const TPointerBlock& P = Info.Pointers;
    std::string Text = "ROM:            " + Info.FileName + "\n";
    Text += "File size:      " + FormatHex(static_cast<uint64_t>(Info.Size)) + " bytes (" +
            FormatCount(static_cast<uint64_t>(Info.Size)) + "), size class " +
            SizeClassText(Info.Size);
    int64_t Next = NextSizeClass(Info.Size);
    // NextSizeClass giving back the same size means the file does not grow; the JSON output writes
    // null for this case.
    if (Next != Info.Size) {
        Text += ", a save without room grows it to " + FormatHex(static_cast<uint64_t>(Next));
    } else {
        Text += ", never grown";
    }
    Text += "\n";
    Text += "Copier header:  " + CopierHeaderText(Info) + "\n";
    const TRomForm Form = P.Form;
    // FormatHex puts 0x in front, and substr(2) drops it so that the SNES notation with $ can take
    // its place: bank 5 becomes 0x05 and then $05.
    Text += "Pointer block:  PlaneBank $" + FormatHex(P.PlaneBank, 2).substr(2) + " at " +
            FormatHex(Form.At(PlaneBankOffset)) + ", LowPointer $" +
            FormatHex(P.LowPointer, 4).substr(2) + " at " + FormatHex(Form.At(LowPointerOffset)) +
            ", HighPointer $" + FormatHex(P.HighPointer, 4).substr(2) + " at " +
            FormatHex(Form.At(HighPointerOffset)) + "\n";
    Text += StreamLine("MapLow stream:  ", P.PlaneBank, P.LowPointer, P.LowOffset, Info.LowConsumed,
                       Info.LowEnd);
    Text += StreamLine("MapHigh stream: ", P.PlaneBank, P.HighPointer, P.HighOffset,
                       Info.HighConsumed, Info.HighEnd);
    Text += "Free space:     ";
    // Zero bytes past bank 0xFF are no room: the bank byte cannot name them.
    const int64_t LastBankEnd = Form.At(BankByteEnd);
    const int64_t FreeStart = Form.At(FreeSpaceStart);
    // Filled only when the file goes on past bank 0xFF. It starts with a space so that it can be
    // appended as it is.
    const std::string UpTo = Info.Size > LastBankEnd ? " up to " + FormatHex(LastBankEnd) : "";
    // Has to be tested before the run length, which is 0 here as well; otherwise a file too short
    // to have the area would be reported as one without zero bytes in it.
    if (Info.Size <= FreeStart) {
        Text += "none, the file ends before " + FormatHex(FreeStart) + "\n";
    } else if (Info.Free.Length == 0) {
        Text += "none, no zero byte from " + FormatHex(FreeStart) + (UpTo.empty() ? " on" : UpTo) +
                "\n";
    } else {
        Text += "largest zero run inside one bank from " + FormatHex(FreeStart) + UpTo + ": " +
                FormatCount(static_cast<uint32_t>(Info.Free.Length)) + " bytes (" +
                FormatHex(static_cast<uint32_t>(Info.Free.Length)) + ") at " +
                FormatFileOffset(Info.Free.Offset, Form.ImageStart) + "\n";
    }
    for (const std::string& Note : Info.Notes) Text += "Note:           " + Note + "\n";
    return Text;
}

std::string FormatRomInfoJson(const TRomInfo& Info) {
    const TPointerBlock& P = Info.Pointers;
    const TSizeClassName* Class = SizeClassOf(Info.Size);
    int64_t Next = NextSizeClass(Info.Size);
    std::string Json = "{";
    Json += "\"file\": " + JsonString(Info.FileName);
    Json += ", \"size\": " + std::to_string(Info.Size);
    Json += ", \"copier_header\": " + std::to_string(P.Form.ImageStart);
    // A size outside the table gives a bare null, not a quoted string.
    Json += ", \"size_class\": " + (Class ? JsonString(Class->Name) : std::string("null"));
    Json += ", \"grows_to\": " + (Next != Info.Size ? std::to_string(Next) : std::string("null"));
    Json += ", \"bank\": " + std::to_string(P.PlaneBank);
    Json += ", \"low_pointer\": " + std::to_string(P.LowPointer);
    Json += ", \"high_pointer\": " + std::to_string(P.HighPointer);
    Json += ", \"low_offset\": " + std::to_string(P.LowOffset);
    Json += ", \"high_offset\": " + std::to_string(P.HighOffset);
    Json += ", \"low_consumed\": " + std::to_string(Info.LowConsumed);
    Json += ", \"high_consumed\": " + std::to_string(Info.HighConsumed);
    // Starting from a std::string is required, since two character pointers cannot be added.
    Json += std::string(", \"low_end\": \"") + EndName(Info.LowEnd) + "\"";
    Json += std::string(", \"high_end\": \"") + EndName(Info.HighEnd) + "\"";
    // An offset of 0 together with length 0 means there is no run, so a reader has to check
    // free_length first.
    Json += ", \"free_offset\": " + std::to_string(Info.Free.Offset);
    Json += ", \"free_length\": " + std::to_string(Info.Free.Length);
    Json += ", \"notes\": [";
    for (size_t i = 0; i < Info.Notes.size(); ++i) {
        // The separator goes before every note but the first, so no comma trails and an empty list
        // gives [].
        Json += (i > 0 ? ", " : "") + JsonString(Info.Notes[i]);
    }
    Json += "]";
    // The only raw line feed in the output: JsonString escapes those in file names and notes,
    // which keeps the object on one line.
    Json += "}\n";
    return Json;
}

}  // namespace vormel
