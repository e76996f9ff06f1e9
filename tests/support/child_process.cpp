/*
 * Words a child's end for test messages and runs a child from start to finish in one call.
 */
#include "support/child_process.h"

namespace vormel::test {

std::string NameOf(TInterruption How) {
    switch (How) {
        case TInterruption::Interrupt:
            return "interrupt";
        case TInterruption::Terminate:
            return "terminate";
        case TInterruption::HangUp:
            return "hang-up";
    }
    return "?";
}

// Exited comes first because Code is an exit status only then; the last line prints it as a bare
// number.
std::string TChildEnd::Describe() const {
    if (Exited) return "exit status " + std::to_string(Code);
    if (Interrupted) return "ended by " + NameOf(*Interrupted);
    if (Killed) return "killed";
    return "ended in another way (" + std::to_string(Code) + ")";
}

TChildEnd RunChild(const std::string& Program, const TChildStart& Start) {
    TChild Child(Program, Start);
    return Child.Wait();
}

}  // namespace vormel::test
