#include "io/starting_console.h"

namespace vormel {

// A program started from a terminal has the terminal's streams already.
void UseTheStartingConsole() {}

}  // namespace vormel
