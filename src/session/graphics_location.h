#pragma once
// Where a load reads graphics.bin: the one in the folder of the ROM it loads, or, when there is
// none there, the one in the current folder (where earlier versions always looked).

#include <string>

namespace vormel {

struct TGraphicsLocation {
    std::string FileName;       // the file to read (beside the ROM when neither exists)
    std::string Folder;         // the folder it lies in, absolute
    std::string RomFolder;      // the ROM's folder, absolute
    std::string CurrentFolder;  // the current folder, absolute
    bool Exists = false;
};

TGraphicsLocation LocateGraphics(const std::string& RomName);

// The line under a refusal of graphics.bin that says where it is looked for, naming both
// folders (one when they are the same).
std::string GraphicsSearchLine(const TGraphicsLocation& Location);

}  // namespace vormel
