// The patch commands: making a BPS or IPS patch between two files, and applying one.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <ostream>

#include "cli/command_families.h"
#include "cli/command_support.h"
#include "cli/utf8_text.h"
#include "formats/bps_patch.h"
#include "formats/copier_header.h"
#include "formats/ips_patch.h"
#include "formats/patch_files.h"
#include "formats/rom_patch.h"
#include "io/durable_write.h"
#include "io/file_read.h"
#include "map/number_format.h"
#include "map/rom_layout.h"

namespace vormel {

namespace {

// Backs the patch and apply commands, which PatchCommands hands out as a table with RunPatch and
// RunApply as handlers. RunPatch settles the format from --format or the output's suffix, reads
// both files, cuts them down to their ROM images unless --whole-file is given, builds the patch in
// memory, warns about a 512-byte difference and then writes. RunApply goes the other way and takes
// the format from the patch's first bytes. Both check names before reading and write their one
// output last, so a refusal on the way leaves the output file untouched.
enum class TPatchFormat { Bps, Ips };

constexpr TOption FormatOption{"--format", "bps|ips", "a format: bps or ips"};
constexpr TOption NoteOption{"--note", "TEXT", "a text"};
// A switch without a value: its value texts are empty, and the handlers ask for it with Has
// instead of Value.
constexpr TOption WholeFileOption{"--whole-file", "", ""};

// Every file a patch is made from or applied to is a ROM file, with the ROM file cap.
constexpr int64_t RomCap = MaxRomFileSize;

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// byte above 127 would be where char is signed.
std::string Lower(std::string Text) {
    std::transform(Text.begin(), Text.end(), Text.begin(),
                   [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
    return Text;
}

// Serves both --format and the file suffix, so "BPS" and "bps" are accepted in either place. Any
// other word, the empty one included, gives nullopt, and the caller words the error.
std::optional<TPatchFormat> FormatNamed(const std::string& Name) {
    const std::string Word = Lower(Name);
    if (Word == "bps") return TPatchFormat::Bps;
    if (Word == "ips") return TPatchFormat::Ips;
    return std::nullopt;
}

// The format a patch file's name asks for: its suffix, .bps or .ips in any case.
std::optional<TPatchFormat> FormatOfSuffix(const std::string& FileName) {
    // Searching for the dot and the slash together keeps a folder's dot from counting as a suffix:
    // in "out.bps/patch" the last match is the slash, so there is no format. In "hack.v2.IPS" the
    // last dot wins and "IPS" is looked up. A name ending in a dot passes an empty word on, which
    // names no format.
    const size_t Dot = FileName.find_last_of("./");
    if (Dot == std::string::npos || FileName[Dot] != '.') return std::nullopt;
    return FormatNamed(FileName.substr(Dot + 1));
}

// A patch's note for a terminal: the patch is from outside, and its note may hold anything.
std::string PrintableNote(const std::string& Note) { return TerminalText(Note); }

// Anything but Bps prints as IPS, so a third format added to the enum needs a case here.
const char* FormatName(TPatchFormat Format) { return Format == TPatchFormat::Bps ? "BPS" : "IPS"; }

// The warning for two files 512 bytes apart in size: what the patch does with the difference.
// Empty when there is nothing to warn of, as when the images of a file with a copier header and
// one without are compared.
std::string HeaderDifferenceWarning(const std::string& OriginalName, int64_t OriginalSize,
                                    const std::string& EditedName, int64_t EditedSize,
                                    TPatchFormat Format, bool WholeFile) {
    // Subtracting the smaller size from the larger lets either file be the longer one. Any other
    // difference, zero included, ends here without a warning.
    if (std::max(OriginalSize, EditedSize) - std::min(OriginalSize, EditedSize) !=
        CopierHeaderSize) {
        return {};
    }
    // The sizes are known to differ by now, so one file is truly the longer and no tie has to be
    // settled.
    const bool EditedLonger = EditedSize > OriginalSize;
    const std::string& Longer = EditedLonger ? EditedName : OriginalName;
    const std::string& Shorter = EditedLonger ? OriginalName : EditedName;
    const int64_t LongerSize = EditedLonger ? EditedSize : OriginalSize;
    const int64_t ShorterSize = EditedLonger ? OriginalSize : EditedSize;
    // By size, a file has a header when it is 512 bytes more than a multiple of 1,024. So
    // 1,049,088 against 1,048,576 bytes is true: the longer file is the same image size plus a
    // header. With 1,048,576 against 1,048,064 it is false, since there the shorter file is the
    // one whose size says header.
    const bool OnlyLongerHasHeader =
        CopierHeaderBytes(LongerSize) > 0 && CopierHeaderBytes(ShorterSize) == 0;
    const std::string Start = Longer + " is 512 bytes longer than " + Shorter;
    // With headers left out, a header on the longer file alone explains the whole difference and
    // the images are equally long. Otherwise the result may surprise: of 1,048,576 and 1,048,064
    // bytes the second loses 512 more, so the images compared differ by 1,024 bytes.
    if (!WholeFile) {
        if (OnlyLongerHasHeader) return {};
        return Start + ", as if only " + Longer +
               " had a copier header, but their sizes say otherwise (" +
               HeaderFormText(Longer, LongerSize) + "; " + HeaderFormText(Shorter, ShorterSize) +
               "), so each was compared as its size says.";
    }
    // In a whole-file comparison a difference that is not a header is ordinary content, which the
    // patch covers like any other change.
    if (!OnlyLongerHasHeader) return {};
    std::string Warning = Start + ": " + Longer + " has a copier header and " + Shorter +
                          " none, and --whole-file compares the files as they are, so the patch " +
                          (EditedLonger ? "also adds the header and fits only a copy without one."
                                        : "also removes the header and fits only a copy with one.");
    // A header put in front shifts every image byte by 512, while IPS records hold bytes for fixed
    // offsets, so nearly all of the image counts as changed.
    if (EditedLonger && Format == TPatchFormat::Ips) {
        Warning += " An IPS patch cannot move bytes, so it holds the whole image again.";
    }
    return Warning +
           " Without --whole-file the patch is made between the ROM images and fits "
           "the game with a copier header or without.";
}

int RunPatch(const TCommandLine& A, std::ostream& Out, std::ostream& Err) {
    const std::string& OriginalName = A.Positional[0];
    const std::string& EditedName = A.Positional[1];
    // Used without a null check, as are the two positional names: this relies on the "-o" entry
    // and the counts of 2 in the PatchCommands table.
    const std::string& PatchName = *A.Value("-o");
    const bool WholeFile = A.Has("--whole-file");
    std::optional<TPatchFormat> Format;
    // --format wins over the suffix, so "out.ips" with --format bps becomes a BPS patch. Past this
    // if and else, Format holds a value, which the later dereferences need.
    if (const std::string* Named = A.Value("--format")) {
        Format = FormatNamed(*Named);
        if (!Format) return UsageError(Err, "--format takes bps or ips, not '" + *Named + "'");
    } else {
        Format = FormatOfSuffix(PatchName);
        if (!Format) {
            return UsageError(Err, "cannot tell the patch format from the name " + PatchName +
                                       ": end it in .bps or .ips, or give --format bps|ips");
        }
    }
    const std::string* Note = A.Value("--note");
    // Note is null when the option is absent, so an empty text still counts as given and is
    // refused for IPS.
    if (Note && *Format == TPatchFormat::Ips) {
        return UsageError(Err, "--note needs a BPS patch: an IPS patch has no room for a note");
    }
    if (Note && !IsUtf8(*Note)) return UsageError(Err, "the --note text is not UTF-8");
    // Has to come before the write, which would otherwise replace one of the files the patch is
    // made from.
    if (auto Clash = OutputOverInput(PatchName, {OriginalName, EditedName})) {
        return Refuse(Err, *Clash);
    }
    Result<std::vector<uint8_t>> Original = ReadWholeFile(OriginalName, RomCap);
    if (!Original) return Refuse(Err, Original.failure());
    Result<std::vector<uint8_t>> Edited = ReadWholeFile(EditedName, RomCap);
    if (!Edited) return Refuse(Err, Edited.failure());
    const int64_t OriginalSize = std::ssize(Original.value());
    const int64_t EditedSize = std::ssize(Edited.value());
    // Shared patches are made between the ROM images, so that they fit any copy of the game.
    const std::span<const uint8_t> From = PatchedPart(Original.value(), WholeFile);
    // From and To are views into Original and Edited, so both vectors must stay alive and
    // unchanged until the last report line.
    const std::span<const uint8_t> To = PatchedPart(Edited.value(), WholeFile);
    // True as soon as one file lost a header. It explains a refusal from CreateIpsPatch, whose
    // sizes would then not match those the user sees on disk.
    const bool HeaderLeftOut = std::ssize(From) != OriginalSize || std::ssize(To) != EditedSize;

    std::vector<uint8_t> Patch;
    if (*Format == TPatchFormat::Bps) {
        Patch = CreateBpsPatch(From, To, Note ? *Note : std::string());
    } else {
        Result<std::vector<uint8_t>> Made = CreateIpsPatch(From, To, OriginalName, EditedName);
        if (!Made) {
            return Refuse(Err, Made.failure()
                                   .With(HeaderLeftOut ? " The sizes are those of the ROM images, "
                                                         "without copier headers."
                                                       : "")
                                   .Leaving(TRefusalKind::NothingWritten));
        }
        Patch = std::move(Made.value());
    }
    // Takes the sizes of the files, not of From and To, because the 512 bytes looked for may
    // already be cut from those. It comes after the patch is made, so a refused patch prints no
    // warning.
    const std::string Warning = HeaderDifferenceWarning(OriginalName, OriginalSize, EditedName,
                                                        EditedSize, *Format, WholeFile);
    if (!Warning.empty()) Warn(Err, Warning);
    if (Status Written = WriteOutputFile(PatchName, Patch); !Written) {
        return Refuse(Err, Written.failure());
    }
    const std::string ImageOf = WholeFile ? "" : "the ROM image of ";
    Out << "Wrote " << PatchName << ": " << (*Format == TPatchFormat::Bps ? "a" : "an") << " "
        << FormatName(*Format) << " patch of " << FormatCount(Patch.size()) << " bytes that turns "
        << ImageOf << OriginalName << " (" << FormatCount(From.size()) << " bytes) into " << ImageOf
        << EditedName << " (" << FormatCount(To.size()) << " bytes)"
        << (WholeFile ? ", both compared as they are, copier headers included" : "") << "\n";
    if (!WholeFile) {
        Out << "Compared without copier headers: " << HeaderFormText(OriginalName, OriginalSize)
            << "; " << HeaderFormText(EditedName, EditedSize)
            << ". The patch fits the game with a copier header or without.\n";
    }
    // The form of std::equal with both ends also compares lengths, so an image that is merely the
    // start of the other does not count as the same. The patch is written all the same and the
    // command succeeds.
    if (std::equal(From.begin(), From.end(), To.begin(), To.end())) {
        Out << (WholeFile ? "The two files" : "The two ROM images")
            << " are the same: the patch changes nothing.\n";
    }
    return ExitDone;
}

// Which part of the original the patch went to, for the report.
std::string AppliedToText(const std::string& OriginalName, int64_t OriginalSize,
                          const std::string& OutputName, const TRomPatchResult& Applied,
                          TPatchFormat Format) {
    // The order of the cases matters: a kept header means the patch went to the image behind it. A
    // file with a header that was not kept was patched whole, and what remains has no header, so
    // file and image are one.
    if (Applied.KeptHeaderBytes > 0) {
        std::string Text = "The patch was applied to the ROM image of " + OriginalName +
                           ", after its 512-byte copier header, which " + OutputName +
                           " keeps byte for byte.";
        // IPS carries no checksum of its source, so a patch made for the other form goes through
        // unnoticed. Hence the hint, which a BPS patch, matched by CRC32, does not need.
        if (Format == TPatchFormat::Ips) {
            Text += " An IPS patch made for the whole file, header included, needs --whole-file.";
        }
        return Text;
    }
    if (CopierHeaderBytes(OriginalSize) > 0) {
        return "The patch was applied to the whole of " + OriginalName +
               ", its copier header included" +
               (Format == TPatchFormat::Bps ? ", the file it was made for." : ".");
    }
    return HeaderFormText(OriginalName, OriginalSize) +
           ": the patch was applied to the whole file.";
}

int RunApply(const TCommandLine& A, std::ostream& Out, std::ostream& Err) {
    const std::string& OriginalName = A.Positional[0];
    const std::string& PatchName = A.Positional[1];
    const std::string& OutputName = *A.Value("-o");
    if (auto Clash = OutputOverInput(OutputName, {OriginalName, PatchName})) {
        return Refuse(Err, *Clash);
    }
    Result<std::vector<uint8_t>> Original = ReadWholeFile(OriginalName, RomCap);
    if (!Original) return Refuse(Err, Original.failure());
    Result<std::vector<uint8_t>> Patch = ReadWholeFile(PatchName, PatchFileCap(RomCap));
    if (!Patch) return Refuse(Err, Patch.failure());
    const std::vector<uint8_t>& PatchBytes = Patch.value();
    const TPatchNames Names{OriginalName, PatchName};
    // The length is tested first, so a file shorter than the magic, even an empty one, is never
    // compared past its end.
    auto StartsWith = [&](const char* Magic) {
        const size_t Length = std::strlen(Magic);
        return PatchBytes.size() >= Length && std::memcmp(PatchBytes.data(), Magic, Length) == 0;
    };

    const bool WholeFile = A.Has("--whole-file");
    // Left unset here: each branch that goes on assigns it, and the last one returns.
    TPatchFormat Format;
    // A placeholder failure, overwritten by both branches that go on.
    Result<TRomPatchResult> Applied = Error{""};
    // The content decides, not the name: a BPS patch called "fix.ips" is still applied as BPS.
    if (StartsWith("BPS1")) {
        Format = TPatchFormat::Bps;
        Applied = ApplyBpsToRomFile(Original.value(), PatchBytes, WholeFile, RomCap, Names);
    } else if (StartsWith("PATCH")) {
        Format = TPatchFormat::Ips;
        Applied = ApplyIpsToRomFile(Original.value(), PatchBytes, WholeFile, RomCap, Names);
    } else {
        return Refuse(Err, Error{"Cannot apply \"" + PatchName +
                                     "\": it is neither a BPS patch (\"BPS1\") nor an IPS "
                                     "patch (\"PATCH\").",
                                 TRefusalKind::NothingWritten});
    }
    // Nothing has been written up to this point, so whatever the failure was, it can be reported
    // as leaving no output.
    if (!Applied) return Refuse(Err, Applied.failure().Leaving(TRefusalKind::NothingWritten));
    // Target and Note refer into Applied, which must not be reassigned before the report is done.
    const std::vector<uint8_t>& Target = Applied.value().Output;
    const std::string& Note = Applied.value().Note;
    if (Status Written = WriteOutputFile(OutputName, Target); !Written) {
        return Refuse(Err, Written.failure());
    }
    Out << "Wrote " << OutputName << " (" << FormatCount(Target.size())
        << " bytes): " << OriginalName << " with the " << FormatName(Format) << " patch "
        << PatchName;
    // The claim of matching checksums is made for BPS alone, and only after ApplyBpsToRomFile has
    // succeeded; an IPS patch has none to compare.
    Out << (Format == TPatchFormat::Bps ? "; the sizes and the CRC32 of the source, the target and "
                                          "the patch match\n"
                                        : "\n");
    Out << AppliedToText(OriginalName, std::ssize(Original.value()), OutputName, Applied.value(),
                         Format)
        << "\n";
    if (!Note.empty()) Out << "Note in the patch: " << PrintableNote(Note) << "\n";
    return ExitDone;
}

}  // namespace

// The table is built on the first call and later calls return the same one, so the reference stays
// valid for callers. The handlers index Positional and dereference -o unchecked, so change an
// entry and its handler together.
const std::vector<TCommand>& PatchCommands() {
    static const std::vector<TCommand> Commands = {
        {"patch",
         "patch ORIGINAL EDITED -o OUT.bps|OUT.ips [--format bps|ips] [--note TEXT] "
         "[--whole-file]",
         "make a patch that turns ORIGINAL into EDITED, their ROM images\n"
         "compared without copier headers (a file 512 bytes more than a\n"
         "multiple of 1,024 has one), so that it fits the game with a\n"
         "header or without; --whole-file compares the files as they are;\n"
         "the suffix of OUT or --format chooses BPS or IPS; --note stores\n"
         "a UTF-8 text in a BPS patch",
         2,
         2,
         {OutputOption, FormatOption, NoteOption, WholeFileOption},
         {"-o"},
         RunPatch,
         AlwaysWritesFiles},
        {"apply",
         "apply ORIGINAL PATCH -o OUT [--whole-file]",
         "apply a BPS or IPS patch to ORIGINAL, with or without a copier\n"
         "header, and write the result to OUT, the header kept: a BPS patch\n"
         "goes to the whole file or to the ROM image, whichever its CRC32\n"
         "names; an IPS patch to the image, or with --whole-file to the\n"
         "whole file (for patches made with --whole-file); a BPS patch for\n"
         "another file, or a damaged one, is refused",
         2,
         2,
         {OutputOption, WholeFileOption},
         {"-o"},
         RunApply,
         AlwaysWritesFiles},
    };
    return Commands;
}

}  // namespace vormel
