#pragma once
// What every command family shares: messages in the companion's form and the guard against an
// output that would overwrite an input.

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/commands.h"
#include "render/graphics_file.h"
#include "text/refusal_text.h"

namespace vormel {

// Text built by appending; GCC 12 at -O3 warns falsely (-Wrestrict) on a literal + a string.
std::string Join(std::initializer_list<std::string_view> Parts);

// Every message of ours on standard error is shown as TerminalText: names and strings taken from
// files and from the command line (a ROM name stored in a Tiled map, a tileset's name, a
// picture's name) reach the terminal without a control character.

// Prints "vormel-map: PROBLEM" and the hint to --help on Err; returns ExitUsage.
int UsageError(std::ostream& Err, const std::string& Problem);

// Prints "vormel-map: PROBLEM HINT CLOSING-SENTENCE" (RefusalText) on Err; returns ExitRefused.
int Refuse(std::ostream& Err, const Error& Refusal);
int Refuse(std::ostream& Err, const std::string& Message);

// Prints "vormel-map: note: TEXT" or "vormel-map: warning: TEXT" on Err.
void Note(std::ostream& Err, const std::string& Text);
void Warn(std::ostream& Err, const std::string& Text);

// Every file a command has read: those named on its command line and those found while reading
// (the external tilesets of a Tiled map), so that no output of the command is written over one
// of them. An output is an input when it is the same file on disk (links followed, another
// spelling of the name, a hard link, a descriptor whose redirect opened it), not only when the
// names are equal.
class TInputFiles {
public:
    TInputFiles(std::initializer_list<std::string> Names) : Names(Names) {}

    void Add(const std::string& Name) { Names.push_back(Name); }

    // The refusal of writing Output when it is one of the inputs ("Output file OUT is the input
    // file IN. Nothing was written."); nullopt when it is none of them.
    std::optional<Error> Refusal(const std::string& Output) const;

private:
    std::vector<std::string> Names;
};

// TInputFiles{Inputs}.Refusal(Output), for a command whose inputs are all on its command line.
std::optional<Error> OutputOverInput(const std::string& Output,
                                     std::initializer_list<std::string> Inputs);

// The tiles of a graphics.bin named on the command line, read as the editor reads them (only the
// first 65,536 bytes); a shorter file is refused with its size. Nothing is printed.
Result<TGraphicsFile> ReadTilesFile(const std::string& FileName);

// The note on Err that only the first 65,536 bytes of a longer graphics.bin are used; nothing
// for a file of exactly that size.
void NoteUnusedTileBytes(std::ostream& Err, const std::string& FileName,
                         const TGraphicsFile& Graphics);

}  // namespace vormel
