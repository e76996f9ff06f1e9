#pragma once
// The file that takes the new contents beside the target until it is renamed over it. Where the
// file system has O_TMPFILE it is anonymous, and is linked under its temporary name only just
// before the rename, so that only a SIGKILL in that instant can leave it behind; elsewhere it is
// a named file from the start. Either way it is locked (flock) as long as this save holds it, so
// that a later save can tell a leftover of a save that was killed from the file of a save that
// is running, and remove only the leftover. The backup copy of a write in place is made the same
// way and named as a backup only once it is whole (LinkAs), so that a backup found beside a file
// always holds all of the file's old contents. Internal to src/io.

#include <string>

#include "base/result.h"
#include "io/posix_file.h"
#include "io/save_signals.h"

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
    // Gives the file a name of FinalPattern (ending in "XXXXXX") in the folder instead of the
    // temporary one; 0 or the error.
    int LinkAs(const std::string& FinalPattern);
    const std::string& Name() const { return PathName; }  // after Link or LinkAs
    // The file is no longer ours to remove: it has been renamed over the target, or it is kept
    // as the backup that holds the target's old contents.
    void Keep();
    // Removes the file's name now, while it is still locked; 0 or the error.
    int Remove();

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

}  // namespace vormel::io
