// The copier header commands: a headered copy of a headerless dump, and the reverse.

#include <ostream>

#include "cli/command_families.h"
#include "cli/command_support.h"
#include "formats/copier_header.h"
#include "io/durable_write.h"
#include "io/file_read.h"
#include "map/number_format.h"
#include "map/rom_read.h"

namespace vormel {

namespace {

// Takes no value, so the handlers ask for it with Has and pass the answer on as the bool of
// THeaderChange.
constexpr TOption ForceOption{"--force", "", ""};

using THeaderChange = Result<std::vector<uint8_t>> (*)(std::span<const uint8_t>, const std::string&,
                                                       bool);

// Shared body of both commands. Change gets the input bytes, the input name for its messages and
// the force flag, and returns either a complete new image or a refusal, so the output is touched
// only once the whole result is in memory. Done ends the success line, after the input name.
int RunHeaderChange(const TCommandLine& A, std::ostream& Out, std::ostream& Err,
                    THeaderChange Change, const char* Done) {
    const std::string& InputName = A.Positional[0];
    // Dereferenced unchecked: both table entries below name -o, and a new command using this body
    // must do so too.
    const std::string& OutputName = *A.Value("-o");
    // Comes before the read, so a clash of names is refused before any file is opened.
    if (auto Clash = OutputOverInput(OutputName, {InputName})) return Refuse(Err, *Clash);
    Result<std::vector<uint8_t>> Input = ReadRomFile(InputName);
    if (!Input) return Refuse(Err, Input.failure());
    Result<std::vector<uint8_t>> Changed = Change(Input.value(), InputName, A.Has("--force"));
    if (!Changed) return Refuse(Err, Changed.failure());
    if (Status Written = WriteOutputFile(OutputName, Changed.value()); !Written) {
        return Refuse(Err, Written.failure());
    }
    // The size is that of the result: adding a header to a 1,024-byte ROM reports 1,536 bytes.
    Out << "Wrote " << OutputName << " (" << FormatCount(Changed.value().size())
        << " bytes): " << InputName << " " << Done << "\n";
    return ExitDone;
}

int RunAddHeader(const TCommandLine& A, std::ostream& Out, std::ostream& Err) {
    return RunHeaderChange(A, Out, Err, AddCopierHeader, "after a 512-byte copier header of zeros");
}

int RunStripHeader(const TCommandLine& A, std::ostream& Out, std::ostream& Err) {
    return RunHeaderChange(A, Out, Err, StripCopierHeader, "without its first 512 bytes");
}

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<TCommand>& HeaderCommands() {
    static const std::vector<TCommand> Commands = {
        {"add-header",
         "add-header ROM -o HEADERED [--force]",
         "write a 512-byte copier header of zeros followed by ROM, a\n"
         "dump without one (its size a multiple of 1,024; --force takes\n"
         "any size)",
         1,
         1,
         {OutputOption, ForceOption},
         {"-o"},
         RunAddHeader,
         AlwaysWritesFiles},
        {"strip-header",
         "strip-header ROM -o HEADERLESS [--force]",
         "write ROM without its 512-byte copier header (its size 512 more\n"
         "than a multiple of 1,024; --force takes any size)",
         1,
         1,
         {OutputOption, ForceOption},
         {"-o"},
         RunStripHeader,
         AlwaysWritesFiles},
    };
    return Commands;
}

}  // namespace vormel
