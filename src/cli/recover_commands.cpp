// The recover command: after an in-place save of a file was interrupted (killed, or the system
// stopped), its backup copy beside it holds the file's old contents, and every save refuses to
// write over the file until the user has chosen: put the backup back, or remove it.

#include <algorithm>
#include <cstring>
#include <ostream>

#include "cli/command_families.h"
#include "cli/command_support.h"
#include "io/durable_write.h"
#include "io/file_read.h"
#include "io/interrupted_saves.h"

namespace vormel {

namespace {

constexpr TOption BackupOption{"--backup", "FILE", "a file name"};
constexpr TOption DiscardOption{"--discard", "", ""};

std::string Listed(const std::vector<std::string>& Names) {
    std::string Text;
    for (const std::string& Name : Names) Text += (Text.empty() ? "" : ", ") + Name;
    return Text;
}

// What the command works on: the backup named by --backup, or every backup; refused when it is
// to put one back and there are several to choose from.
Result<std::vector<std::string>> ChooseBackups(const std::vector<std::string>& Backups,
                                               const std::string* Chosen, bool Discard,
                                               const std::string& Failed) {
    if (Chosen != nullptr) {
        for (const std::string& Backup : Backups) {
            if (IsSameFile(*Chosen, Backup)) return std::vector<std::string>{Backup};
        }
        return Error{Failed + *Chosen + " is not one of its backups of interrupted saves (" +
                         Listed(Backups) + ").",
                     TRefusalKind::NothingWritten};
    }
    if (Discard || Backups.size() == 1) return Backups;
    return Error{Failed + "it has " + std::to_string(Backups.size()) +
                     " backups of interrupted saves: " + Listed(Backups) +
                     ". Name the one to put back with --backup FILE, or remove them "
                     "all with --discard.",
                 TRefusalKind::NothingWritten};
}

int RunRecover(const TCommandLine& A, std::ostream& Out, std::ostream& Err) {
    const std::string& Name = A.Positional[0];
    const bool Discard = A.Has("--discard");
    const std::string* Chosen = A.Value("--backup");
    const std::string Failed = "Cannot recover \"" + Name + "\": ";
    Result<std::string> RealName = ResolveFileName(Name);
    if (!RealName) return Refuse(Err, RealName.failure());
    // All of it under the lock of our saves of the file, so that no save runs meanwhile.
    std::vector<std::string> Used, Others;
    auto Recover = [&](std::vector<uint8_t>& Contents) -> Result<TRewrite> {
        const std::vector<std::string> Backups =
            FindInterruptedSaves(RealName.value(), Name, Contents).Differing;
        if (Backups.empty()) return TRewrite::Keep;
        Result<std::vector<std::string>> Picked = ChooseBackups(Backups, Chosen, Discard, Failed);
        if (!Picked) return Picked.failure();
        Used = Picked.value();
        for (const std::string& Backup : Backups) {
            if (std::find(Used.begin(), Used.end(), Backup) == Used.end()) Others.push_back(Backup);
        }
        if (Discard) {
            if (int Code = RemoveBackups(Used)) {
                return Error{Failed + "a backup could not be removed: " + std::strerror(Code) +
                             "."};
            }
            return TRewrite::Keep;
        }
        Result<std::vector<uint8_t>> Old = ReadWholeFile(Used.front());
        if (!Old) return Old.failure().Leaving(TRefusalKind::NothingWritten);
        Contents = std::move(Old.value());
        return TRewrite::Write;
    };
    Status Done = RewriteFile(RealName.value(), Name, Recover, {.AllowInterruptedSaves = true});
    if (!Done) return Refuse(Err, Done.failure());
    if (Used.empty()) {
        Out << "Nothing to recover: no backup of an interrupted save of " << Name << " is left.\n";
        return ExitDone;
    }
    if (Discard) {
        for (const std::string& Backup : Used) Out << "Removed " << Backup << "\n";
    } else {
        // Once the file holds the backup's contents, the backup holds nothing of its own.
        if (int Code = RemoveBackups(Used)) {
            return Refuse(Err, "The contents of " + Used.front() + " were put back into " + Name +
                                   ", but the backup could not be removed: " + std::strerror(Code) +
                                   ".");
        }
        Out << "Put the contents of " << Used.front() << " back into " << Name
            << " and removed the backup\n";
    }
    if (!Others.empty()) {
        Out << "Still beside it: " << Listed(Others) << " ('vormel-map recover " << Name
            << " --discard' removes them once you have checked " << Name << ")\n";
    }
    return ExitDone;
}

}  // namespace

const std::vector<TCommand>& RecoverCommands() {
    static const std::vector<TCommand> Commands = {
        {"recover",
         "recover FILE [--backup BACKUP] [--discard]",
         "after a save written in place was interrupted, put the old\n"
         "contents its backup copy (.FILE.backup-XXXXXX beside FILE) holds\n"
         "back into FILE and remove the backup; with several backups,\n"
         "--backup names the one; --discard removes the backups instead,\n"
         "once you have checked that FILE is whole",
         1,
         1,
         {BackupOption, DiscardOption},
         {},
         RunRecover,
         AlwaysWritesFiles},
    };
    return Commands;
}

}  // namespace vormel
