#pragma once
// The way a durable write takes when the file's identity cannot move to a new file (it has more
// than one hard link, its owner or group cannot be given to a new file, or one of its extended
// attributes cannot be set on one): the new contents are written into the file itself, after a
// complete, synced backup copy of it has been made beside it (".NAME.backup-XXXXXX", locked as
// long as this write holds it, so that a backup nobody holds is known to be left by a write that
// was interrupted: interrupted_saves.h) and the final size reserved. Internal to src/io.

#include <cstdint>
#include <span>

#include "base/result.h"
#include "io/save_signals.h"
#include "io/write_target.h"

namespace vormel::io {

// Writes Bytes into the existing Target. On success the backup is gone. A failure before the
// file is touched leaves it as it was and removes the backup; a failure while it is written
// writes the old contents back from the backup (the message then says the file is unchanged),
// and when even that fails, keeps the backup and names it in the message.
// Guard removes the backup when a signal ends the process while it is made, and holds signals
// back while the file is written.
Status WriteInPlace(const TWriteTarget& Target, std::span<const uint8_t> Bytes, const TWording& Say,
                    TSignalGuard& Guard);

}  // namespace vormel::io
