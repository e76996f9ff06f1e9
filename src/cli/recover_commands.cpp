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
#include "map/rom_layout.h"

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

// What recover did: the backups it used and the ones it left.
struct TRecovered {
    std::vector<std::string> Used, Others;
};

// Picks the backups to use out of Found, the others kept in Done.Others.
Result<std::vector<std::string>> PickBackups(const TInterruptedSaves& Found,
                                             const std::string* Chosen, bool Discard,
                                             const std::string& Failed, TRecovered& Done) {
    std::vector<std::string> Backups = Found.Differing;
    Result<std::vector<std::string>> Picked = ChooseBackups(Backups, Chosen, Discard, Failed);
    if (!Picked) return Picked.failure();
    Done.Used = Picked.value();
    for (const std::string& Backup : Backups) {
        if (std::find(Done.Used.begin(), Done.Used.end(), Backup) == Done.Used.end()) {
            Done.Others.push_back(Backup);
        }
    }
    return Picked;
}

Error CannotRemove(const std::string& Failed, int Code) {
    return Error{Failed + "a backup could not be removed: " + std::strerror(Code) + "."};
}

// Recover of a file that exists, all of it under the lock of our saves of the file, so that no
// save runs meanwhile.
Status RecoverExisting(const std::string& RealName, const std::string& Name,
                       const std::string* Chosen, bool Discard, const std::string& Failed,
                       TRecovered& Done) {
    auto Recover = [&](std::vector<uint8_t>& Contents) -> Result<TRewrite> {
        const TInterruptedSaves Found =
            FindInterruptedSaves(RealName, Name, Contents, MaxRomFileSize);
        if (Found.Differing.empty()) return TRewrite::Keep;
        Result<std::vector<std::string>> Picked = PickBackups(Found, Chosen, Discard, Failed, Done);
        if (!Picked) return Picked.failure();
        if (Discard) {
            if (int Code = RemoveBackups(Done.Used)) return CannotRemove(Failed, Code);
            return TRewrite::Keep;
        }
        Result<std::vector<uint8_t>> Old = ReadBackupContents(Done.Used.front(), MaxRomFileSize);
        if (!Old) return Old.failure().Leaving(TRefusalKind::NothingWritten);
        Contents = std::move(Old.value());
        return TRewrite::Write;
    };
    return RewriteFile(RealName, Name, Recover,
                       {.MaxBytes = MaxRomFileSize, .AllowInterruptedSaves = true});
}

// Recover of a file that is gone: its backups are found by its name, and the one put back
// creates it again. Missing is the error of the file's open, reported when nothing is beside it.
Status RecoverMissing(const std::string& Name, const Error& Missing, const std::string* Chosen,
                      bool Discard, const std::string& Failed, TRecovered& Done) {
    TInterruptedSaves Found = FindInterruptedSaves(Name, Name, {}, MaxRomFileSize);
    Found.Differing.insert(Found.Differing.end(), Found.Equal.begin(), Found.Equal.end());
    std::sort(Found.Differing.begin(), Found.Differing.end());
    if (Found.Differing.empty()) return Missing;
    Result<std::vector<std::string>> Picked = PickBackups(Found, Chosen, Discard, Failed, Done);
    if (!Picked) return Picked.failure();
    if (Discard) {
        if (int Code = RemoveBackups(Done.Used)) return CannotRemove(Failed, Code);
        return Ok{};
    }
    Result<std::vector<uint8_t>> Old = ReadBackupContents(Done.Used.front(), MaxRomFileSize);
    if (!Old) return Old.failure().Leaving(TRefusalKind::NothingWritten);
    return RestoreOutputFile(Name, Old.value());
}

int RunRecover(const TCommandLine& A, std::ostream& Out, std::ostream& Err) {
    const std::string& Name = A.Positional[0];
    const bool Discard = A.Has("--discard");
    const std::string* Chosen = A.Value("--backup");
    const std::string Failed = "Cannot recover \"" + Name + "\": ";
    TRecovered Done;
    Result<std::string> RealName = ResolveFileName(Name);
    const Status Recovered =
        RealName ? RecoverExisting(RealName.value(), Name, Chosen, Discard, Failed, Done)
                 : RecoverMissing(Name, RealName.failure(), Chosen, Discard, Failed, Done);
    if (!Recovered) return Refuse(Err, Recovered.failure());
    const std::vector<std::string>& Used = Done.Used;
    if (Used.empty()) {
        Out << "Nothing to recover: no backup of an interrupted save of " << Name << " is left.\n";
        return DoneWritingNothing;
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
    if (!Done.Others.empty()) {
        Out << "Still beside it: " << Listed(Done.Others) << " ('vormel-map recover " << Name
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
         "once you have checked that FILE is whole; also when FILE itself\n"
         "was deleted (it is written back)",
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
