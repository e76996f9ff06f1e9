/*
 * Finds the backup files left beside a saved file, and deletes backups by name.
 * FindInterruptedSaves walks the real file's folder, passes over whatever is not a regular file or
 * is still locked by a running save, and divides the rest by whether they hold exactly the given
 * contents. The names it returns start with the folder as the user wrote it where that is the same
 * folder. RemoveBackups hands names to the system as given, so a relative one is taken from the
 * current folder.
 */
#include <windows.h>

#include <algorithm>

#include "io/beside_names.h"
#include "io/file_read.h"
#include "io/interrupted_saves.h"
#include "io/win32_file.h"
#include "io/win32_text.h"

namespace vormel {

namespace {

// The folder to name the backups by: ShownName's own when it is the real folder, so that the
// names look like the one the user gave; otherwise the real one.
std::string ShownFolder(const io::TNameParts& Real, const std::string& ShownName) {
    const io::TNameParts Shown = io::SplitName(ShownName);
    Result<std::string> ShownReal = ResolveFileName(Shown.Folder);
    Result<std::string> RealFolder = ResolveFileName(Real.Folder);
    // When the shown name reaches the file through a link in another folder, the two differ and
    // the real folder is used, since the backups lie there.
    if (ShownReal && RealFolder && ShownReal.value() == RealFolder.value()) return Shown.Folder;
    return Real.Folder;
}

std::string Joined(const std::string& Folder, const std::string& Name) {
    return Folder == "." ? Name : io::JoinName(Folder, Name);
}

}  // namespace

TInterruptedSaves FindInterruptedSaves(const std::string& RealName, const std::string& ShownName,
                                       std::span<const uint8_t> Contents) {
    TInterruptedSaves Found;
    const io::TNameParts Real = io::SplitName(RealName);
    WIN32_FIND_DATAW Entry;
    HANDLE Search =
        ::FindFirstFileW(io::SystemPath(io::JoinName(Real.Folder, "*")).c_str(), &Entry);
    if (Search == INVALID_HANDLE_VALUE) return Found;
    // Both forms: the folder's name length limit decides which one a save used.
    const std::string Patterns[] = {"." + Real.Base + ".backup-XXXXXX",
                                    io::HashedBesideNamePattern(Real.Base, "backup")};
    const std::string Folder = ShownFolder(Real, ShownName);
    // FindFirstFileW has already filled Entry, so the body runs before the first FindNextFileW; a
    // continue still moves on to the next entry.
    do {
        const std::string Base = io::Utf8(Entry.cFileName);
        if (!io::MatchesNamePattern(Base.c_str(), Patterns[0]) &&
            !io::MatchesNamePattern(Base.c_str(), Patterns[1])) {
            continue;
        }
        const std::string Name = Joined(Folder, Base);
        io::THandle Backup = io::OpenExisting(io::JoinName(Real.Folder, Base), GENERIC_READ);
        if (!Backup.IsOpen()) {
            // A backup that vanished since it was listed is dropped; one that cannot be opened
            // cannot be compared, so it counts as differing.
            if (::GetLastError() != ERROR_FILE_NOT_FOUND) Found.Differing.push_back(Name);
            continue;
        }
        if (!io::NotRegularKind(Backup.Get()).empty()) continue;
        if (io::SavesLocked(Backup.Get())) continue;  // its save is running
        (io::HoldsExactly(Backup.Get(), Contents) ? Found.Equal : Found.Differing).push_back(Name);
    } while (::FindNextFileW(Search, &Entry));
    ::FindClose(Search);
    std::sort(Found.Differing.begin(), Found.Differing.end());
    std::sort(Found.Equal.begin(), Found.Equal.end());
    return Found;
}

int RemoveBackups(const std::vector<std::string>& Names) {
    int First = 0;
    for (const std::string& Name : Names) {
        if (::DeleteFileW(io::SystemPath(Name).c_str())) continue;
        const DWORD Code = ::GetLastError();
        // A name already gone counts as removed. Any other failure does not stop the loop, and the
        // first such code is returned.
        if (Code != ERROR_FILE_NOT_FOUND && First == 0) First = static_cast<int>(Code);
    }
    return First;
}

}  // namespace vormel
