#pragma once
// The editor's command line, read before anything of Qt starts, so that --help and --version
// work without a display:
//
//   vormel-editor [ROM]       ROM's folder becomes the current folder, then ROM is loaded
//   vormel-editor --help      the help on standard output
//   vormel-editor --version   the version on standard output
//
// "--" ends the options, so a ROM whose name starts with '-' can be named after it.

#include <string>
#include <vector>

namespace vormel {

enum class TStartAction { OpenEditor, PrintHelp, PrintVersion, UsageError };

struct TStartOptions {
    TStartAction Action = TStartAction::OpenEditor;
    std::string RomName;  // OpenEditor: the ROM to load at start; empty for none
    std::string Problem;  // UsageError: what is wrong, for standard error
};

// Args without the program name.
TStartOptions ParseStartOptions(const std::vector<std::string>& Args);

// The text of vormel-editor --help.
std::string EditorHelpText();

inline constexpr int EditorExitUsage = 2;

}  // namespace vormel
