#include "io/durable_write.h"

#include "io/beside_names.h"
#include "io/file_read.h"
#include "io/interrupted_saves.h"
#include "io/save_wording.h"
#include "text/nothing_written.h"

namespace vormel {

namespace io {

std::string SavingElsewhere(const TWording& Say) {
    return Say.Failed + "another program is saving it; nothing was written.";
}

std::string ChangedWhileSaving(const TWording& Say) {
    return Say.Failed + "the file changed while it was being saved; nothing was written.";
}

std::string CheckInterruptedSaves(const std::string& RealName, const std::string& ShownName,
                                  const TWording& Say, std::span<const uint8_t> Contents,
                                  bool Allow, int64_t MaxBytes) {
    const TInterruptedSaves Found = FindInterruptedSaves(RealName, ShownName, Contents, MaxBytes);
    if (!Found.NotOurs.empty()) WarnOfSave(NotOurBackupsWarning(ShownName, Found.NotOurs));
    RemoveBackups(Found.Equal);
    if (Allow || Found.Differing.empty()) return {};
    return NothingWritten(Say.Failed + InterruptedSaveProblem(ShownName, Found.Differing));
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
    if (std::string Refusal = CheckInterruptedSaves(RealName, ShownName, Say, Contents,
                                                    Rules.AllowInterruptedSaves, Rules.MaxBytes);
        !Refusal.empty()) {
        return Error{Refusal};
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

std::string CheckInterruptedSavesOfOutput(const std::string& RealName, const std::string& ShownName,
                                          const TWording& Say, bool Exists) {
    const TInterruptedSaves Found = FindInterruptedSaves(RealName, ShownName, {});
    if (Found.Differing.empty() && Found.Equal.empty()) {
        if (!Found.NotOurs.empty()) WarnOfSave(NotOurBackupsWarning(ShownName, Found.NotOurs));
        return {};
    }
    std::vector<uint8_t> Contents;
    if (Exists) {
        Result<std::vector<uint8_t>> Read = ReadWholeFile(RealName, ShownName);
        if (!Read) return Read.error();
        Contents = std::move(Read.value());
    }
    return CheckInterruptedSaves(RealName, ShownName, Say, Contents, false, DefaultReadCap);
}

}  // namespace io

std::string TemporaryNamePattern(const std::string& Base, long NameMax) {
    return io::BesideNamePattern(Base, io::TemporaryKind, NameMax);
}

Status ReplaceFileContents(const std::string& RealName, std::span<const uint8_t> Bytes,
                           const std::string& ShownName) {
    return RewriteFile(RealName, ShownName,
                       [&](std::vector<uint8_t>& Contents) -> Result<TRewrite> {
                           Contents.assign(Bytes.begin(), Bytes.end());
                           return TRewrite::Write;
                       });
}

}  // namespace vormel
