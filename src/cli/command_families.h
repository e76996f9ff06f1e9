#pragma once
// The families of vormel-map commands, one source file each.

#include <vector>

#include "cli/command_table.h"

namespace vormel {

// info, dump, encode, write, export, demo (map_commands.cpp).
const std::vector<TCommand>& MapCommands();

// graphics from-4bpp, from-vram, from-png, to-png, to-4bpp (graphics_commands.cpp).
const std::vector<TCommand>& GraphicsCommands();

// add-header, strip-header (header_commands.cpp).
const std::vector<TCommand>& HeaderCommands();

// import (exchange_commands.cpp).
const std::vector<TCommand>& ExchangeCommands();

// patch, apply (patch_commands.cpp).
const std::vector<TCommand>& PatchCommands();

// checksum (checksum_commands.cpp).
const std::vector<TCommand>& ChecksumCommands();

// recover (recover_commands.cpp).
const std::vector<TCommand>& RecoverCommands();

}  // namespace vormel
