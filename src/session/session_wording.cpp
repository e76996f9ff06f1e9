/*
 * Turns refusals, file names and save plans into the statuses and sentences that the session's
 * commands return; it formats what the caller passes and decides nothing about the save itself.
 */
#include "session/session_wording.h"

#include <utility>

#include "io/core_path.h"
#include "map/number_format.h"
#include "text/refusal_text.h"

namespace vormel {

TSessionStatus Refusal(const Error& Refused) {
    return {TSessionOutcome::Refused, RefusalText(Refused)};
}

TSessionStatus Ignored() { return {TSessionOutcome::Ignored, {}}; }

std::string ShownName(const std::string& FileName) {
    return CoreName(CorePath(FileName).filename());
}

// Reads the size from Plan.Image, so a caller must build the message before it moves the image
// out, as SaveInto and SaveAsFile do.
std::string SavedMessage(const std::string& FileName, const TSavePlan& Plan) {
    std::string Text = "Saved " + ShownName(FileName) + ": ";
    if (Plan.Grew) {
        Text += "the file grew from " + FormatCount(static_cast<uint64_t>(Plan.OriginalSize)) +
                " to " + FormatCount(Plan.Image.size()) + " bytes";
    } else {
        Text += FormatCount(Plan.Image.size()) + " bytes";
    }
    // The second stream starts right after the first: a StreamOffset of 0x80200 with a LowLength
    // of 0x105 gives 0x80305.
    return Text + ", the map's streams at " +
           FormatFileOffset(Plan.StreamOffset, Plan.Form.ImageStart) + " and " +
           FormatFileOffset(Plan.StreamOffset + Plan.LowLength, Plan.Form.ImageStart) + ".";
}

std::string ChangedQuestion(const std::string& RomName) {
    return ShownName(RomName) +
           " was changed by another program after it was loaded. Saving writes this map over its "
           "map.";
}

// 65,536 is 1,024 tiles of 64 bytes.
Error ShortGraphicsRefusal(const std::string& Where, int64_t FileSize, std::string Hint) {
    return Error{Where + " holds " + FormatCount(static_cast<uint64_t>(FileSize)) +
                     " bytes, but the 1,024 tiles need 65,536 bytes.",
                 TRefusalKind::NothingLoaded, std::move(Hint)};
}

}  // namespace vormel
