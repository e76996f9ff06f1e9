/*
 * Chooses which graphics.bin a load reads and words the search for a refusal. LocateGraphics tests
 * the ROM's folder first, then the current one, and records both in shown form; GraphicsSearchLine
 * builds its sentence from that record.
 */
#include "session/graphics_location.h"

#include <filesystem>
#include <system_error>

#include "io/core_path.h"
#include "render/graphics_file.h"

namespace vormel {

namespace {

namespace fs = std::filesystem;

// The folder as the user knows it: absolute, links and dot parts resolved where they exist.
std::string ShownFolder(const fs::path& Folder) {
    std::error_code Failure;
    fs::path Absolute = fs::absolute(Folder, Failure);
    if (Failure) return CoreName(Folder);
    // weakly_canonical accepts a path whose last parts do not exist; if it fails, the absolute
    // path is shown instead.
    fs::path Canonical = fs::weakly_canonical(Absolute, Failure);
    return CoreName((Failure ? Absolute : Canonical).make_preferred());
}

// A failed query counts as absent rather than throwing.
bool FileExists(const fs::path& Name) {
    std::error_code Failure;
    return fs::exists(Name, Failure);
}

}  // namespace

TGraphicsLocation LocateGraphics(const std::string& RomName) {
    TGraphicsLocation Location;
    fs::path RomFolder = CorePath(RomName).parent_path();
    // A bare file name has no parent path.
    if (RomFolder.empty()) RomFolder = ".";
    Location.RomFolder = ShownFolder(RomFolder);
    Location.CurrentFolder = ShownFolder(".");
    const fs::path Beside = RomFolder / GraphicsFileName;
    // With neither file present the ROM's folder is still chosen, so a refusal names that place
    // and Exists is false.
    if (FileExists(Beside) || !FileExists(GraphicsFileName)) {
        Location.FileName = CoreName(Beside);
        Location.Folder = Location.RomFolder;
        Location.Exists = FileExists(Beside);
        return Location;
    }
    Location.FileName = GraphicsFileName;
    Location.Folder = Location.CurrentFolder;
    Location.Exists = true;
    return Location;
}

std::string GraphicsSearchLine(const TGraphicsLocation& Location) {
    if (Location.RomFolder == Location.CurrentFolder) {
        return "The editor looks for it beside the ROM, in " + Location.RomFolder + ".";
    }
    return "The editor looks for it beside the ROM, in " + Location.RomFolder +
           ", and then in its current folder, " + Location.CurrentFolder + ".";
}

}  // namespace vormel
