#pragma once
// The session's own words, shared by its loads and saves of files and of bytes: the statuses it
// returns, the names it shows, the save report and the changed-file question.

#include <cstdint>
#include <string>

#include "base/result.h"
#include "map/rom_save.h"
#include "session/edit_session.h"

namespace vormel {

// Refused, with the refusal's whole text (text/refusal_text.h).
TSessionStatus Refusal(const Error& Refused);
TSessionStatus Ignored();

// FileName without its folder.
std::string ShownName(const std::string& FileName);

// "Saved NAME: 1,049,088 bytes, the map's streams at 0x80200 ($10:8000) and 0x80305
// ($10:8105)." with the growth where the file grew.
std::string SavedMessage(const std::string& FileName, const TSavePlan& Plan);

// What the editor asks before it saves into a loaded ROM that another program changed.
std::string ChangedQuestion(const std::string& RomName);

// The refusal of a graphics.bin shorter than the 1,024 tiles; Where is "graphics.bin in FOLDER"
// or the name of the file given.
Error ShortGraphicsRefusal(const std::string& Where, int64_t FileSize, std::string Hint = {});

}  // namespace vormel
