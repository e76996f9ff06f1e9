/*
 * Judges from a file's size alone whether a 512-byte copier header stands before its ROM image,
 * and adds or removes that header on copies in memory. The size rule comes from HeaderShapeOfSize;
 * the code here also asks that an image follow the header, and splitting and the report text build
 * on that answer. Adding and stripping first refuse what cannot be done at all, then, unless
 * forced, what the size makes doubtful. The functions share no state. The naming code at the end
 * only builds text and touches no file.
 */
#include "formats/copier_header.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "io/core_path.h"
#include "io/shell_word.h"
#include "map/number_format.h"
#include "map/rom_layout.h"
#include "text/nothing_written.h"

namespace vormel {

namespace {

std::string SizeText(const std::string& FileName, int64_t Size) {
    return FileName + " is " + FormatCount(static_cast<uint64_t>(Size)) + " bytes long";
}

// Compares without regard to case. The casts to unsigned char are needed because std::tolower is
// undefined for the negative values that a char of a non-ASCII name can have.
bool EndsWithSmc(std::string_view Name) {
    if (Name.size() < 4) return false;
    std::string_view End = Name.substr(Name.size() - 4);
    return End[0] == '.' && std::tolower(static_cast<unsigned char>(End[1])) == 's' &&
           std::tolower(static_cast<unsigned char>(End[2])) == 'm' &&
           std::tolower(static_cast<unsigned char>(End[3])) == 'c';
}

}  // namespace

// The second condition matters for a file of exactly 512 bytes: its size has the headered shape,
// but no image follows, so the answer is 0. A file of 524,800 bytes gives 512.
int64_t CopierHeaderBytes(int64_t Size) {
    return HeaderShapeOfSize(Size) == THeaderShape::Headered && Size > CopierHeaderSize
               ? CopierHeaderSize
               : 0;
}

// Both parts are views into File and own nothing, so its bytes must outlive them. A length of 512
// comes back only for a larger file, which keeps the split in range.
TRomFileParts SplitAtCopierHeader(std::span<const uint8_t> File) {
    const size_t HeaderBytes = static_cast<size_t>(CopierHeaderBytes(std::ssize(File)));
    return {File.first(HeaderBytes), File.subspan(HeaderBytes)};
}

std::string HeaderFormText(const std::string& FileName, int64_t Size) {
    // Opens a parenthesis that the ending chosen in each branch below closes.
    const std::string Its = " (its size, " + FormatCount(static_cast<uint64_t>(Size)) + " bytes, ";
    const THeaderShape Shape = HeaderShapeOfSize(Size);
    if (CopierHeaderBytes(Size) > 0) {
        return FileName + " has a 512-byte copier header" + Its +
               "is 512 more than a multiple of 1,024)";
    }
    if (Shape == THeaderShape::Headerless) {
        return FileName + " has no copier header" + Its + "is a multiple of 1,024)";
    }
    // The headered shape gets this far only when no image follows the header, as at 512 bytes.
    // Otherwise the size fits neither form, as with 1,000.
    const char* Why = Shape == THeaderShape::Headered
                          ? "leaves nothing after one)"
                          : "is neither a multiple of 1,024 nor 512 more than one)";
    return FileName + " is taken to have no copier header" + Its + Why;
}

Result<std::vector<uint8_t>> AddCopierHeader(std::span<const uint8_t> Image,
                                             const std::string& FileName, bool Force) {
    const int64_t Size = static_cast<int64_t>(Image.size());
    // Tested before Force is looked at, so forcing cannot get past it: the result, header
    // included, may not exceed MaxRomFileSize.
    if (Size > MaxRomFileSize - CopierHeaderSize) {
        return Error{SizeText(FileName, Size) + ", too large for a ROM with a copier header.",
                     TRefusalKind::NothingWritten};
    }
    if (Size == 0) {
        return Error{SizeText(FileName, Size) +
                         ": it is empty, there is no ROM image to put a header before.",
                     TRefusalKind::NothingWritten};
    }
    // Force skips only these judgements by size; the two refusals above hold regardless.
    if (!Force) {
        THeaderShape Shape = HeaderShapeOfSize(Size);
        if (Shape == THeaderShape::Headered) {
            return Error{NothingWrittenBut(SizeText(FileName, Size) +
                                               ", 512 more than a multiple of 1,024: it looks like "
                                               "it already has its 512-byte copier header.",
                                           "--force adds one anyway.")};
        }
        if (Shape != THeaderShape::Headerless) {
            return Error{NothingWrittenBut(SizeText(FileName, Size) +
                                               ", not a multiple of 1,024 as a ROM image without "
                                               "a copier header is.",
                                           "--force adds the header anyway.")};
        }
    }
    std::vector<uint8_t> Headered(static_cast<size_t>(CopierHeaderSize), 0);
    Headered.insert(Headered.end(), Image.begin(), Image.end());
    return Headered;
}

Result<std::vector<uint8_t>> StripCopierHeader(std::span<const uint8_t> Image,
                                               const std::string& FileName, bool Force) {
    const int64_t Size = static_cast<int64_t>(Image.size());
    // Holds even with Force: it keeps the iterator arithmetic at the end within Image and leaves
    // at least one byte in the result.
    if (Size <= CopierHeaderSize) {
        return Error{
            SizeText(FileName, Size) + ": nothing would be left after a 512-byte copier header.",
            TRefusalKind::NothingWritten};
    }
    if (!Force && HeaderShapeOfSize(Size) != THeaderShape::Headered) {
        std::string Why = HeaderShapeOfSize(Size) == THeaderShape::Headerless
                              ? ", a multiple of 1,024: it looks like it has no copier header."
                              : ", not 512 more than a multiple of 1,024 as a file with a "
                                "512-byte copier header is.";
        return Error{NothingWrittenBut(SizeText(FileName, Size) + Why,
                                       "--force strips the first 512 bytes anyway.")};
    }
    return std::vector<uint8_t>(Image.begin() + CopierHeaderSize, Image.end());
}

std::string HeaderedCopyName(const std::string& FileName) {
    // Where the name itself starts, after the system's folder separators ("\\" too on Windows).
    const size_t NameStart = FileName.size() - CoreName(CorePath(FileName).filename()).size();
    // Only the name is tested, not its folders. The last four characters are dropped whatever
    // their case, so "game.SMC" becomes "game-headered.smc".
    if (EndsWithSmc(std::string_view(FileName).substr(NameStart))) {
        return FileName.substr(0, FileName.size() - 4) + "-headered.smc";
    }
    // The extension is the last dot's part of the name itself; a leading dot starts no extension.
    const size_t Dot = FileName.rfind('.');
    // A dot before NameStart belongs to a folder: in "my.dir/game" the dot is at 2 and the name
    // starts at 7, so .smc is appended. A dot exactly at NameStart leads the name, and ".game"
    // becomes ".game.smc".
    if (Dot != std::string::npos && Dot > NameStart) return FileName.substr(0, Dot) + ".smc";
    return FileName + ".smc";
}

std::string AddHeaderCommand(const std::string& FileName) {
    return "vormel-map add-header " + ShellWord(FileName) + " -o " +
           ShellWord(HeaderedCopyName(FileName));
}

}  // namespace vormel
