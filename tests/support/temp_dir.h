#pragma once
// A fresh folder under the system's temporary directory, removed with its contents at the end.

#include <string>
#include <vector>

namespace vormel::test {

// The names in Folder, sorted; for checking that nothing was left behind.
std::vector<std::string> ListFolder(const std::string& Folder);

class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::string& Path() const { return Root; }
    std::string File(const std::string& Name) const { return Root + "/" + Name; }

private:
    std::string Root;
};

}  // namespace vormel::test
