#include "app/start_options.h"

namespace vormel {

namespace {

TStartOptions Usage(std::string Problem) {
    return {TStartAction::UsageError, {}, std::move(Problem)};
}

}  // namespace

TStartOptions ParseStartOptions(const std::vector<std::string>& Args) {
    TStartOptions Options;
    bool OptionsEnded = false;
    bool RomGiven = false;
    for (const std::string& Word : Args) {
        if (!OptionsEnded && Word == "--") {
            OptionsEnded = true;
            continue;
        }
        if (!OptionsEnded && (Word == "--help" || Word == "-h"))
            return {TStartAction::PrintHelp, {}, {}};
        if (!OptionsEnded && Word == "--version") return {TStartAction::PrintVersion, {}, {}};
        if (!OptionsEnded && Word.size() > 1 && Word[0] == '-') {
            return Usage("unknown option " + Word);
        }
        if (Word.empty()) return Usage("empty file name");
        if (RomGiven) return Usage("unexpected argument '" + Word + "': the editor opens one ROM");
        Options.RomName = Word;
        RomGiven = true;
    }
    return Options;
}

std::string EditorHelpText() {
    return "Usage: vormel-editor [ROM]\n"
           "Edits the overworld map stored in a LoROM file, with its copier header (.smc)\n"
           "or without one (.sfc).\n"
           "\n"
           "  ROM          open this ROM at start: its folder becomes the editor's current\n"
           "               folder first, then it is loaded as File > Load Rom does\n"
           "  --help       show this help\n"
           "  --version    show the version\n"
           "\n"
           "At every load the editor reads graphics.bin, the game's 1,024 tiles (65,536 bytes):\n"
           "the one beside the ROM, or, when there is none there, the one in its current folder;\n"
           "the status line names the file it read. vormel-map graphics makes one from a VRAM\n"
           "dump, from the tiles in the ROM or from a PNG sheet: see \"Using your own ROM\" in\n"
           "the README, which the package installs as " VORMEL_DOC_DIR
           "/README.md.\n"
           "\n"
           "In the window: left-click or drag paints the picker's tile, right- or middle-click\n"
           "takes a cell's tile into the picker; Ctrl+Z and Ctrl+Y undo and redo a click or a\n"
           "drag; Ctrl+S opens Save Rom on the loaded ROM (Enter saves), Ctrl+Shift+S saves\n"
           "into a new file; Ctrl++, Ctrl+- and Ctrl+0 zoom the map (1x to 4x), Ctrl+G shows\n"
           "the grid; the status line names the cell under the pointer. Closing, Quit (Ctrl+Q)\n"
           "and loading another ROM ask first when there are unsaved edits; a save over a ROM\n"
           "another program changed since the load asks too. File > Open Recent lists the last\n"
           "8 ROMs, kept in the user's configuration folder (vormel/vormel-editor.ini).\n"
           "\n"
           "Exit status: 0 when the editor was closed or this help or the version was shown,\n"
           "2 when the command line was wrong.\n";
}

}  // namespace vormel
