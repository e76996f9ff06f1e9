#include <fcntl.h>
#include <io.h>

#include "io/standard_streams.h"

namespace vormel {

// Windows has neither SIGPIPE nor SIGXFSZ: a write to a closed pipe or past a limit fails. What
// it has instead is text mode, which would turn every "\n" of data into "\r\n": binary mode for
// all three, so that bytes written to standard output are the same as on every other system.
void PrepareStandardStreams() {
    for (int Fd = 0; Fd <= 2; ++Fd) {
        if (::_get_osfhandle(Fd) == -1) {
            const int Null = ::_open("NUL", _O_RDONLY | _O_BINARY);
            if (Null >= 0 && Null != Fd) {
                ::_dup2(Null, Fd);
                ::_close(Null);
            }
        }
        ::_setmode(Fd, _O_BINARY);
    }
}

}  // namespace vormel
