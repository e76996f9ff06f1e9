/*
 * Stops the process by SIGSTOP, which cannot be caught, until SIGCONT.
 */
#include <signal.h>

#include "io/write_steps.h"

namespace vormel::io {

void StopForTest() { ::raise(SIGSTOP); }

}  // namespace vormel::io
