#pragma once
// The editor's file stream. A file is opened, read whole and closed again inside the
// constructor, so a command never holds a file open past its own read, whatever happens after.
// A failure raises EFileError: "Cannot open file NAME" when the file cannot be opened, and a
// message naming the file when it is no regular file or the read fails. Every handler runs
// inside RunHandler (error_box.h), which shows the text in a message box.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "map/rom_stream.h"

namespace vormel {

// An error about a named file; its text is shown to the user as it stands.
class EFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TFileStream {
public:
    // FileName is in the file system's encoding (QFile::encodeName of what a dialog gave).
    explicit TFileStream(const std::string& FileName);

    const std::string& FileName() const { return Name; }
    std::span<const uint8_t> Bytes() const { return Contents; }
    int64_t Size() const { return static_cast<int64_t>(Contents.size()); }
    TRomStream Stream() const { return TRomStream{Contents, 0}; }

private:
    std::string Name;
    std::vector<uint8_t> Contents;
};

}  // namespace vormel
