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
           "Edits the overworld map stored in a headered LoROM file (.smc).\n"
           "\n"
           "  ROM          open this ROM at start: its folder becomes the editor's current\n"
           "               folder first, so the graphics.bin beside it is found, then it is\n"
           "               loaded as File > Load Rom does\n"
           "  --help       show this help\n"
           "  --version    show the version\n"
           "\n"
           "At every load the editor reads graphics.bin, the game's 1,024 tiles (65,536 bytes),\n"
           "from its current folder. vormel-map graphics makes one from a VRAM dump, from the\n"
           "tiles in the ROM or from a PNG sheet: see \"Using your own ROM\" in the README,\n"
           "which the package installs as " VORMEL_DOC_DIR
           "/README.md.\n"
           "Exit status: 0 when the editor was closed or this help or the version was shown,\n"
           "2 when the command line was wrong.\n";
}

}  // namespace vormel
