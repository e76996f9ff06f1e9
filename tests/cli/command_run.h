#pragma once
// Running vormel-map commands in-process and looking at the files they leave behind.

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "io/core_path.h"
#include "support/rom_builder.h"

namespace vormel::test {

struct TCommandRun {
    int Code = -1;
    std::string Out;
    std::string Err;
};

inline TCommandRun RunVormelMap(const std::vector<std::string>& Args) {
    std::ostringstream Out, Err;
    TCommandRun Run;
    Run.Code = RunCommand(Args, Out, Err);
    Run.Out = Out.str();
    Run.Err = Err.str();
    return Run;
}

// Whether Part stands anywhere in Text.
inline bool Contains(const std::string& Text, const std::string& Part) {
    return Text.find(Part) != std::string::npos;
}

// A byte count as the companion prints it: 10,923.
inline std::string Grouped(size_t Value) {
    std::string Digits = std::to_string(Value);
    for (int At = static_cast<int>(Digits.size()) - 3; At > 0; At -= 3) Digits.insert(At, ",");
    return Digits;
}

// Whether there is an entry of that name (a link that leads nowhere counts).
inline bool PathExists(const std::string& Path) {
    std::error_code Failure;
    return std::filesystem::exists(std::filesystem::symlink_status(CorePath(Path), Failure));
}

// Every entry below Root (hidden ones too) with the bytes of each regular file, so that a test
// can show that a command wrote, changed and left behind nothing. Other files (FIFOs, folders)
// are listed by name only and never opened.
inline std::map<std::string, std::vector<uint8_t>> SnapshotFolder(const std::string& Root) {
    std::map<std::string, std::vector<uint8_t>> Files;
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(CorePath(Root))) {
        std::vector<uint8_t> Bytes;
        if (Entry.is_regular_file() && !Entry.is_symlink()) {
            std::ifstream In(Entry.path(), std::ios::binary);
            Bytes.resize(static_cast<size_t>(Entry.file_size()));
            In.read(reinterpret_cast<char*>(Bytes.data()),
                    static_cast<std::streamsize>(Bytes.size()));
        }
        Files[CoreName(Entry.path())] = std::move(Bytes);
    }
    return Files;
}

}  // namespace vormel::test
