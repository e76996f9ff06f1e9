/*
 * Looks in a file's folder for backups left by saves that did not finish, and sorts them by
 * whether they hold exactly the given contents. The folder is searched under the real name, while
 * results are named through the folder the user gave where both lead to the same place. A backup
 * whose lock is held belongs to a save still running and is left out. The removal at the end takes
 * a list of names and deletes them.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "io/beside_names.h"
#include "io/file_lock.h"
#include "io/file_read.h"
#include "io/interrupted_saves.h"
#include "io/posix_file.h"
#include "io/temporary_file.h"
#include "io/write_target.h"

namespace vormel {

namespace {

using io::TFd;

// The folder to name the backups by: ShownName's own when it is the real folder, so that the
// names look like the one the user gave; otherwise the real one.
std::string ShownFolder(const io::TNameParts& Real, const std::string& ShownName) {
    const io::TNameParts Shown = io::SplitName(ShownName);
    // Resolving both folders lets different spellings match, such as "." and the full path of the
    // current directory; if either cannot be resolved, the real folder is used.
    Result<std::string> ShownReal = ResolveFileName(Shown.Folder);
    Result<std::string> RealFolder = ResolveFileName(Real.Folder);
    if (ShownReal && RealFolder && ShownReal.value() == RealFolder.value()) {
        return Shown.Folder;
    }
    return Real.Folder;
}

// "." adds no prefix and "/" no second slash: "b" becomes "b", "/b" or, in folder "a", "a/b".
std::string Joined(const std::string& Folder, const std::string& Name) {
    if (Folder == ".") return Name;
    if (Folder == "/") return "/" + Name;
    return Folder + "/" + Name;
}

}  // namespace

TInterruptedSaves FindInterruptedSaves(const std::string& RealName, const std::string& ShownName,
                                       std::span<const uint8_t> Contents) {
    TInterruptedSaves Found;
    const io::TNameParts Real = io::SplitName(RealName);
    struct TCloseDir {
        void operator()(DIR* Open) const { ::closedir(Open); }
    };
    std::unique_ptr<DIR, TCloseDir> Dir(::opendir(Real.Folder.c_str()));
    // A folder that cannot be opened gives the same empty result as one without backups.
    if (!Dir) return Found;
    // Both forms: the folder's name length limit decides which one a save used.
    const std::string Patterns[] = {"." + Real.Base + ".backup-XXXXXX",
                                    io::HashedBesideNamePattern(Real.Base, "backup")};
    const std::string Folder = ShownFolder(Real, ShownName);
    const int DirFd = ::dirfd(Dir.get());
    while (const dirent* Entry = ::readdir(Dir.get())) {
        if (!io::MatchesNamePattern(Entry->d_name, Patterns[0]) &&
            !io::MatchesNamePattern(Entry->d_name, Patterns[1])) {
            continue;
        }
        const std::string Name = Joined(Folder, Entry->d_name);
        // Opened relative to the folder being listed, not through the shown name. A symbolic link
        // is refused, and a FIFO does not block the open before fstat can rule it out.
        TFd Backup(::openat(DirFd, Entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!Backup.IsOpen()) {
            // One that vanished since it was listed is dropped; one that cannot be opened is still
            // reported, as differing, because its contents could not be compared.
            if (errno != ENOENT) Found.Differing.push_back(Name);
            continue;
        }
        struct stat Info;
        if (::fstat(Backup.Get(), &Info) != 0 || !S_ISREG(Info.st_mode)) continue;
        if (io::WriterHoldsLock(Backup.Get())) continue;  // its save is running
        (io::HoldsExactly(Backup.Get(), Contents) ? Found.Equal : Found.Differing).push_back(Name);
    }
    // readdir promises no order, so sorting keeps the lists stable between calls.
    std::sort(Found.Differing.begin(), Found.Differing.end());
    std::sort(Found.Equal.begin(), Found.Equal.end());
    return Found;
}

// Goes on after a failure and returns the first error, or 0; a name already gone counts as
// removed.
int RemoveBackups(const std::vector<std::string>& Names) {
    int First = 0;
    for (const std::string& Name : Names) {
        if (::unlink(Name.c_str()) != 0 && errno != ENOENT && First == 0) First = errno;
    }
    return First;
}

}  // namespace vormel
