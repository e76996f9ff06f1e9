// The checksum command: the internal header's ROM-size byte, checksum and complement, as stored
// and as they should be, and setting them.

#include <ostream>

#include "cli/command_families.h"
#include "cli/command_support.h"
#include "formats/internal_header.h"
#include "io/durable_write.h"
#include "io/file_read.h"
#include "map/number_format.h"
#include "map/rom_layout.h"

namespace vormel {

namespace {

constexpr TOption FixOption{"--fix", "", ""};
constexpr TOption CheckOption{"--check", "", ""};

std::string SizeText(int64_t RomSize) {
    return FormatCount(static_cast<uint64_t>(RomSize)) + " bytes";
}

std::string Verdict(bool Right) { return Right ? "right" : "wrong"; }

bool AllRight(const TInternalHeaderCheck& Check) { return Check.Stored == Check.Expected; }

void PrintCheck(std::ostream& Out, const std::string& RomName, const TInternalHeaderCheck& Check) {
    const TInternalHeaderFields& Stored = Check.Stored;
    const TInternalHeaderFields& Expected = Check.Expected;
    Out << "Internal header of " << RomName << " at " << FormatHex(InternalHeaderOffset)
        << " ($00:FFC0), for " << SizeText(Check.RomSize) << " of ROM after the copier header\n"
        << "  ROM size   ($FFD7): " << FormatHex(Stored.RomSizeByte, 2) << ", should be "
        << FormatHex(Expected.RomSizeByte, 2) << " (" << FormatCount(1ULL << Expected.RomSizeByte)
        << " KiB): " << Verdict(Stored.RomSizeByte == Expected.RomSizeByte) << "\n"
        << "  complement ($FFDC): " << FormatHex(Stored.Complement, 4) << ", should be "
        << FormatHex(Expected.Complement, 4) << ": "
        << Verdict(Stored.Complement == Expected.Complement) << "\n"
        << "  checksum   ($FFDE): " << FormatHex(Stored.Checksum, 4) << ", should be "
        << FormatHex(Expected.Checksum, 4) << ": " << Verdict(Stored.Checksum == Expected.Checksum)
        << "\n";
}

// Reads the ROM (the file a link leads to, checked writable first when it is to be fixed), with
// the identity the replacement checks, as the save does, so that a file changed meanwhile by
// another program is not overwritten.
Result<TFileRead> ReadRom(const std::string& RomName, const std::string& RealName,
                          bool ForWriting) {
    if (ForWriting) {
        Status Writable = CheckWritable(RealName, RomName);
        if (!Writable) return Error{Writable.error()};
    }
    return ReadWholeFileWithIdentity(RealName, RomName, MaxRomFileSize);
}

int RunChecksum(const TCommandLine& A, std::ostream& Out, std::ostream& Err) {
    const std::string& RomName = A.Positional[0];
    const bool Fix = A.Has("--fix");
    if (Fix && A.Has("--check")) {
        return UsageError(Err,
                          "--fix and --check exclude each other: --fix sets the fields, "
                          "--check only reports whether they are right");
    }
    Result<std::string> RealName = ResolveFileName(RomName);
    if (!RealName) return Refuse(Err, RealName.error());
    Result<TFileRead> Read = ReadRom(RomName, RealName.value(), Fix);
    if (!Read) return Refuse(Err, Read.error());
    std::vector<uint8_t>& Image = Read.value().Bytes;
    Result<TInternalHeaderCheck> Check = CheckInternalHeader(Image, RomName);
    if (!Check) {
        return RefuseRom(Err, Check.error() + " Nothing was written.", RomName,
                         static_cast<int64_t>(Image.size()));
    }
    PrintCheck(Out, RomName, Check.value());
    const bool Right = AllRight(Check.value());
    if (A.Has("--check") && !Right) {
        return Refuse(Err, RomName +
                               ": the internal header's fields are wrong; run 'vormel-map "
                               "checksum " +
                               RomName + " --fix' to set them.");
    }
    if (!Fix) return ExitDone;
    if (Right) {
        Out << "Nothing to fix: " << RomName << " was not written.\n";
        return ExitDone;
    }
    if (Result<TInternalHeaderCheck> Fixed = FixInternalHeader(Image, RomName); !Fixed) {
        return RefuseRom(Err, Fixed.error() + " Nothing was written.", RomName,
                         static_cast<int64_t>(Image.size()));
    }
    Status Written = ReplaceFileContents(RealName.value(), Image, RomName, Read.value().Identity);
    if (!Written) return Refuse(Err, Written.error());
    Out << "Fixed: wrote the ROM-size byte, the complement and the checksum (5 bytes) into "
        << RomName << "\n";
    return ExitDone;
}

}  // namespace

const std::vector<TCommand>& ChecksumCommands() {
    static const std::vector<TCommand> Commands = {
        {"checksum",
         "checksum ROM [--fix] [--check]",
         "print the internal header's ROM-size byte ($FFD7), complement\n"
         "($FFDC) and checksum ($FFDE) as stored and as they should be;\n"
         "--fix writes those five bytes and nothing else; --check exits\n"
         "with 1 when any of them is wrong",
         1,
         1,
         {FixOption, CheckOption},
         {},
         RunChecksum,
         [](const TCommandLine& Line) { return Line.Has("--fix"); }},
    };
    return Commands;
}

}  // namespace vormel
