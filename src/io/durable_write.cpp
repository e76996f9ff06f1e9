#include "io/durable_write.h"

#include "io/beside_names.h"
#include "io/descriptor_output.h"
#include "io/file_read.h"
#include "io/interrupted_saves.h"
#include "io/save_backend.h"
#include "io/save_wording.h"
#include "io/write_steps.h"
#include "text/count_format.h"

namespace vormel {

namespace io {

std::string SavingElsewhere(const TWording& Say) {
    return Say.Failed + "another program is saving it; nothing was written.";
}

std::string ChangedWhileSaving(const TWording& Say) {
    return Say.Failed + "the file changed while it was being saved; nothing was written.";
}

std::optional<Error> CheckInterruptedSaves(const std::string& RealName,
                                           const std::string& ShownName, const TWording& Say,
                                           std::span<const uint8_t> Contents, bool Allow,
                                           int64_t MaxBytes) {
    const TInterruptedSaves Found = FindInterruptedSaves(RealName, ShownName, Contents, MaxBytes);
    if (!Found.NotOurs.empty()) WarnOfSave(NotOurBackupsWarning(ShownName, Found.NotOurs));
    RemoveBackups(Found.Equal);
    if (Allow || Found.Differing.empty()) return std::nullopt;
    // Said so even of a file to rewrite: the file may be torn, so it is not called unchanged.
    Error Refusal = InterruptedSaveProblem(ShownName, Found.Differing);
    Refusal.Message.insert(0, Say.Failed);
    return Refusal;
}

namespace {

// The copy of the contents as read, which the file must still hold when it is replaced: kept
// from one save to the next, so that a save reuses its memory rather than fault in a new image
// each time. One per thread: the saves of one thread never overlap.
std::vector<uint8_t>& AsReadCopy() {
    static thread_local std::vector<uint8_t> Copy;
    return Copy;
}

}  // namespace

Result<TEditedContents> EditLockedContents(const std::string& RealName,
                                           const std::string& ShownName, const TWording& Say,
                                           std::vector<uint8_t> Contents, const TContentsEdit& Edit,
                                           const TRewriteRules& Rules) {
    if (std::optional<Error> Refusal = CheckInterruptedSaves(
            RealName, ShownName, Say, Contents, Rules.AllowInterruptedSaves, Rules.MaxBytes)) {
        return *Refusal;
    }
    TEditedContents Made;
    std::vector<uint8_t>& AsRead = AsReadCopy();
    AsRead.assign(Contents.begin(), Contents.end());
    Made.AsRead = &AsRead;
    Made.Edited = std::move(Contents);
    Result<TRewrite> Edited = Edit(Made.Edited);
    if (!Edited) return Edited.failure();
    Made.Keep = Edited.value() == TRewrite::Keep;
    return Made;
}

std::optional<Error> CheckInterruptedSavesOfOutput(const std::string& RealName,
                                                   const std::string& ShownName,
                                                   const TWording& Say, bool Exists) {
    const TInterruptedSaves Found = FindInterruptedSaves(RealName, ShownName, {});
    if (Found.Differing.empty() && Found.Equal.empty()) {
        if (!Found.NotOurs.empty()) WarnOfSave(NotOurBackupsWarning(ShownName, Found.NotOurs));
        return std::nullopt;
    }
    std::vector<uint8_t> Contents;
    if (Exists) {
        Result<std::vector<uint8_t>> Read = ReadWholeFile(RealName, ShownName);
        if (!Read) return Read.failure();
        Contents = std::move(Read.value());
    }
    return CheckInterruptedSaves(RealName, ShownName, Say, Contents, false, DefaultReadCap);
}

}  // namespace io

namespace io {

namespace {

// Why no new file could be made in Folder: a folder that does not exist is named as missing, since
// the system's own reason would speak of a file.
std::string NoTemporaryFile(const std::string& Folder, const std::string& Reason) {
    if (!FolderExists(Folder)) return "the folder " + Folder + " does not exist.";
    return "no temporary file can be created in the folder " + Folder + ": " + Reason;
}

}  // namespace

Status WriteInPlace(const TSaveTarget& Target, std::span<const uint8_t> Bytes, const TWording& Say,
                    TSignalGuard& Guard) {
    const std::string& Folder = Target.Parts.Folder;
    TTargetForWriting File;
    if (int Code = File.Open(Target)) {
        return Say.Refusal("opening the file for writing failed: " + ReasonOf(Code));
    }
    // Until the file is touched, a signal removes the backup: the file is still whole. The
    // backup is locked from the start, and named as a backup only once it is whole and on disk.
    Result<TNewFile> Created = TNewFile::Create(Target, TemporaryPatternOf(Target), Guard);
    if (!Created) {
        return Say.Refusal("no backup copy can be made in the folder " + Folder + ": " +
                           Created.error());
    }
    TNewFile& Backup = Created.value();
    auto DropBackup = [&](const std::string& Step, int Code) {
        Backup.Remove();
        Guard.Release();
        return Say.Refusal(Step + " failed: " + ReasonOf(Code));
    };

    // The backup must be whole and on disk, its name included, before the file is touched.
    int64_t HeaderSize = 0;
    int Code = Backup.WriteBackupOf(File, Target, HeaderSize);
    if (Code == 0) Code = Backup.NameAs(BackupPatternOf(Target));
    if (Code == 0) Code = SyncFolder(Folder);
    if (Code == 0) Code = AnnounceStep("backup-made");
    if (Code != 0) return DropBackup("making a backup copy in the folder " + Folder, Code);
    // As late as can be (the reservation itself changes the modification time): another program
    // may have written the file since it was read.
    if (std::string Changed = ChangedSinceRead(Target, Say); !Changed.empty()) {
        Backup.Remove();
        Guard.Release();
        return Error{Changed};
    }
    int Reserved = AnnounceStep("reserve");
    if (Reserved == 0) Reserved = File.Reserve(Bytes.size());
    if (Reserved != 0) {
        return DropBackup("reserving " + FormatCount(Bytes.size()) + " bytes for the file",
                          Reserved);
    }

    // From the first byte written into the file until the backup is gone, signals wait.
    Guard.Hold();
    int Failed = AnnounceStep("write-in-place");
    if (Failed == 0) Failed = File.Overwrite(Bytes);
    if (Failed == 0) Failed = AnnounceStep("sync-in-place");
    if (Failed == 0) Failed = File.Sync();
    if (Failed != 0) {
        int Restored = AnnounceStep("restore");
        if (Restored == 0) Restored = Backup.CopyInto(File, HeaderSize);
        if (Restored == 0) return DropBackup("writing the new contents into the file", Failed);
        Backup.Keep();
        Guard.Release();
        return Error{Say.Failed + "writing the new contents into the file failed: " +
                     ReasonOf(Failed) + " Its old contents could not be written back either (" +
                     ReasonOf(Restored) + ") and are kept in " + Backup.PathName() + "."};
    }
    AnnounceStep("written-in-place");
    const std::string BackupName = Backup.PathName();
    int Removed = Backup.Remove();
    if (Removed == 0) Removed = SyncFolder(Folder);
    Guard.Release();
    if (Removed != 0) {
        return Error{"The new contents were written to \"" + Target.ShownName +
                     "\", but its backup copy " + BackupName +
                     " could not be removed: " + ReasonOf(Removed)};
    }
    return Ok{};
}

Status WriteByRename(const TSaveTarget& Target, std::span<const uint8_t> Bytes, const TWording& Say,
                     TSignalGuard& Guard, bool& UseInPlace) {
    Result<TNewFile> Created = TNewFile::Create(Target, TemporaryPatternOf(Target), Guard);
    if (!Created) {
        return Say.Refusal(NoTemporaryFile(Target.Parts.Folder, Created.error()));
    }
    TNewFile& Temp = Created.value();
    auto Fail = [&](const std::string& Step, int Code) {
        return Say.Refusal(Step + " failed: " + ReasonOf(Code));
    };
    std::string Problem;
    if (int Code = Temp.CarryIdentity(Target, Problem)) {
        if (Code > 0) return Fail(Problem, Code);
        UseInPlace = true;
        return Ok{};
    }
    if (int Code = Temp.Write(Bytes)) {
        return Fail("writing the new contents to a temporary file", Code);
    }
    if (int Code = Temp.Sync()) return Fail("syncing the temporary file to disk", Code);
    AnnounceStep("wrote-temporary");
    if (int Code = Temp.Name()) return Fail("naming the temporary file", Code);
    AnnounceStep("linked-temporary");
    if (int Code = AnnounceStep("replace")) return Fail("replacing the file", Code);
    // As late as can be: another program may have written the file since it was read.
    if (std::string Changed = ChangedSinceRead(Target, Say); !Changed.empty()) {
        return Error{Changed};
    }
    std::string Changed;
    const int Code = Temp.Replace(Target, Say, Guard, Changed);
    if (!Changed.empty()) return Error{Changed};
    if (Code != 0) {
        if (std::optional<Error> Held = Temp.HeldElsewhere(Code, Say)) return *Held;
        return Fail("replacing the file", Code);
    }
    AnnounceStep("replaced");
    if (int Synced = SyncFolder(Target.Parts.Folder)) {
        return Error{"The new contents were written to \"" + Target.ShownName +
                     "\", but its folder " + Target.Parts.Folder +
                     " could not be synced to disk: " + ReasonOf(Synced) +
                     " The new contents may be lost if the system stops now."};
    }
    return Ok{};
}

}  // namespace io

namespace {

// Both ways of a write, and the choice between them: every link of a file with several sees the
// new contents only when it is written in place; a new file that cannot take the file's
// identity is not used either.
Status WriteDurably(const io::TSaveTarget& Target, std::span<const uint8_t> Bytes,
                    const io::TWording& Say) {
    if (std::optional<Error> Refusal = io::WriteRefusal(Target, Say)) return *Refusal;
    io::TSignalGuard Guard;
    io::RemoveLeftovers(Target.Parts.Folder, io::TemporaryPatternOf(Target));
    if (Target.Exists && Target.Links > 1) return io::WriteInPlace(Target, Bytes, Say, Guard);
    bool UseInPlace = false;
    Status Renamed = io::WriteByRename(Target, Bytes, Say, Guard, UseInPlace);
    if (UseInPlace) return io::WriteInPlace(Target, Bytes, Say, Guard);
    return Renamed;
}

Status WriteOutput(const std::string& FileName, std::span<const uint8_t> Bytes, bool Restoring) {
    if (FileName.empty()) return Error{"Cannot create a file with an empty name."};
    // Replacing the file behind a redirect would lose what it held and bypass a pipe.
    if (std::optional<int> Fd = OutputDescriptorOf(FileName)) {
        return WriteToDescriptor(*Fd, FileName, Bytes);
    }
    const io::TWording Say{"Cannot write file " + FileName + ": ", TRefusalKind::NothingWritten};
    io::TSaveTarget Target;
    // Held until the new contents are on disk.
    if (Status Locked = io::LockForOutput(FileName, Target, Say); !Locked) {
        return Locked.failure();
    }
    if (!Restoring) {
        if (std::optional<Error> Refusal =
                io::CheckInterruptedSavesOfOutput(Target.RealName, FileName, Say, Target.Exists)) {
            return *Refusal;
        }
    }
    return WriteDurably(Target, Bytes, Say);
}

}  // namespace

Status RewriteFile(const std::string& RealName, const std::string& ShownName,
                   const TContentsEdit& Edit, const TRewriteRules& Rules) {
    const io::TWording Say{"Cannot save \"" + ShownName + "\": ", TRefusalKind::FileUnchanged};
    io::TSaveTarget Target;
    Target.RealName = RealName;
    Target.ShownName = ShownName;
    Target.Parts = io::SplitName(RealName);
    // Held until the new contents are on disk: everything below happens under the lock.
    if (Status Locked = io::LockForRewrite(Target, Say); !Locked) return Locked.failure();
    Result<TFileRead> Read = ReadWholeFileWithIdentity(RealName, ShownName, Rules.MaxBytes);
    if (!Read) return Read.failure();
    if (Read.value().Identity.Device != Target.Locked.Device ||
        Read.value().Identity.Inode != Target.Locked.Inode) {
        return Error{io::ChangedWhileSaving(Say)};
    }
    Result<io::TEditedContents> Contents = io::EditLockedContents(
        RealName, ShownName, Say, std::move(Read.value().Bytes), Edit, Rules);
    if (!Contents) return Contents.failure();
    if (Contents.value().Keep) return Ok{};
    Target.Expected = Contents.value().AsRead;
    Status Written = WriteDurably(Target, Contents.value().Edited, Say);
    if (Written && Rules.Written != nullptr) *Rules.Written = std::move(Contents.value().Edited);
    return Written;
}

Status WriteOutputFile(const std::string& FileName, std::span<const uint8_t> Bytes) {
    return WriteOutput(FileName, Bytes, false);
}

Status RestoreOutputFile(const std::string& FileName, std::span<const uint8_t> Bytes) {
    return WriteOutput(FileName, Bytes, true);
}

std::string TemporaryNamePattern(const std::string& Base, long NameMax) {
    return io::BesideNamePattern(Base, io::TemporaryKind, NameMax);
}

Status ReplaceFileContents(const std::string& RealName, std::span<const uint8_t> Bytes,
                           const std::string& ShownName) {
    // What was read is discarded, yet the default rules hold: a file longer than DefaultReadCap,
    // or one with a differing backup, is refused.
    return RewriteFile(RealName, ShownName,
                       [&](std::vector<uint8_t>& Contents) -> Result<TRewrite> {
                           Contents.assign(Bytes.begin(), Bytes.end());
                           return TRewrite::Write;
                       });
}

}  // namespace vormel
