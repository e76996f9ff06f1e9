#pragma once
// A file name split into its folder and its name in that folder, by the rules of the system's
// names; each backend has its own. Internal to src/io.

#include <string>

namespace vormel::io {

struct TNameParts {
    std::string Folder;  // "." for a bare name; the root itself for a name in it
    std::string Base;
};

// Splits at the last separator ('/'; on Windows '/' or '\', keeping a drive ("C:") or the
// server and share of a UNC name with the folder).
TNameParts SplitName(const std::string& Name);

// Folder and Base joined with the separator the folder's name uses.
std::string JoinName(const std::string& Folder, const std::string& Base);

}  // namespace vormel::io
