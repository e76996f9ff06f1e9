#pragma once
// What a read saw of a file, enough to tell whether another program has written or replaced it
// since: the file itself (device and inode; on Windows the volume's serial number and the file's
// index), its size and its modification time. Each backend reads it from what its system gives.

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

}  // namespace vormel
