#pragma once
// What shows that a file was left alone, read without opening its contents (the file may be far
// too large to read): which file it is (device and inode, or volume and file index), its size and
// its modification time. One backend per system.

#include <cstdint>
#include <string>

namespace vormel::test {

struct TFileStamp {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t Size = -1;  // -1: there is no such file
    int64_t ModifiedNs = 0;
    bool operator==(const TFileStamp&) const = default;
};

TFileStamp StampOf(const std::string& Name);

}  // namespace vormel::test
