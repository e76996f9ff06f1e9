/*
 * Turns the backups found beside a file into advice for the user. Refused saves and load warnings
 * share InterruptedSaveProblem, so both describe the same way out; each caller puts its own
 * opening before it.
 */
#include "io/interrupted_saves.h"

#include "io/file_read.h"
#include "io/shell_word.h"

namespace vormel {

std::string InterruptedSaveProblem(const std::string& ShownName,
                                   const std::vector<std::string>& Backups) {
    // The opening quote is left unclosed on purpose: each use below adds its options and then the
    // closing quote.
    const std::string Recover = "'vormel-map recover " + ShellWord(ShownName);
    std::string Listed;
    for (const std::string& Backup : Backups) {
        if (!Listed.empty()) Listed += ", ";
        Listed += Backup;
    }
    // A single backup needs no choice; with several, the command must name one through --backup.
    if (Backups.size() == 1) {
        return "an earlier save of it was interrupted, and its backup copy " + Listed +
               " holds the contents the file had before; the file itself may be torn. Check "
               "it, then run " +
               Recover + "' to put the backup back, or " + Recover +
               " --discard' to remove the backup.";
    }
    return "earlier saves of it were interrupted, and their backup copies " + Listed +
           " hold the contents the file had before them; the file itself may be torn. Check "
           "it, then run " +
           Recover + " --backup FILE' with one of them as FILE to put it back, or " + Recover +
           " --discard' to remove them.";
}

std::string InterruptedSaveWarning(const std::string& FileName, std::span<const uint8_t> Contents) {
    // Backups lie beside the real file, so links are followed first; messages keep the name the
    // user gave.
    Result<std::string> RealName = ResolveFileName(FileName);
    if (!RealName) return {};
    const TInterruptedSaves Found = FindInterruptedSaves(RealName.value(), FileName, Contents);
    if (Found.Differing.empty()) return {};
    return "\"" + FileName + "\": " + InterruptedSaveProblem(FileName, Found.Differing);
}

}  // namespace vormel
