/*
 * Identifies a file's present state by device, inode, size and modification time in nanoseconds,
 * and makes named pipes.
 */
#include <sys/stat.h>

#include "support/file_stamp.h"
#include "support/special_files.h"

namespace vormel::test {

TFileStamp StampOf(const std::string& Name) {
    struct stat Info;
    // A name that stat cannot reach gets the default stamp.
    if (::stat(Name.c_str(), &Info) != 0) return {};
    return {static_cast<uint64_t>(Info.st_dev), static_cast<uint64_t>(Info.st_ino), Info.st_size,
            int64_t{Info.st_mtim.tv_sec} * 1000000000 + Info.st_mtim.tv_nsec};
}

// A name already taken also gives false.
bool MakeNamedPipe(const std::string& Name) { return ::mkfifo(Name.c_str(), 0600) == 0; }

bool SystemCanName(const std::string&) { return true; }

}  // namespace vormel::test
