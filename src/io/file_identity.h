#pragma once
// What a read saw of a file, enough to tell whether another program has written or replaced it
// since: the file itself (device and inode), its size and its modification time.

#include <sys/stat.h>

#include <cstdint>

namespace vormel {

struct TFileIdentity {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t Size = 0;
    int64_t ModifiedSeconds = 0;
    int64_t ModifiedNanoseconds = 0;

    bool operator==(const TFileIdentity&) const = default;
};

inline TFileIdentity IdentityOf(const struct stat& Info) {
    return {static_cast<uint64_t>(Info.st_dev), static_cast<uint64_t>(Info.st_ino), Info.st_size,
            Info.st_mtim.tv_sec, Info.st_mtim.tv_nsec};
}

}  // namespace vormel
