#pragma once
// The editor's file stream. A file is opened, read and closed again when the stream is made, so
// a command never holds a file open past its own read, whatever happens after. A failure raises
// EFileError: "Cannot open file NAME" when the file cannot be opened, and a message naming the
// file when it is no regular file, is larger than the stream may read, or the read fails. Every
// handler runs inside RunHandler (error_box.h), which shows the text in a message box.

#include <cstdint>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "map/rom_stream.h"

namespace vormel {

// An error about a named file; its text is shown to the user as it stands.
class EFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs a command's Work on the file FileName. Running out of memory ends it with an EFileError
// that names the file: "Not enough memory to DOING NAME. Nothing was CHANGED."
template <typename TWork>
void RunOnFile(const std::string& FileName, const char* Doing, const char* Changed, TWork&& Work) {
    try {
        std::forward<TWork>(Work)();
    } catch (const std::bad_alloc&) {
        throw EFileError(std::string("Not enough memory to ") + Doing + " " + FileName +
                         ". Nothing was " + Changed + ".");
    }
}

class TFileStream {
public:
    // FileName is the core's name of the file (CoreFileName of what a dialog gave).
    // The whole ROM file, refused when it is larger than any ROM the editor reads.
    static TFileStream Rom(const std::string& FileName);

    const std::string& FileName() const { return Name; }
    std::span<const uint8_t> Bytes() const { return Contents; }
    int64_t Size() const { return static_cast<int64_t>(Contents.size()); }
    TRomStream Stream() const { return TRomStream{Contents, 0}; }

private:
    TFileStream(std::string FileName, std::vector<uint8_t> Bytes)
        : Name(std::move(FileName)), Contents(std::move(Bytes)) {}

    std::string Name;
    std::vector<uint8_t> Contents;
};

}  // namespace vormel
