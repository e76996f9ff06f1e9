/*
 * Copies attributes one by one from one open file to another, reading the name list first and then
 * each value. Both kinds of read go through one loop that asks for the size before the data. An
 * error stops the copy and is returned with the attribute's name, and attributes set before it
 * stay set. Attributes found only on the destination are left alone.
 */
#include "io/posix_extended_attributes.h"

#include <sys/xattr.h>

#include <cerrno>
#include <vector>

#include "io/write_steps.h"

namespace vormel::io {

namespace {

// The names (NUL-separated) or values, asked for again while the file changes under us.
template <typename Fetch>
int FetchGrowing(std::vector<char>& Into, Fetch&& Call) {
    for (;;) {
        ssize_t Size = Call(nullptr, 0);
        if (Size < 0) return errno;
        Into.resize(static_cast<size_t>(Size));
        if (Size == 0) return 0;
        Size = Call(Into.data(), Into.size());
        if (Size >= 0) {
            // The data may have shrunk since the size was asked, and leftover zero bytes would
            // spoil the comparison of values.
            Into.resize(static_cast<size_t>(Size));
            return 0;
        }
        if (errno != ERANGE) return errno;
    }
}

}  // namespace

TAttributeCopy CopyExtendedAttributes(int From, int To) {
    std::vector<char> Names;
    int Code = FetchGrowing(
        Names, [&](char* Buffer, size_t Size) { return ::flistxattr(From, Buffer, Size); });
    // A file system without extended attributes has none to keep.
    if (Code == ENOTSUP) return {};
    if (Code != 0) return {Code, "(the list of attributes)"};
    std::vector<char> Value, Present;
    for (size_t At = 0; At < Names.size();) {
        const std::string Name(Names.data() + At);
        // Steps over the name and its NUL: for "user.a" and "user.bc" At goes 0, 7, 15, the last
        // being the end.
        At += Name.size() + 1;
        if (Name.empty()) continue;
        Code = FetchGrowing(Value, [&](char* Buffer, size_t Size) {
            return ::fgetxattr(From, Name.c_str(), Buffer, Size);
        });
        if (Code == ENODATA) continue;  // removed since it was listed
        if (Code != 0) return {Code, Name};
        // A value that cannot be read from To, for instance because it is missing, counts as
        // different and is set.
        if (FetchGrowing(Present,
                         [&](char* Buffer, size_t Size) {
                             return ::fgetxattr(To, Name.c_str(), Buffer, Size);
                         }) == 0 &&
            Present == Value) {
            continue;
        }
        Code = AnnounceStep("copy-attribute");
        if (Code == 0 && ::fsetxattr(To, Name.c_str(), Value.data(), Value.size(), 0) != 0) {
            Code = errno;
        }
        if (Code != 0) return {Code, Name};
    }
    return {};
}

}  // namespace vormel::io
