#pragma once
// File names and messages between the windows (QString) and the core (std::string). The core's
// strings hold names as the file system takes them: the locale's bytes on Linux and other POSIX
// systems, UTF-8 on Windows, where src/io opens every file by its wide name.

#include <QString>
#include <string>

namespace vormel {

std::string CoreFileName(const QString& Name);
// A name or message of the core as the windows show it.
QString QtFileName(const std::string& Name);
// A folder as the core names it in messages, with the system's separators.
std::string CoreFolderName(const QString& Folder);

}  // namespace vormel
