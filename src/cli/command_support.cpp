/*
 * Gives the commands one form for their messages and shared checks on the files they read and
 * write. UsageError and Refuse print and return the matching exit status, so a command can end
 * with them in one return statement; Note and Warn only print, and the command goes on. Text
 * passes through TerminalText here, at the moment of printing, so callers hand over names as they
 * are.
 */
#include "cli/command_support.h"

#include <filesystem>
#include <ostream>
#include <system_error>

#include "cli/utf8_text.h"
#include "formats/copier_header.h"
#include "io/core_path.h"
#include "io/file_read.h"
#include "map/number_format.h"
#include "text/refusal_text.h"

namespace vormel {

// The views are read only during the call and their text is copied, so temporaries may be passed.
std::string Join(std::initializer_list<std::string_view> Parts) {
    std::string Text;
    for (std::string_view Part : Parts) Text.append(Part);
    return Text;
}

Result<TGraphicsFile> ReadTilesFile(const std::string& FileName) {
    Result<TGraphicsFile> Graphics = ReadGraphicsFile(FileName, FileName);
    if (!Graphics) return Graphics.failure();
    // Only a file that is too short is refused. A longer one passes, and the caller can report the
    // surplus with NoteUnusedTileBytes.
    if (!Graphics.value().HoldsAllTiles()) {
        return Error{
            FileName + " is " + FormatCount(static_cast<uint64_t>(Graphics.value().FileSize)) +
                " bytes long, but the tiles need 65,536 bytes (1,024 tiles of 8 x 8 one-byte "
                "pixels).",
            TRefusalKind::NothingWritten};
    }
    return Graphics;
}

void NoteUnusedTileBytes(std::ostream& Err, const std::string& FileName,
                         const TGraphicsFile& Graphics) {
    if (!Graphics.HasUnusedBytes()) return;
    Note(Err, FileName + " is " + FormatCount(static_cast<uint64_t>(Graphics.FileSize)) +
                  " bytes long; only its first 65,536 bytes are used, as in the editor.");
}

int UsageError(std::ostream& Err, const std::string& Problem) {
    Err << "vormel-map: " << TerminalText(Problem)
        << "\nTry 'vormel-map --help' for more information.\n";
    return ExitUsage;
}

int Refuse(std::ostream& Err, const Error& Refusal) {
    Err << "vormel-map: " << TerminalText(RefusalText(Refusal)) << "\n";
    return ExitRefused;
}

void Note(std::ostream& Err, const std::string& Text) {
    Err << "vormel-map: note: " << TerminalText(Text) << "\n";
}

void Warn(std::ostream& Err, const std::string& Text) {
    Err << "vormel-map: warning: " << TerminalText(Text) << "\n";
}

// The Error made here is Plain and has no hint, so the message says nothing about what was left
// unwritten. Pass an Error with its kind where that matters.
int Refuse(std::ostream& Err, const std::string& Message) { return Refuse(Err, Error{Message}); }

// The first input that matches is the one named, even if the same file was added under several
// names.
std::optional<Error> TInputFiles::Refusal(const std::string& Output) const {
    for (const std::string& Input : Names) {
        if (IsSameFile(Output, Input)) {
            return Error{"Output file " + Output + " is the input file " + Input + ".",
                         TRefusalKind::NothingWritten};
        }
    }
    return std::nullopt;
}

std::optional<Error> OutputOverInput(const std::string& Output,
                                     std::initializer_list<std::string> Inputs) {
    // The temporary list lives until the end of this statement, and the refusal owns its text, so
    // nothing returned refers to the list.
    return TInputFiles(Inputs).Refusal(Output);
}

}  // namespace vormel
