/*
 * Turns the words after the program name into one TStartOptions value, and holds the help text.
 * The words are read once from left to right, and the first one that settles the outcome (help,
 * version or a problem) returns at once, so the words after it are not looked at. Nothing is
 * printed here: main acts on the returned Action, writes the text and picks the exit status.
 */
#include "app/start_options.h"

namespace vormel {

namespace {

// The problem is a bare phrase without program name or newline, since main puts both around it.
// RomName is left empty, so a ROM read before the faulty word is dropped.
TStartOptions Usage(std::string Problem) {
    return {TStartAction::UsageError, {}, std::move(Problem)};
}

}  // namespace

TStartOptions ParseStartOptions(const std::vector<std::string>& Args) {
    TStartOptions Options;
    bool OptionsEnded = false;
    bool RomGiven = false;
    for (const std::string& Word : Args) {
        // Only the first "--" is swallowed. After it every word is a name, so "-- --" asks for a
        // ROM called "--".
        if (!OptionsEnded && Word == "--") {
            OptionsEnded = true;
            continue;
        }
        if (!OptionsEnded && (Word == "--help" || Word == "-h"))
            return {TStartAction::PrintHelp, {}, {}};
        if (!OptionsEnded && Word == "--version") return {TStartAction::PrintVersion, {}, {}};
        // This comes after the tests for the known options, which begin with '-' too. The size
        // test lets a lone "-" through as a ROM name and keeps Word[0] away from an empty word.
        if (!OptionsEnded && Word.size() > 1 && Word[0] == '-') {
            return Usage("unknown option " + Word);
        }
        // Refused even after "--", because main takes an empty RomName to mean that no ROM was
        // given.
        if (Word.empty()) return Usage("empty file name");
        // Order matters here as well: "a.smc b.smc --help" ends in this problem, while "a.smc
        // --help b.smc" shows the help.
        if (RomGiven) return Usage("unexpected argument '" + Word + "': the editor opens one ROM");
        Options.RomName = Word;
        RomGiven = true;
    }
    // Without any words this is still the default value: OpenEditor with no ROM.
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
           "the status line names the file it read. File > Tiles From Save State... takes the\n"
           "tiles from an emulator's save state and offers to write graphics.bin beside the ROM;\n"
           "vormel-map graphics makes one from a save state, a VRAM dump, the tiles in the ROM\n"
           "or a PNG sheet: see \"Using your own ROM\" in the README, which the package\n"
           "installs as " VORMEL_DOC_DIR
           "/README.md.\n"
           "File > Open Demo writes the demo ROM and its graphics.bin into \"Vormel demo\" in\n"
           "your documents folder and opens it; Ctrl+O is File > Load Rom.\n"
           "\n"
           "In the window: the left button works with the tool (B stamp brush, F fill,\n"
           "R rectangle select, S select same tile); a right-click picks a cell, a right-drag\n"
           "takes a block of cells as the brush, as a drag over the tile sheet does; X and Y\n"
           "mirror the brush. Ctrl+A selects all, Escape none, Ctrl+C and Ctrl+V copy and paste\n"
           "cells as text, Delete fills the selection; Ctrl+Z and Ctrl+Y undo and redo. Ctrl+S\n"
           "saves into the loaded ROM, Ctrl+Shift+S into another file; Ctrl++, Ctrl+- and\n"
           "Ctrl+0 zoom the map (1/4 to 4x), Ctrl + wheel around the pointer, Home and End go to\n"
           "its first and last row, Ctrl+G shows the grid, F2 the tile picker; every shortcut\n"
           "works in both windows. The status line names the cell under the pointer. Closing,\n"
           "Quit (Ctrl+Q) and loading another ROM ask first when there are unsaved edits; a save\n"
           "over a ROM another program changed since the load asks too, and without edits the\n"
           "editor offers to load it again. File > Open Recent lists the last 8 ROMs, kept in\n"
           "the user's configuration folder (vormel/vormel-editor.ini).\n"
           "\n"
           "Exit status: 0 when the editor was closed or this help or the version was shown,\n"
           "2 when the command line was wrong.\n";
}

}  // namespace vormel
