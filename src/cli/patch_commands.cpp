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
#include "formats/ips_patch.h"
#include "formats/patch_files.h"
#include "io/durable_write.h"
#include "io/file_read.h"
#include "map/number_format.h"
#include "map/rom_layout.h"

namespace vormel {

namespace {

enum class TPatchFormat { Bps, Ips };

constexpr TOption FormatOption{"--format", "bps|ips", "a format: bps or ips"};
constexpr TOption NoteOption{"--note", "TEXT", "a text"};

// Every file a patch is made from or applied to is a ROM file, with the ROM file cap.
constexpr int64_t RomCap = MaxRomFileSize;

std::string Lower(std::string Text) {
    std::transform(Text.begin(), Text.end(), Text.begin(),
                   [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
    return Text;
}

std::optional<TPatchFormat> FormatNamed(const std::string& Name) {
    const std::string Word = Lower(Name);
    if (Word == "bps") return TPatchFormat::Bps;
    if (Word == "ips") return TPatchFormat::Ips;
    return std::nullopt;
}

// The format a patch file's name asks for: its suffix, .bps or .ips in any case.
std::optional<TPatchFormat> FormatOfSuffix(const std::string& FileName) {
    const size_t Dot = FileName.find_last_of("./");
    if (Dot == std::string::npos || FileName[Dot] != '.') return std::nullopt;
    return FormatNamed(FileName.substr(Dot + 1));
}

// Whether Text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsUtf8(const std::string& Text) {
    size_t i = 0;
    while (i < Text.size()) {
        const unsigned char Lead = Text[i];
        int Follow = 0;
        uint32_t Value = 0;
        if (Lead < 0x80) {
            ++i;
            continue;
        } else if (Lead >= 0xC2 && Lead <= 0xDF) {
            Follow = 1;
            Value = Lead & 0x1F;
        } else if (Lead >= 0xE0 && Lead <= 0xEF) {
            Follow = 2;
            Value = Lead & 0x0F;
        } else if (Lead >= 0xF0 && Lead <= 0xF4) {
            Follow = 3;
            Value = Lead & 0x07;
        } else {
            return false;
        }
        if (i + Follow >= Text.size()) return false;
        for (int k = 1; k <= Follow; ++k) {
            const unsigned char Next = Text[i + k];
            if ((Next & 0xC0) != 0x80) return false;
            Value = (Value << 6) | (Next & 0x3F);
        }
        const uint32_t Smallest[] = {0, 0x80, 0x800, 0x10000};
        if (Value < Smallest[Follow] || Value > 0x10FFFF || (Value >= 0xD800 && Value <= 0xDFFF)) {
            return false;
        }
        i += Follow + 1;
    }
    return true;
}

// A patch's note for a terminal: the patch is from outside, and its note may hold anything.
std::string PrintableNote(const std::string& Note) { return TerminalText(Note); }

const char* FormatName(TPatchFormat Format) { return Format == TPatchFormat::Bps ? "BPS" : "IPS"; }

int RunPatch(const TCommandLine& A, std::ostream& Out, std::ostream& Err) {
    const std::string& OriginalName = A.Positional[0];
    const std::string& EditedName = A.Positional[1];
    const std::string& PatchName = *A.Value("-o");
    std::optional<TPatchFormat> Format;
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
    if (Note && *Format == TPatchFormat::Ips) {
        return UsageError(Err, "--note needs a BPS patch: an IPS patch has no room for a note");
    }
    if (Note && !IsUtf8(*Note)) return UsageError(Err, "the --note text is not UTF-8");
    if (auto Clash = OutputOverInput(PatchName, {OriginalName, EditedName})) {
        return Refuse(Err, *Clash);
    }
    Result<std::vector<uint8_t>> Original = ReadWholeFile(OriginalName, RomCap);
    if (!Original) return Refuse(Err, Original.error());
    Result<std::vector<uint8_t>> Edited = ReadWholeFile(EditedName, RomCap);
    if (!Edited) return Refuse(Err, Edited.error());
    const size_t OriginalSize = Original.value().size();
    const size_t EditedSize = Edited.value().size();

    std::vector<uint8_t> Patch;
    if (*Format == TPatchFormat::Bps) {
        Patch = CreateBpsPatch(Original.value(), Edited.value(), Note ? *Note : std::string());
    } else {
        Result<std::vector<uint8_t>> Made =
            CreateIpsPatch(Original.value(), Edited.value(), OriginalName, EditedName);
        if (!Made) return Refuse(Err, Made.error() + " Nothing was written.");
        Patch = std::move(Made.value());
    }
    if (std::max(OriginalSize, EditedSize) - std::min(OriginalSize, EditedSize) ==
        static_cast<size_t>(CopierHeaderSize)) {
        const std::string& Longer = EditedSize > OriginalSize ? EditedName : OriginalName;
        const std::string& Shorter = EditedSize > OriginalSize ? OriginalName : EditedName;
        Err << "vormel-map: warning: " << Longer << " is 512 bytes longer than " << Shorter
            << ": one of them has a copier header and the other not, so the patch holds the "
               "whole file. Give both the same kind first with 'vormel-map add-header' or "
               "'vormel-map strip-header'.\n";
    }
    if (Status Written = WriteOutputFile(PatchName, Patch); !Written) {
        return Refuse(Err, Written.error());
    }
    Out << "Wrote " << PatchName << ": " << (*Format == TPatchFormat::Bps ? "a" : "an") << " "
        << FormatName(*Format) << " patch of " << FormatCount(Patch.size()) << " bytes that turns "
        << OriginalName << " (" << FormatCount(OriginalSize) << " bytes) into " << EditedName
        << " (" << FormatCount(EditedSize) << " bytes)\n";
    if (Original.value() == Edited.value()) {
        Out << "The two files are the same: the patch changes nothing.\n";
    }
    return ExitDone;
}

int RunApply(const TCommandLine& A, std::ostream& Out, std::ostream& Err) {
    const std::string& OriginalName = A.Positional[0];
    const std::string& PatchName = A.Positional[1];
    const std::string& OutputName = *A.Value("-o");
    if (auto Clash = OutputOverInput(OutputName, {OriginalName, PatchName})) {
        return Refuse(Err, *Clash);
    }
    Result<std::vector<uint8_t>> Original = ReadWholeFile(OriginalName, RomCap);
    if (!Original) return Refuse(Err, Original.error());
    Result<std::vector<uint8_t>> Patch = ReadWholeFile(PatchName, PatchFileCap(RomCap));
    if (!Patch) return Refuse(Err, Patch.error());
    const std::vector<uint8_t>& PatchBytes = Patch.value();
    const TPatchNames Names{OriginalName, PatchName};
    auto StartsWith = [&](const char* Magic) {
        const size_t Length = std::strlen(Magic);
        return PatchBytes.size() >= Length && std::memcmp(PatchBytes.data(), Magic, Length) == 0;
    };

    std::vector<uint8_t> Target;
    std::string Note;
    TPatchFormat Format;
    if (StartsWith("BPS1")) {
        Format = TPatchFormat::Bps;
        Result<TBpsResult> Applied = ApplyBpsPatch(Original.value(), PatchBytes, RomCap, Names);
        if (!Applied) return Refuse(Err, Applied.error() + " Nothing was written.");
        Target = std::move(Applied.value().Target);
        Note = std::move(Applied.value().Metadata);
    } else if (StartsWith("PATCH")) {
        Format = TPatchFormat::Ips;
        Result<std::vector<uint8_t>> Applied =
            ApplyIpsPatch(Original.value(), PatchBytes, RomCap, Names);
        if (!Applied) return Refuse(Err, Applied.error() + " Nothing was written.");
        Target = std::move(Applied.value());
    } else {
        return Refuse(Err, "Cannot apply \"" + PatchName +
                               "\": it is neither a BPS patch (\"BPS1\") "
                               "nor an IPS patch (\"PATCH\"). Nothing was written.");
    }
    if (Status Written = WriteOutputFile(OutputName, Target); !Written) {
        return Refuse(Err, Written.error());
    }
    Out << "Wrote " << OutputName << " (" << FormatCount(Target.size())
        << " bytes): " << OriginalName << " with the " << FormatName(Format) << " patch "
        << PatchName;
    Out << (Format == TPatchFormat::Bps ? "; the sizes and the CRC32 of the source, the target and "
                                          "the patch match\n"
                                        : "\n");
    if (!Note.empty()) Out << "Note in the patch: " << PrintableNote(Note) << "\n";
    return ExitDone;
}

}  // namespace

const std::vector<TCommand>& PatchCommands() {
    static const std::vector<TCommand> Commands = {
        {"patch",
         "patch ORIGINAL EDITED -o OUT.bps|OUT.ips [--format bps|ips] [--note TEXT]",
         "make a patch that turns ORIGINAL into EDITED, both compared\n"
         "whole (copier header included); the suffix of OUT or --format\n"
         "chooses BPS or IPS; --note stores a UTF-8 text in a BPS patch",
         2,
         2,
         {OutputOption, FormatOption, NoteOption},
         {"-o"},
         RunPatch,
         AlwaysWritesFiles},
        {"apply",
         "apply ORIGINAL PATCH -o OUT",
         "apply a BPS or IPS patch to ORIGINAL and write the result to OUT;\n"
         "a BPS patch for another file, or a damaged one, is refused",
         2,
         2,
         {OutputOption},
         {"-o"},
         RunApply,
         AlwaysWritesFiles},
    };
    return Commands;
}

}  // namespace vormel
