#pragma once
// The folder the editor's Open Demo writes the demo into and opens it from: the demo ROM
// (demo.smc) and its graphics.bin, never over a file that is already there.
//
// The folders tried are Base, then "Base (2)", "Base (3)" and on. One that does not exist is
// made; in one that does, a demo file already there is used when it is exactly the demo's (an
// earlier Open Demo) and a missing one is written. A folder that holds anything else under
// either name (the user's edited demo, other tiles, a folder of that name) is left as it is and
// the next is tried, so the ROM always has the demo's own graphics.bin beside it.

#include <string>

#include "base/result.h"

namespace vormel {

// The ROM Open Demo loads (file system encoding), the folder made and the missing files written;
// refused, naming the folder or file, when none of the first 99 folders can take the demo or a
// write fails (nothing else is changed then).
Result<std::string> PrepareDemoFolder(const std::string& Base);

}  // namespace vormel
