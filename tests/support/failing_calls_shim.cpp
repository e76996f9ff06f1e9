// Preloaded (LD_PRELOAD) into a program under test: the system calls named in VORMEL_FAIL_CALLS
// ("flock,fchmod") fail as they do on a file system that has none of them: flock with ENOLCK
// (no locks), fchmod and fchown with ENOSYS (FAT through FUSE). The others go to the C library.

#include <dlfcn.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool Fails(const char* Call) {
    const char* List = std::getenv("VORMEL_FAIL_CALLS");
    if (List == nullptr) return false;
    const size_t Length = std::strlen(Call);
    for (const char* At = std::strstr(List, Call); At != nullptr;
         At = std::strstr(At + Length, Call)) {
        if ((At == List || At[-1] == ',') && (At[Length] == 0 || At[Length] == ',')) return true;
    }
    return false;
}

template <typename TCall>
TCall Next(const char* Name) {
    return reinterpret_cast<TCall>(::dlsym(RTLD_NEXT, Name));
}

}  // namespace

extern "C" int flock(int Fd, int Operation) {
    if (Fails("flock")) {
        errno = ENOLCK;
        return -1;
    }
    static const auto Real = Next<int (*)(int, int)>("flock");
    return Real(Fd, Operation);
}

extern "C" int fchmod(int Fd, mode_t Mode) {
    if (Fails("fchmod")) {
        errno = ENOSYS;
        return -1;
    }
    static const auto Real = Next<int (*)(int, mode_t)>("fchmod");
    return Real(Fd, Mode);
}

extern "C" int fchown(int Fd, uid_t Owner, gid_t Group) {
    if (Fails("fchown")) {
        errno = ENOSYS;
        return -1;
    }
    static const auto Real = Next<int (*)(int, uid_t, gid_t)>("fchown");
    return Real(Fd, Owner, Group);
}
