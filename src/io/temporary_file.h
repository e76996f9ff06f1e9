#pragma once
// The file that takes the new contents beside the target until it is renamed over it. Where the
// file system has O_TMPFILE it is anonymous, and is linked under its temporary name only just
// before the rename, so that only a SIGKILL in that instant can leave it behind; elsewhere it is
// a named file from the start. Either way it is locked (flock) as long as this save holds it, so
// that a later save can tell a leftover of a save that was killed from the file of a save that
// is running, and remove only the leftover. Internal to src/io.

#include <string>

#include "io/posix_file.h"
#include "io/save_signals.h"
#include "map/result.h"

namespace vormel::io {

class TTemporaryFile {
public:
    // A new, locked file in Folder; Pattern is its name pattern (ending in "XXXXXX"). A named
    // file is tracked by Guard from the moment it exists. Fails with the system's error.
    static Result<TTemporaryFile> Create(const std::string& Folder, const std::string& Pattern,
                                         TSignalGuard& Guard);

    TTemporaryFile(TTemporaryFile&& Other) noexcept;
    TTemporaryFile& operator=(TTemporaryFile&&) = delete;
    ~TTemporaryFile();

    int Fd() const { return File.Get(); }
    // Gives the file its name in the folder (already so for a named file); 0 or the error.
    int Link();
    const std::string& Name() const { return PathName; }  // after Link
    // The file is no longer ours to remove: it has been renamed over the target.
    void Renamed();

private:
    TTemporaryFile(std::string Folder, std::string Pattern, TSignalGuard& Guard)
        : Folder(std::move(Folder)), Pattern(std::move(Pattern)), Guard(&Guard) {}

    std::string Folder;
    std::string Pattern;
    TSignalGuard* Guard;
    TFd File;
    std::string PathName;  // empty while anonymous
    bool Owned = true;     // the name, once there is one, is to be removed at the end
};

// Removes from Folder the files of Pattern (with any six letters or digits for its "XXXXXX")
// that no running save holds: leftovers of saves that were killed. Failures are not reported:
// a leftover that cannot be removed harms nothing.
void RemoveLeftovers(const std::string& Folder, const std::string& Pattern);

}  // namespace vormel::io
