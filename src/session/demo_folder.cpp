/*
 * Finds or makes a folder that can hold the demo ROM and its graphics, and returns the ROM's path.
 * For each candidate name both files are classified before anything is created or written, so a
 * folder with foreign content is passed over untouched. Files that already equal the demo's are
 * reused, which makes a second call return the same folder while they stay unchanged.
 */
#include "session/demo_folder.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "demo/demo_data.h"
#include "io/core_path.h"
#include "io/durable_write.h"
#include "io/file_read.h"
#include "render/graphics_file.h"

namespace vormel {

namespace {

// Base itself counts as number 1, so the last name tried is Base followed by " (99)".
constexpr int FoldersTried = 99;
constexpr char DemoRomName[] = "demo.smc";

enum class TFound { Missing, Ours, Other };

// Whether Name holds exactly Bytes, nothing, or something else (the user's, or no file at all).
TFound WhatIsAt(const std::string& Name, const std::vector<uint8_t>& Bytes) {
    std::error_code Failure;
    // symlink_status does not follow a link, so a link under a demo file's name counts as Other
    // even when its target holds the right bytes. A failed status query also ends as Other, not as
    // Missing.
    const auto Status = std::filesystem::symlink_status(CorePath(Name), Failure);
    if (Status.type() == std::filesystem::file_type::not_found) return TFound::Missing;
    if (Status.type() != std::filesystem::file_type::regular) return TFound::Other;
    Result<std::vector<uint8_t>> Held = ReadWholeFile(Name, static_cast<int64_t>(Bytes.size()));
    // A file that cannot be read counts as Other, so it is never taken for the demo's.
    return Held && Held.value() == Bytes ? TFound::Ours : TFound::Other;
}

std::string FolderName(const std::string& Base, int Number) {
    return Number == 1 ? Base : Base + " (" + std::to_string(Number) + ")";
}

// The refusal of a demo file that could not be written: it says that nothing was loaded, since
// the demo was what the user asked for (and the file written before it may be in place).
Error DemoNotLoaded(const Error& Failed) {
    Error Refused = Failed;
    Refused.Kind = TRefusalKind::NothingLoaded;
    return Refused;
}

}  // namespace

Result<std::string> PrepareDemoFolder(const std::string& Base) {
    const std::vector<uint8_t> Rom = MakeDemoRom();
    const std::vector<uint8_t> Graphics = MakeDemoGraphics();
    for (int Number = 1; Number <= FoldersTried; ++Number) {
        const std::string Folder = FolderName(Base, Number);
        const std::string RomName = Folder + "/" + DemoRomName;
        const std::string GraphicsName = Folder + "/" + GraphicsFileName;
        std::error_code Failure;
        const auto Kind = std::filesystem::symlink_status(CorePath(Folder), Failure).type();
        // A plain file of that name rules the folder out. is_directory follows links, so a link to
        // a directory is accepted.
        if (Kind != std::filesystem::file_type::not_found &&
            !std::filesystem::is_directory(CorePath(Folder), Failure)) {
            continue;
        }
        // Both answers are needed before the first write: otherwise a missing graphics file could
        // be put beside a ROM that is the user's own.
        const TFound RomFound = WhatIsAt(RomName, Rom);
        const TFound GraphicsFound = WhatIsAt(GraphicsName, Graphics);
        if (RomFound == TFound::Other || GraphicsFound == TFound::Other) continue;
        std::filesystem::create_directories(CorePath(Folder), Failure);
        // The folder is looked at again instead of using the result of create_directories, which
        // is false for a folder that was already there.
        if (!std::filesystem::is_directory(CorePath(Folder), Failure)) {
            return Error{"Cannot create folder " + Folder + ": " +
                             (Failure ? Failure.message() : std::string("it is no folder")) + ".",
                         TRefusalKind::NothingLoaded};
        }
        // The graphics go first, so the ROM is not written unless they are in place. If the ROM
        // then fails, the graphics stay and are recognised as Ours by a later call.
        if (GraphicsFound == TFound::Missing) {
            if (Status Written = WriteOutputFile(GraphicsName, Graphics); !Written) {
                return DemoNotLoaded(Written.failure());
            }
        }
        if (RomFound == TFound::Missing) {
            if (Status Written = WriteOutputFile(RomName, Rom); !Written) {
                return DemoNotLoaded(Written.failure());
            }
        }
        return RomName;
    }
    return Error{"Cannot write the demo: " + Base + " and the next " +
                     std::to_string(FoldersTried - 1) +
                     " folders of that name all hold files of other contents named " + DemoRomName +
                     " or " + GraphicsFileName + ".",
                 TRefusalKind::NothingLoaded};
}

}  // namespace vormel
