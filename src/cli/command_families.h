#pragma once
// The families of vormel-map commands, one source file each.

#include <vector>

#include "cli/command_table.h"

namespace vormel {

// info, dump, encode, write, export, demo (map_commands.cpp).
const std::vector<TCommand>& MapCommands();

}  // namespace vormel
