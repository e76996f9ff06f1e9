// The checksum command: the internal header's ROM-size byte, checksum and complement, as stored
// and as they should be, and setting them.

#include <ostream>

#include "cli/command_families.h"
#include "cli/command_support.h"
#include "formats/copier_header.h"
#include "formats/internal_header.h"
#include "io/durable_write.h"
#include "io/file_read.h"
#include "io/shell_word.h"
#include "map/number_format.h"
#include "map/rom_layout.h"

namespace vormel {

namespace {

// The empty ValueName makes these flags: the parser leaves the next word alone, so in "checksum
// --fix a.smc" the ROM is a.smc.
constexpr TOption FixOption{"--fix", "", ""};
constexpr TOption CheckOption{"--check", "", ""};

std::string SizeText(int64_t RomSize) {
    return FormatCount(static_cast<uint64_t>(RomSize)) + " bytes";
}

std::string Verdict(bool Right) { return Right ? "right" : "wrong"; }

// One wrong field is enough to make this false. Both the exit status of --check and the decision
// of --fix to write rest on it.
bool AllRight(const TInternalHeaderCheck& Check) { return Check.Stored == Check.Expected; }

// The command that sets the fields, as it is typed in this system's shell.
std::string FixCommand(const std::string& RomName) {
    return "vormel-map checksum " + ShellWord(RomName) + " --fix";
}

// The size byte is an exponent: the size in KiB is 2 to its power, so $09 reads as 512 KiB and $0A
// as 1024 KiB. The offset printed first is the header's place in this file, which depends on
// whether a copier header comes before the ROM.
void PrintCheck(std::ostream& Out, const std::string& RomName, const TInternalHeaderCheck& Check) {
    const TInternalHeaderFields& Stored = Check.Stored;
    const TInternalHeaderFields& Expected = Check.Expected;
    Out << "Internal header of " << RomName << " at "
        << FormatHex(Check.Form.At(InternalHeaderOffset)) << " ($00:FFC0), for "
        << SizeText(Check.RomSize) << " of ROM "
        << (Check.Form.Headerless() ? "(no copier header)" : "after the copier header") << "\n"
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

// The fields of Image checked and printed, with the refusal of an image that has no internal
// header to check.
Result<TInternalHeaderCheck> CheckAndPrint(const std::vector<uint8_t>& Image,
                                           const std::string& RomName, std::ostream& Out) {
    Result<TInternalHeaderCheck> Check = CheckInternalHeader(Image, RomName);
    // Leaving fills in the closing sentence only for a Plain refusal; one that already says what
    // it left untouched keeps its own.
    if (!Check) return Check.failure().Leaving(TRefusalKind::NothingWritten);
    // Printed before the caller changes anything, so with --fix the report shows the fields as
    // they were found.
    PrintCheck(Out, RomName, Check.value());
    return Check;
}

// checksum --fix: read, checked, fixed and written under the lock of our saves of the file, as
// the map's save is, so that a save running at the same time keeps its changes and ours.
int FixChecksum(const std::string& RomName, std::ostream& Out, std::ostream& Err) {
    // The resolved name goes to the calls that work on the file, while RomName stays as typed for
    // what the user reads.
    Result<std::string> RealName = ResolveFileName(RomName);
    if (!RealName) return Refuse(Err, RealName.failure());
    // Asked before the file is read, so that a file found not to be writable is refused without a
    // report printed first.
    if (Status Writable = CheckWritable(RealName.value(), RomName); !Writable) {
        return Refuse(Err, Writable.failure());
    }
    // Set inside Fix and read after RewriteFile, whose success alone does not tell a kept file
    // from a written one.
    bool AlreadyRight = false;
    // RewriteFile calls this with the file's bytes and acts on the answer: Keep leaves the file
    // alone, Write stores the changed Image, and a refusal ends the run. The check is made on the
    // very bytes that are then fixed, not on an earlier read. The report is already on Out when
    // the write starts, so a write that fails comes after it.
    auto Fix = [&](std::vector<uint8_t>& Image) -> Result<TRewrite> {
        Result<TInternalHeaderCheck> Check = CheckAndPrint(Image, RomName, Out);
        if (!Check) return Check.failure();
        AlreadyRight = AllRight(Check.value());
        if (AlreadyRight) return TRewrite::Keep;
        // The fix is made in Image itself, which is what gets written; the returned value is
        // looked at only for a refusal.
        if (Result<TInternalHeaderCheck> Fixed = FixInternalHeader(Image, RomName); !Fixed) {
            return Fixed.failure().Leaving(TRefusalKind::NothingWritten);
        }
        return TRewrite::Write;
    };
    Status Written = RewriteFile(RealName.value(), RomName, Fix, {.MaxBytes = MaxRomFileSize});
    if (!Written) return Refuse(Err, Written.failure());
    if (AlreadyRight) {
        Out << "Nothing to fix: " << RomName << " was not written.\n";
        // The table entry below says that --fix writes files. This value overrides that for
        // ReportStatus, so a report that cannot be printed ends in ExitRefused and not in the
        // status claiming that files were written.
        return DoneWritingNothing;
    }
    Out << "Fixed: wrote the ROM-size byte, the complement and the checksum (5 bytes) into "
        << RomName << "\n";
    return ExitDone;
}

int RunChecksum(const TCommandLine& A, std::ostream& Out, std::ostream& Err) {
    // Positional[0] exists because the table entry asks for exactly one word and the parser has
    // refused any other number.
    const std::string& RomName = A.Positional[0];
    // Settled before the file is touched, so the mistake is reported as a usage problem even when
    // the ROM does not exist.
    if (A.Has("--fix") && A.Has("--check")) {
        return UsageError(Err,
                          "--fix and --check exclude each other: --fix sets the fields, "
                          "--check only reports whether they are right");
    }
    if (A.Has("--fix")) return FixChecksum(RomName, Out, Err);
    Result<std::vector<uint8_t>> Image = ReadWholeFile(RomName, MaxRomFileSize);
    if (!Image) return Refuse(Err, Image.failure());
    Result<TInternalHeaderCheck> Check = CheckAndPrint(Image.value(), RomName, Out);
    if (!Check) return Refuse(Err, Check.failure());
    // The full report has gone to Out by now; this adds the refusal on Err and the failing status.
    // Without --check, wrong fields are only reported and the command still ends in ExitDone.
    if (A.Has("--check") && !AllRight(Check.value())) {
        return Refuse(Err, RomName + ": the internal header's fields are wrong; " +
                               FixCommand(RomName) + " sets them.");
    }
    return ExitDone;
}

}  // namespace

const std::vector<TCommand>& ChecksumCommands() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. The entry is filled by position: the two 1s are the least and the greatest number of
    // file names, and the empty braces mean that no option is required.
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
